// Three application servers on one PostgreSQL database run the accepted jobs: 200 queued and 50
// repeating jobs each run exactly once across them, and when one server is killed in the middle
// of its runs the other two finish them, once each, after its leases have run out. The history
// names the server of every run.

#include "AppServerTestSupport.h"
#include "JobStore.h"
#include "ServerProcess.h"
#include "dmReportCounter.h"

#include "support/PgCluster.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace zrv;
using namespace zrv::test;

namespace {

// Runs the fake library finished (it also writes "begin|<job>" as a slow run starts).
int LibraryRunsEnded(const std::string& path)
{
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        lines += line.rfind("begin|", 0) != 0;
    return lines;
}

TEST(ClusterRuns, EveryRunOnceAcrossThreeServersAndAKilledServersRunsAreFinishedByTheOthers)
{
    ZRV_SKIP_WITHOUT_POSTGRES();
    PgCluster pg;
    const std::string store = pg.CreateDatabase("zrv");
    TempDatabase folder;
    const std::string calls = folder.Folder() + "/calls.log";
    // The servers run the fake library; each run takes a while, so that a kill meets runs.
    TScopedEnv log("ZRV_FAKE_SVR_LOG", calls);
    TScopedEnv output("ZRV_REPORT_DIR", folder.Folder() + "/output");
    TScopedEnv slow("ZRV_FAKE_SVR_SLEEP_MS", "150");
    TScopedEnv succeed("ZRV_FAKE_SVR_FAIL", std::nullopt);

    constexpr int kQueued = 200, kRepeating = 50;
    std::set<std::string> jobs;
    {
        TdmReportCounter counter(store);
        for (int i = 0; i < kQueued + kRepeating; ++i)
            jobs.insert(counter.Call("Request", { RunRequest("DS", 6, i < kQueued ? 0 : 2, i >= kQueued) })
                    .ToString());
    }
    ASSERT_EQ(jobs.size(), static_cast<size_t>(kQueued + kRepeating));
    ASSERT_FALSE(jobs.contains("ERROR"));

    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int k = 1; k <= 3; ++k)
        servers.push_back(std::make_unique<ServerProcess>(store,
            std::vector<std::string> { "--server-name", "s" + std::to_string(k), "--lease", "3",
                "--library-folder", KV_FAKE_SVR_FOLDER }));

    // Once the servers have made some runs and the first is in the middle of one, it is killed.
    JobStore view(store);
    const std::string killedOwner = ":" + std::to_string(servers[0]->Pid()) + ":";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto holdsARun = [&] {
        for (const auto& s : view.Running())
            if (s.owner.find(killedOwner) != std::string::npos)
                return true;
        return false;
    };
    while ((LibraryRunsEnded(calls) < 40 || !holdsARun())
        && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(holdsARun()) << "the first server never ran anything";
    ::kill(servers[0]->Pid(), SIGKILL);
    const std::time_t killedAt = std::time(nullptr);
    servers[0]->Stop();

    // The other two finish everything.
    auto finished = [&] {
        for (const auto& row : view.JobsOf(""))
            if (row.state.state != "F")
                return false;
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!finished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(finished()) << "jobs left unfinished";

    int done = 0, interrupted = 0;
    std::map<std::string, int> doneBy;
    for (const std::string& id : jobs) {
        int doneHere = 0;
        for (const JobRunRow& run : view.Runs(id)) {
            EXPECT_NE(run.status, "R") << id;
            if (run.status == "D") {
                ++doneHere;
                ++doneBy[run.server];
            } else if (run.status == "I") {
                ++interrupted;
                std::cout << "run of " << id << " cut by the kill at " << std::ctime(&killedAt)
                          << "  ended as interrupted at " << run.ended << " by the server that took it over\n";
                EXPECT_EQ(run.server, "s1") << id << " was interrupted on a server still running";
            } else {
                ADD_FAILURE() << id << " run " << run.runNo << " ended " << run.status << ": "
                              << run.errorText;
            }
        }
        EXPECT_EQ(doneHere, 1) << id;
        done += doneHere;
    }
    EXPECT_EQ(done, kQueued + kRepeating);
    EXPECT_GE(interrupted, 1) << "the kill met no run";
    EXPECT_GT(doneBy["s1"], 0);
    EXPECT_GT(doneBy["s2"], 0);
    EXPECT_GT(doneBy["s3"], 0);
    // The library ran every run once, and once more at most for each run the kill cut.
    const int called = LibraryRunsEnded(calls);
    EXPECT_GE(called, kQueued + kRepeating);
    EXPECT_LE(called, kQueued + kRepeating + interrupted);
    std::cout << "done by server:";
    for (const auto& [server, n] : doneBy)
        std::cout << " " << server << "=" << n;
    std::cout << "; interrupted by the kill: " << interrupted << "\n";
    for (size_t k = 1; k < servers.size(); ++k) {
        EXPECT_TRUE(servers[k]->Stop());
    }
}

} // namespace
