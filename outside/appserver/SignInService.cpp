/*
 * Signs users in with a password and keeps ticket sessions in a ReportStore. SignIn throttles
 * attempts per user and address, checks the password hash, and records a growing delay after each
 * failure. On success it deletes ended sessions and stores a new one under the ticket's hash, then
 * returns the ticket itself. Resume and UserOfTicket look a session up by that hash and run Check,
 * which enforces the lifetime and idle limits and refreshes the time of last use. The limits come
 * from store settings, with defaults, and sign-in outcomes are written to the audit trail.
 */
#include "SignInService.h"

#include "AuditTrail.h"
#include "PasswordHash.h"

#include "platform/Clock.h"

#include <algorithm>

namespace zrv {

namespace {

    int64_t NowSeconds()
    {
        return std::chrono::duration_cast<std::chrono::seconds>(ClockNow().time_since_epoch())
            .count();
    }

    // If the setting is not a number, std::stoll throws invalid_argument or out_of_range, both
    // logic_error, and the fallback is used. A value of zero or less also gives the fallback.
    int64_t SettingSeconds(const ReportStore& store, const char* name, int64_t fallback)
    {
        try {
            const int64_t v = std::stoll(store.Setting(name, std::to_string(fallback)));
            return v > 0 ? v : fallback;
        } catch (const std::logic_error&) {
            return fallback;
        }
    }

    const char* const kEnded = "会话已结束（过期或闲置过久），请重新登录";

} // namespace

std::string TSignInService::UserNameProblem(const std::string& user)
{
    if (user.empty())
        return "The user name is empty";
    if (user.size() > kMaxUserBytes)
        return "The user name is longer than " + std::to_string(kMaxUserBytes) + " bytes";
    for (const char c : user)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ')
            return "The user name contains blanks or control characters";
    if (user == "*")
        return "\"*\" cannot be a user name";
    return {};
}

std::string TSignInService::SignIn(ReportStore& store, const std::string& user,
    const std::string& password, const std::string& address)
{
    // A bad name or an over-long password gets the same message as a wrong password and does not
    // count as a failure.
    if (!UserNameProblem(user).empty() || password.size() > TPasswordLimits::kMaxBytes)
        throw SignInError("用户名或密码错误");
    const int64_t now = NowSeconds();
    const SignInFailureRow failed = store.SignInFailures(user, address);
    // While the delay runs, the password is not checked and the failure count is not raised.
    if (now < failed.nextAt) {
        TAuditTrail::Record(store, user, address, "sign-in refused", "",
            std::to_string(failed.failures) + " failures in a row");
        throw SignInError(
            "登录失败次数过多，请于 " + std::to_string(failed.nextAt - now) + " 秒后再试");
    }
    const auto hash = store.PasswordHash(user);
    // An unknown user is checked against an empty hash, so an unknown user and a wrong password
    // take the same path and get the same message.
    if (!PasswordMatches(hash.value_or(std::string()), password)) {
        const int64_t failures = failed.failures + 1;
        // The delay doubles with each failure: 1, 2, 4 seconds and so on. The exponent stops at
        // 20, and the delay never exceeds kMaxDelay. For example, the third failure gives 1 << 2 =
        // 4 seconds.
        const int64_t delay
            = std::min<int64_t>(kMaxDelay, int64_t(1) << std::min<int64_t>(failures - 1, 20));
        store.SetSignInFailures(user, address, SignInFailureRow { failures, now + delay }, now);
        TAuditTrail::Record(
            store, user, address, "sign-in failed", "", hash ? "wrong password" : "unknown user");
        throw SignInError("用户名或密码错误");
    }
    if (failed.failures > 0)
        store.ClearSignInFailures(user, address);
    // Ended sessions are deleted on each successful sign-in.
    store.DeleteEndedSessions(now, SettingSeconds(store, "SessionIdleLimit", kDefaultIdleLimit));
    const std::string ticket = NewTicket();
    // Only the ticket's hash is stored, and the ticket itself is returned once, to the caller.
    store.AddSession(TicketHash(ticket),
        SessionRow { user, address, now,
            now + SettingSeconds(store, "SessionLifetime", kDefaultLifetime), now });
    TAuditTrail::Record(store, user, address, "signed in", "");
    return ticket;
}

std::string TSignInService::Resume(ReportStore& store, const std::string& ticket,
    const std::string& address, std::string& ticketHash)
{
    if (!IsTicketText(ticket))
        throw SignInError("登录凭证无效，请重新登录");
    const std::string hash = TicketHash(ticket);
    const auto session = store.Session(hash);
    if (!session)
        throw SignInError("登录凭证无效或已结束，请重新登录");
    // Check deletes a session that has ended and throws SignInError, which reaches the caller.
    Check(store, hash);
    TAuditTrail::Record(store, session->user, address, "signed in with a ticket", "");
    ticketHash = hash;
    return session->user;
}

std::optional<std::string> TSignInService::UserOfTicket(
    ReportStore& store, const std::string& ticket)
{
    if (!IsTicketText(ticket))
        return std::nullopt;
    const std::string hash = TicketHash(ticket);
    const auto session = store.Session(hash);
    if (!session)
        return std::nullopt;
    // UserOfTicket reports an ended session as no user instead of throwing.
    try {
        Check(store, hash);
    } catch (const SignInError&) {
        return std::nullopt;
    }
    return session->user;
}

void TSignInService::Check(ReportStore& store, const std::string& ticketHash)
{
    const auto session = store.Session(ticketHash);
    const int64_t now = NowSeconds();
    const int64_t idle = SettingSeconds(store, "SessionIdleLimit", kDefaultIdleLimit);
    // For example, with an idle limit of 1800 and a last use at 1000, the session ends at 2800.
    if (!session || now >= session->expires || now >= session->lastUsed + idle) {
        if (session)
            store.DeleteSession(ticketHash);
        throw SignInError(kEnded);
    }
    // A session in steady use is written back at most once a minute.
    if (now - session->lastUsed >= 60)
        store.TouchSession(ticketHash, now);
}

void TSignInService::SignOut(ReportStore& store, const std::string& ticketHash)
{
    store.DeleteSession(ticketHash);
}

void TSignInService::AddUser(
    ReportStore& store, const std::string& user, const std::string& password)
{
    if (auto problem = UserNameProblem(user); !problem.empty())
        throw SignInError(problem);
    if (auto problem = PasswordProblem(password); !problem.empty())
        throw SignInError(problem);
    // The existing user is looked up first, and a failing AddUser reports the same message.
    if (store.PasswordHash(user))
        throw SignInError("The user " + user + " exists already; use --set-password");
    if (!store.AddUser(user, HashPassword(password)))
        throw SignInError("The user " + user + " exists already; use --set-password");
}

void TSignInService::SetPassword(
    ReportStore& store, const std::string& user, const std::string& password)
{
    if (auto problem = PasswordProblem(password); !problem.empty())
        throw SignInError(problem);
    // SetPasswordHash returns false when there is no such user.
    if (!store.SetPasswordHash(user, HashPassword(password)))
        throw SignInError("There is no user " + user + "; use --add-user");
    // Whoever knew the old password keeps no session made with it.
    store.DeleteSessionsOf(user);
}

} // namespace zrv
