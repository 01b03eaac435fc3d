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

namespace zrv {

std::optional<TSignInCredentials> DemoCredentials()
{
    const char* user = std::getenv("ZRV_USER");
    const char* password = std::getenv("ZRV_PASSWORD");
    if (user && *user && password && *password)
        return TSignInCredentials { user, password };
    const auto folder = MachineRegistry::ReadString("Software\\ZRV\\Orvane", "ClientPath");
    if (!folder || folder->empty())
        return std::nullopt;
    std::string path = *folder;
    if (path.back() != '/' && path.back() != '\\')
        path += '/';
    const IniFile ini(path + "DemoSignIn.ini");
    TSignInCredentials found { ini.ReadString("SignIn", "User", ""),
        ini.ReadString("SignIn", "Password", "") };
    if (found.user.empty())
        return std::nullopt;
    return found;
}

TClientSignIn SignInWithProfile(const std::string& user, const std::string& password)
{
    TClientSignIn result;
    std::string address;
    int port = 211;
    SocketTls tls;
    try {
        TOrvaneIniC profile;
        tls = { profile.TLS, profile.TLSCAFile };
        const Variant& servers = profile.Servers;
        if (servers.IsArray() && servers.DimCount() == 2 && servers.Count(2) > 0) {
            const int row = servers.LowBound(1), col = servers.LowBound(2);
            address = Trim(servers.At(row, col).ToString());
            port = servers.At(row + 1, col).ToInt();
        }
    } catch (const std::exception& e) {
        result.message = std::string("The client profile cannot be read: ") + e.what();
        return result;
    }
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
    result.server = address + ":" + std::to_string(port);
    try {
        SocketConnection connection;
        connection.SetAddress(address);
        connection.SetPort(port);
        connection.SetServerName(TdmReportCounter::kProgId);
        // The password goes over the same kind of connection the window will open.
        connection.SetTls(tls);
        connection.Open();
        result.ticket = connection.AppServer()
                            ->Call("SignIn", { Variant::Wide(user), Variant::Wide(password) })
                            .ToString();
        result.ok = true;
    } catch (const std::exception& e) {
        // The server names its call before the reason; the person signing in needs the reason.
        result.message = e.what();
        if (result.message.rfind("SignIn: ", 0) == 0)
            result.message.erase(0, 8);
    }
    return result;
}

} // namespace zrv
