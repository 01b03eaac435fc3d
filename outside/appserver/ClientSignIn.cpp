/*
 * Finds the application server in the first column of the client profile's server list and signs a
 * user in to it. For a local-host address no network is used: the password is checked against the
 * default ReportStore, and OpenAppServer later builds a TdmReportCounter in this process.
 * Otherwise SignInWithProfile opens a short-lived connection to get a ticket from the server's
 * SignIn call. OpenAppServer then opens a second connection, presents that ticket with UseTicket,
 * and wraps the connection so it lives as long as the returned object. Sign-in failures come back
 * in TClientSignIn::message, while OpenAppServer throws AutomationError.
 */
#include "ClientSignIn.h"

#include "PasswordHash.h"
#include "ReportStore.h"
#include "dmReportCounter.h"

#include "config/OrvaneINI.h"
#include "lib/StrFields.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/MachineRegistry.h"
#include "platform/SocketConnection.h"

#include <cstdlib>
#include <memory>

namespace zrv {

std::optional<TSignInCredentials> DemoCredentials()
{
    const char* user = std::getenv("ZRV_USER");
    const char* password = std::getenv("ZRV_PASSWORD");
    // Both variables must be non-empty; if only one is set, the lookup falls through to the ini
    // file.
    if (user && *user && password && *password)
        return TSignInCredentials { user, password };
    const auto folder = MachineRegistry::ReadString("Software\\ZRV\\Orvane", "ClientPath");
    if (!folder || folder->empty())
        return std::nullopt;
    std::string path = *folder;
    // folder is known to be non-empty here, so back() is valid.
    if (path.back() != '/' && path.back() != '\\')
        path += '/';
    const IniFile ini(path + "DemoSignIn.ini");
    TSignInCredentials found { ini.ReadString("SignIn", "User", ""),
        ini.ReadString("SignIn", "Password", "") };
    // A missing file or key gives an empty user and so no credentials; an empty password on its
    // own is accepted.
    if (found.user.empty())
        return std::nullopt;
    return found;
}

namespace {

    // The application server the client profile names: its first address and port, and
    // whether to speak TLS. Raises std::exception when the profile cannot be read.
    struct TProfileServer {
        std::string address;
        int port = 211;
        SocketTls tls;
    };
    TProfileServer ProfileServer()
    {
        TProfileServer found;
        TOrvaneIniC profile;
        found.tls = { profile.TLS, profile.TLSCAFile };
        const Variant& servers = profile.Servers;
        // A two-dimensional array: in the first column, the first row is the address and the
        // second row the port, whatever the bounds are. With bounds starting at 0 that is At(0,0)
        // and At(1,0). Without such an array the address stays empty and callers report that no
        // server is named.
        if (servers.IsArray() && servers.DimCount() == 2 && servers.Count(2) > 0) {
            const int row = servers.LowBound(1), col = servers.LowBound(2);
            found.address = Trim(servers.At(row, col).ToString());
            found.port = servers.At(row + 1, col).ToInt();
        }
        return found;
    }

    std::unique_ptr<SocketConnection> Connect(const TProfileServer& server)
    {
        auto connection = std::make_unique<SocketConnection>();
        connection->SetAddress(server.address);
        connection->SetPort(server.port);
        connection->SetServerName(TdmReportCounter::kProgId);
        connection->SetTls(server.tls);
        connection->Open();
        return connection;
    }

    // The remote object together with the connection it lives on, which ends with it.
    class TConnectedAppServer : public Dispatch {
    public:
        explicit TConnectedAppServer(std::unique_ptr<SocketConnection> connection)
            : connection_(std::move(connection))
        {
        }
        Variant Invoke(const std::string& member, InvokeKind kind, std::span<Variant> args) override
        {
            // Looked up on every call, so a connection that has closed gives an error naming its
            // address instead of a call on null.
            const DispatchPtr server = connection_->AppServer();
            if (!server)
                throw AutomationError("The connection to the application server "
                    + connection_->Address() + " is closed");
            return server->Invoke(member, kind, args);
        }

    private:
        std::unique_ptr<SocketConnection> connection_;
    };

} // namespace

TClientSignIn SignInWithProfile(const std::string& user, const std::string& password)
{
    TClientSignIn result;
    TProfileServer server;
    try {
        server = ProfileServer();
    } catch (const std::exception& e) {
        result.message = std::string("The client profile cannot be read: ") + e.what();
        return result;
    }
    const std::string& address = server.address;
    if (address.empty()) {
        result.message = "The client profile names no application server";
        return result;
    }
    if (IsLocalHostAddress(address)) {
        result.inProcess = true;
        result.server = address;
        try {
            ReportStore store(ReportStore::DefaultPath());
            const auto hash = store.PasswordHash(user);
            // With no users in the store, any password passes; an unknown user is checked against
            // an empty hash.
            if (!store.Users().empty() && !PasswordMatches(hash.value_or(""), password)) {
                result.message = "用户名或密码错误";
                return result;
            }
        } catch (const std::exception& e) {
            result.message = e.what();
            return result;
        }
        result.ok = true;
        return result;
    }
    result.server = address + ":" + std::to_string(server.port);
    try {
        // The password goes over the same kind of connection the window will open.
        const auto connection = Connect(server);
        result.ticket = connection->AppServer()
                            ->Call("SignIn", { Variant::Wide(user), Variant::Wide(password) })
                            .ToString();
        result.ok = true;
    } catch (const std::exception& e) {
        // The server names its call before the reason; the person signing in needs the reason.
        result.message = e.what();
        // Eight is the length of the prefix: "SignIn: bad password" becomes "bad password".
        if (result.message.rfind("SignIn: ", 0) == 0)
            result.message.erase(0, 8);
    }
    return result;
}

DispatchPtr OpenAppServer(const TClientSignIn& signedIn)
{
    if (!signedIn.ok)
        throw AutomationError("Not signed in to the application server");
    if (signedIn.inProcess)
        return std::make_shared<TdmReportCounter>(ReportStore::DefaultPath());
    TProfileServer server;
    // The profile is read again, so the address is whatever the profile names now, not the one
    // used at sign-in.
    try {
        server = ProfileServer();
    } catch (const std::exception& e) {
        throw AutomationError(std::string("The client profile cannot be read: ") + e.what());
    }
    if (server.address.empty())
        throw AutomationError("The client profile names no application server");
    auto connection = Connect(server);
    // If UseTicket throws, the local connection is destroyed and nothing is returned.
    connection->AppServer()->Call("UseTicket", { Variant::Wide(signedIn.ticket) });
    return std::make_shared<TConnectedAppServer>(std::move(connection));
}

} // namespace zrv
