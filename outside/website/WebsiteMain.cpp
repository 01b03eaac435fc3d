// zrv-website: the web report site on the loopback address.
//   zrv-website [--port N] [--root FOLDER] [--store LOCATION]
// Port 8765 by default (the site address of the demo company, CMSMA); reports from the
// installation's output folder unless --root names another; users sign in against the
// application server's database (--store or --db: its file or PostgreSQL URL, else
// $ZRV_APPSERVER_DB or its default place) and see only their own reports. Where several
// application servers share one PostgreSQL database, the site is given the same URL and the
// shared output root (--root). Stops on SIGINT or SIGTERM.
#include "ReportOutput.h"
#include "ReportStore.h"
#include "TWebReportSite.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {
zrv::TWebReportSite* site = nullptr;
void OnSignal(int)
{
    if (site)
        site->Stop();
}
}

int main(int argc, char** argv)
{
    int port = 8765;
    std::string root = zrv::reportout::OutputRoot();
    std::string database;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
            root = argv[++i];
        } else if ((std::strcmp(argv[i], "--db") == 0 || std::strcmp(argv[i], "--store") == 0)
            && i + 1 < argc) {
            database = argv[++i];
        } else {
            std::fprintf(stderr, "usage: zrv-website [--port N] [--root FOLDER] [--store LOCATION]\n");
            return 2;
        }
    }
    std::unique_ptr<zrv::TWebReportSite> made;
    try {
        made = std::make_unique<zrv::TWebReportSite>(root, database);
    } catch (const zrv::StoreError& e) {
        std::fprintf(stderr, "zrv-website: %s\n", e.what());
        return 1;
    }
    zrv::TWebReportSite& server = *made;
    const int bound = server.Bind("127.0.0.1", port);
    if (bound < 0) {
        std::fprintf(stderr, "zrv-website: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    site = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("zrv-website: http://127.0.0.1:%d/Server/ReportView.aspx serving %s\n", bound,
        root.c_str());
    std::fflush(stdout);
    const bool ok = server.Serve();
    site = nullptr;
    return ok ? 0 : 1;
}
