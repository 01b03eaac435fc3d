#pragma once
// TDLLRPCtrller: the controller of a report module. It creates the module window from the
// registered window class, hands it the library path and the shell's host object, takes over
// the window's show, hide and destroy handlers to tell the shell about them, and captures the
// window's result when the window goes away. Each operation runs under the contract guard, and
// each controller holds a reference on the module's runtime. The module layer's registration
// (RegisterModuleClasses) makes it the library's controller class.

#include "module/DLLBaseCtrller.h"
#include "module/ModuleRuntime.h"
#include "platform/components/Event.h"

#include <memory>
#include <string>

namespace zrv {

class TDialogPresenter;
class TfrmBaseGene;

class TDLLRPCtrller : public TDLLBaseController {
    // First, so that it is taken before everything else and dropped after it.
    TModuleRuntime::Reference runtime_;

public:
    TfrmBaseGene* Window = nullptr; // none before Open and after the window was destroyed
    TNotifyEvent SavedOnShow; // the window's own handlers, as they were before the hooks
    TNotifyEvent SavedOnHide;
    TNotifyEvent SavedOnDestroy;

    TDLLRPCtrller();

    std::u16string GetVersion() override;
    int32_t GetVisible() override;
    void SetVisible(int16_t value) override;
    WindowHandle GetHandle() override;
    int32_t Open(Variant& context) override;
    int32_t ApplyParams(Variant& params) override;
    int32_t ApplyCommand(int32_t kind, int32_t arg, Variant& params) override;
    Variant ShowModal() override;
    void CloseWindow() override;
    int32_t GetInfo(Variant& info) override;
    bool IsClosed() override;
    void DoShow(TObject* sender) override;
    void DoHide(TObject* sender) override;
    void DoDestroy(TObject* sender) override;

    ~TDLLRPCtrller() override;

    void RouteDialogs(ControllerDialogHandler handler) override;
    int32_t RunScheme(const std::string& name, int32_t runMode, std::string& messages) override;

    // The full path of the file this code was loaded from (the library, or the program when
    // the code is linked into one).
    static std::string ModuleFilePath();

private:
    int32_t OpenWindow(const Variant& context);

    // The presenter that was in force before this controller routed the dialogs.
    std::shared_ptr<TDialogPresenter> unroutedPresenter_;
    bool routed_ = false;
};

// A copy of a value as automation hands it on: byte texts become wide texts, inside arrays too.
Variant ToAutomationVariant(const Variant& value);

} // namespace zrv
