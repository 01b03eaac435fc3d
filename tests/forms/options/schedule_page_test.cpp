// The repeating schedule on the options form, through its real widgets, against the application
// server in this process. The clock reads Wednesday 2024-05-08 09:00.

#include "OptionsTestSupport.h"

#include "lib/ScheduleRequest.h"
#include "platform/Clock.h"

namespace zrv::test {
namespace {

    // EditRules assumes the report opened by ScheduleFixture has two date conditions, the range
    // sp01 and the single date ed02, in that order in cbocondition.
    struct Schedule : ScheduleFixture {
        // The rules of the test's conditions: the range moves to the first run's month, the
        // single date to the day before the first run.
        void EditRules()
        {
            ASSERT_EQ(form->cbocondition->Items()->Count(), 2);
            form->cbocondition->SelectByUser(0);
            form->spChangeDate_B->SetChecked(true);
            // Focusing a rule editor and processing the events is what starts editing. Values set
            // without this step are not stored, as the end of RuleEditorsStoreWhatTheUserSets
            // shows.
            form->seDay_B1->SetFocus();
            ProcessAll();
            ASSERT_TRUE(form->SchedulePage().RuleEditing());
            // On cboDay_B2, index 1 makes the rule land on a day with no day count. With index 2
            // on cboDay_E2 the stored rule matches the text that ReadableRequest shows as "第一天" …
            // "最后一天".
            form->cboDay_B1->SelectByUser(1);
            form->cboDay_B2->SelectByUser(1);
            EXPECT_FALSE(form->seDay_B2->Enabled()) << "a first day needs no days";
            form->spChangeDate_E->SetChecked(true);
            form->cboDay_E1->SelectByUser(1);
            form->cboDay_E2->SelectByUser(2);
            // Selecting the second condition ends editing of the range and swaps the range panel
            // for the single-date panel.
            form->cbocondition->SelectByUser(1);
            EXPECT_FALSE(form->SchedulePage().RuleEditing());
            EXPECT_FALSE(form->pnSp->Visible());
            EXPECT_TRUE(form->pnEdit->Visible());
            form->edChangeDate->SetChecked(true);
            ASSERT_TRUE(form->seDay2->Enabled());
            form->seDay2->SetFocus();
            ProcessAll();
            ASSERT_TRUE(form->SchedulePage().RuleEditing());
            // The shift is kept as the text "-1", which later moves ed02 to the day before the
            // first run.
            form->seDay2->SetValue(-1);
            EXPECT_EQ(form->seDay2->Text(), "-1");
            EXPECT_EQ(form->seDay2->Value(), -1);
            EXPECT_EQ(form->SchedulePage().Rules()[1].begin.days, "-1");
            EXPECT_EQ(form->cbocondition->ItemIndex(), 1);
        }
    };

    // Expected header slots and single conditions are wide texts, so comparisons build them with
    // this shorthand.
    Variant Wide(const char* text) { return Variant::Wide(text); }

    TEST_F(Schedule, PressingTheButtonShowsThePageAndLocksTheGenerationTime)
    {
        Open();
        form->SetRequiredFields("ed03");
        form->ed03->SetText("备注");
        // PressPeriod toggles btnPeriod. The clock's day 2024-05-08 fills both start dates,
        // written with "/".
        PressPeriod();
        ASSERT_TRUE(form->btnPeriod->Down());
        EXPECT_TRUE(form->tsPeriodOption->TabVisible());
        EXPECT_EQ(form->pgOption->ActivePage(), form->tsPeriodOption);
        EXPECT_FALSE(form->grpGenTime->Enabled());
        EXPECT_TRUE(form->rdoExceptTime->Checked());
        EXPECT_EQ(form->meStartDate->Text(), "2024/05/08");
        EXPECT_EQ(form->edDate->Text(), "2024/05/08");
        EXPECT_GE(form->Width(), 538);
        EXPECT_GE(form->Height(), 424);
        // The page adds its own required fields after the report's ed03. meDay is required for the
        // default daily style, meWeek for weekly and edEveryHour for hourly, while meEndDate is
        // required only when the end-by-date range rbCycleRang_3 is chosen.
        EXPECT_EQ(form->RequiredFields(), "ed03,meDay,meStartDate,edDate");
        form->rdoEveryWeek->SetChecked(true);
        EXPECT_TRUE(form->pnWeek->Visible());
        EXPECT_FALSE(form->pnDay->Visible());
        EXPECT_EQ(form->RequiredFields(), "ed03,meWeek,meStartDate,edDate");
        form->rbCycleRang_3->SetChecked(true);
        EXPECT_EQ(form->RequiredFields(), "ed03,meWeek,meStartDate,meEndDate,edDate");
        form->rbEveryHour->SetChecked(true);
        EXPECT_TRUE(form->pnEveryHour->Visible());
        EXPECT_EQ(form->pnEveryHour->Left(), 103);
        EXPECT_EQ(form->RequiredFields(), "ed03,edEveryHour,meStartDate,meEndDate,edDate");

        // Pressing it again returns to the job queue with nothing of the two pages required.
        PressPeriod();
        // Releasing the button restores queue generation and the first page, and drops every field
        // the schedule page had added.
        EXPECT_FALSE(form->btnPeriod->Down());
        EXPECT_FALSE(form->tsPeriodOption->TabVisible());
        EXPECT_TRUE(form->grpGenTime->Enabled());
        EXPECT_TRUE(form->rdoQueue->Checked());
        EXPECT_FALSE(form->pnlTime->Enabled());
        EXPECT_EQ(form->RequiredFields(), "ed03");
        EXPECT_EQ(form->pgOption->ActivePageIndex(), 0);
    }

    TEST_F(Schedule, TheConditionListTakesTheReportsDateFieldsByName)
    {
        struct Case {
            const char* dateFields;
            std::vector<std::string> captions;
        } cases[] = {
            { "sp01,ed02", { "单据日期区间", "单据日期" } },
            // The report's own fields after the framework's.
            { "edDate,meStartDate,meEndDate,edPrintDate,sp01,ed02",
                { "单据日期区间", "单据日期" } },
            // A plain edit without a condition label is no condition.
            { "ed02,ed03,sp01", { "单据日期", "备注", "单据日期区间" } },
            { "", {} },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.dateFields);
            // dateFieldsToAdd is static and is read when the form opens. Each case therefore sets
            // it before Open, and frees the form at the end of the case so that the next Open
            // builds a new one.
            TfrmKvsOptions::dateFieldsToAdd = c.dateFields;
            Open();
            PressPeriod();
            std::vector<std::string> captions;
            for (int i = 0; i < form->cbocondition->Items()->Count(); ++i)
                captions.push_back(form->cbocondition->Items()->Strings(i));
            EXPECT_EQ(captions, c.captions);
            EXPECT_EQ(form->SchedulePage().Rules().size(), c.captions.size());
            // With no date conditions, the rule box is disabled. Confirming still sends a job, and
            // its rules part is just {0}.
            EXPECT_EQ(form->gbDynamicFields->Enabled(), !c.captions.empty());
            if (c.captions.empty()) {
                const auto job = ConfirmStaying();
                ASSERT_TRUE(job) << form->MessageCodeLog();
                EXPECT_EQ(job->request[4], Variant::ArrayOf({ Variant(0) }));
            }
            form->Free();
            form = nullptr;
        }
    }

    TEST_F(Schedule, RuleEditorsStoreWhatTheUserSets)
    {
        Open();
        PressPeriod();
        // No rule is checked yet, so the range rule's day count cannot be edited.
        EXPECT_FALSE(form->seDay_B1->Enabled());
        EditRules();
        const auto& rules = form->SchedulePage().Rules();
        ASSERT_EQ(rules.size(), 2u);
        // Stored rules are the \003 texts sent to the server, without the condition position that
        // the request adds.
        EXPECT_EQ(ShiftRuleToText(rules[0]),
            "0\003sp01\003Y\0030\0031\0031\0030\003Y\0030\0031\0032\0030\003D");
        EXPECT_EQ(ShiftRuleToText(rules[1]), "1\003ed02\003Y\0030\0030\0030\003-1\003D");
        // Going back to the range shows what was stored.
        form->cbocondition->SelectByUser(0);
        EXPECT_TRUE(form->pnSp->Visible());
        EXPECT_TRUE(form->spChangeDate_B->Checked());
        EXPECT_EQ(form->cboDay_B2->ItemIndex(), 1);
        EXPECT_EQ(form->cboDay_E2->ItemIndex(), 2);
        EXPECT_TRUE(form->seDay_B1->Enabled());
        EXPECT_FALSE(form->seDay_E2->Enabled());
        // Changes without entering an editor first are not stored.
        form->seDay_B1->SetValue(3);
        // seDay_B1 was never focused after reselecting, so its new value 3 leaves the stored count
        // at "0".
        EXPECT_EQ(form->SchedulePage().Rules()[0].begin.count, "0");
    }

    TEST_F(Schedule, EveryStyleAndRangeReachesTheServerAsSent)
    {
        // Each style holds the widget settings, the schedule part it should send and the expected
        // first run day. May 2024's last Friday is the 31st, so both monthly styles run first on
        // 20240531.
        struct Style {
            const char* name;
            std::function<void(TfrmKvsOptions&)> set;
            Variant schedule;
            const char* firstRun; // empty: hourly, generated from now on
        } styles[] = {
            { "every 2 days",
                [](TfrmKvsOptions& f) {
                    f.rdoEveryday->SetChecked(true);
                    f.meDay->SetText("2");
                },
                Variant::ArrayOf({ Variant(0), Variant("2") }), "20240508" },
            { "every 2 weeks on Monday",
                [](TfrmKvsOptions& f) {
                    f.rdoEveryWeek->SetChecked(true);
                    f.meWeek->SetText("2");
                    f.cboDayofWeek->SelectByUser(1);
                },
                Variant::ArrayOf({ Variant(1), Variant::ArrayOf({ Variant("2"), Variant(1) }) }),
                "20240520" },
            { "every month on day 31",
                [](TfrmKvsOptions& f) {
                    f.rdoEveryMonth->SetChecked(true);
                    f.meMonth_D->SetText("31");
                },
                Variant::ArrayOf(
                    { Variant(2), Variant::ArrayOf({ Variant(0), Variant("1"), Variant("31") }) }),
                "20240531" },
            { "every month on the last Friday",
                [](TfrmKvsOptions& f) {
                    f.rdoEveryMonth->SetChecked(true);
                    f.rdomonth_2->SetChecked(true);
                    f.cbo1Month_M2->SelectByUser(4);
                    f.cbo2Month_M2->SelectByUser(5);
                },
                Variant::ArrayOf({ Variant(2),
                    Variant::ArrayOf({ Variant(1), Variant("1"), Variant(4), Variant(5) }) }),
                "20240531" },
            { "every one and a half hours",
                [](TfrmKvsOptions& f) {
                    f.rbEveryHour->SetChecked(true);
                    f.edEveryHour->SetText("1.5");
                },
                Variant::ArrayOf({ Variant(3), Variant(1.5) }), "" },
        };
        // Only a field's text is set for the counted and dated ranges. The expected spans show
        // that typing alone picks the matching range option.
        struct Range {
            const char* name;
            std::function<void(TfrmKvsOptions&)> set;
            Variant span;
        } ranges[] = {
            { "endless", [](TfrmKvsOptions& f) { f.rbCycleRang_1->SetChecked(true); },
                Variant::ArrayOf({ Variant("20240508"), Variant(0) }) },
            { "five times", [](TfrmKvsOptions& f) { f.meCycleRang_2->SetText("5"); },
                Variant::ArrayOf({ Variant("20240508"), Variant(1), Variant("5") }) },
            { "until the year's end", [](TfrmKvsOptions& f) { f.meEndDate->SetText("2024/12/31"); },
                Variant::ArrayOf({ Variant("20240508"), Variant(2), Variant("20241231") }) },
        };
        // All 15 style and range pairs run on a fresh form, which is freed at the end of each
        // pass.
        for (const Style& style : styles) {
            for (const Range& range : ranges) {
                SCOPED_TRACE(std::string(style.name) + ", " + range.name);
                Open();
                // These condition dates are replaced by the rules' dates for the first run before
                // sending.
                form->sp01->SetBeginText("2024/01/01");
                form->sp01->SetFinalText("2024/01/31");
                form->ed02->SetText("2024/01/15");
                form->ed03->SetText("备注");
                PressPeriod();
                EditRules();
                style.set(*form);
                range.set(*form);
                form->sePeriodHour->SetText("6");
                form->sePeriodMin->SetText("45");
                const auto job = ConfirmStaying();
                ASSERT_TRUE(job) << form->MessageCodeLog();
                const Variant& request = job->request;
                ASSERT_EQ(request.Count(), 5);
                // The job read back is the request as the window sent it.
                EXPECT_EQ(request, RequestForServer(form->RequestArray()));
                const Variant& header = request[0];
                EXPECT_EQ(header[9], Wide("r"));
                EXPECT_EQ(header[10], Variant(2));
                // An empty firstRun marks the hourly style, whose run day falls back to today.
                const bool hourly = *style.firstRun == 0;
                const std::string runDay = hourly ? "20240508" : style.firstRun;
                const double day = CompactToDate(runDay);
                // The generation time is the first run day plus 06:45, that is 405 / 1440 =
                // 0.28125 of a day. An hourly job uses the clock's 09:00 today instead.
                EXPECT_NEAR(header[11].ToDouble(),
                    hourly ? DateAt(2024, 5, 8, 9, 0, 0) : day + (6 * 60 + 45) / 1440.0, 1e-6);
                EXPECT_EQ(request[3],
                    RequestForServer(Variant::ArrayOf(
                        { Variant("Y"), Variant("06:45"), style.schedule, range.span })));
                // In the request, the rules part adds the count 2 and appends to each rule the
                // position of its condition: 1 for sp01 and 2 for ed02.
                EXPECT_EQ(request[4],
                    RequestForServer(Variant::ArrayOf({ Variant(2),
                        Variant("0\003sp01\003Y\0030\0031\0031\0030\003Y\0030\0031\0032\0030\003D"
                                "\0031"),
                        Variant("1\003ed02\003Y\0030\0030\0030\003-1\003D\0032") })));
                // The date conditions of the first run; the range keeps its marker. An hourly job
                // has no first run date: the dates its rules move go empty, each run fills them.
                const std::string month = runDay.substr(0, 6);
                const Variant& conditions = request[2];
                // Every first run falls in May, which has 31 days. So month + "01" and month +
                // "31" are the month's first and last days.
                EXPECT_EQ(conditions[1],
                    RequestForServer(Variant::ArrayOf({ Variant("\004"),
                        Variant(hourly ? "" : month + "01"), Variant(hourly ? "" : month + "31") })));
                // The rule's -1 day gives, for example, 20240519 for a first run on 20240520.
                EXPECT_EQ(conditions[2], Wide(hourly ? "" : DateToCompact(day - 1).c_str()));
                EXPECT_EQ(conditions[3], Wide("备注"));
                // The server keeps the repeat part in columns a job runner reads.
                const auto repeat = store->Repeat(job->jobId);
                ASSERT_TRUE(repeat);
                EXPECT_EQ(repeat->runTime, "06:45");
                EXPECT_EQ(repeat->schedule, RequestForServer(style.schedule));
                EXPECT_EQ(repeat->startDate, "20240508");
                EXPECT_EQ(repeat->rules.size(), 2u);
                EXPECT_EQ(job->kind, "r");
                EXPECT_EQ(job->status, "P");
                form->Free();
                form = nullptr;
            }
        }
    }

    TEST_F(Schedule, ThePagesExitCorrectionsAndKeys)
    {
        Open();
        PressPeriod();
        struct Case {
            TCustomEdit* edit;
            // Exit handlers are called directly through a member pointer, with the edit as sender,
            // so no focus change is needed. meCycleRang_2 shares meDayExit.
            void (TfrmBaseOpt::*exit)(TObject*);
            const char* typed;
            const char* left;
        } cases[] = {
            { form->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "45", "31" },
            { form->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "", "1" },
            { form->meMonth_D, &TfrmBaseOpt::meMonth_DExit, "12", "12" },
            { form->meDay, &TfrmBaseOpt::meDayExit, "0", "1" },
            { form->meCycleRang_2, &TfrmBaseOpt::meDayExit, "", "1" },
            { form->edEveryHour, &TfrmBaseOpt::edEveryHourExit, "0", "1" },
            { form->edEveryHour, &TfrmBaseOpt::edEveryHourExit, "0.25", "0.25" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.edit->Name()) + " " + c.typed);
            c.edit->SetText(c.typed);
            (form->*c.exit)(c.edit);
            // Trim drops padding the edit may leave. The cases show that 45 clamps to 31, that
            // empty or 0 becomes 1, and that 0.25 hours is kept.
            EXPECT_EQ(Trim(c.edit->Text()), c.left);
        }
        form->sePeriodHour->SetText("");
        form->sePeriodHourExit(form->sePeriodHour);
        // An empty hour is corrected to 0.
        EXPECT_EQ(form->sePeriodHour->Text(), "0");

        // One and a half hours typed: digit, point, digit; a second point is refused.
        form->rbEveryHour->SetChecked(true);
        form->edEveryHour->SetText("");
        form->edEveryHour->SetFocus();
        ProcessAll();
        // The leading point is refused, since the text starts with 1, and so is the second point
        // after 1.5.
        for (const char* key : { ".", "1", ".", "5", "." })
            PressKey(key[0] == '.' ? Qt::Key_Period : Qt::Key_0 + (key[0] - '0'), Qt::NoModifier,
                QString::fromLatin1(key));
        EXPECT_EQ(form->edEveryHour->Text(), "1.5");
    }

    TEST_F(Schedule, AnEndDateBeforeTheStartIsRefusedInEveryDateOrder)
    {
        // This company's order 3 with "/" writes dates day first, like the Readable options in the
        // other test file.
        AddCompanyDateOrder("DMY", 3, "/");
        struct Case {
            const char* company;
            const char* start;
            const char* end;
            bool refused;
        } cases[] = {
            { "DEMO", "2024/05/10", "2024/05/01", true },
            { "DEMO", "2024/05/10", "2024/06/02", false },
            // Day first: 2 June is after 10 May although its text sorts first.
            { "DMY", "10/05/2024", "02/06/2024", false },
            { "DMY", "10/05/2024", "09/05/2024", true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.company) + " " + c.end);
            Open(c.company);
            PressPeriod();
            form->meStartDate->SetText(c.start);
            form->meEndDate->SetText(c.end);
            // Typing an end date alone selects the end-by-date range.
            EXPECT_TRUE(form->rbCycleRang_3->Checked());
            form->meEndDate->SetFocus();
            ProcessAll();
            // Moving the focus from meEndDate to another control is what runs the end-date check.
            form->sePeriodHour->SetFocus();
            ProcessAll();
            // A text comparison would put "02/06/2024" before "10/05/2024", so the check must
            // compare the dates as dates.
            EXPECT_EQ(form->CheckFailed(), c.refused);
            if (c.refused) {
                EXPECT_NE(
                    form->MessageCodeLog().find("E;100082;退出日期;开始日期"), std::string::npos)
                    << form->MessageCodeLog();
                // After a refusal the focus returns to the end date.
                EXPECT_EQ(form->ActiveControl(), form->meEndDate);
            } else {
                EXPECT_EQ(form->MessageCodeLog().find("E;100082"), std::string::npos);
            }
            form->Free();
            form = nullptr;
        }
    }

    TEST_F(Schedule, LeavingTheSchedulePageShowsTheFirstRunAsTheGenerationTime)
    {
        Open();
        PressPeriod();
        form->rdoEveryWeek->SetChecked(true);
        form->meWeek->SetText("2");
        form->cboDayofWeek->SelectByUser(1);
        form->sePeriodHour->SetText("7");
        form->sePeriodMin->SetText("5");
        // Leaving for tsOption2 copies the first run, 2024-05-20, into the generation time fields.
        // The hour and minute stay as typed, without padding.
        form->pgOption->ChangePageByUser(form->tsOption2);
        ProcessAll();
        EXPECT_EQ(form->SchedulePage().FirstRunDate(), "20240520");
        EXPECT_EQ(form->edDate->Text(), "2024/05/20");
        EXPECT_EQ(form->edHour->Text(), "7");
        EXPECT_EQ(form->edMin->Text(), "5");
        // The hourly style runs from now on.
        form->pgOption->ChangePageByUser(form->tsPeriodOption);
        form->rbEveryHour->SetChecked(true);
        form->pgOption->ChangePageByUser(form->tsOption2);
        ProcessAll();
        // The hourly style takes the clock's time, padded to two digits.
        EXPECT_EQ(form->edDate->Text(), "2024/05/08");
        EXPECT_EQ(form->edHour->Text(), "09");
        EXPECT_EQ(form->edMin->Text(), "00");
    }

    TEST_F(Schedule, WhatCannotBeBuiltIsSaidAndNothingIsSent)
    {
        struct Case {
            const char* name;
            bool rangeAsText;
            std::function<void(TfrmKvsOptions&)> set;
            const char* code;
        } cases[] = {
            { "an hour count that is no number", false,
                [](TfrmKvsOptions& f) {
                    f.rbEveryHour->SetChecked(true);
                    f.edEveryHour->SetText("abc");
                },
                "E;000005;" },
            { "a range rule on a value that is no range", true,
                [](TfrmKvsOptions& f) {
                    f.cbocondition->SelectByUser(0);
                    f.spChangeDate_B->SetChecked(true);
                },
                "E;000030;" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // rangeAsText is static and is read on Open. Set to true, it makes sp01 hold a text
            // instead of a range, so a range rule on it cannot be built.
            TfrmKvsOptions::rangeAsText = c.rangeAsText;
            Open();
            PressPeriod();
            c.set(*form);
            // A failed build returns no job, and the form stays open with the message code logged.
            EXPECT_FALSE(ConfirmStaying());
            EXPECT_TRUE(Alive());
            EXPECT_NE(form->MessageCodeLog().find(c.code), std::string::npos)
                << form->MessageCodeLog();
            form->Free();
            form = nullptr;
        }
    }

} // namespace
} // namespace zrv::test
