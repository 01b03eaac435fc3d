#pragma once
// The guard of an event handler's work. What the work raises is caught here, at the handler, and
// shown as an error dialog with the error's text, so no exception crosses the event loop.

#include <functional>
#include <string>

namespace zrv {

// Runs `work`; true when it returned, false when it raised (the text went to `showError`).
bool GuardHandler(
    const std::function<void()>& work, const std::function<void(const std::string&)>& showError);

} // namespace zrv
