#pragma once
// Modal loops and what must wait for them. A message dialog or a modal form runs a nested event
// loop; a form released from inside such a loop (a posted close, a timer of the shell) must not be
// destroyed while the loop's own stack frames still refer to it or to widgets it parents. Releases
// that arrive while a loop runs are held here and posted again when the last loop has returned.

#include <functional>

namespace zrv {

// Marks a nested event loop run by this layer for its lifetime.
class TModalLoopScope {
public:
    TModalLoopScope();
    ~TModalLoopScope();
    TModalLoopScope(const TModalLoopScope&) = delete;
    TModalLoopScope& operator=(const TModalLoopScope&) = delete;
};

// The number of modal loops of this layer running now, and how many were ever entered (a caller
// compares two readings to learn whether a call ran a dialog).
int ModalLoopDepth();
unsigned ModalLoopsEntered();
// True while a modal loop runs: one of this layer's, or a modal widget of anybody else's.
bool InModalLoop();
// Runs the action once no modal loop runs any more: when the last loop of this layer returns, or
// (for somebody else's modal widget) on a later turn of the event loop. At once when none runs.
void AfterModalLoops(std::function<void()> action);

} // namespace zrv
