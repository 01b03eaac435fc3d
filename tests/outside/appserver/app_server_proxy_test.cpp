// A TCP proxy in front of the server names each client in a PROXY line. The server believes the
// line only from the proxies it was given: their clients are then logged, audited and slowed by
// their own address; anyone else's first bytes are a frame as ever, so no client names itself.

#include "AppServerTestSupport.h"
#include "LoggedServer.h"
#include "ProxyHeader.h"
#include "RawClient.h"
#include "ReportStore.h"
#include "SignedInConnection.h"

#include <gtest/gtest.h>

using namespace zrv;
using namespace zrv::test;

namespace {

const char* const kProgId = "ReportCounterS.dmReportCounter";

// Each case gives whether Parse accepts the line and, if it does, whether the client is known and
// which source address and port it yields. The source is the first address and port, so the TCP4
// case yields port 40312, not 5211. An UNKNOWN line is valid but not known, even with addresses
// after it, and yields an empty address and port 0. Refused lines include a bare LF ending, a
// missing field, a double space, an address of the other family, a port out of range, signed or
// with a leading zero, a scoped IPv6 address, lowercase PROXY, a binary frame and empty input.
TEST(ProxyHeader, ReadsWhatAProxySendsAndRefusesTheRest)
{
    struct Case {
        const char* line;
        bool valid;
        bool known;
        const char* address;
        int port;
    } cases[] = {
        { "PROXY TCP4 203.0.113.7 10.0.0.5 40312 5211\r\n", true, true, "203.0.113.7", 40312 },
        { "PROXY TCP6 2001:db8::7 2001:db8::5 1 65535\r\n", true, true, "2001:db8::7", 1 },
        { "PROXY UNKNOWN\r\n", true, false, "", 0 },
        { "PROXY UNKNOWN ffff:f::1 ffff:f::2 1 2\r\n", true, false, "", 0 },
        { "PROXY TCP4 203.0.113.7 10.0.0.5 40312 5211\n", false, false, "", 0 },
        { "PROXY TCP4 203.0.113.7 10.0.0.5 40312\r\n", false, false, "", 0 },
        { "PROXY TCP4 203.0.113.7  10.0.0.5 40312 5211\r\n", false, false, "", 0 },
        { "PROXY TCP4 2001:db8::7 10.0.0.5 40312 5211\r\n", false, false, "", 0 },
        { "PROXY TCP6 203.0.113.7 2001:db8::5 40312 5211\r\n", false, false, "", 0 },
        { "PROXY TCP4 999.0.113.7 10.0.0.5 40312 5211\r\n", false, false, "", 0 },
        { "PROXY TCP4 203.0.113.7 10.0.0.5 65536 5211\r\n", false, false, "", 0 },
        { "PROXY TCP4 203.0.113.7 10.0.0.5 -1 5211\r\n", false, false, "", 0 },
        { "PROXY TCP4 203.0.113.7 10.0.0.5 0400 5211\r\n", false, false, "", 0 },
        { "PROXY TCP6 fe80::1%eth0 fe80::2 1 2\r\n", false, false, "", 0 },
        { "proxy TCP4 203.0.113.7 10.0.0.5 40312 5211\r\n", false, false, "", 0 },
        { "ZRVW\x01\x02\x00\x00", false, false, "", 0 },
        { "", false, false, "", 0 },
    };
    // Any refused line must come with a non-empty error. The fields are compared only for lines
    // that are accepted.
    for (const auto& c : cases) {
        std::string error;
        const auto header = ProxyHeader::Parse(c.line, error);
        ASSERT_EQ(header.has_value(), c.valid) << c.line;
        if (!header) {
            EXPECT_FALSE(error.empty()) << c.line;
            continue;
        }
        EXPECT_EQ(header->known, c.known) << c.line;
        EXPECT_EQ(header->address, c.address) << c.line;
        EXPECT_EQ(header->port, c.port) << c.line;
    }
    // A well-formed line padded with 80 spaces before its CRLF is refused as a whole, so length is
    // checked as well as form.
    std::string error;
    EXPECT_FALSE(ProxyHeader::Parse(
        "PROXY TCP4 203.0.113.7 10.0.0.5 40312 5211" + std::string(80, ' ') + "\r\n", error));
}

// The loopback address is the only trusted proxy, so the raw client, which connects from loopback,
// counts as a proxy. Its first bytes must then be a PROXY line.
TEST(AppServerProxy, AListedProxyNamesItsClientsAndNobodyElseCan)
{
    TempDatabase db;
    AddUsers(db.Path(), { "DS" });
    LoggedServer logged(db.Path(), LoggedServer::WithCallers {});
    logged.server.SetTrustedProxies({ "127.0.0.1" });
    const int port = logged.server.Start("127.0.0.1", 0);

    // Through the proxy: the client's address stands for the connection, down to the sign-in
    // delay and the audit trail.
    RawClient client(port);
    ASSERT_TRUE(client.Connected());
    // The header goes before the first frame. After it, CreateFrame opens the object just as it
    // would on a plain connection.
    client.Send("PROXY TCP4 203.0.113.7 127.0.0.1 40000 5211\r\n");
    client.Send(EncodeFrame(CreateFrame { 1, kProgId }));
    auto answer = client.Answer();
    ASSERT_TRUE(answer && answer->ok) << logged.Log();
    // The password is wrong on purpose, so that a failure row and an audit row get written. The
    // test can then see which address they were keyed by.
    client.Send(EncodeFrame(CallFrame { 2, 1, "SignIn", InvokeKind::Method,
        { Variant::Wide("DS"), Variant::Wide("not the password") } }));
    answer = client.Answer();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(logged.Logged("connection from 203.0.113.7:40000 through the proxy 127.0.0.1:"))
        << logged.Log();
    {
        // Failures are kept per user and address. One is counted under the address named in the
        // line and none under the proxy's own address, and the audit trail's last row names the
        // client too.
        ReportStore store(db.Path());
        EXPECT_EQ(store.SignInFailures("DS", "203.0.113.7").failures, 1);
        EXPECT_EQ(store.SignInFailures("DS", "127.0.0.1").failures, 0);
        const auto trail = store.AuditTrail();
        ASSERT_FALSE(trail.empty());
        EXPECT_EQ(trail.back().peer, "203.0.113.7");
    }

    // From the proxy's address, a bad line or none at all ends the connection.
    const std::pair<std::string, std::string> refused[] = {
        { "PROXY TCP4 203.0.113.777 127.0.0.1 40000 5211\r\n", "the proxy's header is malformed" },
        { EncodeFrame(CreateFrame { 1, kProgId }), "the proxy sent no PROXY header" },
    };
    // Each case uses a new connection from the trusted address. A malformed line, or a frame with
    // no line before it, ends the connection with no answer and puts the given reason in the log.
    for (const auto& [bytes, reason] : refused) {
        RawClient other(port);
        other.Send(bytes);
        EXPECT_FALSE(other.Answer());
        EXPECT_TRUE(logged.Logged(reason)) << logged.Log();
    }
}

// Here the trusted proxy is some other address, so the loopback client's PROXY line is read as a
// frame and the connection ends. The log names the real peer and never the address the line
// claimed.
TEST(AppServerProxy, ALineFromAnAddressNotListedIsNoHeader)
{
    TempDatabase db;
    LoggedServer logged(db.Path(), LoggedServer::WithCallers {});
    logged.server.SetTrustedProxies({ "192.0.2.1" });
    const int port = logged.server.Start("127.0.0.1", 0);
    RawClient client(port);
    client.Send("PROXY TCP4 203.0.113.7 127.0.0.1 40000 5211\r\n");
    EXPECT_FALSE(client.Answer());
    EXPECT_TRUE(logged.Logged("connection from 127.0.0.1:")) << logged.Log();
    EXPECT_FALSE(logged.Logged("203.0.113.7"));
    // A trusted proxy must be given as an address. A host name is refused with invalid_argument.
    EXPECT_THROW(logged.server.SetTrustedProxies({ "proxy.example" }), std::invalid_argument);
}

} // namespace
