#include "forms/options/JobSender.h"

#include "forms/base/CallErrors.h"
#include "forms/base/ServerCalls.h"
#include "lib/VariantCodePage.h"
#include "platform/CodePage.h"

namespace zrv {

Variant RequestForServer(const Variant& request) { return VariantFromCodePage(request, 936); }

bool IsJobIdentifier(const Variant& reply)
{
    if (!reply.IsText())
        return false;
    const std::string text = Trim(reply.ToString());
    return !text.empty() && !SameText(text, "ERROR");
}

TJobReply SendRunRequest(const Variant& server, const Variant& request)
{
    TJobReply result;
    Variant reply;
    if (const auto failure
        = TryCall([&] { reply = ServerCalls::Request(server, RequestForServer(request)); })) {
        result.callFailure = failure->text;
        return result;
    }
    if (!IsJobIdentifier(reply))
        return result;
    result.accepted = true;
    result.jobID = reply.ToString();
    return result;
}

std::string ServerFailureText(const Variant& server)
{
    return CallOr(std::string(), [&] { return ServerCalls::ErrorDescript(server); });
}

std::string RefusalText(const Variant& server, const TJobReply& reply)
{
    const std::string described = ServerFailureText(server);
    return !Trim(described).empty() ? described : reply.callFailure;
}

} // namespace zrv
