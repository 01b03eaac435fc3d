#pragma once
// The report forms of this module, entered in the class registry. The module's runtime calls
// this once, in layer order; calling it again does nothing.

namespace zrv {

void RegisterReportFormClasses();

// Every layer's classes up to and including the report forms, in layer order: what a window of
// this module needs before it is created (the module's runtime, and programs that build windows
// without the module, such as the tests).
void RegisterWindowLayers();

} // namespace zrv
