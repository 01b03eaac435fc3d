/*
 * Binds the component model's buttons to Qt buttons. TButtonControl forwards the native clicked
 * signal to Click through NativeClicked, but only while events are enabled. TButton adds Default,
 * Cancel and ModalResult and keeps Qt's own default-button handling off, so the form answers Enter
 * and Esc by asking AnswersDialogKey.
 */
#include "platform/components/Button.h"

#include "platform/components/Form.h"

#include <QPushButton>

namespace zrv {

const TClassInfo& TButtonControl::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TButtonControl>(
        "TButtonControl", TWinControl::StaticClassInfo(), [](TClassBuilder<TButtonControl>& c) {
            c.Text("Caption", &TButtonControl::Caption, &TButtonControl::SetCaption);
        });
    return info;
}

TButtonControl::TButtonControl(TComponent* owner, QAbstractButton* handle)
    : TWinControl(owner, handle)
{
    SetTabStop(true);
    SetClickOnMouseUp(false);
    // The handle is the connection's context object, so the connection ends with the widget; a
    // click that arrives while events are disabled is dropped.
    QObject::connect(handle, &QAbstractButton::clicked, handle, [this] {
        if (EventsEnabled())
            NativeClicked();
    });
}

QAbstractButton* TButtonControl::ButtonWidget() const
{
    // Relies on the handle passed to the constructor being a QAbstractButton.
    return static_cast<QAbstractButton*>(Handle());
}

void TButtonControl::NativeClicked() { Click(); }

void TButtonControl::TextChanged()
{
    if (QAbstractButton* b = ButtonWidget())
        b->setText(QString::fromStdString(text_));
}

const TClassInfo& TButton::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TButton>(
        "TButton", TButtonControl::StaticClassInfo(), [](TClassBuilder<TButton>& c) {
            c.Bool("Default", &TButton::Default, &TButton::SetDefault);
            c.Bool("Cancel", &TButton::Cancel, &TButton::SetCancel);
            c.Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult,
                &ModalResultIdents());
        });
    return info;
}

TButton::TButton(TComponent* owner)
    : TButton(owner, NewHandle<QPushButton>())
{
}

TButton::TButton(TComponent* owner, QPushButton* handle)
    : TButtonControl(owner, handle)
{
    // Enter and Esc are the form's business (dialog keys), not Qt's default-button logic.
    handle->setAutoDefault(false);
    handle->setDefault(false);
    // A new button starts 75 by 25 pixels at position 0,0.
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool v)
{
    // The stored flag is what AnswersDialogKey reports for the default role.
    default_ = v;
    if (auto* b = static_cast<QPushButton*>(Handle()))
        b->setDefault(false); // drawn as a plain button; the form handles Enter
}

void TButton::Click()
{
    if (!EventsEnabled())
        return;
    // The form's ModalResult is written before OnClick runs, even when it is 0, so a handler sees
    // the new value and can still change it.
    if (TCustomForm* form = GetParentForm(this))
        form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

bool TButton::AnswersDialogKey(TDialogKeyRole role) const
{
    switch (role) {
    case TDialogKeyRole::drFocused:
        // A focused button answers whatever the flags say; the other two roles follow Default and
        // Cancel.
        return true;
    case TDialogKeyRole::drDefault:
        return default_;
    case TDialogKeyRole::drCancel:
        return cancel_;
    }
    // Reached only for a role value outside the three handled cases.
    return false;
}

} // namespace zrv
