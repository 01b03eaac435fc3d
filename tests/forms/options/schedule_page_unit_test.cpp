// The schedule page as a unit: a page of its own over the options window's controls, told by the
// test whether the schedule is on and counting what it reports to the window. The clock reads
// Wednesday 2024-05-08 09:00.

#include "OptionsTestSupport.h"

#include "platform/components/CheckBox.h"
#include "platform/components/Edit.h"
#include "platform/components/Memo.h"

namespace zrv::test {
namespace {

    using TStyle = TSchedulePage::TStyle;
    using TEnd = TSchedulePage::TEnd;

    // Fixture that builds the page over the opened options window, passing the same form as both
    // of its first two arguments. The two callbacks read the test's on flag and count each report,
    // so a test can switch the schedule off and check how many reports a step sent.
    struct SchedulePageUnit : ScheduleFixture {
        void SetUp() override
        {
            ScheduleFixture::SetUp();
            // The window has to be open before the page is made, since the page is handed
            // references to the form.
            Open();
            page = std::make_unique<TSchedulePage>(
                *form, *form, [this] { return on; }, [this] { ++reports; });
        }
        void TearDown() override
        {
            // The page is dropped before the base teardown so it never outlives the form it was
            // built over.
            page.reset();
            ScheduleFixture::TearDown();
        }
        std::unique_ptr<TSchedulePage> page;
        bool on = true;
        int reports = 0;
    };

    TEST_F(SchedulePageUnit, EachStyleShowsItsPanelAndReportsTheFieldsItRequires)
    {
        // Prepare fills the start date from the clock's day and the day count with 1, and builds
        // one rule per date condition: the range sp01 first, then ed02.
        page->Prepare();
        ASSERT_TRUE(page->Prepared());
        EXPECT_EQ(form->meStartDate->Text(), "2024/05/08");
        EXPECT_EQ(Trim(form->meDay->Text()), "1");
        ASSERT_EQ(page->Rules().size(), 2u) << "the range sp01 and the date ed02";
        EXPECT_EQ(page->Rules()[0].name, "sp01");

        TPanel* panels[] = { form->pnDay, form->pnWeek, form->pnMonth, form->pnEveryHour };
        const struct {
            TStyle style;
            bool weekdayOfMonth;
            TPanel* shown;
            const char* fields;
        } cases[] = {
            { TStyle::Days, false, form->pnDay, "meDay,meStartDate" },
            { TStyle::Weeks, false, form->pnWeek, "meWeek,meStartDate" },
            { TStyle::Months, false, form->pnMonth, "meMonth_M1,meMonth_D,meStartDate" },
            { TStyle::Months, true, form->pnMonth, "meMonth_M2,meStartDate" },
            { TStyle::Hours, false, form->pnEveryHour, "edEveryHour,meStartDate" },
        };
        // The month radio button is set before each choice because Months asks for different
        // fields for a day of the month (rdomonth_1) than for a weekday of the month (rdomonth_2);
        // each case must also show its own panel and hide the other three.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.fields);
            (c.weekdayOfMonth ? form->rdomonth_2 : form->rdomonth_1)->SetChecked(true);
            // Each StyleChosen call must report to the window exactly once, counted from here.
            const int before = reports;
            page->StyleChosen(c.style);
            EXPECT_EQ(page->StyleFields(), c.fields);
            EXPECT_EQ(reports, before + 1);
            for (TPanel* p : panels)
                EXPECT_EQ(p->Visible(), p == c.shown) << p->Name();
        }
        const std::pair<TEnd, const char*> ends[] = { { TEnd::Times, "meCycleRang_2" },
            { TEnd::Until, "meEndDate" }, { TEnd::None, "" } };
        // Choosing how the range ends names the one field that end needs, and an empty name for an
        // endless range.
        for (const auto& [end, field] : ends) {
            page->RangeChosen(end);
            EXPECT_EQ(page->RangeField(), field);
        }
    }

    TEST_F(SchedulePageUnit, TheNextRunsShowOnlyWhileTheScheduleIsOn)
    {
        page->Prepare();
        form->rdoEveryday->SetChecked(true);
        form->meNextRuns->SetText("");
        // With the schedule off, Shown leaves the next-runs memo empty; switched on, the memo
        // lists run dates in 2024.
        on = false;
        page->Shown();
        EXPECT_EQ(form->meNextRuns->Text(), "");
        on = true;
        page->Shown();
        EXPECT_NE(form->meNextRuns->Text().find("2024"), std::string::npos)
            << form->meNextRuns->Text();
        // An hour count that cannot be read puts a message naming the bad text into the memo in
        // place of any run date.
        form->rbEveryHour->SetChecked(true);
        form->edEveryHour->SetText("abc");
        page->RefreshNextRuns();
        EXPECT_NE(form->meNextRuns->Text().find("每隔小时数无法读取：abc"), std::string::npos)
            << form->meNextRuns->Text();
        EXPECT_EQ(form->meNextRuns->Text().find("2024"), std::string::npos);
    }

    // The single date ed02 moves to the day before each run. A daily job sends the first run's
    // date; an hourly job has no first run date, and the date goes empty for each run to fill.
    TEST_F(SchedulePageUnit, TheRepeatPartMovesDatesForTheFirstRunButNotForAnHourlyJob)
    {
        // ed02 starts far from the clock's date, so a moved value cannot be mistaken for the typed
        // one.
        form->ed02->SetText("2024/01/15");
        form->edEveryHour->SetText("2");
        page->Prepare();
        form->cbocondition->SetItemIndex(1);
        // Item 1 of cbocondition is the rule checked below as Rules()[1], so the editors change
        // that rule and not the range's.
        page->ConditionChosen();
        form->edChangeDate->SetChecked(true);
        page->PartSwitched(TSchedulePage::TPart::Single);
        // Entering the editor and reporting a change copies the editor's values into the rule,
        // which is how the -1 in seDay2 reaches begin.days.
        form->seDay2->SetValue(-1);
        page->RuleEditorEntered();
        page->RuleValueChanged();
        ASSERT_TRUE(page->Rules()[1].begin.move);
        EXPECT_EQ(page->Rules()[1].begin.days, "-1");

        // Labels and values cover only the conditions past ConditionBase, in 1-based arrays of n
        // slots.
        const int n = form->ConditionCount();
        const Variant labels
            = form->FillConditionLabels(Variant::Array(1, n), n - form->ConditionBase());
        for (const bool hourly : { false, true }) {
            SCOPED_TRACE(hourly ? "hourly" : "daily");
            (hourly ? form->rbEveryHour : form->rdoEveryday)->SetChecked(true);
            // FixFirstRun runs after every change of repeat style, and Hourly must follow the
            // chosen radio button.
            ASSERT_TRUE(page->FixFirstRun());
            EXPECT_EQ(page->Hourly(), hourly);
            Variant conditions
                = form->FillConditionValues(Variant::Array(1, n), n - form->ConditionBase());
            Variant settings, rules;
            std::string error;
            ASSERT_TRUE(page->RepeatPart(labels, conditions, settings, rules, error)) << error;
            // conditions[2] holds ed02. For the daily job it is 20240507, one day before the
            // clock's 2024-05-08 under days -1. For the hourly job it is empty, for each run to
            // fill.
            EXPECT_EQ(conditions[2].ToString(), hourly ? "" : "20240507");
        }
    }

} // namespace
} // namespace zrv::test
