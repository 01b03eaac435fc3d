/*
 * Enters the classes of the five option dialogs in the class registry.
 */
#include "forms/options/OptionsFormClasses.h"

#include "forms/options/BaseOpt.h"
#include "forms/options/GeneConditionCF.h"
#include "forms/options/PortalUser.h"
#include "forms/options/RequestInspector.h"
#include "forms/options/ZrNotify.h"

namespace zrv {

void RegisterOptionsFormClasses()
{
    // A function-local static is initialised once, even when callers run concurrently, so the
    // registrations happen on the first call only; the cast keeps the otherwise unused flag from
    // raising a warning.
    static const bool done = [] {
        RegisterClass(TfrmBaseOpt::StaticClassInfo());
        RegisterClass(TfrmGeneCondition::StaticClassInfo());
        RegisterClass(TfrmNotify::StaticClassInfo());
        RegisterClass(TfrmPortalUser::StaticClassInfo());
        RegisterClass(TfrmRequestInspector::StaticClassInfo());
        return true;
    }();
    static_cast<void>(done);
}

} // namespace zrv
