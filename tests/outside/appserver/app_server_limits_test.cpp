// The socket server against clients that misbehave: frames that announce more than they send,
// broken and garbled frames (each ends its connection with a reason in the log), and more
// clients than the server serves at once. The limits that bind a client while it sends are
// checked over TLS as well.

#include "AppServerListener.h"
#include "AppServerTestSupport.h"
#include "LoggedServer.h"
#include "RawClient.h"
#include "ReportCounterS.h"
#include "ServerProcess.h"

#include "platform/SocketConnection.h"
#include "platform/TlsClientSession.h"
#include "platform/VariantStream.h"
#include "support/TestCertificate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <latch>
#include <mutex>
#include <optional>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zrv;
using namespace std::chrono_literals;
using zrv::test::LoggedServer;
using zrv::test::RawClient;
using zrv::test::TempDatabase;

namespace {

const char* const kProgId = "ReportCounterS.dmReportCounter";

// A valid frame header announcing `size` payload bytes of a call.
std::string HeaderAnnouncing(uint32_t size)
{
    std::string h = EncodeFrame(CallFrame {}).substr(0, kFrameHeaderSize);
    for (int i = 0; i < 4; ++i)
        h[8 + i] = static_cast<char>((size >> (24 - 8 * i)) & 0xff);
    return h;
}

// A figure of /proc/<pid>/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(const std::string& field, const std::string& pid = "self")
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

long ResidentKiB() { return StatusKiB("VmRSS"); }

void Configure(SocketConnection& c, int port, int callMs = 5000)
{
    c.SetAddress("127.0.0.1");
    c.SetPort(port);
    c.SetServerName(kProgId);
    c.SetTimeouts({ 2000, callMs });
}

// The same limits for plain clients and (parameter true) for TLS ones.
class AppServerLimitsOver : public ::testing::TestWithParam<bool> {
protected:
    // Gives the server a certificate when the test runs over TLS; the clients' CA file, or empty.
    std::string Secure(AppServerListener& server, const TempDatabase& db)
    {
        if (!GetParam())
            return {};
        const auto cert = test::TestCertificate::Make(db.Folder(), "server");
        server.SetTls({ cert.certFile, cert.keyFile, true });
        return cert.certFile;
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Transport, AppServerLimitsOver, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? "Tls" : "Plain"; });

TEST(AppServerLimits, AnnouncedFramesCostOnlyTheBytesThatArrive)
{
    TempDatabase db;
    LoggedServer logged(db.Path());
    const int port = logged.server.Start("127.0.0.1", 0);
    const long before = ResidentKiB();
    {
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int i = 0; i < 40; ++i) {
            clients.push_back(std::make_unique<RawClient>(port));
            ASSERT_TRUE(clients.back()->Connected());
            clients.back()->Send(HeaderAnnouncing((16u << 20) - 1) + "0123456789");
        }
        logged.server.WaitForActiveConnections(40);
        std::this_thread::sleep_for(300ms); // every server thread has read what it was sent
        // 40 announced frames of 16 MiB would be 640 MiB if reserved at once.
        EXPECT_LT(ResidentKiB() - before, 64 * 1024) << "resident KiB before: " << before;
    }
    logged.server.WaitForActiveConnections(0);
    EXPECT_TRUE(logged.Logged("the client closed the connection in the middle of a frame"))
        << logged.Log();

    // The server still serves.
    SocketConnection c;
    Configure(c, port);
    c.Open();
    EXPECT_EQ(c.AppServer()->Get("SQLType").ToInt(), 1);
}

TEST_P(AppServerLimitsOver, EachBrokenConnectionEndsWithItsReason)
{
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        { "nothing sent", "", "closed by the client" },
        { "half a header", HeaderAnnouncing(100).substr(0, 5),
            "the client closed the connection in the middle of a frame" },
        { "wrong magic", "HTTP/1.1 200", "malformed frame: " },
        { "a frame beyond the limit", HeaderAnnouncing((16u << 20) + 1), "malformed frame: " },
        { "a payload that is not a call", HeaderAnnouncing(1) + "\xc0", "malformed frame: " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDatabase db;
        LoggedServer logged(db.Path());
        const std::string caFile = Secure(logged.server, db);
        const int port = logged.server.Start("127.0.0.1", 0);
        {
            RawClient client(port, caFile);
            ASSERT_TRUE(client.Connected());
            if (!c.bytes.empty())
                client.Send(c.bytes);
        }
        EXPECT_TRUE(logged.Logged(std::string("ended: ") + c.reason)) << logged.Log();
    }
}

TEST(AppServerLimits, AFullServerMakesNewClientsWaitAndShedsLongIdleOnes)
{
    TempDatabase db;
    LoggedServer logged(db.Path());
    logged.server.SetMaxConnections(2);
    logged.server.SetIdleLimit(std::chrono::hours(1));
    const int port = logged.server.Start("127.0.0.1", 0);

    auto first = std::make_unique<SocketConnection>();
    SocketConnection second;
    Configure(*first, port);
    Configure(second, port);
    first->Open();
    second.Open();

    // A third client is queued: its connection is accepted by the system, not served.
    auto third = std::async(std::launch::async, [port] {
        SocketConnection c;
        Configure(c, port);
        c.Open();
        return c.AppServer()->Get("SQLType").ToInt();
    });
    EXPECT_EQ(third.wait_for(300ms), std::future_status::timeout);
    first.reset(); // one ends: the waiting client is served
    ASSERT_EQ(third.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(third.get(), 1);
    EXPECT_EQ(second.AppServer()->Get("SQLType").ToInt(), 1) << "a busy-enough client is kept";

    // With a short idle limit the longest-idle connection makes room.
    logged.server.SetIdleLimit(0ms);
    SocketConnection fourth, fifth;
    Configure(fourth, port);
    Configure(fifth, port);
    fourth.Open();
    fifth.Open();
    EXPECT_EQ(fifth.AppServer()->Get("SQLType").ToInt(), 1);
    EXPECT_TRUE(logged.Logged("closed while idle to make room for another client")) << logged.Log();
}

TEST_P(AppServerLimitsOver, ObjectsRatesAndFrameMemoryAreBoundedPerClientAndInAll)
{
    TempDatabase db;
    LoggedServer logged(db.Path());
    TListenerLimits limits;
    limits.maxObjects = 3;
    limits.minRate = 4096;
    limits.rateGrace = 200ms;
    limits.frameBudget = 3 << 20;
    limits.budgetWait = 300ms;
    logged.server.SetLimits(limits);
    const std::string caFile = Secure(logged.server, db);
    const int port = logged.server.Start("127.0.0.1", 0);

    // A connection holds at most three objects; releasing one makes room.
    RawClient creator(port, caFile);
    ASSERT_TRUE(creator.Connected());
    for (uint32_t id = 1; id <= 4; ++id)
        creator.Send(EncodeFrame(CreateFrame { id, kProgId }));
    for (uint32_t id = 1; id <= 4; ++id) {
        const auto a = creator.Answer();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->callId, id);
        EXPECT_EQ(a->ok, id <= 3) << a->error;
    }
    creator.Send(EncodeFrame(ReleaseFrame { 2 }) + EncodeFrame(CreateFrame { 5, kProgId }));
    EXPECT_TRUE(creator.Answer()->ok);

    // A frame trickling in below the rate loses its connection once the grace time is over.
    {
        RawClient trickler(port, caFile);
        trickler.Send(HeaderAnnouncing(1000) + "x");
        EXPECT_FALSE(trickler.Answer());
        EXPECT_TRUE(logged.Logged("slower than 4096 bytes a second")) << logged.Log();
    }

    // A 900 KiB frame costs 2.7 MiB of the 3 MiB budget while it arrives; a second large frame
    // waits for it, and is answered "busy" when it does not come free in time. Small frames pass.
    CallFrame big { 7, 99, "GetPower", InvokeKind::Method,
        { Variant(std::string(900 << 10, 'b')) } };
    const std::string bigFrame = EncodeFrame(big);
    RawClient holder(port, caFile), second(port, caFile);
    const size_t part = 100 << 10; // well above the rate for the rest of the test
    holder.Send(bigFrame.substr(0, part)); // and then nothing for now
    for (int i = 0; i < 200 && logged.server.BudgetInUse() == 0; ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_GT(logged.server.BudgetInUse(), size_t(2) << 20);
    second.Send(bigFrame);
    auto busy = second.Answer();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->callId, 7u);
    EXPECT_FALSE(busy->ok);
    EXPECT_NE(busy->error.find("busy"), std::string::npos) << busy->error;
    creator.Send(EncodeFrame(CallFrame { 8, 1, "SQLType", InvokeKind::PropertyGet, {} }));
    EXPECT_TRUE(creator.Answer()->ok) << "small frames do not wait";
    // Once the first frame is complete, the budget is free again and the same frame is served.
    holder.Send(bigFrame.substr(part));
    const auto first = holder.Answer();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->error, "Unknown object handle 99");
    second.Send(bigFrame);
    EXPECT_EQ(second.Answer()->error, "Unknown object handle 99");
    EXPECT_EQ(logged.server.BudgetInUse(), 0u);
}

TEST(AppServerLimits, TwoHundredClientsSendingFifteenMiBEachLeaveTheServerWithinItsBudget)
{
    TempDatabase db;
    const long budgetMiB = 64;
    test::ServerProcess server(db.Path(),
        { "--no-jobs", "--frame-budget", std::to_string(budgetMiB), "--budget-wait", "600" });
    const std::string pid = std::to_string(server.Pid());
    const long before = StatusKiB("VmRSS", pid);

    const CallFrame call { 1, 1, "GetPower", InvokeKind::Method,
        { Variant(std::string((15u << 20) - 64, 'x')) } };
    const std::string frame = EncodeFrame(call);
    std::atomic<int> answered { 0 }, connected { 0 };
    std::latch go(1);
    std::vector<std::thread> clients;
    for (int i = 0; i < 200; ++i)
        clients.emplace_back([&] {
            RawClient c(server.Port());
            ++connected;
            go.wait();
            if (!c.Connected())
                return;
            c.Send(frame);
            const auto a = c.Answer();
            if (a && a->callId == 1 && a->error == "Unknown object handle 1")
                ++answered;
        });
    // Every client is taken by the server before any sends: the frames are all in flight at
    // once, and none waits in the kernel's queue of connections not yet taken.
    const auto taken = [&] {
        int n = 0;
        for (const auto& l : server.Lines())
            n += l.find("connection from") != std::string::npos;
        return n;
    };
    for (int i = 0; i < 1000 && (connected.load() < 200 || taken() < 200); ++i)
        std::this_thread::sleep_for(10ms);
    go.count_down();
    for (auto& t : clients)
        t.join();
    const long peak = StatusKiB("VmHWM", pid);
    EXPECT_EQ(answered.load(), 200) << [&] {
        std::string closes;
        for (const auto& l : server.Lines())
            if (l.find("closed") != std::string::npos || l.find("broke") != std::string::npos
                || l.find("busy") != std::string::npos || l.find("slower") != std::string::npos
                || l.find("within") != std::string::npos)
                closes += l + "\n";
        return closes;
    }();
    // Each frame was read whole, decoded and answered, one or two at a time.
    EXPECT_LT(peak - before, budgetMiB * 1024) << "resident KiB at the start: " << before;
    // After the burst the memory goes back to the system.
    long after = StatusKiB("VmRSS", pid);
    for (int i = 0; i < 500 && after - before > 16 * 1024; ++i) {
        std::this_thread::sleep_for(20ms);
        after = StatusKiB("VmRSS", pid);
    }
    EXPECT_LT(after - before, 16 * 1024);
    std::printf("frames of 15 MiB from 200 clients: resident %ld KiB at the start, peak %ld KiB, "
                "%ld KiB after (budget %ld MiB)\n",
        before, peak, after, budgetMiB);
    EXPECT_TRUE(server.Stop());
}
