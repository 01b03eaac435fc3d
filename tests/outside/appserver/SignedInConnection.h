#pragma once
// Signed-in connections to a server program: users are added to its database as --add-user
// does, with rights to the report, and a connection signs in right after it is opened.

#include "ReportStore.h"
#include "SignInService.h"
#include "dmReportCounter.h"

#include "platform/SocketConnection.h"

#include <string>

namespace zrv::test {

inline std::string PasswordOf(const std::string& user) { return "secret-" + user; }

// Adds the users (password PasswordOf(user)) with full rights to KVSR58.
inline void AddUsers(const std::string& database, std::initializer_list<const char*> users)
{
    ReportStore store(database);
    for (const char* user : users) {
        TSignInService::AddUser(store, user, PasswordOf(user));
        store.SetRights(user, "KVSR58", { "Y,Y,Y,YYYYYYYY", "" });
    }
}

// Connects to the server program at `port` and signs in; returns the ticket. Raises
// AutomationError as Open and SignIn do.
inline std::string OpenSignedIn(SocketConnection& c, int port, const std::string& user,
    const std::string& password = "", int callMs = 10000)
{
    c.SetAddress("127.0.0.1");
    c.SetPort(port);
    c.SetServerName(TdmReportCounter::kProgId);
    c.SetTimeouts({ 2000, callMs });
    c.Open();
    return c.AppServer()
        ->Call("SignIn",
            { Variant::Wide(user), Variant::Wide(password.empty() ? PasswordOf(user) : password) })
        .ToString();
}

} // namespace zrv::test
