// The entry point of WebBrowser.so: the class registry maps "InternetExplorer.Application" to this
// library ("Software\Classes\InternetExplorer.Application", value "Library").
#include "TWebBrowserObject.h"

#include "platform/CodePage.h"

extern "C" __attribute__((visibility("default"))) zrv::Dispatch* ZrvCreateObject(
    const char* progId) noexcept
{
    try {
        if (!progId || !zrv::SameText(progId, zrv::TWebBrowserObject::kProgId))
            return nullptr;
        return new zrv::TWebBrowserObject();
    } catch (...) {
        return nullptr;
    }
}
