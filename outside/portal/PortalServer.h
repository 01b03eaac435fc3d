#pragma once
// A stand-in for the portal web service: an HTTP server on the loopback interface that answers
// the portal's "PORTAL.getAllUser" (posted as a SOAP action with the request XML as the body)
// with its list of users:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <Response><Status code="0" Description="OK"/>
//     <Content><Record><Field name="Id" value=".."/><Field name="Name" value=".."/></Record>...
//   </Content></Response>
//
// For trying what a client does when the portal misbehaves it can fail on purpose: a status
// code other than 0, an HTTP error, a slow answer, or an answer without a status.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace zrv::portal {

using PortalUser = std::pair<std::string, std::string>; // [id, name]

enum class FailureMode {
    None,
    Status, // Status code="<code>" with the failure text as its Description
    HttpError, // HTTP status 500 with a plain-text body
    Slow, // the normal answer after the delay
    NoStatus, // the users without a Status element
};

struct PortalOptions {
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    std::string path = "/PortalService.asmx";
    std::vector<PortalUser> users; // empty: the built-in seed
    FailureMode failure = FailureMode::None;
    std::string failureCode = "9";
    std::string failureText = "门户服务维护中，请稍后再试";
    std::chrono::milliseconds delay { 3000 };
};

// The users the stand-in lists when it is given none.
std::vector<PortalUser> SeedUsers();
// Users from a text: one "id<TAB>name" per line (UTF-8); blank lines and lines starting with
// "#" are skipped, a line without a tab is an id without a name.
std::vector<PortalUser> ParseUsers(const std::string& text);
// "none", "status", "http", "slow", "nostatus"; false for another word.
bool ParseFailureMode(const std::string& word, FailureMode& mode);

// The answer body for the users, and for a failure status.
std::string UsersReply(const std::vector<PortalUser>& users, bool withStatus = true);
std::string StatusReply(const std::string& code, const std::string& description);

class PortalServer {
public:
    explicit PortalServer(PortalOptions options);
    ~PortalServer();
    PortalServer(const PortalServer&) = delete;
    PortalServer& operator=(const PortalServer&) = delete;

    // Binds and starts answering on a thread of its own; false when the address is taken.
    bool Start();
    void Stop();
    int Port() const { return port_; }
    // http://host:port/path
    std::string Address() const;
    // The failure mode can be changed while the server runs.
    void SetFailure(FailureMode mode);
    // The requests answered so far, and the body of the last one.
    int Requests() const { return requests_; }
    std::string LastRequest() const;

private:
    PortalOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<FailureMode> failure_;
    std::atomic<int> requests_ { 0 };
    mutable std::mutex lock_;
    std::string lastRequest_;
};

} // namespace zrv::portal
