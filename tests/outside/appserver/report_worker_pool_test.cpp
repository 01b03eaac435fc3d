// Report runs in worker processes, with the fake server library: how a run ends when the library
// answers, fails, crashes, hangs or eats memory; how many run at once; which libraries load.
#include "AppServerTestSupport.h"
#include "ReportWorkerPool.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace zrv::test {
namespace {

    namespace fs = std::filesystem;

    // A run of KVSR58 whose library is looked up in the fake server folder. The arguments are
    // bounded 0..11, with the job identifier in item 0, empty texts elsewhere, an empty array
    // bounded 1..0 in item 5, 0 in item 6 and "J8" in item 8.
    TWorkerRun FakeRun(const std::string& jobId)
    {
        Variant args = Variant::Array(0, 11);
        args[0] = Variant::Wide(jobId);
        for (int i = 1; i <= 11; ++i)
            args[i] = Variant::Wide("");
        args[5] = Variant::Array(1, 0);
        args[6] = 0;
        args[8] = Variant::Wide("J8");
        return { "KVSR58", { KV_FAKE_SVR_FOLDER }, args };
    }

    // `abnormal` marks ends where the worker process itself crashed, was stopped or could not
    // start. A library that answers with a failure is not abnormal.
    struct EndCase {
        const char* what;
        const char* variable; // set to `value` for the run
        const char* value;
        int timeLimitSeconds;
        bool ok;
        bool abnormal;
        const char* error; // found in the error text
    };

    TEST(ReportWorkerPool, EachWayARunEndsIsReportedAndOnlyThatRunFails)
    {
        TempDatabase folder;
        TScopedEnv report("ZRV_REPORT_DIR", folder.Folder());
        // The call log is unset so that these runs do not write one.
        TScopedEnv log("ZRV_FAKE_SVR_LOG", std::nullopt);
        const EndCase cases[] = {
            { "answers", nullptr, nullptr, 60, true, false, "" },
            { "fails", "ZRV_FAKE_SVR_FAIL", "*", 60, false, false, "模拟失败" },
            { "crashes", "ZRV_FAKE_SVR_CRASH", "*", 60, false, true,
                "报表进程被信号 11（SIGSEGV）终止" },
            { "hangs", "ZRV_FAKE_SVR_SLEEP_MS", "60000", 1, false, true,
                "报表进程超过时间上限 1 秒，已被终止" },
            { "eats memory", "ZRV_FAKE_SVR_ALLOC_MB", "4096", 60, false, true,
                "报表进程超出内存上限 1024 MiB" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // A fresh pool per case with one worker, the case's time limit and a 1024 MiB memory
            // limit. The hanging run gets one second, so it is stopped quickly.
            TReportWorkerPool pool({ "", 1, c.timeLimitSeconds, 1024 });
            // The variable is set only for this iteration; the optional is destroyed at the end of
            // the loop body, so the next case runs without it.
            std::optional<TScopedEnv> set;
            if (c.variable)
                set.emplace(c.variable, c.value);
            const TWorkerResult r = pool.Run(FakeRun("JOB0001"));
            EXPECT_EQ(r.ok, c.ok) << r.error;
            EXPECT_EQ(r.abnormal, c.abnormal) << r.error;
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            // The error text is empty exactly when the run succeeded.
            EXPECT_EQ(r.error.empty(), c.ok) << r.error;
        }
        // The answering case's report remains after the later failures. Its path is the job
        // folder, then the program code, the job identifier and argument item 8.
        EXPECT_TRUE(fs::exists(folder.Folder() + "/JOB0001/KVSR58JOB0001J8.pdf"));
    }

    TEST(ReportWorkerPool, NoMoreWorkersRunAtOnceThanTheLimit)
    {
        TempDatabase folder;
        const std::string calls = folder.Folder() + "/calls.log";
        TScopedEnv log("ZRV_FAKE_SVR_LOG", calls);
        TScopedEnv sleep("ZRV_FAKE_SVR_SLEEP_MS", "300");
        TScopedEnv report("ZRV_REPORT_DIR", std::nullopt);
        TReportWorkerPool pool({ "", 2, 60, 0 });
        std::vector<pid_t> started;
        std::mutex lock;
        // Called with each worker's process id as it starts. The mutex is needed because runs
        // start from five threads.
        pool.SetStartObserver([&](pid_t pid) {
            std::lock_guard guard(lock);
            started.push_back(pid);
        });
        std::vector<std::thread> threads;
        std::vector<int> ok(5, 0);
        // Five runs at once, each sleeping 300 ms in the library, so with a limit of two the
        // others must wait.
        for (int i = 0; i < 5; ++i)
            threads.emplace_back(
                [&, i] { ok[i] = pool.Run(FakeRun("JOB000" + std::to_string(i))).ok; });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(std::count(ok.begin(), ok.end(), 1), 5);
        EXPECT_EQ(started.size(), 5u);
        // Every run writes "begin|<job>" as it begins and its arguments as it ends.
        int running = 0, most = 0, lines = 0;
        std::ifstream in(calls);
        // A "begin" line adds one running worker and any other line removes one. The running peak
        // is the most workers that ran concurrently.
        for (std::string line; std::getline(in, line); ++lines) {
            running += line.rfind("begin|", 0) == 0 ? 1 : -1;
            most = std::max(most, running);
        }
        // Two lines per run make 10. A peak of exactly 2 shows the limit was reached and never
        // exceeded.
        EXPECT_EQ(lines, 10);
        EXPECT_EQ(most, 2);
    }

    TEST(ReportWorkerPool, OnlyAPlainCodesLibraryInsideTheFoldersIsFound)
    {
        TempDatabase folder;
        const fs::path inside = fs::path(folder.Folder()) / "inside";
        fs::create_directories(inside);
        // A link in the folder that leads to a library outside it.
        fs::create_symlink(fs::path(KV_FAKE_SVR_FOLDER) / "KVSR58S.so", inside / "KVSR58S.so");
        const std::vector<std::string> fake { KV_FAKE_SVR_FOLDER };
        struct {
            const char* code;
            std::vector<std::string> folders;
            bool found;
            const char* error;
        } const cases[] = {
            { "KVSR58", fake, true, "" },
            { "KVSR58", { inside.string() }, false, "不在设定的文件夹中" },
            { "KVSR58", {}, false, "不在设定的文件夹中" },
            { "NOSUCH", fake, false, "不在设定的文件夹中" },
            { "kvsr58", fake, false, "不能作为服务器组件的名称" },
            { "../fakesvr/KVSR58", fake, false, "不能作为服务器组件的名称" },
            { "/tmp/KVSR58", fake, false, "不能作为服务器组件的名称" },
            { "", fake, false, "不能作为服务器组件的名称" },
        };
        // Only a plain upper-case code is looked up. Lower case is refused here, although the
        // program table accepts it regardless of case.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.code);
            std::string path, error;
            EXPECT_EQ(
                TReportWorkerPool::FindServerLibrary(c.code, c.folders, path, error), c.found);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // A found library is reported by its canonical path.
            if (c.found) {
                EXPECT_EQ(
                    path, fs::canonical(fs::path(KV_FAKE_SVR_FOLDER) / "KVSR58S.so").string());
            }
        }
        // Through a worker, the refusal is the run's error.
        TReportWorkerPool pool({ "", 1, 60, 0 });
        TWorkerRun run = FakeRun("JOB0001");
        run.libraryFolders = { inside.string() };
        // Through the pool, the refusal is an ordinary failed run, not an abnormal one.
        const TWorkerResult r = pool.Run(run);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.abnormal);
        EXPECT_NE(r.error.find("不在设定的文件夹中"), std::string::npos) << r.error;
    }

    TEST(ReportWorkerPool, AWorkerProgramThatCannotStartFailsTheRun)
    {
        // A worker program that does not exist fails the run as abnormal.
        TReportWorkerPool pool({ "/nonexistent/zrv-report-worker", 1, 60, 0 });
        const TWorkerResult r = pool.Run(FakeRun("JOB0001"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.abnormal);
        EXPECT_NE(r.error.find("无法启动报表进程"), std::string::npos) << r.error;
    }

} // namespace
} // namespace zrv::test
