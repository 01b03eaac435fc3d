/*
 * Connects to the application server and carries remote calls over a framed byte stream. Open
 * resolves and connects with a deadline and runs a TLS handshake when TLS is on. It then creates
 * the server object with a create call. The Channel holds the socket and is shared by the
 * connection and every RemoteObject. Each call locks the channel, sends one frame and reads the
 * answer frame: a fixed-size header gives the payload size, and then the payload is read. Any
 * stream failure shuts the channel for good and records why, so later calls fail with that reason.
 */
#include "platform/SocketConnection.h"

#include "platform/CodePage.h"
#include "platform/TlsClientSession.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zrv {

namespace {

    using Clock = std::chrono::steady_clock;

    // A failure of the stream itself; the channel is closed when it happens.
    struct StreamFailure {
        // The failure text; it becomes the channel's closed reason and part of the error raised.
        std::string text;
    };

    std::string ErrnoText(int error) { return std::strerror(error); }

    int MillisecondsLeft(Clock::time_point deadline)
    {
        // The time is rounded up, so a deadline 0.3 ms away gives 1 ms and poll waits instead of
        // returning 0 at once; the cap keeps the value within an int.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        return left.count() > 0 ? static_cast<int>(std::min<int64_t>(left.count(), 1 << 30)) : 0;
    }

    // Waits until the socket is ready for `events`; false when the deadline passed first.
    bool WaitReady(int fd, short events, Clock::time_point deadline)
    {
        for (;;) {
            const int left = MillisecondsLeft(deadline);
            if (left <= 0)
                return false;
            pollfd p { fd, events, 0 };
            const int n = ::poll(&p, 1, left);
            // Error or hang-up conditions also make poll report the socket, so they count as ready
            // and the next send or recv reports them.
            if (n > 0)
                return true;
            // An EINTR goes round the loop again with the remaining time recomputed; a timeout (n
            // == 0) also loops, and then finds no time left.
            if (n < 0 && errno != EINTR)
                throw StreamFailure { ErrnoText(errno) };
        }
    }

    // Connects to the first address of `host` that answers; raises AutomationError.
    int ConnectTo(const std::string& host, int port, int timeoutMs, const std::string& peer)
    {
        addrinfo hints {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // The port is passed as its decimal text, so the service is never looked up by name.
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(port);
        const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        if (rc != 0)
            throw AutomationError(
                "Cannot find the application server \"" + host + "\": " + ::gai_strerror(rc));
        // The address list is freed on every exit, including the throws below.
        std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);

        // One deadline covers all addresses; when the first one uses the whole timeout, the rest
        // fail at once with "no answer".
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        std::string reason = "no usable address";
        for (addrinfo* a = found; a; a = a->ai_next) {
            // The socket is non-blocking so that the connect can be bounded by poll.
            const int fd = ::socket(
                a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (fd < 0) {
                reason = ErrnoText(errno);
                continue;
            }
            int error = 0;
            // An immediate success leaves error at 0; any errno other than EINPROGRESS closes this
            // socket and moves on to the next address.
            if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
                error = errno;
                if (error == EINPROGRESS) {
                    bool ready = false;
                    try {
                        ready = WaitReady(fd, POLLOUT, deadline);
                        if (!ready)
                            reason = "no answer within " + std::to_string(timeoutMs) + " ms";
                    } catch (const StreamFailure& f) {
                        reason = f.text;
                    }
                    if (!ready) {
                        ::close(fd);
                        continue;
                    }
                    socklen_t len = sizeof error;
                    // Once the socket is writable, SO_ERROR holds the outcome of the pending
                    // connect.
                    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
                        error = errno;
                }
            }
            if (error == 0) {
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                return fd;
            }
            reason = ErrnoText(error);
            ::close(fd);
        }
        throw AutomationError(
            "Cannot connect to the application server at " + peer + ": " + reason);
    }

} // namespace

// The socket and what goes over it; shared by the connection and the remote objects it made,
// so that an object kept beyond Close fails cleanly instead of touching a dead socket.
struct SocketConnection::Channel {
    std::mutex lock;
    int fd = -1;
    std::unique_ptr<TlsClientSession> tls;
    std::string peer;
    SocketTimeouts timeouts;
    StreamLimits limits;
    // Ids start at 1 and are taken for each exchange that gets past the open check, so each answer
    // can be matched to its call.
    uint32_t nextCallId = 1;
    // Shown in the "Not connected" error of later calls.
    std::string closedReason;

    // Runs without the lock, when the last owner is gone and no one else can use the channel.
    ~Channel() { Shut(""); }

    bool IsOpen()
    {
        std::lock_guard guard(lock);
        return fd >= 0;
    }

    // Callers hold the lock, except StartTls, which runs before the channel is shared. A second
    // call does nothing and keeps the first reason. The TLS session is destroyed before its socket
    // is closed.
    void Shut(const std::string& reason)
    {
        if (fd >= 0) {
            tls.reset();
            ::close(fd);
            fd = -1;
            closedReason = reason;
        }
    }

    // Waits for what a TLS step asks; false when the deadline passed first.
    bool WaitFor(TlsClientSession::Step step, Clock::time_point deadline)
    {
        // Done needs no waiting; otherwise the step decides whether to wait for input or output.
        return step == TlsClientSession::Step::Done
            || WaitReady(fd, step == TlsClientSession::Step::WantRead ? POLLIN : POLLOUT, deadline);
    }

    void StartTls(const std::string& host, const std::string& caFile)
    {
        // The handshake has its own deadline, separate from the call timeout.
        const auto deadline
            = Clock::now() + std::chrono::milliseconds(std::max(timeouts.handshakeMs, 0));
        try {
            tls = std::make_unique<TlsClientSession>(fd, host, caFile);
            for (auto step = tls->Handshake(); step != TlsClientSession::Step::Done;
                 step = tls->Handshake())
                if (!WaitFor(step, deadline))
                    throw TlsError("the TLS handshake did not finish within "
                        + std::to_string(timeouts.handshakeMs)
                        + " ms (is this port the application server's?)");
        } catch (const TlsError& e) {
            // A failed handshake shuts the channel, so Open gives up with the socket closed.
            Shut(e.what());
            throw AutomationError("Application server at " + peer + ": " + e.what());
        } catch (const StreamFailure& f) {
            Shut(f.text);
            throw AutomationError("Application server at " + peer + ": " + f.text);
        }
    }

    void SendAll(const std::string& bytes, Clock::time_point deadline)
    {
        size_t done = 0;
        if (tls) {
            while (done < bytes.size()) {
                size_t n = 0;
                TlsClientSession::Step step;
                try {
                    // Write may take only part of the bytes (n) and ask to wait; the loop
                    // continues from the new offset until everything is written.
                    step = tls->Write(bytes.data() + done, bytes.size() - done, n);
                } catch (const TlsError& e) {
                    throw StreamFailure { std::string("sending failed: ") + e.what() };
                }
                done += n;
                if (!WaitFor(step, deadline))
                    throw StreamFailure { TimeoutText() };
            }
            return;
        }
        while (done < bytes.size()) {
            // MSG_NOSIGNAL makes a closed peer give an EPIPE error instead of a SIGPIPE signal.
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                throw StreamFailure { "sending failed: " + ErrnoText(errno) };
            // EAGAIN, or a send of 0 bytes, waits for the socket to be writable again.
            if (!WaitReady(fd, POLLOUT, deadline))
                throw StreamFailure { TimeoutText() };
        }
    }

    void ReceiveAll(char* into, size_t size, Clock::time_point deadline)
    {
        // Reads exactly size bytes; after the TLS loop size is 0, so the plain loop below runs
        // only without TLS.
        while (tls && size > 0) {
            size_t n = 0;
            TlsClientSession::Step step;
            try {
                step = tls->Read(into, size, n);
            } catch (const TlsError& e) {
                throw StreamFailure { e.what() };
            }
            into += n;
            size -= n;
            if (!WaitFor(step, deadline))
                throw StreamFailure { TimeoutText() };
        }
        while (size > 0) {
            const ssize_t n = ::recv(fd, into, size, 0);
            if (n > 0) {
                into += n;
                size -= static_cast<size_t>(n);
                continue;
            }
            // recv returning 0 means the peer closed the stream before the frame was complete.
            if (n == 0)
                throw StreamFailure { "the server closed the connection" };
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                throw StreamFailure { "receiving failed: " + ErrnoText(errno) };
            if (!WaitReady(fd, POLLIN, deadline))
                throw StreamFailure { TimeoutText() };
        }
    }

    std::string TimeoutText() const
    {
        return "no answer within " + std::to_string(timeouts.callMs) + " ms";
    }

    // Sends the frame built for a fresh call id and waits for its answer.
    ReplyFrame Exchange(const std::function<Frame(uint32_t)>& build)
    {
        // The lock is held through the whole exchange, so calls run one at a time and answers
        // cannot interleave.
        std::lock_guard guard(lock);
        if (fd < 0)
            throw AutomationError("Not connected to the application server at " + peer
                + (closedReason.empty() ? std::string() : " (" + closedReason + ")"));
        const uint32_t id = nextCallId++;
        std::string bytes;
        try {
            bytes = EncodeFrame(build(id), limits);
        } catch (const VariantStreamError& e) {
            // Nothing was sent: the connection stays usable.
            throw AutomationError(e.what());
        }
        const auto deadline
            = Clock::now() + std::chrono::milliseconds(std::max(timeouts.callMs, 0));
        std::string failure;
        try {
            SendAll(bytes, deadline);
            char header[kFrameHeaderSize];
            ReceiveAll(header, sizeof header, deadline);
            const FrameHeader h = ReadFrameHeader(std::string_view(header, sizeof header), limits);
            // The payload size comes from the header that ReadFrameHeader read under the stream
            // limits.
            std::string payload(h.payloadSize, '\0');
            ReceiveAll(payload.data(), payload.size(), deadline);
            Frame frame = DecodeFramePayload(h.kind, payload, limits);
            auto* reply = std::get_if<ReplyFrame>(&frame);
            if (!reply)
                failure = "the server sent a frame that is not an answer";
            else if (reply->callId != id)
                failure = "the server answered another call";
            else
                return std::move(*reply);
        } catch (const StreamFailure& f) {
            failure = f.text;
        } catch (const VariantStreamError& e) {
            failure = e.what();
        }
        // Once a frame has been sent, any failure closes the channel, because the stream's
        // position can no longer be trusted for the next call.
        Shut(failure);
        throw AutomationError("Application server at " + peer + ": " + failure);
    }

    void Release(uint32_t object)
    {
        std::lock_guard guard(lock);
        if (fd < 0)
            return;
        try {
            // A release waits for no answer and spends at most 1000 ms sending.
            const int ms = std::min(timeouts.callMs, 1000);
            SendAll(EncodeFrame(ReleaseFrame { object }, limits),
                Clock::now() + std::chrono::milliseconds(std::max(ms, 0)));
        } catch (const StreamFailure& f) {
            // Only stream failures are caught here; a failed send still shuts the channel for
            // later calls.
            Shut(f.text);
        }
    }
};

namespace {

    // The remote object as a local Dispatch: each call is one exchange on the channel.
    class RemoteObject : public Dispatch {
    public:
        RemoteObject(std::shared_ptr<SocketConnection::Channel> channel, uint32_t handle)
            : channel_(std::move(channel))
            , handle_(handle)
        {
        }

        // The handle is released on the server when the object goes; on a closed channel Release
        // does nothing.
        ~RemoteObject() override { channel_->Release(handle_); }

        Variant Invoke(const std::string& member, InvokeKind kind, std::span<Variant> args) override
        {
            ReplyFrame reply = channel_->Exchange([&](uint32_t id) {
                CallFrame call;
                call.callId = id;
                call.object = handle_;
                call.member = member;
                call.kind = kind;
                call.args.assign(args.begin(), args.end());
                return Frame(std::move(call));
            });
            if (!reply.ok)
                throw AutomationError(reply.error);
            // Each written entry gives an argument index and its new value, which is how
            // by-reference arguments come back.
            for (auto& [index, value] : reply.written) {
                // An index past the caller's arguments is refused, e.g. index 2 when only two
                // arguments were passed.
                if (index >= args.size())
                    throw AutomationError("Application server at " + channel_->peer
                        + ": an answer wrote to argument " + std::to_string(index) + " of "
                        + std::to_string(args.size()));
                args[index] = std::move(value);
            }
            return std::move(reply.result);
        }

    private:
        std::shared_ptr<SocketConnection::Channel> channel_;
        uint32_t handle_;
    };

} // namespace

SocketConnection::SocketConnection() = default;

SocketConnection::~SocketConnection() { Close(); }

void SocketConnection::Open()
{
    // Opening again first drops the old channel and server object.
    Close();
    const std::string host = Trim(address_);
    if (host.empty())
        throw AutomationError("No application server address is configured");
    // Ports run from 1 to 65535; 0 and 65536 are refused before any lookup.
    if (port_ < 1 || port_ > 65535)
        throw AutomationError("Invalid application server port " + std::to_string(port_));
    if (Trim(serverName_).empty())
        throw AutomationError("No server object name is configured");

    auto channel = std::make_shared<Channel>();
    channel->peer = host + ":" + std::to_string(port_);
    channel->timeouts = timeouts_;
    channel->limits = limits_;
    // If ConnectTo throws, the local channel is destroyed with fd still -1, so nothing is closed
    // twice.
    channel->fd = ConnectTo(host, port_, timeouts_.connectMs, channel->peer);
    if (tls_.enabled)
        channel->StartTls(host, Trim(tls_.caFile));
    // channel_ must be set before the create call, which sends through it.
    channel_ = std::move(channel);
    try {
        appServer_ = CreateRemoteObject(serverName_);
    } catch (...) {
        // A failed create closes everything, so Connected is false after the throw.
        Close();
        throw;
    }
}

void SocketConnection::Close()
{
    if (channel_) {
        std::lock_guard guard(channel_->lock);
        // The channel is shut before appServer_ is reset, so the object's Release finds the
        // channel closed and sends nothing.
        channel_->Shut("the connection was closed");
    }
    appServer_.reset();
    // Remote objects kept elsewhere still own the channel, and their calls fail with "Not
    // connected".
    channel_.reset();
}

// IsOpen takes the channel lock, because a failed call elsewhere can shut the channel at any time.
bool SocketConnection::Connected() const { return channel_ && channel_->IsOpen(); }

DispatchPtr SocketConnection::CreateRemoteObject(const std::string& progId)
{
    if (!channel_)
        throw AutomationError("Not connected to an application server");
    ReplyFrame reply = channel_->Exchange([&](uint32_t id) {
        return Frame(CreateFrame { id, progId });
    });
    if (!reply.ok)
        throw AutomationError(reply.error);
    int64_t handle = 0;
    try {
        // An answer that cannot be converted counts as -1 and is refused below.
        handle = reply.result.ToInt64();
    } catch (const VariantError&) {
        handle = -1;
    }
    // The handle must fit in 32 bits unsigned; 4294967296 is refused.
    if (handle < 0 || handle > 0xFFFFFFFFLL)
        throw AutomationError("Application server at " + channel_->peer
            + ": the answer to creating " + progId + " is not an object handle");
    return std::make_shared<RemoteObject>(channel_, static_cast<uint32_t>(handle));
}

} // namespace zrv
