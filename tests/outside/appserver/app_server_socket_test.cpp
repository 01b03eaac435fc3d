/*
 * Exercises the app server's socket protocol end to end over loopback. Most tests start an
 * in-process AppServerListener on a temporary database and connect SocketConnection clients to the
 * port that Start reports. Each client must be configured before Open, and its calls go through
 * the dispatch object from AppServer. The tests cover results, by-reference arguments, error
 * reporting, refusal of a class the server does not serve, concurrent clients, and a stop followed
 * by a restart on the same database. The last test runs the server program as a separate process
 * and stops it with SIGTERM.
 */
#include "AppServerListener.h"
#include "AppServerTestSupport.h"
#include "ReportCounterS.h"
#include "ReportStore.h"
#include "ServerProcess.h"
#include "SignedInConnection.h"

#include "platform/SocketConnection.h"
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include <unistd.h>

using namespace zrv;
using namespace std::chrono_literals;
using zrv::test::RunRequest;
using zrv::test::ServerProcess;
using zrv::test::TempDatabase;

namespace {

const char* const kProgId = "ReportCounterS.dmReportCounter";

// The lambda captures the path by value, so it stays valid after the argument is gone. Every prog
// id a client opens is passed to CreateServedObject together with that path.
AppServerListener::Factory Serving(const std::string& database)
{
    return [database](const std::string& progId) { return CreateServedObject(progId, database); };
}

// The second timeout value is callMs, which defaults to 10000. The stop test passes 2000 so that a
// stalled call would fail sooner.
void Configure(SocketConnection& c, int port, int callMs = 10000)
{
    c.SetAddress("127.0.0.1");
    c.SetPort(port);
    c.SetServerName(kProgId);
    c.SetTimeouts({ 2000, callMs });
}

// The name is the first element, and SchemeNames reads it back from column 0. "DS" and "KVSR58"
// are the same pair that SchemeNames loads, so the row saved here is the row found there.
Variant SavedScheme(const std::string& name)
{
    return Variant::ArrayOf({ Variant::Wide(name), Variant::Wide("DS"), Variant::Wide("20240506"),
        Variant::Wide("KVSR58"), Variant::Wide("ed07.text;"), Variant::Wide("USD\r\n"), false });
}

std::vector<std::string> SchemeNames(const DispatchPtr& app)
{
    // LoadTable must run first so that AS_GetRecords on "pvdConSave" returns the rows for
    // DS/KVSR58. Element 1 of the result holds the rows.
    app->Call("LoadTable", { Variant::ArrayOf({ Variant::Wide("DS"), Variant::Wide("KVSR58") }) });
    std::vector<std::string> names;
    const Variant records = app->Call("AS_GetRecords", { Variant("pvdConSave") });
    for (const Variant& row : records[1].Items())
        names.push_back(row[0].ToString());
    return names;
}

} // namespace

TEST(AppServerSocket, TheRemoteModuleAnswersOverLoopback)
{
    TempDatabase db;
    // The rights are stored before the server starts, and GetPower must return the same text as
    // element 1 of its result.
    ReportStore(db.Path()).SetRights("DS", "KVSR58", { "Y,Y,Y,YYYYYYYY", "" });
    AppServerListener server(Serving(db.Path()));
    // Port 0 lets the system choose a free port, and Start returns the port it actually bound.
    const int port = server.Start("127.0.0.1", 0);
    SocketConnection c;
    Configure(c, port);
    c.Open();
    DispatchPtr app = c.AppServer();

    const Variant request = RunRequest("DS");
    // Request answers with either a job id or the literal "ERROR", and in the error case the
    // reason is in ErrorDescript.
    const std::string job = app->Call("Request", { request }).ToString();
    ASSERT_NE(job, "ERROR") << app->Get("ErrorDescript").ToString();
    EXPECT_TRUE(ReportStore(db.Path()).Job(job)->request == request);
    EXPECT_EQ(app->Get("SQLType").ToInt(), 1);
    EXPECT_EQ(app->Call("GetPower",
                     { Variant::ArrayOf({ Variant::Wide("DEMODB"), Variant::Wide("DS"),
                         Variant::Wide("KVSR58"), Variant::Wide("") }) })[1]
                  .ToString(),
        "Y,Y,Y,YYYYYYYY");

    std::vector<Variant> status { Variant::Wide(job), Variant::Wide(""),
        Variant::FromDate(45419.5) };
    // CallRef passes the vector by reference. Element 0 must still hold the job after the call,
    // and the stored status becomes "D".
    app->CallRef("UpdateStatus1", status);
    EXPECT_EQ(status[0].ToString(), job);
    EXPECT_EQ(ReportStore(db.Path()).Job(job)->status, "D");

    // An empty answer means the insert succeeded. The non-ASCII name checks that wide text
    // survives the round trip.
    EXPECT_EQ(app->Call("InsertConTable", { SavedScheme("美元") }).ToString(), "");
    EXPECT_EQ(SchemeNames(app), std::vector<std::string> { "美元" });
    // A bare wide string is not a valid request, so the call gives "ERROR" with a description
    // rather than throwing.
    EXPECT_EQ(app->Call("Request", { Variant::Wide("x") }).ToString(), "ERROR");
    EXPECT_FALSE(app->Get("ErrorDescript").ToString().empty());
    // An unknown method throws AutomationError, but the connection stays usable, as the next check
    // shows.
    EXPECT_THROW(app->Call("NoSuchCall"), AutomationError);
    EXPECT_TRUE(c.Connected());

    SocketConnection other;
    Configure(other, port);
    // Only kProgId is served, so Open must throw, and the message must name the requested class.
    other.SetServerName("KVSR58S.Class1");
    try {
        other.Open();
        ADD_FAILURE() << "a class the server does not serve was created";
    } catch (const AutomationError& e) {
        EXPECT_NE(std::string(e.what()).find("does not serve KVSR58S.Class1"), std::string::npos)
            << e.what();
    }
}

TEST(AppServerSocket, ConcurrentClientsGetDistinctJobs)
{
    TempDatabase db;
    AppServerListener server(Serving(db.Path()));
    const int port = server.Start("127.0.0.1", 0);
    // Each thread writes only to its own slot, so no lock is needed. Four threads of 15 requests
    // each give 60 ids.
    std::vector<std::vector<std::string>> ids(4);
    std::vector<std::thread> clients;
    for (size_t k = 0; k < ids.size(); ++k)
        clients.emplace_back([&, k] {
            SocketConnection c;
            Configure(c, port);
            c.Open();
            for (int i = 0; i < 15; ++i) {
                std::string id = c.AppServer()
                                     ->Call("Request", { RunRequest("U" + std::to_string(k), 5) })
                                     .ToString();
                if (id == "ERROR") // the reason, in place of the job id
                    id += ": " + c.AppServer()->Get("ErrorDescript").ToString();
                ids[k].push_back(id);
            }
        });
    for (auto& t : clients)
        t.join();
    std::set<std::string> distinct;
    for (const auto& list : ids)
        for (const auto& id : list) {
            // rfind with position 0 only matches at the start, so this fails for any id that
            // begins with "ERROR".
            EXPECT_NE(id.rfind("ERROR", 0), 0u) << id;
            distinct.insert(id);
        }
    // 60 distinct ids and 60 stored jobs show that no request collided or was lost.
    EXPECT_EQ(distinct.size(), 60u);
    EXPECT_EQ(ReportStore(db.Path()).JobIds().size(), 60u);
}

TEST(AppServerSocket, StoppingEndsConnectionsAndARestartKeepsTheData)
{
    TempDatabase db;
    std::string job;
    // The connection is declared outside the block so that it outlives the first listener.
    SocketConnection c;
    {
        AppServerListener server(Serving(db.Path()));
        Configure(c, server.Start("127.0.0.1", 0), 2000);
        c.Open();
        job = c.AppServer()->Call("Request", { RunRequest("DS") }).ToString();
        c.AppServer()->Call("InsertConTable", { SavedScheme("常用") });
        EXPECT_EQ(server.ActiveConnections(), 1);
        server.Stop(); // with the client still connected: it does not wait for the client
        EXPECT_EQ(server.ActiveConnections(), 0);
    }
    // The next call finds the connection gone: it fails at once, not by waiting out its time.
    try {
        c.AppServer()->Call("Request", { RunRequest("DS") });
        ADD_FAILURE() << "the call reached a stopped server";
    } catch (const AutomationError& e) {
        // The message must not be the timeout text, so the client has to notice the closed socket
        // rather than wait out its 2000 ms.
        EXPECT_EQ(std::string(e.what()).find("no answer within"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(c.Connected());

    AppServerListener restarted(Serving(db.Path()));
    // The same connection object is reconfigured to the new port and reopened after it was
    // dropped.
    Configure(c, restarted.Start("127.0.0.1", 0));
    c.Open();
    EXPECT_EQ(SchemeNames(c.AppServer()), std::vector<std::string> { "常用" });
    // The restarted listener uses the same database file, so the scheme and exactly the one job
    // made before the stop are still there.
    EXPECT_EQ(ReportStore(db.Path()).JobIds(), std::vector<std::string> { job });
}

TEST(AppServerSocket, TheServerProgramServesUntilItIsToldToStop)
{
    TempDatabase db;
    zrv::test::AddUsers(db.Path(), { "DS" });
    ServerProcess server(db.Path(), { "--set", "SQLType=7" });
    {
        SocketConnection c;
        zrv::test::OpenSignedIn(c, server.Port(), "DS");
        EXPECT_EQ(c.AppServer()->Get("SQLType").ToInt(), 7);
        EXPECT_NE(c.AppServer()->Call("Request", { RunRequest("DS") }).ToString(), "ERROR");
    }
    EXPECT_TRUE(server.Stop()) << "the server stops on SIGTERM";
    // The block above closed the client before Stop. The job written by the other process is read
    // directly from the database file.
    EXPECT_EQ(ReportStore(db.Path()).JobIds().size(), 1u);
}
