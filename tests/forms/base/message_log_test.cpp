// The message log without a window: codes and both logs, the codes nobody was shown, quiet and
// muted states, failed calls as messages, and the dialogs it composes for the window.

#include "BaseGeneTestSupport.h"
#include "FakeHost.h"

#include "forms/base/HostServices.h"
#include "forms/base/MessageLog.h"
#include "lang/CodeConverter.h"

using namespace zrv;
using namespace zrv::test;

namespace {

using Strings = std::vector<std::string>;

// The fixture gives the host a FakeHost object and routes every dialog through a recording
// presenter, so no window is ever shown.
struct MessageLogTest : ::testing::Test {
    void SetUp() override
    {
        Installation::Get();
        host.SetHostObject(Variant(std::static_pointer_cast<Dispatch>(FakeHost({}))));
        // Each request that would become a dialog lands in `shown`, and the presenter's return
        // value, `answer`, is what the log receives as the user's reply.
        log.SetPresenter([this](TMessageDialogRequest& r) {
            shown.push_back(r);
            return answer;
        });
    }
    Strings ShownTexts() const
    {
        Strings out;
        for (const auto& r : shown)
            out.push_back(r.Text);
        return out;
    }

    TBaseSession session;
    THostServices host { session };
    TMessageLog log { session, host };
    std::vector<TMessageDialogRequest> shown;
    TModalResult answer = mrOk;
};

TEST_F(MessageLogTest, CodesTextsAndTheUnshownLog)
{
    // Each step either shows a code or records an error text. It then compares the code log, the
    // text log, the log of codes nobody saw, and the dialogs that appeared.
    struct Step {
        const char* code; // nullptr: RecordError with `text`
        const char* text;
        const char* codeLog;
        const char* textLog;
        const char* unshown;
        Strings shown;
    };
    // The trace runs as follows. "E;000038" is shown and logged. "I;-000004;J1" has a negative
    // number, so it is logged, not shown, and its text drops the sign. Repeating "E;000038"
    // lengthens the code log but leaves the text log unchanged. A recorded error becomes "E;-1"
    // with its text trimmed and is not shown. A blank text or an empty code clears all three logs.
    // "W;000004;a;b" shows only "a".
    const Step steps[] = {
        { "E;000038", nullptr, "E;000038; ", "[E000038] ; ", "", { "[E000038] " } },
        { "I;-000004;J1", nullptr, "E;000038; I;-000004;J1; ", "[E000038] ; [I000004] J1; ",
            "I;-000004;J1; ", {} },
        { "E;000038", nullptr, "E;000038; I;-000004;J1; E;000038; ", "[E000038] ; [I000004] J1; ",
            "I;-000004;J1; ", { "[E000038] " } },
        { nullptr, "  socket closed ", "E;000038; I;-000004;J1; E;000038; E;-1; ",
            "[E000038] ; [I000004] J1; socket closed; ", "I;-000004;J1; E;-1; ", {} },
        { nullptr, " ", "", "", "", {} },
        { "W;000004;a;b", nullptr, "W;000004;a;b; ", "[W000004] a; ", "", { "[W000004] a" } },
        { "", nullptr, "", "", "", {} },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code ? s.code : s.text);
        // `shown` is cleared per step, but the logs are not: they build up until a blank text or
        // an empty code empties them.
        shown.clear();
        if (s.code)
            log.ShowMessageCode(s.code);
        else
            log.RecordError(s.text);
        EXPECT_EQ(log.MessageCodeLog(), s.codeLog);
        EXPECT_EQ(log.MessageTextLog(), s.textLog);
        EXPECT_EQ(log.UnshownLog(), s.unshown);
        EXPECT_EQ(ShownTexts(), s.shown);
    }
}

TEST_F(MessageLogTest, DialogTypesQuietModeAndMuting)
{
    struct Case {
        const char* code;
        bool quiet;
        bool shown;
        TMsgDlgType type;
    };
    // Quiet mode hides warnings and information but not errors. C shows as a warning, Q as a
    // confirmation and R as a custom dialog. "E;abc" reads its number as 0 and shows nothing.
    const Case cases[] = {
        { "W;000004", false, true, TMsgDlgType::mtWarning },
        { "W;000004", true, false, TMsgDlgType::mtWarning },
        { "C;000001", false, true, TMsgDlgType::mtWarning },
        { "E;000037", true, true, TMsgDlgType::mtError },
        { "I;000011", true, false, TMsgDlgType::mtInformation },
        { "Q;000001", false, true, TMsgDlgType::mtConfirmation },
        { "R;200235", false, true, TMsgDlgType::mtCustom },
        { "E;abc", false, false, TMsgDlgType::mtError }, // a number that is none counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        shown.clear();
        // Clearing first makes each log hold only this case's code.
        log.Clear();
        log.SetQuietMessages(c.quiet);
        log.ShowMessageCode(c.code);
        EXPECT_EQ(log.MessageCodeLog(), std::string(c.code) + "; ") << "logged in any case";
        ASSERT_EQ(shown.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(shown[0].Type, c.type);
            EXPECT_EQ(shown[0].Buttons, mbOKOnly) << "a message code has OK only";
        }
    }
    // Quiet mode persists on the log, so it is switched back off before the muting checks.
    log.SetQuietMessages(false);

    // Muted: nothing is logged, shown or cleared.
    log.Clear();
    // This code is logged before muting, so the test can see that muting keeps it.
    log.ShowMessageCode("W;-000004");
    bool muted = true;
    // The check is asked on every call. While it returns true nothing is logged or shown, and even
    // an empty code, which would otherwise clear the logs, is ignored.
    log.SetMutedCheck([&] { return muted; });
    shown.clear();
    log.ShowMessageCode("E;000037");
    log.RecordError("boom");
    log.ShowMessageCode("");
    EXPECT_EQ(log.MessageCodeLog(), "W;-000004; ");
    EXPECT_TRUE(shown.empty());
    muted = false;
    // Once unmuted, the empty code clears the log again.
    log.ShowMessageCode("");
    EXPECT_EQ(log.MessageCodeLog(), "");
}

TEST_F(MessageLogTest, FailedCallsBecomeTheirCodeOrAnError)
{
    // Report takes a code and the failure's text. With no code it logs "E;-1", records the text
    // and shows nothing. With a code it logs and shows the code alone, and the failure's text is
    // dropped.
    log.Report({ "", "Unknown name: Foo" });
    log.Report({ "E;000030", "Variant array index out of bounds" });
    EXPECT_EQ(log.MessageCodeLog(), "E;-1; E;000030; ");
    EXPECT_EQ(log.MessageTextLog(), "Unknown name: Foo; [E000030] ; ");
    EXPECT_EQ(ShownTexts(), Strings { "[E000030] " }) << "the error's own text is only recorded";
}

TEST_F(MessageLogTest, TypedMessagesAndTheirButtons)
{
    struct Case {
        const char* type;
        TMsgDlgButtons given;
        TMsgDlgButtons shown;
        TMsgDlgType dialog;
    };
    // Buttons given as 0 fall back to a default for each type: D gives Yes/No/Cancel, C, W and Q
    // give OK/Cancel, and E and the unknown X give OK only. Buttons given explicitly are kept. D,
    // C and W open as warnings.
    const Case cases[] = {
        { "D", 0, mbYesNoCancel, TMsgDlgType::mtWarning },
        { "D", mbOKOnly, mbOKOnly, TMsgDlgType::mtWarning },
        { "C", 0, mbOKCancel, TMsgDlgType::mtWarning },
        { "W", 0, mbOKCancel, TMsgDlgType::mtWarning },
        { "Q", 0, mbOKCancel, TMsgDlgType::mtConfirmation },
        { "E", 0, mbOKOnly, TMsgDlgType::mtError },
        { "I", mbOKCancel, mbOKCancel, TMsgDlgType::mtInformation },
        { "X", 0, mbOKOnly, TMsgDlgType::mtCustom },
    };
    // The presenter answers mrNo, so each call's result proves that the presenter's reply is
    // passed through.
    answer = mrNo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        shown.clear();
        EXPECT_EQ(log.ShowTypedMessage(c.type, "000001", { "甲" }, c.given), mrNo);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Buttons, c.shown);
        EXPECT_EQ(shown[0].Type, c.dialog);
        EXPECT_EQ(shown[0].Text, std::string("[") + c.type + "000001] 甲");
    }
    EXPECT_EQ(log.MessageCodeLog(), "") << "typed messages leave the logs alone";

    // In quiet mode only an error is shown; the others answer 0.
    log.SetQuietMessages(true);
    shown.clear();
    // In quiet mode, Q returns mrNone without a dialog, while E is still shown and returns the
    // presenter's mrNo.
    EXPECT_EQ(log.ShowTypedMessage("Q", "000001", {}), mrNone);
    EXPECT_EQ(log.ShowTypedMessage("E", "000001", {}), mrNo);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(MessageLogTest, TheDialogFollowsTheInterfaceCodePage)
{
    using Captions = std::map<TMsgDlgBtn, std::string>;
    // Without a converter the interface is Chinese.
    TMessageDialogRequest r = log.DialogRequest("t", TMsgDlgType::mtWarning, mbYesNoCancel);
    // With no converter set, the button captions are the Chinese ones.
    EXPECT_EQ(r.ButtonCaptions,
        (Captions { { mbYes, "是(&Y)" }, { mbNo, "否(&N)" }, { mbCancel, "取消" } }));
    EXPECT_EQ(r.Caption, "") << "the window adds its caption";
    EXPECT_EQ(r.Owner, nullptr);

    TCodeConverter converter(nullptr);
    session.Converter = &converter;
    // With code page 437 the request carries no captions of its own.
    converter.SetCodePages("437", "437", "936");
    r = log.DialogRequest("t", TMsgDlgType::mtWarning, mbYesNoCancel);
    EXPECT_TRUE(r.ButtonCaptions.empty());
    // With 936 throughout, the Chinese captions come back, together with the SimSun font and
    // charset 134.
    converter.SetCodePages("936", "936", "936");
    r = log.DialogRequest("t", TMsgDlgType::mtInformation, mbOKOnly);
    EXPECT_EQ(r.ButtonCaptions, (Captions { { mbOK, "确定" } }));
    EXPECT_EQ(r.FontName, "SimSun") << "mode 0 takes the simplified Chinese font";
    EXPECT_EQ(r.FontCharset, 134);
}

} // namespace
