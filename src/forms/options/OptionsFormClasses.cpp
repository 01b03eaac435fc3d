#include "forms/options/OptionsFormClasses.h"

#include "forms/options/BaseOpt.h"
#include "forms/options/GeneConditionCF.h"

namespace zrv {

void RegisterOptionsFormClasses()
{
    static const bool done = [] {
        RegisterClass(TfrmBaseOpt::StaticClassInfo());
        RegisterClass(TfrmGeneCondition::StaticClassInfo());
        return true;
    }();
    static_cast<void>(done);
}

} // namespace zrv
