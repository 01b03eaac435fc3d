#include "module/ContractGuard.h"

#include "lib/AlertLog.h"

namespace zrv {

namespace {
    std::string& LastError()
    {
        static std::string text;
        return text;
    }
} // namespace

void RecordContractError(std::string_view operation, std::string_view what) noexcept
{
    try {
        std::string text(operation);
        text += ": ";
        text += what;
        WriteAlertLog("Controller", text, "D");
        LastError() = std::move(text);
    } catch (...) {
        // Out of memory while recording: the operation still answers its failure result.
    }
}

std::string LastContractError() { return LastError(); }

} // namespace zrv
