// The job runner: how many queued jobs a second it completes through a server library, what
// one tick of the scheduler costs with 10,000 repeating jobs stored and none of them due, and
// its start on 10,000 and 100,000 stored jobs not yet taken up.
//
// With the tests' fake server library (it answers at once and leaves a small output file) the
// figure is the runner's own cost: taking each run in the store, loading the library, the run,
// finding the output and recording the end. With the real KVSR58S on the demo database the
// report's production (query, PDF and page) adds to each run.
#include "AppServerTestSupport.h"
#include "DemoDatabase.h"
#include "JobRunner.h"
#include "dmReportCounter.h"

#include "platform/Clock.h"
#include "platform/SystemInfo.h"

#include "support/RepeatingJobs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace zrv;

namespace {

namespace fs = std::filesystem;

fs::path Folder(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / (name + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "output");
    return folder;
}

TJobRunnerOptions Options(const fs::path& folder)
{
    TJobRunnerOptions o;
    o.databasePath = (folder / "appserver.db").string();
    o.libraryFolders = { KV_FAKE_SVR_FOLDER };
    o.outputFolder = (folder / "output").string();
    return o;
}

void BM_QueuedJobsCompleted(benchmark::State& state)
{
    const fs::path folder = Folder("zrv_bench_queue");
    setenv("ZRV_REPORT_DIR", (folder / "output").c_str(), 1);
    unsetenv("ZRV_FAKE_SVR_LOG");
    unsetenv("ZRV_FAKE_SVR_FAIL");
    unsetenv("ZRV_FAKE_SVR_SLEEP_MS");
    const auto options = Options(folder);
    TdmReportCounter counter(options.databasePath);
    TJobRunner runner(options);
    const int batch = static_cast<int>(state.range(0));
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < batch; ++i)
            counter.Call("Request", { test::RunRequest("DS", 20, 0) });
        state.ResumeTiming();
        runs += runner.RunDue();
    }
    state.SetItemsProcessed(runs);
    state.counters["jobs_per_second"]
        = benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kIsRate);
    fs::remove_all(folder);
}
BENCHMARK(BM_QueuedJobsCompleted)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the report's own server library on the demo database, every job the whole
// receipt and return report of 2024 with nothing else restricted.
void BM_QueuedJobsCompletedWithTheReportLibrary(benchmark::State& state)
{
    const fs::path folder = Folder("zrv_bench_queue_report");
    setenv("ZRV_REPORT_DIR", (folder / "output").c_str(), 1);
    const std::string demo = (folder / "demo.db").string();
    {
        DemoDatabase build(demo);
    }
    setenv("ZRV_DEMO_DB", demo.c_str(), 1);
    auto options = Options(folder);
    options.libraryFolders = { ExecutableFolder() };
    TdmReportCounter counter(options.databasePath);
    TJobRunner runner(options);
    Variant request = test::RunRequest("DS", 20, 0);
    request[2] = test::ReportConditions();
    const int batch = static_cast<int>(state.range(0));
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < batch; ++i)
            counter.Call("Request", { request });
        state.ResumeTiming();
        runs += runner.RunDue();
    }
    const auto last = runner.Jobs().LastRun(runner.Jobs().JobsOf("").front().jobId);
    if (!last || last->status != "D")
        state.SkipWithError("the report library did not produce the report");
    state.SetItemsProcessed(runs);
    state.counters["jobs_per_second"]
        = benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kIsRate);
    unsetenv("ZRV_DEMO_DB");
    fs::remove_all(folder);
}
BENCHMARK(BM_QueuedJobsCompletedWithTheReportLibrary)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 10,000 repeating jobs, taken up by the runner; a tick at a time when none is due.
void BM_SchedulerTickWith10000RepeatingJobs(benchmark::State& state)
{
    const fs::path folder = Folder("zrv_bench_tick");
    const auto options = Options(folder);
    TScopedClock clock(FixedClock(LocalClockTime(2024, 5, 7, 9, 0, 0)));
    bench::StoreRepeatingJobs(options.databasePath, 10000);
    TJobRunner runner(options);
    bench::TimeIdleTicks(state, runner);
    fs::remove_all(folder);
}
BENCHMARK(BM_SchedulerTickWith10000RepeatingJobs)->Unit(benchmark::kMicrosecond);

// A runner's start on a database holding that many repeating jobs it has not taken up: created,
// and its first tick, which takes up the first of them (none is due); the following ticks take
// up the rest one after another.
void BM_RunnerStartWithStoredJobs(benchmark::State& state)
{
    const fs::path folder = Folder("zrv_bench_start");
    const auto options = Options(folder);
    TScopedClock clock(FixedClock(LocalClockTime(2024, 5, 7, 9, 0, 0)));
    const int count = static_cast<int>(state.range(0));
    bench::StoreRepeatingJobs(options.databasePath, count);
    for (auto _ : state) {
        state.PauseTiming();
        {
            sqlite3* db = nullptr;
            sqlite3_open(options.databasePath.c_str(), &db);
            sqlite3_exec(db, "DELETE FROM JOBSTATE", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        state.ResumeTiming();
        TJobRunner runner(options);
        if (runner.RunDue() != 0)
            state.SkipWithError("a job ran at the start");
        state.PauseTiming();
        const auto waiting = runner.Jobs().EarliestWaiting();
        if (!waiting || *waiting <= ClockStamp(ClockNow()))
            state.SkipWithError("the jobs were not taken up as expected");
        // The ticks that follow take up the rest, one after another.
        const auto start = std::chrono::steady_clock::now();
        while (!runner.Jobs().JobsWithoutState("", 1).empty())
            runner.RunDue();
        state.counters["rest_taken_up_ms"]
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count();
        state.ResumeTiming();
    }
    state.counters["jobs_stored"] = count;
    fs::remove_all(folder);
}
BENCHMARK(BM_RunnerStartWithStoredJobs)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
