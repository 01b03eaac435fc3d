/*
 * Runs a field check with a busy flag set, so exits fired by focus moves during the check pass
 * without being checked. A field that fails gets the focus back.
 */
#include "forms/base/ExitGuard.h"

#include "platform/components/ComponentRef.h"
#include "platform/components/Form.h"

namespace zrv {

bool TExitGuard::Run(TWinControl* field, const std::function<bool()>& check)
{
    if (busy_)
        return true;
    struct TBusy {
        bool& flag;
        explicit TBusy(bool& f)
            : flag(f)
        {
            flag = true;
        }
        // The destructor clears the flag even when the check throws.
        ~TBusy() { flag = false; }
    } busy(busy_);
    // Tracks whether the field is destroyed during the check, so a freed field is never touched.
    TComponentRef<TWinControl> alive(field);
    const bool passed = check();
    if (!passed && alive) {
        const TCustomForm* form = GetParentForm(field);
        const TWinControl* active = form ? form->ActiveControl() : nullptr;
        // Focus already inside the field, such as an inner edit, is left alone.
        if (!(active && field->ContainsControl(active)) && field->CanFocus())
            field->SetFocus();
    }
    return passed;
}

} // namespace zrv
