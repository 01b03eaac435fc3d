#pragma once
// Every layer's classes up to the report forms, entered in the order the module's runtime
// enters them, for test programs that build windows without the module.

#include "controls/ControlClasses.h"
#include "forms/base/BaseFormClasses.h"
#include "forms/options/OptionsFormClasses.h"
#include "forms/report/ReportFormClasses.h"
#include "forms/root/RootFormClasses.h"
#include "lang/LanguageClasses.h"
#include "platform/components/StandardClasses.h"

namespace zrv {

inline void RegisterFormLayers()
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
