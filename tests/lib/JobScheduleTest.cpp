/*
 * Tests how job schedules turn into run times, for single runs and for repeating cycles of days,
 * weeks, month days, weekdays of a month and hours. Build follows the schedule page's path:
 * BuildScheduleArray turns a TCycleChoice into a schedule array, RepeatSettings packs it with the
 * run time and range, ReadRepeatPlan reads that back into a TRepeatPlan, and
 * TJobSchedule::Repeating anchors the plan at a generated moment. Runs are listed by index through
 * RunAt until it has none or a limit is reached, and NextFrom is checked against that list. Other
 * tests cover refused settings, date conditions moved per run by FirstRunConditions, and stamp
 * conversions.
 */
#include "lib/JobSchedule.h"

#include "lib/ScheduleRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zrv {
namespace {

    // Weekday numbers as the weekday fields take them, Sunday 0 to Saturday 6; the First Monday
    // case confirms Monday as 1, since 2024-01-01 is a Monday.
    enum { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
    // Ordinals of a weekday within a month, with Last as 4.
    enum { First, Second, Third, Fourth, Last };

    // A schedule as the page builds it (its own builders), read back as the runner reads it.
    TJobSchedule Build(const TCycleChoice& choice, const TRangeChoice& range, int hour = 8,
        int minute = 30, const std::string& generated = "2024-01-01 09:15:00")
    {
        // Each step checks with EXPECT, not ASSERT, so a failure reports its error text and Build
        // still returns whatever s holds.
        Variant schedule;
        std::string error;
        EXPECT_TRUE(BuildScheduleArray(choice, schedule, error)) << error;
        TRepeatPlan plan;
        EXPECT_TRUE(ReadRepeatPlan(RepeatSettings(hour, minute, schedule, range), plan, error))
            << error;
        TRunStamp at = 0;
        // The generated moment anchors the plan; hourly cycles keep its clock time, as the hours
        // test shows.
        EXPECT_TRUE(StampFromText(generated, at));
        TJobSchedule s;
        EXPECT_TRUE(TJobSchedule::Repeating(plan, at, s, error)) << error;
        return s;
    }

    TRangeChoice Endless(const std::string& start)
    {
        // Only the start date, as yyyymmdd, is set; the count and end date stay empty.
        return { TCycleRange::Endless, start, "", "" };
    }

    // Every run time of the schedule within the year, as texts.
    std::vector<std::string> RunsUntil(const TJobSchedule& s, const std::string& before)
    {
        TRunStamp limit = 0;
        EXPECT_TRUE(StampFromText(before, limit));
        std::vector<std::string> runs;
        // Indexes run from 0 until RunAt has no run, which ends a counted or dated range, or until
        // a run reaches the limit; the loop ends only because runs rise with the index.
        for (int64_t i = 0;; ++i) {
            const auto at = s.RunAt(i);
            if (!at || *at >= limit)
                break;
            runs.push_back(StampText(*at));
        }
        return runs;
    }

    std::vector<std::string> DaysOf(const std::vector<std::string>& runs)
    {
        std::vector<std::string> days;
        for (const auto& r : runs)
            days.push_back(r.substr(0, 10));
        return days;
    }

    TEST(JobScheduleTest, SingleRunsHappenOnceAtTheirTime)
    {
        const TJobSchedule s = TJobSchedule::Once(StampOf(2024, 5, 6, 8, 30, 15));
        EXPECT_FALSE(s.Repeats());
        EXPECT_EQ(StampText(*s.RunAt(0)), "2024-05-06 08:30:15");
        // A single schedule has only index 0.
        EXPECT_FALSE(s.RunAt(1));
        // A single run that came due while nobody looked is still the one to run.
        const auto next = s.NextFrom(StampOf(2024, 6, 1));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->index, 0);
    }

    TEST(JobScheduleTest, MonthlyOnTheLastDaysFollowsEveryMonthEndOfALeapYear)
    {
        struct Case {
            std::string day;
            std::vector<std::string> expected;
        };
        const std::vector<Case> cases = {
            { "31",
                { "2024-01-31", "2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31",
                    "2024-06-30", "2024-07-31", "2024-08-31", "2024-09-30", "2024-10-31",
                    "2024-11-30", "2024-12-31" } },
            { "30",
                { "2024-01-30", "2024-02-29", "2024-03-30", "2024-04-30", "2024-05-30",
                    "2024-06-30", "2024-07-30", "2024-08-30", "2024-09-30", "2024-10-30",
                    "2024-11-30", "2024-12-30" } },
            { "29",
                { "2024-01-29", "2024-02-29", "2024-03-29", "2024-04-29", "2024-05-29",
                    "2024-06-29", "2024-07-29", "2024-08-29", "2024-09-29", "2024-10-29",
                    "2024-11-29", "2024-12-29" } },
        };
        for (const auto& c : cases) {
            TCycleChoice choice;
            choice.style = TCycleStyle::MonthDay;
            choice.dayOfMonth = c.day;
            // Each day runs once a month at the default 08:30 from 2024-01-01 up to 2025-01-01; a
            // month shorter than the day runs on its last day, so 30 and 31 both give 2024-02-29.
            EXPECT_EQ(
                DaysOf(RunsUntil(Build(choice, Endless("20240101")), "2025-01-01")), c.expected)
                << "day " << c.day;
        }
        // In a common year February ends on the 28th.
        TCycleChoice choice;
        choice.style = TCycleStyle::MonthDay;
        choice.dayOfMonth = "29";
        const auto runs = DaysOf(RunsUntil(Build(choice, Endless("20230101")), "2023-04-01"));
        EXPECT_EQ(runs, (std::vector<std::string> { "2023-01-29", "2023-02-28", "2023-03-29" }));
    }

    TEST(JobScheduleTest, EveryTwelveMonthsOnTheTwentyNinthKeepsTheLeapDayWhenItExists)
    {
        TCycleChoice choice;
        choice.style = TCycleStyle::MonthDay;
        choice.monthsOnDay = "12";
        choice.dayOfMonth = "29";
        // The first run lies N - 1 = 11 months after a start whose day is not yet past.
        const auto runs = DaysOf(RunsUntil(Build(choice, Endless("20230315")), "2029-01-01"));
        // From 2024-02-29, every twelfth month is February; 2025 to 2027 have only 28 days, and
        // 2028 has the 29th again.
        EXPECT_EQ(runs,
            (std::vector<std::string> {
                "2024-02-29", "2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29" }));
    }

    TEST(JobScheduleTest, WeekdayOfMonthRules)
    {
        struct Case {
            int months, ordinal, weekday;
            std::string start;
            std::vector<std::string> expected; // the first five runs
        };
        const std::vector<Case> cases = {
            // The last Friday; the start lies after March's, so April's is first.
            { 1, Last, Friday, "20240330",
                { "2024-04-26", "2024-05-31", "2024-06-28", "2024-07-26", "2024-08-30" } },
            // The last Thursday in February of a leap year is the 29th.
            { 1, Last, Thursday, "20240201",
                { "2024-02-29", "2024-03-28", "2024-04-25", "2024-05-30", "2024-06-27" } },
            { 1, First, Monday, "20240101",
                { "2024-01-01", "2024-02-05", "2024-03-04", "2024-04-01", "2024-05-06" } },
            { 1, Fourth, Sunday, "20240101",
                { "2024-01-28", "2024-02-25", "2024-03-24", "2024-04-28", "2024-05-26" } },
            // Every three months from the month N - 1 = 2 after the start.
            { 3, Second, Tuesday, "20240110",
                { "2024-03-12", "2024-06-11", "2024-09-10", "2024-12-10", "2025-03-11" } },
        };
        // January 2024 starts on a Monday, so its Sundays are the 7th, 14th, 21st and 28th; in the
        // First Monday case the start day itself matches and is the first run.
        for (const auto& c : cases) {
            TCycleChoice choice;
            choice.style = TCycleStyle::MonthWeekday;
            choice.monthsOnWeekday = std::to_string(c.months);
            choice.ordinal = c.ordinal;
            choice.monthWeekday = c.weekday;
            const TJobSchedule s = Build(choice, Endless(c.start));
            std::vector<std::string> runs;
            for (int i = 0; i < 5; ++i)
                runs.push_back(StampText(*s.RunAt(i)).substr(0, 10));
            EXPECT_EQ(runs, c.expected) << c.start;
            // The clock part comes from Build's default 08:30, with seconds zero.
            EXPECT_EQ(StampText(*s.RunAt(0)).substr(11), "08:30:00");
        }
    }

    TEST(JobScheduleTest, DaysWeeksAndHoursOverTheYear)
    {
        TCycleChoice days;
        days.days = "10";
        // The default style repeats by days; 2024-02-20 to 2024-12-26 is 310 days, 31 steps of
        // ten, and the next step, 2025-01-05, falls past the limit.
        auto runs = RunsUntil(Build(days, Endless("20240220"), 23, 59), "2025-01-01");
        ASSERT_EQ(runs.size(), 32u); // 2024-02-20 + 10 k up to 2024-12-26
        EXPECT_EQ(runs[0], "2024-02-20 23:59:00");
        EXPECT_EQ(runs[1], "2024-03-01 23:59:00"); // over the leap day
        EXPECT_EQ(runs.back(), "2024-12-26 23:59:00");

        TCycleChoice weeks;
        weeks.style = TCycleStyle::Weeks;
        weeks.weeks = "2";
        weeks.weekday = Monday;
        // From a Wednesday: the Monday twelve days later, then every other Monday.
        runs = DaysOf(RunsUntil(Build(weeks, Endless("20240508")), "2024-06-20"));
        // The nearer Monday, 2024-05-13, is skipped.
        EXPECT_EQ(runs, (std::vector<std::string> { "2024-05-20", "2024-06-03", "2024-06-17" }));

        TCycleChoice hours;
        hours.style = TCycleStyle::Hours;
        hours.hours = "1.5";
        // The start is the generated day, so runs begin at the generated 22:10:05 and step 90
        // minutes, crossing midnight into the leap day.
        const TJobSchedule h = Build(hours, Endless("20240228"), 0, 0, "2024-02-28 22:10:05");
        runs = RunsUntil(h, "2024-02-29 03:00:00");
        EXPECT_EQ(runs,
            (std::vector<std::string> { "2024-02-28 22:10:05", "2024-02-28 23:40:05",
                "2024-02-29 01:10:05", "2024-02-29 02:40:05" }));
        // Hourly runs do not begin before the start date.
        const TJobSchedule later = Build(hours, Endless("20240301"), 0, 0, "2024-02-28 22:10:05");
        // The start date lies after the generated day, so the first run is the start day at
        // 00:00:00, with the settings' hour and minute both 0 here.
        EXPECT_EQ(StampText(*later.RunAt(0)), "2024-03-01 00:00:00");
    }

    TEST(JobScheduleTest, RangesEndAfterACountOrOnTheEndDate)
    {
        TCycleChoice days;
        TRangeChoice times { TCycleRange::Times, "20240101", "3", "" };
        // A count of 3 gives exactly three runs, however far the list looks.
        EXPECT_EQ(RunsUntil(Build(days, times), "2030-01-01").size(), 3u);

        // The end date's own run happens, the next day's does not.
        TRangeChoice until { TCycleRange::Until, "20240101", "", "20240229" };
        auto runs = RunsUntil(Build(days, until), "2030-01-01");
        // The default choice repeats daily: 31 January days plus 29 February days make 60.
        ASSERT_EQ(runs.size(), 60u);
        EXPECT_EQ(runs.back(), "2024-02-29 08:30:00");

        // Hourly runs stop at the end date's midnight.
        TCycleChoice hours;
        hours.style = TCycleStyle::Hours;
        hours.hours = "5";
        runs = RunsUntil(Build(hours, { TCycleRange::Until, "20240101", "", "20240101" }, 0, 0,
                             "2024-01-01 03:00:00"),
            "2030-01-01");
        // From 03:00, every five hours gives 03, 08, 13, 18 and 23 o'clock; 04:00 the next day is
        // past the end.
        EXPECT_EQ(runs.back(), "2024-01-01 23:00:00");
        EXPECT_EQ(runs.size(), 5u);

        // An end date before the first run leaves no run at all.
        TCycleChoice monthly;
        monthly.style = TCycleStyle::MonthDay;
        monthly.dayOfMonth = "20";
        const TJobSchedule none
            = Build(monthly, { TCycleRange::Until, "20240121", "", "20240219" });
        // The start 2024-01-21 is past January's 20th, so the first monthly run would fall after
        // the end date 2024-02-19.
        EXPECT_FALSE(none.RunAt(0));
        // NextFrom finds nothing even from a moment before the start.
        EXPECT_FALSE(none.NextFrom(StampOf(2024, 1, 1)));
    }

    TEST(JobScheduleTest, NextFromAgreesWithTheListOfRuns)
    {
        std::vector<TCycleChoice> choices(5);
        choices[0].days = "3";
        choices[1].style = TCycleStyle::Weeks;
        choices[1].weeks = "3";
        choices[1].weekday = Saturday;
        choices[2].style = TCycleStyle::MonthDay;
        choices[2].monthsOnDay = "2";
        choices[2].dayOfMonth = "31";
        choices[3].style = TCycleStyle::MonthWeekday;
        choices[3].ordinal = Last;
        choices[3].monthWeekday = Sunday;
        choices[4].style = TCycleStyle::Hours;
        choices[4].hours = "7";
        for (const auto& choice : choices) {
            // A count of 40 makes every list finite; every three days and every seven hours end
            // inside the scanned span, so later moments check that NextFrom gives nothing.
            const TJobSchedule s
                = Build(choice, { TCycleRange::Times, "20240110", "40", "" }, 6, 0);
            // Every six hours of a simulated year and a bit: the next run is the first listed run
            // at or after that moment.
            int64_t expected = 0;
            for (TRunStamp t = StampOf(2024, 1, 1); t < StampOf(2025, 6, 1); t += 6 * 3600) {
                // t only grows, so expected only moves forward past runs already before t.
                while (s.RunAt(expected) && *s.RunAt(expected) < t)
                    ++expected;
                const auto next = s.NextFrom(t);
                if (!s.RunAt(expected)) {
                    EXPECT_FALSE(next) << StampText(t);
                    continue;
                }
                ASSERT_TRUE(next) << StampText(t);
                EXPECT_EQ(next->index, expected) << StampText(t);
                EXPECT_EQ(next->at, *s.RunAt(expected));
            }
        }
    }

    TEST(JobScheduleTest, SettingsNoSchedulePageProducesAreRefused)
    {
        const Variant range = Variant::ArrayOf({ Variant("20240101"), Variant(0) });
        // settings() wraps a schedule and a run time into the four-element array that
        // ReadRepeatPlan reads, with Y first and the shared range last.
        auto settings = [&](Variant schedule, Variant runTime = Variant("08:00")) {
            return Variant::ArrayOf({ Variant("Y"), runTime, schedule, range });
        };
        // Each entry departs from a usable array in one place: values such as 0, 7, 32 or -1.0, a
        // leading 4, a run time of 25:00, or no schedule and range at all.
        const std::vector<Variant> bad = {
            settings(Variant::ArrayOf({ Variant(0), Variant("0") })),
            settings(
                Variant::ArrayOf({ Variant(1), Variant::ArrayOf({ Variant("1"), Variant(7) }) })),
            settings(Variant::ArrayOf({ Variant(2),
                Variant::ArrayOf({ Variant(1), Variant(1), Variant(5), Variant(0) }) })),
            settings(Variant::ArrayOf(
                { Variant(2), Variant::ArrayOf({ Variant(0), Variant(1), Variant(32) }) })),
            settings(Variant::ArrayOf({ Variant(3), Variant(-1.0) })),
            settings(Variant::ArrayOf({ Variant(4), Variant(1) })),
            settings(Variant::ArrayOf({ Variant(0), Variant("1") }), Variant("25:00")),
            Variant::ArrayOf({ Variant("Y"), Variant("08:00") }),
        };
        for (const Variant& s : bad) {
            TRepeatPlan plan;
            std::string error;
            EXPECT_FALSE(ReadRepeatPlan(s, plan, error));
            // Each refusal comes with an error text.
            EXPECT_FALSE(error.empty());
        }
    }

    TEST(JobScheduleTest, EachRunMovesItsDateConditionsFromItsOwnDay)
    {
        // A range condition at position 1 moved to the first and last day of the run's previous
        // month, and a single date at position 2 moved to the run day minus one week.
        const std::string range = std::string("0\003sp01\003Y\003-1\0031\0031\0030\003Y\003-1\0031")
            + "\0032\0030\003D\0031";
        const std::string single = std::string("1\003ed02\003Y\003-1\0030\0030\0030\003D\0032");
        const Variant ruleList = Variant::ArrayOf({ Variant(2), Variant(range), Variant(single) });
        Variant conditions = Variant::Array(1, 3);
        conditions[1]
            = Variant::ArrayOf({ Variant("\004"), Variant("20240101"), Variant("20240131") });
        conditions[2] = Variant("20240101");
        // Position 3 has no rule and keeps A001.
        conditions[3] = Variant("A001");

        TCycleChoice monthly;
        monthly.style = TCycleStyle::MonthDay;
        monthly.dayOfMonth = "1";
        const TJobSchedule s = Build(monthly, Endless("20240101"));
        struct Want {
            int index;
            std::string begin, end, single;
        };
        // Runs fall on the first of each month. Index 0 is 2024-01-01, so the range is December
        // 2023 and a week earlier is 2023-12-25. Index 2 is 2024-03-01, which gives February's 29
        // days and 2024-02-23. Index 11 is 2024-12-01.
        const std::vector<Want> wants = {
            { 0, "20231201", "20231231", "20231225" },
            { 2, "20240201", "20240229", "20240223" },
            { 11, "20241101", "20241130", "20241124" },
        };
        for (const auto& w : wants) {
            Variant moved = conditions;
            std::string error;
            // StampCompactDay gives the run's day as yyyymmdd, the day the rules move from.
            ASSERT_TRUE(FirstRunConditions(
                moved, Variant(), ruleList, StampCompactDay(*s.RunAt(w.index)), error))
                << error;
            EXPECT_EQ(moved[1][1].ToString(), w.begin) << w.index;
            EXPECT_EQ(moved[1][2].ToString(), w.end) << w.index;
            EXPECT_EQ(moved[2].ToString(), w.single) << w.index;
            EXPECT_EQ(moved[3].ToString(), "A001");
        }
    }

    TEST(JobScheduleTest, StampsRoundTripThroughTextAndDates)
    {
        const TRunStamp t = StampOf(2024, 2, 29, 23, 59, 59);
        EXPECT_EQ(StampText(t), "2024-02-29 23:59:59");
        // Turning the stamp into a date and back keeps the time of day, 23:59:59 included.
        EXPECT_EQ(StampOfDate(StampDate(t)), t);
        TRunStamp back = 0;
        ASSERT_TRUE(StampFromText("2024-02-29 23:59:59", back));
        EXPECT_EQ(back, t);
        // 2023 is not a leap year, so its February 29 is refused, just as text that is no stamp
        // is.
        EXPECT_FALSE(StampFromText("2023-02-29 10:00:00", back));
        EXPECT_FALSE(StampFromText("tomorrow", back));
        EXPECT_EQ(StampCompactDay(t), "20240229");
        // A local clock time for the same moment maps to the same stamp.
        EXPECT_EQ(ClockStamp(LocalClockTime(2024, 2, 29, 23, 59, 59)), t);
    }

} // namespace
} // namespace zrv
