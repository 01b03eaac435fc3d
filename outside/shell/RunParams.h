#pragma once
// The run parameters a shell hands a module through its controller's ApplyParams, built from
// the shell's command line: a run mode and a control list of name=value pairs.

#include "platform/Variant.h"

#include <string>
#include <vector>

namespace zrv {

// [reserved, [mode, [true, [[["", name], ...], [value, ...]]]]]; without pairs the control list
// is left out ([reserved, [mode]]). A pair without "=" names the control with an empty value.
Variant RunParamsFromArgs(int runMode, const std::vector<std::string>& pairs);

} // namespace zrv
