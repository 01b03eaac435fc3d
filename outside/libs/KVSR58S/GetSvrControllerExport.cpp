// The library's one export: a new controller for each caller (the report window or the job
// runner), which frees it through Release.
#include "Kvsr58SvrController.h"

extern "C" __attribute__((visibility("default"))) zrv::ISvrController* GetSvrController() noexcept
{
    try {
        return new zrv::TKvsr58SvrController();
    } catch (...) {
        return nullptr;
    }
}
