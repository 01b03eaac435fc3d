/*
 * Sends each run request to the server. The request's texts are converted from code page 936, a
 * fresh random key is added to its header, and the keyed request goes to ServerCalls::Request
 * inside TryCall. The reply counts as a job only when it is a non-empty text other than "ERROR".
 * On a refusal, RefusalText prefers the server's ErrorDescript over what the call raised, and
 * reading that description falls back to an empty text instead of failing.
 */
#include "forms/options/JobSender.h"

#include "forms/base/CallErrors.h"
#include "forms/base/ServerCalls.h"
#include "lib/VariantCodePage.h"
#include "platform/CodePage.h"
#include "platform/RunRequest.h"

#include <cstdio>
#include <random>

namespace zrv {

std::string NewRequestKey()
{
    // std::random_device gives 32 bits per call, and the four words fill the key's 32 hexadecimal
    // digits: w[1] and w[2] are each split into their high and low 16 bits, and w[3] ends the last
    // group after w[2]'s low half.
    std::random_device random;
    uint32_t w[4];
    for (auto& part : w)
        part = random();
    // The formatted key is 38 characters, so 40 bytes hold it with its terminator.
    char key[40];
    std::snprintf(key, sizeof key, "{%08x-%04x-%04x-%04x-%04x%08x}", w[0], w[1] >> 16,
        w[1] & 0xffff, w[2] >> 16, w[2] & 0xffff, w[3]);
    return key;
}

Variant WithRequestKey(const Variant& request, const std::string& key)
{
    if (!request.IsArray() || request.Count() < 1 || !request[0].IsArray())
        return request;
    const Variant& header = request[0];
    const int count = header.Count();
    // Only a header of the window's layout: 1-based, counting its own items.
    if (header.LowBound() != 1 || count < hiHeaderSize || !header[hiHeaderSize].IsOrdinal()
        || header[hiHeaderSize].ToInt() != count)
        return request;
    // Example: a header of items 1..5 whose item hiHeaderSize holds 5 becomes items 1..6, with
    // item hiHeaderSize now holding 6 and item 6 holding the key as wide text.
    Variant longer = Variant::Array(1, count + 1);
    for (int i = 1; i <= count; ++i)
        longer[i] = header[i];
    longer[hiHeaderSize] = count + 1;
    longer[count + 1] = Variant::Wide(key);
    // Only item 0 is replaced; the request's other top-level items stay where they are.
    Variant keyed = request;
    keyed[0] = longer;
    return keyed;
}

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
    // The conversion and the keying run inside the lambda together with the call, so TryCall
    // covers them as well.
    if (const auto failure = TryCall([&] {
            reply = ServerCalls::Request(
                server, WithRequestKey(RequestForServer(request), NewRequestKey()));
        })) {
        result.callFailure = failure->text;
        return result;
    }
    // A reply that is not a job leaves callFailure empty, so RefusalText then depends on the
    // server's own description.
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
    // A description made only of spaces counts as none, but a description that is used is returned
    // untrimmed.
    return !Trim(described).empty() ? described : reply.callFailure;
}

} // namespace zrv
