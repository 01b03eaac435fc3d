// The entry point of QueueManagerC.so: the class registry maps "QueueManagerC.Class1" to this
// library ("Software\Classes\QueueManagerC.Class1", value "Library").
#include "TQueueManagerC.h"

#include "platform/CodePage.h"

extern "C" __attribute__((visibility("default"))) zrv::Dispatch* ZrvCreateObject(
    const char* progId) noexcept
{
    try {
        if (!progId || !zrv::SameText(progId, zrv::TQueueManagerC::kProgId))
            return nullptr;
        return new zrv::TQueueManagerC();
    } catch (...) {
        return nullptr;
    }
}
