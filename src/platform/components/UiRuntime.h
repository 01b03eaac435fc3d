#pragma once
// UiRuntime: what the component model sets up on the Qt application it runs in, and takes down
// again. The application belongs to the program (the shell, a test); the components only join it:
// Start installs the event router and makes the application and screen objects, Stop removes the
// router and every message still queued for a control, frees those objects and restores what
// the components changed in the application (the tooltip effect). Starts and stops nest; the
// last Stop takes everything down, so that a library carrying the components can be unloaded.
// Frames and WhenOutside (RuntimeFrame.h) say when taking it down is safe.

#include "platform/components/RuntimeFrame.h"

namespace zrv::UiRuntime {

// Joins the running QApplication; false (and nothing changes) when the process has none.
bool Start();
// Leaves it; the last Stop takes everything down. Without a QApplication left (a program that
// ends while the runtime runs), only the component model's own objects are freed.
void Stop();
bool Running();

} // namespace zrv::UiRuntime
