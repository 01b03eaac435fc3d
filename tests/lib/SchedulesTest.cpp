/*
 * Pins down the date helpers behind schedules. FirstScheduleDate picks the first run date from a
 * start date. ShiftedDate and WeekEdgeDate move a date by weeks or months to an anchor.
 * ShiftDateConditions applies a rule list to a request's date conditions for one run date. The
 * helpers build the Variant shapes these functions read: a schedule is [kind, parameters], a rule
 * is fields joined by \003, and a rule set holds the conditions, a settings text and the counted
 * rule list. Each failure is expected to give an empty text, not a partial result.
 */
#include "lib/Schedules.h"

#include "lib/DateTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zrv {
namespace {

    Variant Schedule(int kind, Variant params)
    {
        return Variant::ArrayOf({ Variant(kind), params });
    }

    Variant Weekly(Variant n, Variant weekday)
    {
        // Kind 1 takes [every n weeks, weekday]; both values may be numbers or texts.
        return Schedule(1, Variant::ArrayOf({ n, weekday }));
    }

    Variant MonthlyOnDay(int n, int day)
    {
        // Kind 2 with a leading 0 takes [0, every n months, day of month].
        return Schedule(2, Variant::ArrayOf({ Variant(0), Variant(n), Variant(day) }));
    }

    Variant MonthlyOnWeekday(int n, int ordinal, int weekday)
    {
        // Kind 2 with a leading 1 takes [1, every n months, ordinal, weekday], with the ordinal
        // counted by the second enum below.
        return Schedule(
            2, Variant::ArrayOf({ Variant(1), Variant(n), Variant(ordinal), Variant(weekday) }));
    }

    // Weekdays count from Sunday as 0, so 7 is out of range. Ordinals run 0 to 3 for first to
    // fourth, and 4 stands for last.
    enum { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
    enum { First, Second, Third, Fourth, Last };

    TEST(FirstScheduleDateTest, EveryNDaysStartsOnTheStartDate)
    {
        // The count does not change the first run: it is the start date itself, a leap day
        // included.
        EXPECT_EQ(FirstScheduleDate("20240306", Schedule(0, Variant("3"))), "20240306");
        EXPECT_EQ(FirstScheduleDate("20240229", Schedule(0, Variant("1"))), "20240229");
    }

    TEST(FirstScheduleDateTest, WeeklyOnAWeekday)
    {
        // 2024-03-06 is a Wednesday, 2024-03-04 a Monday.
        struct Case {
            const char* start;
            int n;
            int weekday;
            const char* expected;
        } cases[] = {
            { "20240306", 1, Monday, "20240311" },
            { "20240304", 1, Monday, "20240304" },
            { "20240306", 2, Monday, "20240318" },
            { "20240304", 2, Monday, "20240311" },
            { "20240306", 1, Saturday, "20240309" },
            { "20240306", 1, Sunday, "20240310" },
            { "20240306", 1, Wednesday, "20240306" },
            { "20240306", 3, Friday, "20240322" },
            { "20240228", 1, Monday, "20240304" },
            { "20240227", 1, Thursday, "20240229" },
            { "20231230", 1, Tuesday, "20240102" },
        };
        // A count above one does not take the nearest weekday. From Wednesday 2024-03-06, every 2
        // weeks on Monday expects 2024-03-18, not 2024-03-11, while from Monday 2024-03-04 it
        // expects the next Monday. Month and year ends are crossed as usual.
        for (const auto& c : cases)
            EXPECT_EQ(
                FirstScheduleDate(c.start, Weekly(Variant(c.n), Variant(c.weekday))), c.expected)
                << c.start << " every " << c.n << " weeks on " << c.weekday;
        // Counts may come as texts.
        EXPECT_EQ(FirstScheduleDate("20240306", Weekly(Variant("1"), Variant("1"))), "20240311");
    }

    TEST(FirstScheduleDateTest, MonthlyOnADay)
    {
        struct Case {
            const char* start;
            int n;
            int day;
            const char* expected;
        } cases[] = {
            { "20240415", 1, 31, "20240430" },
            { "20240415", 1, 15, "20240415" },
            { "20240415", 1, 10, "20240510" },
            { "20240115", 2, 31, "20240229" },
            { "20230215", 1, 29, "20230228" },
            { "20240215", 1, 30, "20240229" },
            { "20241215", 1, 5, "20250105" },
            { "20241125", 3, 20, "20250220" },
            { "20240131", 1, 31, "20240131" },
        };
        // A day beyond the month's end falls on its last day: day 31 in April gives the 30th, and
        // day 29 in February 2023 gives the 28th. A day already past in the start month moves to a
        // later month. Every 2 months from 2024-01-15 on day 31 expects February 29, not January
        // 31.
        for (const auto& c : cases)
            EXPECT_EQ(FirstScheduleDate(c.start, MonthlyOnDay(c.n, c.day)), c.expected)
                << c.start << " every " << c.n << " months on day " << c.day;
    }

    TEST(FirstScheduleDateTest, MonthlyOnTheKthWeekday)
    {
        // March 2024 starts on a Friday; its last Friday is the 29th. April 2024 starts on a
        // Monday.
        struct Case {
            const char* start;
            int n;
            int ordinal;
            int weekday;
            const char* expected;
        } cases[] = {
            { "20240301", 1, Last, Friday, "20240329" },
            { "20240329", 1, Last, Friday, "20240329" },
            { "20240330", 1, Last, Friday, "20240426" },
            { "20240301", 1, First, Monday, "20240304" },
            { "20240305", 1, First, Monday, "20240401" },
            { "20240301", 1, First, Friday, "20240301" },
            { "20240301", 1, Second, Tuesday, "20240312" },
            { "20240301", 1, Third, Friday, "20240315" },
            { "20241101", 1, Fourth, Thursday, "20241128" },
            { "20240201", 1, Last, Sunday, "20240225" },
            { "20240201", 1, Last, Thursday, "20240229" },
            { "20240301", 2, First, Monday, "20240401" },
            { "20240402", 1, First, Monday, "20240506" },
            { "20240402", 2, First, Monday, "20240506" },
            { "20240510", 2, First, Monday, "20240603" },
            { "20241230", 1, First, Wednesday, "20250101" },
        };
        // Last means the final such weekday of the month, as 2024-03-29; from 2024-03-30, once it
        // is past, the next month's one is taken. Every 2 months from 2024-03-01 skips March 4 and
        // expects April 1, yet from 2024-05-10, after May's first Monday, it expects June 3.
        for (const auto& c : cases)
            EXPECT_EQ(
                FirstScheduleDate(c.start, MonthlyOnWeekday(c.n, c.ordinal, c.weekday)), c.expected)
                << c.start << " every " << c.n << " months, ordinal " << c.ordinal << " weekday "
                << c.weekday;
    }

    TEST(FirstScheduleDateTest, EmptyForHoursUnknownKindsAndImpossibleParameters)
    {
        // Kind 3 with a number, the unknown kind 7, a seven-digit start and an empty schedule all
        // give an empty text.
        EXPECT_EQ(FirstScheduleDate("20240301", Schedule(3, Variant(2.0))), "");
        EXPECT_EQ(FirstScheduleDate("20240301", Schedule(7, Variant("1"))), "");
        EXPECT_EQ(FirstScheduleDate("2024030", Schedule(0, Variant("1"))), "");
        EXPECT_EQ(FirstScheduleDate("20240301", Variant()), "");
        // Zero counts, weekday 7, a weekday text that is no number, and ordinals 5 or -1 fail the
        // same way.
        EXPECT_EQ(FirstScheduleDate("20240301", Weekly(Variant(0), Variant(Monday))), "");
        EXPECT_EQ(FirstScheduleDate("20240301", Weekly(Variant(1), Variant(7))), "");
        EXPECT_EQ(FirstScheduleDate("20240301", Weekly(Variant(1), Variant("x"))), "");
        EXPECT_EQ(FirstScheduleDate("20240301", MonthlyOnDay(0, 5)), "");
        EXPECT_EQ(FirstScheduleDate("20240301", MonthlyOnWeekday(0, First, Monday)), "");
        EXPECT_EQ(FirstScheduleDate("20240301", MonthlyOnWeekday(1, 5, Monday)), "");
        EXPECT_EQ(FirstScheduleDate("20240301", MonthlyOnWeekday(1, -1, Monday)), "");
    }

    TEST(ShiftedDateTest, MovesByRule)
    {
        // 2024-03-15 is a Friday.
        struct Case {
            const char* reference;
            int n;
            const char* unit;
            const char* anchor;
            int days;
            const char* expected;
        } cases[] = {
            { "202401", 13, "1", "2", 9, "202502" },
            { "202403", -3, "0", "0", 0, "202312" },
            { "20240315", 1, "1", "1", 0, "20240401" },
            { "20240315", -1, "1", "2", 0, "20240229" },
            { "20240131", 1, "1", "0", 10, "20240310" },
            { "20240315", 0, "1", "0", -15, "20240229" },
            { "20240315", -1, "0", "0", 2, "20240310" },
            { "20240315", 0, "0", "1", 0, "20240310" },
            { "20240315", -1, "0", "2", 0, "20240309" },
            { "20240315", 2, "0", "0", 0, "20240329" },
            { "20240315", 1, "1", "9", 0, "" },
            { "20240315", 1, "7", "0", 0, "" },
            { "2024031x", 1, "1", "0", 0, "" },
        };
        // The count moves by weeks for unit 0 and by months for unit 1. Anchor 1 then takes the
        // month's first day or the week's Sunday, and anchor 2 the last day or the Saturday. With
        // anchor 0 the days are added to the moved date, so 2024-01-31 plus one month is
        // 2024-02-29, and ten days on gives 2024-03-10. A six-digit month moves by whole months
        // whatever the unit: 202403 by -3 is 202312.
        for (const auto& c : cases)
            EXPECT_EQ(ShiftedDate(c.reference, c.n, c.unit, c.anchor, c.days), c.expected)
                << c.reference << " n=" << c.n << " unit=" << c.unit << " anchor=" << c.anchor;
    }

    TEST(WeekEdgeDateTest, SundayOrSaturdayOfTheMovedWeek)
    {
        struct Case {
            const char* reference;
            int n;
            const char* anchor;
            const char* expected;
        } cases[] = {
            { "20240315", 0, "1", "20240310" },
            { "20240315", 0, "2", "20240316" },
            { "20240310", 0, "1", "20240310" },
            { "20240316", 0, "2", "20240316" },
            { "20240316", 0, "1", "20240310" },
            { "20240328", 1, "2", "20240406" },
            { "20240301", -1, "1", "20240218" },
        };
        // Weeks run Sunday to Saturday: Saturday 2024-03-16 with anchor 1 goes back to Sunday
        // 2024-03-10. Thursday 2024-03-28 one week on is 2024-04-04, whose Saturday is 2024-04-06.
        for (const auto& c : cases)
            EXPECT_EQ(WeekEdgeDate(c.reference, c.n, c.anchor), c.expected)
                << c.reference << " " << c.n;
    }

    // Puts \003 between fields, none before the first or after the last.
    std::string Rule(std::vector<std::string> fields)
    {
        std::string text;
        for (size_t i = 0; i < fields.size(); ++i)
            text += (i ? "\003" : "") + fields[i];
        return text;
    }

    // The set is filled at indices 1 to 3: the conditions, a settings text, and the rule list,
    // whose first element is the rule count followed by one text per rule.
    Variant RuleSet(const Variant& conditions, std::vector<std::string> rules)
    {
        std::vector<Variant> list { Variant(static_cast<int>(rules.size())) };
        for (auto& r : rules)
            list.emplace_back(r);
        Variant set = Variant::Array(1, 3);
        set[1] = conditions;
        set[2] = Variant("settings");
        set[3] = Variant::ArrayOf(list);
        return set;
    }

    Variant Conditions()
    {
        // Index 1 is a day, 2 a month and 3 a begin and end pair; indices 0 and 4 hold non-dates
        // that no rule here points at.
        return Variant::ArrayOf({ Variant("S01"), Variant("20240101"), Variant("202401"),
            Variant::ArrayOf({ Variant("20240101"), Variant("20240131") }), Variant("keep") });
    }

    TEST(ShiftDateConditionsTest, SingleDates)
    {
        // The run date 2024-03-15 is a Friday.
        struct Case {
            std::vector<std::string> rule;
            int index;
            const char* expected;
        } cases[] = {
            { { "1", "K", "Y", "0", "0", "0", "0", "D", "1" }, 1, "20240315" },
            { { "1", "K", "Y", "0", "0", "0", "0", "M", "2" }, 2, "202403" },
            { { "1", "K", "Y", "-1", "0", "0", "0", "M", "2" }, 2, "202402" },
            { { "1", "K", "Y", "1", "1", "1", "0", "D", "1" }, 1, "20240401" },
            { { "1", "K", "Y", "-1", "1", "2", "0", "D", "1" }, 1, "20240229" },
            { { "1", "K", "Y", "0", "1", "0", "-5", "D", "1" }, 1, "20240310" },
            { { "1", "K", "Y", "-1", "0", "0", "2", "D", "1" }, 1, "20240310" },
            { { "1", "K", "Y", "0", "0", "1", "0", "D", "1" }, 1, "20240310" },
            { { "1", "K", "Y", "-1", "0", "2", "0", "D", "1" }, 1, "20240309" },
            { { "1", "K", "N", "-1", "0", "2", "0", "D", "1" }, 1, "20240101" },
        };
        // A single rule holds a leading 1, a name, Y or N for whether to move, the count, unit,
        // anchor and days (these move the run date as in ShiftedDate above), the granularity D or
        // M, and the condition index. With N the condition keeps 20240101. With M the moved date
        // is cut to its month, so one month back from 2024-03-15 gives 202402. Only the indexed
        // condition may differ.
        for (const auto& c : cases) {
            Variant result
                = ShiftDateConditions(RuleSet(Conditions(), { Rule(c.rule) }), "20240315");
            ASSERT_TRUE(result.IsArray()) << Rule(c.rule);
            Variant expected = Conditions();
            expected[c.index] = Variant(c.expected);
            EXPECT_EQ(result, expected) << result.Debug();
        }
    }

    TEST(ShiftDateConditionsTest, RangesMoveBeginAndEndSeparately)
    {
        // A range rule starts with a 0 and has two groups of Y or N, count, unit, anchor and days,
        // one for the begin and one for the end, then the granularity and the index. A side marked
        // N keeps its old date even when its other fields would move it.
        auto range = [](std::vector<std::string> rule) {
            Variant result = ShiftDateConditions(RuleSet(Conditions(), { Rule(rule) }), "20240315");
            return result.IsArray() ? result[3] : result;
        };
        auto pair = [](const char* a, const char* b) {
            return Variant::ArrayOf({ Variant(a), Variant(b) });
        };
        // Last month, from its first to its last day.
        EXPECT_EQ(range({ "0", "R", "Y", "-1", "1", "1", "0", "Y", "-1", "1", "2", "0", "D", "3" }),
            pair("20240201", "20240229"));
        // Only the begin moves.
        EXPECT_EQ(range({ "0", "R", "Y", "0", "0", "0", "0", "N", "-1", "1", "2", "0", "D", "3" }),
            pair("20240315", "20240131"));
        // Only the end moves: the Saturday of this week.
        EXPECT_EQ(range({ "0", "R", "N", "0", "0", "0", "0", "Y", "0", "0", "2", "0", "D", "3" }),
            pair("20240101", "20240316"));
        // Month granularity.
        EXPECT_EQ(range({ "0", "R", "Y", "0", "0", "0", "0", "Y", "1", "1", "0", "0", "M", "3" }),
            pair("202403", "202404"));
    }

    TEST(ShiftDateConditionsTest, ARangeValueOfASelectionPanelKeepsItsMarker)
    {
        // The window sends a date range as the panel's value [code 4, begin, end]; the rule moves
        // the begin and the end and leaves the marker where it is.
        Variant conditions = Conditions();
        // Element 0 is the marker, so begin and end sit at 1 and 2 instead of 0 and 1.
        conditions[3] = Variant::ArrayOf({ Variant("\004"), Variant("20240101"), Variant("20240131") });
        struct Case {
            std::vector<std::string> rule;
            const char* begin;
            const char* end;
        } cases[] = {
            // Last month, from its first to its last day.
            { { "0", "R", "Y", "-1", "1", "1", "0", "Y", "-1", "1", "2", "0", "D", "3" }, "20240201",
                "20240229" },
            { { "0", "R", "Y", "0", "0", "0", "0", "N", "0", "0", "0", "0", "D", "3" }, "20240315",
                "20240131" },
            { { "0", "R", "N", "0", "0", "0", "0", "Y", "0", "0", "0", "0", "D", "3" }, "20240101",
                "20240315" },
        };
        for (const auto& c : cases) {
            Variant result = ShiftDateConditions(RuleSet(conditions, { Rule(c.rule) }), "20240315");
            ASSERT_TRUE(result.IsArray()) << Rule(c.rule);
            EXPECT_EQ(result[3],
                Variant::ArrayOf({ Variant("\004"), Variant(c.begin), Variant(c.end) }))
                << result.Debug();
        }
        // A wide marker, as the request carries it after the code-page conversion.
        conditions[3][0] = Variant::Wide("\004");
        Variant result = ShiftDateConditions(RuleSet(conditions,
                                                 { Rule({ "0", "R", "Y", "0", "0", "0", "0", "Y",
                                                     "0", "0", "0", "0", "D", "3" }) }),
            "20240315");
        ASSERT_TRUE(result.IsArray());
        // The expectation keeps the marker wide; moving both sides by 0 gives the run date twice.
        EXPECT_EQ(result[3],
            Variant::ArrayOf({ Variant::Wide("\004"), Variant("20240315"), Variant("20240315") }));
    }

    TEST(ShiftDateConditionsTest, AppliesEveryRuleInOrderAndKeepsTheRest)
    {
        // From 2024-02-29, rule A sets index 1 to that date, and rule B moves it one month to
        // 2024-03-29, stored as 202403 at index 2. Rule C moves the begin of index 3 back seven
        // weeks, 49 days, to 2024-01-11 and sets its end to the run date. Indices 0 and 4 stay as
        // they were.
        Variant result
            = ShiftDateConditions(RuleSet(Conditions(),
                                      { Rule({ "1", "A", "Y", "0", "0", "0", "0", "D", "1" }),
                                          Rule({ "1", "B", "Y", "1", "1", "0", "0", "M", "2" }),
                                          Rule({ "0", "C", "Y", "-7", "0", "0", "0", "Y", "0", "0",
                                              "0", "0", "D", "3" }) }),
                "20240229");
        Variant expected
            = Variant::ArrayOf({ Variant("S01"), Variant("20240229"), Variant("202403"),
                Variant::ArrayOf({ Variant("20240111"), Variant("20240229") }), Variant("keep") });
        EXPECT_EQ(result, expected) << result.Debug();
    }

    TEST(ShiftDateConditionsTest, AnyFailureGivesAnEmptyText)
    {
        // The failure value is an empty text, not an empty Variant.
        const Variant empty(std::string {});
        auto shift = [](std::vector<std::string> rules, const char* run = "20240315") {
            std::vector<std::string> texts;
            for (auto& r : rules)
                texts.push_back(r);
            return ShiftDateConditions(RuleSet(Conditions(), texts), run);
        };
        // Index outside the condition array, or not a number.
        EXPECT_EQ(shift({ Rule({ "1", "K", "Y", "0", "0", "0", "0", "D", "9" }) }), empty);
        EXPECT_EQ(shift({ Rule({ "1", "K", "Y", "0", "0", "0", "0", "D", "x" }) }), empty);
        // A rule without an index is left out; the others still apply.
        EXPECT_EQ(shift({ Rule({ "1", "K", "Y", "0", "0", "0", "0", "D" }) }), Conditions());
        {
            Variant expected = Conditions();
            expected[1] = Variant("20240315");
            EXPECT_EQ(shift({ Rule({ "1", "K", "Y", "0", "0", "0", "0", "D" }),
                          Rule({ "1", "K", "Y", "0", "0", "0", "0", "D", "1" }) }),
                expected);
        }
        // A range rule on a condition that is no pair.
        EXPECT_EQ(shift({ Rule(
                      { "0", "R", "Y", "0", "0", "0", "0", "N", "0", "0", "0", "0", "D", "1" }) }),
            empty);
        // A count that is not a number, or a unit no schedule page writes.
        EXPECT_EQ(shift({ Rule({ "1", "K", "Y", "a", "1", "0", "0", "D", "1" }) }), empty);
        EXPECT_EQ(shift({ Rule({ "1", "K", "Y", "1", "5", "0", "0", "D", "1" }) }), empty);
        // No run date.
        EXPECT_EQ(shift({ Rule({ "1", "K", "Y", "0", "0", "0", "0", "D", "1" }) }, ""), empty);

        // A list that says it holds more rules than it does; a rule set that is no array.
        Variant set
            = RuleSet(Conditions(), { Rule({ "1", "K", "Y", "0", "0", "0", "0", "D", "1" }) });
        // The count says two rules while only one follows, which fails the whole set rather than
        // applying the one that is there.
        set[3][0] = Variant(2);
        EXPECT_EQ(ShiftDateConditions(set, "20240315"), empty);
        EXPECT_EQ(ShiftDateConditions(Variant("x"), "20240315"), empty);
        EXPECT_EQ(ShiftDateConditions(Variant(), "20240315"), empty);
    }

} // namespace
} // namespace zrv
