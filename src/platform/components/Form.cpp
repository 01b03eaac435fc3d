/*
 * Implements forms: top-level windows on a parentless Qt window widget. They load their
 * description after construction, track the active and focused controls, and run the show, close
 * and modal protocol. The constructor registers the form with Screen, and AfterConstruction loads
 * the description through the registered loader before raising OnCreate. SetFocusedControl raises
 * exit and enter events between the old and new focused control, and SetActiveControl and
 * VisibleChanged feed it. ShowModal hands the form to the registered runner, and CloseModal
 * decides whether a result stands. Release posts CM_RELEASE, which frees the form once no modal
 * loop is running.
 */
#include "platform/components/Form.h"

#include "platform/components/Application.h"
#include "platform/components/ComponentRef.h"
#include "platform/components/FormResources.h"
#include "platform/components/ModalLoop.h"
#include "platform/components/WidgetRouter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace zrv {

namespace {
    const TEnumInfo& BorderStyleEnum()
    {
        static const TEnumInfo info { "TFormBorderStyle",
            { "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin" } };
        return info;
    }
    const TEnumInfo& BorderIconEnum()
    {
        static const TEnumInfo info { "TBorderIcon",
            { "biSystemMenu", "biMinimize", "biMaximize", "biHelp" } };
        return info;
    }
    const TEnumInfo& PositionEnum()
    {
        static const TEnumInfo info { "TPosition",
            { "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter" } };
        return info;
    }
    const TEnumInfo& WindowStateEnum()
    {
        static const TEnumInfo info { "TWindowState",
            { "wsNormal", "wsMinimized", "wsMaximized" } };
        return info;
    }
    const TEnumInfo& FormStyleEnum()
    {
        static const TEnumInfo info { "TFormStyle",
            { "fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop" } };
        return info;
    }

    // Properties older descriptions carry that mean nothing here.
    int Ignored(const TCustomForm*) { return 0; }
    void IgnoreInt(TCustomForm*, int64_t) { }

    TFormDescriptionLoader& Loader()
    {
        // Null until RegisterFormDescriptionLoader sets it; AfterConstruction reads it for every
        // form.
        static TFormDescriptionLoader loader = nullptr;
        return loader;
    }

    TModalFormRunner& ModalRunner()
    {
        // Null until RegisterModalFormRunner sets it; while it is null, ShowModal cancels every
        // form.
        static TModalFormRunner runner = nullptr;
        return runner;
    }

    // The nearest description of the class chain, nullptr when there is none.
    const TFormDescription* FirstDescription(const TClassInfo& cls)
    {
        // Climbs from the form's class to its ancestors and takes the first description found, so
        // a derived form without its own description loads its ancestor's.
        for (const TClassInfo* c = &cls; c; c = c->Parent())
            if (const TFormDescription* d = FormResources::Find(c->Name()))
                return d;
        return nullptr;
    }

    class FormWidget : public QWidget {
    public:
        // A top-level window with no parent, so each form is its own window.
        FormWidget()
            : QWidget(nullptr, Qt::Window)
        {
        }
    };
} // namespace

const TIdentMap& ModalResultIdents()
{
    // Lets the ModalResult property be read and written by identifier as well as by number.
    static const TIdentMap map { "TModalResult",
        { { "mrNone", mrNone }, { "mrOk", mrOk }, { "mrCancel", mrCancel }, { "mrAbort", mrAbort },
            { "mrRetry", mrRetry }, { "mrIgnore", mrIgnore }, { "mrYes", mrYes }, { "mrNo", mrNo },
            { "mrAll", mrAll }, { "mrNoToAll", mrNoToAll }, { "mrYesToAll", mrYesToAll } } };
    return map;
}

const TClassInfo& TCustomForm::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TCustomForm>(
        "TCustomForm", TWinControl::StaticClassInfo(), [](TClassBuilder<TCustomForm>& c) {
            c.Text("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
            c.Reference<TWinControl>(
                "ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
            c.Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview);
            c.Int("ModalResult", &TCustomForm::ModalResult, &TCustomForm::SetModalResult,
                &ModalResultIdents());
            c.Enum("Position", PositionEnum(), &TCustomForm::Position, &TCustomForm::SetPosition);
            c.Enum("BorderStyle", BorderStyleEnum(), &TCustomForm::BorderStyle,
                &TCustomForm::SetBorderStyle);
            c.Set("BorderIcons", BorderIconEnum(), &TCustomForm::BorderIcons,
                &TCustomForm::SetBorderIcons);
            c.Enum("WindowState", WindowStateEnum(), &TCustomForm::WindowState,
                &TCustomForm::SetWindowState);
            c.Enum(
                "FormStyle", FormStyleEnum(), &TCustomForm::FormStyle, &TCustomForm::SetFormStyle);
            c.Bool("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled);
            c.Int("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
            // TextHeight and OldCreateOrder are accepted when loading and then discarded, and read
            // back as 0.
            c.Int("TextHeight", &Ignored, &IgnoreInt);
            c.Bool("OldCreateOrder", &Ignored, &IgnoreInt);
            c.Event("OnCreate", &TCustomForm::OnCreate);
            c.Event("OnDestroy", &TCustomForm::OnDestroy);
            c.Event("OnShow", &TCustomForm::OnShow);
            c.Event("OnHide", &TCustomForm::OnHide);
            c.Event("OnClose", &TCustomForm::OnClose);
            c.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
            c.Event("OnActivate", &TCustomForm::OnActivate);
            c.Event("OnDeactivate", &TCustomForm::OnDeactivate);
        });
    return info;
}

// The widget is created before any property is set, so the setters below already have a handle to
// work on.
TCustomForm::TCustomForm(TComponent* owner)
    : TWinControl(owner, NewHandle<FormWidget>())
{
    Handle()->setFocusPolicy(Qt::StrongFocus);
    // Forms start hidden. Their flags are set now because ApplyWindowFlags does nothing once the
    // window is visible.
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    SetColor(clBtnFace);
    ApplyWindowFlags();
    Screen().AddForm(this);
    WidgetRouter::Install(); // keys, focus and posted messages reach the form's controls
}

TCustomForm::~TCustomForm()
{
    // Destroying comes first, so the OnShow, OnHide and OnCloseQuery guards see a dying form
    // during the rest of the teardown.
    Destroying();
    Screen().RemoveForm(this);
    if (Application().MainForm() == this)
        Application().SetMainForm(nullptr);
    activeControl_ = nullptr;
    focusedControl_ = nullptr;
}

// fsCreating marks the loading phase. A form with no description at all is simply created. A form
// that has a description but no reader to load it throws before OnCreate runs.
void TCustomForm::AfterConstruction()
{
    formState_ |= fsCreating;
    if (TFormDescriptionLoader load = Loader())
        load(*this);
    else if (const TFormDescription* d = FirstDescription(ClassInfo()))
        throw EFormDescriptionError(d->fileName, d->root.line,
            "no description reader is registered to read it (RegisterStandardClasses)");
    formState_ &= ~uint32_t(fsCreating);
    // OnCreate runs only after the description's properties and children are in place.
    DoCreate();
}

void TCustomForm::BeforeDestruction()
{
    // destroyed_ makes OnDestroy run only once, however often destruction is begun.
    if (!destroyed_) {
        destroyed_ = true;
        DoDestroy();
    }
}

void TCustomForm::DoCreate() { OnCreate(this); }

void TCustomForm::DoDestroy() { OnDestroy(this); }

void TCustomForm::DoShow()
{
    if (!IsDestroying())
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (!IsDestroying())
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) { OnClose(this, action); }

int TCustomForm::FrameWidth() const
{
    // bsNone has no frame, so its client area is the whole window.
    return borderStyle_ == TFormBorderStyle::bsNone ? 0 : kFormFrameWidth;
}

int TCustomForm::FrameHeight() const
{
    return borderStyle_ == TFormBorderStyle::bsNone ? 0 : kFormFrameHeight;
}

// Clamped at 0, so a window smaller than its frame reports an empty client area rather than a
// negative one.
int TCustomForm::ClientWidth() const { return std::max(TControl::Width() - FrameWidth(), 0); }
int TCustomForm::ClientHeight() const { return std::max(TControl::Height() - FrameHeight(), 0); }
void TCustomForm::SetClientWidth(int w) { SetWidth(w + FrameWidth()); }
void TCustomForm::SetClientHeight(int h) { SetHeight(h + FrameHeight()); }

QWidget* TCustomForm::ClientWidget() const { return Handle(); }

void TCustomForm::SetBounds(int left, int top, int width, int height)
{
    TWinControl::SetBounds(left, top, width, height);
}

void TCustomForm::ApplyBounds()
{
    if (QWidget* h = Handle()) {
        // The Qt widget is given the client size, while Width and Height keep the frame included.
        h->resize(ClientWidth(), ClientHeight());
        h->move(Left(), Top());
    }
}

void TCustomForm::SetText(const std::string& text)
{
    caption_ = text;
    if (Handle())
        Handle()->setWindowTitle(QString::fromStdString(text));
}

std::string TCustomForm::GetText() const { return caption_; }

bool TCustomForm::WindowShown() const { return Handle() && Handle()->isVisible(); }

bool TCustomForm::Active() const { return Handle() && QApplication::activeWindow() == Handle(); }

bool TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control) {
        // Rejects the form itself and controls of other forms. While loading, a control that
        // cannot take the focus yet is still accepted.
        if (control == this || GetParentForm(control) != this)
            return false;
        if (!Loading() && !control->CanFocus())
            return false;
    }
    activeControl_ = control;
    // While loading, while dying or while hidden, the control is only remembered; VisibleChanged
    // focuses it when the form shows.
    if (Loading() || IsDestroying() || !WindowShown())
        return true;
    // focusCount_ rises with every SetFocusedControl. If focusing the widget already reached
    // SetFocusedControl through Qt's focus events, the count has moved and the call is not
    // repeated. If no focus event came, the call is made here.
    int before = focusCount_;
    if (control) {
        control->FocusWidget();
        if (focusCount_ == before)
            SetFocusedControl(control);
    } else {
        Handle()->setFocus(Qt::OtherFocusReason);
        if (focusCount_ == before)
            SetFocusedControl(this);
    }
    return true;
}

bool TCustomForm::SetFocusedControl(TWinControl* control)
{
    if (IsDestroying() || !control || (control != this && GetParentForm(control) != this))
        return false;
    // Each focus change takes a new number. If a DoExit or DoEnter handler moves the focus again,
    // the number no longer matches and this walk stops, leaving the newer one in charge.
    const int count = ++focusCount_;
    // Focusing the form itself leaves no active control.
    activeControl_ = control == this ? nullptr : control;
    Screen().FormActivated(this);
    // Leave: from the focused control up to the first parent that also holds the new one.
    while (focusedControl_ && !focusedControl_->ContainsControl(control)) {
        TWinControl* leaving = focusedControl_;
        leaving->DoExit();
        if (count != focusCount_ || IsDestroying())
            return false;
        focusedControl_ = leaving->Parent();
    }
    // Enter: from just below that parent down to the new control.
    while (focusedControl_ != control) {
        TWinControl* entering = control;
        // Climbs from the new control to the child of the current focused control: Panel2 enters
        // first and then Edit2, one level per pass.
        while (entering->Parent() != focusedControl_ && entering->Parent())
            entering = entering->Parent();
        focusedControl_ = entering;
        entering->DoEnter();
        if (count != focusCount_ || IsDestroying())
            return false;
    }
    return true;
}

void TCustomForm::FocusControl(TWinControl* control)
{
    // The window is activated only if it was not active already and is on screen.
    bool wasActive = Active();
    SetActiveControl(control);
    if (!wasActive && WindowShown())
        Handle()->activateWindow();
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing)
{
    if (!control || IsDestroying())
        return;
    // A control being removed is left at once: the focus moves to its parent without an exit
    // event.
    if (removing && focusedControl_ && control->ContainsControl(focusedControl_))
        focusedControl_ = control->Parent();
    // If the active control lies inside the given control, the focus falls back to the form
    // itself.
    if (activeControl_ && control->ContainsControl(activeControl_))
        SetActiveControl(nullptr);
}

void TCustomForm::SetModalResult(TModalResult r) { modalResult_ = r; }

void TCustomForm::SetFormStateFlag(uint32_t flag, bool on)
{
    if (on)
        formState_ |= flag;
    else
        formState_ &= ~flag;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle s)
{
    if (s == borderStyle_)
        return;
    // Example: going from a framed style to bsNone keeps the client width and height. The window
    // shrinks by the frame and keeps its Left and Top.
    int cw = ClientWidth(), ch = ClientHeight();
    borderStyle_ = s;
    // The client area keeps its size; the window grows or shrinks by the frame.
    SetBounds(Left(), Top(), cw + FrameWidth(), ch + FrameHeight());
    ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons)
{
    borderIcons_ = icons;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle s)
{
    formStyle_ = s;
    ApplyWindowFlags();
}

void TCustomForm::ApplyWindowFlags()
{
    QWidget* h = Handle();
    // Also called from the constructor, Loaded and VisibleChanged, so flags set while the form is
    // visible take effect at the next show.
    if (!h || h->isVisible())
        return; // changing flags would hide the window; they are applied before it shows
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (borderStyle_ == TFormBorderStyle::bsNone)
        f = Qt::Window | Qt::FramelessWindowHint;
    else if (borderStyle_ == TFormBorderStyle::bsToolWindow
        || borderStyle_ == TFormBorderStyle::bsSizeToolWin)
        f = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // bsDialog windows get a system menu and close button but never minimise or maximise buttons,
    // whatever BorderIcons says.
    bool dialog = borderStyle_ == TFormBorderStyle::bsDialog;
    if (borderIcons_ & (1 << biSystemMenu))
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (!dialog && (borderIcons_ & (1 << biMinimize)))
        f |= Qt::WindowMinimizeButtonHint;
    if (!dialog && (borderIcons_ & (1 << biMaximize)))
        f |= Qt::WindowMaximizeButtonHint;
    if (formStyle_ == TFormStyle::fsStayOnTop)
        f |= Qt::WindowStaysOnTopHint;
    h->setWindowFlags(f);
}

TWindowState TCustomForm::WindowState() const
{
    // While the window is visible, the state is read from the widget, so a minimise made by the
    // user is reported. While hidden, the stored state is returned.
    if (QWidget* h = Handle(); h && h->isVisible()) {
        if (h->isMinimized())
            return TWindowState::wsMinimized;
        if (h->isMaximized())
            return TWindowState::wsMaximized;
        return TWindowState::wsNormal;
    }
    return windowState_;
}

void TCustomForm::SetWindowState(TWindowState s)
{
    windowState_ = s;
    QWidget* h = Handle();
    // A hidden form only stores the state; VisibleChanged applies it when the form shows.
    if (!h || !h->isVisible())
        return;
    switch (s) {
    case TWindowState::wsMinimized:
        h->showMinimized();
        break;
    case TWindowState::wsMaximized:
        h->showMaximized();
        break;
    default:
        h->showNormal();
        break;
    }
}

void TCustomForm::PlaceOnShow()
{
    // Only the centring positions move the form; poDesigned and the poDefault variants keep the
    // bounds they have.
    TRect area = Rect(0, 0, Screen().Width(), Screen().Height());
    if (position_ == TPosition::poMainFormCenter || position_ == TPosition::poOwnerFormCenter) {
        // The reference form is the owner, if it is a form, for poOwnerFormCenter, or the main
        // form for poMainFormCenter. A missing, hidden or self reference leaves the screen as the
        // area.
        TCustomForm* ref = position_ == TPosition::poOwnerFormCenter
            ? dynamic_cast<TCustomForm*>(Owner())
            : Application().MainForm();
        if (ref && ref != this && ref->Visible())
            area = ref->BoundsRect();
        else if (position_ == TPosition::poMainFormCenter || !ref)
            area = Rect(0, 0, Screen().Width(), Screen().Height());
    } else if (position_ != TPosition::poScreenCenter && position_ != TPosition::poDesktopCenter) {
        return;
    }
    // Example: on a 1920 by 1080 screen, a 320 by 240 form is placed at Left (1920-320)/2 = 800
    // and Top (1080-240)/2 = 420.
    SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2,
        Width(), Height());
}

void TCustomForm::SetVisible(bool visible) { TWinControl::SetVisible(visible); }

void TCustomForm::VisibleChanged()
{
    QWidget* h = Handle();
    if (!h)
        return;
    if (Visible()) {
        // fsShowing is set only while OnShow runs.
        formState_ |= fsShowing;
        DoShow();
        formState_ &= ~uint32_t(fsShowing);
        if (!Visible() || IsDestroying())
            return; // the handler changed its mind
        // Flags and placement are applied before the widget is shown, because ApplyWindowFlags has
        // no effect on a visible window.
        ApplyWindowFlags();
        PlaceOnShow();
        switch (windowState_) {
        case TWindowState::wsMinimized:
            h->showMinimized();
            break;
        case TWindowState::wsMaximized:
            h->showMaximized();
            break;
        default:
            h->show();
            break;
        }
        RaiseWindow();
        Screen().FormActivated(this);
        // The remembered active control is focused if it can take the focus; otherwise the control
        // FindNextControl yields from the start is focused.
        TWinControl* target = activeControl_;
        if (!target || !target->CanFocus())
            target = FindNextControl(nullptr, true, true, false);
        SetActiveControl(target);
    } else {
        // OnHide runs before the widget is hidden.
        DoHide();
        h->hide();
    }
}

void TCustomForm::RaiseWindow()
{
    QWidget* h = Handle();
    if (!h)
        return;
    // The offscreen platform has no stacking order to change.
    if (QGuiApplication::platformName() != "offscreen")
        h->raise();
    h->activateWindow();
}

void TCustomForm::ShowForm()
{
    // Showing an already visible form only brings it forward and activates it.
    if (!Visible())
        SetVisible(true);
    else
        RaiseWindow();
}

bool TCustomForm::CloseQuery()
{
    // Closing is allowed unless OnCloseQuery says no; a dying form skips the handler.
    bool canClose = true;
    if (!IsDestroying())
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    if (IsDestroying())
        return;
    // A modal form is not closed here. It only gets mrCancel, and the modal loop closes it through
    // CloseModal.
    if (formState_ & fsModal) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    // The default action is caHide, except for MDI children, which are minimised. OnClose may
    // change it; caFree releases the form and caNone keeps it.
    TCloseAction action
        = formStyle_ == TFormStyle::fsMDIChild ? TCloseAction::caMinimize : TCloseAction::caHide;
    DoClose(action);
    switch (action) {
    case TCloseAction::caHide:
        Hide();
        break;
    case TCloseAction::caMinimize:
        SetWindowState(TWindowState::wsMinimized);
        break;
    case TCloseAction::caFree:
        Release();
        break;
    case TCloseAction::caNone:
        break;
    }
}

bool TCustomForm::CloseModal()
{
    TCloseAction action = TCloseAction::caNone;
    // OnClose is asked only if OnCloseQuery allows closing.
    if (CloseQuery()) {
        action = TCloseAction::caHide;
        DoClose(action);
    }
    // A refusal clears the result, so the modal loop keeps waiting. Any other action lets the
    // result stand, and caFree also releases the form.
    if (action == TCloseAction::caNone)
        modalResult_ = mrNone;
    else if (action == TCloseAction::caFree)
        Release();
    return modalResult_ != mrNone;
}

TModalResult TCustomForm::ShowModal()
{
    // A form already running modally is not run a second time; the call answers mrNone.
    if (formState_ & fsModal)
        return mrNone;
    // The result is cleared first, so a value left from an earlier run cannot end this run at
    // once.
    modalResult_ = mrNone;
    formState_ |= fsModal;
    // Without a presenter nobody could answer the form: it is cancelled.
    TModalFormRunner run = ModalRunner();
    // A form freed while it ran (its script, a shell timer) is not written to afterwards.
    TComponentRef<TCustomForm> self(this);
    TModalResult result = run ? run(*this) : mrCancel;
    // The flag is cleared only if the form survived its modal run.
    if (self)
        formState_ &= ~uint32_t(fsModal);
    return result;
}

void TCustomForm::Release()
{
    // Only the first call posts CM_RELEASE, so the form is freed once.
    if (released_)
        return;
    released_ = true;
    PostMessage(CM_RELEASE);
}

TControl* TCustomForm::FindDialogButton(TDialogKeyRole role) const
{
    // Depth-first over the nested containers. A control that answers the focused role counts as a
    // push button and is not searched into. The first button that has the role and can take the
    // focus wins.
    std::vector<const TWinControl*> stack { this };
    while (!stack.empty()) {
        const TWinControl* w = stack.back();
        stack.pop_back();
        for (int i = 0; i < w->ControlCount(); ++i) {
            TControl* c = w->Controls(i);
            if (c->AnswersDialogKey(TDialogKeyRole::drFocused)) { // a push button
                auto* w = dynamic_cast<TWinControl*>(c);
                if (c->AnswersDialogKey(role) && w && w->CanFocus())
                    return c;
            } else if (auto* sub = dynamic_cast<TWinControl*>(c))
                stack.push_back(sub);
        }
    }
    return nullptr;
}

bool TCustomForm::DialogKey(uint16_t key, TShiftState shift)
{
    // Alt combinations are never dialog keys.
    if (shift & ssAlt)
        return false;
    switch (key) {
    case VK_TAB:
        if (shift & ssCtrl)
            return false;
        // Tab moves forward and Shift+Tab moves back from the active control; Ctrl+Tab is left to
        // the control.
        SelectNext(activeControl_, !(shift & ssShift), true);
        return true;
    case VK_RETURN: {
        if (shift & (ssCtrl | ssShift))
            return false;
        // Enter clicks a focused push button first, and only then the default button.
        if (activeControl_ && activeControl_->AnswersDialogKey(TDialogKeyRole::drFocused)) {
            activeControl_->Click();
            return true;
        }
        if (TControl* b = FindDialogButton(TDialogKeyRole::drDefault)) {
            b->Click();
            return true;
        }
        return false;
    }
    case VK_ESCAPE: {
        // Esc with any modifier is declined; otherwise the cancel button is clicked.
        if (shift & ssModifiers)
            return false;
        if (TControl* b = FindDialogButton(TDialogKeyRole::drCancel)) {
            b->Click();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool TCustomForm::BroadcastDialogChar(TKeyChar ch)
{
    std::vector<const TWinControl*> stack { this };
    // A control's accelerator may free other controls: hold them weakly.
    std::vector<TComponentRef<TControl>> order;
    while (!stack.empty()) {
        const TWinControl* w = stack.back();
        stack.pop_back();
        // Children are taken last to first, and hidden or disabled containers are skipped with
        // everything inside them. The first control whose DialogChar takes the character ends the
        // broadcast.
        for (int i = w->ControlCount() - 1; i >= 0; --i) {
            TControl* c = w->Controls(i);
            if (!c->Visible() || !c->Enabled())
                continue;
            order.push_back(c);
            if (auto* sub = dynamic_cast<TWinControl*>(c))
                stack.push_back(sub);
        }
    }
    // A control freed by an earlier accelerator has an empty reference and is passed over.
    for (const TComponentRef<TControl>& c : order)
        if (c && c->DialogChar(ch))
            return true;
    return false;
}

void TCustomForm::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_CLOSE:
        // A window close message goes through the same CloseQuery and OnClose path as Close.
        Close();
        return;
    case CM_RELEASE:
        // The form is freed only after all running modal loops return. The deferred call posts
        // CM_RELEASE again only if the form's widget still exists by then.
        if (InModalLoop()) {
            // A dialog's loop is running on the stack and may hold widgets this form parents:
            // the form goes once every loop has returned.
            QPointer<QWidget> handle = Handle();
            AfterModalLoops([this, handle] {
                if (handle)
                    PostMessage(CM_RELEASE);
            });
            return;
        }
        Free();
        return;
    default:
        TWinControl::WndProc(message);
    }
}

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // Clears the active and focused pointers when those controls are removed, so they never point
    // at a freed control.
    if (operation == TOperation::opRemove) {
        if (component == activeControl_)
            activeControl_ = nullptr;
        if (component == focusedControl_)
            focusedControl_ = nullptr;
    }
}

void TCustomForm::Loaded()
{
    TWinControl::Loaded();
    // Properties loaded from a description may change the border style, icons or form style, so
    // the flags are applied again.
    ApplyWindowFlags();
}

bool TCustomForm::HandleWidgetEvent(QObject* receiver, QEvent* event)
{
    if (receiver == Handle()) {
        switch (event->type()) {
        case QEvent::Close:
            // The user closes the window: the form decides.
            event->ignore();
            Close();
            return true;
        case QEvent::WindowActivate:
            Screen().FormActivated(this);
            if (!IsDestroying())
                OnActivate(this);
            return false;
        case QEvent::WindowDeactivate:
            if (!IsDestroying())
                OnDeactivate(this);
            return false;
        case QEvent::Move:
            // Moves made by the window system are copied into Left and Top. SetBounds is called
            // only when they differ, which avoids feeding the move back to the widget.
            if (Handle()->isVisible()) {
                QPoint p = Handle()->pos();
                if (p.x() != Left() || p.y() != Top())
                    SetBounds(p.x(), p.y(), Width(), Height());
            }
            return false;
        default:
            break;
        }
    }
    return TWinControl::HandleWidgetEvent(receiver, event);
}

const TClassInfo& TForm::StaticClassInfo()
{
    static const TClassInfo& info
        = TClassInfo::Define<TForm>("TForm", TCustomForm::StaticClassInfo());
    return info;
}

TForm::TForm(TComponent* owner)
    : TCustomForm(owner)
{
}

TCustomForm* GetParentForm(const TControl* control)
{
    // Gives null when the control's parent form is not a TCustomForm.
    return dynamic_cast<TCustomForm*>(ParentFormOf(control));
}

void RegisterFormDescriptionLoader(TFormDescriptionLoader loader) { Loader() = loader; }

void RegisterModalFormRunner(TModalFormRunner runner) { ModalRunner() = runner; }

} // namespace zrv
