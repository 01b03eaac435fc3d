#include "platform/SocketConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zrv;
using namespace std::chrono_literals;

namespace {

// The object the fake server creates for "Test.Echo": Twice doubles its first argument in place
// and returns "done", Fail always throws, and Name reads and writes name_ as wide text.
class Echo : public DispatchObject {
public:
    Echo()
    {
        AddMethod("Twice", [](std::span<Variant> args) {
            NeedArgs("Twice", args, 1);
            // Overwriting args[0] is what Serve detects and returns to the caller as a written
            // argument.
            args[0] = args[0].ToInt() * 2;
            return Variant("done");
        });
        AddMethod("Fail", [](std::span<Variant>) -> Variant { throw AutomationError("数据库忙"); });
        AddProperty(
            "Name", [this] { return Variant::Wide(name_); },
            [this](const Variant& v) { name_ = v.ToString(); });
    }

private:
    std::string name_ = "echo";
};

// Leaves sin_port at zero, so the kernel picks a free loopback port; on failure it records a test
// failure but still returns the descriptor.
int Listener(int backlog = 8)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0)
        ADD_FAILURE() << "cannot listen";
    return fd;
}

int PortOf(int fd)
{
    sockaddr_in a {};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// A small server on 127.0.0.1 that serves one connection at a time in one of several manners.
class FakeServer {
public:
    enum class Manner { Serve, Silent, Garbage, HangUp };

    // listen_ is set in the initializer list, then the pipe is made and the thread started last,
    // so Run never sees an unopened descriptor.
    explicit FakeServer(Manner manner)
        : manner_(manner)
        , listen_(Listener())
    {
        if (::pipe(stop_) != 0)
            ADD_FAILURE() << "pipe";
        thread_ = std::thread([this] { Run(); });
    }

    // The byte written to the pipe makes every pending Wait return false, which ends Serve and
    // Run. Joining before the closes keeps the thread from polling closed descriptors.
    ~FakeServer()
    {
        if (::write(stop_[1], "x", 1) != 1)
            ADD_FAILURE() << "stop";
        thread_.join();
        ::close(listen_);
        ::close(stop_[0]);
        ::close(stop_[1]);
    }

    int Port() const { return PortOf(listen_); }
    // Atomic because the server thread increments it while the test thread reads it.
    std::atomic<int> released { 0 };

private:
    // Waits for `fd` to be readable; false when asked to stop.
    bool Wait(int fd)
    {
        // Blocks with no timeout; a stop request wins even when fd is readable at the same moment.
        pollfd p[2] = { { fd, POLLIN, 0 }, { stop_[0], POLLIN, 0 } };
        ::poll(p, 2, -1);
        return !(p[1].revents & POLLIN);
    }

    // Returns true only after exactly size bytes; a stop request, an orderly close (recv returning
    // 0) or an error gives false.
    bool Read(int fd, std::string& out, size_t size)
    {
        out.assign(size, '\0');
        size_t done = 0;
        while (done < size) {
            if (!Wait(fd))
                return false;
            const ssize_t n = ::recv(fd, out.data() + done, size - done, 0);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Serves one connection at a time: the next accept waits until Serve returns.
    void Run()
    {
        while (Wait(listen_)) {
            const int fd = ::accept(listen_, nullptr, nullptr);
            Serve(fd);
            ::close(fd);
        }
    }

    void Serve(int fd)
    {
        // Handles are per connection, so a new connection starts again from handle 1.
        std::map<uint32_t, DispatchPtr> objects;
        std::string header, payload;
        while (Read(fd, header, kFrameHeaderSize)) {
            const FrameHeader h = ReadFrameHeader(header);
            if (!Read(fd, payload, h.payloadSize))
                return;
            const Frame frame = DecodeFramePayload(h.kind, payload);
            // Release frames get no reply and leave the object in the map; only the counter
            // changes.
            if (std::holds_alternative<ReleaseFrame>(frame)) {
                ++released;
                continue;
            }
            // Only call frames are skipped, so creation still succeeds and Open connects before
            // the first call hangs.
            if (manner_ == Manner::Silent && std::holds_alternative<CallFrame>(frame))
                continue;
            if (manner_ == Manner::HangUp && std::holds_alternative<CallFrame>(frame))
                return;
            // Sends a fixed 14-byte reply in place of an encoded reply frame, for the client to
            // reject.
            if (manner_ == Manner::Garbage && std::holds_alternative<CallFrame>(frame)) {
                ::send(fd, "ZRVW\x01\x03\0\0\0\0\0\x02\xc1\xc1", 14, MSG_NOSIGNAL);
                continue;
            }
            ReplyFrame reply;
            if (const auto* c = std::get_if<CreateFrame>(&frame)) {
                reply.callId = c->callId;
                if (c->progId == "Test.Echo") {
                    // The map only grows, so handles go 1, 2, 3 and are never reused.
                    const uint32_t handle = static_cast<uint32_t>(objects.size()) + 1;
                    objects[handle] = std::make_shared<Echo>();
                    reply.result = static_cast<int>(handle);
                } else {
                    reply.ok = false;
                    reply.error = "Class not registered: " + c->progId;
                }
            } else {
                const auto& call = std::get<CallFrame>(frame);
                reply.callId = call.callId;
                // Works on a copy so each argument can be compared with what arrived; with 21 and
                // a text, only index 0 (now 42) goes back in written.
                std::vector<Variant> args = call.args;
                try {
                    // An unknown handle makes at() throw std::out_of_range, which the catch below
                    // turns into an error reply.
                    reply.result = objects.at(call.object)->Invoke(call.member, call.kind, args);
                    for (size_t i = 0; i < args.size(); ++i)
                        if (!(args[i] == call.args[i]))
                            reply.written.emplace_back(static_cast<uint32_t>(i), args[i]);
                } catch (const std::exception& e) {
                    reply.ok = false;
                    reply.error = e.what();
                }
            }
            const std::string bytes = EncodeFrame(reply);
            ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        }
    }

    Manner manner_;
    int listen_;
    int stop_[2] {};
    std::thread thread_;
};

// The second timeout is the per-call limit; the silent-server case expects its value to appear in
// the error text.
void Configure(SocketConnection& c, int port, int callMs = 5000)
{
    c.SetAddress("127.0.0.1");
    c.SetPort(port);
    c.SetServerName("Test.Echo");
    c.SetTimeouts({ 2000, callMs });
}

// Runs `f` and expects AutomationError mentioning `says`.
template <typename F> void ExpectFailure(F f, const std::string& says)
{
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
}

} // namespace

TEST(SocketConnection, CallsReachTheRemoteObjectWithReferenceArguments)
{
    FakeServer server(FakeServer::Manner::Serve);
    SocketConnection c;
    Configure(c, server.Port());
    c.Open();
    ASSERT_TRUE(c.Connected());
    DispatchPtr app = c.AppServer();

    std::vector<Variant> args { 21, Variant::Wide("untouched") };
    // The member is named "twice" here while Echo registers "Twice", so the call must still reach
    // it.
    EXPECT_EQ(app->CallRef("twice", args).ToString(), "done");
    EXPECT_EQ(args[0].ToInt(), 42);
    EXPECT_EQ(args[1].ToString(), "untouched");

    app->Put("Name", Variant::Wide("报表"));
    EXPECT_EQ(app->Get("Name").ToString(), "报表");
    // The wide text type survives the trip to the server and back.
    EXPECT_EQ(app->Get("Name").Type(), varOleStr);

    // Errors raised by the remote object arrive with their text; the connection stays usable.
    ExpectFailure([&] { app->Call("Fail"); }, "数据库忙");
    ExpectFailure([&] { app->Call("NoSuchMember"); }, "NoSuchMember");
    // Passing a dispatch object as an argument is refused with its own message, and the connection
    // stays up.
    ExpectFailure([&] { app->Call("Twice", { Variant(app) }); }, "automation object");
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(app->Get("Name").ToString(), "报表");

    // A second object on the same connection is independent and released when dropped.
    DispatchPtr other = c.CreateRemoteObject("Test.Echo");
    EXPECT_EQ(other->Get("Name").ToString(), "echo");
    // Dropping the last reference sends a release frame. The next Get waits for its reply, and
    // frames on one connection are handled in order, so the count is already updated when checked.
    other.reset();
    EXPECT_EQ(app->Get("Name").ToString(), "报表"); // frames are handled in order
    EXPECT_EQ(server.released, 1);
    c.Close();
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.AppServer(), nullptr);
    // The proxy outlives Close but refuses every call afterwards.
    ExpectFailure([&] { app->Call("Twice", { 1 }); }, "Not connected");
}

TEST(SocketConnection, RefusedAndMisconfiguredConnectionsFailClearly)
{
    // Binding and then closing yields a port that nothing listens on, so connecting to it is
    // refused.
    const int fd = Listener();
    const int closedPort = PortOf(fd);
    ::close(fd);

    struct Case {
        const char* name;
        std::string address;
        int port;
        std::string server;
        const char* says;
    } cases[] = {
        { "closed port", "127.0.0.1", closedPort, "Test.Echo", "refused" },
        { "no address", "  ", 211, "Test.Echo", "No application server address" },
        { "port out of range", "127.0.0.1", 70000, "Test.Echo", "Invalid application server port" },
        { "no server name", "127.0.0.1", 211, "", "No server object name" },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SocketConnection c;
        c.SetAddress(k.address);
        c.SetPort(k.port);
        c.SetServerName(k.server);
        ExpectFailure([&] { c.Open(); }, k.says);
        EXPECT_FALSE(c.Connected());
    }

    // A server that answers creation with an error also makes Open fail and leaves the connection
    // closed.
    FakeServer server(FakeServer::Manner::Serve);
    SocketConnection c;
    Configure(c, server.Port());
    c.SetServerName("No.Such");
    ExpectFailure([&] { c.Open(); }, "Class not registered: No.Such");
    EXPECT_FALSE(c.Connected());
}

TEST(SocketConnection, BrokenServersEndTheCallAndTheConnection)
{
    struct Case {
        const char* name;
        FakeServer::Manner manner;
        const char* says;
    } cases[] = {
        { "stops answering", FakeServer::Manner::Silent, "no answer within 300 ms" },
        { "answers garbage", FakeServer::Manner::Garbage, "Malformed" },
        { "hangs up", FakeServer::Manner::HangUp, "closed the connection" },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FakeServer server(k.manner);
        SocketConnection c;
        // A 300 ms call limit keeps the silent case short and puts that figure in its message.
        Configure(c, server.Port(), 300);
        c.Open();
        DispatchPtr app = c.AppServer();
        // The silent server's call ends by its own time limit, which the text names.
        ExpectFailure([&] { app->Call("Twice", { 1 }); }, k.says);
        // In each manner the failed call drops the connection.
        EXPECT_FALSE(c.Connected());
        // A late answer can never be mistaken for the next call's: the connection is gone.
        ExpectFailure([&] { app->Call("Twice", { 1 }); }, "Not connected");
    }
}

TEST(SocketConnection, ConnectingToAServerThatDoesNotAcceptTimesOut)
{
    // A listener with a full accept queue drops further handshakes, as an unreachable host does.
    const int fd = Listener(0);
    // Four non-blocking connects to a listener with backlog 0, enough to fill its accept queue.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(PortOf(fd)));
        ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(s);
    }
    // The queue is full once the first handshake has completed: its socket becomes writable.
    pollfd first { fillers.front(), POLLOUT, 0 };
    // Waits with no timeout until the first handshake has completed.
    ASSERT_EQ(::poll(&first, 1, -1), 1);

    SocketConnection c;
    Configure(c, PortOf(fd));
    // Both limits are 300 ms, so Open fails quickly, and its message must name the address and
    // port.
    c.SetTimeouts({ 300, 300 });
    ExpectFailure([&] { c.Open(); }, "127.0.0.1:" + std::to_string(PortOf(fd)));
    EXPECT_FALSE(c.Connected());
    // The filler sockets and the listener are closed only after the connection attempt has failed.
    for (int s : fillers)
        ::close(s);
    ::close(fd);
}
