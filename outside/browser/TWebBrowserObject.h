#pragma once
// The browser automation object "InternetExplorer.Application" on Linux: the window's settings
// are kept as properties (Visible, Left, Top, Width, Height, MenuBar, AddressBar, ToolBar) and
// "Navigate" opens the address in the desktop's default browser (xdg-open, or the program named
// by ZRV_BROWSER). Only http and https addresses are opened; anything else, or a browser that
// cannot be started, raises an AutomationError, so the caller falls back to the system's own
// "open" action.

#include "platform/Automation.h"

#include <string>

namespace zrv {

class TWebBrowserObject : public DispatchObject {
public:
    static constexpr const char* kProgId = "InternetExplorer.Application";

    TWebBrowserObject();
    void Navigate(const std::string& address);

private:
    bool visible_ = false, menuBar_ = true, addressBar_ = true, toolBar_ = true;
    int left_ = 0, top_ = 0, width_ = 1024, height_ = 720;
    std::string location_;
};

} // namespace zrv
