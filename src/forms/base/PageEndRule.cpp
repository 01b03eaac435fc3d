/*
 * Decides whether Enter in a control ends a page. It checks the control against the listed ones,
 * then walks its parents up to the nearest selection panel or radio group.
 */
#include "forms/base/PageEndRule.h"

#include "controls/SelectPnl.h"
#include "controls/ZrRadioButton.h"
#include "controls/ZrRadioGroup.h"
#include "platform/components/CheckBox.h"

#include <algorithm>

namespace zrv {

bool IsPageEndControl(const TWinControl* control, const std::vector<TWinControl*>& listed)
{
    auto isListed = [&listed](const TWinControl* c) {
        return std::find(listed.begin(), listed.end(), c) != listed.end();
    };
    if (!control)
        return false;
    if (isListed(control))
        return true;
    // The first panel or radio group found among the ancestors decides alone, listed or not, so a
    // listed container further out never counts.
    for (TWinControl* p = control->Parent(); p; p = p->Parent()) {
        if (auto* panel = dynamic_cast<TSelectPanel*>(p))
            return isListed(panel) && (control == panel->edFinal() || control == panel->ListBox());
        if (dynamic_cast<TZrRadioGroup*>(p))
            return isListed(p)
                && (dynamic_cast<const TZrRadioButton*>(control)
                    || dynamic_cast<const TRadioButton*>(control));
    }
    return false;
}

} // namespace zrv
