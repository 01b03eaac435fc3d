#pragma once
// The Qt application object every widget needs.

namespace zrv {

// Makes sure a QApplication exists (the shell has one; tests get one made here, drawing
// offscreen when there is no display).
void EnsureApplication();

} // namespace zrv
