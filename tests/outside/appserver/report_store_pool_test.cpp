// Served objects share their database connections: many objects on one file hold a few
// connections between them, calls from many threads each get a whole connection, and a file
// that cannot be opened is reported by every call of the object.

#include "AppServerTestSupport.h"
#include "ReportCounterS.h"
#include "ReportStore.h"
#include "ReportStorePool.h"

#include "platform/Automation.h"
#include "platform/SystemInfo.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

using namespace zrv;
using zrv::test::RunRequest;
using zrv::test::TempDatabase;

namespace {

const char* const kProgId = "ReportCounterS.dmReportCounter";

size_t OpenDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

} // namespace

TEST(ReportStorePool, ManyObjectsOnOneFileShareAFewConnections)
{
    TempDatabase db;
    const size_t before = OpenDescriptors();
    std::vector<DispatchPtr> clients;
    std::set<std::string> jobs;
    for (int i = 0; i < 200; ++i) {
        clients.push_back(CreateServedObject(kProgId, db.Path()));
        jobs.insert(clients.back()->Call("Request", { RunRequest("DS") }).ToString());
    }
    EXPECT_EQ(jobs.size(), 200u);
    EXPECT_FALSE(jobs.contains("ERROR"));
    // One connection is a database file, its write-ahead log and shared memory: a few kept
    // connections, not one per object.
    EXPECT_LE(OpenDescriptors(), before + 3 * ReportStorePool::kKeptIdle + 2);
    EXPECT_LE(ReportStorePool::For(db.Path())->OpenCount(), ReportStorePool::kKeptIdle);
    clients.clear();
    EXPECT_LE(OpenDescriptors(), before + 1) << "the last object closes the connections";
}

TEST(ReportStorePool, CallsFromManyThreadsEachGetAWholeConnection)
{
    TempDatabase db;
    const auto pool = std::make_shared<ReportStorePool>(db.Path(), 3, 1);
    constexpr int kThreads = 12, kEach = 20;
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                JobRecord job;
                job.programme = "KVSR58";
                job.creator = "U" + std::to_string(t);
                job.status = "Q";
                job.request = RunRequest(job.creator);
                const auto store = pool->Acquire();
                EXPECT_LE(pool->OpenCount(), 3u);
                made[t].push_back(store->AddJob(job));
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(pool->OpenCount(), 1u) << "connections beyond the kept one are closed";

    ReportStore check(db.Path());
    std::set<std::string> all;
    for (int t = 0; t < kThreads; ++t)
        for (const std::string& id : made[t]) {
            all.insert(id);
            ASSERT_TRUE(check.Job(id)) << id;
            EXPECT_EQ(check.Job(id)->creator, "U" + std::to_string(t));
        }
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
    EXPECT_EQ(check.JobIds().size(), all.size());
}

TEST(ReportStorePool, AFileThatCannotBeOpenedIsReportedByEveryCall)
{
    TempDatabase db;
    const std::string notADatabase = db.Folder() + "/garbage.db";
    std::ofstream(notADatabase) << std::string(4096, 'x');
    const DispatchPtr app = CreateServedObject(kProgId, notADatabase);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->Call("Request", { RunRequest("DS") }).ToString(), "ERROR");
    EXPECT_NE(app->Get("ErrorDescript").ToString().find("garbage.db"), std::string::npos)
        << app->Get("ErrorDescript").ToString();
    EXPECT_THROW(app->Call("LoadTable",
                     { Variant::ArrayOf({ Variant::Wide("DS"), Variant::Wide("KVSR58") }) }),
        AutomationError);
    std::ifstream in(notADatabase);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(4096, 'x'))
        << "nothing is written over a file that is not a database";
}

// Opening one more connection leaves the locks of the open ones in place: another process that
// opens and closes the file then sees it in use and leaves its write-ahead log alone, and what
// this process writes afterwards reaches the other processes.
TEST(ReportStorePool, AnotherConnectionKeepsTheLocksOfTheOpenOnes)
{
    TempDatabase db;
    const std::string configure
        = ExecutableFolder() + "zrv-appserver --configure --db '" + db.Path() + "' --set ";
    ASSERT_EQ(zrv::test::RunCommand(configure + "A=1").exitCode, 0);
    {
        ReportStore prepare(db.Path()); // prepared in this process; the last one out
    }
    ASSERT_FALSE(std::filesystem::exists(db.Path() + "-wal"));
    ReportStore open(db.Path());
    EXPECT_EQ(open.Setting("A"), "1");
    {
        ReportStore another(db.Path());
    }
    ASSERT_EQ(zrv::test::RunCommand(configure + "B=2").exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(db.Path() + "-wal"))
        << "the other process took the file for unused";
    open.SetSetting("C", "3");
    ASSERT_EQ(zrv::test::RunCommand(configure + "D=4").exitCode, 0);
    ReportStore fresh(db.Path());
    for (const auto& [name, value] :
        { std::pair { "A", "1" }, { "B", "2" }, { "C", "3" }, { "D", "4" } })
        EXPECT_EQ(fresh.Setting(name), value) << name;
}
