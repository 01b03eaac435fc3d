#pragma once
// The controller contract between the client shell and a module library. The shell loads the
// library, calls its only export `GetController` and drives the module through the virtual
// operations below; their order is part of the boundary, so new operations go at the end.
// This header is the whole contract a shell includes: the event codes, the controller interface
// and the export. It needs only the platform layer's public Variant and window handle.

#include "platform/Variant.h"
#include "platform/WindowHandle.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zrv {

class TObject; // the sender of the window's show, hide and destroy handlers; opaque to a shell
class TDLLBaseController;

// Codes raised through `OnEvent`.
enum ControllerEvent : int32_t {
    ceCreated = 256, // the window was created, before it takes the context
    ceShown = 272,
    ceHidden = 288,
    ceDestroyed = 304, // after the result was captured
    ceEvent320 = 320,
};

// The shell's callback: (event code, the controller that raised it).
using ControllerEventHandler = std::function<void(int32_t event, TDLLBaseController* sender)>;

// A dialog the module's window would have shown, as a shell that routes them hears of it.
struct ControllerDialog {
    int32_t type = 4; // 0 warning, 1 error, 2 information, 3 confirmation, 4 other
    std::string code; // the message code the text was made from ("E;000013"), else empty
    std::string text;
};
using ControllerDialogHandler = std::function<void(const ControllerDialog& dialog)>;

// What RunScheme answers.
enum ControllerSchemeRun : int32_t {
    csrRan = 0, // restored and run (what the run did, its dialogs and the result say)
    csrNotFound = 1, // the user has no scheme of that name
    csrNotRestored = 2, // the scheme could not be read into the window (its dialog said so)
    csrNoSchemeList = 3, // the application server did not list the user's schemes
    csrNoWindow = -1,
};

class TDLLBaseController {
public:
    Variant HostObject; // the shell's service object, handed to the window on Open
    int32_t ResultCode = 0; // captured when the window is destroyed
    Variant ResultValue;
    ControllerEventHandler OnEvent; // may be empty

    virtual std::u16string GetVersion() = 0;
    virtual int32_t GetVisible() = 0; // -1 (all bits set) for true, 0 for false
    virtual void SetVisible(int16_t value) = 0;
    virtual WindowHandle GetHandle() = 0;
    // Opens (creating on first use) the window with the five-element context
    // [user, company, database, shell window handle, reserved]; 0 accepted, -1 refused.
    virtual int32_t Open(Variant& context) = 0;
    virtual int32_t ApplyParams(Variant& params) = 0;
    virtual int32_t ApplyCommand(int32_t kind, int32_t arg, Variant& params) = 0;
    virtual Variant ShowModal() = 0;
    virtual void CloseWindow() = 0;
    // [user, company, module identifier, program title]; -1 without a window.
    virtual int32_t GetInfo(Variant& info) = 0;
    virtual bool IsClosed() = 0;
    virtual void DoCreate();
    virtual void DoShow(TObject* sender);
    virtual void DoHide(TObject* sender);
    virtual void DoDestroy(TObject* sender);
    virtual void DoEvent320();
    virtual void Notify(int32_t event);
    virtual void Idle();

    virtual ~TDLLBaseController();

    // For a run without a person: from now on the window's dialogs are not shown but handed to
    // `handler` and answered with their default button (modal windows are cancelled). An empty
    // handler shows them again.
    virtual void RouteDialogs(ControllerDialogHandler handler);
    // Restores the user's condition scheme of that name in the open window and runs it as the
    // run mode says (2 confirm without informational dialogs, 3 report design, 4 direct query).
    // `messages` receives the texts the window logged, each followed by "; ".
    virtual int32_t RunScheme(const std::string& name, int32_t runMode, std::string& messages);
};

// The library's export: a new controller, owned by the caller, who frees it with delete (also
// from inside its event handler, on ceDestroyed). Nothing is raised through the contract: when
// the library cannot make a controller it answers nullptr, and the operations answer their
// failure result (-1, empty, false) when something inside goes wrong; the module records why.
// The first controller starts the module's runtime on the shell's Qt application (which must
// exist); freeing the last one takes it down again. The shell may then unload the library, once
// the module's code has returned (not from inside the event handler: from the event loop).
extern "C" TDLLBaseController* GetController() noexcept;
using GetControllerFn = TDLLBaseController* (*)() noexcept;

} // namespace zrv
