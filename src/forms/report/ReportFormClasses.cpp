/*
 * Registers the report form classes and chains every registration layer in dependency order, from
 * the standard classes up to the report forms, so that base classes are known before the classes
 * derived from them.
 */
#include "forms/report/ReportFormClasses.h"

#include "controls/ControlClasses.h"
#include "forms/base/BaseFormClasses.h"
#include "forms/options/OptionsFormClasses.h"
#include "forms/report/BaseRpt.h"
#include "forms/report/Kvsr58CF.h"
#include "forms/root/RootFormClasses.h"
#include "lang/LanguageClasses.h"
#include "platform/components/StandardClasses.h"

namespace zrv {

void RegisterReportFormClasses()
{
    // A function-local static runs its initializer only once, so repeated calls do not register
    // the classes again.
    static const bool done = [] {
        RegisterClass(TfrmBaseRpt::StaticClassInfo());
        RegisterClass(TfrmKvsr58::StaticClassInfo());
        return true;
    }();
    static_cast<void>(done);
}

void RegisterWindowLayers()
{
    RegisterStandardClasses();
    RegisterLanguageClasses();
    RegisterControlClasses();
    RegisterRootFormClasses();
    RegisterBaseFormClasses();
    RegisterOptionsFormClasses();
    RegisterReportFormClasses();
}

} // namespace zrv
