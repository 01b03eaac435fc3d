// The base form's lookups, value checks, remembered colours and hooks on a window with real
// widgets: F2 and the lookup button on the print date, lookups into selection panels, code
// checks, date fields checked on entering and leaving, required fields highlighted and checked
// by the work buttons, and Enter at the end of a page.

#include "ChecksProbe.h"

#include "controls/DBLabel.h"
#include "controls/ExtPage.h"
#include "controls/ZrRadioButton.h"
#include "forms/base/FieldChecks.h"
#include "lib/DateTexts.h"
#include "lib/LibRTTI.h"
#include "platform/SystemInfo.h"
#include "platform/components/ListView.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

using namespace zrv;
using namespace zrv::test;

namespace {

using Strings = std::vector<std::string>;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// The print date and the lookup window

struct PrintDate : ChecksFixture {
    // edPrintDate is on tsOption2. Moving there as a user would must leave it focused, so every
    // PrintDate test starts with the keys going to the print date.
    void SetUp() override
    {
        ChecksFixture::SetUp();
        Show();
        checks->pgOption->ChangePageByUser(checks->tsOption2);
        ProcessAll();
        ASSERT_EQ(checks->ActiveControl(), checks->edPrintDate);
    }
    // Queues one calendar answer, presses F2, and returns what the field shows afterwards; an
    // empty answer means the user picked nothing.
    std::string F2With(const std::string& answer)
    {
        Answerer().AnswerDate(answer);
        PressKey(Qt::Key_F2);
        ProcessAll();
        return checks->edPrintDate->Text();
    }
};

// Checks the base form's own controls: their classes, the label's focus target, and that the
// lookup button sits one gap to the right of the field.
TEST_F(PrintDate, TheLeftoversOfTheDesignHaveTheirClasses)
{
    EXPECT_NE(dynamic_cast<TExtPageControl*>(checks->pgOption), nullptr);
    auto* label = dynamic_cast<TDBLabel*>(checks->lblToday);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->FocusControl(), checks->edPrintDate);
    EXPECT_EQ(label->Caption(), "制表日期");
    ASSERT_NE(checks->btnPrintDate, nullptr);
    EXPECT_EQ(checks->btnPrintDate->GlyphIndex(), 9);
    EXPECT_EQ(checks->btnPrintDate->F2Control(), checks->edPrintDate);
    EXPECT_EQ(checks->btnPrintDate->Left(),
        checks->edPrintDate->Left() + checks->edPrintDate->Width() + checks->btnPrintDate->Gap());
}

TEST_F(PrintDate, F2OpensTheCalendarOnTheDateShownAndWritesTheChosenDay)
{
    EXPECT_EQ(checks->edPrintDate->EditMask(), "9999/99/99;1; ") << "entering gave the mask";
    int fieldKeys = 0;
    // Counting key-downs that reach the field shows that F2 is handled by the window before any
    // control sees it.
    checks->edPrintDate->OnKeyDown
        = TKeyEvent([&fieldKeys](TObject*, uint16_t&, TShiftState) { ++fieldKeys; });
    const std::string today = DateToCompact(NowAsDate());
    EXPECT_EQ(F2With("20240510"), "2024/05/10");
    ASSERT_EQ(Answerer().dateStarts.size(), 1u);
    EXPECT_EQ(Answerer().dateStarts[0], today) << "a blank date starts from today";
    // The default format opens the calendar without the era flag.
    EXPECT_FALSE(Answerer().dateEras[0]);

    EXPECT_EQ(fieldKeys, 0) << "F2 is the window's; it reaches no control";
    // This second F2 starts from the date the first one wrote, which is checked next.
    EXPECT_EQ(F2With(""), "2024/05/10") << "nothing chosen keeps the date";
    EXPECT_EQ(Answerer().dateStarts.back(), "20240510");

    // The lookup button beside the field asks the same.
    Answerer().AnswerDate("20240601");
    // The button starts the calendar from the field's current text, 2024/05/10, not from the
    // answer just queued.
    checks->btnPrintDate->Click();
    ProcessAll();
    EXPECT_EQ(checks->edPrintDate->Text(), "2024/06/01");
    EXPECT_EQ(Answerer().dateStarts.back(), "20240510");
    EXPECT_TRUE(dialogs->Records().empty());
}

// For kinds 4 and 5 the calendar starts from the Gregorian day: the shown year plus 1911 in both
// rows (13 gives 1924, 113 gives 2024). Kind 2 is month, day, year. Only kinds 4 and 5 set the era
// flag.
TEST_F(PrintDate, LocalEraDatesStartFromTheirDayNotFromTheirText)
{
    struct Case {
        int kind;
        const char* shown;
        const char* start; // what the calendar opens on
        const char* answer;
        const char* written;
    } cases[] = {
        { 4, "13/03/05", "19240305", "19240306", "13/03/06" },
        { 5, "113/03/05", "20240305", "20240229", "113/02/29" },
        { 2, "12/31/2024", "20241231", "20250101", "01/01/2025" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        UseDateFormat(c.kind, "/");
        // Leaving and entering again happens before this case's text is written, so the text is in
        // place only once the field is focused under the new format.
        checks->btnCancel->SetFocus(); // leave without a check
        checks->edPrintDate->SetFocus();
        checks->edPrintDate->SetText(c.shown);
        EXPECT_EQ(F2With(c.answer), c.written);
        EXPECT_EQ(Answerer().dateStarts.back(), c.start);
        EXPECT_EQ(Answerer().dateEras.back(), c.kind >= 4);
    }
}

struct Lookups : ChecksFixture { };

TEST_F(Lookups, PanelsTakeTheChosenCodesAndRows)
{
    Show();
    TSelectPanel* sp01 = checks->sp01;
    Answerer().ChooseCodes({ "V0003" });
    // The extra text, "V0", is passed as the search filter; a single edit asks for one code.
    checks->PanelLookup(sp01->edBegin(), "PURMA", "01", false, "V0", Variant(""));
    EXPECT_EQ(sp01->BeginText(), "V0003");
    ASSERT_FALSE(Answerer().questions.empty());
    EXPECT_EQ(Answerer().questions.back().filter, "V0") << "the extra text starts the search";
    EXPECT_FALSE(Answerer().questions.back().multiple);

    // The search finds traditional characters in simplified rows.
    Answerer().ChooseFound("華美");
    checks->PanelLookup(sp01->edFinal(), "PURMA", "01", false, "", Variant(""));
    EXPECT_EQ(sp01->FinalText(), "V0003");

    Answerer().ChooseCodes({});
    checks->PanelLookup(sp01->edFinal(), "PURMA", "01", false, "", Variant(""));
    EXPECT_EQ(sp01->FinalText(), "V0003") << "nothing chosen keeps the text";

    TSelectPanel* sp02 = checks->sp02;
    Answerer().ChooseCodes({ "V0001", "V0004" });
    checks->PanelLookup(sp02->ListBox(), "PURMA", "01", false, "", Variant(""));
    // The list box asks for several codes even though false is passed, so multiple follows the
    // target control rather than that argument.
    EXPECT_TRUE(Answerer().questions.back().multiple);
    ASSERT_EQ(sp02->Items()->Count(), 2);
    EXPECT_EQ(sp02->Items()->Item(0)->Caption(), "V0001");
    EXPECT_EQ(sp02->Items()->Item(1)->SubItems()->Count(), 3) << "the first four columns";

    sp02->ClearListRows();
    sp02->SetUseDiscard(true);
    sp02->SetDiscard("|");
    Answerer().ChooseCodes({ "B" });
    // With UseDiscard on and "|" as the separator, each chosen code lands as one caption that
    // joins the columns, starting with the code and the separator.
    checks->PanelLookup(sp02->ListBox(), "INVMA", "02", true, "", Variant::ArrayOf({ 3 }));
    ASSERT_EQ(sp02->Items()->Count(), 1);
    EXPECT_TRUE(Contains(sp02->Items()->Item(0)->Caption(), "B|")) << "one joined column";

    // Only the controls of a selection panel.
    checks->edCode->SetText("x");
    // A control outside any selection panel gets an error message naming TSelectPanel, and its
    // text stays as it was.
    checks->PanelLookup(checks->edCode, "PURMA", "01", false, "", Variant(""));
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].type, TMsgDlgType::mtError);
    EXPECT_TRUE(Contains(dialogs->Messages()[0].text, "TSelectPanel"));
    EXPECT_EQ(checks->edCode->Text(), "x");
}

TEST_F(Lookups, WithoutTheLookupWindowNothingIsAsked)
{
    checks->HostServices().ReleaseServices();
    // Starting from "stale" proves the call empties the result instead of leaving it alone.
    Variant result = Variant("stale");
    checks->LookupWindow("PURMA", "01", Variant(""), "", false, result);
    EXPECT_TRUE(result.IsEmpty());
    EXPECT_EQ(checks->DateQuickPick("2024/01/01"), "");
    checks->PickPhrase(checks->edCode);
    EXPECT_EQ(checks->edCode->Text(), "");
    EXPECT_TRUE(dialogs->Records().empty());
}

TEST_F(Lookups, APhraseIsPutIntoTheControl)
{
    Answerer().AnswerPhrase("请于本周五前回复");
    checks->PickPhrase(checks->edCode);
    EXPECT_EQ(checks->edCode->Text(), "请于本周五前回复");
    checks->PickPhrase(checks->edCode); // nothing chosen
    EXPECT_EQ(checks->edCode->Text(), "请于本周五前回复");
}

// CheckCode's fifth argument picks a column of the answer: 0 gives the code, 1 a single value, and
// an index past the answer the whole array.
TEST_F(Lookups, CodesAreCheckedAgainstTheMasterTable)
{
    Variant value;
    EXPECT_TRUE(
        checks->CheckCode("CMSMF", "01", Variant::ArrayOf({ Variant("USD") }), "E", 0, value));
    EXPECT_EQ(value.ToString(), "USD");
    EXPECT_TRUE(
        checks->CheckCode("CMSMF", "01", Variant::ArrayOf({ Variant("USD") }), "E", 1, value));
    EXPECT_FALSE(value.IsArray()) << "the column asked for";
    EXPECT_TRUE(
        checks->CheckCode("CMSMF", "01", Variant::ArrayOf({ Variant("USD") }), "E", 99, value));
    EXPECT_TRUE(value.IsArray()) << "outside the answer: the whole answer";
    EXPECT_TRUE(TakeCodes().empty());

    EXPECT_FALSE(
        checks->CheckCode("CMSMF", "01", Variant::ArrayOf({ Variant("XXX") }), "E", 0, value));
    EXPECT_TRUE(Contains(TakeCodes(), "E;000001;输入的代码不存在于基本资料中"));
    EXPECT_FALSE(
        checks->CheckCode("CMSMF", "01", Variant::ArrayOf({ Variant("XXX") }), "W", 0, value));
    EXPECT_TRUE(Contains(TakeCodes(), "W;000004;"));
    EXPECT_FALSE(
        checks->CheckCode("CMSMF", "01", Variant::ArrayOf({ Variant("XXX") }), "I", 0, value));
    EXPECT_TRUE(TakeCodes().empty()) << "other types show nothing";

    // No keys: nothing to ask.
    checks->HostServices().ReleaseServices();
    value = Variant("stale");
    // Without the validator, missing or null keys count as passing and the output is emptied. Real
    // keys fail, as the next check shows.
    EXPECT_TRUE(checks->CheckCode("CMSMF", "01", Variant(), "E", 0, value));
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_TRUE(checks->CheckCode("CMSMF", "01", Variant::Null(), "E", 0, value));
    EXPECT_FALSE(
        checks->CheckCode("CMSMF", "01", Variant::ArrayOf({ Variant("USD") }), "E", 0, value))
        << "a validator that cannot answer has not found the code";
}

// ---------------------------------------------------------------------------------------------
// Date fields

struct DateFields : ChecksFixture {
    // Gives edDate an enter and an exit handler and gives meDate only an exit handler, so the
    // window's date hooks have own handlers to keep and call. The entries go to checks->log, whose
    // order the tests compare.
    void SetUp() override
    {
        ChecksFixture::SetUp();
        for (TWinControl* c : { static_cast<TWinControl*>(checks->edDate),
                 static_cast<TWinControl*>(checks->meDate) }) {
            const std::string name = c->Name();
            c->OnExit
                = TNotifyEvent([this, name](TObject*) { checks->log.push_back(name + " exit"); });
        }
        checks->edDate->OnEnter
            = TNotifyEvent([this](TObject*) { checks->log.push_back("edDate enter"); });
    }
    // Reads an event property as a method pointer, so tests can compare it with the window's hooks
    // by identity.
    TMethod Handler(TComponent* c, const char* event) { return GetEventPropOf(c, event); }
};

TEST_F(DateFields, ADescendantsListKeepsThePrintDateAndHooksEveryField)
{
    EXPECT_EQ(checks->DateFields(), "edPrintDate");
    EXPECT_EQ(Handler(checks->edPrintDate, "OnExit"), checks->OnDateFieldExit.Method());

    checks->SetDateFields("edDate,meDate,sp31");
    // A list without edPrintDate gets it appended at the end.
    EXPECT_EQ(checks->DateFields(), "edDate,meDate,sp31,edPrintDate");
    for (const char* name : { "edDate", "meDate", "sp31", "edPrintDate" }) {
        TComponent* c = checks->FindComponent(name);
        EXPECT_EQ(Handler(c, "OnEnter"), checks->OnDateFieldEnter.Method()) << name;
        EXPECT_EQ(Handler(c, "OnExit"), checks->OnDateFieldExit.Method()) << name;
    }
    EXPECT_EQ(checks->sp31->ValueType(), TValueType::vt_Date);
    EXPECT_EQ(checks->sp31->DateType(), TDateType::dt_YYYYMMDD);
    EXPECT_EQ(checks->sp31->DateSign(), "/");
    // Only handlers the fields had before are kept: edDate's two and meDate's exit. sp31 had none,
    // so nothing is stored for it.
    EXPECT_EQ(checks->DateHandlers.Keys(),
        (Strings { "edDate.OnEnter", "edDate.OnExit", "meDate.OnExit" }));

    // A list without the print date keeps the one before it; listing names again changes
    // nothing, and the replaced handlers are the ones the fields had at first.
    checks->SetDateFields("sp31, edDate");
    // A merge puts the new names first, then the earlier names not given again, then the print
    // date: sp31,edDate + meDate + edPrintDate. Spaces around the names are trimmed.
    EXPECT_EQ(checks->DateFields(), "sp31,edDate,meDate,edPrintDate");
    checks->SetDateFields("sp31, edDate");
    EXPECT_EQ(checks->DateFields(), "sp31,edDate,meDate,edPrintDate");
    EXPECT_EQ(checks->DateHandlers.Keys(),
        (Strings { "edDate.OnEnter", "edDate.OnExit", "meDate.OnExit" }));

    // A list naming the print date replaces the old one: the fields left out get their
    // handlers back.
    checks->SetDateFields("edPrintDate,edDate");
    EXPECT_EQ(checks->DateFields(), "edPrintDate,edDate");
    EXPECT_EQ(Handler(checks->meDate, "OnExit").Assigned(), true);
    EXPECT_NE(Handler(checks->meDate, "OnExit"), checks->OnDateFieldExit.Method());
    // sp31 had no exit handler of its own, so leaving the list leaves its exit handler empty.
    EXPECT_FALSE(Handler(checks->sp31, "OnExit").Assigned());
}

TEST_F(DateFields, AFieldListedTwiceNeverCallsItsOwnHook)
{
    Show();
    // sp31 and edPrintDate have no handlers of their own: only the hook could be kept for them.
    checks->SetDateFields("sp31,sp31");
    checks->SetDateFields("sp31,edPrintDate,sp31");
    // A later merging list must still not have stored the hook as sp31's or the print date's own
    // handler.
    checks->SetDateFields("edCode");
    EXPECT_FALSE(checks->DateHandlers.Has("sp31", "OnExit"));
    EXPECT_FALSE(checks->DateHandlers.Has("edPrintDate", "OnExit"));
    // The check is started from the panel's begin edit and reaches sp31 through it.
    checks->RunExitCheck(checks->sp31->edBegin()); // returns: no hook calls itself
    EXPECT_FALSE(checks->CheckFailed());

    // A field that already carries the window's hook (as a description may give it) keeps
    // nothing: the hook is never its own replaced handler.
    checks->ed31->OnEnter = checks->OnDateFieldEnter;
    checks->ed31->OnExit = checks->OnDateFieldExit;
    checks->SetDateFields("ed31");
    EXPECT_FALSE(checks->DateHandlers.Has("ed31", "OnExit"));
    EXPECT_FALSE(checks->DateHandlers.Has("ed31", "OnEnter"));
    checks->ed31->SetText("2024/01/01");
    checks->RunExitCheck(checks->ed31);
    EXPECT_FALSE(checks->CheckFailed());
}

TEST_F(DateFields, LeavingChecksFirstAndThenRunsTheFieldsOwnHandler)
{
    checks->SetDateFields("edDate,meDate");
    Show();
    checks->meDate->SetFocus();
    ProcessAll();
    // Focusing a listed masked edit gives it the date mask.
    EXPECT_EQ(checks->meDate->EditMask(), "9999/99/99;1; ");

    checks->meDate->SetText("2024/02/29");
    PressKey(Qt::Key_Tab);
    ProcessAll();
    // The check passes, so meDate's own exit handler runs, and only then does edDate's enter
    // handler run.
    EXPECT_EQ(checks->log, (Strings { "meDate exit", "edDate enter" }));
    EXPECT_EQ(checks->edDate->Text(), "    /  /  ") << "an empty plain edit shows the pattern";
    EXPECT_TRUE(TakeCodes().empty());

    checks->log.clear();
    // 2024 has no 30 February, so the check fails, puts the focus back and skips the field's own
    // exit handler.
    checks->edDate->SetText("2024/02/30");
    PressKey(Qt::Key_Tab);
    ProcessAll();
    EXPECT_TRUE(Contains(TakeCodes(), "E;000005"));
    EXPECT_TRUE(checks->CheckFailed());
    EXPECT_EQ(checks->ActiveControl(), checks->edDate) << "the field takes the focus back";
    EXPECT_TRUE(checks->log.empty()) << "the field's own handler does not run";

    // A date typed already stays when the field is entered again.
    checks->edDate->SetText("2024/02/28");
    checks->btnCancel->SetFocus();
    checks->edDate->SetFocus();
    ProcessAll();
    EXPECT_EQ(checks->edDate->Text(), "2024/02/28");
}

// Kind 4's 13/02/30 fails because February 1924 has 29 days. Kind 5 accepts 113/02/29 (2024 is a
// leap year) and rejects 112/02/29 (2023 is not). Under kind 1 the blank pattern passes and a
// three-digit year fails.
TEST_F(DateFields, DatesOfEveryOrderAreChecked)
{
    checks->SetDateFields("edDate");
    struct Case {
        int kind;
        const char* text;
        bool valid;
    } cases[] = {
        { 2, "12/31/2024", true },
        { 2, "12/31", false },
        { 2, "13/31/2024", false },
        { 4, "13/03/05", true },
        { 4, "13/02/30", false },
        { 5, "113/02/29", true },
        { 5, "112/02/29", false },
        { 1, "999/01/01", false },
        { 1, "    /  /  ", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
        UseDateFormat(c.kind, "/");
        checks->edDate->SetText(c.text);
        EXPECT_EQ(checks->CheckDate(checks->edDate, false), c.valid);
        // The exit hook is called directly so the failed flag and the recorded code can be checked
        // for each format.
        checks->DateFieldExit(checks->edDate);
        EXPECT_EQ(checks->CheckFailed(), !c.valid);
        EXPECT_EQ(Contains(TakeCodes(), "E;000005"), !c.valid);
    }
    // A panel's begin and end edits are both checked.
    UseDateFormat(1, "/");
    checks->sp31->SetBeginText("2024/01/01");
    checks->sp31->SetFinalText("2024/01/32");
    // One bad end date fails the whole panel. An empty end edit passes with either value of the
    // second argument.
    EXPECT_FALSE(checks->CheckDate(checks->sp31, false));
    checks->sp31->SetFinalText("");
    EXPECT_TRUE(checks->CheckDate(checks->sp31, false));
    EXPECT_TRUE(checks->CheckDate(checks->sp31, true));
    EXPECT_EQ(checks->sp31->EditMask(), "9999/99/99;1; ");
    // Anything else is the caller's mistake.
    const size_t shown = dialogs->Messages().size();
    // A radio group is not a supported class, so the call returns false and shows an mtCustom
    // message listing the classes it does support.
    EXPECT_FALSE(checks->CheckDate(checks->rg01, false));
    ASSERT_EQ(dialogs->Messages().size(), shown + 1);
    EXPECT_EQ(dialogs->Messages().back().type, TMsgDlgType::mtCustom);
    EXPECT_TRUE(Contains(dialogs->Messages().back().text, "TSelectPanel, TMaskedit, TEdit"));
}

TEST_F(DateFields, CancelLeavesAnInvalidDateWithoutAMessage)
{
    checks->SetDateFields("edDate");
    Show();
    checks->edDate->SetFocus();
    checks->edDate->SetText("2024/13/01");
    // Moving to Cancel skips the check and also skips edDate's own exit handler; only the enter
    // entry is logged.
    checks->btnCancel->SetFocus();
    ProcessAll();
    EXPECT_TRUE(dialogs->Records().empty());
    EXPECT_FALSE(Contains(checks->MessageCodeLog(), "E;000005"));
    EXPECT_EQ(checks->log, (Strings { "edDate enter" })) << "leaving hands nothing on";
    EXPECT_FALSE(checks->CheckFailed());
}

TEST_F(DateFields, LeavingAPageWithAnInvalidDateKeepsThePage)
{
    checks->SetDateFields("meDate");
    Show();
    checks->meDate->SetFocus();
    ProcessAll();
    checks->meDate->SetText("2024/13/01");
    // Ctrl+Tab switches pages. An invalid date in the focused field keeps tsOption1 and records
    // the date code; once the date is valid, the page moves.
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    ProcessAll();
    EXPECT_EQ(checks->pgOption->ActivePage(), checks->tsOption1);
    EXPECT_TRUE(Contains(checks->MessageCodeLog(), "E;000005"));

    checks->meDate->SetText("2024/12/01");
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    ProcessAll();
    EXPECT_EQ(checks->pgOption->ActivePage(), checks->tsOption2);

    // The same for a date panel: its exit handler sees the panel, not its edit.
    checks->SetDateFields("sp31,meDate");
    checks->pgOption->ChangePageByUser(checks->tsOption3);
    ProcessAll();
    checks->sp31->edFinal()->SetFocus();
    checks->sp31->SetFinalText("2024/02/30");
    PressKey(Qt::Key_Tab, Qt::ControlModifier);
    ProcessAll();
    EXPECT_EQ(checks->pgOption->ActivePage(), checks->tsOption3);
}

// ---------------------------------------------------------------------------------------------
// Remembered colours and required fields

struct Required : ChecksFixture {
    // The work buttons get logging click handlers before Show, so these are the own handlers that
    // SetRequiredFields replaces and later gives back.
    void SetUp() override
    {
        ChecksFixture::SetUp();
        for (TControl* b :
            { static_cast<TControl*>(checks->btnQuery), static_cast<TControl*>(checks->btnPeriod),
                static_cast<TControl*>(checks->btnWebDesign) }) {
            const std::string name = b->Name();
            b->OnClick = TNotifyEvent([this, name](TObject*) { checks->log.push_back(name); });
        }
        Show();
    }
    // Dereferences the stored colour, so the name must have been recorded.
    TColor Designed(const std::string& name) { return *checks->DesignColours.Colour(name); }
};

TEST_F(Required, DesignColoursAreRecordedOnceWhenTheWindowOpens)
{
    const Strings lines = checks->DesignColours.Lines();
    auto has = [&lines](const std::string& prefix) {
        // The test is a starts-with check on name plus "=", so "sp01" does not match the
        // "sp01.edBegin=" line.
        return std::any_of(lines.begin(), lines.end(),
            [&prefix](const std::string& l) { return l.rfind(prefix + "=", 0) == 0; });
    };
    for (const char* name :
        { "sp01.edBegin", "sp01.edFinal", "sp01.ListBox", "meDate", "edCode", "ed31", "btnOk" })
        EXPECT_TRUE(has(name)) << name;
    for (const char* name : { "pgOption", "Panel1", "sp01", "rg01", "lblToday" })
        EXPECT_FALSE(has(name)) << name << " has children or no window";
    EXPECT_TRUE(has(std::string("edPrintDate")));
    EXPECT_EQ(Designed("edCode"), checks->edCode->Color());
    EXPECT_EQ(Designed("sp01.edBegin"), checks->sp01->edBegin()->Color());
}

TEST_F(Required, ChangingTheListMovesTheHighlight)
{
    const TColor editColour = checks->edCode->Color();
    // "sp01;;1" highlights only the begin edit. "edDate;N" is highlighted but never reported as
    // missing, as the IsBlank test shows.
    checks->SetRequiredFields("edCode, sp01;;1, edDate;N");
    EXPECT_EQ(checks->edCode->Color(), kRequiredColour);
    EXPECT_EQ(checks->edDate->Color(), kRequiredColour) << "highlighted though never reported";
    EXPECT_EQ(checks->sp01->edBegin()->Color(), kRequiredColour);
    EXPECT_EQ(checks->sp01->edFinal()->Color(), Designed("sp01.edFinal"));
    // Every work button, OK included, now runs the required check on click.
    for (const char* name : { "btnOk", "btnQuery", "btnPeriod", "btnWebDesign" })
        EXPECT_EQ(
            GetEventPropOf(checks->FindComponent(name), "OnClick"), checks->OnRequiredExit.Method())
            << name;

    // The new list gives the old fields their recorded colours back. For sp02 it highlights the
    // list box rather than the begin edit.
    checks->SetRequiredFields("ed31,sp02;x;3");
    EXPECT_EQ(checks->edCode->Color(), editColour);
    EXPECT_EQ(checks->sp01->edBegin()->Color(), Designed("sp01.edBegin"));
    EXPECT_EQ(checks->edDate->Color(), Designed("edDate"));
    EXPECT_EQ(checks->ed31->Color(), kRequiredColour);
    EXPECT_EQ(checks->sp02->ListBox()->Color(), kRequiredColour);
    EXPECT_EQ(checks->sp02->edBegin()->Color(), Designed("sp02.edBegin"));

    // Pressing OK with a field of the new list empty: the message, the field's page, the focus,
    // and not the click handler the button had.
    checks->btnOk->Click();
    ProcessAll();
    EXPECT_TRUE(Contains(TakeCodes(), "E;000037"));
    EXPECT_EQ(checks->pgOption->ActivePage(), checks->tsOption3);
    EXPECT_EQ(checks->ActiveControl(), checks->ed31);
    EXPECT_TRUE(checks->CheckFailed());
    EXPECT_TRUE(checks->log.empty());

    checks->ed31->SetText("x");
    checks->btnOk->Click();
    EXPECT_TRUE(checks->log.empty()) << "sp02's list is still empty";
    checks->sp02->AddListRow({ "A" });
    checks->btnOk->Click();
    EXPECT_EQ(checks->log, (Strings { "ok" }));
    EXPECT_FALSE(checks->CheckFailed());

    // An empty list gives every button its own handler back.
    checks->SetRequiredFields("");
    EXPECT_EQ(checks->ed31->Color(), Designed("ed31"));
    EXPECT_EQ(GetEventPropOf(checks->btnOk, "OnClick").Name, "btnOkClick");
    checks->btnQuery->Click();
    EXPECT_EQ(checks->log, (Strings { "ok", "btnQuery" }));
}

TEST_F(Required, AListOfMissingComponentsLeavesEverythingAlone)
{
    // Names that match no component are kept as text, but no button handler is replaced and
    // nothing is stored.
    checks->SetRequiredFields("nothing, sp99;;1");
    EXPECT_EQ(checks->RequiredFields(), "nothing, sp99;;1");
    EXPECT_EQ(GetEventPropOf(checks->btnOk, "OnClick").Name, "btnOkClick");
    EXPECT_TRUE(checks->RequiredHandlers.Keys().empty());
    checks->btnOk->Click();
    EXPECT_EQ(checks->log, (Strings { "ok" }));
}

TEST_F(Required, ARangeWithOnlyItsBeginFilledIsEmpty)
{
    // A range counts as filled only when both ends are filled. The message carries the panel
    // caption, and the focus goes to the panel's begin edit.
    checks->SetRequiredFields("sp31");
    checks->sp31->SetBeginText("A");
    checks->btnOk->Click();
    ProcessAll();
    // The message names the field the user has to fill in.
    ASSERT_FALSE(checks->sp31->Caption().empty());
    EXPECT_TRUE(Contains(TakeCodes(), "E;000037;" + checks->sp31->Caption()));
    EXPECT_EQ(checks->pgOption->ActivePage(), checks->tsOption3);
    EXPECT_EQ(checks->ActiveControl(), checks->sp31->edBegin());
    checks->sp31->SetFinalText("B");
    checks->btnOk->Click();
    EXPECT_EQ(checks->log, (Strings { "ok" }));
}

TEST_F(Required, AMaskedDateShowingOnlyItsSeparatorsIsBlankAndIsBlankChangesNothing)
{
    // The blank mask pattern shows only the separators, and IsBlank treats that as blank.
    checks->meDate->SetEditMask("9999/99/99;1; ");
    int changes = 0;
    checks->meDate->OnChange = TNotifyEvent([&changes](TObject*) { ++changes; });
    EXPECT_EQ(checks->meDate->Text(), "    /  /  ");
    EXPECT_TRUE(checks->IsBlank(checks->meDate));
    checks->meDate->SetText("2024/01/01");
    changes = 0;
    EXPECT_FALSE(checks->IsBlank(checks->meDate));
    EXPECT_EQ(changes, 0) << "finding the blank text does not touch the control";
    EXPECT_EQ(checks->meDate->Text(), "2024/01/01");

    checks->edCode->SetText("   ");
    EXPECT_TRUE(checks->IsBlank(checks->edCode));
    EXPECT_FALSE(checks->IsBlank(checks->rg01)) << "no text: never blank";
    // Returns false here (edCode holds only spaces) yet records no message code; edDate;N is not
    // reported.
    EXPECT_FALSE(checks->CheckRequired("edDate;N,edCode;1,nothing"));
    EXPECT_TRUE(TakeCodes().empty());
}

TEST_F(Required, EveryWorkButtonChecksTheWebReportToo)
{
    checks->SetRequiredFields("edCode");
    // Both work buttons check the list, and neither runs its own handler while edCode is empty.
    for (TButton* b : { checks->btnQuery, checks->btnWebDesign }) {
        b->Click();
        EXPECT_TRUE(checks->CheckFailed()) << b->Name();
        EXPECT_TRUE(Contains(TakeCodes(), "E;000037")) << b->Name();
    }
    EXPECT_TRUE(checks->log.empty());
    checks->edCode->SetText("1");
    checks->btnWebDesign->Click();
    EXPECT_EQ(checks->log, (Strings { "btnWebDesign" }));
}

TEST_F(Required, AFailedCheckUndoesTheScheduleOnlyWhenTheScheduleButtonWasPressed)
{
    checks->SetRequiredFields("edCode");
    // The schedule is switched on, and the test starts from the second page so that a failed check
    // has to move the page.
    checks->btnPeriod->SetDown(true);
    checks->pgOption->ChangePageByUser(checks->tsOption2);
    ProcessAll();

    // OK while the schedule is on: the check fails on another page; the schedule stays on.
    checks->btnOk->Click();
    ProcessAll();
    EXPECT_TRUE(checks->CheckFailed());
    EXPECT_TRUE(checks->btnPeriod->Down());
    EXPECT_TRUE(checks->tsOption3->TabVisible());
    EXPECT_TRUE(checks->log.empty());

    // Switching the schedule on with a required field empty elsewhere switches it off again.
    checks->pgOption->ChangePageByUser(checks->tsOption2);
    // Clicking the schedule button itself and failing puts it up again and hides tsOption3.
    checks->btnPeriod->Click();
    ProcessAll();
    EXPECT_TRUE(checks->CheckFailed());
    EXPECT_FALSE(checks->btnPeriod->Down());
    EXPECT_FALSE(checks->tsOption3->TabVisible());
    EXPECT_TRUE(checks->log.empty());

    // The page is shown again and the button put down before clicking, which brings back the state
    // the last failed check undid.
    checks->tsOption3->SetTabVisible(true);
    checks->edCode->SetText("1");
    checks->btnPeriod->SetDown(true);
    checks->btnPeriod->Click();
    EXPECT_EQ(checks->log, (Strings { "btnPeriod" }));
}

TEST_F(Required, TheHighlightIsLightYellowOnScreen)
{
    // Drawn and saved for people to look at: <build>/screenshots/required_fields.png.
    checks->SetRequiredFields("sp01;;1,edCode");
    checks->meDate->SetFocus();
    ProcessAll();
    // The grab is in device pixels, so sample points are scaled by devicePixelRatio before they
    // are read.
    const QImage shot = checks->Handle()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath("../screenshots");
    EXPECT_TRUE(shot.save(dir.absoluteFilePath("../screenshots/required_fields.png")));

    // A point inside each edit, right of any text.
    auto colourIn = [this, &shot](TWinControl* c) {
        // The point is 8 pixels left of the right edge, at mid-height, so it misses the text.
        const QPoint p
            = c->Handle()->mapTo(checks->Handle(), QPoint(c->Width() - 8, c->Height() / 2));
        return shot.pixelColor(p * shot.devicePixelRatio());
    };
    const QColor yellow(255, 255, 175);
    // Only edCode and sp01's begin edit are listed; sp01's end edit and edDate keep their own
    // colour.
    EXPECT_EQ(colourIn(checks->edCode), yellow);
    EXPECT_EQ(colourIn(checks->sp01->edBegin()), yellow);
    EXPECT_NE(colourIn(checks->sp01->edFinal()), yellow);
    EXPECT_NE(colourIn(checks->edDate), yellow);
}

// ---------------------------------------------------------------------------------------------
// Enter at the end of a page

struct EnterKey : ChecksFixture {
    void SetUp() override
    {
        ChecksFixture::SetUp();
        Show();
        // The page end controls are sp01, rg01 and sp02; any other control ignores Enter at the
        // end of a page.
        checks->SetPageEndControls({ checks->sp01, checks->rg01, checks->sp02 });
    }
    // Starts each press from tsOption1 (index 0) and returns the page index after Enter; the text
    // "\r" is what the key event carries.
    int EnterIn(TWinControl* control)
    {
        checks->pgOption->ChangePageByUser(checks->tsOption1);
        control->SetFocus();
        ProcessAll();
        EXPECT_EQ(checks->ActiveControl(), control) << control->Name();
        PressKey(Qt::Key_Return, Qt::NoModifier, "\r");
        ProcessAll();
        return checks->pgOption->ActivePageIndex();
    }
};

TEST_F(EnterKey, TheEndOfAListedPanelOrAGroupButtonMovesToTheNextPage)
{
    EXPECT_EQ(EnterIn(checks->sp01->edFinal()), 1);
    EXPECT_EQ(EnterIn(checks->sp02->ListBox()), 1);
    auto* button = dynamic_cast<TWinControl*>(checks->rg01->Controls(0));
    ASSERT_NE(dynamic_cast<TZrRadioButton*>(button), nullptr);
    // A radio button inside the listed group counts as the end of the page.
    EXPECT_EQ(EnterIn(button), 1);

    // The begin edit moves on to the end edit.
    EXPECT_EQ(EnterIn(checks->sp01->edBegin()), 0);
    EXPECT_EQ(checks->ActiveControl(), checks->sp01->edFinal());
    // Controls of panels that are not listed move on.
    checks->SetPageEndControls({ checks->sp02 });
    // Once sp01 is no longer listed, Enter in its end edit leaves the page where it is.
    EXPECT_EQ(EnterIn(checks->sp01->edFinal()), 0);
}

} // namespace
