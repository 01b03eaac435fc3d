#pragma once
// Many repeating jobs in a server store, as the benchmarks of the scheduler want them: copies of
// one request (every day at 08:30 from 2024-05-08, no end), stored as the server stores them and
// not yet taken up by a runner. Works on either back end of the store.

#include "AppServerTestSupport.h"
#include "JobRunner.h"
#include "SqlStatement.h"
#include "dmReportCounter.h"

#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace zrv::bench {

inline void StoreRepeatingJobs(const std::string& store, int count)
{
    std::string templateId;
    {
        TdmReportCounter counter(store);
        Variant request = test::RunRequest("DS", 20, 2, true);
        request[3] = Variant::ArrayOf({ Variant::Wide("Y"), Variant::Wide("08:30"),
            Variant::ArrayOf({ 0, Variant::Wide("1") }),
            Variant::ArrayOf({ Variant::Wide("20240508"), 0 }) });
        templateId = counter.Call("Request", { request }).ToString();
    }
    const auto db = OpenSqlConnection(store, false);
    SqlTransaction t(*db);
    SqlStatement job(*db,
        "INSERT INTO JOBS SELECT ?, PROGRAMME, COMPANY, CREATOR, DBNAME, KIND, MODE, RUNAT,"
        " COMPUTER, STATUS, ERRORTEXT, CREATED, UPDATED, REQUEST FROM JOBS WHERE JOBID = ?");
    SqlStatement repeat(*db,
        "INSERT INTO REPEATS SELECT ?, FLAG, RUNTIME, SCHEDULEKIND, EVERY, WEEKDAY, MONTHMODE,"
        " DAYOFMONTH, ORDINAL, RANGEKIND, STARTDATE, TIMES, ENDDATE, SCHEDULE FROM REPEATS"
        " WHERE JOBID = ?");
    for (int i = 1; i < count; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "30000101%06d", i);
        job.Reset().Bind(std::string(id)).Bind(templateId).Step();
        repeat.Reset().Bind(std::string(id)).Bind(templateId).Step();
    }
    t.Commit();
}

// Has `runner` take up every stored job (the first runs are due later), then times its ticks while
// nothing is due.
inline void TimeIdleTicks(benchmark::State& state, TJobRunner& runner)
{
    do
        runner.RunDue();
    while (!runner.Jobs().JobsWithoutState("", 1).empty());
    const auto waiting = runner.Jobs().EarliestWaiting();
    if (!waiting || *waiting <= ClockStamp(ClockNow()))
        state.SkipWithError("the jobs were not taken up as expected");
    int64_t runs = 0;
    for (auto _ : state)
        runs += runner.RunDue();
    if (runs != 0)
        state.SkipWithError("a tick ran a job");
    state.counters["jobs_stored"] = static_cast<double>(runner.Jobs().JobsOf("").size());
}

} // namespace zrv::bench
