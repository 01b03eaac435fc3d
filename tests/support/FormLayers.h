#pragma once
// Every layer's classes up to the report forms, entered in the order the module's runtime
// enters them, for test programs that build windows without the module.

#include "forms/report/ReportFormClasses.h"

namespace zrv {

inline void RegisterFormLayers() { RegisterWindowLayers(); }

} // namespace zrv
