/*
 * Registers the root form classes and tells TZRForm how to reach the glyph buttons built into
 * TSelectPanel and TZrBtnDBEdit instances.
 */
#include "forms/root/RootFormClasses.h"

#include "controls/ControlClasses.h"
#include "controls/SelectPnl.h"
#include "controls/ZrcEdit.h"
#include "forms/root/ZRDialogCF.h"
#include "forms/root/ZRForm.h"

namespace zrv {

void RegisterRootFormClasses()
{
    // The static's initializer runs only on the first call, so repeated calls register nothing
    // twice.
    static const bool done = [] {
        RegisterClass(TZRForm::StaticClassInfo());
        RegisterClass(TfrmZRDialog::StaticClassInfo());
        TZRForm::RegisterBuiltInGlyphButtons(TSelectPanel::StaticClassInfo(), BuiltInGlyphButtons);
        TZRForm::RegisterBuiltInGlyphButtons(TZrBtnDBEdit::StaticClassInfo(), BuiltInGlyphButtons);
        return true;
    }();
    static_cast<void>(done);
}

} // namespace zrv
