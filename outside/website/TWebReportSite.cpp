/*
 * Serves report pages and their spreadsheets over HTTP, only to users signed in through the site's
 * own form. A sign-in checks the password with the sign-in service and sets the ticket as the
 * ZRVSESSION cookie. Each report request maps that cookie to a user through the store, finds the
 * file under root_, and checks that the user owns it (HTML pages are also checked to resolve
 * inside root_); any failed check gives the same 404. Every store access holds storeLock_, as
 * httplib handlers may run on several threads. Bind comes before Serve, which blocks until Stop.
 */
#include "TWebReportSite.h"

#include "ReportOutput.h"
#include "ReportStore.h"
#include "SignInService.h"
#include "platform/Markup.h"

#include <httplib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace zrv {

namespace {

    std::string Page(const std::string& title, const std::string& text)
    {
        // The title serves as both page title and heading; both strings are inserted as markup,
        // unescaped.
        return "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" + title
            + "</title></head><body><h1>" + title + "</h1><p>" + text + "</p></body></html>\n";
    }

    // The file `page` resolves to (every link followed) when it is a regular file inside the
    // folder `root` resolves to; nothing otherwise. A link inside the report folder that points
    // elsewhere (at /etc/passwd, say) is not served.
    std::optional<std::filesystem::path> InsideRoot(
        const std::string& root, const std::string& page)
    {
        namespace fs = std::filesystem;
        // Both paths are made canonical, so ".." and links are resolved before comparing; a
        // missing root or page fails here.
        std::error_code ec;
        const fs::path base = fs::canonical(root, ec);
        if (ec)
            return std::nullopt;
        const fs::path file = fs::canonical(page, ec);
        if (ec || !fs::is_regular_file(file, ec))
            return std::nullopt;
        auto b = base.begin();
        auto f = file.begin();
        for (; b != base.end(); ++b, ++f)
            if (f == file.end() || *f != *b)
                return std::nullopt;
        // A path equal to the root itself is not inside it.
        if (f == file.end())
            return std::nullopt;
        return file;
    }

    const char* const kCookie = "ZRVSESSION";
    const char* const kHtml = "text/html; charset=utf-8";

    // Where a sign-in may return to: a path on this site, never another site ("//host", "\\").
    std::string SafeNext(const std::string& next)
    {
        // Empty, relative, or longer than 4096 bytes: back to the site's root.
        if (next.empty() || next[0] != '/' || next.size() > 4096)
            return "/";
        // A second character of '/' or '\' would make a protocol-relative address, e.g.
        // "//example.org/x", so it becomes "/".
        if (next.size() > 1 && (next[1] == '/' || next[1] == '\\'))
            return "/";
        // Control bytes (a CR or LF would split the Location header) or a backslash anywhere also
        // give "/".
        for (const char c : next)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\\')
                return "/";
        return next;
    }

    std::string SignInPage(const std::string& action, const std::string& next,
        const std::string& user, const std::string& problem)
    {
        // Every inserted value is escaped; the password field is never filled in.
        std::string page = "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                           "<title>登录 - 网页报表</title></head><body><h1>登录 - 网页报表</h1>";
        if (!problem.empty())
            page += "<p role=\"alert\">" + EscapeMarkup(problem) + "</p>";
        page += "<form method=\"post\" action=\"" + EscapeMarkup(action)
            + "\"><input type=\"hidden\" name=\"next\" value=\"" + EscapeMarkup(next)
            + "\"><p><label>用户 <input name=\"user\" value=\"" + EscapeMarkup(user)
            + "\" autocomplete=\"username\"></label></p><p><label>密码 <input name=\"password\" "
              "type=\"password\" autocomplete=\"current-password\"></label></p><p><button "
              "type=\"submit\">登录</button></p></form></body></html>\n";
        return page;
    }

    // The value of one cookie in a Cookie header; empty when absent.
    std::string CookieValue(const std::string& header, const std::string& name)
    {
        // Walks the ';'-separated pairs, skipping leading blanks: in "a=1; ZRVSESSION=abc" it
        // returns "abc", while "ZRVSESSIONX=1" does not match and "ZRVSESSION=" gives empty.
        size_t at = 0;
        while (at < header.size()) {
            const size_t end = std::min(header.find(';', at), header.size());
            std::string pair = header.substr(at, end - at);
            const size_t first = pair.find_first_not_of(' ');
            pair = first == std::string::npos ? std::string() : pair.substr(first);
            if (pair.size() > name.size() && pair.compare(0, name.size(), name) == 0
                && pair[name.size()] == '=')
                return pair.substr(name.size() + 1);
            at = end + 1;
        }
        return {};
    }

    // A query value with every byte but the unreserved ones percent-encoded.
    std::string Percent(const std::string& text)
    {
        static const char* const hex = "0123456789ABCDEF";
        std::string out;
        for (const char c : text) {
            const auto b = static_cast<unsigned char>(c);
            // E.g. "/r?MainTable=a b" becomes "%2Fr%3FMainTable%3Da%20b", so the whole address
            // fits in one query value.
            if (std::isalnum(b) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += c;
            } else {
                out += '%';
                out += hex[b >> 4];
                out += hex[b & 15];
            }
        }
        return out;
    }

    // The part of the path before "/Server/", so that the sign-in stays under the same prefix.
    std::string PrefixOf(const std::string& path)
    {
        // The last "/Server/" counts: "/erp/Server/ReportView.aspx" gives "/erp"; a path without
        // it gives "".
        const size_t at = path.rfind("/Server/");
        return at == std::string::npos ? std::string() : path.substr(0, at);
    }

    // Sends a request without a live session to the sign-in form, to come back afterwards.
    void AskToSignIn(const httplib::Request& req, httplib::Response& res)
    {
        // The address as the browser sent it (still percent-encoded).
        const std::string back = req.target.empty() ? req.path : req.target;
        // 303 makes the browser follow with GET.
        res.status = 303;
        // next carries the full original target, query included, so the same report opens after
        // signing in.
        res.set_header("Location", PrefixOf(req.path) + "/Server/SignIn?next=" + Percent(back));
        res.set_content(Page("请先登录", "查看报表需要先登录。"), kHtml);
    }

} // namespace

std::string TWebReportSite::SessionUser(const std::string& cookies)
{
    // No cookie, an unknown ticket and a store error all give "", which callers treat as not
    // signed in.
    const std::string ticket = CookieValue(cookies, kCookie);
    if (ticket.empty())
        return {};
    std::lock_guard guard(storeLock_);
    try {
        return TSignInService::UserOfTicket(*store_, ticket).value_or(std::string());
    } catch (const StoreError&) {
        return {};
    }
}

bool TWebReportSite::Owns(const std::string& user, const std::string& path)
{
    // Ownership comes from the name of the file's parent folder: the folder JobFolderName gives
    // for this user with an empty first argument, or a job id.
    const std::string folder = std::filesystem::path(path).parent_path().filename().string();
    if (folder == reportout::JobFolderName("", user))
        return true;
    // The folder is named after the job, possibly with more after it.
    std::vector<std::string> jobIds { folder };
    // Tried as job ids: the whole name, then the part before the first '-', '_' or '.' unless that
    // part is empty; "J42-run1" tries "J42-run1", then "J42".
    if (const size_t cut = folder.find_first_of("-_."); cut != std::string::npos && cut > 0)
        jobIds.push_back(folder.substr(0, cut));
    std::lock_guard guard(storeLock_);
    try {
        // The first id that names a job decides; a store error or no known job means not owned.
        for (const std::string& id : jobIds)
            if (const auto job = store_->Job(id))
                return job->creator == user;
    } catch (const StoreError&) {
    }
    return false;
}

TWebReportSite::TWebReportSite(std::string root, const std::string& database)
    : root_(std::move(root))
    , store_(
          std::make_unique<ReportStore>(database.empty() ? ReportStore::DefaultPath() : database))
    , server_(std::make_unique<httplib::Server>())
{
    // Nothing the site takes (a sign-in form) comes near this.
    server_->set_payload_max_length(64 * 1024);
    // Any prefix may come before /Server/SignIn, matching PrefixOf, and the form posts back to the
    // same path.
    server_->Get(
        R"((/.*)?/Server/SignIn)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 200;
            // no-store keeps the form, and later the answer carrying the cookie, out of caches.
            res.set_header("Cache-Control", "no-store");
            res.set_content(
                SignInPage(req.path, SafeNext(req.get_param_value("next")), "", ""), kHtml);
        });
    server_->Post(
        R"((/.*)?/Server/SignIn)", [this](const httplib::Request& req, httplib::Response& res) {
            httplib::Params form;
            // The body is read as a URL-encoded form; absent fields are empty strings.
            httplib::detail::parse_query_text(req.body, form);
            auto field = [&](const char* name) {
                const auto it = form.find(name);
                return it == form.end() ? std::string() : it->second;
            };
            const std::string user = field("user"), next = SafeNext(field("next"));
            res.set_header("Cache-Control", "no-store");
            std::string ticket, problem;
            {
                std::lock_guard guard(storeLock_);
                try {
                    // The sign-in service gets the client's address too; its own error messages
                    // are shown as they are, any other failure with a prefix.
                    ticket
                        = TSignInService::SignIn(*store_, user, field("password"), req.remote_addr);
                } catch (const SignInError& e) {
                    problem = e.what();
                } catch (const std::exception& e) {
                    problem = std::string("登录失败：") + e.what();
                }
            }
            if (!problem.empty()) {
                // 401 shows the form again with the user kept and the message, the password empty.
                res.status = 401;
                res.set_content(SignInPage(req.path, next, user, problem), kHtml);
                return;
            }
            res.status = 303;
            // Path=/ sends the cookie under every prefix; HttpOnly hides it from page scripts and
            // SameSite=Strict keeps it off other sites' requests.
            res.set_header("Set-Cookie",
                std::string(kCookie) + "=" + ticket + "; Path=/; HttpOnly; SameSite=Strict");
            res.set_header("Location", next);
            res.set_content(Page("已登录", "正在返回。"), kHtml);
        });
    server_->Get(R"((/.*)?/Server/ReportView\.aspx)",
        [this](const httplib::Request& req, httplib::Response& res) {
            const std::string type = kHtml;
            const std::string user = SessionUser(req.get_header_value("Cookie"));
            if (user.empty()) {
                AskToSignIn(req, res);
                return;
            }
            // A missing or empty MainTable is a 400 before any lookup.
            if (!req.has_param("MainTable") || req.get_param_value("MainTable").empty()) {
                res.status = 400;
                res.set_content(Page("400 报表名称缺少", "地址中缺少 MainTable。"), type);
                return;
            }
            const std::string name = req.get_param_value("MainTable");
            const auto found = reportout::FindReportHtml(root_, name);
            // Not found, resolving outside root_, or owned by someone else: each leaves page
            // empty, so another user's report looks absent.
            auto page = found ? InsideRoot(root_, *found) : std::nullopt;
            if (page && !Owns(user, page->string()))
                page.reset();
            std::ifstream in;
            if (page)
                in.open(*page, std::ios::binary);
            // A file that passed every check but cannot be opened is also a 404.
            if (!page || !in) {
                res.status = 404;
                res.set_content(
                    Page("404 找不到报表", "没有名为 " + EscapeMarkup(name) + " 的报表。"), type);
                return;
            }
            std::stringstream body;
            // The whole file is read into memory and sent as one body.
            body << in.rdbuf();
            res.status = 200;
            res.set_content(body.str(), type);
        });
    // The spreadsheet the report's page links to, beside it.
    server_->Get(R"((/.*)?/Server/([A-Za-z0-9_-]+)\.xlsx)",
        [this](const httplib::Request& req, httplib::Response& res) {
            const std::string user = SessionUser(req.get_header_value("Cookie"));
            if (user.empty()) {
                AskToSignIn(req, res);
                return;
            }
            // The second capture, which the route limits to letters, digits, '_' and '-'.
            const std::string name = req.matches[2];
            // Spreadsheets are found by FindReportFile and checked for ownership only.
            auto file = reportout::FindReportFile(root_, name, ".xlsx");
            if (file && !Owns(user, *file))
                file.reset();
            std::ifstream in;
            if (file)
                in.open(*file, std::ios::binary);
            if (!file || !in) {
                res.status = 404;
                res.set_content(Page("404 找不到报表", "没有名为 " + name + " 的电子表格。"),
                    "text/html; charset=utf-8");
                return;
            }
            std::stringstream body;
            body << in.rdbuf();
            res.status = 200;
            // Sent as an attachment, so the browser downloads it under the report's name.
            res.set_header("Content-Disposition", "attachment; filename=\"" + name + ".xlsx\"");
            res.set_content(
                body.str(), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
        });
}

TWebReportSite::~TWebReportSite() { Stop(); }

int TWebReportSite::Bind(const std::string& host, int port)
{
    // Port 0 binds any free port and returns the one httplib chose; otherwise the given port, or
    // -1 when it cannot be bound.
    if (port == 0)
        return server_->bind_to_any_port(host);
    return server_->bind_to_port(host, port) ? port : -1;
}

// Blocks serving requests until Stop; needs a successful Bind first.
bool TWebReportSite::Serve() { return server_->listen_after_bind(); }

void TWebReportSite::Stop()
{
    // Stop may be called from another thread while Serve blocks, and runs again from the
    // destructor.
    if (server_)
        server_->stop();
}

bool TWebReportSite::IsRunning() const { return server_->is_running(); }

} // namespace zrv
