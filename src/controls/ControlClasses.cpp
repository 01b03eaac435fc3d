/*
 * Enters the framework's control classes in the class registry once per process, and lists the
 * glyph buttons that some composite controls hold inside them.
 */
#include "controls/ControlClasses.h"

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/ExtPage.h"
#include "controls/F2Button.h"
#include "controls/GSpdBtn.h"
#include "controls/SelectPnl.h"
#include "controls/ZrRadioButton.h"
#include "controls/ZrRadioGroup.h"
#include "controls/ZrSpin.h"
#include "controls/ZrcEdit.h"

namespace zrv {

void RegisterControlClasses()
{
    // The lambda runs only on the first call, since C++ initialises a function-local static once,
    // even with concurrent callers; later calls return at once.
    static const bool done = [] {
        for (const TClassInfo* info : {
                 &TGSpeedButton::StaticClassInfo(),
                 &TF2Button::StaticClassInfo(),
                 &TBitCheckBox::StaticClassInfo(),
                 &TVixCheckBox::StaticClassInfo(),
                 &TVixMaskEdit::StaticClassInfo(),
                 &TVixListView::StaticClassInfo(),
                 &TSelectPanel::StaticClassInfo(),
                 &TZrEdit::StaticClassInfo(),
                 &TZrDBEdit::StaticClassInfo(),
                 &TZrBtnDBEdit::StaticClassInfo(),
                 &TZrComboBox::StaticClassInfo(),
                 &TDBLabel::StaticClassInfo(),
                 &TZrRadioButton::StaticClassInfo(),
                 &TZrGroupButton::StaticClassInfo(),
                 &TZrRadioGroup::StaticClassInfo(),
                 &TZrSpinEdit::StaticClassInfo(),
                 &TExtPageControl::StaticClassInfo(),
             })
            RegisterClass(*info);
        return true;
    }();
    (void)done;
}

std::vector<TComponent*> BuiltInGlyphButtons(TComponent* component)
{
    // dynamic_cast means subclasses of TSelectPanel and TZrBtnDBEdit are matched too; an edit
    // without a button gives an empty list.
    if (auto* panel = dynamic_cast<TSelectPanel*>(component))
        return { panel->BeginButton(), panel->FinalButton(), panel->ListButton() };
    if (auto* edit = dynamic_cast<TZrBtnDBEdit*>(component); edit && edit->Button())
        return { edit->Button() };
    return {};
}

} // namespace zrv
