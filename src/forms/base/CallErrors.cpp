/*
 * Turns the two outside-call errors into a failure that carries the caller's message code and the
 * error's text; any other exception propagates.
 */
#include "forms/base/CallErrors.h"

#include "platform/Automation.h"
#include "platform/Variant.h"

namespace zrv {

std::optional<TCallFailure> TryCall(const std::function<void()>& call, const std::string& code)
{
    try {
        call();
        return std::nullopt;
    } catch (const AutomationError& e) {
        return TCallFailure { code, e.what() };
    } catch (const VariantError& e) {
        return TCallFailure { code, e.what() };
    }
}

} // namespace zrv
