#pragma once
// The web report site: an HTTP server on the loopback address that serves the web form of
// produced reports. GET <any prefix>/Server/ReportView.aspx?...&MainTable=<report name>&...
// answers the stored page of that report (ReportOutput.h); 404 when no such report was
// produced, 400 when MainTable is missing. The other keys of the address (UserID, CompanyID,
// DbName, Culture, ReportID, ExtName, IsPageBreak, SendKey) are accepted and not needed.

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace zrv {

class TWebReportSite {
public:
    // Reports are looked for under `root` (the installation's output folder by default).
    explicit TWebReportSite(std::string root);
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
    std::string root_;
    std::unique_ptr<httplib::Server> server_;
};

} // namespace zrv
