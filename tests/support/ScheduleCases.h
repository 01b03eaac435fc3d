#pragma once
// Schedules as the schedule page builds them, with the runs they make: the times and the date range
// of condition 6 that each run sends after its moving-date rule. The preview of the next runs and
// the job runner on a simulated clock are both checked against this one table, so that what the
// page shows is what the runner does.

#include "lib/ScheduleRequest.h"
#include "platform/Variant.h"

#include <string>
#include <vector>

namespace zrv::schedule_cases {

// The range of condition 6 (its key sp06) becomes the week (Sunday to Saturday) of the run day.
inline const std::string kRunWeek
    = "0\003sp06\003Y\0030\0030\0031\0030\003Y\0030\0030\0032\0030\003D";
// The range of condition 6 becomes the whole month before the run day.
inline const std::string kPreviousMonth
    = "0\003sp06\003Y\003-1\0031\0031\0030\003Y\003-1\0031\0032\0030\003D";

struct TScheduleCase {
    std::string name;
    TCycleChoice cycle;
    TRangeChoice range;
    int hour = 0, minute = 0;
    std::string rule; // the moving-date rule of condition 6
    // The first runs ("yyyy-mm-dd hh:mm:ss"), at most ten, with condition 6 of each ("begin~end").
    std::vector<std::string> runs;
    std::vector<std::string> condition6;
    bool ends = false; // the range ends with the last of `runs`
};

// The confirmation time of every case: 2024-05-07 (a Tuesday) 08:30.
inline const std::string kConfirmed = "2024-05-07 08:30:00";

inline TCycleChoice Cycle(TCycleStyle style)
{
    TCycleChoice c;
    c.style = style;
    return c;
}

inline TScheduleCase Make(const std::string& name, const TCycleChoice& cycle,
    const TRangeChoice& range, int hour, int minute, const std::string& rule)
{
    TScheduleCase c;
    c.name = name;
    c.cycle = cycle;
    c.range = range;
    c.hour = hour;
    c.minute = minute;
    c.rule = rule;
    return c;
}

inline std::vector<TScheduleCase> Cases()
{
    std::vector<TScheduleCase> cases;
    {
        TScheduleCase c = Make("every second Monday, five times", Cycle(TCycleStyle::Weeks),
            { TCycleRange::Times, "20240507", "5", "" }, 8, 30, kRunWeek);
        c.cycle.weeks = "2";
        c.cycle.weekday = 1;
        c.runs = { "2024-05-20 08:30:00", "2024-06-03 08:30:00", "2024-06-17 08:30:00",
            "2024-07-01 08:30:00", "2024-07-15 08:30:00" };
        c.condition6 = { "20240519~20240525", "20240602~20240608", "20240616~20240622",
            "20240630~20240706", "20240714~20240720" };
        c.ends = true;
        cases.push_back(c);
    }
    {
        TScheduleCase c = Make("monthly on the 31st, no end", Cycle(TCycleStyle::MonthDay),
            { TCycleRange::Endless, "20240507", "", "" }, 9, 0, kPreviousMonth);
        c.cycle.dayOfMonth = "31";
        c.runs = { "2024-05-31 09:00:00", "2024-06-30 09:00:00", "2024-07-31 09:00:00",
            "2024-08-31 09:00:00", "2024-09-30 09:00:00", "2024-10-31 09:00:00",
            "2024-11-30 09:00:00", "2024-12-31 09:00:00", "2025-01-31 09:00:00",
            "2025-02-28 09:00:00" };
        c.condition6 = { "20240401~20240430", "20240501~20240531", "20240601~20240630",
            "20240701~20240731", "20240801~20240831", "20240901~20240930", "20241001~20241031",
            "20241101~20241130", "20241201~20241231", "20250101~20250131" };
        cases.push_back(c);
    }
    {
        TScheduleCase c
            = Make("every third day until an end date that is a run day", Cycle(TCycleStyle::Days),
                { TCycleRange::Until, "20240508", "", "20240520" }, 7, 0, kRunWeek);
        c.cycle.days = "3";
        c.runs = { "2024-05-08 07:00:00", "2024-05-11 07:00:00", "2024-05-14 07:00:00",
            "2024-05-17 07:00:00", "2024-05-20 07:00:00" };
        c.condition6 = { "20240505~20240511", "20240505~20240511", "20240512~20240518",
            "20240512~20240518", "20240519~20240525" };
        c.ends = true;
        cases.push_back(c);
    }
    {
        TScheduleCase c
            = Make("the last Friday of every month, three times", Cycle(TCycleStyle::MonthWeekday),
                { TCycleRange::Times, "20240507", "3", "" }, 18, 0, kRunWeek);
        c.cycle.ordinal = 4;
        c.cycle.monthWeekday = 5;
        c.runs = { "2024-05-31 18:00:00", "2024-06-28 18:00:00", "2024-07-26 18:00:00" };
        c.condition6 = { "20240526~20240601", "20240623~20240629", "20240721~20240727" };
        c.ends = true;
        cases.push_back(c);
    }
    {
        TScheduleCase c = Make("every six hours from a later start date, four times",
            Cycle(TCycleStyle::Hours), { TCycleRange::Times, "20240508", "4", "" }, 0, 0, kRunWeek);
        c.cycle.hours = "6";
        c.runs = { "2024-05-08 00:00:00", "2024-05-08 06:00:00", "2024-05-08 12:00:00",
            "2024-05-08 18:00:00" };
        c.condition6 = { "20240505~20240511", "20240505~20240511", "20240505~20240511",
            "20240505~20240511" };
        c.ends = true;
        cases.push_back(c);
    }
    return cases;
}

// The repeat settings of a case, built as the page builds them.
inline Variant SettingsOf(const TScheduleCase& c)
{
    Variant schedule;
    std::string error;
    BuildScheduleArray(c.cycle, schedule, error);
    return RepeatSettings(c.hour, c.minute, schedule, c.range);
}

// Labels and values of six conditions, each a range [code 4, begin, end].
inline Variant CaseLabels()
{
    Variant labels = Variant::Array(1, 6);
    for (int i = 1; i <= 6; ++i)
        labels[i] = Variant::ArrayOf({ Variant::Wide("条件" + std::to_string(i)),
            Variant::Wide("sp0" + std::to_string(i)) });
    return labels;
}

inline Variant CaseConditions()
{
    Variant values = Variant::Array(1, 6);
    for (int i = 1; i <= 6; ++i)
        values[i] = Variant::ArrayOf(
            { Variant::Wide("\x04"), Variant::Wide("A001"), Variant::Wide("Z999") });
    values[6] = Variant::ArrayOf(
        { Variant::Wide("\x04"), Variant::Wide("20240101"), Variant::Wide("20240131") });
    return values;
}

inline Variant RuleListOf(const TScheduleCase& c)
{
    return ShiftRuleList({ c.rule }, CaseLabels());
}

} // namespace zrv::schedule_cases
