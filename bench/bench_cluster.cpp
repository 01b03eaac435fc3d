// Several application servers on one database. Report runs a second with one, two and three
// servers (job runners, each with its own lease owner and report workers) on one PostgreSQL
// database, beside one server on a SQLite file in the same run; and one tick of the scheduler
// with 10,000 repeating jobs stored on PostgreSQL (the same tick on SQLite is in
// bench_job_runner).
//
// The runs go through the tests' fake server library in worker processes, so the figure is
// what the servers add: taking each run in the shared store, the worker, recording the end. The
// PostgreSQL server is a private one this program starts (initdb in a temporary folder), with
// fsync off: the figure is the servers' cost, not the disk's.
#include "AppServerTestSupport.h"
#include "JobRunner.h"
#include "dmReportCounter.h"

#include "platform/Clock.h"
#include "support/PgCluster.h"
#include "support/RepeatingJobs.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zrv;

namespace {

namespace fs = std::filesystem;

enum { kSQLite = 0, kPostgreSQL = 1 };

test::PgCluster* Cluster(std::string& why)
{
    static std::unique_ptr<test::PgCluster> cluster;
    static std::string failure;
    if (!cluster && failure.empty()) {
        try {
            if (test::PgCluster::Available(failure))
                cluster = std::make_unique<test::PgCluster>();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    why = failure;
    return cluster.get();
}

fs::path Folder(const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / (name + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "output");
    return folder;
}

// A new store of the kind asked for; "" with the reason when there is no PostgreSQL.
std::string NewStore(int backend, const fs::path& folder, std::string& why)
{
    if (backend == kSQLite)
        return (folder / "appserver.db").string();
    static int made = 0;
    test::PgCluster* cluster = Cluster(why);
    return cluster ? cluster->CreateDatabase("bench" + std::to_string(++made)) : "";
}

TJobRunnerOptions Options(const std::string& store, const fs::path& folder, int server)
{
    TJobRunnerOptions o;
    o.databasePath = store;
    o.libraryFolders = { KV_FAKE_SVR_FOLDER };
    o.outputFolder = (folder / "output").string();
    o.serverName = "s" + std::to_string(server);
    o.workers.maxWorkers = 2;
    return o;
}

void BM_ReportRunsPerSecond(benchmark::State& state)
{
    const int backend = static_cast<int>(state.range(0));
    const int servers = static_cast<int>(state.range(1));
    const fs::path folder = Folder("zrv_bench_cluster");
    setenv("ZRV_REPORT_DIR", (folder / "output").c_str(), 1);
    unsetenv("ZRV_FAKE_SVR_LOG");
    unsetenv("ZRV_FAKE_SVR_FAIL");
    unsetenv("ZRV_FAKE_SVR_SLEEP_MS");
    std::string why;
    const std::string store = NewStore(backend, folder, why);
    if (store.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    TdmReportCounter counter(store);
    std::vector<std::unique_ptr<TJobRunner>> runners;
    for (int s = 1; s <= servers; ++s)
        runners.push_back(std::make_unique<TJobRunner>(Options(store, folder, s)));
    constexpr int kBatch = 40;
    int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i)
            counter.Call("Request", { test::RunRequest("DS", 20, 0) });
        state.ResumeTiming();
        // Every server takes runs until the batch is done: each run by exactly one of them.
        std::atomic<int> done { 0 };
        std::vector<std::thread> threads;
        for (auto& runner : runners)
            threads.emplace_back([&done, &runner] {
                while (done < kBatch) {
                    const int n = runner->RunDue();
                    done += n;
                    if (n == 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        for (auto& t : threads)
            t.join();
        runs += done;
    }
    if (runs != static_cast<int64_t>(state.iterations()) * kBatch)
        state.SkipWithError("a run was made twice or not at all");
    state.SetItemsProcessed(runs);
    state.counters["runs_per_second"]
        = benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kIsRate);
    runners.clear();
    fs::remove_all(folder);
}
BENCHMARK(BM_ReportRunsPerSecond)
    ->ArgNames({ "postgresql", "servers" })
    ->Args({ kSQLite, 1 })
    ->Args({ kPostgreSQL, 1 })
    ->Args({ kPostgreSQL, 2 })
    ->Args({ kPostgreSQL, 3 })
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SchedulerTickWith10000RepeatingJobsOnPostgreSQL(benchmark::State& state)
{
    const fs::path folder = Folder("zrv_bench_cluster_tick");
    std::string why;
    const std::string store = NewStore(kPostgreSQL, folder, why);
    if (store.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    TScopedClock clock(FixedClock(LocalClockTime(2024, 5, 7, 9, 0, 0)));
    bench::StoreRepeatingJobs(store, 10000);
    TJobRunner runner(Options(store, folder, 1));
    bench::TimeIdleTicks(state, runner);
    fs::remove_all(folder);
}
BENCHMARK(BM_SchedulerTickWith10000RepeatingJobsOnPostgreSQL)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
