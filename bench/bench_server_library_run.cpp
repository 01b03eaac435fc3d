// One run of the module's server library as the report window makes it, without the report
// itself: the search of the work folders, loading the library by name, its controller run with
// the twelve-element array (20 conditions), the release and the unloading. The library is the
// test stand-in, which only records the array, so what is measured is the window's own share of
// a direct query. Run with the default repetitions to get the median.
#include "forms/report/ServerLibraryRun.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace zrv;

namespace {

constexpr int kConditions = 20;

TServerLibraryJob Job()
{
    TServerLibraryJob job;
    job.jobID = "20240506000001";
    job.jobKey = JobKeyOf(job.jobID);
    job.company = "DEMO";
    job.user = "DS";
    job.database = "DEMO";
    job.kind = "R";
    job.codePage = "936";
    job.directView = true;
    Variant conditions = Variant::Array(1, kConditions);
    for (int i = 1; i <= kConditions; ++i)
        conditions[i] = Variant::ArrayOf({ Variant("\004"), Variant("V0001"), Variant("V0009") });
    job.conditions = conditions;
    return job;
}

void BM_ArgumentArray(benchmark::State& state)
{
    const TServerLibraryJob job = Job();
    for (auto _ : state)
        benchmark::DoNotOptimize(ServerLibraryArgs(job));
}
BENCHMARK(BM_ArgumentArray)->Repetitions(9)->ReportAggregatesOnly(true);

// Two work folders without the library before the one that has it; no newer copy to fetch.
void BM_FindLoadRunUnload(benchmark::State& state)
{
    const std::string record = "/tmp/bench_server_library_run_" + std::to_string(::getpid());
    ::setenv("ZRV_FAKE_SVR_RECORD", record.c_str(), 1);
    const std::vector<std::string> folders
        = { "/tmp/", "/nonexistent/S_PKG/", std::string(KV_FAKE_SVRLIB_DIR) + "/export/" };
    TLibraryFetch fetch;
    fetch.fileList = [](const std::string&) { return Variant(""); };
    fetch.download = [](const Variant&, const std::string&) { return true; };
    const Variant args = ServerLibraryArgs(Job());
    for (auto _ : state) {
        const std::string library = FindServerLibrary(folders, "KVSR58", fetch);
        const TServerLibraryOutcome outcome = RunServerLibraryFile(library, args);
        if (!outcome.ok()) {
            state.SkipWithError(ServerLibraryFailureText(outcome).c_str());
            break;
        }
    }
    std::filesystem::remove(record);
}
BENCHMARK(BM_FindLoadRunUnload)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
