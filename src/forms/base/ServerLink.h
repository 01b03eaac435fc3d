#pragma once
// TServerLink: a module window's way to its application server. It points the window's socket
// connection at the first server of the client profile, makes the server object (on this
// computer for the address 127.0.0.1, over the socket otherwise), reads the user's rights from
// it and sends run requests. Failures are recorded in the message log; a failed connection
// names the address and port it tried.

#include "platform/Variant.h"

#include <string>
#include <string_view>

namespace zrv {

class TMessageLog;
class TSocketConnection;
struct TBaseSession;

class TServerLink {
public:
    // The session's user, database and module go with the rights question; the rights answer
    // sets the session's data limit.
    TServerLink(TBaseSession& session, TMessageLog& log);

    // The window's connection component (MainMidas); nothing is connected without one.
    TSocketConnection* Connection() const { return connection_; }
    void SetConnection(TSocketConnection* connection) { connection_ = connection; }

    // Disconnects and takes the address and port from the client profile. A problem recorded
    // without a dialog earlier (the message log's unshown codes) is shown now and makes it fail.
    bool SetUpConnection();
    // Makes the server object named by the connection's server name; false when that fails.
    bool ConnectServer();
    // Lets go of the server object and closes a socket connection.
    void Disconnect();

    const Variant& AppServer() const { return appServer_; }
    bool LocalServer() const { return localServer_; }

    // The rights answer of "GetPower" for the session's user and module; unassigned when the
    // call fails (recorded).
    Variant AskRights();
    // Reads a rights answer: the two right flags from the fourth field of its second element,
    // the data limit from its fifth element in the code page of its sixth.
    void ApplyRights(const Variant& answer);
    bool RightFlag7() const { return rightFlag7_; }
    bool RightFlag8() const { return rightFlag8_; }

    // Sends a run request ("Request"); the reply is the job identifier, or "ERROR" when the
    // server refused it or the call failed.
    std::string Request(const Variant& request);
    // Why the last request failed: the server's description, or the call's own failure.
    std::string ErrorDescription();
    static bool IsErrorReply(std::string_view reply);

private:
    void RecordConnectionFailure(const std::string& text);

    TBaseSession& session_;
    TMessageLog& log_;
    TSocketConnection* connection_ = nullptr;
    Variant appServer_;
    bool localServer_ = false;
    bool rightFlag7_ = false;
    bool rightFlag8_ = false;
    std::string callFailure_;
};

} // namespace zrv
