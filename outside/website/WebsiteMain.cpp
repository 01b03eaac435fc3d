// zrv-website: the web report site on the loopback address.
//   zrv-website [--port N] [--root FOLDER]
// Port 8765 by default (the site address of the demo company, CMSMA); reports from the
// installation's output folder unless --root names another. Stops on SIGINT or SIGTERM.
#include "ReportOutput.h"
#include "TWebReportSite.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
            root = argv[++i];
        } else {
            std::fprintf(stderr, "usage: zrv-website [--port N] [--root FOLDER]\n");
            return 2;
        }
    }
    zrv::TWebReportSite server(root);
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
