#pragma once
// Signing a client in (the demo shell, zrv-run): the application server is the first one of the
// client profile, as the report window finds it. A server program answers SignIn with a session
// ticket, which the client hands to the module through the host object. The server inside the
// client's own process (address "127.0.0.1") needs no ticket: the password is checked against
// the users of its database when it has any, and the host's user is the user from then on.

#include "platform/Automation.h"

#include <optional>
#include <string>

namespace zrv {

struct TSignInCredentials {
    std::string user;
    std::string password;
};

// The credentials a demo installation signs in with: ZRV_USER and ZRV_PASSWORD when both are
// set, else "User" and "Password" of section [SignIn] in "DemoSignIn.ini" in the client folder
// (the registry's ClientPath); nothing when neither has them.
std::optional<TSignInCredentials> DemoCredentials();

struct TClientSignIn {
    bool ok = false;
    bool inProcess = false; // the server inside this process: no ticket
    std::string server; // "host:port", or "127.0.0.1" for the server inside this process
    std::string ticket;
    std::string message; // why not, when not ok
};

TClientSignIn SignInWithProfile(const std::string& user, const std::string& password);

// The application server object of a signed-in client: inside this process when the sign-in
// was, else on a connection of its own to the profile's server on which the sign-in's ticket is
// presented (the connection ends with the object). Raises AutomationError.
DispatchPtr OpenAppServer(const TClientSignIn& signedIn);

} // namespace zrv
