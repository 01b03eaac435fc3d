#include "forms/base/HandlerGuard.h"

#include <exception>

namespace zrv {

bool GuardHandler(
    const std::function<void()>& work, const std::function<void(const std::string&)>& showError)
{
    std::string text;
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "Unknown error";
    }
    // The dialog is shown outside the handler of the error, so what it raises in turn is not
    // taken for the work's failure. A dialog that fails itself is dropped: it has nowhere to go.
    try {
        showError(text);
    } catch (...) {
    }
    return false;
}

} // namespace zrv
