// The socket protocol over TLS: the server program with a certificate made for the test, clients
// that trust it or not, plain clients of a server that takes TLS only, and handshakes that never
// finish.

#include "AppServerListener.h"
#include "AppServerTestSupport.h"
#include "ReportCounterS.h"
#include "ReportStore.h"
#include "ClientSignIn.h"
#include "LoggedServer.h"
#include "ServerProcess.h"
#include "SignedInConnection.h"

#include "platform/SocketConnection.h"
#include "support/LanguageInstallation.h"
#include "support/TestCertificate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zrv;
using namespace std::chrono_literals;
using zrv::test::RunRequest;
using zrv::test::ServerProcess;
using zrv::test::LoggedServer;
using zrv::test::TempDatabase;
using zrv::test::AddUsers;
using zrv::test::PasswordOf;
using zrv::test::TestCertificate;

namespace {

const char* const kProgId = "ReportCounterS.dmReportCounter";

// Returns c so that a call can chain straight into Open or OpenFailure. The third timeout value is
// the handshake limit: setting it to 300 makes Open report "within 300 ms".
SocketConnection& Configure(SocketConnection& c, int port, const std::string& caFile,
    bool tls = true, const std::string& host = "127.0.0.1")
{
    c.SetAddress(host);
    c.SetPort(port);
    c.SetServerName(kProgId);
    c.SetTimeouts({ 2000, 10000, 2000 });
    c.SetTls({ tls, caFile });
    return c;
}

// The text Open fails with; empty when it succeeds.
std::string OpenFailure(SocketConnection& c)
{
    // Only AutomationError is caught. Any other exception propagates and fails the test.
    try {
        c.Open();
    } catch (const AutomationError& e) {
        return e.what();
    }
    return {};
}

// A connection that sends raw bytes and waits, bounded, for the server to end it.
class RawSocket {
public:
    explicit RawSocket(int port)
    {
        // Failures of socket or connect do not throw. connected_ records the result, and the test
        // asserts on it.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        // This 10-second receive limit bounds ClosedByServer: if the server never closes, recv
        // fails and the method returns false instead of hanging.
        const timeval limit { 10, 0 };
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~RawSocket() { ::close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const std::string& bytes) const
    {
        // MSG_NOSIGNAL makes a send to a closed peer return an error rather than raise SIGPIPE in
        // the test process. The ASSERT only returns from Send.
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
    }
    // True once the server has closed the connection (within the receive limit).
    bool ClosedByServer() const
    {
        char buf[512];
        for (;;) {
            // Any bytes the server sends are discarded, and the loop keeps reading until end of
            // stream or an error.
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // Both an orderly close (0 bytes) and a reset count as the server ending the
            // connection.
            if (n == 0 || (n < 0 && errno == ECONNRESET))
                return true;
            // Any other error, including the receive timeout, means the connection was not closed
            // by the server.
            if (n < 0)
                return false;
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

} // namespace

TEST(AppServerTls, TheServerProgramServesTlsClientsAndTellsPlainOnesItTakesTlsOnly)
{
    TempDatabase db;
    const auto cert = TestCertificate::Make(db.Folder(), "server");
    AddUsers(db.Path(), { "DS" });
    // With "--require-tls" the server program refuses plain clients. The certificate and key are
    // those made for this test.
    ServerProcess server(db.Path(),
        { "--no-jobs", "--tls-cert", cert.certFile, "--tls-key", cert.keyFile, "--require-tls" });

    // Signed in over TLS, the password never crossing the wire in the clear.
    SocketConnection secure;
    Configure(secure, server.Port(), cert.certFile).Open();
    // The password is sent only after the TLS handshake, on the secure connection.
    secure.AppServer()->Call("SignIn", { Variant::Wide("DS"), Variant::Wide(PasswordOf("DS")) });
    const std::string job = secure.AppServer()->Call("Request", { RunRequest("DS") }).ToString();
    ASSERT_NE(job, "ERROR") << secure.AppServer()->Get("ErrorDescript").ToString();
    EXPECT_TRUE(ReportStore(db.Path()).Job(job));
    EXPECT_EQ(secure.AppServer()->Get("SQLType").ToInt(), 1);

    // A plain client is answered, not left waiting, and the secure one goes on.
    SocketConnection plain;
    // The refusal must come back within 2 s, well under the 10000 ms call limit, so the plain
    // client is told rather than timed out.
    const auto started = std::chrono::steady_clock::now();
    const std::string refused = OpenFailure(Configure(plain, server.Port(), "", false));
    EXPECT_NE(refused.find("takes TLS connections only"), std::string::npos) << refused;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_FALSE(plain.Connected());
    // The secure connection still answers after the plain one was refused.
    EXPECT_EQ(secure.AppServer()->Get("SQLType").ToInt(), 1);

    EXPECT_TRUE(server.Stop());
    // The lines are gathered after Stop, so they include everything the process logged before it
    // ended.
    std::string log;
    for (const auto& line : server.Lines())
        log += line + "\n";
    EXPECT_NE(log.find("TLSv1.3"), std::string::npos) << log;
    EXPECT_NE(log.find("plain clients are refused"), std::string::npos) << log;
    EXPECT_NE(log.find("ended: a plain connection to a server that takes TLS connections only"),
        std::string::npos)
        << log;
}

TEST(AppServerTls, ClientsRefuseServersTheyCannotTrustAndSayWhy)
{
    TempDatabase db;
    const auto cert = TestCertificate::Make(db.Folder(), "server");
    const auto stranger = TestCertificate::Make(db.Folder(), "stranger");
    const auto elsewhere = TestCertificate::Make(db.Folder(), "elsewhere", "DNS:elsewhere.test");
    struct Case {
        const char* what;
        TestCertificate served;
        std::string caFile;
        std::string host;
        const char* failure; // empty: served
    };
    // The "by name" case connects to localhost, so the test certificate must be valid for both the
    // loopback address and that name. An empty caFile with an untrusted test certificate must give
    // "is not trusted".
    const Case cases[] = {
        { "trusted, by address", cert, cert.certFile, "127.0.0.1", "" },
        { "trusted, by name", cert, cert.certFile, "localhost", "" },
        { "another authority", cert, stranger.certFile, "127.0.0.1", "is not trusted" },
        { "the system's authorities", cert, "", "127.0.0.1", "is not trusted" },
        { "made out for another host", elsewhere, elsewhere.certFile, "127.0.0.1",
            "is not made out for \"127.0.0.1\"" },
        { "an unreadable CA file", cert, db.Folder() + "/missing.crt", "127.0.0.1",
            "cannot read the CA file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh logged server, so that case's certificate and key are set before
        // Start.
        LoggedServer logged(db.Path());
        logged.server.SetTls({ c.served.certFile, c.served.keyFile, true });
        const int port = logged.server.Start("127.0.0.1", 0);
        SocketConnection client;
        const std::string failure = OpenFailure(Configure(client, port, c.caFile, true, c.host));
        // Reading the first character distinguishes an empty failure text (the connection must
        // succeed) from an expected message.
        if (*c.failure) {
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
            EXPECT_FALSE(client.Connected());
        } else {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(client.AppServer()->Get("SQLType").ToInt(), 1);
        }
    }
}

TEST(AppServerTls, ATlsClientOfAPlainOrSilentServerIsToldSoAndBadServerFilesStopTheStart)
{
    TempDatabase db;
    const auto cert = TestCertificate::Make(db.Folder(), "server");
    const auto stranger = TestCertificate::Make(db.Folder(), "stranger");
    LoggedServer logged(db.Path());
    // No SetTls call is made, so this server has no certificate, and a TLS client must be told
    // that the server may not take TLS.
    const int port = logged.server.Start("127.0.0.1", 0);
    SocketConnection client;
    const std::string failure = OpenFailure(Configure(client, port, cert.certFile));
    EXPECT_NE(failure.find("may not take TLS connections"), std::string::npos) << failure;
    // The test waits until the server has dropped the connection, so that its log line exists
    // before the log is read.
    logged.server.WaitForActiveConnections(0);
    EXPECT_NE(logged.Log().find("a TLS client connected, but this server has no certificate"),
        std::string::npos)
        << logged.Log();

    // A port that takes the connection and never answers the handshake: the client gives up
    // when its handshake time is over.
    const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The socket binds to port 0 on loopback, and getsockname reads back the chosen port. The
    // socket listens but never accepts or replies, so the client's handshake is left unanswered.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
    SocketConnection waiting;
    Configure(waiting, ntohs(address.sin_port), cert.certFile);
    // Only the handshake limit is lowered, to 300 ms, and the failure text must quote that figure.
    waiting.SetTimeouts({ 2000, 10000, 300 });
    const std::string timedOut = OpenFailure(waiting);
    EXPECT_NE(timedOut.find("the TLS handshake did not finish within 300 ms"), std::string::npos)
        << timedOut;
    ::close(silent);

    // A key of another certificate, or files that are not there, are named at the start.
    const std::pair<TListenerTls, const char*> wrong[] = {
        { { cert.certFile, stranger.keyFile, false }, "does not belong to the certificate" },
        { { db.Folder() + "/none.crt", cert.keyFile, false }, "Cannot use the certificate" },
        { { cert.certFile, "", false }, "needs its private key" },
    };
    for (const auto& [tls, text] : wrong) {
        // The factory returns nullptr because Start must throw before any client connects. Start
        // reports bad certificate or key files with std::runtime_error, not AutomationError.
        AppServerListener server([](const std::string&) { return nullptr; });
        server.SetTls(tls);
        try {
            server.Start("127.0.0.1", 0);
            ADD_FAILURE() << "started with " << tls.certFile << " and " << tls.keyFile;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    }
}

TEST(AppServerTls, StalledAndGarbledHandshakesAreClosedWithinTheLimitAndOthersStillServed)
{
    TempDatabase db;
    const auto cert = TestCertificate::Make(db.Folder(), "server");
    LoggedServer logged(db.Path());
    TListenerLimits limits;
    // The server allows a handshake 300 ms. The 3 s bound checked below sits between that limit
    // and RawSocket's 10 s receive limit.
    limits.handshakeTime = 300ms;
    logged.server.SetLimits(limits);
    logged.server.SetTls({ cert.certFile, cert.keyFile, false });
    const int port = logged.server.Start("127.0.0.1", 0);

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // "\x16" is the TLS handshake record type. The second case is a full 5-byte record header
    // (type 0x16, version 3.1, length 8) followed by exactly 8 bytes that form no handshake
    // message, so it fails at once rather than stalling.
    const Case cases[] = {
        { "one byte of a handshake, then nothing", "\x16",
            "did not complete its TLS handshake within" },
        { "a handshake record of garbage", std::string("\x16\x03\x01\x00\x08", 5) + "garbage!",
            "TLS handshake failed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawSocket raw(port);
        ASSERT_TRUE(raw.Connected());
        raw.Send(c.bytes);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(raw.ClosedByServer());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
        // The test waits for the server to drop the connection before reading the log, so that the
        // reason for that connection has been written.
        logged.server.WaitForActiveConnections(0);
        EXPECT_NE(logged.Log().find(c.reason), std::string::npos) << logged.Log();
    }

    // Without --require-tls one port serves both kinds of client.
    SocketConnection secure, plain;
    Configure(secure, port, cert.certFile).Open();
    Configure(plain, port, "", false).Open();
    // Both clients are opened after the two bad handshakes, so the listener must still serve both
    // kinds of client.
    EXPECT_EQ(secure.AppServer()->Get("SQLType").ToInt(), 1);
    EXPECT_EQ(plain.AppServer()->Get("SQLType").ToInt(), 1);
}

TEST(AppServerTls, TheShellSignsInOverTheConnectionItsProfileNames)
{
    TempDatabase db;
    const auto cert = TestCertificate::Make(db.Folder(), "server");
    AddUsers(db.Path(), { "DS" });
    ServerProcess server(db.Path(),
        { "--no-jobs", "--tls-cert", cert.certFile, "--tls-key", cert.keyFile, "--require-tls" });
    // The installation uses code page 936, and the profile below sets the same code page for both
    // the UI and the database.
    test::TLanguageInstallation installation("936");
    // The profile names localhost and the server's port, and each case appends its own TLS keys.
    const std::string profile = "[CodePage]\nUICodePage=936\nDBCodePage=936\n"
                                "[Server Information]\nComputerName=localhost\nServerPort="
        + std::to_string(server.Port()) + "\n";
    struct Case {
        std::string keys;
        const char* refusal; // nullptr: signed in
    };
    const Case cases[] = {
        { "TLS=1\nTLSCAFile=" + cert.certFile + "\n", nullptr },
        { "TLS=0\n", "takes TLS connections only" },
        { "TLS=1\n", "is not trusted" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The file is truncated and rewritten for each case, so no TLS keys carry over between
        // cases. SignInWithProfile reads it from the installation's client folder.
        std::ofstream(installation.Client() / "OrvaneC.ini") << profile << c.keys;
        const TClientSignIn signedIn = SignInWithProfile("DS", PasswordOf("DS"));
        if (!c.refusal) {
            EXPECT_TRUE(signedIn.ok) << signedIn.message;
            EXPECT_FALSE(signedIn.ticket.empty());
        } else {
            EXPECT_FALSE(signedIn.ok);
            EXPECT_NE(signedIn.message.find(c.refusal), std::string::npos) << signedIn.message;
        }
    }
    // A wrong password is told as it is, without the name of the server's call.
    std::ofstream(installation.Client() / "OrvaneC.ini") << profile << cases[0].keys;
    const TClientSignIn wrong = SignInWithProfile("DS", "not-the-password");
    EXPECT_FALSE(wrong.ok);
    // rfind at position 0 requires the message to begin with the expected text.
    EXPECT_EQ(wrong.message.rfind("用户名或密码错误", 0), 0u) << wrong.message;
}
