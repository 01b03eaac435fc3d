#pragma once
// UiRuntime: what the component model sets up on the Qt application it runs in, and takes down
// again. The application belongs to the program (the shell, a test); the components only join it:
// Start installs the event router and makes the application and screen objects, Stop removes the
// router and every message still queued for a control, frees those objects and restores what
// the components changed in the application (the tooltip effect). Starts and stops nest; the
// last Stop takes everything down, so that a library carrying the components can be unloaded.
//
// Frames mark component or module code on the stack (the router while it handles an event, the
// module while the shell calls it). Work that must not run under such code, taking the runtime
// down above all, waits with WhenOutside until the outermost frame is left.

#include <functional>

namespace zrv::UiRuntime {

// Joins the running QApplication; false (and nothing changes) when the process has none.
bool Start();
// Leaves it; the last Stop takes everything down. Without a QApplication left (a program that
// ends while the runtime runs), only the component model's own objects are freed.
void Stop();
bool Running();

class Frame {
public:
    Frame();
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
};

// Runs `action` at once when no frame is open, else as the outermost frame is left.
void WhenOutside(std::function<void()> action);
bool InsideFrame();

} // namespace zrv::UiRuntime
