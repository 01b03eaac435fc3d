// The list of the next runs on the schedule page, through the real widgets: it follows the
// schedule and the moving-date rules as they are edited, shows where a range ends, and writes
// dates in the company's order. The clock reads Wednesday 2024-05-08 09:00.

#include "OptionsTestSupport.h"

#include "platform/Clock.h"
#include "platform/components/Memo.h"

namespace zrv::test {
namespace {

    struct NextRuns : ScheduleFixture {
        std::vector<std::string> Rows()
        {
            ProcessAll();
            std::vector<std::string> rows;
            for (int i = 0; i < form->meNextRuns->Lines()->Count(); ++i)
                rows.push_back(form->meNextRuns->Lines()->Strings(i));
            return rows;
        }
    };

    TEST_F(NextRuns, EditingTheCycleStyleOrARuleRefreshesTheList)
    {
        Open();
        form->ed02->SetText("2024/05/01");
        PressPeriod();
        ASSERT_TRUE(form->gbNextRuns->Visible());
        form->sePeriodHour->SetText("8");
        auto rows = Rows();
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[0].substr(0, 16), "2024/05/08 08:00");
        EXPECT_EQ(rows[9].substr(0, 16), "2024/05/17 08:00");
        // Without a rule the date goes out as it stands.
        EXPECT_NE(rows[0].find("单据日期: 2024/05/01"), std::string::npos) << rows[0];

        form->rdoEveryWeek->SetChecked(true);
        form->cboDayofWeek->SelectByUser(5); // Friday
        rows = Rows();
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[0].substr(0, 16), "2024/05/10 08:00");
        EXPECT_EQ(rows[1].substr(0, 16), "2024/05/17 08:00");

        // The single date becomes the day before each run.
        form->cbocondition->SelectByUser(1);
        form->edChangeDate->SetChecked(true);
        form->seDay2->SetFocus();
        ProcessAll();
        form->seDay2->SetValue(-1);
        rows = Rows();
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_NE(rows[0].find("单据日期: 2024/05/09"), std::string::npos) << rows[0];
        EXPECT_NE(rows[1].find("单据日期: 2024/05/16"), std::string::npos) << rows[1];

        form->rbEveryHour->SetChecked(true);
        form->edEveryHour->SetText("12");
        rows = Rows();
        ASSERT_EQ(rows.size(), 10u);
        // Hourly runs begin at the confirmation, here the clock's 09:00.
        EXPECT_EQ(rows[0].substr(0, 16), "2024/05/08 09:00");
        EXPECT_EQ(rows[1].substr(0, 16), "2024/05/08 21:00");
        EXPECT_NE(rows[0].find("单据日期: 2024/05/07"), std::string::npos) << rows[0];
    }

    TEST_F(NextRuns, ARangeThatEndsSaysWhereAndAScheduleThatCannotRunSaysWhy)
    {
        Open();
        PressPeriod();
        form->meCycleRang_2->SetText("3");
        EXPECT_TRUE(form->rbCycleRang_2->Checked());
        auto rows = Rows();
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0].substr(0, 10), "2024/05/08");
        EXPECT_EQ(rows[3], "共 3 次，至 2024/05/10 结束");
        // The focus passing through the end date gives it the date mask, and a new format
        // rewrites it: no date is typed, so the end chosen stays chosen.
        form->meEndDate->SetEditMask("9999-99-99;1; ");
        form->meEndDate->SetFocus();
        ProcessAll();
        EXPECT_TRUE(form->rbCycleRang_2->Checked());

        form->meEndDate->SetText("2024/05/09");
        EXPECT_TRUE(form->rbCycleRang_3->Checked());
        rows = Rows();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[2], "共 2 次，至 2024/05/09 结束");

        form->meDay->SetText("0");
        rows = Rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].rfind("周期设置有误：", 0), 0u) << rows[0];
        EXPECT_TRUE(form->MessageCodeLog().empty()) << form->MessageCodeLog();
    }

    TEST_F(NextRuns, DatesFollowTheCompanysOrder)
    {
        AddCompanyDateOrder("DMY", 3, "/");
        Open("DMY");
        form->ed02->SetText("01/05/2024");
        PressPeriod();
        form->rdoEveryMonth->SetChecked(true);
        form->meMonth_D->SetText("31");
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 10u);
        EXPECT_EQ(rows[0].substr(0, 10), "31/05/2024");
        EXPECT_EQ(rows[1].substr(0, 10), "30/06/2024");
        EXPECT_NE(rows[0].find("单据日期: 01/05/2024"), std::string::npos) << rows[0];
    }

} // namespace
} // namespace zrv::test
