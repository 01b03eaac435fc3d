#pragma once
// The report forms of this module, entered in the class registry. The module's runtime calls
// this once, in layer order; calling it again does nothing.

namespace zrv {

void RegisterReportFormClasses();

} // namespace zrv
