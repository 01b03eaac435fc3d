// Applying the language files to the whole report window, as every showing of the window does:
// the English files the build ships, for each class of the window's chain (TZRForm,
// TfrmBaseGene, TfrmKvsr58), read and applied to every component. Reported as the median of
// repeated runs.

#include "forms/report/Kvsr58CF.h"
#include "support/FormLayers.h"
#include "support/TestApplication.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace zrv;
namespace fs = std::filesystem;

namespace {

// A client installation with an English interface and the shipped language files.
struct EnglishInstallation {
    fs::path folder;
    EnglishInstallation()
    {
        std::string pattern = (fs::temp_directory_path() / "kv-bench-lang-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        fs::create_directories(folder / "client");
        fs::copy(fs::path(KV_LANGUAGE_ROOT) / "MultiLanguage", folder / "client" / "MultiLanguage",
            fs::copy_options::recursive);
        std::ofstream(folder / "client" / "OrvaneC.ini") << "[CodePage]\nUICodePage=437\n";
        std::ofstream(folder / "registry.ini")
            << "[Software\\ZRV\\Orvane]\nClientPath=" << (folder / "client").string() << "\n";
        setenv("ZRV_REGISTRY_FILE", (folder / "registry.ini").c_str(), 1);
    }
    ~EnglishInstallation()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_ApplyLanguageFilesToReportWindow(benchmark::State& state)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    EnglishInstallation installation;
    EnsureApplication();
    RegisterFormLayers();
    TOwned<TfrmKvsr58> form(CreateForm<TfrmKvsr58>());
    const std::string chinese = form->btnOk ? form->btnOk->Caption() : std::string();
    form->ApplyLanguage(form.get());
    if (!form->btnOk || form->btnOk->Caption() == chinese) {
        state.SkipWithError("the English files did not reach the window");
        return;
    }
    for (auto _ : state) {
        form->ApplyLanguage(form.get());
        benchmark::DoNotOptimize(form->ComponentCount());
    }
    state.counters["components"] = form->ComponentCount();
}
BENCHMARK(BM_ApplyLanguageFilesToReportWindow)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

} // namespace

BENCHMARK_MAIN();
