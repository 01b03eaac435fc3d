/*
 * Implements the base dialog. Its class info exposes three handlers by name. FormCreate borrows
 * the owner's conversion settings before converting its texts. The key handlers route Enter and F2
 * to F4, and RunGuarded wraps each F-key operation so an exception becomes an error box of this
 * dialog.
 */
#include "forms/root/ZRDialogCF.h"

#include "platform/components/Keys.h"
#include "platform/components/Memo.h"
#include "platform/components/StringGrid.h"

#include <exception>

namespace zrv {

const TClassInfo& TfrmZRDialog::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TfrmZRDialog>(
        "TfrmZRDialog", TZRForm::StaticClassInfo(), [](TClassBuilder<TfrmZRDialog>& c) {
            c.Handler("FormCreate", &TfrmZRDialog::FormCreate);
            c.Handler("FormKeyDown", &TfrmZRDialog::FormKeyDown);
            c.Handler("FormKeyPress", &TfrmZRDialog::FormKeyPress);
        });
    return info;
}

TfrmZRDialog::TfrmZRDialog(TComponent* owner)
    : TZRForm(owner)
{
}

void TakeOwnerCodePages(TZRForm& form, TComponent* owner)
{
    auto* window = dynamic_cast<TZRForm*>(owner);
    // Settings are copied only when the owner is a framework window with its own converter and the
    // dialog has a converter to receive them; otherwise nothing changes.
    if (!window || !window->ZrConverter || !form.ZrConverter)
        return;
    const TCodeConverter& from = *window->ZrConverter;
    form.ZrConverter->SetCodePages(from.SystemCodePage(), from.UICodePage(), from.DBCodePage());
    try {
        form.ZrConverter->SetConvertModes(from.UIConvertMode(), from.DBConvertMode());
    } catch (const std::exception&) {
        // The owner has the translator loaded already; should it fail here, the dialog simply
        // shows its texts unconverted.
    }
}

bool RunGuarded(TZRForm& form, const std::function<void()>& work)
{
    std::string failure;
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "Unknown error";
    }
    // Showing the error can throw too; that is swallowed so the caller still gets false. An
    // exception whose what() is empty is shown as "Error".
    try {
        form.ShowDialog(
            failure.empty() ? std::string("Error") : failure, TMsgDlgType::mtError, mbOKOnly);
    } catch (...) {
        // Nothing more can be said.
    }
    return false;
}

void TfrmZRDialog::FormCreate(TObject* sender)
{
    TZRForm::FormCreate(sender);
    // The code pages come from the owner before ConvertTexts runs, so the conversion uses the
    // owner's modes. The caption is copied afterwards, so the owner's text is not converted a
    // second time.
    TakeOwnerCodePages(*this, Owner());
    ConvertTexts();
    if (auto* owner = dynamic_cast<TControl*>(Owner()))
        SetCaption(owner->Caption());
}

void TfrmZRDialog::FormKeyDown(TObject*, uint16_t& key, TShiftState shift)
{
    // Any modifier, as in Ctrl+F2, leaves the key to other handlers.
    if (shift & ssModifiers)
        return;
    // The active control is read once, before any operation runs, and that same control is passed
    // to the F-key operation.
    TWinControl* control = ActiveControl();
    switch (key) {
    case VK_F2:
        key = 0;
        RunGuarded(*this, [&] { F2Pressed(VK_F2, control); });
        break;
    case VK_F3:
        key = 0;
        RunGuarded(*this, [&] { F3Pressed(VK_F3, control); });
        break;
    case VK_F4:
        key = 0;
        RunGuarded(*this, [&] { F4Pressed(VK_F4, control); });
        break;
    default:
        break;
    }
}

void TfrmZRDialog::FormKeyPress(TObject*, TKeyChar& key)
{
    // 13 is Enter. A memo or a grid keeps it; anywhere else it is swallowed and the focus moves to
    // the next control.
    if (key != 13)
        return;
    TWinControl* active = ActiveControl();
    if (dynamic_cast<TMemo*>(active) || dynamic_cast<TStringGrid*>(active))
        return;
    key = 0;
    SelectNext(active, true, true);
}

void TfrmZRDialog::F2Pressed(uint16_t, TWinControl* control)
{
    if (control && control->CanFocus())
        control->SetFocus();
}

void TfrmZRDialog::F3Pressed(uint16_t, TWinControl* control)
{
    if (control && control->CanFocus())
        control->SetFocus();
}

void TfrmZRDialog::F4Pressed(uint16_t, TWinControl* control)
{
    if (control && control->CanFocus())
        control->SetFocus();
}

} // namespace zrv
