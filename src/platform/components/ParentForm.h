#pragma once
// IParentForm: what a control needs of the form it sits on. Controls keep the focus
// bookkeeping, the key preview and the dialog keys with their form; they reach it through
// this interface (ParentFormOf in Control.h), so that the control units know nothing of forms.
// TCustomForm implements it.

#include "platform/components/Keys.h"

#include <cstdint>

namespace zrv {

class TWinControl;

class IParentForm {
public:
    // The form itself, as the windowed control at the top of its controls' parents.
    virtual TWinControl* FormControl() = 0;

    // Focus bookkeeping (OnEnter/OnExit across parents). SetFocusedControl is false when an
    // event handler moved the focus elsewhere meanwhile.
    virtual TWinControl* FocusedControl() const = 0;
    virtual bool SetFocusedControl(TWinControl* control) = 0;
    virtual void FocusControl(TWinControl* control) = 0;
    // Forget the focus inside a control that goes away or is hidden.
    virtual void DefocusControl(TWinControl* control, bool removing) = 0;

    // Keys reach the form's KeyDown/KeyUp/KeyPress before the control's while this is on.
    virtual bool KeyPreview() const = 0;
    // Tab, Enter and Esc; true when the key was handled.
    virtual bool DialogKey(uint16_t key, TShiftState shift) = 0;
    // An accelerator (Alt and a letter or digit) offered to the form's controls.
    virtual bool BroadcastDialogChar(TKeyChar ch) = 0;

protected:
    ~IParentForm() = default;
};

} // namespace zrv
