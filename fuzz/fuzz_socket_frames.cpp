// Both receive loops of the socket protocol at its real limit (16 MiB a frame), over loopback.
// The first byte chooses what the rest is: bit 0 set, the bytes are a server's answer to the
// client's first frame (SocketConnection reading a reply); clear, they are what a client sends to
// the application server (AppServerListener serving the real objects on a scratch database).
// Bit 1 fills a frame whose header announces more than the input holds up to the announced
// length with zeros, so frames of any size up to the limit arrive whole. Bit 2 sends a client's
// bytes to a server with a certificate instead (the first byte of the rest choosing TLS or plain),
// bit 3 as well to one that takes TLS only (a plain client's first frame is answered with a
// refusal). Bit 4 signs the connection in first (object 1 created, then SignIn as the scratch
// database's user FUZZ), so the bytes reach what a signed-in user may do; without it they meet
// the refusals of a connection nobody signed in to, and any SignIn or UseTicket they carry.
// Bit 5 sends the bytes (and nothing else: bits 2 to 4 do not count) to a server that takes
// loopback for its proxy, so they must begin with a PROXY line naming the client.
// Every connection must end, with an answer or a reason; the server must go on serving.

#include "AppServerListener.h"
#include "FuzzFiles.h"
#include "ReportCounterS.h"
#include "ReportStore.h"
#include "SignInService.h"
#include "platform/Automation.h"
#include "platform/SocketConnection.h"
#include "platform/VariantStream.h"
#include "support/TestCertificate.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace zrv;

int Connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        std::abort();
    return fd;
}

// Sends what it can; the other side may close early, which is its right.
bool SendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The zeros that complete a frame whose header the bytes begin with.
size_t Missing(std::string_view bytes)
{
    if (bytes.size() < kFrameHeaderSize)
        return 0;
    try {
        const FrameHeader h = ReadFrameHeader(bytes.substr(0, kFrameHeaderSize));
        const size_t have = bytes.size() - kFrameHeaderSize;
        return h.payloadSize > have ? h.payloadSize - have : 0;
    } catch (const VariantStreamError&) {
        return 0;
    }
}

void SendWithFill(int fd, std::string_view bytes, bool fill)
{
    if (!SendAll(fd, bytes) || !fill)
        return;
    const std::string zeros(64 << 10, '\0');
    for (size_t left = Missing(bytes); left > 0;) {
        const size_t n = std::min(left, zeros.size());
        if (!SendAll(fd, std::string_view(zeros).substr(0, n)))
            return;
        left -= n;
    }
}

// The server's last log lines, printed when a connection does not end.
std::mutex logLock;
std::deque<std::string> lastLines;

void KeepLine(const std::string& line)
{
    const std::lock_guard lock(logLock);
    lastLines.push_back(line);
    if (lastLines.size() > 40)
        lastLines.pop_front();
}

// Waits for `fd` to become readable within `ms`; the fuzzer's own timer interrupts poll.
bool Readable(int fd, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left
            = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                  .count();
        if (left <= 0)
            return false;
        pollfd p { fd, POLLIN, 0 };
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

// Reads until the peer closes; the server must close within its frame deadline at the latest.
bool DrainUntilClosed(int fd)
{
    char buf[65536];
    for (;;) {
        if (!Readable(fd, 40000))
            return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EINTR))
            return true;
    }
}

struct Servers {
    Servers()
        : database(fuzzfiles::Folder() + "appserver.db")
        , server(Served())
        , withCertificate(Served())
        , tlsOnly(Served())
        , proxied(Served())
    {
        {
            ReportStore store(database);
            TSignInService::AddUser(store, "FUZZ", "fuzz-password");
            store.SetRights("FUZZ", "KVSR58", { "Y,Y,Y,YYYYYYYY", "" });
        }
        server.SetLog(KeepLine);
        serverPort = server.Start("127.0.0.1", 0);
        const auto cert = test::TestCertificate::Make(fuzzfiles::Folder(), "server");
        TListenerLimits limits;
        limits.handshakeTime = std::chrono::seconds(2);
        for (const bool require : { false, true }) {
            AppServerListener& tls = require ? tlsOnly : withCertificate;
            tls.SetLog(KeepLine);
            tls.SetLimits(limits);
            tls.SetTls({ cert.certFile, cert.keyFile, require });
            (require ? tlsOnlyPort : withCertificatePort) = tls.Start("127.0.0.1", 0);
        }
        proxied.SetLog(KeepLine);
        proxied.SetLimits(limits);
        proxied.SetTrustedProxies({ "127.0.0.1" });
        proxiedPort = proxied.Start("127.0.0.1", 0);
        fakeFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fakeFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::listen(fakeFd, 4) != 0
            || ::getsockname(fakeFd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            std::abort();
        fakePort = ntohs(a.sin_port);
    }
    // The objects as the server program serves them: each runs as its connection's signed-in user.
    AppServerListener::CallerFactory Served()
    {
        return [this](const std::string& progId, const std::shared_ptr<TConnectionCaller>& caller) {
            return CreateServedObject(progId, database, caller);
        };
    }
    std::string database;
    AppServerListener server;
    AppServerListener withCertificate;
    AppServerListener tlsOnly;
    AppServerListener proxied;
    int serverPort = 0;
    int proxiedPort = 0;
    int withCertificatePort = 0;
    int tlsOnlyPort = 0;
    int fakeFd = -1;
    int fakePort = 0;
};

// The frames that create object 1 and sign the connection in as FUZZ.
std::string SignInFrames()
{
    CallFrame call { 2, 1, "SignIn", InvokeKind::Method,
        { Variant::Wide("FUZZ"), Variant::Wide("fuzz-password") } };
    return EncodeFrame(CreateFrame { 1, "ReportCounterS.dmReportCounter" })
        + EncodeFrame(std::move(call));
}

// A client sends the bytes to the real server.
void ToServer(Servers& s, int port, std::string_view bytes, bool fill, bool signIn)
{
    const int fd = Connect(port);
    if (signIn)
        SendAll(fd, SignInFrames());
    SendWithFill(fd, bytes, fill);
    ::shutdown(fd, SHUT_WR);
    if (!DrainUntilClosed(fd)) {
        const std::lock_guard lock(logLock);
        std::fprintf(stderr, "the connection did not end; %d served; the server's last lines:\n",
            s.server.ActiveConnections());
        for (const std::string& line : lastLines)
            std::fprintf(stderr, "  %s\n", line.c_str());
        std::abort();
    }
    ::close(fd);
}

// A server answers the client's first frame with the bytes.
void ToClient(Servers& s, std::string_view bytes, bool fill)
{
    std::thread fake([&] {
        if (!Readable(s.fakeFd, 10000))
            return;
        const int fd = ::accept4(s.fakeFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        char header[kFrameHeaderSize];
        if (::recv(fd, header, sizeof header, MSG_WAITALL) == sizeof header) {
            const FrameHeader h = ReadFrameHeader(std::string_view(header, sizeof header));
            std::string payload(h.payloadSize, '\0');
            ::recv(fd, payload.data(), payload.size(), MSG_WAITALL);
            SendWithFill(fd, bytes, fill);
        }
        ::close(fd);
    });
    SocketConnection c;
    c.SetAddress("127.0.0.1");
    c.SetPort(s.fakePort);
    c.SetServerName("ReportCounterS.dmReportCounter");
    c.SetTimeouts({ 2000, 5000 });
    try {
        c.Open();
        c.AppServer()->Get("SQLType");
    } catch (const AutomationError&) {
    }
    fake.join();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Servers servers;
    if (size == 0)
        return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool fill = (data[0] & 2) != 0;
    const int port = (data[0] & 4) == 0 ? servers.serverPort
        : (data[0] & 8) == 0            ? servers.withCertificatePort
                                        : servers.tlsOnlyPort;
    if (data[0] & 1)
        ToClient(servers, bytes, fill);
    else if (data[0] & 32)
        ToServer(servers, servers.proxiedPort, bytes, fill, false);
    else
        ToServer(servers, port, bytes, fill, (data[0] & 16) != 0);
    return 0;
}
