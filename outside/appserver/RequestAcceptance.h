#pragma once
// What a run request must be for the server to take it as a job. Every part is checked when the
// request arrives, so that nothing the runner cannot run, or a client should not ask for, is
// stored: the shape of the three or five parts, the header items' kinds, the generation mode
// (0 queue, 1 real time, 2 at a time), the generation time of a timed job (readable, not long
// past, not beyond kLatestYears), the lengths of the user, company and database names as code
// page 936 counts their bytes, the number and kinds of the conditions and the repeat part (read
// with the schedule routines the runner uses, and with runs still to come).
//
// The request key (TRunRequest::Key): the server keeps it beside the job and stores the request
// without it, so the stored request has the window's layout; a request repeating a user's key is
// answered with the job it stored the first time.

#include "lib/JobSchedule.h"
#include "platform/RunRequest.h"
#include "platform/Variant.h"

#include <string>

namespace zrv {

// How far the generation time of a timed job may lie from the server's clock.
struct TTimedLimits {
    // At most this far past (clocks of client and server differ) ...
    static constexpr TRunStamp kLatePast = 3600;
    // ... and at most this many years ahead.
    static constexpr int kLatestYears = 10;
};

// Reads `wire` into `request` and says why it cannot be accepted at `now` (a stamp of the
// server's local time); empty when it can. A request key is taken out of the header
// (TRunRequest::Key), so the request stores with the window's layout. The program code is
// checked against the program table by the caller.
std::string AcceptRequest(const Variant& wire, TRunStamp now, TRunRequest& request);

// Why a request (of an accepted shape) cannot be stored for the signed-in `user`: its header
// names another user. Empty when it can.
std::string RequestUserProblem(const TRunRequest& request, const std::string& user);

// Why a client computer name cannot be stored; empty when it can.
std::string ComputerNameProblem(const Variant& name);

} // namespace zrv
