// The request inspector on the module's window: what it shows is what the confirmation sends
// (as the application server in this process stores it), it sends nothing itself, and a request
// the window refuses shows no inspector. The clock reads Wednesday 2024-05-08 09:00.

#include "ReportTestSupport.h"

#include "forms/options/RequestInspector.h"
#include "forms/options/RequestJson.h"
#include "platform/Clock.h"
#include "platform/components/BitBtn.h"
#include "platform/components/CheckBox.h"
#include "platform/components/Clipboard.h"
#include "platform/components/Memo.h"
#include "platform/components/Menus.h"

#include <algorithm>

namespace zrv::test {
namespace {

    // Fixture that fixes the clock and, whenever a TfrmRequestInspector comes up, records what it
    // shows: it counts the showing, keeps its JSON, clicks copy after emptying the clipboard, and
    // keeps the memo's lines for Line to search. Tests read shown, json, copied and lines after
    // ProcessAll has let the dialog appear.
    struct Inspector : ReportFixture {
        void SetUp() override
        {
            ReportFixture::SetUp();
            // The clock is set after the base SetUp, so the window each test opens sees 2024-05-08
            // 09:00; that is why the generation time line is expected to read 08-05-2024 09:00:00.
            clock = std::make_unique<TScopedClock>(FixedClock(LocalClockTime(2024, 5, 8, 9, 0, 0)));
            dialogs->OnForm("TfrmRequestInspector", [this](TCustomForm& f) {
                auto& inspector = dynamic_cast<TfrmRequestInspector&>(f);
                ++shown;
                json = inspector.Json();
                // Clearing the clipboard first means copied can equal json only if btnCopy wrote
                // it; a value left from an earlier showing cannot pass.
                SetClipboardText("");
                inspector.btnCopy->Click();
                copied = ClipboardText();
                // Cleared on each showing, so lines hold only the latest inspector's memo; the
                // first test reads Line after its loop and so sees the repeating job's inspector.
                lines.clear();
                for (int i = 0; i < inspector.meRequest->Lines()->Count(); ++i)
                    lines.push_back(inspector.meRequest->Lines()->Get(i));
            });
        }
        void TearDown() override
        {
            ReportFixture::TearDown();
            clock.reset();
            // Removes the date settings that ConditionsReadInTheUsersDateOrder writes with INSERT
            // OR REPLACE, so later tests open the window without them.
            DemoSql("DELETE FROM SYSSET WHERE COMPANY = 'DEMO' AND NAME IN ('Sys001', 'Sys002');");
        }
        void PressInspectKey()
        {
            PressKey(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
            ProcessAll();
        }
        void PressPeriod()
        {
            // Down is flipped before Click so the click handler sees the new state; calling this
            // twice turns the period setting back off.
            form->btnPeriod->SetDown(!form->btnPeriod->Down());
            form->btnPeriod->Click();
            ProcessAll();
        }
        // Returns the text after "label: " on the first memo line that starts with it; rfind at
        // position 0 only tests the prefix. For "周期: 每 2 周, 星期一", Line("周期") gives "每 2 周, 星期一". A
        // missing label yields a text naming it, so a failing check shows which line was absent.
        std::string Line(const std::string& label) const
        {
            for (const std::string& l : lines)
                if (l.rfind(label + ": ", 0) == 0)
                    return l.substr(label.size() + 2);
            return "(no line " + label + ")";
        }

        std::unique_ptr<TScopedClock> clock;
        int shown = 0;
        std::string json;
        std::string copied; // what "copy as JSON" put on the clipboard
        std::vector<std::string> lines;
    };

    // Each case checks that the key and the button show the same JSON, that inspecting queues no
    // job and leaves RequestArray and ResultCode as they were, and that miOKNoExit then queues
    // exactly one job whose request serialises to that same JSON.
    TEST_F(Inspector, ShowsExactlyWhatTheConfirmationSendsAndSendsNothing)
    {
        const struct Case {
            const char* name;
            std::function<void(Inspector&)> set;
        } cases[] = {
            { "job queue", [](Inspector&) {} },
            { "every 2 weeks on Monday",
                [](Inspector& t) {
                    t.PressPeriod();
                    t.form->rdoEveryWeek->SetChecked(true);
                    t.form->meWeek->SetText("2");
                    t.form->cboDayofWeek->SelectByUser(1);
                    t.form->meCycleRang_2->SetText("5");
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            shown = 0;
            Open();
            form->sp01->SetBeginText("S001");
            // A quoted supplier number here and a backslash and quotes in edNote1 put escaping
            // into the JSON that is compared.
            form->sp01->SetFinalText("供应商\"甲\"");
            // The date range is typed backwards.
            form->sp06->SetBeginText("2000/06/30");
            form->sp06->SetFinalText("2000/06/01");
            form->chk09->SetChecked(true);
            form->edNote1->SetText("第一行 \\ \"引号\"");
            form->edPrintDate->SetText("2024/05/06");
            c.set(*this);
            const auto jobs = store->JobIds();
            const Variant before = form->RequestArray();

            PressInspectKey();
            ASSERT_EQ(shown, 1) << form->MessageCodeLog();
            // Kept because the button's showing overwrites json.
            const std::string byKey = json;
            EXPECT_EQ(copied, json);
            form->btnInspect->Click();
            ProcessAll();
            ASSERT_EQ(shown, 2);
            EXPECT_EQ(json, byKey) << "the button shows what the key shows";
            EXPECT_EQ(store->JobIds(), jobs) << "nothing was sent";
            EXPECT_EQ(form->RequestArray(), before) << "the window keeps the request it had";
            EXPECT_EQ(form->ResultCode(), 0);
            EXPECT_TRUE(Errors().empty()) << Errors().front();

            form->miOKNoExit->Click();
            ProcessAll();
            auto after = store->JobIds();
            ASSERT_EQ(after.size(), jobs.size() + 1);
            // The new one: jobs that earlier tests left on the real clock sort after it.
            const auto added = std::find_if(after.begin(), after.end(), [&](const auto& id) {
                return std::find(jobs.begin(), jobs.end(), id) == jobs.end();
            });
            ASSERT_NE(added, after.end());
            const auto job = store->Job(*added);
            ASSERT_TRUE(job);
            // The stored request must serialise to exactly what the key showed, so the inspector
            // shows the request the confirmation sent.
            EXPECT_EQ(RequestToJson(job->request), byKey);
            // Nulling form lets the next case's Open build a fresh window.
            form->Free();
            form = nullptr;
        }
        // What the repeating job's inspector said in words.
        EXPECT_EQ(Line("周期"), "每 2 周, 星期一");
        EXPECT_EQ(Line("结束"), "反复 5 次后退出");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[变动日期规则]"), 1);
    }

    TEST_F(Inspector, ConditionsReadInTheUsersDateOrder)
    {
        // With these settings every date the inspector shows is expected in the form 08-05-2024,
        // and the backwards range typed below comes back ordered, as 01-06-2000 ~ 30-06-2000.
        DemoSql("INSERT OR REPLACE INTO SYSSET VALUES ('DEMO', 'Sys001', '3'), "
                "('DEMO', 'Sys002', '-');");
        Open();
        form->sp01->SetBeginText("S001");
        form->sp01->SetFinalText("S003");
        form->sp06->SetBeginText("30-06-2000");
        form->sp06->SetFinalText("01-06-2000");
        form->chk09->SetChecked(true);
        form->cbo05->SelectByUser(0);
        form->edPrintDate->SetText("06-05-2024");
        form->btnInspect->Click();
        ProcessAll();
        ASSERT_EQ(shown, 1) << form->MessageCodeLog();
        EXPECT_EQ(lines.front(), "[环境设置]");
        EXPECT_EQ(Line("程序代号"), "KVSR58");
        EXPECT_EQ(Line("生成方式"), "放入工作队列");
        EXPECT_EQ(Line("生成时间"), "08-05-2024 09:00:00");
        EXPECT_EQ(Line("选择供应商编号"), "S001 ~ S003");
        EXPECT_EQ(Line("类别"), "(无)") << "sp03 always sends a list";
        EXPECT_EQ(Line("选择进/退打印"), "进货 (1)");
        EXPECT_EQ(Line("选择收/退日期"), "01-06-2000 ~ 30-06-2000");
        EXPECT_EQ(Line("供应商不同自动分页"), "是");
        EXPECT_EQ(Line("打印单价金额"), "是");
        EXPECT_EQ(Line("只打印存货管理"), "否");
        EXPECT_EQ(Line("制表日期"), "06-05-2024");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[周期性设置]"), 0);
    }

    // For each bad date with rdoExceptTime checked, the inspect key must open no inspector, must
    // leave the window's message code in its log, and must queue no job.
    TEST_F(Inspector, ARefusedRequestShowsNoInspectorButTheWindowsMessage)
    {
        const struct Case {
            const char* name;
            const char* date;
            const char* code;
        } cases[] = {
            { "a required date left empty", "", "E;000037" },
            { "a date that is no date", "2024/13/45", "E;000005;" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Open();
            form->rdoExceptTime->SetChecked(true);
            form->edDate->SetText(c.date);
            const auto jobs = store->JobIds();
            PressInspectKey();
            EXPECT_EQ(shown, 0);
            // The code only has to appear somewhere in the log, not be its whole text.
            EXPECT_NE(form->MessageCodeLog().find(c.code), std::string::npos)
                << form->MessageCodeLog();
            EXPECT_EQ(store->JobIds(), jobs);
            form->Free();
            form = nullptr;
        }
    }

    TEST_F(Inspector, TheWindowsOtherKeysStayAsTheyWere)
    {
        Open();
        const size_t records = dialogs->Records().size();
        PressKey(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
        ProcessAll();
        EXPECT_GT(dialogs->Records().size(), records) << "Ctrl+Alt+V shows the module's properties";
        PressKey(Qt::Key_I, Qt::ControlModifier);
        PressKey(Qt::Key_I, Qt::ShiftModifier);
        ProcessAll();
        EXPECT_EQ(shown, 0) << "only Ctrl+Shift+I opens the inspector";
        ASSERT_TRUE(form->btnInspect);
        EXPECT_FALSE(form->btnInspect->Hint().empty());
        EXPECT_EQ(form->btnInspect->Parent(), form->tsOption2);
        // Below the system page's own groups, which keep their places.
        EXPECT_EQ(form->grpSignIn->Top(), 256);
        // The button's top may not be above the bottom edge of grpSignIn.
        EXPECT_GE(form->btnInspect->Top(), form->grpSignIn->Top() + form->grpSignIn->Height());
    }

} // namespace
} // namespace zrv::test
