/*
 * Registers both language classes once, through a static local whose initializer runs only on the
 * first call.
 */
#include "lang/LanguageClasses.h"

#include "lang/CodeConverter.h"
#include "lang/LanguageController.h"

namespace zrv {

void RegisterLanguageClasses()
{
    static const bool done = [] {
        RegisterClass(TCodeConverter::StaticClassInfo());
        RegisterClass(TZrLangController::StaticClassInfo());
        return true;
    }();
    static_cast<void>(done);
}

} // namespace zrv
