// Message dialogs and modal forms through the presenter: the scripted presenter records and
// answers; the Qt presenter shows real dialogs (closed here by a timer, so nothing waits).

#include "TestSupport.h"

#include "platform/components/Button.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Edit.h"
#include "platform/components/Keys.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::test;

namespace {

// A small form with a name edit and two buttons whose modal results, mrOk and mrCancel, end a
// modal run when clicked; the scripted tests and the Qt tests both drive it.
class TAskForm : public TForm {
public:
    explicit TAskForm(TComponent* owner)
        : TForm(owner)
    {
        SetName("frmAsk");
        SetCaption("方案");
        edName = new TEdit(this);
        edName->SetParent(this);
        btnOk = new TButton(this);
        btnOk->SetParent(this);
        btnOk->SetModalResult(mrOk);
        btnCancel = new TButton(this);
        btnCancel->SetParent(this);
        btnCancel->SetModalResult(mrCancel);
    }
    TEdit* edName;
    TButton* btnOk;
    TButton* btnCancel;
};

// Each test gets a fresh scripted presenter, installed for the test's lifetime; scripted is
// declared before scope, so it exists when scope is built from it.
struct DialogsFixture : ::testing::Test {
    void SetUp() override { EnsureApplication(); }
    std::shared_ptr<TScriptedDialogPresenter> scripted
        = std::make_shared<TScriptedDialogPresenter>();
    TScopedDialogPresenter scope { scripted };
};

TEST_F(DialogsFixture, MessagesAreRecordedAndAnsweredAsScripted)
{
    // The queued answer is used by the next dialog only; the four MessageDlg calls below get no
    // queued answer and fall back to the default button.
    scripted->QueueAnswer(mrNo);
    EXPECT_EQ(MessageDlg("替换现有方案?", TMsgDlgType::mtConfirmation, mbYesNoCancel), mrNo);
    // Without a queued answer: the default button, as Enter would press it.
    struct Case {
        TMsgDlgButtons buttons;
        TModalResult answer;
    } cases[] = { { mbYesNoCancel, mrYes }, { mbOKCancel, mrOk }, { mbAbortRetryIgnore, mrRetry },
        { DlgButton(mbNo) | DlgButton(mbCancel), mrNo } };
    for (const Case& c : cases)
        EXPECT_EQ(MessageDlg("x", TMsgDlgType::mtWarning, c.buttons), c.answer);
    // Sixth record: one confirmation plus four cases plus this message gives six, and ShowMessage
    // records as mtCustom with OK only.
    ShowMessage("完成");
    auto m = scripted->Messages();
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0].text, "替换现有方案?");
    EXPECT_EQ(m[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(m[0].buttons, mbYesNoCancel);
    // No caption was passed, so the recorded caption comes from the dialog type: mtConfirmation
    // gives "Confirm".
    EXPECT_EQ(m[0].caption, "Confirm");
    EXPECT_EQ(m[0].answer, mrNo);
    EXPECT_EQ(m[5].type, TMsgDlgType::mtCustom);
    EXPECT_EQ(m[5].buttons, mbOKOnly);

    // The request form carries its own caption and per-button captions, and the scripted presenter
    // records both as given.
    TMessageDialogRequest r;
    r.Text = "删除?";
    r.Type = TMsgDlgType::mtWarning;
    r.Buttons = mbOKCancel;
    r.Caption = "采购进退货明细表";
    r.ButtonCaptions = { { mbOK, "确定" }, { mbCancel, "取消" } };
    ShowMessageDialog(r);
    EXPECT_EQ(scripted->Last()->caption, "采购进退货明细表");
    EXPECT_EQ(scripted->Last()->buttonCaptions.at(mbCancel), "取消");
}

TEST_F(DialogsFixture, ModalFormsRunTheirScript)
{
    TOwned<TAskForm> f(CreateForm<TAskForm>());
    std::vector<std::string> events;
    f->OnShow = TNotifyEvent([&](TObject*) { events.push_back("show"); });
    f->OnClose = TCloseEvent([&](TObject*, TCloseAction&) { events.push_back("close"); });
    f->OnHide = TNotifyEvent([&](TObject*) { events.push_back("hide"); });
    // The script stands in for the user while the form is modal; it receives the form as a
    // TCustomForm, hence the cast back to TAskForm.
    scripted->QueueForm([](TCustomForm& form) {
        auto& ask = static_cast<TAskForm&>(form);
        ask.edName->SetText("月报");
        ask.btnOk->Click(); // the button gives the form its modal result
    });
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_EQ(f->edName->Text(), "月报");
    // Setting the modal result closes the form through OnClose and then hides it, after OnShow ran
    // on entry.
    EXPECT_EQ(events, (std::vector<std::string> { "show", "close", "hide" }));
    EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(f->FormState() & fsModal);
    ASSERT_NE(scripted->Last(), nullptr);
    // The record names the class "TForm", not "TAskForm", so the OnForm script below keyed on
    // "TForm" applies to this form.
    EXPECT_EQ(scripted->Last()->formClass, "TForm");
    EXPECT_EQ(scripted->Last()->answer, mrOk);

    // No script: cancelled. Close on a modal form is a cancel too.
    EXPECT_EQ(f->ShowModal(), mrCancel);
    scripted->OnForm("TForm", [](TCustomForm& form) { form.Close(); });
    EXPECT_EQ(f->ShowModal(), mrCancel);

    // OnClose may keep the form open: the run ends without a result.
    f->OnClose = TCloseEvent([](TObject*, TCloseAction& a) { a = TCloseAction::caNone; });
    // OnClose answers caNone, so the modal result set here does not end the run with mrOk;
    // ShowModal returns mrNone.
    scripted->QueueForm([](TCustomForm& form) { form.SetModalResult(mrOk); });
    EXPECT_EQ(f->ShowModal(), mrNone);
}

TEST_F(DialogsFixture, ScopedPresentersNest)
{
    auto inner = std::make_shared<TScriptedDialogPresenter>();
    {
        // The inner scope replaces the fixture's presenter, and leaving the block puts the
        // fixture's presenter back, so "outer" is recorded there.
        TScopedDialogPresenter s(inner);
        ShowMessage("inner");
    }
    ShowMessage("outer");
    EXPECT_EQ(inner->Messages().size(), 1u);
    EXPECT_EQ(scripted->Messages().size(), 1u);
    EXPECT_EQ(scripted->Messages()[0].text, "outer");
}

TEST(DefaultPresenter, OffscreenNeverBlocks)
{
    EnsureApplication();
    // A null presenter selects the default one, which answers without blocking: the default button
    // Yes for the box and mrCancel for the form. The previous presenter is kept for restoring.
    auto previous = SetDialogPresenter(nullptr);
    EXPECT_EQ(MessageDlg("?", TMsgDlgType::mtConfirmation, mbYesNoCancel), mrYes);
    TOwned<TForm> f(CreateForm<TForm>());
    EXPECT_EQ(f->ShowModal(), mrCancel);
    // Restores the previous presenter; the EXPECTs above do not return early, so this line runs
    // even when they fail.
    SetDialogPresenter(previous);
}

TEST(QtPresenter, ShowsRealDialogsWithTheirTextsAndButtons)
{
    EnsureApplication();
    TScopedDialogPresenter scope(std::make_shared<TQtDialogPresenter>());
    QString seenTitle, seenText;
    QStringList seenButtons;
    // A zero-delay timer fires only once the modal box's own event loop runs, so the box is up; it
    // reads the texts, then answers by clicking the button captioned "否(&N)". The ASSERT leaves
    // only the lambda.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenTitle = box->windowTitle();
        seenText = box->text();
        for (QAbstractButton* b : box->buttons())
            seenButtons << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "否(&N)")
                b->click();
    });
    TMessageDialogRequest r;
    r.Text = "保存吗?";
    r.Type = TMsgDlgType::mtConfirmation;
    r.Buttons = mbYesNoCancel;
    r.Caption = "报表";
    r.ButtonCaptions = { { mbYes, "是(&Y)" }, { mbNo, "否(&N)" }, { mbCancel, "取消" } };
    EXPECT_EQ(ShowMessageDialog(r), mrNo);
    EXPECT_EQ(seenTitle, "报表");
    EXPECT_EQ(seenText, "保存吗?");
    // mbYesNoCancel gives three buttons, and each shows the caption given for it.
    EXPECT_EQ(seenButtons.size(), 3);
    EXPECT_TRUE(seenButtons.contains("取消"));

    // A modal form runs its own loop until a button sets the result.
    TOwned<TAskForm> f(CreateForm<TAskForm>());
    // Clicked from inside the form's modal loop, Cancel sets mrCancel, which ends ShowModal and
    // hides the form.
    QTimer::singleShot(0, [&] { f->btnCancel->Click(); });
    EXPECT_EQ(f->ShowModal(), mrCancel);
    EXPECT_FALSE(f->Visible());
}

// A form as the user meets it: key preview closes and frees it on Esc, a default button takes
// Enter. Keys are real key events sent to whatever has the focus.
struct ModalKeysFixture : ::testing::Test {
    // Esc reaches the form through key preview and closes it, and caFree makes that close free the
    // form; destroyed records this so TearDown does not free it twice.
    void SetUp() override
    {
        EnsureApplication();
        form = CreateForm<TAskForm>();
        form->btnOk->SetDefault(true);
        // formEnters counts Enters that reach the form's default button; the box tests expect
        // zero.
        form->btnOk->OnClick = TNotifyEvent([this](TObject*) { ++formEnters; });
        form->SetKeyPreview(true);
        form->OnKeyDown = TKeyEvent([this](TObject*, uint16_t& key, TShiftState) {
            if (key == VK_ESCAPE)
                form->Close();
        });
        form->OnClose = TCloseEvent([](TObject*, TCloseAction& a) { a = TCloseAction::caFree; });
        form->OnDestroy = TNotifyEvent([this](TObject*) { destroyed = true; });
        ShowAndActivate(*form);
        form->edName->SetFocus();
        // Lets the show and the focus settle before the tests send key events.
        ProcessEvents();
    }
    void TearDown() override
    {
        if (!destroyed)
            form->Free();
    }
    // Runs `whileUp` once the message box is up, then returns what the box answered.
    TModalResult WithBox(TMsgDlgButtons buttons, const std::function<void(QMessageBox*)>& whileUp)
    {
        // whileUp is captured by reference; the timer fires inside ShowMessageDialog's modal loop,
        // before WithBox returns.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // Making the box the active window sends PressKey's events to the box rather than to
            // the form behind it.
            QApplication::setActiveWindow(box);
            ProcessEvents();
            whileUp(box);
            // Whatever happened, the box must not stay up and block the test.
            if (QPointer<QMessageBox> still = qobject_cast<QMessageBox*>(
                    QApplication::activeModalWidget()))
                still->reject();
        });
        TMessageDialogRequest r;
        r.Text = "KVSR58C.so";
        r.Type = TMsgDlgType::mtInformation;
        r.Buttons = buttons;
        // The box is owned by the fixture's form, so keys aimed at the box could otherwise be
        // mistaken for the form's.
        r.Owner = form;
        return ShowMessageDialog(r);
    }
    TScopedDialogPresenter qt { std::make_shared<TQtDialogPresenter>() };
    TAskForm* form = nullptr;
    bool destroyed = false;
    int formEnters = 0;
};

TEST_F(ModalKeysFixture, EscInAMessageBoxClosesTheBoxNotTheFormBehindIt)
{
    bool boxGone = false;
    EXPECT_EQ(WithBox(mbOKOnly,
                  [&](QMessageBox* box) {
                      QPointer<QMessageBox> guard = box;
                      // Esc on an OK-only box closes it, and the answer is mrOk, its only button.
                      PressKey(Qt::Key_Escape);
                      ProcessEvents();
                      boxGone = !guard || !guard->isVisible();
                  }),
        mrOk);
    EXPECT_TRUE(boxGone);
    ProcessEvents();
    // The form's key preview never saw that Esc, so the form is neither closed nor freed.
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(form->Visible());
    // With the box gone (and the form active again, as the window manager makes it), Esc
    // reaches the form's key preview again.
    QApplication::setActiveWindow(form->Handle());
    form->edName->SetFocus();
    ProcessEvents();
    PressKey(Qt::Key_Escape);
    ProcessEvents();
    EXPECT_TRUE(destroyed);
}

// Return and Enter pick the box's default button (Yes, Retry, OK), and Esc picks Cancel; none of
// them clicks the form's default button.
TEST_F(ModalKeysFixture, EnterAndEscAnswerTheBoxAndNeverTheFormsButtons)
{
    struct Case {
        TMsgDlgButtons buttons;
        int key;
        TModalResult answer;
    } cases[] = {
        { mbOKOnly, Qt::Key_Return, mrOk },
        { mbYesNoCancel, Qt::Key_Return, mrYes },
        { mbYesNoCancel, Qt::Key_Enter, mrYes },
        { mbYesNoCancel, Qt::Key_Escape, mrCancel },
        { mbOKCancel, Qt::Key_Escape, mrCancel },
        { mbAbortRetryIgnore, Qt::Key_Return, mrRetry },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(WithBox(c.buttons, [&](QMessageBox*) { PressKey(c.key); }), c.answer);
    }
    EXPECT_EQ(formEnters, 0);
    EXPECT_FALSE(destroyed);
}

TEST_F(ModalKeysFixture, ClickOnTheDefaultButtonAnswersTheBox)
{
    EXPECT_EQ(WithBox(mbOKCancel,
                  [&](QMessageBox* box) {
                      // For OK/Cancel the box's default button is OK, and a real mouse click on it
                      // answers mrOk.
                      QPointer<QAbstractButton> def = box->defaultButton();
                      ASSERT_TRUE(def);
                      ClickWidget(def);
                  }),
        mrOk);
}

TEST_F(ModalKeysFixture, AFormReleasedWhileABoxIsUpGoesOnlyAfterTheBoxReturned)
{
    bool aliveDuringBox = false;
    WithBox(mbOKOnly, [&](QMessageBox* box) {
        // The close asks for caFree, but the form is freed only after the box returns: during the
        // box it stays alive, and the next event pass frees it.
        form->Close(); // a posted close, a shell timer: the form asks to be freed
        ProcessEvents();
        aliveDuringBox = !destroyed && box->isVisible();
    });
    EXPECT_TRUE(aliveDuringBox);
    EXPECT_FALSE(destroyed);
    ProcessEvents();
    EXPECT_TRUE(destroyed);
}

} // namespace
