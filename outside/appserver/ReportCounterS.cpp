/*
 * Serves the report counter object by ProgID: it is made only for TdmReportCounter's ProgID, on
 * the given database or, when that is empty, on the store's default path.
 */
#include "ReportCounterS.h"

#include "ReportStore.h"
#include "dmReportCounter.h"

#include "platform/CodePage.h"

namespace zrv {

DispatchPtr CreateServedObject(const std::string& progId, const std::string& databasePath,
    std::shared_ptr<TConnectionCaller> caller)
{
    if (!SameText(progId, TdmReportCounter::kProgId))
        return nullptr;
    return std::make_shared<TdmReportCounter>(
        databasePath.empty() ? ReportStore::DefaultPath() : databasePath, std::move(caller));
}

void RegisterReportCounterS(const std::string& databasePath)
{
    RegisterClassFactory(TdmReportCounter::kProgId,
        [databasePath] { return CreateServedObject(TdmReportCounter::kProgId, databasePath); });
}

void UnregisterReportCounterS() { UnregisterClassFactory(TdmReportCounter::kProgId); }

} // namespace zrv
