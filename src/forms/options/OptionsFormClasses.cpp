#include "forms/options/OptionsFormClasses.h"

#include "forms/options/BaseOpt.h"

namespace zrv {

void RegisterOptionsFormClasses()
{
    static const bool done = [] {
        RegisterClass(TfrmBaseOpt::StaticClassInfo());
        return true;
    }();
    static_cast<void>(done);
}

} // namespace zrv
