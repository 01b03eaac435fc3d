#pragma once
// The repeat part of a run request, built from plain values of the schedule page: the schedule
// (ScheduleArray), the repeat settings, the list of moving-date rules with the positions of their
// conditions, and the date conditions of a run. Nothing here touches a control: the options form
// reads its page into the structures below and hands them over, and the application server's job
// runner moves the date conditions of every later run with the same routine.

#include "platform/Variant.h"

#include <string>
#include <vector>

namespace zrv {

// The cycle styles of the schedule page.
enum class TCycleStyle { Days, Weeks, MonthDay, MonthWeekday, Hours };

// The cycle-style controls as the user left them (texts as typed, combo boxes by index).
struct TCycleChoice {
    TCycleStyle style = TCycleStyle::Days;
    std::string days = "1"; // meDay
    std::string weeks = "1"; // meWeek
    int weekday = 0; // cboDayofWeek, 0 = Sunday
    std::string monthsOnDay = "1"; // meMonth_M1
    std::string dayOfMonth = "1"; // meMonth_D
    std::string monthsOnWeekday = "1"; // meMonth_M2
    int ordinal = 0; // cbo1Month_M2: 0 first .. 3 fourth, 4 last
    int monthWeekday = 0; // cbo2Month_M2
    std::string hours = "1"; // edEveryHour
};

// The schedule [kind, parameters]. False, with `error` saying why, when the hour count of the
// hourly style is not a positive number (the page corrects it on exit, but a run parameter or a
// scheme may bring anything).
bool BuildScheduleArray(const TCycleChoice& choice, Variant& schedule, std::string& error);

// The cycle ranges of the schedule page.
enum class TCycleRange { Endless = 0, Times = 1, Until = 2 };

struct TRangeChoice {
    TCycleRange kind = TCycleRange::Endless;
    std::string start; // "yyyymmdd"
    std::string times; // meCycleRang_2, for Times
    std::string end; // "yyyymmdd", for Until
};

// "hh:mm" of the daily run time.
std::string RunTimeText(int hour, int minute);

// [ "Y", run time, schedule, range ] with the range [start, 0], [start, 1, times] or
// [start, 2, end].
Variant RepeatSettings(int hour, int minute, const Variant& schedule, const TRangeChoice& range);

// [C, rule 1 .. rule C]: each rule followed by "\003" and the position (in `labels`, the 1-based
// array of [label, component name] pairs, searched from its lower bound) of the condition named
// in the rule's second field. A rule whose condition is at no position gets no index.
Variant ShiftRuleList(const std::vector<std::string>& rules, const Variant& labels);

// The date conditions of a run (the first run when the window sends the request): `conditions` with
// every rule of `ruleList` applied for `runDate` ("yyyymmdd"); a rule without an index (its
// condition is not in the request) moves nothing. False, with `error` set, when a rule cannot be
// applied; `conditions` is then unchanged.
bool FirstRunConditions(Variant& conditions, const Variant& settings, const Variant& ruleList,
    const std::string& runDate, std::string& error);

// The date conditions an hourly job is sent with: it has no first run date, so every date a rule
// of `ruleList` moves is an empty text (each run fills in its own). False, with `error` set, when
// a rule cannot be read; `conditions` is then unchanged.
bool HourlyConditions(
    Variant& conditions, const Variant& settings, const Variant& ruleList, std::string& error);

} // namespace zrv
