#pragma once
// Sends a built run request to the module's server object and reads its reply. The request's
// texts travel as wide text read from code page 936; the server answers the job identifier, or
// "ERROR" (in any case) and keeps the reason in "ErrorDescript".

#include "platform/Variant.h"

#include <string>

namespace zrv {

struct TJobReply {
    bool accepted = false;
    std::string jobID; // the reply, when accepted
    // What the call itself raised (the connection lost on the way, say); the server then has
    // no description of its own to give.
    std::string callFailure;
};

// The request with every text inside it made wide text read from code page 936.
Variant RequestForServer(const Variant& request);

// A new request key "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (random hexadecimal digits): one per
// confirmation, so that the server answers a request it already took with the same job.
std::string NewRequestKey();
// The request with `key` as one more header item after the window's own, counted in header
// item 2; every other item stays where it is. A request whose header is not of the window's
// layout (1-based, item 2 its item count) is returned as it is.
Variant WithRequestKey(const Variant& request, const std::string& key);

// Calls "Request" with the converted request and a new request key. A call that fails, and a reply
// that is "ERROR", empty or not a text at all, is a refusal: a job needs an identifier to be
// followed.
TJobReply SendRunRequest(const Variant& server, const Variant& request);

// Whether a reply of "Request" names an accepted job.
bool IsJobIdentifier(const Variant& reply);

// The server's description of its last failure; empty when it cannot be read.
std::string ServerFailureText(const Variant& server);
// Why a request was refused: the server's description, else what the call raised.
std::string RefusalText(const Variant& server, const TJobReply& reply);

} // namespace zrv
