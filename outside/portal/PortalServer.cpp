/*
 * Serves a canned SOAP-style reply over HTTP. The constructor registers one POST handler on the
 * configured path; Start binds and runs the listen loop on a thread of its own, and Stop ends that
 * loop and joins the thread. For each request the handler counts it, stores its body under the
 * mutex for LastRequest, checks the SOAPAction header, then picks the answer by the failure mode,
 * which SetFailure can swap atomically while the server runs. UsersReply and StatusReply build the
 * XML bodies, passing every attribute value through EscapeMarkup.
 */
#include "PortalServer.h"

#include "platform/Markup.h"

#include <httplib.h>

namespace zrv::portal {

namespace {

    constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    constexpr const char* kMethod = "PORTAL.getAllUser";

} // namespace

std::vector<PortalUser> SeedUsers()
{
    return {
        { "P0001", "王建国" },
        { "P0002", "陈美玲" },
        { "P0003", "林志明" },
        { "P0004", "黄淑芬" },
        { "P0005", "研发部 \"R&D\" <公共邮箱>" },
    };
}

std::vector<PortalUser> ParseUsers(const std::string& text)
{
    std::vector<PortalUser> users;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // For a last line without a newline, end is npos and substr takes the rest; start then
        // jumps to text.size() to end the loop. For example, "a\tb\nc" gives ("a","b") and then
        // ("c","").
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        // Stripping the carriage return lets CRLF files parse the same as LF ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first tab splits, so a name may itself contain further tabs.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            users.emplace_back(line, "");
        else
            users.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return users;
}

bool ParseFailureMode(const std::string& word, FailureMode& mode)
{
    // Matching is exact and case-sensitive, so "Slow" is refused and mode is left untouched.
    static const std::pair<const char*, FailureMode> names[] = { { "none", FailureMode::None },
        { "status", FailureMode::Status }, { "http", FailureMode::HttpError },
        { "slow", FailureMode::Slow }, { "nostatus", FailureMode::NoStatus } };
    for (const auto& [name, value] : names)
        if (word == name) {
            mode = value;
            return true;
        }
    return false;
}

std::string UsersReply(const std::vector<PortalUser>& users, bool withStatus)
{
    std::string body = std::string(kDeclaration) + "<Response>";
    if (withStatus)
        body += "<Status code=\"0\" Description=\"OK\"/>";
    body += "<Content>";
    // The fifth seed name holds a quote, an ampersand and angle brackets, so the default reply
    // shows how such characters come through EscapeMarkup.
    for (const auto& [id, name] : users)
        body += "<Record><Field name=\"Id\" value=\"" + EscapeMarkup(id)
            + "\"/><Field name=\"Name\" value=\"" + EscapeMarkup(name) + "\"/></Record>";
    return body + "</Content></Response>";
}

std::string StatusReply(const std::string& code, const std::string& description)
{
    return std::string(kDeclaration) + "<Response><Status code=\"" + EscapeMarkup(code)
        + "\" Description=\"" + EscapeMarkup(description) + "\"/></Response>";
}

// failure_ reads options_.failure, which is valid only because options_ is declared, and so
// initialized, before failure_.
PortalServer::PortalServer(PortalOptions options)
    : options_(std::move(options))
    , server_(std::make_unique<httplib::Server>())
    , failure_(options_.failure)
{
    if (options_.users.empty())
        options_.users = SeedUsers();
    // The handler captures this and runs on httplib's worker threads, possibly several at once;
    // that is why the counter and failure mode are atomics and the last body sits under the mutex.
    server_->Post(options_.path, [this](const httplib::Request& req, httplib::Response& res) {
        ++requests_;
        {
            std::lock_guard guard(lock_);
            lastRequest_ = req.body;
        }
        const std::string action = req.get_header_value("SOAPAction");
        const std::string xml = "text/xml; charset=utf-8";
        // Accepts the method name with or without surrounding quotes. Any other action gets status
        // 1 with HTTP 200, whatever the failure mode, yet is still counted and recorded.
        if (action != std::string("\"") + kMethod + "\"" && action != kMethod) {
            res.set_content(StatusReply("1", "Unknown method " + action), xml);
            return;
        }
        // The mode is read once per request, so a SetFailure call mid-request does not split one
        // answer.
        switch (failure_.load()) {
        case FailureMode::Status:
            res.set_content(StatusReply(options_.failureCode, options_.failureText), xml);
            return;
        case FailureMode::HttpError:
            res.status = 500;
            res.set_content("Portal service failure", "text/plain; charset=utf-8");
            return;
        // Slow sleeps and then falls through to the normal reply.
        case FailureMode::Slow:
            std::this_thread::sleep_for(options_.delay);
            break;
        case FailureMode::NoStatus:
            res.set_content(UsersReply(options_.users, false), xml);
            return;
        case FailureMode::None:
            break;
        }
        res.set_content(UsersReply(options_.users), xml);
    });
}

PortalServer::~PortalServer() { Stop(); }

bool PortalServer::Start()
{
    // A second Start leaves the running server as it is and reports success.
    if (thread_.joinable())
        return true;
    // Port 0 takes whatever free port bind_to_any_port returns; bind_to_port only reports success,
    // so failure becomes -1.
    if (options_.port == 0)
        port_ = server_->bind_to_any_port(options_.host);
    else
        port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
    if (port_ <= 0)
        return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket listens already; a stop before the loop runs would be lost, so wait for it.
    for (int i = 0; i < 2000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void PortalServer::Stop()
{
    // Stop without Start, or a second Stop, does nothing; the destructor relies on this.
    if (!thread_.joinable())
        return;
    server_->stop();
    thread_.join();
}

std::string PortalServer::Address() const
{
    // Uses the bound port_, so with port 0 the address shows the port actually chosen.
    return "http://" + options_.host + ":" + std::to_string(port_) + options_.path;
}

void PortalServer::SetFailure(FailureMode mode) { failure_ = mode; }

std::string PortalServer::LastRequest() const
{
    std::lock_guard guard(lock_);
    return lastRequest_;
}

} // namespace zrv::portal
