// The report window through its widgets: the conditions it sends to the server and to the
// server library, the run buttons' rules, and what the user sees when a run fails.

#include "ReportTestSupport.h"
#include "forms/report/ServerLibraryRun.h"
#include "forms/report/WebReportAddress.h"
#include "outside/libs/HttpTestServer.h"

#include <QLabel>

namespace zrv::test {
namespace {

    const std::string kRange = "\004";
    const std::string kList = "\005";

    using ReportForm = ReportFixture;

    // Fills conditions the way a user does: supplier range, the dates in the wrong order.
    void FillConditions(TfrmKvsr58& f)
    {
        // The end supplier is after the begin, and the end date is before the begin date, so the
        // request must put the dates in order.
        f.sp01->SetBeginText("S001");
        f.sp01->SetFinalText("S003");
        f.sp06->SetBeginText("2000/06/30");
        f.sp06->SetFinalText("2000/06/01");
    }

    TEST_F(ReportForm, OpensWithEveryConditionPrepared)
    {
        Open();
        // Twenty conditions are checked one by one in DirectQueryHandsTheLibraryEveryCondition.
        EXPECT_EQ(form->ConditionCount(), 20);
        EXPECT_EQ(form->HeaderSize(), 14);
        EXPECT_EQ(form->ModuleVersion(), "890619");
        // The four category methods with their default names, in order.
        ASSERT_EQ(form->cbo02->Items()->Count(), 4);
        EXPECT_EQ(form->CategoryMethods(), (std::vector<int> { 1, 2, 3, 4 }));
        EXPECT_EQ(form->cbo02->ItemIndex(), 0);
        EXPECT_EQ(form->cbo05->Items()->Get(form->cbo05->ItemIndex()), "全部");
        EXPECT_EQ(form->cbo16->Items()->Get(form->cbo16->ItemIndex()), "3.全部");
        EXPECT_EQ(form->sp01->edBegin()->MaxLength(), 10);
        EXPECT_EQ(form->sp04->edFinal()->MaxLength(), 20);
        EXPECT_EQ(form->sp08->edBegin()->MaxLength(), 10);
        EXPECT_EQ(form->ed07->MaxLength(), 4);
        // rfind(x, 0) == 0 is a starts-with check: the date field list must begin with sp06.
        EXPECT_EQ(form->DateFields().rfind("sp06,", 0), 0u) << form->DateFields();
        // Pages in order, then the system page.
        EXPECT_EQ(form->tsOption1->PageIndex(), 0);
        EXPECT_EQ(form->TabSheet2->PageIndex(), 1);
        EXPECT_EQ(form->TabSheet1->PageIndex(), 2);
        EXPECT_GT(form->tsOption2->PageIndex(), 2);
        EXPECT_FALSE(form->cbo08->Visible());
        EXPECT_FALSE(form->cbo08->Enabled());
        // The report defaults of the program table.
        EXPECT_EQ(form->edNoteID->Text(), "01");
        EXPECT_EQ(form->edNote2->Text(), "金额单位：元");
        EXPECT_EQ(form->edSignIn1->Text(), "制表：");
        EXPECT_TRUE(form->btnNote->Enabled());
        EXPECT_EQ(form->OutputFlags(), 1);
        EXPECT_TRUE(form->chkView->Checked());
        EXPECT_EQ(form->btnOk->Caption(), "后台处理");
        // A user with the right to print prices: checked, and Enter there ends the page.
        EXPECT_TRUE(form->chk10->Enabled());
        EXPECT_TRUE(form->chk10->Checked());
        // The controls where Enter ends the page; which check box is among them depends on the
        // price right.
        const auto& ends = form->PageEndControls();
        EXPECT_NE(std::find(ends.begin(), ends.end(), form->chk10), ends.end());
        EXPECT_NE(std::find(ends.begin(), ends.end(), form->cbo16), ends.end());
        EXPECT_NE(std::find(ends.begin(), ends.end(), form->sp13), ends.end());
        // Schemes keep the conditions of the pages, then the footer and sign-off texts.
        const std::string& fields = form->SchemeFieldList();
        // The scheme list begins with the first condition's style, then the page conditions, and
        // from "edNoteID.text;" to its end it must be exactly the output page's own list.
        EXPECT_EQ(fields.rfind("sp01.style;", 0), 0u) << fields;
        const size_t notes = fields.find("edNoteID.text;");
        ASSERT_NE(notes, std::string::npos) << fields;
        EXPECT_EQ(fields.substr(notes), form->OutputPage().SchemeFields());
        EXPECT_NE(fields.find("chkSignInEPPrint.checked;"), std::string::npos);
        EXPECT_TRUE(form->pnlCondition->Visible());
    }

    // A scheme of the module's own window: its conditions and its footer come back as saved.
    TEST_F(ReportForm, ASchemeKeepsTheConditionsAndTheFooter)
    {
        Open();
        form->sp01->SetBeginText("V0001");
        form->sp01->SetFinalText("V0003");
        form->sp06->SetBeginText("2024/01/01");
        form->sp06->SetFinalText("2024/03/31");
        form->cbo05->SetItemIndex(1);
        form->ed07->SetText("USD");
        // Toggling makes the saved value differ from the opening one, whatever that was, so the
        // restore is seen.
        form->chk09->SetChecked(!form->chk09->Checked());
        form->edNote3->SetText("仅供采购部");
        const bool chk09 = form->chk09->Checked();
        ASSERT_TRUE(form->SaveScheme(form->SchemeFieldList(), "一季度", false));
        // The saved row is found again by scheme name, user "DS" and module "KVSR58".
        const auto row = store->Scheme("一季度", "DS", "KVSR58");
        ASSERT_TRUE(row);

        // Each field is changed away from its saved value, so every check below proves the
        // restore.
        form->sp01->SetBeginText("");
        form->sp01->SetFinalText("");
        form->sp06->SetBeginText("");
        form->cbo05->SetItemIndex(2);
        form->ed07->SetText("");
        form->chk09->SetChecked(!chk09);
        form->edNote3->SetText("");
        ASSERT_TRUE(form->RestoreScheme(row->fields, row->values));
        EXPECT_EQ(form->sp01->BeginText(), "V0001");
        EXPECT_EQ(form->sp01->FinalText(), "V0003");
        EXPECT_EQ(form->sp06->BeginText(), "2024/01/01");
        EXPECT_EQ(form->sp06->FinalText(), "2024/03/31");
        EXPECT_EQ(form->cbo05->ItemIndex(), 1);
        EXPECT_EQ(form->ed07->Text(), "USD");
        EXPECT_EQ(form->chk09->Checked(), chk09);
        EXPECT_EQ(form->edNote3->Text(), "仅供采购部");
    }

    TEST_F(ReportForm, UserWithoutPriceRightCannotPrintPrices)
    {
        // Rights whose last flag is N; the form then reads RightFlag8 as false.
        store->SetRights("DS", "KVSR58", { "Y,Y,Y,YYYYYYYN", "" });
        Open();
        EXPECT_FALSE(form->RightFlag8());
        EXPECT_FALSE(form->chk10->Enabled());
        EXPECT_FALSE(form->chk10->Checked());
        const auto& ends = form->PageEndControls();
        // With chk10 disabled, chk09 takes its place as the control where Enter ends the page.
        EXPECT_NE(std::find(ends.begin(), ends.end(), form->chk09), ends.end());
        EXPECT_EQ(std::find(ends.begin(), ends.end(), form->chk10), ends.end());
        form->btnQuery->Click();
        ProcessAll();
        const Variant args = LibraryArgs();
        ASSERT_TRUE(args.IsArray());
        // Condition 9 is chk10, as the labels list shows; a disabled, unchecked box is still sent,
        // as "N".
        EXPECT_EQ(args[5][9].ToString(), "N");
    }

    // The twelve elements and every one of the 20 conditions as the library receives them.
    TEST_F(ReportForm, DirectQueryHandsTheLibraryEveryCondition)
    {
        Open();
        // Three extras beyond FillConditions: the per-page footer check, the price check, and a
        // print date.
        FillConditions(*form);
        form->chk09->SetChecked(true);
        form->chkNoteEPPrint->SetChecked(true);
        form->edPrintDate->SetText("2024/05/06");
        form->btnQuery->Click();
        ProcessAll();
        // gtest evaluates the streamed message only when the check fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(Errors().empty()) << Errors().front();
        const Variant args = LibraryArgs();
        ASSERT_TRUE(args.IsArray()) << "the library was not run; log: " << form->MessageTextLog();
        // The library arguments run from index 0 to 11, twelve elements, while the conditions at
        // index 5 count from 1.
        ASSERT_EQ(args.LowBound(1), 0);
        ASSERT_EQ(args.HighBound(1), 11);
        // A request kept in code page 936 is registered first; otherwise there is no job.
        const std::string job = args[0].ToString();
        EXPECT_EQ(job.empty(), !form->RequestIn936()) << job;
        EXPECT_EQ(args[1].ToString(), "");
        EXPECT_EQ(args[2].ToString(), "DEMO");
        EXPECT_EQ(args[3].ToString(), "DS");
        EXPECT_EQ(args[4].ToString(), "DEMO");
        EXPECT_EQ(args[6].ToInt(), 1);
        EXPECT_EQ(args[7].ToString(), "R");
        // The job key is derived from the job through JobKeyOf, the same as on the design path.
        EXPECT_EQ(args[8].ToString(), JobKeyOf(job));
        EXPECT_EQ(args[10].ToInt(), 1); // viewed directly
        EXPECT_EQ(args[11].ToString(), "936");

        const Variant& c = args[5];
        ASSERT_EQ(c.LowBound(1), 1);
        ASSERT_EQ(c.HighBound(1), 20);
        // A range condition is the range marker followed by its begin and end texts.
        EXPECT_EQ(c[1], Variant::ArrayOf({ Variant(kRange), Variant("S001"), Variant("S003") }));
        // A category condition is the method number and the caption of the chosen item.
        EXPECT_EQ(c[2][0].ToInt(), 1);
        EXPECT_EQ(c[2][1].ToString(), form->cbo02->Items()->Get(0));
        EXPECT_EQ(c[3], Variant::ArrayOf({ Variant(kList) })) << "sp03 is always a list";
        // A choice box is sent as a number and its item text.
        EXPECT_EQ(c[5], Variant::ArrayOf({ Variant(3), Variant("全部") }));
        // The range put in order, as compact dates.
        EXPECT_EQ(
            c[6], Variant::ArrayOf({ Variant(kRange), Variant("20000601"), Variant("20000630") }));
        EXPECT_EQ(c[7].ToString(), "") << "an empty currency is a value";
        // Check boxes go as "Y" or "N": chk09 was checked, chk10 is checked by default, and
        // chk07_1 and chk07_2 are not.
        EXPECT_EQ(c[8].ToString(), "Y");
        EXPECT_EQ(c[9].ToString(), "Y");
        EXPECT_EQ(c[10].ToString(), "N");
        EXPECT_EQ(c[11].ToString(), "N");
        // sp04, sp13, sp08, sp14 and sp15 are left empty, yet each must still be a non-empty
        // array.
        for (int i : { 4, 12, 13, 14, 15 })
            EXPECT_TRUE(c[i].IsArray() && !c[i].Items().empty()) << i << ": " << c[i].Debug();
        EXPECT_EQ(c[16], Variant::ArrayOf({ Variant(3), Variant("3.全部") }));
        // The report form's own four.
        EXPECT_EQ(c[17][0].ToString(), "每页打印签核");
        EXPECT_FALSE(c[17][1].ToBool());
        EXPECT_EQ(c[17][4].ToString(), "审核：");
        // Condition 18 is the footer group; its per-page flag is true because chkNoteEPPrint was
        // checked, and item 2 is the footer number.
        EXPECT_EQ(c[18][0].ToString(), "每页打印页脚");
        EXPECT_TRUE(c[18][1].ToBool());
        EXPECT_EQ(c[18][2].ToString(), "01");
        EXPECT_EQ(c[19], Variant::ArrayOf({ Variant(1), Variant("公历 YYYYMMDD") }));
        // The print date typed as 2024/05/06 goes as a compact date.
        EXPECT_EQ(c[20].ToString(), "20240506");
    }

    TEST_F(ReportForm, QueueConfirmationCarriesTheLabelsAndTheReportEntries)
    {
        Open();
        FillConditions(*form);
        // BuildRequest only builds the request, with no run, so its parts can be read straight
        // from RequestArray.
        ASSERT_TRUE(form->BuildRequest()) << form->MessageTextLog();
        const Variant& request = form->RequestArray();
        const Variant& header = request[0];
        EXPECT_EQ(header[13].ToInt(), 1);
        EXPECT_EQ(header[14].ToString(), "");
        // Each label row holds a caption and the control name, numbered 1 to 20 in condition
        // order.
        const Variant& labels = request[1];
        const char* names[] = { "sp01", "cbo02", "sp03", "sp04", "cbo05", "sp06", "ed07", "chk09",
            "chk10", "chk07_1", "chk07_2", "sp13", "sp08", "sp14", "sp15", "cbo16", "grpSignIn",
            "grpNote", "cboDateType", "edPrintDate" };
        // The names list is 0-based and the labels are 1-based, hence names[i - 1].
        for (int i = 1; i <= 20; ++i)
            EXPECT_EQ(labels[i][1].ToString(), names[i - 1]) << i;
        EXPECT_EQ(labels[2][0].ToString(), "分类方式");
        EXPECT_EQ(labels[16][0].ToString(), "选择类型");
        EXPECT_EQ(labels[17][0].ToString(), "签核");
        EXPECT_EQ(labels[19][0].ToString(), "日期类型");
    }

    TEST_F(ReportForm, ReportDesignRegistersProducesAndOpensTheJob)
    {
        Open();
        FillConditions(*form);
        // The job ids are taken before the click so that exactly one new job can be found
        // afterwards.
        const auto before = store->JobIds();
        form->btnDesign->Click();
        ProcessAll();
        EXPECT_TRUE(Errors().empty()) << Errors().front();
        const auto after = store->JobIds();
        ASSERT_EQ(after.size(), before.size() + 1);
        // The new job is taken as the last id in the list.
        const std::string job = after.back();
        const Variant args = LibraryArgs();
        ASSERT_TRUE(args.IsArray());
        EXPECT_EQ(args[0].ToString(), job);
        EXPECT_EQ(args[8].ToString(), JobKeyOf(job));
        // 0 here, while the direct query sends 1.
        EXPECT_EQ(args[10].ToInt(), 0);
        EXPECT_EQ(args[5].HighBound(1), 20);
        ASSERT_EQ(FakeCalls().openReport.size(), 1u);
        const Variant& open = FakeCalls().openReport[0];
        // The report is opened with the job and its key as a pair, then the user, then true.
        EXPECT_EQ(open[0][0].ToString(), job);
        EXPECT_EQ(open[0][1].ToString(), JobKeyOf(job));
        EXPECT_EQ(open[1].ToString(), "DS");
        EXPECT_TRUE(open[2].ToBool());
        // A successful design run leaves result code 1 and the job as the result value.
        EXPECT_EQ(form->ResultCode(), 1);
        EXPECT_EQ(form->ResultValue().ToString(), job);
        EXPECT_TRUE(form->btnDesign->Enabled());
        EXPECT_TRUE(FakeCalls().waitingShown);
        EXPECT_FALSE(WaitingVisible()) << "the waiting window goes with the run";
    }

    // Run parameters of mode 4: the direct query runs without the user and the window closes.
    TEST_F(ReportForm, RunModeFourQueriesAndCloses)
    {
        Open();
        // Rows of label and control name, then the values in the same order; here edPrintDate gets
        // 2024/05/06.
        const Variant controls = Variant::ArrayOf(
            { Variant::ArrayOf({ Variant::ArrayOf({ Variant(""), Variant("edPrintDate") }) }),
                Variant::ArrayOf({ Variant("2024/05/06") }) });
        // Element 1 holds the mode (4) and its data, a flag followed by the controls above.
        form->ApplyRunParams(Variant::ArrayOf({ Variant(),
            Variant::ArrayOf({ Variant(4), Variant::ArrayOf({ Variant(true), controls }) }) }));
        ProcessAll();
        const Variant args = LibraryArgs();
        ASSERT_TRUE(args.IsArray()) << "the library was not run";
        EXPECT_EQ(args[5].HighBound(1), 20);
        // form tests false once the window has closed.
        EXPECT_FALSE(form) << "the window closes after the run";
    }

    // F2 in each condition control asks its master table and fills the control.
    TEST_F(ReportForm, EveryLookupAsksItsTableAndFillsItsControl)
    {
        Open();
        // The second category method is chosen now, because the sp03 lookup below uses it.
        form->cbo02->SetItemIndex(1);
        auto& answerer = *Installation::Get().answerer;
        struct Case {
            TWinControl* control;
            const char* table;
            const char* code;
            std::function<std::string()> result;
        } cases[] = {
            { form->sp01->edBegin(), "PURMA", "V0002", [&] { return form->sp01->BeginText(); } },
            { form->sp04->edFinal(), "INVMB", "1010-0002",
                [&] { return form->sp04->FinalText(); } },
            { form->sp08->edBegin(), "CMSMK", "E0102", [&] { return form->sp08->BeginText(); } },
            { form->sp13->edBegin(), "CMSMR", "02", [&] { return form->sp13->BeginText(); } },
            { form->sp14->edBegin(), "CMSMR", "CN", [&] { return form->sp14->BeginText(); } },
            { form->sp15->edBegin(), "CMSMR", "EC", [&] { return form->sp15->BeginText(); } },
            { form->ed07, "CMSMF", "USD", [&] { return form->ed07->Text(); } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.table + std::string(" ") + c.code);
            // The questions are cleared on each pass so that exactly one question can be counted
            // per F2.
            answerer.questions.clear();
            answerer.ChooseCodes({ c.code });
            // F2 in the control whose master table is named in the case; the fake answerer returns
            // the queued code.
            form->F2Pressed(0, c.control);
            ProcessAll();
            ASSERT_EQ(answerer.questions.size(), 1u);
            EXPECT_EQ(answerer.questions[0].table, c.table);
            EXPECT_EQ(c.result(), c.code);
        }
        // An empty end of a range is looked up from where the range begins.
        form->sp01->SetBeginText("V0009");
        form->sp01->SetFinalText("");
        answerer.questions.clear();
        answerer.ChooseCodes({ "V0009" });
        form->F2Pressed(0, form->sp01->edFinal());
        ProcessAll();
        ASSERT_EQ(answerer.questions.size(), 1u);
        // The lookup's filter is the begin text V0009, because the end was empty.
        EXPECT_EQ(answerer.questions[0].filter, "V0009");
        EXPECT_EQ(form->sp01->FinalText(), "V0009");

        // The category list of the chosen method (the second: two-level codes); sp03 is a list.
        answerer.questions.clear();
        answerer.ChooseCodes({ "102" });
        form->F2Pressed(0, form->sp03->ListBox());
        ProcessAll();
        ASSERT_EQ(answerer.questions.size(), 1u);
        EXPECT_EQ(answerer.questions[0].table, "INVMA");
        // Every row offered has a three-character code, the length expected for the second method.
        for (const auto& row : answerer.questions[0].rows)
            EXPECT_EQ(row[0].size(), 3u) << row[0];
        // The chosen code is added to the list as a row, rather than typed as text.
        ASSERT_EQ(form->sp03->Rows().size(), 1u);
        EXPECT_EQ(form->sp03->Rows()[0][0], "102");
    }

    TEST_F(ReportForm, CategoryMethodOfTheChosenItemIsSent)
    {
        // The demo company names three methods and leaves the fourth to the default name.
        Open();
        ASSERT_EQ(form->cbo02->Items()->Count(), 4);
        EXPECT_EQ(form->cbo02->Items()->Get(0), "产品大类");
        EXPECT_EQ(form->cbo02->Items()->Get(3), "商品分类方式四");
        // Item index 2 is method 3 (methods 1 to 4 in list order), and it is sent with the item's
        // caption as condition 2.
        form->cbo02->SetItemIndex(2);
        ASSERT_TRUE(form->BuildRequest());
        EXPECT_EQ(
            form->RequestArray()[2][2], Variant::ArrayOf({ Variant(3), Variant("材质分类") }));
        // The window is freed and the pointer cleared so that the next Open builds a new window
        // that reads the changed settings.
        form->Free();
        form = nullptr;

        // All four settings empty: the default names fill the list.
        DemoSql("INSERT OR REPLACE INTO SYSSET VALUES ('DEMO', 'SYS007', ''), ('DEMO', 'SYS008', "
                "''), ('DEMO', 'SYS009', ''), ('DEMO', 'SYS010', '');");
        Open();
        ASSERT_EQ(form->cbo02->Items()->Count(), 4);
        EXPECT_EQ(form->cbo02->Items()->Get(0), "商品分类方式一");
        EXPECT_EQ(form->cbo02->Items()->Get(2), "商品分类方式三");
        EXPECT_EQ(form->CategoryMethods(), (std::vector<int> { 1, 2, 3, 4 }));
    }

    TEST_F(ReportForm, QueueManagerMissingOrRefusingIsSaid)
    {
        Open();
        // The queue manager refuses: the report was produced but not opened.
        FakeCalls().openAnswer = 3;
        form->btnDesign->Click();
        ProcessAll();
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0], "开启报表失败! ");
        EXPECT_FALSE(WaitingVisible());
        // No queue manager at all.
        UnregisterClassFactory("QueueManagerC.Class1");
        // The dialogs are cleared so that only this run's error is counted.
        dialogs->Clear();
        form->btnDesign->Click();
        ProcessAll();
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0], "启动队列管理员失败! ");
        EXPECT_FALSE(WaitingVisible());
        // The job was registered before the open failed, so the result code stays 1.
        EXPECT_EQ(form->ResultCode(), 1) << "the server took the job all the same";
    }

    TEST_F(ReportForm, ServerRefusalStopsEveryRunPath)
    {
        // With this setting the server refuses the job, and its reason text must reach the user.
        store->SetSetting("RequestFailure", "磁盘已满");
        Open();
        // The direct query registers a request kept in code page 936 too; a refusal there is a
        // failure as well.
        ASSERT_TRUE(form->RequestIn936());
        // The same refusal is tried on all three run buttons; each must stop before any library
        // run, report open or browser navigation.
        for (TButton* button : { form->btnDesign, form->btnWebDesign, form->btnQuery }) {
            dialogs->Clear();
            button->Click();
            ProcessAll();
            ASSERT_FALSE(dialogs->Messages().empty());
            EXPECT_NE(dialogs->Messages()[0].text.find("磁盘已满"), std::string::npos);
            EXPECT_FALSE(LibraryArgs().IsArray()) << "no library run for a refused job";
            EXPECT_TRUE(FakeCalls().openReport.empty());
            EXPECT_TRUE(FakeCalls().navigated.empty());
            // The button is usable again after the failure.
            EXPECT_TRUE(button->Enabled());
        }
        // No path succeeded, so the result code stays 0.
        EXPECT_EQ(form->ResultCode(), 0);
    }

    // Each way the library can fail shows the reason and opens nothing, on every run path.
    TEST_F(ReportForm, LibraryFailuresAreShownAndNothingIsOpened)
    {
        struct Case {
            const char* name;
            TLibrary library;
            const char* fail;
            const char* expected;
        } cases[] = {
            { "missing library", TLibrary::Missing, nullptr, "KVSR58S" },
            { "no export", TLibrary::NoExport, nullptr, "GetSvrController" },
            { "run error", TLibrary::Fake, "供应商资料读取失败", "供应商资料读取失败" },
        };
        for (const Case& c : cases) {
            for (const char* button : { "btnQuery", "btnDesign" }) {
                SCOPED_TRACE(std::string(c.name) + " / " + button);
                UseLibrary(c.library);
                // The fake library fails with this text; unsetting it keeps one case's failure
                // from leaking into the next.
                if (c.fail)
                    ::setenv("ZRV_FAKE_SVR_FAIL", c.fail, 1);
                else
                    ::unsetenv("ZRV_FAKE_SVR_FAIL");
                // The window is opened only when there is none yet, so one window serves every
                // case and button.
                if (!form)
                    Open();
                dialogs->Clear();
                // The fake's records are reset so that the open-report check sees this run only.
                FakeCalls() = {};
                // The button is found by name; both names are buttons, so the cast holds.
                static_cast<TButton*>(form->FindComponent(button))->Click();
                ProcessAll();
                const auto errors = Errors();
                ASSERT_EQ(errors.size(), 1u);
                // Every library failure begins with the same prefix and a newline, and then the
                // reason.
                EXPECT_EQ(errors[0].rfind("产生报表失败! 原因: \n", 0), 0u) << errors[0];
                EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
                EXPECT_TRUE(FakeCalls().openReport.empty());
            }
        }
    }

    TEST_F(ReportForm, EmptyReleaseTextKeepsTheRunError)
    {
        ::setenv("ZRV_FAKE_SVR_FAIL", "没有符合条件的资料", 1);
        Open();
        form->btnQuery->Click();
        ProcessAll();
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_NE(Errors()[0].find("没有符合条件的资料"), std::string::npos);

        // A release that says something is recorded and shown after a successful run.
        ::unsetenv("ZRV_FAKE_SVR_FAIL");
        ::setenv("ZRV_FAKE_SVR_RELEASE", "部分资料已略过", 1);
        dialogs->Clear();
        form->btnQuery->Click();
        ProcessAll();
        EXPECT_TRUE(Errors().empty());
        ASSERT_FALSE(dialogs->Messages().empty());
        // The release text comes last, as an information message, and not as an error.
        EXPECT_EQ(dialogs->Messages().back().type, TMsgDlgType::mtInformation);
        EXPECT_NE(dialogs->Messages().back().text.find("部分资料已略过"), std::string::npos);
    }

    TEST_F(ReportForm, WebReportFetchesTheEncodedAddressAndOpensIt)
    {
        HttpTestServer site;
        site.SetReply({ 200, "<html>ok</html>" });
        // The site address is kept in CMSMA.MA051 of company DEMO; "/web/" is the folder the
        // report pages live under.
        DemoSql("UPDATE CMSMA SET MA051 = '" + site.Url("") + "/web/' WHERE MA001 = 'DEMO';");
        Open();
        form->btnWebDesign->Click();
        ProcessAll();
        EXPECT_TRUE(Errors().empty()) << Errors().front();
        const Variant args = LibraryArgs();
        ASSERT_TRUE(args.IsArray());
        // The web path sends "CR" where the direct query sends "R", while the module kind stays
        // "R".
        EXPECT_EQ(args[7].ToString(), "CR");
        EXPECT_EQ(form->ModuleKind(), "R");
        const std::string job = args[0].ToString();
        // The address is fetched from the site exactly once before the browser is opened.
        ASSERT_EQ(site.Requests().size(), 1u);
        const std::string target = site.Requests()[0].target;
        // A prefix check: MainTable is the module id, the job and its key run together, and the
        // SendKey value after it is not compared.
        EXPECT_EQ(target.rfind("/web/Server/ReportView.aspx?UserID=DS&CompanyID=DEMO&DbName=DEMO"
                               "&Culture=zh-CHS&ReportID=KVSR58&ExtName=&MainTable=KVSR58"
                          + job + JobKeyOf(job) + "&IsPageBreak='N'&SendKey=",
                      0),
            0u)
            << target;
        ASSERT_EQ(FakeCalls().navigated.size(), 1u);
        // The browser is sent to an address that contains the fetched target.
        EXPECT_NE(FakeCalls().navigated[0].find(target), std::string::npos);
        // The browser is 1024 pixels wide and has no address bar.
        EXPECT_EQ(FakeCalls().browserProps["Width"].ToInt(), 1024);
        EXPECT_FALSE(FakeCalls().browserProps["AddressBar"].ToBool());
    }

    TEST_F(ReportForm, WebReportSiteFailures)
    {
        HttpTestServer site;
        struct Case {
            const char* name;
            std::string address;
            int status;
            const char* expected;
        } cases[] = {
            { "not configured", "", 200, "WebReportSiteUrl not Exists" },
            { "server error", site.Url(""), 500, "web报表网址配置不正确或无法访问！" },
            { "nobody listening",
                "http://127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort()), 200,
                "web报表网址配置不正确或无法访问！" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The reply matters only for the case that points at the test site.
            site.SetReply({ c.status, "" });
            DemoSql("UPDATE CMSMA SET MA051 = '" + c.address + "' WHERE MA001 = 'DEMO';");
            if (!form)
                Open();
            dialogs->Clear();
            FakeCalls() = {};
            form->btnWebDesign->Click();
            ProcessAll();
            const auto errors = Errors();
            ASSERT_FALSE(errors.empty());
            EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
            EXPECT_TRUE(FakeCalls().navigated.empty());
        }
        // Once the cases are done, MA051 holds a fixed local address and not the last case's
        // unreachable one.
        DemoSql("UPDATE CMSMA SET MA051 = 'http://127.0.0.1:8765/ZrvWebReport' WHERE MA001 = "
                "'DEMO';");
    }

    TEST_F(ReportForm, RunButtonsFollowServerPlaceRunLimitAndSchedule)
    {
        // A local server: both library buttons usable.
        Open();
        EXPECT_TRUE(form->btnQuery->Enabled());
        EXPECT_TRUE(form->btnDesign->Enabled());
        EXPECT_TRUE(form->btnWebDesign->Enabled());
        // The schedule button down: no run button; up again: back as before.
        form->btnPeriod->SetDown(true);
        form->btnPeriod->Click();
        ProcessAll();
        for (TButton* b : { form->btnQuery, form->btnDesign, form->btnWebDesign })
            EXPECT_FALSE(b->Enabled()) << b->Name();
        form->btnPeriod->SetDown(false);
        form->btnPeriod->Click();
        ProcessAll();
        for (TButton* b : { form->btnQuery, form->btnDesign, form->btnWebDesign })
            EXPECT_TRUE(b->Enabled()) << b->Name();
        form->Free();
        form = nullptr;

        // The program's run limit forbids the direct query, also after the schedule button.
        DemoSql("UPDATE ADMMB SET MB010 = 'Y' WHERE MB001 = 'KVSR58';");
        Open();
        EXPECT_FALSE(form->btnQuery->Enabled());
        EXPECT_TRUE(form->btnDesign->Enabled());
        // Pressing and releasing the schedule button must not turn the direct query back on.
        form->btnPeriod->SetDown(true);
        form->btnPeriod->Click();
        form->btnPeriod->SetDown(false);
        form->btnPeriod->Click();
        ProcessAll();
        EXPECT_FALSE(form->btnQuery->Enabled());
        EXPECT_TRUE(form->btnDesign->Enabled());
        form->Free();
        form = nullptr;

        // The web report button hidden by the setting.
        DemoSql("INSERT OR REPLACE INTO SYSSET VALUES ('DEMO', 'SYS181', 'N');");
        Open();
        EXPECT_FALSE(form->btnWebDesign->Visible());
    }

    TEST_F(ReportForm, RemoteServerDisablesTheLibraryButtons)
    {
        // A documentation-range address: the server counts as remote.
        Installation::Get().UseServer("192.0.2.1", 1);
        // The window is built by hand here and opened with a context, not through Open().
        form = CreateForm<TfrmKvsr58>();
        form->SetModulePath((Installation::Get().folder / "KVSR58C.so").string());
        form->SetHostObject(host);
        form->OpenWithContext(Variant::ArrayOf(
            { Variant("DS"), Variant("DEMO"), Variant("DEMO"), Variant(0), Variant() }));
        EXPECT_FALSE(form->btnQuery->Enabled());
        EXPECT_FALSE(form->btnDesign->Enabled());
        // Only the library buttons depend on where the server is; the web report stays usable.
        EXPECT_TRUE(form->btnWebDesign->Enabled());
    }

    TEST_F(ReportForm, LastOutputOptionCannotBeCleared)
    {
        Open();
        // Clearing the only output gives one message and checks the box again, so the flags stay
        // 1.
        form->chkView->Click(); // as the mouse does: the box toggles, then its handler runs
        ASSERT_EQ(dialogs->Messages().size(), 1u);
        EXPECT_TRUE(form->chkView->Checked()) << "the box is checked again";
        EXPECT_EQ(form->OutputFlags(), 1);
        // The output flags add up: view is 1 and HTML is 2, so both together are 3, and view
        // cleared leaves 2.
        form->chkHTML->Click();
        EXPECT_EQ(form->OutputFlags(), 3);
        form->chkView->Click();
        EXPECT_EQ(form->OutputFlags(), 2);
        // With HTML still on, clearing view gives no new message.
        EXPECT_EQ(dialogs->Messages().size(), 1u);
    }

    TEST_F(ReportForm, RepublicEraFormatsCanBeWithdrawn)
    {
        // With SYS026 = '2' the date type list has three items.
        DemoSql("INSERT OR REPLACE INTO SYSSET VALUES ('DEMO', 'SYS026', '2');");
        Open();
        EXPECT_EQ(form->cboDateType->Items()->Count(), 3);
    }

    TEST_F(ReportForm, UnknownFooterNumberClearsTheFooter)
    {
        Open();
        // The footer fields are on the system page, so it is shown before the focus is set.
        form->pgOption->SetActivePage(form->tsOption2);
        ProcessAll();
        form->edNoteID->SetFocus();
        ProcessAll();
        form->edNoteID->SetText("99");
        // Moving the focus out of edNoteID runs its check.
        form->edNote1->SetFocus();
        ProcessAll();
        ASSERT_FALSE(dialogs->Messages().empty());
        EXPECT_EQ(dialogs->Messages()[0].type, TMsgDlgType::mtWarning);
        EXPECT_EQ(form->edNoteID->Text(), "");
        EXPECT_EQ(form->edNote2->Text(), "");
        // After the warning the number and its lines are empty, and the focus is back on the
        // number.
        EXPECT_EQ(form->ActiveControl(), form->edNoteID);

        // A number that exists brings its lines.
        dialogs->Clear();
        form->edNoteID->SetText("02");
        form->edNote1->SetFocus();
        ProcessAll();
        EXPECT_TRUE(dialogs->Messages().empty());
        EXPECT_EQ(form->edNoteID->Text(), "02");
        // A known number fills the footer lines from its table.
        EXPECT_EQ(form->edNote1->Text(), "请供应商于收到后七日内核对");
    }

    TEST_F(ReportForm, FixedFooterAndSignOffAreReadOnly)
    {
        // 'N' in MT003 and MT009 fixes the footer and the sign-off; the values are put back right
        // after Open, so the window keeps what it read when it opened.
        DemoSql("UPDATE CMSMT SET MT003 = 'N', MT009 = 'N' WHERE MT001 = 'KVSR58';");
        Open();
        DemoSql("UPDATE CMSMT SET MT003 = 'Y', MT009 = 'Y' WHERE MT001 = 'KVSR58';");
        EXPECT_FALSE(form->btnNote->Enabled());
        EXPECT_FALSE(form->btnSignIn->Enabled());
        for (TEdit* e :
            { form->edNoteID, form->edNote1, form->edNote3, form->edSignInID, form->edSignIn2 })
            EXPECT_TRUE(e->ReadOnly()) << e->Name();
        EXPECT_EQ(form->edNote1->Text(), "本报表仅供内部参考") << "the defaults are still shown";
    }

    // A wrong value in a checked field, left with Tab or Enter while every message box takes the
    // focus as a real one does: one message, the focus back in the field, and Cancel still leaves.
    TEST_F(ReportForm, WrongValueGivesOneMessageAndKeepsTheFocus)
    {
        Open();
        // Each message box takes the focus, as a real one does, so the form has to put the focus
        // back itself.
        dialogs->SetTakesFocus(true);
        struct TCase {
            const char* what;
            TTabSheet* page;
            TCustomEdit* field;
            const char* text;
            int key;
        };
        const TCase cases[] = {
            { "unknown currency, Tab", form->tsOption1, form->ed07, "ABC", Qt::Key_Tab },
            { "unknown currency, Enter", form->tsOption1, form->ed07, "USDX", Qt::Key_Return },
            { "impossible date", form->tsOption1, form->sp06->edFinal(), "2024/13/45",
                Qt::Key_Tab },
            { "unknown footer", form->tsOption2, form->edNoteID, "99", Qt::Key_Tab },
            { "unknown sign-off", form->tsOption2, form->edSignInID, "99", Qt::Key_Return },
        };
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.what);
            form->pgOption->SetActivePage(c.page);
            ProcessAll();
            c.field->SetFocus();
            ProcessAll();
            c.field->SetText(c.text);
            dialogs->Clear();
            // Return is sent with its text "\r"; Tab is sent with no text.
            PressKey(c.key, Qt::NoModifier, c.key == Qt::Key_Return ? "\r" : "");
            ProcessAll();
            // One message only, and the focus is back in the field, both in the form and in Qt.
            EXPECT_EQ(dialogs->Messages().size(), 1u);
            EXPECT_TRUE(form->CheckFailed());
            EXPECT_EQ(form->ActiveControl(), c.field);
            EXPECT_EQ(QApplication::focusWidget(), c.field->Handle());
            // An empty field passes the check: Tab then leaves it with no message and clears the
            // failed state.
            c.field->SetText("");
            dialogs->Clear();
            PressKey(Qt::Key_Tab);
            ProcessAll();
            EXPECT_TRUE(dialogs->Messages().empty());
            EXPECT_FALSE(form->CheckFailed());
        }

        // Cancel leaves at once, the wrong code still typed.
        form->pgOption->SetActivePage(form->tsOption1);
        ProcessAll();
        form->ed07->SetFocus();
        ProcessAll();
        form->ed07->SetText("ABC");
        dialogs->Clear();
        // A real click on Cancel must close the window without running the field's check.
        ClickWidget(form->btnCancel->Handle());
        ProcessAll();
        EXPECT_TRUE(dialogs->Messages().empty());
        EXPECT_FALSE(form) << "the window closed";
    }

    // A date range begun with a month and no day: the whole month, said as dates.
    TEST_F(ReportForm, AMonthWithoutItsDayMeansTheWholeMonth)
    {
        Open();
        form->sp06->edBegin()->SetFocus();
        ProcessAll();
        // A month with the day left blank.
        form->sp06->SetBeginText("2024/05/  ");
        form->cbo16->SetFocus();
        ProcessAll();
        // Leaving the field fills in the first day and the month's last day, 31 for May, with no
        // message.
        EXPECT_TRUE(dialogs->Messages().empty());
        EXPECT_EQ(form->sp06->BeginText(), "2024/05/01");
        EXPECT_EQ(form->sp06->FinalText(), "2024/05/31");
        // An end already typed stays.
        form->sp06->SetBeginText("2024/02/  ");
        // The end is typed before the begin is left, so only the begin is completed.
        form->sp06->SetFinalText("2024/03/15");
        form->sp06->edBegin()->SetFocus();
        form->cbo16->SetFocus();
        ProcessAll();
        EXPECT_EQ(form->sp06->BeginText(), "2024/02/01");
        EXPECT_EQ(form->sp06->FinalText(), "2024/03/15");
    }

    // The keyboard reaches every button below the conditions in the order they read, and the run
    // buttons have keys, named in their tooltips.
    TEST_F(ReportForm, ButtonsReadInOrderAndRunByTheirKeys)
    {
        Open();
        std::vector<TWinControl*> buttons;
        // Only visible buttons that take the focus are counted.
        for (int i = 0; i < form->Panel1->ControlCount(); ++i)
            if (auto* w = dynamic_cast<TWinControl*>(form->Panel1->Controls(i));
                w && w->Visible() && w->TabStop())
                buttons.push_back(w);
        ASSERT_GE(buttons.size(), 7u) << "the schedule and menu buttons take the focus";
        std::sort(buttons.begin(), buttons.end(),
            [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
        // In tab order each button must lie to the right of the one before.
        for (size_t i = 1; i < buttons.size(); ++i)
            EXPECT_LT(buttons[i - 1]->Left(), buttons[i]->Left())
                << buttons[i - 1]->Name() << " before " << buttons[i]->Name();
        // Tab from the last field of the page goes to the first of them.
        form->cbo16->SetFocus();
        ProcessAll();
        PressKey(Qt::Key_Tab);
        // Tab from cbo16 goes to btnPeriod.
        EXPECT_EQ(form->ActiveControl(), form->btnPeriod);

        struct TKey {
            const char* what;
            int qtKey;
            Qt::KeyboardModifiers mods;
            TControl* button;
            const char* tag;
        };
        const TKey keys[] = {
            { "direct query", Qt::Key_F5, Qt::NoModifier, form->btnQuery, "(F5)" },
            { "report design", Qt::Key_F9, Qt::NoModifier, form->btnDesign, "(F9)" },
            { "queue", Qt::Key_Return, Qt::ControlModifier, form->btnOk, "(Ctrl+Enter)" },
        };
        for (const TKey& k : keys) {
            SCOPED_TRACE(k.what);
            ASSERT_TRUE(form) << "the window closed early";
            EXPECT_NE(k.button->Hint().find(k.tag), std::string::npos) << k.button->Hint();
            EXPECT_TRUE(k.button->ShowHint());
            // The file at the fixture's record path is removed before each key.
            std::filesystem::remove(record);
            // The job count is taken before each key, because the queue key registers a job
            // without a library run.
            const size_t jobs = store->JobIds().size();
            FillConditions(*form);
            // Each key is pressed with the focus in a condition field, not on a button.
            form->sp01->edBegin()->SetFocus();
            ProcessAll();
            PressKey(k.qtKey, k.mods);
            ProcessAll();
            EXPECT_TRUE(Errors().empty()) << Errors().front();
            // Either the library ran or a new job was registered.
            EXPECT_TRUE(LibraryArgs().IsArray() || store->JobIds().size() > jobs) << "nothing ran";
        }
    }

    // A run key pressed while a field is being typed in checks the field first: a wrong code stops
    // the run, a month is made its first and last day before it goes.
    TEST_F(ReportForm, ARunKeyChecksTheFieldBeingTypedIn)
    {
        Open();
        form->ed07->SetFocus();
        ProcessAll();
        form->ed07->SetText("ABC");
        // F5 with the wrong code still in the field: its check runs first and stops the run.
        PressKey(Qt::Key_F5);
        ProcessAll();
        EXPECT_FALSE(LibraryArgs().IsArray()) << "the library ran";
        EXPECT_EQ(Errors().size(), 1u);
        EXPECT_EQ(form->ActiveControl(), form->ed07);

        form->ed07->SetText("");
        form->sp06->edBegin()->SetFocus();
        ProcessAll();
        form->sp06->SetBeginText("2024/05/  ");
        PressKey(Qt::Key_F5);
        ProcessAll();
        // The month is completed to its last day before the run starts.
        EXPECT_EQ(form->sp06->FinalText(), "2024/05/31");
        const Variant args = LibraryArgs();
        ASSERT_TRUE(args.IsArray()) << "log: " << form->MessageTextLog();
    }

    // A stray Esc does not throw away conditions the user typed: it asks, "No" by default.
    TEST_F(ReportForm, EscAsksBeforeDroppingChangedConditions)
    {
        Open();
        form->sp01->SetBeginText("V0009");
        PressKey(Qt::Key_Escape);
        ProcessAll();
        ASSERT_TRUE(form) << "closed without asking";
        ASSERT_EQ(dialogs->Messages().size(), 1u);
        // The question defaults to No, and the fake dialog answers No, so the window stays.
        EXPECT_EQ(dialogs->Messages()[0].defaultButton, mbNo);
        EXPECT_EQ(dialogs->Messages()[0].answer, mrNo);
        // Yes is queued for the next question, so the second Esc closes the window.
        dialogs->QueueAnswer(mrYes);
        PressKey(Qt::Key_Escape);
        ProcessAll();
        EXPECT_FALSE(form);

        // Unchanged conditions: Esc closes at once.
        Open();
        dialogs->Clear();
        PressKey(Qt::Key_Escape);
        ProcessAll();
        EXPECT_FALSE(form);
        EXPECT_TRUE(dialogs->Messages().empty());
    }

    TEST(ServerLibraryRun, JobKeyAndFolderSearch)
    {
        // In these three cases the key is the first eight characters followed by 0001: 20240506 +
        // 0001, ABC + 0001, and just 0001 when the job is empty.
        EXPECT_EQ(JobKeyOf("20240506000012"), "202405060001");
        EXPECT_EQ(JobKeyOf("ABC"), "ABC0001");
        EXPECT_EQ(JobKeyOf(""), "0001");
        // No folder has the library: it is fetched into the first "S_PKG" folder.
        std::vector<std::string> asked;
        TLibraryFetch fetch;
        // The fake file list records each name asked for and answers with one modified file.
        fetch.fileList = [&](const std::string& name) {
            asked.push_back(name);
            return Variant("<Modify>1</Modify>");
        };
        std::vector<std::string> fetched;
        fetch.download = [&](const Variant&, const std::string& file) {
            fetched.push_back(file);
            return true;
        };
        const std::string found = FindServerLibrary(
            { "/nowhere/a/", "/nowhere/S_PKG/", "/nowhere/b/" }, "KVSR58", fetch);
        // The library is fetched into the S_PKG folder as KVSR58S.so, after asking for the file
        // list under the lower-case name kvsr58s.dll.
        EXPECT_EQ(found, "/nowhere/S_PKG/KVSR58S.so");
        EXPECT_EQ(asked, (std::vector<std::string> { "kvsr58s.dll" }));
        // With no folders, or when the download fails, no path is returned.
        EXPECT_TRUE(FindServerLibrary({}, "KVSR58", fetch).empty());
        fetch.download = [](const Variant&, const std::string&) { return false; };
        EXPECT_TRUE(FindServerLibrary({ "/nowhere/a/" }, "KVSR58", fetch).empty());
    }

} // namespace
} // namespace zrv::test

namespace zrv::test {
namespace {

    TEST(WebReportAddress, ValuesAreEncodedKeysAndOrderKept)
    {
        TWebReportQuery q;
        q.site = "http://web.example/site/";
        // Values with &, =, a space, Chinese text and a quote, each of which has to be
        // percent-encoded.
        q.userID = "A&B=C";
        q.companyID = "华东 01";
        q.dbName = "DB'1";
        q.moduleID = "KVSR58";
        q.jobID = "20240506000001";
        q.jobKey = "202405060001";
        q.sendKey = "20240506101112";
        const struct {
            const char* codePage;
            const char* culture;
        } cultures[] = { { "437", "en" }, { "936", "zh-CHS" }, { "950", "zh-CHT" } };
        // The code page picks the culture: 437 gives en, 936 gives zh-CHS and 950 gives zh-CHT;
        // the rest of the address stays the same.
        for (const auto& c : cultures) {
            q.uiCodePage = c.codePage;
            // Only the values are encoded; the keys, the order and the literal 'N' stay as they
            // are, and the site's trailing slash meets "Server/" with no doubled slash.
            EXPECT_EQ(WebReportAddress(q),
                std::string("http://web.example/site/Server/ReportView.aspx?UserID=A%26B%3DC"
                            "&CompanyID=%E5%8D%8E%E4%B8%9C%2001&DbName=DB%271&Culture=")
                    + c.culture
                    + "&ReportID=KVSR58&ExtName=&MainTable=KVSR5820240506000001202405060001"
                      "&IsPageBreak='N'&SendKey=20240506101112");
        }
    }

} // namespace
} // namespace zrv::test

#include "forms/options/RunningWinCF.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>

namespace zrv::test {
namespace {

    // Keeps the event loop running for the given time, at most 5 ms per call, so timers and
    // repaints happen while it waits.
    void WaitMs(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Pictures of every page for people to look at: <build>/screenshots/report_page<n>.png, the
    // window enlarged so that the conditions show how they grow with it.
    TEST_F(ReportForm, PicturesOfEveryPage)
    {
        Open();
        // The schedule button from the keyboard: Space on it, as on any button.
        form->btnPeriod->SetFocus();
        ProcessAll();
        PressKey(Qt::Key_Space, Qt::NoModifier, " ");
        ProcessAll();
        EXPECT_TRUE(form->btnPeriod->Down());
        // The window is enlarged so that the pictures show the conditions grown with it.
        form->SetBounds(0, 0, 900, 640);
        ProcessAll();
        QDir dir(QCoreApplication::applicationDirPath());
        // The pictures go one folder above the test program's own folder.
        dir.mkpath("../screenshots");
        for (int i = 0; i < form->pgOption->PageCount(); ++i) {
            form->pgOption->SetActivePageIndex(i);
            ProcessAll();
            EXPECT_TRUE(form->Handle()->grab().save(
                dir.absoluteFilePath(QString("../screenshots/report_page%1.png").arg(i)), "PNG"));
        }
        // The panels grow with the page.
        EXPECT_GT(form->sp01->Width(), 353);
    }

    // The waiting window: its size and colours, and an animation that moves while it is shown.
    TEST(RunningWindow, ShowsAnAnimationUntilClosed)
    {
        // The shared installation is set up before the waiting window is created.
        Installation::Get();
        TfrmRunningWinC waiting(nullptr);
        auto* widget = static_cast<QWidget*>(waiting.Widget());
        EXPECT_EQ(widget->size(), QSize(158, 51));
        EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint);
        waiting.Show();
        waiting.Repaint();
        waiting.StartAnimation();
        EXPECT_TRUE(waiting.Visible());
        EXPECT_TRUE(waiting.Animating());
        const QImage first = widget->grab().toImage();
        // The corner pixel is the background colour.
        EXPECT_EQ(first.pixelColor(2, 2), QColor(0, 255, 255)) << "aqua";
        bool red = false;
        // Scans the text area for a strongly red pixel and stops at the first one.
        for (int x = 50; x < 150 && !red; ++x)
            for (int y = 5; y < 45 && !red; ++y) {
                const QColor c = first.pixelColor(x, y);
                red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        EXPECT_TRUE(red) << "the text is red";
        // The line is a label of its own, which can be read and re-worded.
        const auto* label = widget->findChild<QLabel*>("Label1");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), "报表开启中，请稍候...");
        const int frame = waiting.Frame();
        // Waits up to 30 × 20 ms for the frame to change.
        for (int i = 0; i < 30 && waiting.Frame() == frame; ++i)
            WaitMs(20);
        EXPECT_NE(waiting.Frame(), frame) << "the animation moves";
        EXPECT_NE(widget->grab().toImage(), first);
        // A picture for people to look at: <build>/screenshots.
        QDir dir(QCoreApplication::applicationDirPath());
        dir.mkpath("../screenshots");
        EXPECT_TRUE(
            widget->grab().save(dir.absoluteFilePath("../screenshots/running_window.png"), "PNG"));
        // Closing hides the window and stops its animation.
        waiting.Close();
        EXPECT_FALSE(waiting.Visible());
        EXPECT_FALSE(waiting.Animating());
    }

} // namespace
} // namespace zrv::test
