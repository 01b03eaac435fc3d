// The library's main block: the window its controllers open is the KVSR58 report window.
#include "forms/report/Kvsr58CF.h"
#include "module/DLLFunc.h"
#include "module/ModuleRuntime.h"

void zrv::LibraryMainBlock() { frmBaseGeneClass = &TfrmKvsr58::StaticClassInfo(); }
