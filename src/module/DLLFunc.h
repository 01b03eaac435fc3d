#pragma once
// The library's export and the two registration variables that bind it to concrete classes.
// Both are set once when the module's runtime first starts and only read afterwards: the module
// layer enters its controller class, and the library's main block enters the window class.

#include "module/DLLBaseCtrller.h"

namespace zrv {

class TClassInfo;

// A controller class, as the factory that makes a new instance of it.
using TDLLControllerClass = TDLLBaseController* (*)();

// The controller class GetController makes; empty until the module layer registers it.
extern TDLLControllerClass DLLControllerClass;
// The class of the module window (a TfrmBaseGene descendant) the controller opens; empty until
// the library's main block sets it.
extern const TClassInfo* frmBaseGeneClass;

// The error texts recorded when a registration is missing (and the export or Open fails).
extern const char* const kNoControllerClassError;
extern const char* const kNoFormClassError;
extern const char* const kNoApplicationError;

} // namespace zrv
