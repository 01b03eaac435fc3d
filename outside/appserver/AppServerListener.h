#pragma once
// The server side of the socket connection: listens on an address and port, gives each client
// connection its own thread and its own objects (created by name through a factory), and
// answers the call frames of VariantStream. Objects live until their client releases them or
// disconnects. Stop ends every connection and waits for the threads.
//
// The number of connections served at once is bounded (MaxConnections); further clients wait in
// the listen queue until one ends. A client may stay idle between calls as long as it likes,
// except while the server is full: then the connection idle the longest, if it has been idle
// longer than IdleLimit, is closed to make room. A frame's payload is read in pieces, so a
// header that announces a large frame costs memory only as its bytes arrive.

#include "platform/Automation.h"
#include "platform/VariantStream.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace zrv {

class AppServerListener {
public:
    // Returns the object for a class name, or nullptr when this server does not serve it.
    using Factory = std::function<DispatchPtr(const std::string& progId)>;

    explicit AppServerListener(Factory factory, StreamLimits limits = {});
    ~AppServerListener();
    AppServerListener(const AppServerListener&) = delete;
    AppServerListener& operator=(const AppServerListener&) = delete;

    // Binds and starts serving; port 0 takes a free port. Returns the port. Raises
    // std::runtime_error with the reason when the address cannot be used.
    int Start(const std::string& address, int port);
    void Stop();
    int Port() const { return port_; }
    int ActiveConnections() const { return active_; }
    // Returns once exactly `count` connections are being served (a client that has gone is
    // counted out when its thread has finished with it).
    void WaitForActiveConnections(int count) const;

    // At most this many connections are served at once (at least 1; default 256).
    void SetMaxConnections(int count) { maxConnections_ = count < 1 ? 1 : count; }
    int MaxConnections() const { return maxConnections_; }
    // How long a connection must have been idle before a full server may close it.
    void SetIdleLimit(std::chrono::milliseconds limit) { idleLimit_ = limit; }

    // Where connection events and failures are reported (one line each); none by default.
    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

private:
    struct Session;
    void AcceptLoop();
    bool WaitForRoom();
    void CloseLongestIdle();
    void Serve(Session& session, std::string peer);
    void Log(const std::string& line) const;

    Factory factory_;
    StreamLimits limits_;
    std::function<void(const std::string&)> log_;
    int listenFd_ = -1;
    int stopFd_ = -1; // an eventfd that wakes every waiting thread on Stop
    int port_ = 0;
    int maxConnections_ = 256;
    std::chrono::milliseconds idleLimit_ { std::chrono::seconds(60) };
    std::atomic<int> active_ { 0 };
    std::thread acceptor_;
    std::mutex sessionsLock_;
    std::list<std::unique_ptr<Session>> sessions_;
};

} // namespace zrv
