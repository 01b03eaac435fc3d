#pragma once
// The web report site: an HTTP server on the loopback address that serves the web form of
// produced reports. GET <any prefix>/Server/ReportView.aspx?...&MainTable=<report name>&...
// answers the stored page of that report (ReportOutput.h); 404 when no such report was
// produced, 400 when MainTable is missing. The other keys of the address (UserID, CompanyID,
// DbName, Culture, ReportID, ExtName, IsPageBreak, SendKey) are accepted and not needed: what
// the address says about the user is not believed.
//
// A report is served only to its owner, signed in: <prefix>/Server/SignIn shows a sign-in form
// and takes it (POST, fields "user", "password", "next") against the users of the application
// server's database; a good sign-in sets the session cookie ZRVSESSION (a ticket of the same
// sessions the server keeps, HttpOnly, SameSite=Strict) and returns to "next" (a path on this
// site). A request without a live session is sent to the sign-in form. The owner of a report is
// the creator of the job whose folder holds it (or the user of a direct query's folder); another
// user's report is answered as one that does not exist.

#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
}

namespace zrv {

class ReportStore;

class TWebReportSite {
public:
    // Reports are looked for under `root` (the installation's output folder by default); users,
    // sessions and jobs in the application server's database at `database` (empty: its default
    // place). Raises StoreError when that cannot be opened.
    explicit TWebReportSite(std::string root, const std::string& database = "");
    ~TWebReportSite();
    TWebReportSite(const TWebReportSite&) = delete;
    TWebReportSite& operator=(const TWebReportSite&) = delete;

    // Binds to host:port (port 0: any free port); returns the port, or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop; call after Bind.
    bool Serve();
    void Stop();
    bool IsRunning() const;

private:
    // The signed-in user of a request's session cookie; empty when none.
    std::string SessionUser(const std::string& cookies);
    // Whether the report file at `path` (inside the root) belongs to `user`.
    bool Owns(const std::string& user, const std::string& path);

    std::string root_;
    std::mutex storeLock_;
    std::unique_ptr<ReportStore> store_;
    std::unique_ptr<httplib::Server> server_;
};

} // namespace zrv
