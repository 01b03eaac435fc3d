#pragma once
// The one guard at the module's boundary. Every way in from the shell (the export and each of the
// controller's operations) runs its body through Guard: whatever the body raises stops there, is
// recorded (the "Controller" alert log, and LastContractError for whoever asks) and becomes the
// operation's failure result. While the body runs, module code is on the stack (a runtime frame),
// so a shell that frees its controller from inside an event does not take the runtime down
// under the module's feet.

#include "platform/components/RuntimeFrame.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace zrv {

// Records a failure at the boundary: `operation` names the contract's operation.
void RecordContractError(std::string_view operation, std::string_view what) noexcept;
// The text of the last failure recorded ("GetController: ..."); empty before any.
std::string LastContractError();

template <typename R, typename Body>
R Guard(std::string_view operation, R failure, Body&& body) noexcept
{
    const UiRuntime::Frame frame;
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        RecordContractError(operation, e.what());
    } catch (...) {
        RecordContractError(operation, "unknown error");
    }
    return failure;
}

template <typename Body> void Guard(std::string_view operation, Body&& body) noexcept
{
    const UiRuntime::Frame frame;
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& e) {
        RecordContractError(operation, e.what());
    } catch (...) {
        RecordContractError(operation, "unknown error");
    }
}

} // namespace zrv
