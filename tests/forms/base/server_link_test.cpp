// The server link without a window: the address from the client profile, the server object made
// in this process or reached over a socket, failures that name the address and port, the user's
// rights, and run requests with the server's refusals.

#include "BaseGeneTestSupport.h"
#include "support/Ports.h"
#include "support/TestCertificate.h"

#include "AppServerListener.h"
#include "forms/base/HostServices.h"
#include "forms/base/MessageLog.h"
#include "forms/base/ServerLink.h"
#include "platform/CodePage.h"
#include "platform/SystemInfo.h"

#include <filesystem>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zrv;
using namespace zrv::test;

namespace {

using Strings = std::vector<std::string>;

// The fixture sets the session's identity, names the report counter as the server object, and
// records shown texts instead of opening dialogs.
struct ServerLinkTest : ::testing::Test {
    void SetUp() override
    {
        // An empty profile is written before and after each test so one test's server settings
        // never reach the next.
        Installation::Get().WriteProfile("");
        session.UserID = "DS";
        session.CompanyID = "DEMO";
        session.DbName = "DEMO";
        session.ModuleID = "KVSR58";
        connection.SetServerName(TdmReportCounter::kProgId);
        link.SetConnection(&connection);
        log.SetPresenter([this](TMessageDialogRequest& r) {
            shown.push_back(r.Text);
            return mrOk;
        });
    }
    void TearDown() override { Installation::Get().WriteProfile(""); }

    // SetUpConnection must come before ConnectServer, and both must succeed.
    bool Connect() { return link.SetUpConnection() && link.ConnectServer(); }

    // A request the report counter accepts: a nine-item header and one condition.
    Variant GoodRequest() const
    {
        Variant header = Variant::Array(1, 9);
        const Variant items[] = { Variant("KVSR58"), Variant(9), Variant(1), Variant("DEMO"),
            Variant("DS"), Variant("DEMO"), Variant::FromDate(NowAsDate()),
            Variant("KVSR58S.Class1"), Variant("R") };
        for (int i = 0; i < 9; ++i)
            header[i + 1] = items[i];
        Variant labels = Variant::Array(1, 1);
        labels[1] = Variant::ArrayOf({ Variant("制表日期"), Variant("edPrintDate") });
        Variant values = Variant::Array(1, 1);
        values[1] = Variant("20240506");
        return Variant::ArrayOf({ header, labels, values });
    }

    TBaseSession session;
    THostServices host { session };
    TMessageLog log { session, host };
    TServerLink link { session, log };
    TSocketConnection connection { nullptr };
    Strings shown;
};

TEST_F(ServerLinkTest, TheLocalAddressMakesTheServerInThisProcess)
{
    ASSERT_TRUE(Connect()) << log.MessageTextLog();
    EXPECT_EQ(connection.Address(), "127.0.0.1");
    EXPECT_EQ(connection.Port(), 211);
    EXPECT_TRUE(link.LocalServer());
    EXPECT_EQ(link.AppServer().Type(), varDispatch);
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(log.MessageCodeLog(), "");

    // Disconnect empties AppServer.
    link.Disconnect();
    EXPECT_TRUE(link.AppServer().IsEmpty());
}

TEST_F(ServerLinkTest, AFailedConnectionNamesTheAddressAndPortItTried)
{
    const int port = ClosedPort();
    struct Case {
        const char* name;
        std::string profile;
        std::string where; // the address and port the log names
        std::string reason;
    };
    // The cases are a port nothing listens on, a computer name that is blank apart from " ; " and
    // so counts as no address, and an unknown server object at the default local address.
    const Case cases[] = {
        { "closed port",
            "[Server Information]\nComputerName=localhost\nServerPort=" + std::to_string(port)
                + "\n",
            "localhost:" + std::to_string(port), "Cannot connect" },
        { "nothing configured", "[Server Information]\nComputerName= ; \n", "(no address):211",
            "No application server address is configured" },
        { "unknown server object", "", "127.0.0.1:211", "Invalid class string: NoSuch.Server" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // Address and port are reset in each case so the previous profile's values do not carry
        // over.
        connection.SetAddress("");
        connection.SetPort(211);
        // Only the local case uses an unknown server name, so its failure comes from making the
        // object, not from the network.
        connection.SetServerName(
            c.where.starts_with("127") ? "NoSuch.Server" : TdmReportCounter::kProgId);
        Installation::Get().WriteProfile(c.profile);
        // Set-up still succeeds. The failure comes at ConnectServer and is logged as "E;-1" with
        // the text "application server at <address>:<port>: <reason>", and nothing is shown.
        ASSERT_TRUE(link.SetUpConnection());
        EXPECT_FALSE(link.ConnectServer());
        EXPECT_EQ(log.MessageCodeLog(), "E;-1; ");
        const std::string& text = log.MessageTextLog();
        EXPECT_NE(text.find("application server at " + c.where + ": "), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_TRUE(link.AppServer().IsEmpty());
        EXPECT_TRUE(shown.empty()) << "recorded, not shown";
    }
}

TEST_F(ServerLinkTest, OnlyProblemsNobodyWasToldOfStopTheSetUp)
{
    // A code that was shown does not stop the set-up, but a negative code nobody saw does, and it
    // is not shown again at that point.
    log.ShowMessageCode("E;000038"); // shown: no reason to stop
    EXPECT_TRUE(link.SetUpConnection());
    log.ShowMessageCode("I;-000004;J1");
    shown.clear();
    EXPECT_FALSE(link.SetUpConnection());
    EXPECT_EQ(shown.size(), 0u) << "the recorded code is shown again only when it is positive";

    // Without a connection component nothing is set up.
    TServerLink bare(session, log);
    EXPECT_FALSE(bare.SetUpConnection());
    EXPECT_FALSE(bare.ConnectServer());
}

TEST_F(ServerLinkTest, OverASocket)
{
    const std::string db = Installation::Get().ServerDatabase();
    // The listener makes a report counter only for the matching name and returns null for any
    // other.
    AppServerListener listener([db](const std::string& progId) -> DispatchPtr {
        if (!SameText(progId, TdmReportCounter::kProgId))
            return nullptr;
        return std::make_shared<TdmReportCounter>(db);
    });
    // Port 0 lets the listener pick a free port, which Start returns.
    const int port = listener.Start("127.0.0.1", 0);
    Installation::Get().UseServer("localhost", port);
    ASSERT_TRUE(Connect()) << log.MessageTextLog();
    // A socket connection means LocalServer is false.
    EXPECT_FALSE(link.LocalServer());
    const std::string job = link.Request(GoodRequest());
    EXPECT_FALSE(job.empty());
    EXPECT_FALSE(TServerLink::IsErrorReply(job)) << link.ErrorDescription();
    link.Disconnect();
    EXPECT_FALSE(connection.Connected());
}

TEST_F(ServerLinkTest, OverTlsWhenTheProfileSaysSo)
{
    // The process id keeps the certificate folder apart from other test runs.
    const std::string folder = ::testing::TempDir() + "server_link_tls_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    const auto cert = TestCertificate::Make(folder, "server");
    const std::string db = Installation::Get().ServerDatabase();
    AppServerListener listener(
        [db](const std::string&) -> DispatchPtr { return std::make_shared<TdmReportCounter>(db); });
    listener.SetTls({ cert.certFile, cert.keyFile, true });
    const int port = listener.Start("127.0.0.1", 0);
    const std::string server
        = "[Server Information]\nComputerName=localhost\nServerPort=" + std::to_string(port) + "\n";

    // With TLS on and the test certificate as the CA file, the connection is trusted and a request
    // succeeds.
    Installation::Get().WriteProfile(server + "TLS=1\nTLSCAFile=" + cert.certFile + "\n");
    ASSERT_TRUE(Connect()) << log.MessageTextLog();
    EXPECT_FALSE(TServerLink::IsErrorReply(link.Request(GoodRequest()))) << link.ErrorDescription();
    link.Disconnect();

    // The profile decides: without the CA file the certificate is not trusted, without TLS the
    // server refuses the plain connection; both say so in the log.
    for (const auto& [keys, reason] : { std::pair { "TLS=1\n", "is not trusted" },
             std::pair { "TLS=0\n", "takes TLS connections only" } }) {
        log.Clear();
        Installation::Get().WriteProfile(server + keys);
        ASSERT_TRUE(link.SetUpConnection());
        EXPECT_FALSE(link.ConnectServer());
        EXPECT_NE(log.MessageTextLog().find(reason), std::string::npos) << log.MessageTextLog();
    }
    std::filesystem::remove_all(folder);
}

TEST_F(ServerLinkTest, RightsOfTheUser)
{
    ASSERT_TRUE(Connect());
    // The answer is an array with the user at index 0 and the module at index 2.
    const Variant answer = link.AskRights();
    ASSERT_TRUE(answer.IsArray()) << answer.Debug();
    EXPECT_EQ(answer[0].ToString(), "DS");
    EXPECT_EQ(answer[2].ToString(), "KVSR58");
    link.ApplyRights(answer);

    struct Case {
        const char* rights;
        const char* limit;
        const char* codePage;
        bool flag7, flag8;
        std::u16string baseLimited;
    };
    // In the fourth comma field, the seventh character sets flag 7 and the eighth sets flag 8:
    // "YYYYYYNY" gives false and true, and seven characters leave flag 8 false. With no fourth
    // field both flags are false. The limit is copied into BaseLimited, and code pages such as
    // "437", "1e300" or "-5e12" do not change it here.
    const Case cases[] = {
        { "Y,Y,Y,YYYYYYYY", "部门='01'", "936", true, true, u"部门='01'" },
        { "Y,Y,Y,YYYYYYNY", "", "936", false, true, u"" },
        { "Y,Y,Y,YYYYYYY", "x", "", true, false, u"x" }, // a missing character counts as N
        { "Y,Y", "x", "437", false, false, u"x" },
        // Code pages no integer holds are no code page: the limit is read as it stands.
        { "Y,Y", "x", "1e300", false, false, u"x" },
        { "Y,Y", "x", "-5e12", false, false, u"x" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        link.ApplyRights(Variant::ArrayOf({ Variant("DS"), Variant::Wide(c.rights),
            Variant("KVSR58"), Variant("DEMO"), Variant(c.limit), Variant(c.codePage) }));
        EXPECT_EQ(link.RightFlag7(), c.flag7);
        EXPECT_EQ(link.RightFlag8(), c.flag8);
        EXPECT_EQ(session.BaseLimited, c.baseLimited) << "the validator is told this one";
    }
    // A two-dimensional array is not a rights list: the flags turn false and BaseLimited is
    // emptied.
    link.ApplyRights(Variant::Array2(0, 1, 0, 1)); // not a list: no rights
    EXPECT_FALSE(link.RightFlag7());
    EXPECT_EQ(session.BaseLimited, u"");

    // Without a server the question fails and says why in the log.
    link.Disconnect();
    log.Clear();
    // After Disconnect, AskRights returns empty and logs "E;-1".
    EXPECT_TRUE(link.AskRights().IsEmpty());
    EXPECT_EQ(log.MessageCodeLog(), "E;-1; ");
}

TEST_F(ServerLinkTest, RunRequestsAndRefusals)
{
    ASSERT_TRUE(Connect());
    const std::string job = link.Request(GoodRequest());
    EXPECT_FALSE(TServerLink::IsErrorReply(job)) << link.ErrorDescription();
    EXPECT_FALSE(job.empty());

    // The server refuses a malformed request and says why.
    EXPECT_TRUE(TServerLink::IsErrorReply(link.Request(Variant("not a request"))));
    EXPECT_EQ(link.ErrorDescription(), "请求不是一维数组");

    // A call that fails counts as the reply "ERROR"; the failure is the description.
    link.Disconnect();
    // With no server, Request returns "ERROR", and the description names the server object.
    // Nothing is logged.
    EXPECT_EQ(link.Request(GoodRequest()), "ERROR");
    EXPECT_NE(link.ErrorDescription().find("application server object"), std::string::npos);
    EXPECT_EQ(log.MessageCodeLog(), "") << "the caller says what the refusal means";

    // Only the whole word "ERROR" counts as an error reply, in any letter case; longer text, empty
    // text and other replies do not.
    for (const char* reply : { "ERROR", "error", "Error" })
        EXPECT_TRUE(TServerLink::IsErrorReply(reply)) << reply;
    for (const char* reply : { "ERRORS", "", "J1" })
        EXPECT_FALSE(TServerLink::IsErrorReply(reply)) << reply;
}

} // namespace
