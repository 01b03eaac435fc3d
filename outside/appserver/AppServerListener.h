#pragma once
// The server side of the socket connection: listens on an address and port and answers the call
// frames of VariantStream, each client with its own objects (created by name through a factory).
// Objects live until their client releases them or disconnects. Stop ends every connection.
//
// One event-loop thread (Asio) carries every connection's bytes; the served calls run on a small
// pool of threads (CallThreads), since the objects' store calls block. Every resource a client
// can take is bounded (TListenerLimits): the connections served at once, the memory of the frames
// being received and served across all connections (a frame that finds the budget spent waits
// for it, and after BudgetWait is answered "busy" instead of growing the server), the objects one
// connection may hold, the time a frame may take and the rate at which its bytes must come once
// it has begun. While the server is full, further clients wait in the listen queue; the
// connection idle the longest is closed to make room once it has been idle longer than
// IdleLimit. Memory a burst of large frames took is given back to the system once they are done.
//
// With a certificate (SetTls) a connection may speak TLS: the first byte a client sends tells a
// TLS handshake (a handshake record, 0x16) from a plain frame ("Z" of the frame magic), so one
// port takes both. With RequireTls a plain client's first frame is answered with one failure
// ("this server takes TLS connections only") and the connection closed. The handshake has its
// own time limit (HandshakeTime); once it is done every limit above applies as to a plain one.

#include "ConnectionCaller.h"

#include "platform/Automation.h"
#include "platform/VariantStream.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace zrv {

struct TListenerLimits {
    int maxConnections = 256;
    std::chrono::milliseconds idleLimit { std::chrono::seconds(60) };
    // Bytes the frames of all connections may hold at once while they arrive and are served (a
    // frame costs kFrameCost times its payload: the bytes, its decoded values, the call's copy).
    size_t frameBudget = size_t(256) << 20;
    std::chrono::milliseconds budgetWait { std::chrono::seconds(10) };
    size_t maxObjects = 64; // objects one connection may hold
    std::chrono::milliseconds frameTime { std::chrono::seconds(30) };
    // Once a frame has been arriving for RateGrace, at least this many bytes a second on average.
    size_t minRate = 16 * 1024;
    std::chrono::milliseconds rateGrace { std::chrono::seconds(2) };
    int callThreads = 8;
    // From a client's first TLS byte until its handshake is done.
    std::chrono::milliseconds handshakeTime { std::chrono::seconds(10) };

    static constexpr size_t kFrameCost = 3;
    // Frames up to this size need no budget: each connection may always hold one.
    static constexpr size_t kSmallFrame = 64 * 1024;
};

// The server's certificate (PEM, the chain's leaf first) and its private key (PEM, unencrypted).
struct TListenerTls {
    std::string certFile;
    std::string keyFile;
    bool requireTls = false; // plain clients are refused
};

class AppServerListener {
public:
    // Returns the object for a class name, or nullptr when this server does not serve it.
    using Factory = std::function<DispatchPtr(const std::string& progId)>;
    // The same, told who the connection asking for it is (one caller per connection, shared by
    // all its objects).
    using CallerFactory = std::function<DispatchPtr(
        const std::string& progId, const std::shared_ptr<TConnectionCaller>& caller)>;

    explicit AppServerListener(Factory factory, StreamLimits limits = {});
    explicit AppServerListener(CallerFactory factory, StreamLimits limits = {});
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
    // counted out once its objects are gone).
    void WaitForActiveConnections(int count) const;
    // Bytes of frame budget in use now.
    size_t BudgetInUse() const;

    // The limits; set them before Start (the two setters below may also be used while serving).
    void SetLimits(const TListenerLimits& limits);
    const TListenerLimits& Limits() const { return limits_; }
    // At most this many connections are served at once (at least 1; default 256).
    void SetMaxConnections(int count);
    int MaxConnections() const { return limits_.maxConnections; }
    // How long a connection must have been idle before a full server may close it.
    void SetIdleLimit(std::chrono::milliseconds limit);

    // TLS for the connections; set before Start, which raises std::runtime_error when the
    // certificate or key cannot be used. Without it every connection is plain.
    void SetTls(const TListenerTls& tls) { tls_ = tls; }
    const TListenerTls& Tls() const { return tls_; }
    bool TlsEnabled() const { return !tls_.certFile.empty(); }

    // The addresses of the TCP proxies in front of this server (HAProxy with "send-proxy"): a
    // connection from one of them must start with the PROXY line naming the client, whose
    // address then stands for the connection (log, audit, sign-in delays). Connections from any
    // other address are read as ever; none is trusted by default. Set before Start; an address
    // that cannot be read raises std::invalid_argument.
    void SetTrustedProxies(const std::vector<std::string>& addresses);

    // Where connection events and failures are reported (one line each); none by default.
    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

private:
    struct Loop;
    struct Session;
    void Log(const std::string& line) const;

    CallerFactory factory_;
    StreamLimits streamLimits_;
    TListenerLimits limits_;
    TListenerTls tls_;
    std::set<std::string> proxies_; // as asio writes the addresses
    std::function<void(const std::string&)> log_;
    int port_ = 0;
    mutable std::atomic<int> active_ { 0 };
    std::unique_ptr<Loop> loop_;
};

} // namespace zrv
