// zrv-portal: the portal web-service stand-in as a program.
//
//   zrv-portal [--host 127.0.0.1] [--port 8766] [--path /PortalService.asmx]
//              [--users FILE] [--fail none|status|http|slow|nostatus] [--delay-ms 3000]
//              [--status-code 9] [--status-text TEXT]
//
// Prints "Portal stand-in at <address>" once it listens and answers until it is stopped
// (SIGINT or SIGTERM).

#include "PortalServer.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace zrv::portal;

namespace {

// Written only by the signal handler and polled by main; volatile sig_atomic_t is the type a
// handler may safely write.
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

// Writes the reason and the usage to stderr and returns 2 as the exit status; --help reuses it but
// exits with 0 through the comma expression.
int Usage(const char* why)
{
    std::cerr << "zrv-portal: " << why << "\n"
              << "usage: zrv-portal [--host H] [--port N] [--path P] [--users FILE]\n"
              << "                  [--fail none|status|http|slow|nostatus] [--delay-ms N]\n"
              << "                  [--status-code C] [--status-text T]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    PortalOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return Usage("the portal web-service stand-in"), 0;
        // Every option takes a value, so this check runs before argv[++i] and keeps it from
        // reading past argc.
        if (i + 1 >= argc)
            return Usage(("missing value for " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--host") {
            options.host = value;
        } else if (arg == "--port") {
            // atoi gives 0 for a non-number, so "--port x" means any free port rather than an
            // error.
            options.port = std::atoi(value.c_str());
            if (options.port < 0 || options.port > 65535)
                return Usage("bad port");
        } else if (arg == "--path") {
            // Makes the path start with a slash: "svc" becomes "/svc" and an empty value becomes
            // "/".
            options.path = value.empty() || value[0] != '/' ? "/" + value : value;
        } else if (arg == "--users") {
            std::ifstream in(value, std::ios::binary);
            if (!in)
                return Usage(("cannot read " + value).c_str());
            std::stringstream text;
            text << in.rdbuf();
            // A file with no user lines leaves the list empty, and the server then lists its
            // built-in seed.
            options.users = ParseUsers(text.str());
        } else if (arg == "--fail") {
            if (!ParseFailureMode(value, options.failure))
                return Usage("--fail wants none, status, http, slow or nostatus");
        } else if (arg == "--delay-ms") {
            // The delay is used only in slow mode.
            options.delay = std::chrono::milliseconds(std::atoi(value.c_str()));
        } else if (arg == "--status-code") {
            options.failureCode = value;
        } else if (arg == "--status-text") {
            options.failureText = value;
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }
    PortalServer server(options);
    if (!server.Start()) {
        std::cerr << "zrv-portal: cannot listen on " << options.host << ":" << options.port << "\n";
        return 1;
    }
    // The handlers are installed only after Start succeeds; a signal that arrives earlier takes
    // its default action.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // endl flushes, so a process reading the pipe sees the address as soon as the server listens.
    std::cout << "Portal stand-in at " << server.Address() << std::endl;
    // Polls every 100 ms, so a stop request is noticed within that interval; Stop then ends the
    // loop and joins the server thread.
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
