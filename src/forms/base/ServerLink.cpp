/*
 * Opens and uses the link from a module window to its application server, with each server call
 * wrapped in TryCall so that a thrown failure becomes a recorded one. SetUpConnection comes before
 * ConnectServer: it disconnects, points the connection at the profile's first server, and fails
 * while the message log holds an unshown problem. ConnectServer makes the server object either in
 * this process (local address) or over the socket. The resulting appServer_ is what AskRights,
 * Request and ErrorDescription call. Request keeps its own call failure so that ErrorDescription
 * can give it instead of asking the server.
 */
#include "forms/base/ServerLink.h"

#include "config/OrvaneINI.h"
#include "forms/base/BaseSession.h"
#include "forms/base/CallErrors.h"
#include "forms/base/MessageLog.h"
#include "forms/base/SConnect.h"
#include "forms/base/ServerCalls.h"
#include "lib/AlertLog.h"
#include "lib/StrFields.h"
#include "lib/VariantCodePage.h"
#include "platform/Automation.h"
#include "platform/CodePage.h"

#include <memory>

namespace zrv {

namespace {

    // A null element reads as an empty text instead of going through ToString.
    std::string TextOf(const Variant& v) { return v.IsNull() ? std::string() : v.ToString(); }

} // namespace

TServerLink::TServerLink(TBaseSession& session, TMessageLog& log)
    : session_(session)
    , log_(log)
{
}

bool TServerLink::SetUpConnection()
{
    if (!connection_)
        return false;
    bool ready = false;
    const auto failure = TryCall([&] {
        connection_->SetConnected(false);
        auto profile = std::make_unique<TOrvaneIniC>();
        // A problem recorded without a dialog earlier during opening is the reason to stop;
        // messages the user has already seen are not repeated.
        const std::string problem = log_.UnshownLog();
        if (problem.empty()) {
            const Variant& servers = profile->Servers;
            // Servers is read as a two-dimensional array: at its lowest column, the first row
            // gives the address and the next row the port; with no entries the connection keeps
            // the address and port it had.
            if (servers.IsArray() && servers.DimCount() == 2 && servers.Count(2) > 0) {
                const int row = servers.LowBound(1), col = servers.LowBound(2);
                connection_->SetAddress(servers.At(row, col).ToString());
                connection_->SetObjectBroker(nullptr);
                connection_->SetPort(servers.At(row + 1, col).ToInt());
                connection_->SetTls({ profile->TLS, profile->TLSCAFile });
            }
        }
        profile.reset();
        if (!problem.empty())
            log_.ShowMessageCode(problem);
        ready = problem.empty();
    });
    // A thrown failure is reported through the log and makes the result false even if ready had
    // been set.
    if (failure)
        log_.Report(*failure);
    return ready && !failure;
}

bool TServerLink::ConnectServer()
{
    if (!connection_)
        return false;
    const auto failure = TryCall([&] {
        // The old server object is dropped first, so a failure below leaves appServer_ unassigned.
        appServer_ = Variant();
        if (connection_->Connected())
            connection_->SetConnected(false);
        // For a local address the server object is created by name in this process and handed to
        // the connection; localServer_ then keeps Disconnect away from the socket.
        if (IsLocalHostAddress(connection_->Address())) {
            localServer_ = true;
            Variant server(CreateObject(connection_->ServerName()));
            connection_->SetLocalAppServer(server);
            appServer_ = server;
        } else {
            localServer_ = false;
            connection_->SetConnected(true);
            // The result is true whenever nothing throws; appServer_ is only set when the
            // connection reports itself connected.
            if (connection_->Connected())
                appServer_ = connection_->AppServer();
        }
    });
    if (failure)
        RecordConnectionFailure(failure->text);
    return !failure;
}

void TServerLink::RecordConnectionFailure(const std::string& text)
{
    const std::string& address = connection_->Address();
    // With an empty address and port 211 the line reads "No connection to the application server
    // at (no address):211: " followed by the failure text.
    const std::string line = "No connection to the application server at "
        + (address.empty() ? std::string("(no address)") : address) + ":"
        + std::to_string(connection_->Port()) + ": " + text;
    log_.RecordError(line);
    // The window closes on this failure and its logs go with it: the installation's alert log
    // keeps the address for whoever sets the profile right.
    WriteAlertLog("Connect", line, "D");
}

void TServerLink::Disconnect()
{
    if (connection_ && !localServer_)
        connection_->SetConnected(false);
    appServer_ = Variant();
}

Variant TServerLink::AskRights()
{
    Variant answer;
    if (const auto failure = TryCall([&] {
            answer = ServerCalls::GetPower(
                appServer_, session_.DbName, session_.UserID, session_.ModuleID);
        }))
        log_.Report(*failure);
    return answer;
}

void TServerLink::ApplyRights(const Variant& answer)
{
    // element(i) counts from the array's low bound and is unassigned when the answer is not
    // one-dimensional or too short, so a failed, unassigned answer reads as empty texts
    // throughout.
    auto element = [&answer](int i) -> Variant {
        if (!answer.IsArray() || answer.DimCount() != 1)
            return Variant();
        const int at = answer.LowBound(1) + i;
        return at <= answer.HighBound(1) ? answer[at] : Variant();
    };
    const std::string rights = TextOf(element(1));
    const std::string t4 = GetField(rights, ",", 4);
    // The seventh and eighth characters of the fourth comma field set the flags: any character but
    // 'N' sets one, a field too short leaves it false. Example: "YYYYYYNY" gives rightFlag7_ false
    // and rightFlag8_ true.
    rightFlag7_ = t4.size() >= 7 && t4[6] != 'N';
    rightFlag8_ = t4.size() >= 8 && t4[7] != 'N';
    // A code page outside any real one (a huge or negative number) is no code page at all.
    const double page = StrToFloatOr(TextOf(element(5)), 0);
    // Example: "12.7" gives 12 because the cast drops the fraction, while "-1", "70000" or
    // unreadable text give 0.
    const int codePage = page >= 0 && page <= 65535 ? static_cast<int>(page) : 0;
    session_.BaseLimited = CodePageToWide(TextOf(element(4)), codePage);
}

std::string TServerLink::Request(const Variant& request)
{
    std::string reply;
    if (const auto failure
        = TryCall([&] { reply = ServerCalls::Request(appServer_, request).ToString(); })) {
        // The call's own failure is kept for ErrorDescription and "ERROR" is returned, so callers
        // test this case with IsErrorReply like any other error reply.
        callFailure_ = failure->text;
        return "ERROR";
    }
    // A request that went through clears the kept failure, so ErrorDescription then asks the
    // server.
    callFailure_.clear();
    return reply;
}

std::string TServerLink::ErrorDescription()
{
    if (!callFailure_.empty())
        return callFailure_;
    // If asking the server for its description fails as well, the result is an empty text.
    return CallOr(std::string(), [&] { return ServerCalls::ErrorDescript(appServer_); });
}

// The comparison ignores case, so "error" and "Error" count too.
bool TServerLink::IsErrorReply(std::string_view reply) { return SameText(reply, "ERROR"); }

} // namespace zrv
