// The lookup window's search: every key stroke filters the master table's rows. Folding a
// table once when the window opens against searching folded rows at each key stroke.

#include "LookupSearch.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace zrv;

namespace {

// Builds rows of five columns: a code from 10000 upward, a name cycling through six, the name with
// a suffix, a contact numbered by i % 17 and a phone; row 1002 gets code V11002 and the third
// name, whose raw text holds the searched text.
std::vector<std::vector<std::string>> Table(int rows)
{
    static const char* const names[]
        = { "恒达电子", "宏遠五金", "華美塑膠", "联丰包装", "永昌貿易", "新興機械" };
    std::vector<std::vector<std::string>> table;
    for (int i = 0; i < rows; ++i) {
        const std::string code = "V" + std::to_string(10000 + i);
        const std::string name = names[i % 6];
        table.push_back({ code, name, name + "有限公司", "联系人" + std::to_string(i % 17),
            "0512-6582 " + std::to_string(1000 + i) });
    }
    return table;
}

void FoldTable(benchmark::State& state)
{
    // The table is built before the loop, so only folding is timed.
    const auto table = Table(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Rebuilt each iteration, so the result's allocation is counted too.
        std::vector<std::vector<std::string>> folded;
        for (const auto& row : table)
            folded.push_back(LookupSearch::Fold(row));
        benchmark::DoNotOptimize(folded);
    }
    // Items are rows, giving rows folded per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FoldTable)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void SearchFoldedRows(benchmark::State& state)
{
    std::vector<std::vector<std::string>> folded;
    for (const auto& row : Table(static_cast<int>(state.range(0))))
        folded.push_back(LookupSearch::Fold(row));
    for (auto _ : state) {
        // Made inside the loop, so each key stroke's setup is timed.
        const LookupSearch search("華美");
        int found = 0;
        for (const auto& row : folded)
            found += search.MatchesFolded(row);
        // Keeps the count live so the matching is not dropped.
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SearchFoldedRows)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
