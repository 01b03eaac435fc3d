#pragma once
// TfrmZRDialog: the base of the framework's small dialogs. It takes its owner's code pages and
// caption, converts its texts for the interface once it is created, moves on with Enter (except
// in a memo or a grid, which take Enter themselves), and hands F2, F3 and F4 to three
// operations that descendants override (here each only puts the focus on the control).

#include "forms/root/ZRForm.h"

#include <functional>

namespace zrv {

class TWinControl;

class TfrmZRDialog : public TZRForm {
public:
    explicit TfrmZRDialog(TComponent* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    virtual void F2Pressed(uint16_t key, TWinControl* control);
    virtual void F3Pressed(uint16_t key, TWinControl* control);
    virtual void F4Pressed(uint16_t key, TWinControl* control);

    // Published handlers.
    void FormCreate(TObject* sender) override;
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void FormKeyPress(TObject* sender, TKeyChar& key);
};

// Gives `form` the code pages and conversion modes of `owner`'s window when that is a framework
// window: a dialog speaks the language of the window that opened it.
void TakeOwnerCodePages(TZRForm& form, TComponent* owner);

// Runs an event handler's work; an error it raises is shown as an error dialog of `form`
// instead of leaving through the event loop. False when it failed.
bool RunGuarded(TZRForm& form, const std::function<void()>& work);

} // namespace zrv
