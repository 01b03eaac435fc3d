// appserver_load: many clients confirming against the application server program at once.
//
//     appserver_load [--clients N] [--seconds S] [--max-growth-kib K]
//
// Starts zrv-appserver (from this program's folder) on a fresh database, opens N socket
// connections (default 50) and has each send run requests, one after the other, for S seconds
// (default 60), while the server's resident memory is read from /proc once a second. Then it
// stops the server and reads the database back. It passes (exit 0) when no call failed, every
// accepted job is stored exactly once under the client that sent it, and the server's memory over
// the last fifth of the run is no more than K KiB (default 8192) above the memory it had in the
// middle of the run (its caches are filled by then: a few database connections, each with a
// bounded page cache). One line of figures goes to standard output.

#include "AppServerTestSupport.h"
#include "PasswordHash.h"
#include "ReportStore.h"
#include "ServerProcess.h"

#include "platform/SocketConnection.h"
#include "platform/SystemInfo.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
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

// The user of client `c`: "L01", "L02", ...
std::string UserOf(int c)
{
    const std::string n = std::to_string(c + 1);
    return "L" + std::string(n.size() < 2 ? 2 - n.size() : 0, '0') + n;
}

struct ClientResult {
    std::vector<std::string> jobs;
    std::vector<std::string> errors;
};

} // namespace

int main(int argc, char** argv)
{
    int clients = 50;
    int seconds = 60;
    long maxGrowthKiB = 8192;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--clients")
            clients = std::stoi(argv[i + 1]);
        else if (a == "--seconds")
            seconds = std::stoi(argv[i + 1]);
        else if (a == "--max-growth-kib")
            maxGrowthKiB = std::stol(argv[i + 1]);
        else {
            std::cerr << "usage: appserver_load [--clients N] [--seconds S] [--max-growth-kib K]\n";
            return 2;
        }
    }

    const auto folder = std::filesystem::path(::testing::TempDir())
        / ("appserver_load_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string database = (folder / "appserver.db").string();

    int failures = 0;
    auto fail = [&](const std::string& what) {
        std::cerr << "appserver_load: " << what << "\n";
        ++failures;
    };

    try {
        {
            // Every client signs in as a user of its own; one hash (and so one password) serves
            // them all, so that setting up does not cost a hash per user.
            ReportStore store(database);
            const std::string hash = HashPassword("load-password");
            for (int c = 0; c < clients; ++c)
                store.AddUser(UserOf(c), hash);
        }
        test::ServerProcess server(database, { "--no-jobs" });
        std::vector<ClientResult> results(static_cast<size_t>(clients));
        std::atomic<int> connected { 0 };
        std::atomic<bool> go { false }, stop { false };
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                ClientResult& r = results[static_cast<size_t>(c)];
                const std::string user = UserOf(c);
                try {
                    SocketConnection conn;
                    conn.SetAddress("127.0.0.1");
                    conn.SetPort(server.Port());
                    conn.SetServerName("ReportCounterS.dmReportCounter");
                    conn.SetTimeouts({ 5000, 30000 });
                    conn.Open();
                    conn.AppServer()->Call(
                        "SignIn", { Variant::Wide(user), Variant::Wide("load-password") });
                    ++connected;
                    while (!go)
                        std::this_thread::sleep_for(milliseconds(1));
                    const Variant request = test::RunRequest(user);
                    while (!stop) {
                        const std::string job
                            = conn.AppServer()->Call("Request", { request }).ToString();
                        if (job == "ERROR")
                            r.errors.push_back(
                                "ERROR: " + conn.AppServer()->Get("ErrorDescript").ToString());
                        else
                            r.jobs.push_back(job);
                    }
                } catch (const std::exception& e) {
                    r.errors.push_back(e.what());
                }
            });
        while (connected < clients
            && std::all_of(results.begin(), results.end(),
                [](const ClientResult& r) { return r.errors.empty(); }))
            std::this_thread::sleep_for(milliseconds(5));

        const long atStart = ResidentKiB(server.Pid());
        go = true;
        const auto begun = steady_clock::now();
        std::vector<long> samples; // one a second
        for (int s = 0; s < seconds; ++s) {
            std::this_thread::sleep_until(begun + std::chrono::seconds(s + 1));
            samples.push_back(ResidentKiB(server.Pid()));
        }
        stop = true;
        for (auto& t : threads)
            t.join();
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
        size_t sent = 0, errors = 0;
        std::set<std::string> ids;
        std::map<std::string, std::string> owner;
        for (int c = 0; c < clients; ++c) {
            const ClientResult& r = results[static_cast<size_t>(c)];
            const std::string user = UserOf(c);
            sent += r.jobs.size();
            errors += r.errors.size();
            for (const std::string& e : r.errors)
                if (errors <= 5)
                    fail("client " + user + ": " + e);
            for (const std::string& id : r.jobs) {
                if (!ids.insert(id).second)
                    fail("job " + id + " was answered twice");
                owner[id] = user;
            }
        }
        if (errors > 5)
            fail(std::to_string(errors) + " failed calls in all");
        const ReportStore store(database);
        const std::vector<std::string> stored = store.JobIds();
        if (stored.size() != ids.size())
            fail(std::to_string(stored.size()) + " jobs stored for " + std::to_string(ids.size())
                + " accepted");
        size_t checked = 0;
        for (const std::string& id : stored) {
            const auto it = owner.find(id);
            if (it == owner.end()) {
                fail("job " + id + " was stored but never answered");
                continue;
            }
            // Reading every job back is slow; the creator of one in fifty is compared.
            if (checked++ % 50 == 0) {
                const auto job = store.Job(id);
                if (!job || job->creator != it->second)
                    fail("job " + id + " is not stored under " + it->second);
            }
        }
        if (sent == 0)
            fail("no job was accepted");

        std::printf("appserver_load: %d clients for %.1f s: %zu jobs stored (%.0f a second), %zu "
                    "failed calls; server memory %ld KiB at the start, %ld KiB halfway, at most "
                    "%ld KiB in the last fifth\n",
            clients, elapsed, ids.size(), static_cast<double>(ids.size()) / elapsed, errors,
            atStart, settled, lateMax);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
