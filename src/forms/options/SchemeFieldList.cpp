/*
 * Builds the scheme field list by walking the option pages' control trees in tab order and
 * appending "name.property;" for each named control whose kind has a stored property. Skipped
 * pages are left out whole. The children of selection panels and radio groups are not visited, so
 * their inner controls never give entries.
 */
#include "forms/options/SchemeFieldList.h"

#include "controls/BtChkBox.h"
#include "controls/SelectPnl.h"
#include "controls/ZrRadioButton.h"
#include "controls/ZrRadioGroup.h"
#include "platform/CodePage.h"
#include "platform/components/CheckBox.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/Memo.h"
#include "platform/components/PageControl.h"
#include "platform/components/SpinEdit.h"

#include <algorithm>

namespace zrv {

namespace {

    std::string Suffix(TControl* c)
    {
        // The memo test comes first so that it wins over the edit test that follows. A kind
        // matched by no test gives an empty suffix, which means no entry.
        if (dynamic_cast<TMemo*>(c))
            return {};
        // A spin edit is an edit with arrows: its text is its value.
        if (dynamic_cast<TCustomEdit*>(c) || dynamic_cast<TSpinEdit*>(c))
            return ".text";
        if (dynamic_cast<TComboBox*>(c))
            return ".itemindex";
        if (dynamic_cast<TCheckBox*>(c) || dynamic_cast<TBitCheckBox*>(c)
            || dynamic_cast<TRadioButton*>(c) || dynamic_cast<TZrRadioButton*>(c))
            return ".checked";
        if (dynamic_cast<TSelectPanel*>(c))
            return ".style";
        if (dynamic_cast<TZrRadioGroup*>(c))
            return ".itemindex";
        return {};
    }

    void Collect(TWinControl* parent, std::string& list)
    {
        std::vector<TControl*> controls;
        for (int i = 0; i < parent->ControlCount(); ++i)
            controls.push_back(parent->Controls(i));
        // stable_sort keeps design order among equal tab orders. A control that is not windowed
        // gets 1 << 20 as its key and so sorts after the windowed ones: tab orders 2 and 0 plus a
        // label give 0, 2, label.
        std::stable_sort(controls.begin(), controls.end(), [](TControl* a, TControl* b) {
            auto* wa = dynamic_cast<TWinControl*>(a);
            auto* wb = dynamic_cast<TWinControl*>(b);
            return (wa ? wa->TabOrder() : 1 << 20) < (wb ? wb->TabOrder() : 1 << 20);
        });
        for (TControl* c : controls) {
            const std::string name = Trim(c->Name());
            // An unnamed control gives no entry, but its children are still visited below.
            if (!name.empty())
                if (const std::string suffix = Suffix(c); !suffix.empty())
                    list += name + suffix + ";";
            // Recursion stops here, so a panel's or group's parts are covered by the panel's or
            // group's own single entry.
            if (dynamic_cast<TSelectPanel*>(c) || dynamic_cast<TZrRadioGroup*>(c))
                continue;
            if (auto* w = dynamic_cast<TWinControl*>(c))
                Collect(w, list);
        }
    }

} // namespace

std::string CollectSchemeFieldList(TPageControl* pages, const std::vector<TTabSheet*>& skipped)
{
    std::string list;
    if (!pages)
        return list;
    for (int i = 0; i < pages->PageCount(); ++i) {
        TTabSheet* page = pages->Pages(i);
        // Pages are skipped by pointer identity, not by name.
        if (std::find(skipped.begin(), skipped.end(), page) == skipped.end())
            Collect(page, list);
    }
    return list;
}

} // namespace zrv
