#pragma once
// The report-options form's class, entered in the class registry. The module's runtime calls
// this once, in layer order; calling it again does nothing.

namespace zrv {

void RegisterOptionsFormClasses();

} // namespace zrv
