/*
 * Implements the report controller: each contract operation runs its body under Guard, so a throw
 * becomes that operation's failure result, and most operations answer that failure while no window
 * is open. OpenWindow creates the window from frmBaseGeneClass on first use and hooks its show,
 * hide and destroy handlers so that each runs the window's own handler before Notify tells the
 * shell. DoDestroy captures the result and clears Window before the last notification, because the
 * shell may free the controller there. RouteDialogs swaps the dialog presenter and keeps the one
 * it replaced for restoring.
 */
#include "module/DLLRPCtrller.h"

#include "forms/base/BaseGene.h"
#include "module/ContractGuard.h"
#include "module/DLLFunc.h"
#include "module/RoutedDialogs.h"
#include "platform/CodePage.h"
#include "platform/components/ComponentRef.h"

#include <QWidget>

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace zrv {

// The static initializer runs once, so later calls leave the registration as it is.
void RegisterModuleClasses()
{
    // This library's controllers are report controllers.
    static const bool done = [] {
        DLLControllerClass = []() -> TDLLBaseController* { return new TDLLRPCtrller; };
        return true;
    }();
    static_cast<void>(done);
}

// Recursive: a string item nested at any depth is converted. For example, an array [byte text "a",
// 5] becomes [wide text "a", 5]. Scalars of other types come back unchanged.
Variant ToAutomationVariant(const Variant& value)
{
    if (value.Type() == varString)
        return Variant(Utf8ToUtf16(value.AsByteText()));
    if (!value.IsArray())
        return value;
    Variant copy = value;
    for (Variant& item : copy.Items())
        item = ToAutomationVariant(item);
    return copy;
}

// dladdr on this function's own address names the file that contains this code. The answer is
// empty when dladdr fails, and it is the unnormalized name when making it absolute fails.
std::string TDLLRPCtrller::ModuleFilePath()
{
    // The whole path, however long: a cut path would name another module.
    Dl_info info {};
    if (!::dladdr(reinterpret_cast<void*>(&TDLLRPCtrller::ModuleFilePath), &info)
        || !info.dli_fname)
        return {};
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : path.lexically_normal().string();
}

TDLLRPCtrller::TDLLRPCtrller() = default;

std::u16string TDLLRPCtrller::GetVersion()
{
    return Guard("GetVersion", std::u16string(),
        [&] { return Window ? Utf8ToUtf16(Window->ModuleVersion()) : std::u16string(); });
}

int32_t TDLLRPCtrller::GetVisible()
{
    return Guard("GetVisible", int32_t(0), [&] { return Window && Window->Visible() ? -1 : 0; });
}

void TDLLRPCtrller::SetVisible(int16_t value)
{
    Guard("SetVisible", [&] {
        if (!Window)
            return;
        if (!value) {
            Window->Hide();
            return;
        }
        // A minimized window is first set back to normal, so that showing it leaves it on screen
        // and not as an icon.
        if (Window->WindowState() == TWindowState::wsMinimized)
            Window->SetWindowState(TWindowState::wsNormal);
        Window->ShowForm(); // shows it and brings it to the front
    });
}

WindowHandle TDLLRPCtrller::GetHandle()
{
    // Answers 0 both without a window and when the window has no native widget yet.
    return Guard("GetHandle", WindowHandle(0), [&]() -> WindowHandle {
        if (!Window || !Window->Handle())
            return 0;
        return static_cast<WindowHandle>(Window->Handle()->winId());
    });
}

int32_t TDLLRPCtrller::Open(Variant& context)
{
    // A copy: the caller keeps its own.
    return Guard("Open", int32_t(-1), [&] { return OpenWindow(Variant(context)); });
}

// Only the first call creates and hooks the window; later calls just open the existing one with
// the new context. Window is set before DoCreate so that the shell's ceCreated handler can already
// use the controller.
int32_t TDLLRPCtrller::OpenWindow(const Variant& context)
{
    if (!Window) {
        if (!frmBaseGeneClass)
            throw std::runtime_error(kNoFormClassError);
        TComponent* created = frmBaseGeneClass->Create(nullptr);
        auto* window = dynamic_cast<TfrmBaseGene*>(created);
        if (!window) {
            if (created)
                created->Free();
            throw std::runtime_error("ZRV DLL Internal Error :\r\"frmBaseGeneClass\" is not a "
                                     "TfrmBaseGene class");
        }
        Window = window;
        Window->SetModulePath(ModuleFilePath());
        Window->SetHostObject(HostObject);
        // The reference reports whether the window still exists after the shell's handler, which
        // may free it.
        TComponentRef<TfrmBaseGene> alive(window);
        DoCreate();
        if (!alive) {
            Window = nullptr; // the shell closed it when it heard of the creation
            return -1;
        }
        // The window's own handlers are saved before the hooks replace them, so each hook can run
        // them first.
        SavedOnShow = Window->OnShow;
        SavedOnHide = Window->OnHide;
        SavedOnDestroy = Window->OnDestroy;
        Window->OnShow = TNotifyEvent([this](TObject* sender) { DoShow(sender); });
        Window->OnHide = TNotifyEvent([this](TObject* sender) { DoHide(sender); });
        Window->OnDestroy = TNotifyEvent([this](TObject* sender) { DoDestroy(sender); });
    }
    return Window->OpenWithContext(context) ? 0 : -1;
}

int32_t TDLLRPCtrller::ApplyParams(Variant& params)
{
    // What the window raises is recorded by the guard and answered with -1.
    return Guard("ApplyParams", int32_t(-1), [&] {
        if (!Window || !params.IsArray())
            return -1;
        // The window gets [true, the element one past the lower bound of the first dimension]; for
        // params with lower bound 0 that is params[1].
        Variant forwarded = Variant::ArrayOf({ Variant(true), params[params.LowBound(1) + 1] });
        Window->ApplyRunParams(forwarded);
        return 0;
    });
}

int32_t TDLLRPCtrller::ApplyCommand(int32_t kind, int32_t, Variant& params)
{
    return Guard("ApplyCommand", int32_t(-1), [&] {
        // Only command kinds 5 and 9 are accepted; the second argument is ignored and the whole
        // params array is passed on, flagged false.
        if (!Window || (kind != 5 && kind != 9))
            return -1;
        Window->ApplyRunParams(Variant::ArrayOf({ Variant(false), params }));
        return 0;
    });
}

Variant TDLLRPCtrller::ShowModal()
{
    // mrCancel is both the failure answer and the answer without a window.
    const Variant cancelled(static_cast<int>(mrCancel));
    return Guard("ShowModal", cancelled, [&] {
        if (!Window)
            return cancelled;
        return Variant(static_cast<int>(Window->ShowModal()));
    });
}

void TDLLRPCtrller::CloseWindow()
{
    // Freeing the window tells the shell, which may free this controller there and then:
    // nothing of it is touched afterwards.
    Guard("CloseWindow", [&] {
        // A window already being destroyed is not freed a second time.
        if (Window && !Window->IsDestroying())
            Window->Free();
    });
}

int32_t TDLLRPCtrller::GetInfo(Variant& info)
{
    return Guard("GetInfo", int32_t(-1), [&] {
        if (!Window)
            return -1;
        info = Window->InfoArray();
        return 0;
    });
}

bool TDLLRPCtrller::IsClosed() { return Window == nullptr; }

void TDLLRPCtrller::DoShow(TObject* sender)
{
    if (SavedOnShow)
        SavedOnShow(sender);
    Notify(ceShown);
}

void TDLLRPCtrller::DoHide(TObject* sender)
{
    if (SavedOnHide)
        SavedOnHide(sender);
    Notify(ceHidden);
}

// Order matters: the result is read while the window still exists, then its own handler runs, and
// Window is cleared before the shell hears ceDestroyed.
void TDLLRPCtrller::DoDestroy(TObject* sender)
{
    if (!Window)
        return;
    ResultCode = Window->ResultCode();
    ResultValue = ToAutomationVariant(Window->ResultValue());
    if (SavedOnDestroy)
        SavedOnDestroy(sender);
    // The shell may free this controller when it hears of the destruction.
    Window = nullptr;
    Notify(ceDestroyed);
}

TDLLRPCtrller::~TDLLRPCtrller()
{
    if (Window)
        CloseWindow();
    // Hands back the presenter that was in force before this controller routed the dialogs.
    if (routed_)
        SetDialogPresenter(std::move(unroutedPresenter_));
}

void TDLLRPCtrller::RouteDialogs(ControllerDialogHandler handler)
{
    Guard("RouteDialogs", [&] {
        if (!handler) {
            if (routed_)
                SetDialogPresenter(std::move(unroutedPresenter_));
            routed_ = false;
            return;
        }
        auto previous
            = SetDialogPresenter(std::make_shared<TRoutedDialogPresenter>(std::move(handler)));
        // The previous presenter is kept only on the first routing. After routing to A, then to B,
        // then an empty handler, the presenter from before A comes back, not A's.
        if (!routed_)
            unroutedPresenter_ = std::move(previous);
        routed_ = true;
    });
}

int32_t TDLLRPCtrller::RunScheme(const std::string& name, int32_t runMode, std::string& messages)
{
    return Guard("RunScheme", int32_t(csrNoWindow), [&]() -> int32_t {
        if (!Window)
            return csrNoWindow;
        TComponentRef<TfrmBaseGene> alive(Window);
        const auto ran = Window->RunNamedScheme(name, runMode);
        // The window may have closed itself after the run (a direct query does).
        messages = alive ? Window->MessageTextLog() : std::string();
        switch (ran) {
        case TfrmBaseGene::TNamedSchemeRun::NotFound:
            return csrNotFound;
        case TfrmBaseGene::TNamedSchemeRun::NotRestored:
            return csrNotRestored;
        case TfrmBaseGene::TNamedSchemeRun::NoList:
            return csrNoSchemeList;
        // Every other outcome counts as a run.
        default:
            return csrRan;
        }
    });
}

} // namespace zrv
