// One report run through a worker process against the same run in the calling process, with the
// tests' fake server library (it answers at once): the difference is what a worker costs a run
// (starting the program, its graphical application object, loading the library, the request and
// the reply over pipes, reaping it).
#include "ReportWorkerPool.h"

#include "platform/Library.h"
#include "platform/SvrController.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace zrv;

namespace {

TWorkerRun Run()
{
    Variant args = Variant::Array(0, 11);
    args[0] = Variant::Wide("20240506000001");
    for (int i = 1; i <= 11; ++i)
        args[i] = Variant::Wide("");
    Variant conditions = Variant::Array(1, 20);
    for (int i = 1; i <= 20; ++i)
        conditions[i] = Variant::ArrayOf({ Variant("\004"), Variant("V0001"), Variant("V0009") });
    args[5] = conditions;
    args[6] = 20;
    return { "KVSR58", { KV_FAKE_SVR_FOLDER }, args };
}

void BM_RunInAWorker(benchmark::State& state)
{
    ::unsetenv("ZRV_FAKE_SVR_LOG");
    ::unsetenv("ZRV_REPORT_DIR");
    TReportWorkerPool pool({ "", 1, 60, 2048 });
    const TWorkerRun run = Run();
    for (auto _ : state) {
        const TWorkerResult result = pool.Run(run);
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
            break;
        }
    }
}
BENCHMARK(BM_RunInAWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunInProcess(benchmark::State& state)
{
    ::unsetenv("ZRV_FAKE_SVR_LOG");
    ::unsetenv("ZRV_REPORT_DIR");
    const TWorkerRun run = Run();
    for (auto _ : state) {
        std::string path, error;
        TReportWorkerPool::FindServerLibrary(run.module, run.libraryFolders, path, error);
        const auto library = Library::Load(path, &error);
        const auto get
            = library ? library->Function<TGetSvrController>("GetSvrController") : nullptr;
        ISvrController* controller = get ? get() : nullptr;
        if (!controller || !controller->Run(run.args, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        controller->Release();
    }
}
BENCHMARK(BM_RunInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
