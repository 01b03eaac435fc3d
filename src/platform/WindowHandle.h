#pragma once
// A window as the shell and the module name it to each other: the native window id, 0 for none.

#include <cstdint>

namespace zrv {

using WindowHandle = uintptr_t;

} // namespace zrv
