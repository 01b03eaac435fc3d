/*
 * Routes message dialogs and modal forms through one process-wide presenter that is made on first
 * use. It is a scripted presenter when there is no GUI application or the platform is offscreen or
 * minimal, and a QMessageBox-based one otherwise. The kButtons table links each TMsgDlgBtn to its
 * name, caption, modal result and Qt button, and the name, caption, result and default-button
 * helpers all read it. RegisterDialogs gives the form layer a runner that looks the presenter up
 * at each call. ReleaseDefaultDialogPresenter drops only a presenter made by the lazy path.
 */
#include "platform/components/Dialogs.h"

#include "platform/components/Application.h"
#include "platform/components/ComponentRef.h"
#include "platform/components/ModalLoop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdio>
#include <memory>

namespace zrv {

namespace {
    struct ButtonInfo {
        TMsgDlgBtn button;
        const char* name;
        const char* caption;
        TModalResult result;
        QMessageBox::StandardButton standard;
    };
    // Indexed directly by TMsgDlgBtn, so the rows must stay in the enum's order. Walking the table
    // also gives the order in which buttons are added to a box and the fallback order of
    // DefaultDialogButton.
    const ButtonInfo kButtons[] = {
        { mbYes, "Yes", "&Yes", mrYes, QMessageBox::Yes },
        { mbNo, "No", "&No", mrNo, QMessageBox::No },
        { mbOK, "OK", "OK", mrOk, QMessageBox::Ok },
        { mbCancel, "Cancel", "Cancel", mrCancel, QMessageBox::Cancel },
        { mbAbort, "Abort", "&Abort", mrAbort, QMessageBox::Abort },
        { mbRetry, "Retry", "&Retry", mrRetry, QMessageBox::Retry },
        { mbIgnore, "Ignore", "&Ignore", mrIgnore, QMessageBox::Ignore },
        { mbAll, "All", "&All", mrAll, QMessageBox::YesToAll },
        { mbNoToAll, "NoToAll", "N&o to All", mrNoToAll, QMessageBox::NoToAll },
        { mbYesToAll, "YesToAll", "Yes to &All", mrYesToAll, QMessageBox::SaveAll },
        { mbHelp, "Help", "&Help", mrNone, QMessageBox::Help },
    };

    std::shared_ptr<TDialogPresenter>& Current()
    {
        // The presenter in force stays null until DialogPresenter makes one or SetDialogPresenter
        // installs one.
        static std::shared_ptr<TDialogPresenter> presenter;
        return presenter;
    }
    // The presenter DialogPresenter made because nobody had installed one.
    std::weak_ptr<TDialogPresenter>& MadeByDefault()
    {
        // Weak, so it only identifies that presenter for ReleaseDefaultDialogPresenter and never
        // keeps it alive.
        static std::weak_ptr<TDialogPresenter> presenter;
        return presenter;
    }

    // An explicit caption wins. Otherwise mtCustom takes the application title and every other
    // type takes its standard word, so an untitled mtError box is captioned "Error".
    std::string EffectiveCaption(const TMessageDialogRequest& r)
    {
        if (!r.Caption.empty())
            return r.Caption;
        if (r.Type == TMsgDlgType::mtCustom)
            return Application().Title();
        return MsgDlgTypeCaption(r.Type);
    }
} // namespace

const TEnumInfo& MsgDlgTypeEnum()
{
    static const TEnumInfo info { "TMsgDlgType",
        { "mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom" } };
    return info;
}

const TEnumInfo& MsgDlgBtnEnum()
{
    static const TEnumInfo info { "TMsgDlgBtn",
        { "mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll",
            "mbNoToAll", "mbYesToAll", "mbHelp" } };
    return info;
}

// Each helper reads the kButtons row at the enum's own index: mbCancel, the fourth value, gives
// "Cancel", "Cancel" and mrCancel.
std::string MsgDlgButtonName(TMsgDlgBtn button) { return kButtons[button].name; }
std::string MsgDlgButtonCaption(TMsgDlgBtn button) { return kButtons[button].caption; }
TModalResult MsgDlgButtonResult(TMsgDlgBtn button) { return kButtons[button].result; }

std::string MsgDlgTypeCaption(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return "Warning";
    case TMsgDlgType::mtError:
        return "Error";
    case TMsgDlgType::mtInformation:
        return "Information";
    case TMsgDlgType::mtConfirmation:
        return "Confirm";
    // mtCustom has no standard caption and gets an empty string; EffectiveCaption uses the
    // application title in its place.
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------------

TModalResult TQtDialogPresenter::MessageDialog(const TMessageDialogRequest& request)
{
    // The box lives on the heap under a guard: its owner's window parents it (so it is centred
    // and stays on top), and should that window go while the box is up, the box goes with it
    // instead of being destroyed a second time by this frame.
    QPointer<QMessageBox> guard
        = new QMessageBox(request.Owner ? request.Owner->Handle() : nullptr);
    QMessageBox& box = *guard;
    box.setWindowTitle(QString::fromStdString(EffectiveCaption(request)));
    box.setText(QString::fromStdString(request.Text));
    switch (request.Type) {
    case TMsgDlgType::mtWarning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMsgDlgType::mtError:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMsgDlgType::mtInformation:
        box.setIcon(QMessageBox::Information);
        break;
    case TMsgDlgType::mtConfirmation:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if (!request.FontName.empty()) {
        TFont f;
        f.SetName(request.FontName);
        if (request.FontHeight != 0)
            f.SetHeight(request.FontHeight);
        box.setFont(f.ToQFont());
    }
    // Maps each added Qt button back to its row's modal result, so the clicked button can be
    // turned into an answer after exec returns.
    std::map<QAbstractButton*, TModalResult> results;
    const TMsgDlgBtn defaultButton = DefaultDialogButton(request);
    const bool hasCancel = (request.Buttons & DlgButton(mbCancel)) != 0;
    for (const ButtonInfo& b : kButtons) {
        if (!(request.Buttons & DlgButton(b.button)))
            continue;
        auto it = request.ButtonCaptions.find(b.button);
        // A caption from ButtonCaptions replaces the standard one. Cancel and No take the reject
        // role; every other button takes the accept role.
        std::string caption = it != request.ButtonCaptions.end() ? it->second : b.caption;
        QPushButton* pb = box.addButton(QString::fromStdString(caption),
            b.button == mbCancel || b.button == mbNo ? QMessageBox::RejectRole
                                                     : QMessageBox::AcceptRole);
        results[pb] = b.result;
        if (b.button == defaultButton)
            box.setDefaultButton(pb);
        // Esc answers as Cancel does, or as No where there is no Cancel.
        if (b.button == mbCancel || (b.button == mbNo && !hasCancel))
            box.setEscapeButton(pb);
    }
    {
        // The modal-loop scope covers only the nested exec loop and ends before the answer is
        // read.
        TModalLoopScope loop;
        box.exec();
    }
    // The owner's window took the box with it while it was up, so no button can be read and the
    // answer is mrCancel.
    if (!guard)
        return mrCancel;
    auto it = results.find(guard->clickedButton());
    // A clicked button that is not among the added ones, or no clicked button at all, answers
    // mrCancel.
    const TModalResult result = it == results.end() ? mrCancel : it->second;
    // Deleted here because the box has a parent and would otherwise live as long as that window.
    delete guard.data();
    return result;
}

TModalResult TQtDialogPresenter::ShowModal(TCustomForm& form)
{
    // Both the form and its widget are watched, because code run inside the loop can free either.
    QPointer<QWidget> handle = form.Handle();
    TComponentRef<TCustomForm> self(&form);
    if (handle)
        handle->setWindowModality(Qt::ApplicationModal);
    form.ShowForm();
    TModalLoopScope loop;
    // Each pass checks for a result before waiting, so a result set during ShowForm, for example
    // by OnShow, is acted on before any event is processed.
    while (true) {
        if (!self || !handle)
            return mrCancel; // freed while it ran
        if (form.ModalResult() != mrNone) {
            // CloseModal resets the result to mrNone when OnCloseQuery or OnClose refuses, so the
            // loop goes on waiting for a new answer.
            if (form.CloseModal())
                break;
        } else if (!handle->isVisible()) {
            form.SetModalResult(mrCancel); // hidden without a result: nobody could answer it
            continue;
        }
        // Blocks until at least one event arrives instead of spinning.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    TModalResult result = form.ModalResult();
    form.Hide();
    if (handle)
        handle->setWindowModality(Qt::NonModal);
    return result;
}

// ---------------------------------------------------------------------------------------------

TMsgDlgBtn DefaultDialogButton(TMsgDlgButtons buttons)
{
    // As the classic dialog: OK, else Yes, else Retry, else the first button there is.
    for (TMsgDlgBtn b : { mbOK, mbYes, mbRetry })
        if (buttons & DlgButton(b))
            return b;
    // The fallback follows table order: Cancel plus No yields mbNo, because mbNo's row comes
    // before mbCancel's.
    for (const ButtonInfo& b : kButtons)
        if (buttons & DlgButton(b.button))
            return b.button;
    // Reached only when no button bit is set.
    return mbOK;
}

TMsgDlgBtn DefaultDialogButton(const TMessageDialogRequest& request)
{
    // A requested default counts only if it is among the request's buttons; DefaultButton mbNo
    // with mbOKCancel falls back to mbOK.
    if (request.DefaultButton && (request.Buttons & DlgButton(*request.DefaultButton)))
        return *request.DefaultButton;
    return DefaultDialogButton(request.Buttons);
}

TModalResult TScriptedDialogPresenter::DefaultAnswer(TMsgDlgButtons buttons)
{
    // No buttons means no answer (mrNone); otherwise the default button's result is returned, so
    // mbYesNoCancel gives mrYes.
    return buttons ? MsgDlgButtonResult(DefaultDialogButton(buttons)) : mrNone;
}

TModalResult TScriptedDialogPresenter::MessageDialog(const TMessageDialogRequest& request)
{
    Record r;
    r.kind = Record::Kind::Message;
    r.type = request.Type;
    r.text = request.Text;
    r.caption = EffectiveCaption(request);
    r.buttons = request.Buttons;
    r.buttonCaptions = request.ButtonCaptions;
    r.fontName = request.FontName;
    r.fontCharset = request.FontCharset;
    r.defaultButton = request.DefaultButton;
    // Queued answers are taken in order whatever buttons the box shows. Only when the queue is
    // empty does the request's own default button answer.
    if (!answers_.empty()) {
        r.answer = answers_.front();
        answers_.pop_front();
    } else
        r.answer = request.Buttons ? MsgDlgButtonResult(DefaultDialogButton(request)) : mrNone;
    records_.push_back(r);
    // A box that takes the focus: the window loses it to the box and gets it back when the box
    // closes. Boxes raised meanwhile nest; past a few the focus is left alone, so that a window
    // that raises a box for every focus change still comes to an end.
    if (takesFocus_ && depth_ < 8) {
        ++depth_;
        // The box is never put on screen: a window shown and hidden again would have the
        // platform report its activation later, after the window has long had its focus back.
        QPointer<QWidget> window = QApplication::activeWindow();
        // The button is parented to the box, so both are destroyed when the box leaves this block.
        auto box = std::make_unique<QWidget>();
        auto* button = new QPushButton("OK", box.get());
        QApplication::setActiveWindow(box.get());
        button->setFocus(Qt::ActiveWindowFocusReason);
        if (window)
            QApplication::setActiveWindow(window);
        --depth_;
    }
    return r.answer;
}

TModalResult TScriptedDialogPresenter::ShowModal(TCustomForm& form)
{
    // Watches the form because the script may free it.
    TComponentRef<TCustomForm> self(&form);
    Record r;
    r.kind = Record::Kind::Modal;
    r.formClass = form.ClassName();
    r.formName = form.Name();
    r.caption = form.Caption();
    // The record's position is kept instead of using back(), because the script may raise further
    // dialogs that append records after this one.
    size_t index = records_.size();
    records_.push_back(r);

    form.ShowForm();
    FormScript script;
    // A queued script is used once and wins over the class handler. The class handler is copied,
    // so it answers every later form of that class.
    if (!formScripts_.empty()) {
        script = std::move(formScripts_.front());
        formScripts_.pop_front();
    } else if (auto it = byClass_.find(r.formClass); it != byClass_.end())
        script = it->second;
    if (script && self)
        script(form);
    // A form freed by its script records mrCancel and returns it without touching the form again.
    if (!self) {
        records_[index].answer = mrCancel;
        return mrCancel;
    }
    // A script that set no result cancels the form.
    if (form.ModalResult() == mrNone)
        form.SetModalResult(mrCancel);
    form.CloseModal(); // a refusal leaves mrNone, which is what the caller then sees
    TModalResult result = form.ModalResult();
    records_[index].answer = result;
    if (self)
        form.Hide();
    return result;
}

std::vector<TScriptedDialogPresenter::Record> TScriptedDialogPresenter::Messages() const
{
    // Copies the message records in the order they were raised and leaves the modal-form records
    // out.
    std::vector<Record> out;
    for (const Record& r : records_)
        if (r.kind == Record::Kind::Message)
            out.push_back(r);
    return out;
}

// ---------------------------------------------------------------------------------------------

TDialogPresenter& DialogPresenter()
{
    auto& p = Current();
    // Made on first use only.
    if (!p) {
        QString platform = QGuiApplication::platformName();
        // Without an application instance, or on a platform with no real screen, nobody could
        // press a button, so a scripted presenter answers every box with its default.
        if (!QGuiApplication::instance() || platform == "offscreen" || platform == "minimal") {
            std::fprintf(stderr,
                "kvsr58: no dialog presenter installed on the %s platform; dialogs are "
                "answered with their default button\n",
                platform.toUtf8().constData());
            p = std::make_shared<TScriptedDialogPresenter>();
        } else
            p = std::make_shared<TQtDialogPresenter>();
        // Remembered so that ReleaseDefaultDialogPresenter can tell this presenter apart from one
        // installed later.
        MadeByDefault() = p;
    }
    return *p;
}

void ReleaseDefaultDialogPresenter()
{
    auto& p = Current();
    // A presenter installed by SetDialogPresenter is not the remembered one, so it stays.
    if (p && p == MadeByDefault().lock())
        p.reset();
}

std::shared_ptr<TDialogPresenter> SetDialogPresenter(std::shared_ptr<TDialogPresenter> presenter)
{
    // Registering first means modal forms reach the presenter that is being installed.
    RegisterDialogs();
    // The previous presenter may be null. Passing it back later, as TScopedDialogPresenter does,
    // leaves DialogPresenter to make a default again.
    std::shared_ptr<TDialogPresenter> previous = std::move(Current());
    Current() = std::move(presenter);
    return previous;
}

void RegisterDialogs()
{
    // The lambda asks for the presenter at each run rather than once here, so replacing the
    // presenter later needs no new registration.
    RegisterModalFormRunner([](TCustomForm& form) { return DialogPresenter().ShowModal(form); });
}

TModalResult ShowMessageDialog(const TMessageDialogRequest& request)
{
    return DialogPresenter().MessageDialog(request);
}

TModalResult MessageDlg(
    const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    TMessageDialogRequest r;
    r.Text = text;
    r.Type = type;
    r.Buttons = buttons;
    r.HelpContext = helpContext;
    return ShowMessageDialog(r);
}

// mtCustom with no caption, so the box is titled with the application title and has only OK.
void ShowMessage(const std::string& text) { MessageDlg(text, TMsgDlgType::mtCustom, mbOKOnly); }

} // namespace zrv
