/*
 * Keeps one process-wide count of held references and a running flag. The first Acquire starts the
 * UI runtime and registers the layers. When Release brings the count to zero, it hands TakeDown to
 * UiRuntime::WhenOutside, and TakeDown stops the runtime only if no reference was taken again in
 * between. Registration happens once, even across a later stop and restart.
 */
#include "module/ModuleRuntime.h"

#include "forms/report/ReportFormClasses.h"
#include "platform/components/UiRuntime.h"

namespace zrv {

namespace {

    struct State {
        int references = 0;
        bool running = false;
    };

    State& The()
    {
        static State state;
        return state;
    }

    void RegisterEveryLayer()
    {
        // The static initialiser makes the three calls exactly once, in this order.
        static const bool done = [] {
            RegisterWindowLayers();
            RegisterModuleClasses();
            LibraryMainBlock();
            return true;
        }();
        static_cast<void>(done);
    }

    void TakeDown()
    {
        State& s = The();
        if (s.references > 0 || !s.running)
            return; // a new controller came in the meantime, or it is down already
        s.running = false;
        UiRuntime::Stop();
    }

} // namespace

TModuleRuntime::Reference::Reference()
    : held_(Acquire())
{
}

TModuleRuntime::Reference::~Reference()
{
    if (held_)
        Release();
}

bool TModuleRuntime::Acquire()
{
    State& s = The();
    if (!s.running) {
        // On a failed start the count is left alone, so the Reference tests false and its
        // destructor skips Release.
        if (!UiRuntime::Start())
            return false;
        s.running = true;
        RegisterEveryLayer();
    }
    ++s.references;
    return true;
}

void TModuleRuntime::Release()
{
    State& s = The();
    if (--s.references == 0)
        UiRuntime::WhenOutside(TakeDown);
}

bool TModuleRuntime::Running() { return The().running; }

int TModuleRuntime::References() { return The().references; }

} // namespace zrv
