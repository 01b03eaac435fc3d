// The base form's own life: opening with a context, its identity and caption, pages and focus,
// the keys every module window shares, run parameters and the control-list check, rights, and
// the base parts of a run request.

#include "BaseGeneTestSupport.h"

#include "forms/base/ServerCalls.h"
#include "platform/components/Application.h"
#include "platform/components/Button.h"
#include "platform/components/Label.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/SpeedButton.h"

#include <QApplication>
#include <QWidget>

using namespace zrv;
using namespace zrv::test;

namespace {

using Strings = std::vector<std::string>;

struct BaseGene : ProbeFixture { };

// An empty subclass of ProbeFixture, so the tests below share its setup and helpers under their
// own suite name.
TEST_F(BaseGene, OpensWithItsIdentityAndStaysHidden)
{
    Open();
    ASSERT_TRUE(opened) << form->MessageTextLog();
    // If a dialog appeared while opening, the first message text is streamed into the failure
    // output to show what was reported.
    EXPECT_TRUE(dialogs->Records().empty()) << MessageTexts().front();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(form->Name(), "frmKvsProbe");
    EXPECT_EQ(form->ModuleVersion(), "890619");
    EXPECT_EQ(form->UserID(), "DS");
    EXPECT_EQ(form->CompanyID(), "DEMO");
    EXPECT_EQ(form->DbName(), "DEMO");
    EXPECT_EQ(form->HostWindow(), 0u);
    EXPECT_EQ(form->ModuleID(), "KVSR58");
    EXPECT_EQ(form->ServerProgID(), "KVSR58S.Class1");
    EXPECT_EQ(form->ProgramTitle(), "进退货明细表(依供应商)");
    EXPECT_EQ(form->CompanyName(), "华东示范贸易股份有限公司");
    EXPECT_TRUE(form->RequestIn936());
    EXPECT_EQ(form->VersionType(), 9);
    EXPECT_EQ(form->ProductID(), 1);
    EXPECT_EQ(form->ModuleKind(), "R");
    EXPECT_EQ(form->HeaderSize(), 9);
    EXPECT_EQ(form->ConditionBase(), 1);
    EXPECT_EQ(form->ConditionCount(), 1);
    EXPECT_EQ(form->DateFields(), "edPrintDate");
    // InfoArray holds user, company, module and title, in that order, as wide strings, so a change
    // to any of those getters or to their order shows up here.
    EXPECT_EQ(form->InfoArray(),
        Variant::ArrayOf({ Variant::Wide("DS"), Variant::Wide("DEMO"), Variant::Wide("KVSR58"),
            Variant::Wide("进退货明细表(依供应商)") }));

    // A second context is refused; the window keeps the first.
    Variant other = Context();
    // The copy differs from the first context in one element only. After the refusal, CompanyID
    // must still read DEMO, which shows the first context was kept.
    other[1] = Variant("TW01");
    EXPECT_FALSE(form->OpenWithContext(other));
    EXPECT_EQ(form->CompanyID(), "DEMO");
}

TEST_F(BaseGene, StartsOnItsOwnWhenItIsNotALibrary)
{
    // A program of its own opens with the built-in test context, which is short; it says so
    // before it has created its host object by name, so the message is the placeholder.
    RegisterHostStandIn(Installation::Get().Options());
    Create("KVSR58C");
    UnregisterHostStandIn();
    ASSERT_TRUE(Alive());
    EXPECT_EQ(form->UserID(), "796");
    EXPECT_EQ(form->CompanyID(), "KMTest60");
    EXPECT_EQ(form->ModuleID(), "KVSR58");
    // Even with the short context, the host object is still created as a dispatch object, and the
    // identity comes from the built-in test context.
    EXPECT_EQ(form->HostObject().Type(), varDispatch);
    EXPECT_NE(form->Caption().find("[您现在运行的是Exe版本!]"), std::string::npos);
    // Exactly one message is shown. Its text is the placeholder GetMessageText returns when a
    // template cannot be read, because no host object existed to answer yet.
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, "Can not Get Message\rType= E, ID= 000038 ");
    // The window is gone only after queued events run, so ProcessAll must come before the Alive
    // check.
    ProcessAll();
    EXPECT_FALSE(Alive());
}

// Only the product ID differs between the two cases. Product 5 adds an edition suffix to the title
// before the company bracket, and product 1 adds nothing.
TEST_F(BaseGene, CaptionRules)
{
    struct Case {
        const char* name;
        int productId;
        const char* path;
        const char* caption;
    };
    const Case cases[] = {
        { "standard edition", 1, "KVSR58C.so", "进退货明细表(依供应商)[华东示范贸易股份有限公司]" },
        { "public edition", 5, "KVSR58C.so",
            "进退货明细表(依供应商)-普及版[华东示范贸易股份有限公司]" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is replaced before each Open, so each fresh form reads the edition of its own
        // case.
        host = Variant(Installation::Get().Host(c.productId));
        Open();
        ASSERT_TRUE(opened);
        // The caption is compared only after ShowForm.
        form->ShowForm();
        EXPECT_EQ(form->Caption(), c.caption);
        // Free between cases, so the next Open builds a new form instead of offering a second
        // context to an opened one.
        Free();
    }

    // The title of a window that is not a library says so. (An opened window takes no second
    // context, so the new path changes nothing else.)
    Open();
    ASSERT_TRUE(opened);
    // The caption is the title followed directly by the company name in brackets.
    form->SetCaptionTitle("标题");
    EXPECT_EQ(form->Caption(), "标题[华东示范贸易股份有限公司]");
    // An English title stands apart from the bracket.
    form->SetCaptionTitle("Receipts by Supplier");
    EXPECT_EQ(form->Caption(), "Receipts by Supplier [华东示范贸易股份有限公司]");
    // The path has no library suffix, so the window now counts as a program of its own. CompanyID
    // is checked to show that setting the path reopened nothing.
    form->SetModulePath("/opt/zrv/KVSR58C");
    EXPECT_EQ(form->CompanyID(), "DEMO");
    form->SetCaptionTitle("标题");
    // The marker goes into ProgramTitle itself, so the caption reads title, then marker, then
    // company bracket.
    EXPECT_EQ(form->ProgramTitle(), "标题[您现在运行的是Exe版本!]");
    EXPECT_EQ(form->Caption(), "标题[您现在运行的是Exe版本!][华东示范贸易股份有限公司]");
}

TEST_F(BaseGene, ConditionCountKeepsRoomForTheBaseConditions)
{
    struct Case {
        int base, count, n, expected;
    };
    // Worked cases: with base 1 and an earlier count of 1, setting 12 reads 13. With base 1 and an
    // earlier count of 5, setting 3 reads 3. With base 1 and count 0, setting 0 reads 1. With base
    // 0, the value is read back exactly as set.
    const Case cases[] = { { 1, 0, 0, 1 }, { 1, 1, 12, 13 }, { 1, 5, 3, 3 }, { 0, 0, 4, 4 } };
    Create();
    for (const Case& c : cases) {
        form->SetConditionBase(0); // adds nothing: the count is taken as it is
        form->SetConditionCount(c.count);
        form->SetConditionBase(c.base);
        form->SetConditionCount(c.n);
        EXPECT_EQ(form->ConditionCount(), c.expected) << c.base << " " << c.count << " " << c.n;
    }
}

TEST_F(BaseGene, ShowingFocusesTheFirstEnabledControlOfTheFirstPage)
{
    Open();
    ASSERT_TRUE(opened);
    // Page 2 is made active before showing, so the test proves that showing returns to page 0.
    form->ed01->SetEnabled(false); // tab order 0 is skipped, 1 takes the focus
    form->pgOption->SetActivePageIndex(2);
    ShowAndActivate(*form);
    EXPECT_EQ(form->pgOption->ActivePageIndex(), 0);
    EXPECT_EQ(form->ActiveControl(), form->ed02);
    // Qt's own focus widget is checked as well, so the focus reached the native widget and not
    // only the form's ActiveControl field.
    EXPECT_EQ(QApplication::focusWidget(), form->ed02->Handle());
}

// Entering the second page the first time places the date label, edit and button. Leaving and
// re-entering after a user move must keep the moved position.
TEST_F(BaseGene, TheSystemPageIsArrangedOnce)
{
    Open();
    ShowAndActivate(*form);
    form->pgOption->ChangePageByUser(form->tsOption2);
    EXPECT_TRUE(form->SystemPageArranged());
    EXPECT_EQ(form->lblToday->Left(), 8);
    EXPECT_EQ(form->lblToday->Top(), 12);
    // The edit spans 60 plus 85, so its right end is at 145, the value the button check below
    // builds on.
    EXPECT_EQ(form->edPrintDate->BoundsRect(), Bounds(60, 8, 85, form->edPrintDate->Height()));
    // The lookup button sits at the right end of its edit, the button's gap apart.
    EXPECT_EQ(form->btnPrintDate->Left(), 145 + form->btnPrintDate->Gap());
    EXPECT_EQ(form->tsOption2->Font()->Size(), 9);
    // Moving the edit to 100 and then switching pages away and back must not reset it, which
    // proves the arrangement ran only once.
    form->edPrintDate->SetLeft(100);
    form->pgOption->ChangePageByUser(form->tsOption1);
    form->pgOption->ChangePageByUser(form->tsOption2);
    EXPECT_EQ(form->edPrintDate->Left(), 100);
}

// Each Keys test starts with the form opened, shown and focused on ed01. A fatal failure in SetUp
// makes gtest skip the test body.
struct Keys : ProbeFixture {
    void SetUp() override
    {
        ProbeFixture::SetUp();
        Open();
        ASSERT_TRUE(opened);
        ShowAndActivate(*form);
        ASSERT_EQ(form->ActiveControl(), form->ed01);
    }
};

TEST_F(Keys, PageKeysMoveBetweenPages)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int page;
    };
    // Sequence traced from page 0: Ctrl+Tab goes to 1, Ctrl+PageDown to 2, Ctrl+PageDown wraps to
    // 0, Ctrl+Shift+Backtab goes back to 2, and Ctrl+PageUp to 1. PageDown without Ctrl leaves
    // page 1 unchanged.
    const Case cases[] = {
        { Qt::Key_Tab, Qt::ControlModifier, 1 },
        { Qt::Key_PageDown, Qt::ControlModifier, 2 },
        { Qt::Key_PageDown, Qt::ControlModifier, 0 }, // round again
        { Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2 },
        { Qt::Key_PageUp, Qt::ControlModifier, 1 },
        { Qt::Key_PageDown, Qt::NoModifier, 1 },
    };
    for (const Case& c : cases) {
        PressKey(c.key, c.mods);
        EXPECT_EQ(form->pgOption->ActivePageIndex(), c.page) << c.key;
    }
    // A page that is entered focuses its first control.
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->ActiveControl(), form->ed31);
}

TEST_F(Keys, LeavingAPageRunsTheExitCheckQuietly)
{
    bool quietDuringCheck = false;
    // The exit handler records whether messages are quiet while the check runs, then reports
    // failure through SetCheckFailed.
    form->ed01->OnExit = TNotifyEvent([&](TObject*) {
        quietDuringCheck = form->QuietMessages();
        form->SetCheckFailed(true);
    });
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->pgOption->ActivePageIndex(), 0) << "the failed check keeps the page";
    EXPECT_TRUE(quietDuringCheck);
    // Quiet mode holds only during the check and is off again once the page change is refused.
    EXPECT_FALSE(form->QuietMessages());

    // With a passing check, the same key now leaves page 0.
    form->ed01->OnExit = TNotifyEvent([&](TObject*) { form->SetCheckFailed(false); });
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form->pgOption->ActivePageIndex(), 1);
}

TEST_F(Keys, FunctionKeysAskForHelpAndLookups)
{
    PressKey(Qt::Key_F1);
    using Calls = std::vector<std::pair<std::string, std::string>>;
    // F1 makes exactly one help call, with this pair of arguments.
    EXPECT_EQ(Installation::Get().helpCalls, (Calls { { "KVS", "12580000" } }));

    form->ed02->SetFocus();
    PressKey(Qt::Key_F2);
    // WM_F2CONTROL carries the control pointer in its last argument. The log records F2 for the
    // focused ed02 and for the passed ed31.
    form->Perform(WM_F2CONTROL, 0, reinterpret_cast<intptr_t>(form->ed31));
    form->Perform(WM_F2CONTROL, 0, 12345); // not a control: ignored
    EXPECT_EQ(form->log, (Strings { "F2 ed02", "F2 ed31" }));
}

TEST_F(Keys, CtrlAltVShowsTheModuleFile)
{
    PressKey(Qt::Key_V, Qt::ControlModifier);
    PressKey(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(dialogs->Messages().empty()) << "only exactly Ctrl+Alt";
    // Of the three presses, only Ctrl+Alt with no other modifier shows the information message.
    PressKey(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    const auto r = dialogs->Messages()[0];
    EXPECT_EQ(r.type, TMsgDlgType::mtInformation);
    // The message text must contain the module path and the same version string that ModuleVersion
    // returned in the first test.
    EXPECT_NE(r.text.find(form->ModulePath()), std::string::npos);
    EXPECT_NE(r.text.find("890619"), std::string::npos);
}

TEST_F(Keys, EscClosesTheWindow)
{
    PressKey(Qt::Key_Escape);
    // The close finishes only after queued events are processed.
    ProcessAll();
    EXPECT_FALSE(Alive());
}

TEST_F(Keys, EnterMovesOnOrToTheNextPage)
{
    // Enter moves along the tab order: ed01, then ed02, then mm03, then cbo04.
    PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form->ActiveControl(), form->ed02);
    PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form->ActiveControl(), form->mm03);

    // The first two lines of a memo take the line break; the third moves on.
    PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form->ActiveControl(), form->mm03);
    EXPECT_EQ(form->mm03->CaretPos().Y, 2);
    PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form->ActiveControl(), form->cbo04);
    EXPECT_EQ(form->mm03->Text(), "\r\n\r\n");

    // A control that ends its page moves to the next page; on the last page Enter stays.
    form->SetPageEndControls({ form->chk05, form->ed31 });
    form->chk05->SetFocus();
    PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form->pgOption->ActivePageIndex(), 1);
    form->pgOption->ChangePageByUser(form->tsOption3);
    ASSERT_EQ(form->ActiveControl(), form->ed31);
    PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(form->pgOption->ActivePageIndex(), 2);
    EXPECT_EQ(form->ActiveControl(), form->ed31);
}

// Run parameters as the controller delivers them: [flag, X], X = [mode, [is control list,
// payload]].
Variant Params(const Variant& x) { return Variant::ArrayOf({ Variant(true), x }); }
// Builds [items, values]: each item is a pair of an empty string and a control name, and each
// value is "v". The two arrays are always the same length.
Variant ControlList(const Strings& names)
{
    std::vector<Variant> items, values;
    for (const std::string& n : names) {
        items.push_back(Variant::ArrayOf({ Variant(""), Variant(n) }));
        values.push_back(Variant("v"));
    }
    return Variant::ArrayOf({ Variant::ArrayOf(items), Variant::ArrayOf(values) });
}
// Wraps the payload as [mode, [controls flag, payload]], the X that Params puts behind the flag.
Variant RunParams(int mode, bool controls, const Variant& payload)
{
    return Variant::ArrayOf({ Variant(mode), Variant::ArrayOf({ Variant(controls), payload }) });
}

TEST_F(BaseGene, RunParameterModes)
{
    const Variant good = ControlList({ "ed01", "cbo04", "chk05", "mm03", "sp99x" });
    const Variant fine = ControlList({ "ed01", "cbo04", "chk05", "mm03" });
    struct Case {
        const char* name;
        Variant x;
        Strings log;
        bool interactive;
        bool autoRun;
        bool warned; // W;000014
    };
    // Mode 0 only stores. Modes 1 to 3 run on a valid list, with mode 1 staying interactive and
    // mode 3 logging its own entry. A bad list, meaning an unknown name, a button, empty lists or
    // unequal lengths, warns and does not run. A payload flagged as no control list is neither run
    // nor warned about.
    const Case cases[] = {
        { "mode 0", RunParams(0, true, fine), {}, true, false, false },
        { "mode 1", RunParams(1, true, fine), { "ok" }, true, true, false },
        { "mode 2", RunParams(2, true, fine), { "ok" }, false, true, false },
        { "mode 3", RunParams(3, true, fine), { "run mode 3" }, false, true, false },
        { "unknown control", RunParams(1, true, good), {}, true, false, true },
        { "a button is no condition", RunParams(1, true, ControlList({ "btnOk" })), {}, true, false,
            true },
        { "empty lists", RunParams(1, true, ControlList({})), {}, true, false, true },
        { "lists of different lengths",
            RunParams(
                1, true, Variant::ArrayOf({ ControlList({ "ed01" })[0], Variant::ArrayOf({}) })),
            {}, true, false, true },
        { "payload for the module", RunParams(2, false, fine), {}, false, false, false },
        { "no payload", Variant::ArrayOf({ Variant(1) }), {}, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        ASSERT_TRUE(opened);
        dialogs->Clear();
        form->ApplyRunParams(Params(c.x));
        EXPECT_EQ(form->log, c.log);
        EXPECT_EQ(form->Interactive(), c.interactive);
        EXPECT_EQ(form->AutoRun(), c.autoRun);
        // Whatever the case, X is stored unchanged and Converted is set.
        EXPECT_EQ(form->RunParamsStore(), c.x);
        EXPECT_TRUE(form->Converted);
        // The warning is detected by its code in MessageCodeLog, and then its text is checked too.
        EXPECT_EQ(form->MessageCodeLog().find("W;000014") != std::string::npos, c.warned);
        if (c.warned) {
            EXPECT_EQ(MessageTexts(), Strings { "传入的控件清单不正确，无法自动执行！" });
        }
        Free();
    }

    // Anything but an array is only kept.
    Open();
    // A string X is stored as it came and triggers nothing.
    form->ApplyRunParams(Params(Variant("later")));
    EXPECT_EQ(form->RunParamsStore(), Variant("later"));
    EXPECT_TRUE(form->log.empty());
}

TEST_F(BaseGene, RightsAnswer)
{
    struct Case {
        const char* rights;
        bool flag7, flag8;
    };
    // The flags are the 7th and 8th characters of the fourth comma-separated part. "YYYYYYNY"
    // clears flag 7, and "YYYYYYYN" clears flag 8. A part only 7 long gives flag 8 false, and with
    // no fourth part both flags are false.
    const Case cases[] = {
        { "Y,Y,Y,YYYYYYYY", true, true },
        { "Y,Y,Y,YYYYYYNY", false, true },
        { "Y,Y,Y,YYYYYYYN,N", true, false },
        { "Y,Y,Y,YYYYYYY", true, false }, // a missing character counts as N
        { "Y,Y", false, false },
        { "", false, false },
    };
    Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        // The log is cleared so each case must add exactly one "rights" entry.
        form->log.clear();
        form->ApplyRights(Variant::ArrayOf({ Variant("DS"), Variant::Wide(c.rights),
            Variant("KVSR58"), Variant("DEMO"), Variant("部门='01'"), Variant("936") }));
        EXPECT_EQ(form->RightFlag7(), c.flag7);
        EXPECT_EQ(form->RightFlag8(), c.flag8);
        // The fifth element of the answer becomes BaseLimited, whatever the rights text is.
        EXPECT_EQ(form->BaseLimited(), u"部门='01'");
        EXPECT_EQ(form->log, Strings { "rights" });
    }
    // An answer that is not an array clears the flags and BaseLimited.
    form->ApplyRights(Variant("not an answer"));
    EXPECT_FALSE(form->RightFlag7());
    EXPECT_EQ(form->BaseLimited(), u"");
}

TEST_F(BaseGene, TheRightsOfTheServerReachTheWindow)
{
    Open();
    ASSERT_TRUE(opened);
    form->ApplyRights(
        ServerCalls::GetPower(form->AppServer(), form->DbName(), form->UserID(), form->ModuleID()));
    EXPECT_EQ(form->log, Strings { "rights" });
}

TEST_F(BaseGene, TheBaseConditionIsThePrintDate)
{
    Open();
    ASSERT_TRUE(opened);
    struct Case {
        const char* text;
        const char* compact; // nullptr: the value cannot be read
    };
    // Blank text gives an empty value, and slashed dates are trimmed and padded to eight digits,
    // so "2024/5/6" becomes "20240506". An incomplete slashed entry is also empty. Dashes or
    // letters make the whole result empty and show an error.
    const Case cases[] = {
        { "", "" },
        { "   ", "" },
        { "2024/05/06", "20240506" },
        { " 2024/5/6 ", "20240506" },
        { "2024/05/", "" }, // an incomplete entry
        { "/05/06", "" },
        { "2024-05-06", nullptr },
        { "abc", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs->Clear();
        form->edPrintDate->SetText(c.text);
        // The array spans 1 to 3 and 2 is passed. The date lands in element 3 and element 1 stays
        // empty.
        const Variant values = form->FillConditionValues(Variant::Array(1, 3), 2);
        EXPECT_EQ(!values.IsEmpty(), c.compact != nullptr);
        if (c.compact) {
            EXPECT_EQ(values[3], Variant(c.compact));
            EXPECT_TRUE(values[1].IsEmpty()) << "the module's conditions are left alone";
        } else {
            EXPECT_EQ(MessageTexts(), Strings { "设置报表条件时发生错误！" });
        }
    }

    // DirectView is set false first, so the check below can show filling labels leaves it
    // untouched.
    form->SetDirectView(false);
    const Variant labels = form->FillConditionLabels(Variant::Array(1, 3), 2);
    ASSERT_FALSE(labels.IsEmpty());
    EXPECT_EQ(labels[3], Variant::ArrayOf({ Variant("制表日期"), Variant("edPrintDate") }));
    EXPECT_FALSE(form->DirectView()) << "filling has no side effect";
    // An array with room for only one element is refused: the result is empty and the error names
    // the date field.
    EXPECT_TRUE(form->FillConditionLabels(Variant::Array(1, 1), 2).IsEmpty());
    EXPECT_EQ(MessageTexts().back(), "设置报表条件时发生错误！请检查制表日期。");
}

TEST_F(BaseGene, TheRequestHasTheBaseHeaderAndConditions)
{
    Open();
    ASSERT_TRUE(opened);
    form->edPrintDate->SetText("2024/05/06");
    form->SetDirectView(false);
    ASSERT_TRUE(form->BuildRequest());
    // DirectView was false before and must be true after building.
    EXPECT_TRUE(form->DirectView()) << "every request building sets it";
    const Variant& request = form->RequestArray();
    // The request holds three parts: a header with elements 1 to 9 (HeaderSize 9), the labels and
    // the values. Each of the last two has one entry, the print date.
    ASSERT_EQ(request.Count(), 3);
    const Variant& header = request[0];
    ASSERT_EQ(header.LowBound(1), 1);
    ASSERT_EQ(header.HighBound(1), 9);
    EXPECT_EQ(header[1], Variant("KVSR58"));
    EXPECT_EQ(header[2], Variant(9));
    EXPECT_EQ(header[3], Variant(1));
    EXPECT_EQ(header[4], Variant("DEMO"));
    EXPECT_EQ(header[5], Variant("DS"));
    EXPECT_EQ(header[6], Variant("DEMO"));
    EXPECT_EQ(header[7].Type(), varDate);
    EXPECT_EQ(header[8], Variant("KVSR58S.Class1"));
    EXPECT_EQ(header[9], Variant("R"));
    // With one condition, labels and values each run from 1 to 1, matching the label pair and the
    // compact date checked by FillCondition above.
    ASSERT_EQ(request[1].HighBound(1), 1);
    EXPECT_EQ(request[1][1], Variant::ArrayOf({ Variant("制表日期"), Variant("edPrintDate") }));
    EXPECT_EQ(request[2][1], Variant("20240506"));

    // Nothing to send without a header.
    form->SetHeaderSize(0);
    // With a header size of 0, building fails and the user is told nothing can be sent.
    EXPECT_FALSE(form->BuildRequest());
    EXPECT_EQ(MessageTexts().back(), "尚未设置报表条件或环境参数，无法送出！");
}

} // namespace
