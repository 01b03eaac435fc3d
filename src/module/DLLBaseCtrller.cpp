#include "module/DLLBaseCtrller.h"

#include "module/ContractGuard.h"

namespace zrv {

void TDLLBaseController::DoCreate() { Notify(ceCreated); }
void TDLLBaseController::DoShow(TObject*) { Notify(ceShown); }
void TDLLBaseController::DoHide(TObject*) { Notify(ceHidden); }
void TDLLBaseController::DoDestroy(TObject*) { Notify(ceDestroyed); }
void TDLLBaseController::DoEvent320() { Notify(ceEvent320); }

void TDLLBaseController::Notify(int32_t event)
{
    // The shell may free this controller from inside its handler (it usually does on
    // ceDestroyed), which would destroy OnEvent while it runs: call a copy, and touch nothing
    // of this controller afterwards. What the handler raises stays out of the window's events.
    if (!OnEvent)
        return;
    const ControllerEventHandler handler = OnEvent;
    Guard("OnEvent", [&] { handler(event, this); });
}

void TDLLBaseController::Idle() { }

TDLLBaseController::~TDLLBaseController() = default;

void TDLLBaseController::RouteDialogs(ControllerDialogHandler) { }

int32_t TDLLBaseController::RunScheme(const std::string&, int32_t, std::string&)
{
    return csrNoWindow;
}

} // namespace zrv
