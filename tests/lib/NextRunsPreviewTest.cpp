/*
 * Checks the next-runs preview against the shared schedule cases. InputOf turns a case into a
 * TNextRunsInput at the confirmed time, and ComputeNextRuns gives the run stamps with their moved
 * conditions and an ended flag. NextRunsRows renders these as text rows. The tests cover the date
 * order and separator of the rows, the ten-run limit of an endless schedule, the closing line of a
 * finite one, and the single error row of a schedule that cannot run.
 */
#include "lib/NextRunsPreview.h"

#include "lib/ScheduleRequest.h"
#include "support/ScheduleCases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zrv {
namespace {

    using namespace schedule_cases;

    TNextRunsInput InputOf(const TScheduleCase& c)
    {
        // Dates pairs a row label with a condition index; here condition 6 is shown under its
        // label, as the rows below show.
        TNextRunsInput in;
        in.settings = SettingsOf(c);
        in.ruleList = RuleListOf(c);
        in.conditions = CaseConditions();
        in.dates = { { "期间", 6 } };
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value; a bad kConfirmed text still fails the test.
        EXPECT_TRUE(StampFromText(kConfirmed, in.now));
        return in;
    }

    std::string RangeText(const Variant& range)
    {
        // Element 0 of a range is left out, so only the begin~end text is compared.
        return range[1].ToString() + "~" + range[2].ToString();
    }

    TEST(NextRunsPreviewTest, TheRunsAndTheirMovedDatesAreThoseOfTheSharedCases)
    {
        for (const TScheduleCase& c : Cases()) {
            SCOPED_TRACE(c.name);
            const TNextRuns next = ComputeNextRuns(InputOf(c));
            ASSERT_TRUE(next.error.empty()) << next.error;
            ASSERT_EQ(next.runs.size(), c.runs.size());
            for (size_t i = 0; i < c.runs.size(); ++i) {
                EXPECT_EQ(StampText(next.runs[i].at), c.runs[i]) << i;
                EXPECT_EQ(RangeText(next.runs[i].conditions[6]), c.condition6[i]) << i;
                // Conditions without a rule are sent as they stand.
                EXPECT_EQ(RangeText(next.runs[i].conditions[1]), "A001~Z999");
            }
            EXPECT_EQ(next.ended, c.ends);
        }
    }

    TEST(NextRunsPreviewTest, RowsUseTheDateOrderAndSayWhereARangeEnds)
    {
        const TScheduleCase c = Cases()[0]; // five runs from 2024-05-20
        TNextRunsInput in = InputOf(c);
        struct Want {
            int order;
            std::string separator, first, last;
        };
        const std::vector<Want> wants = {
            { 1, "-", "2024-05-20 08:30  期间: 2024-05-19 ~ 2024-05-25",
                "共 5 次，至 2024-07-15 结束" },
            { 2, "/", "05/20/2024 08:30  期间: 05/19/2024 ~ 05/25/2024",
                "共 5 次，至 07/15/2024 结束" },
            { 3, ".", "20.05.2024 08:30  期间: 19.05.2024 ~ 25.05.2024",
                "共 5 次，至 15.07.2024 结束" },
        };
        for (const Want& w : wants) {
            in.dateOrder = w.order;
            in.dateSeparator = w.separator;
            const auto rows = NextRunsRows(in);
            // Five run rows plus one closing row that gives the run count and the date of the last
            // run.
            ASSERT_EQ(rows.size(), 6u) << w.order;
            EXPECT_EQ(rows.front(), w.first);
            EXPECT_EQ(rows.back(), w.last);
        }
    }

    TEST(NextRunsPreviewTest, AnEndlessScheduleShowsTenRunsAndNoEnd)
    {
        const auto rows = NextRunsRows(InputOf(Cases()[1]));
        // An endless schedule stops at ten rows and gets no closing row, so the tenth row is
        // itself a run.
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows.back().substr(0, 16), "2025-02-28 09:00");
        // A month condition stays a month.
        TScheduleCase c = Cases()[1];
        TNextRunsInput in = InputOf(c);
        in.conditions[5] = Variant("202403");
        in.dates = { { "月份", 5 } };
        // The six-digit 202403 is shown as 2024-03 in the chosen date style and is not widened to
        // a day.
        EXPECT_EQ(NextRunsRows(in).front(), "2024-05-31 09:00  月份: 2024-03");
    }

    TEST(NextRunsPreviewTest, ExactlyTenRunsInTheRangeEndOnTheTenth)
    {
        TScheduleCase c = Cases()[2];
        c.range = { TCycleRange::Times, "20240508", "10", "" };
        const TNextRuns next = ComputeNextRuns(InputOf(c));
        EXPECT_EQ(next.runs.size(), 10u);
        // With ten times and ten runs shown, the last run shown is the last run, so ended is true;
        // with eleven times the schedule goes on past the tenth run, so ended stays false.
        EXPECT_TRUE(next.ended);
        c.range.times = "11";
        EXPECT_FALSE(ComputeNextRuns(InputOf(c)).ended);
    }

    TEST(NextRunsPreviewTest, AScheduleThatCannotRunGivesOneLineWithTheReason)
    {
        std::vector<TNextRunsInput> inputs;
        TNextRunsInput noCount = InputOf(Cases()[0]);
        noCount.settings[2][1][0] = Variant("0"); // every 0 weeks
        inputs.push_back(noCount);
        TNextRunsInput badStart = InputOf(Cases()[0]);
        badStart.settings[3][0] = Variant("20241340");
        inputs.push_back(badStart);
        TNextRunsInput noSettings = InputOf(Cases()[0]);
        noSettings.settings = Variant();
        inputs.push_back(noSettings);
        TNextRunsInput badRule = InputOf(Cases()[0]);
        badRule.conditions[6] = Variant("not a range");
        inputs.push_back(badRule);
        for (size_t i = 0; i < inputs.size(); ++i) {
            const auto rows = NextRunsRows(inputs[i]);
            ASSERT_EQ(rows.size(), 1u) << i;
            // rfind from position 0 can only match at the start, so this checks that the row
            // begins with the error prefix; the next check asks for a reason after it.
            EXPECT_EQ(rows[0].rfind("周期设置有误：", 0), 0u) << rows[0];
            EXPECT_GT(rows[0].size(), std::string("周期设置有误：").size()) << i;
        }
    }

} // namespace
} // namespace zrv
