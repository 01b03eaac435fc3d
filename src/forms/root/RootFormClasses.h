#pragma once
// The root form's registrations: its class, and the controls that carry glyph buttons inside
// them (which get their disabled image like any button on the window). The module's runtime
// calls this once, in layer order; calling it again does nothing.

namespace zrv {

void RegisterRootFormClasses();

} // namespace zrv
