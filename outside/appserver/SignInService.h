#pragma once
// Signing in to the application server and keeping a session. A user signs in with a password
// and gets a ticket; a later connection presents the ticket instead. A ticket ends at its expiry
// (setting "SessionLifetime", seconds, default 12 hours) and when unused for longer than the
// setting "SessionIdleLimit" (seconds, default 2 hours); every call on a signed-in connection
// asks Check, so a session that ended is noticed at the next call.
//
// Failed sign-ins are slowed per user and address: after the n-th failure in a row the next try
// from that address is refused without looking at the password for 2^(n-1) seconds (at most
// kMaxDelay); a good sign-in clears the count. Nothing waits on a thread for it. Every sign-in,
// good or failed, goes into the audit trail.
//
// Times come from the program clock. Failures raise SignInError with the text for the client.

#include "ReportStore.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace zrv {

class SignInError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TSignInService {
public:
    static constexpr int64_t kDefaultLifetime = 12 * 3600;
    static constexpr int64_t kDefaultIdleLimit = 2 * 3600;
    static constexpr int64_t kMaxDelay = 300;
    static constexpr size_t kMaxUserBytes = 64;

    // A new session's ticket for the user.
    static std::string SignIn(ReportStore& store, const std::string& user,
        const std::string& password, const std::string& address);
    // The user of the session the ticket opened; the hash the session is kept under goes to
    // `ticketHash`.
    static std::string Resume(ReportStore& store, const std::string& ticket,
        const std::string& address, std::string& ticketHash);
    // The user of the session a ticket opened, when that session is still alive (and then marks
    // it used); nothing otherwise. Nothing is written to the audit trail.
    static std::optional<std::string> UserOfTicket(ReportStore& store, const std::string& ticket);
    // Raises SignInError when the session has ended; otherwise marks it used.
    static void Check(ReportStore& store, const std::string& ticketHash);
    static void SignOut(ReportStore& store, const std::string& ticketHash);

    // Administration (the server program's --add-user and --set-password). Raise SignInError.
    static void AddUser(ReportStore& store, const std::string& user, const std::string& password);
    static void SetPassword(
        ReportStore& store, const std::string& user, const std::string& password);
    // Why `user` cannot be a user name; empty when it can.
    static std::string UserNameProblem(const std::string& user);
};

} // namespace zrv
