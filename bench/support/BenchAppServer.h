#pragma once
// The application server as the benchmarks meet it: a database in a scratch folder of the
// program, and the report counter's remote module either in-process (the object the window
// makes when the server address is 127.0.0.1) or over a socket on loopback. Each lives for one
// benchmark; the folder goes with the program.

#include "AppServerListener.h"
#include "ReportCounterS.h"

#include "platform/Automation.h"
#include "platform/SocketConnection.h"
#include "platform/SystemInfo.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace zrv::bench {

inline constexpr const char* kReportCounterProgId = "ReportCounterS.dmReportCounter";

// The server's database, "appserver.db" in a folder named after the program and its process.
inline const std::string& ServerDatabase()
{
    struct Scratch {
        std::string folder = TempFolder() + "bench_appserver_" + std::to_string(::getpid());
        std::string database = folder + "/appserver.db";
        Scratch() { std::filesystem::create_directories(folder); }
        ~Scratch()
        {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    };
    static Scratch scratch;
    return scratch.database;
}

// The remote module made in this process by name, as the window makes it.
class InProcessServer {
public:
    InProcessServer()
    {
        RegisterReportCounterS(ServerDatabase());
        object_ = CreateObject(kReportCounterProgId);
    }
    ~InProcessServer()
    {
        object_.reset();
        UnregisterReportCounterS();
    }
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;

    const DispatchPtr& AppServer() const { return object_; }

private:
    DispatchPtr object_;
};

// The socket server on a free loopback port and a connection to its remote module.
class LoopbackServer {
public:
    LoopbackServer()
        : server_([db = ServerDatabase()](
                      const std::string& progId) { return CreateServedObject(progId, db); })
    {
        connection_.SetAddress("127.0.0.1");
        connection_.SetPort(server_.Start("127.0.0.1", 0));
        connection_.SetServerName(kReportCounterProgId);
        connection_.Open();
    }
    ~LoopbackServer()
    {
        connection_.Close();
        server_.Stop();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    DispatchPtr AppServer() { return connection_.AppServer(); }

private:
    AppServerListener server_;
    SocketConnection connection_;
};

} // namespace zrv::bench
