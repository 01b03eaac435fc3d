// appserver_load: many clients confirming against the application server program at once.
//
//     appserver_load [--clients N] [--seconds S] [--max-growth-kib K]
//     appserver_load --server HOST:PORT [--password P] [--store LOCATION] [--clients N]
//                    [--seconds S]
//
// Starts zrv-appserver (from this program's folder) on a fresh database, opens N socket
// connections (default 50) and has each send run requests, one after the other, for S seconds
// (default 60), while the server's resident memory is read from /proc once a second. Then it
// stops the server and reads the database back. It passes (exit 0) when no call failed, every
// accepted job is stored exactly once under the client that sent it, and the server's memory over
// the last fifth of the run is no more than K KiB (default 8192) above the memory it had in the
// middle of the run (its caches are filled by then: a few database connections, each with a
// bounded page cache). One line of figures goes to standard output.
//
// With --server the clients go to a server (or a proxy in front of several) that is already
// running, whose store has the users L01.. with password P (default "load-password"); it passes
// when no call failed and no job id was answered twice. With --store (the servers' store: its file
// or PostgreSQL URL, holding no jobs before the run) it also reads the store back: every accepted
// job stored exactly once under its client. Memory is not looked at.

#include "LoadClients.h"
#include "PasswordHash.h"
#include "ReportStore.h"
#include "ServerProcess.h"

#include "platform/SystemInfo.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace zrv;
using namespace std::chrono;

namespace {

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

const char* const kUsage
    = "usage: appserver_load [--clients N] [--seconds S] [--max-growth-kib K]\n"
      "       appserver_load --server HOST:PORT [--password P] [--store LOCATION] "
      "[--clients N] [--seconds S]\n";

} // namespace

int main(int argc, char** argv)
{
    int clients = 50;
    int seconds = 60;
    long maxGrowthKiB = 8192;
    std::string serverAddress;
    int serverPort = 0;
    std::string password = "load-password";
    std::string storeLocation;
    try {
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string a = argv[i];
            if (a == "--clients")
                clients = std::stoi(argv[i + 1]);
            else if (a == "--seconds")
                seconds = std::stoi(argv[i + 1]);
            else if (a == "--max-growth-kib")
                maxGrowthKiB = std::stol(argv[i + 1]);
            else if (a == "--password")
                password = argv[i + 1];
            else if (a == "--store")
                storeLocation = argv[i + 1];
            else if (a == "--server") {
                const std::string v = argv[i + 1];
                const size_t colon = v.rfind(':');
                if (colon == std::string::npos || colon == 0)
                    throw std::invalid_argument(v);
                serverAddress = v.substr(0, colon);
                serverPort = std::stoi(v.substr(colon + 1));
            } else
                throw std::invalid_argument(a);
        }
        if (argc % 2 == 0 || clients < 1 || seconds < 1)
            throw std::invalid_argument("");
    } catch (const std::exception&) {
        std::cerr << kUsage;
        return 2;
    }

    int failures = 0;
    auto fail = [&](const std::string& what) {
        std::cerr << "appserver_load: " << what << "\n";
        ++failures;
    };

    if (!serverAddress.empty()) {
        try {
            test::LoadClients load(serverAddress, serverPort, clients, password);
            load.Go();
            const auto begun = steady_clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            load.Stop();
            const double elapsed = duration<double>(steady_clock::now() - begun).count();
            std::unique_ptr<ReportStore> store;
            if (!storeLocation.empty())
                store = std::make_unique<ReportStore>(storeLocation);
            for (const std::string& fault : load.Check(store.get()))
                fail(fault);
            std::printf("appserver_load: %d clients for %.1f s through %s:%d: %zu jobs accepted "
                        "(%.0f a second)\n",
                clients, elapsed, serverAddress.c_str(), serverPort, load.Jobs(),
                static_cast<double>(load.Jobs()) / elapsed);
        } catch (const std::exception& e) {
            fail(e.what());
        }
        return failures == 0 ? 0 : 1;
    }

    const auto folder = std::filesystem::path(::testing::TempDir())
        / ("appserver_load_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string database = (folder / "appserver.db").string();

    try {
        {
            // Every client signs in as a user of its own; one hash (and so one password) serves
            // them all, so that setting up does not cost a hash per user.
            ReportStore store(database);
            const std::string hash = HashPassword(password);
            for (int c = 0; c < clients; ++c)
                store.AddUser(test::LoadUser(c), hash);
        }
        test::ServerProcess server(database, { "--no-jobs" });
        test::LoadClients load("127.0.0.1", server.Port(), clients, password);

        const long atStart = ResidentKiB(server.Pid());
        load.Go();
        const auto begun = steady_clock::now();
        std::vector<long> samples; // one a second
        for (int s = 0; s < seconds; ++s) {
            std::this_thread::sleep_until(begun + std::chrono::seconds(s + 1));
            samples.push_back(ResidentKiB(server.Pid()));
        }
        load.Stop();
        const double elapsed = duration<double>(steady_clock::now() - begun).count();
        if (!server.Stop())
            fail("the server did not stop cleanly on SIGTERM");
        // Every connection ends because its client closed it.
        for (const std::string& line : server.Lines())
            if (line.find("ended: ") != std::string::npos
                && line.find("ended: closed by the client") == std::string::npos)
                fail("the server logged: " + line);

        // Memory: the last fifth against the middle of the run.
        const size_t fifth = std::max<size_t>(1, samples.size() / 5);
        const long settled = samples[(samples.size() - 1) / 2];
        long lateMax = 0;
        for (size_t i = samples.size() - fifth; i < samples.size(); ++i)
            lateMax = std::max(lateMax, samples[i]);
        if (lateMax - settled > maxGrowthKiB)
            fail("the server's memory grew from " + std::to_string(settled) + " KiB to "
                + std::to_string(lateMax) + " KiB");

        // Every accepted job stored once, under its client.
        const ReportStore store(database);
        const std::vector<std::string> faults = load.Check(&store);
        for (const std::string& fault : faults)
            fail(fault);
        size_t errors = 0;
        for (const auto& r : load.Results())
            errors += r.errors.size();

        std::printf("appserver_load: %d clients for %.1f s: %zu jobs stored (%.0f a second), %zu "
                    "failed calls; server memory %ld KiB at the start, %ld KiB halfway, at most "
                    "%ld KiB in the last fifth\n",
            clients, elapsed, load.Jobs(), static_cast<double>(load.Jobs()) / elapsed, errors,
            atStart, settled, lateMax);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
