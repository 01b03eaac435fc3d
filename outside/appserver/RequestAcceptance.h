#pragma once
// What a run request must be for the server to take it as a job. Every part is checked when the
// request arrives, so that nothing the runner cannot run, or a client should not ask for, is
// stored: the shape of the three or five parts, the header items' kinds, the generation mode
// (0 queue, 1 real time, 2 at a time), the generation time of a timed job (readable, not long
// past, not beyond kLatestYears), the lengths of the user, company and database names as code
// page 936 counts their bytes, the number and kinds of the conditions and the repeat part (read
// with the schedule routines the runner uses, and with runs still to come).
//
// The request key: a window may add one more header item after every item of its layout, a
// text "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (hexadecimal digits) made once per confirmation,
// and count it in header item 2. The server keeps the key beside the job and stores the request
// without it, so the stored request has the window's layout; a request repeating a user's key is
// answered with the job it stored the first time.

#include "lib/JobSchedule.h"
#include "platform/Variant.h"

#include <string>

namespace zrv {

struct TRequestLimits {
    static constexpr size_t kUserBytes = 30;
    static constexpr size_t kCompanyBytes = 30;
    static constexpr size_t kDbNameBytes = 64;
    static constexpr size_t kShortTextBytes = 64; // server class name, form kind
    static constexpr size_t kComputerBytes = 63;
    static constexpr size_t kRecipientBytes = 1 << 20; // header item 12
    static constexpr size_t kTextBytes = 64 * 1024; // any other text of the request
    static constexpr int kConditions = 256;
    static constexpr int kHeaderItems = 64;
    // A timed job may be at most this far past (clocks of client and server differ) ...
    static constexpr TRunStamp kLatePast = 3600;
    // ... and at most this many years ahead.
    static constexpr int kLatestYears = 10;
};

// Why `request` cannot be accepted at `now` (a stamp of the server's local time); empty when it
// can. The program code is checked against the program table by the caller.
std::string RequestProblem(const Variant& request, TRunStamp now);

// Whether `item` is a request key.
bool IsRequestKey(const Variant& item);

// When the request's header ends with a request key (and counts it in item 2): takes the item
// out, counts the header one item shorter and returns the key. Returns "" and leaves the request
// as it is otherwise.
std::string TakeRequestKey(Variant& request);

// Why a request (of an accepted shape) cannot be stored for the signed-in `user`: its header
// names another user (item 5). Empty when it can.
std::string RequestUserProblem(const Variant& request, const std::string& user);

// Why a client computer name cannot be stored; empty when it can.
std::string ComputerNameProblem(const Variant& name);

} // namespace zrv
