// Condition schemes through the real window: saving with the save dialog and its date rules,
// listing, restoring, renaming and deleting, in this process and over a socket; what another
// user sees; what a server restart keeps; and the refusals and failures the user is told about.

#include "SchemeTestSupport.h"

#include "lib/DateTexts.h"
#include "lib/StrFields.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

namespace zrv::test {
namespace {

    using Schemes = SchemeFixture;

    void Fill(TfrmKvsSchemes& f)
    {
        f.sp01->SetBeginText("2024/01/01");
        f.sp01->SetFinalText("2024/01/31");
        f.ed02->SetText("2024/02/10");
        f.ed03->SetText("USD");
        f.cbo04->SetItemIndex(2);
        f.chk05->SetChecked(true);
        f.chk06->SetChecked(true);
        f.rdo08->SetChecked(true);
        f.grp09->SetItemIndex(1);
        f.sp10->ClearListRows();
        f.sp10->AddListRow({ "V001" });
        f.sp10->AddListRow({ "V002" });
        f.se11->SetValue(7);
        f.mm12->SetText("note");
    }

    void Scramble(TfrmKvsSchemes& f)
    {
        f.sp01->SetBeginText("2023/05/05");
        f.sp01->SetFinalText("2023/05/06");
        f.ed02->SetText("2023/05/05");
        f.ed03->SetText("X");
        f.cbo04->SetItemIndex(0);
        f.chk05->SetChecked(false);
        f.chk06->SetChecked(false);
        f.rdo07->SetChecked(true);
        f.grp09->SetItemIndex(2);
        f.sp10->ClearListRows();
        f.se11->SetValue(1);
    }

    // The moving rules the user gives in the dialog: the range's end moves to the last day of
    // the next month, the single date to the last day of its month.
    void GiveRules(TfrmGeneCondition& d)
    {
        ASSERT_EQ(d.cbodatecondition->Items()->Count(), 2);
        EXPECT_EQ(d.cbodatecondition->Items()->Get(0), "单据日期区间");
        EXPECT_EQ(d.cbodatecondition->Items()->Get(1), "单据日期");
        EXPECT_TRUE(d.gbDateFields->Enabled());
        EXPECT_TRUE(d.pnSp->Visible());
        d.seSetDay1Enter(nullptr);
        d.spDate_E->SetChecked(true);
        d.spDate_EClick(nullptr);
        d.seSetDay_E1->SetText("1");
        d.cboSetDay_E1->SetItemIndex(1);
        d.cboSetDay_E2->SetItemIndex(2);
        d.cboSetDay_E2Change(nullptr);
        EXPECT_FALSE(d.seSetDay_E2->Enabled()) << "days only with plus/minus";

        d.cbodatecondition->SetItemIndex(1);
        d.cbodateconditionChange(nullptr);
        EXPECT_TRUE(d.pnEdit->Visible());
        EXPECT_FALSE(d.pnSp->Visible());
        EXPECT_FALSE(d.seSetDay1->Enabled()) << "a new rule starts unchecked";
        d.seSetDay1Enter(nullptr);
        d.edSetDate->SetChecked(true);
        d.edSetDateClick(nullptr);
        EXPECT_TRUE(d.seSetDay1->Enabled());
        d.cboSetDay1->SetItemIndex(1);
        d.cboSetDay2->SetItemIndex(2);
        d.cboSetDay2Change(nullptr);
        ASSERT_EQ(d.SchemeDateRules().size(), 2u);
        EXPECT_TRUE(d.SchemeDateRules()[0].end.move);
        EXPECT_EQ(d.SchemeDateRules()[1].begin.anchor, 2);
    }

    std::map<std::string, std::string> Lines(const SchemeRow& row)
    {
        std::map<std::string, std::string> lines;
        std::string fields = row.fields, values = row.values;
        while (!fields.empty()) {
            std::string entry, line;
            CutToken(fields, ";", entry);
            CutToken(values, "\r\n", line);
            lines[entry] = line;
        }
        return lines;
    }

    std::string Today() { return DateToOrderedStr(1, "/", std::floor(NowAsDate())); }

    TEST_P(Schemes, SaveListRestoreRenameAndDelete)
    {
        Open();
        EXPECT_TRUE(form->pnlCondition->Visible());
        EXPECT_TRUE(Captions().empty());
        Fill(*form);
        Save("月报", GiveRules);
        EXPECT_TRUE(ErrorTexts().empty());

        // Stored under the user and program with every kind of control.
        const auto row = store->Scheme("月报", "DS", "KVSR58");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->createDate, DateToCompact(std::floor(NowAsDate())));
        auto lines = Lines(*row);
        EXPECT_EQ(lines.count("mm12.text"), 0u) << "memos are not kept";
        // Eleven conditions, then the report form's footer and sign-off (five controls each).
        EXPECT_EQ(lines.size(), 21u);
        EXPECT_EQ(lines.count("edNote1.text"), 1u);
        EXPECT_EQ(lines.count("chkSignInEPPrint.checked"), 1u);
        EXPECT_EQ(lines["sp01.style"],
            "sp_Range\003"
            "20240101\003"
            "20240229")
            << "end moved";
        EXPECT_EQ(lines["ed02.text"], "20240229") << "last day of the month";
        EXPECT_EQ(lines["ed03.text"], "USD");
        EXPECT_EQ(lines["cbo04.itemindex"], "2");
        EXPECT_EQ(lines["chk05.checked"], "True");
        EXPECT_EQ(lines["chk06.checked"], "True");
        EXPECT_EQ(lines["rdo07.checked"], "False");
        EXPECT_EQ(lines["rdo08.checked"], "True");
        EXPECT_EQ(lines["grp09.itemindex"], "1");
        EXPECT_EQ(lines["sp10.style"].substr(0, 12), "sp_Discrete\003");
        EXPECT_EQ(lines["se11.text"], "7");

        // Listed with its creation day.
        ASSERT_EQ(Captions(), (std::vector<std::string> { "月报" }));
        TListItem* item = Item("月报");
        EXPECT_EQ(item->ImageIndex(), 0);
        EXPECT_EQ(item->SubItems()->Get(0), Today());
        EXPECT_EQ(form->lstCondition->Columns()->Items(0)->Caption(), "方案名称");
        EXPECT_EQ(form->lstCondition->Columns()->Items(1)->Caption(), "创建时间");
        EXPECT_TRUE(form->ClientDataSet1->Active());
        EXPECT_EQ(form->ClientDataSet1->RecordCount(), 1);

        // Restored into every control, the moved dates shown in the user's order.
        Scramble(*form);
        Select("月报");
        form->btnOpen->Click();
        ProcessAll();
        EXPECT_EQ(form->restoredCalls, 1);
        EXPECT_EQ(form->sp01->BeginText(), "2024/01/01");
        EXPECT_EQ(form->sp01->FinalText(), "2024/02/29");
        EXPECT_EQ(form->ed02->Text(), "2024/02/29");
        EXPECT_EQ(form->ed03->Text(), "USD");
        EXPECT_EQ(form->cbo04->ItemIndex(), 2);
        EXPECT_TRUE(form->chk05->Checked());
        EXPECT_TRUE(form->chk06->Checked());
        EXPECT_TRUE(form->rdo08->Checked());
        EXPECT_FALSE(form->rdo07->Checked());
        EXPECT_EQ(form->grp09->ItemIndex(), 1);
        ASSERT_EQ(form->sp10->Rows().size(), 2u);
        EXPECT_EQ(form->sp10->Rows()[1][0], "V002");
        EXPECT_EQ(form->se11->Value(), 7);
        EXPECT_EQ(form->sp10->Style(), TSelectStyle::sp_Discrete);
        // The hooks: before every control, after every one but the selection panels.
        const auto& hooks = form->hooks;
        EXPECT_NE(std::find(hooks.begin(), hooks.end(), "after ed03=USD"), hooks.end());
        EXPECT_NE(std::find_if(hooks.begin(), hooks.end(),
                      [](const std::string& h) { return h.starts_with("before sp10="); }),
            hooks.end());
        EXPECT_EQ(std::find_if(hooks.begin(), hooks.end(),
                      [](const std::string& h) { return h.starts_with("after sp"); }),
            hooks.end());
        EXPECT_TRUE(ErrorTexts().empty());

        // Renamed in place: on the server and in the loaded rows, so it restores by its new name.
        EXPECT_EQ(Rename("月报", "二月月报"), "二月月报");
        EXPECT_FALSE(store->Scheme("月报", "DS", "KVSR58"));
        EXPECT_TRUE(store->Scheme("二月月报", "DS", "KVSR58"));
        // The keyboard's way: Ctrl+L goes to the list, Enter restores the chosen scheme.
        Scramble(*form);
        Select("二月月报");
        ShowAndActivate(*form); // the save dialog had the keyboard last
        PressKey(Qt::Key_L, Qt::ControlModifier);
        ProcessAll();
        EXPECT_EQ(form->ActiveControl(), form->lstCondition);
        PressKey(Qt::Key_Return);
        EXPECT_EQ(form->ed03->Text(), "USD");
        EXPECT_EQ(form->restoredCalls, 2);
        EXPECT_EQ(form->ActiveControl(), form->lstCondition) << "Enter did not move on";

        // Deleted after the user agrees (Del in the list asks too); "No" is the default.
        dialogs->QueueAnswer(mrNo);
        PressKey(Qt::Key_Delete);
        ASSERT_FALSE(dialogs->Messages().empty());
        EXPECT_EQ(dialogs->Messages().back().defaultButton, mbNo);
        EXPECT_TRUE(store->Scheme("二月月报", "DS", "KVSR58"));
        dialogs->QueueAnswer(mrYes);
        form->btnDelete->Click();
        const auto asked = dialogs->Messages().back();
        EXPECT_EQ(asked.text, "确实要删除此方案吗？二月月报");
        EXPECT_FALSE(store->Scheme("二月月报", "DS", "KVSR58"));
        EXPECT_TRUE(Captions().empty());
        EXPECT_TRUE(ErrorTexts().empty());
    }

    TEST_P(Schemes, EachUserSeesOnlyOwnSchemesAndTheySurviveARestart)
    {
        Open("DS");
        Fill(*form);
        Save("甲");
        Save("乙");
        EXPECT_EQ(Captions().size(), 2u);

        Open("LI");
        EXPECT_TRUE(Captions().empty()) << "another user's schemes are not listed";
        Save("甲"); // the same name is free for another user
        EXPECT_EQ(Captions(), (std::vector<std::string> { "甲" }));
        EXPECT_TRUE(ErrorTexts().empty());

        RestartServer();
        Open("DS");
        std::vector<std::string> names = Captions();
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected { "甲", "乙" };
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        Scramble(*form);
        Select("乙");
        form->btnOpen->Click();
        EXPECT_EQ(form->ed03->Text(), "USD");
        EXPECT_EQ(form->ed02->Text(), "2024/02/10") << "saved without a rule: the date itself";
    }

    TEST_P(Schemes, ASavedSchemeTakesItsPlaceInTheListWithoutListingAllAgain)
    {
        Open();
        Fill(*form);
        Save("乙");
        // Stored behind the window's back: a save that lists every scheme again would show it.
        store->SaveScheme({ "丁", "DS", "KVSR58", "20240101", "ed03.text;", "Q\r\n" }, false);
        for (const char* name : { "甲", "丙" }) {
            form->ed03->SetText(name);
            Save(name);
        }
        EXPECT_TRUE(ErrorTexts().empty());
        const std::vector<std::string> kept = Captions();
        EXPECT_EQ(std::count(kept.begin(), kept.end(), "丁"), 0) << "listed again";
        ASSERT_NE(Item("丙"), nullptr);
        EXPECT_EQ(Item("丙")->SubItems()->Get(0), Today());
        // In the order a reading of the list gives, and restored from what the list holds.
        Scramble(*form);
        Select("甲");
        form->btnOpen->Click();
        ProcessAll();
        EXPECT_EQ(form->ed03->Text(), "甲");
        ASSERT_TRUE(form->LoadSchemeList());
        std::vector<std::string> read = Captions();
        read.erase(std::find(read.begin(), read.end(), "丁"));
        EXPECT_EQ(kept, read);
    }

    INSTANTIATE_TEST_SUITE_P(Server, Schemes,
        ::testing::Values(TServerPlace::InProcess, TServerPlace::OverSocket), PlaceName);

    // The refusals and failures, in this process.
    using SchemeCases = SchemeFixture;

    TEST_P(SchemeCases, RenamingKeepsTheNameTheUserCannotHave)
    {
        Open();
        Fill(*form);
        Save("周报");
        Save("日报");
        struct Case {
            std::string to;
            std::string error; // empty: accepted
        } cases[] = {
            { "   ", "方案名不可空白!" },
            { std::string("一二三四五六七八九十") + "一", "方案名长度不可大于20!" }, // 22 bytes
            { "abcdefghij0123456789X", "方案名长度不可大于20!" }, // 21 bytes
            { "日报", "此方案名称已经存在！" },
            { "一二三四五六七八九十", "" }, // ten Chinese characters: twenty bytes
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.to);
            dialogs->Clear();
            const std::string from = Item("周报") ? "周报" : "一二三四五六七八九十";
            const std::string result = Rename(from, c.to);
            if (c.error.empty()) {
                EXPECT_EQ(result, c.to);
                EXPECT_TRUE(ErrorTexts().empty());
                EXPECT_TRUE(store->Scheme(c.to, "DS", "KVSR58"));
            } else {
                EXPECT_EQ(result, from) << "the caption stays";
                EXPECT_EQ(ErrorTexts(), (std::vector<std::string> { c.error }));
                EXPECT_TRUE(store->Scheme(from, "DS", "KVSR58"));
            }
        }
        // Renaming to itself changes nothing and asks nothing.
        dialogs->Clear();
        EXPECT_EQ(Rename("日报", "日报"), "日报");
        EXPECT_TRUE(dialogs->Records().empty());
    }

    TEST_P(SchemeCases, FailedRenamesAndDeletesShowTheServersReason)
    {
        Open();
        Fill(*form);
        Save("周报");
        store->DeleteScheme("周报", "DS", "KVSR58"); // gone behind the window's back
        EXPECT_EQ(Rename("周报", "旬报"), "周报");
        EXPECT_EQ(
            ErrorTexts(), (std::vector<std::string> { "更改方案名失败!", "方案不存在：周报" }));

        dialogs->Clear();
        Select("周报");
        dialogs->QueueAnswer(mrYes);
        form->btnDelete->Click(); // the error is caught at the button and shown
        EXPECT_EQ(ErrorTexts(), (std::vector<std::string> { "方案不存在：周报" }));
        EXPECT_EQ(Captions(), (std::vector<std::string> { "周报" })) << "not reloaded";
    }

    TEST_P(SchemeCases, AFailedFieldCheckStopsTheSaveSilently)
    {
        Open();
        Fill(*form);
        form->ed02->SetFocus();
        ProcessAll();
        form->ed02->SetText("2024/13/45");
        bool asked = false;
        dialogs->QueueForm([&asked](TCustomForm& f) {
            asked = true;
            f.SetModalResult(mrCancel);
        });
        form->btnInsert->Click();
        ProcessAll();
        EXPECT_TRUE(form->CheckFailed());
        EXPECT_FALSE(asked) << "no save dialog";
        EXPECT_TRUE(Captions().empty());
    }

    TEST_P(SchemeCases, TheSaveDialogRefusesAndAsksBeforeReplacing)
    {
        Open();
        Fill(*form);
        // A name typed past the server's 20 bytes is cut back as it is typed (whole characters,
        // a Chinese one takes two bytes), and the dialog says the limit in characters.
        const struct {
            const char* typed;
            const char* kept;
        } cuts[] = {
            { "一二三四五六七八九十一", "一二三四五六七八九十" },
            { "ABCDEFGHIJKLMNOPQRSTUV", "ABCDEFGHIJKLMNOPQRST" },
            { "月报A一二三四五六七八九", "月报A一二三四五六七" },
            { "周报", "周报" },
        };
        for (const auto& c : cuts) {
            SCOPED_TRACE(c.typed);
            std::string kept, limit;
            Save(c.typed, [&](TfrmGeneCondition& d) {
                kept = d.edConName->Text();
                limit = d.lblNameLimit->Caption();
                d.btnCancel->Click();
            });
            EXPECT_EQ(kept, c.kept);
            EXPECT_NE(limit.find("10"), std::string::npos) << limit;
        }

        // A blank name keeps the dialog open with the focus in the name.
        for (const auto& [name, error] :
            std::vector<std::pair<std::string, std::string>> { { "  ", "方案名不可空白!" } }) {
            SCOPED_TRACE(name);
            dialogs->Clear();
            bool stayed = false;
            Save(name, [&stayed](TfrmGeneCondition& d) {
                d.btnOk->Click();
                stayed = d.ModalResult() == mrNone && d.ActiveControl() == d.edConName;
                d.btnCancel->Click();
            });
            EXPECT_TRUE(stayed);
            EXPECT_EQ(ErrorTexts(), (std::vector<std::string> { error }));
            EXPECT_TRUE(Captions().empty());
        }

        // Enter moves on to the next control instead of confirming.
        Save("周报", [](TfrmGeneCondition& d) {
            d.edConName->SetFocus();
            ProcessAll();
            TKeyChar enter = 13;
            d.FormKeyPress(nullptr, enter);
            EXPECT_NE(d.ActiveControl(), d.edConName);
            EXPECT_EQ(d.ModalResult(), mrNone);
        });
        ASSERT_TRUE(store->Scheme("周报", "DS", "KVSR58"));
        form->ed03->SetText("EUR");

        // An existing name: Cancel keeps the dialog open in the name, OK replaces.
        dialogs->Clear();
        dialogs->QueueAnswer(mrCancel);
        dialogs->QueueAnswer(mrOk);
        bool stayed = false;
        Save("周报", [&stayed](TfrmGeneCondition& d) {
            d.btnOk->Click();
            stayed = d.ModalResult() == mrNone && d.ActiveControl() == d.edConName;
            EXPECT_FALSE(d.ReplaceFlag());
            d.btnOk->Click(); // and now agrees
            EXPECT_TRUE(d.ReplaceFlag());
        });
        EXPECT_TRUE(stayed);
        ASSERT_EQ(dialogs->Messages().size(), 2u);
        EXPECT_EQ(
            Trim(dialogs->Messages()[0].text), "此方案名已存在！是否将原来的方案替换为此方案?");
        // Replacing loses the old scheme: Cancel is the default, and the buttons speak Chinese.
        EXPECT_EQ(dialogs->Messages()[0].defaultButton, mbCancel);
        EXPECT_EQ(dialogs->Messages()[0].buttonCaptions.at(mbOK), "确定");
        EXPECT_EQ(Lines(*store->Scheme("周报", "DS", "KVSR58"))["ed03.text"], "EUR");
        EXPECT_TRUE(ErrorTexts().empty());

        // Cancelled: nothing is saved.
        Save("旬报", [](TfrmGeneCondition& d) { d.btnCancel->Click(); });
        EXPECT_FALSE(store->Scheme("旬报", "DS", "KVSR58"));
    }

    TEST_P(SchemeCases, AFailedSaveSaysWhyAndTheListIsReloaded)
    {
        // This window's validator does not see the server's table, so the dialog takes an
        // existing name for a new one and the server refuses to overwrite it.
        Open();
        Fill(*form);
        Save("周报");
        store->SaveScheme({ "季报", "DS", "KVSR58", "20240101", "ed03.text;", "Q\r\n" }, false);
        form->SetHostObject(Variant(Installation::Get().Host()));
        dialogs->Clear();
        HostOptions blind = Installation::Get().Options();
        Close();
        host = Variant(CreateHostObject(blind));
        Open();
        Save("周报");
        EXPECT_EQ(ErrorTexts(), (std::vector<std::string> { "此方案名已存在！" }));
        std::vector<std::string> names = Captions();
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected { "周报", "季报" };
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << "reloaded, with the scheme stored meanwhile";
    }

    TEST_P(SchemeCases, RestoringGoesOnPastWhatItCannotApply)
    {
        Open();
        struct Case {
            const char* why;
            std::string fields;
            std::string values;
            bool ok;
            std::function<void(TfrmKvsSchemes&)> check;
        } cases[] = {
            { "an unknown property kind is skipped",
                "ed03.font;ed03.text;gone.text;cbo04.itemindex;", "x\r\nUSD\r\ny\r\n1\r\n", true,
                [](TfrmKvsSchemes& f) {
                    EXPECT_EQ(f.ed03->Text(), "USD");
                    EXPECT_EQ(f.cbo04->ItemIndex(), 1);
                } },
            { "fewer lines than entries", "ed03.text;se11.text;cbo04.itemindex;", "USD\r\n", false,
                [](TfrmKvsSchemes& f) {
                    EXPECT_EQ(f.ed03->Text(), "USD");
                    EXPECT_EQ(f.se11->Text(), "") << "an empty line";
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            store->SaveScheme({ "方案", "DS", "KVSR58", "20240101", c.fields, c.values }, true);
            ASSERT_TRUE(form->LoadSchemeList());
            Scramble(*form);
            form->MessageLog().Clear();
            dialogs->Clear();
            Select("方案");
            form->btnOpen->Click();
            c.check(*form);
            const bool failed = form->MessageCodeLog().find("R;200235") != std::string::npos;
            EXPECT_EQ(failed, !c.ok) << form->MessageCodeLog();
        }
    }

    TEST_P(SchemeCases, TheListViewsAndThePopup)
    {
        Open();
        Fill(*form);
        Save("周报");
        const TViewStyle steps[] = { TViewStyle::vsSmallIcon, TViewStyle::vsList,
            TViewStyle::vsReport, TViewStyle::vsIcon, TViewStyle::vsSmallIcon };
        for (int i = 0; i < 5; ++i) {
            form->ToolButton1->Click();
            EXPECT_EQ(form->lstCondition->ViewStyle(), steps[i]) << i;
            EXPECT_TRUE(form->mnList->Items()->Items((i + 1) % 4)->Checked()) << i;
        }
        // A reload keeps the view the user chose.
        ASSERT_TRUE(form->LoadSchemeList());
        EXPECT_EQ(form->lstCondition->ViewStyle(), TViewStyle::vsSmallIcon);

        form->lstCondition->SetSelected(nullptr);
        form->muOperation->OnPopup(form->muOperation);
        EXPECT_FALSE(form->muOperation->Items()->Items(0)->Enabled());
        Select("周报");
        form->muOperation->OnPopup(form->muOperation);
        EXPECT_TRUE(form->muOperation->Items()->Items(1)->Enabled());
        // Nothing chosen: opening says so, deleting does nothing.
        form->lstCondition->SetSelected(nullptr);
        dialogs->Clear();
        form->btnOpen->Click();
        form->btnDelete->Click();
        EXPECT_EQ(form->restoredCalls, 0);
        ASSERT_EQ(dialogs->Messages().size(), 1u);
        EXPECT_EQ(dialogs->Messages()[0].text, "请先在方案列表中选择一个方案。");
        EXPECT_TRUE(store->Scheme("周报", "DS", "KVSR58"));
    }

    // Drawn and saved for people to look at: <build>/screenshots/scheme_pane.png (three schemes in
    // the details view) and scheme_dialog.png (the save dialog with a range's rule).
    TEST_P(SchemeCases, PicturesOfThePaneAndTheSaveDialog)
    {
        Open();
        Fill(*form);
        QDir dir(QCoreApplication::applicationDirPath());
        dir.mkpath("../screenshots");
        bool dialogSaved = false;
        Save("一月进货", [&](TfrmGeneCondition& d) {
            d.spDate_E->SetChecked(true);
            d.spDate_EClick(nullptr);
            d.cboSetDay_E1->SetItemIndex(1);
            d.cboSetDay_E2->SetItemIndex(2);
            d.cboSetDay_E2Change(nullptr);
            ProcessAll();
            dialogSaved
                = d.Handle()->grab().save(dir.absoluteFilePath("../screenshots/scheme_dialog.png"));
        });
        Save("二月退货");
        Save("全年汇总");
        EXPECT_TRUE(dialogSaved);
        form->ViewReportExecute(nullptr);
        Select("二月退货");
        ProcessAll();
        EXPECT_EQ(Captions().size(), 3u);
        EXPECT_TRUE(
            form->Handle()->grab().save(dir.absoluteFilePath("../screenshots/scheme_pane.png")));
    }

    INSTANTIATE_TEST_SUITE_P(
        Server, SchemeCases, ::testing::Values(TServerPlace::InProcess), PlaceName);

} // namespace
} // namespace zrv::test
