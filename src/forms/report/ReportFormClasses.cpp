#include "forms/report/ReportFormClasses.h"

#include "forms/report/Kvsr58CF.h"

namespace zrv {

void RegisterReportFormClasses()
{
    static const bool done = [] {
        RegisterClass(TfrmKvsr58::StaticClassInfo());
        return true;
    }();
    static_cast<void>(done);
}

} // namespace zrv
