// Property access by name on published properties.

#include "lib/LibRTTI.h"

#include "platform/components/ComponentRef.h"
#include "platform/components/Control.h"
#include "platform/components/Properties.h"

namespace zrv {

// Wraps the published-property getters and setters so that a null component, an empty name or a
// name that is not a published property reads as an empty string, zero or an empty event, and a
// write does nothing. Every wrapper checks HasProp first. ClickControl imitates a left click by
// sending a button-down message and then a button-up message to a control.
bool HasProp(TObject* component, const std::string& name)
{
    return component && !name.empty() && IsPublishedProp(component, name);
}

std::string GetStrPropOf(TObject* component, const std::string& name)
{
    return HasProp(component, name) ? GetStrProp(component, name) : std::string();
}

void SetStrPropOf(TObject* component, const std::string& name, const std::string& value)
{
    if (HasProp(component, name))
        SetStrProp(component, name, value);
}

int64_t GetOrdPropOf(TObject* component, const std::string& name)
{
    return HasProp(component, name) ? GetOrdProp(component, name) : 0;
}

void SetOrdPropOf(TObject* component, const std::string& name, int64_t value)
{
    if (HasProp(component, name))
        SetOrdProp(component, name, value);
}

TMethod GetEventPropOf(TObject* component, const std::string& name)
{
    // A missing component gives the empty event instead of failing.
    return HasProp(component, name) ? GetMethodProp(component, name) : TMethod {};
}

void SetEventPropOf(TObject* component, const std::string& name, const TMethod& value)
{
    if (HasProp(component, name))
        SetMethodProp(component, name, value);
}

// Nothing is sent to a null control or one being destroyed. The down message carries MK_LBUTTON
// added to wParam, while the up message gets wParam as passed, and the up is sent only while the
// control still exists after the down.
void ClickControl(TControl* control, uintptr_t wParam, intptr_t lParam)
{
    if (!control || control->IsDestroying())
        return;
    TComponentRef<TControl> alive(control); // the press may free the control
    control->Perform(WM_LBUTTONDOWN, wParam | MK_LBUTTON, lParam);
    if (alive)
        control->Perform(WM_LBUTTONUP, wParam, lParam);
}

} // namespace zrv
