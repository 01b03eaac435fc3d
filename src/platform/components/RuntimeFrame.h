#pragma once
// Frames mark component or module code on the stack (the event router while it handles an
// event, the module while the shell calls it). Work that must not run under such code, taking
// the component runtime down above all (UiRuntime.h), waits with WhenOutside until the
// outermost frame is left.

#include <functional>

namespace zrv::UiRuntime {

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
