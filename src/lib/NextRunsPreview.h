#pragma once
// The next runs of a repeating job as the schedule page shows them before the job is sent: the run
// times and, for each run, the date conditions it will send after the moving-date rules. Computed
// with the runner's own routines (ReadRepeatPlan, TJobSchedule, FirstRunConditions), so that what
// the page shows is what will run. No control is touched: the page hands over plain values and
// shows the rows of text it gets back.

#include "lib/JobSchedule.h"
#include "platform/Variant.h"

#include <string>
#include <vector>

namespace zrv {

// A date condition to show beside each run: its label and its position in the condition array.
struct TPreviewDate {
    std::string label;
    int index = 0;
};

struct TNextRunsInput {
    Variant settings; // RepeatSettings as the request sends them
    Variant ruleList; // ShiftRuleList as the request sends it
    Variant conditions; // the condition array of the request
    std::vector<TPreviewDate> dates;
    TRunStamp now = 0; // the confirmation time: where hourly runs begin
    int dateOrder = 1;
    std::string dateSeparator = "-";
    int count = 10;
};

struct TPreviewRun {
    TRunStamp at = 0;
    Variant conditions; // the condition array the run sends
};

struct TNextRuns {
    std::vector<TPreviewRun> runs;
    bool ended = false; // the range ends with the last run listed
    std::string error; // set when the schedule cannot run; `runs` is then empty
};

// The first `count` runs (fewer when the range ends first).
TNextRuns ComputeNextRuns(const TNextRunsInput& input);

// Texts of the rows; each is looked up by key with the Chinese text as its fallback.
struct TNextRunsTexts {
    std::string invalid = "周期设置有误："; // before the reason
    std::string ended = "共 %1 次，至 %2 结束"; // %1 the count of runs, %2 the last run's date
};

// One row per run ("date time  label: value; ...") and, for a range that ends, a last row saying
// where; a single row with the reason for a schedule that cannot run.
std::vector<std::string> NextRunsRows(
    const TNextRunsInput& input, const TNextRunsTexts& texts = {});

// A condition value in the date order: "yyyymmdd" days and "yyyymm" months shown in the order,
// a range as "begin ~ end"; anything else as it stands.
std::string PreviewDateText(const Variant& value, int order, const std::string& separator);

} // namespace zrv
