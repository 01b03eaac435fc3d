// A whole confirmation of the options form without its widgets: building the request (header,
// labels and values as a report form fills them, and for a repeating job the schedule, the rules
// and the date conditions of the first run), converting it to the server's wide texts and
// "Request" on the application server, in-process and over a socket on loopback. Each request
// stores a job in SQLite. Run with the default repetitions to get the median.
#include "support/BenchAppServer.h"

#include "forms/options/JobSender.h"
#include "lib/ScheduleRequest.h"
#include "platform/SystemInfo.h"

#include <benchmark/benchmark.h>

using namespace zrv;

namespace {

constexpr int kConditions = 20;

// The request as the options form builds it before the conversion: byte texts in the window's
// code page, 12 header items, 20 range conditions and the print date.
Variant BuildRequest(bool repeating)
{
    Variant header = Variant::Array(1, 12);
    header[1] = Variant("KVSR58");
    header[2] = Variant(12);
    header[3] = Variant(kConditions);
    header[4] = Variant("DEMO");
    header[5] = Variant("DS");
    header[6] = Variant("DEMODB");
    header[7] = Variant::FromDate(NowAsDate());
    header[8] = Variant("KVSR58S.Class1");
    header[9] = Variant(repeating ? "r" : "R");
    header[10] = Variant(repeating ? 2 : 0);
    header[11] = Variant::FromDate(NowAsDate());
    header[12] = Variant("");
    Variant labels = Variant::Array(1, kConditions);
    Variant values = Variant::Array(1, kConditions);
    for (int i = 1; i <= kConditions; ++i) {
        const std::string name = "sp" + std::to_string(i);
        labels[i] = Variant::ArrayOf({ Variant("选择单据日期"), Variant(name) });
        values[i] = Variant::ArrayOf({ Variant("\004"), Variant("20240101"), Variant("20240131") });
    }
    Variant request = Variant::ArrayOf({ header, labels, values });
    if (!repeating)
        return request;
    TCycleChoice choice;
    choice.style = TCycleStyle::Weeks;
    choice.weeks = "2";
    choice.weekday = 1;
    Variant schedule;
    std::string error;
    BuildScheduleArray(choice, schedule, error);
    const Variant settings
        = RepeatSettings(6, 45, schedule, { TCycleRange::Endless, "20240508", "", "" });
    const Variant rules
        = ShiftRuleList({ "0\003sp1\003Y\0030\0031\0031\0030\003Y\0030\0031\0032\0030\003D",
                            "0\003sp2\003Y\003-1\0031\0031\0030\003Y\003-1\0031\0032\0030\003D" },
            labels);
    Variant conditions = request[2];
    FirstRunConditions(conditions, settings, rules, "20240520", error);
    request[2] = conditions;
    request.Redim(4);
    request[3] = settings;
    request[4] = rules;
    return request;
}

void Confirm(benchmark::State& state, const Variant& server, bool repeating)
{
    for (auto _ : state) {
        const TJobReply reply = SendRunRequest(server, BuildRequest(repeating));
        if (!reply.accepted)
            state.SkipWithError("the server refused the job");
        benchmark::DoNotOptimize(reply);
    }
}

void BM_ConfirmInProcess(benchmark::State& state, bool repeating)
{
    bench::InProcessServer server;
    Confirm(state, Variant(server.AppServer()), repeating);
}

void BM_ConfirmLoopback(benchmark::State& state, bool repeating)
{
    bench::LoopbackServer server;
    Confirm(state, Variant(server.AppServer()), repeating);
}

} // namespace

BENCHMARK_CAPTURE(BM_ConfirmInProcess, Single, false)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ConfirmLoopback, Single, false)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ConfirmInProcess, Repeating, true)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ConfirmLoopback, Repeating, true)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);

BENCHMARK_MAIN();
