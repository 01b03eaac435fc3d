/*
 * Accepts TCP connections and serves them from one event-loop thread. It may first read a PROXY
 * line from a trusted proxy, and it peeks at the first byte to choose TLS or plain. It then reads
 * frames as a header followed by a payload, and large payloads draw on a shared memory budget
 * whose waiters are served first come, first served. Each complete frame is posted to a thread
 * pool, where Serve decodes it and runs Release, Create or Call against the connection's own
 * object table; the encoded answer is posted back to the loop and written. Every Session moves
 * through its State field, and a 100 ms sweep uses that state to enforce deadlines, minimum rates,
 * budget waits and room for new clients. Start builds the loop and its thread, and Stop posts
 * StopAll and then joins the pool and the thread.
 */
#include "AppServerListener.h"

#include "ProxyHeader.h"

#include "platform/TlsClientSession.h"

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include <malloc.h>

namespace zrv {

namespace {

    using Clock = std::chrono::steady_clock;
    using asio::ip::tcp;

    // The payload grows as its bytes arrive, never by more than one piece ahead of them: a
    // header may announce the largest frame and then send nothing.
    constexpr size_t kPiece = 64 * 1024;
    // How often deadlines, rates, budget waits and a full server are looked at.
    constexpr auto kSweep = std::chrono::milliseconds(100);
    // The first bytes of a payload kept while a frame is read only to be answered "busy".
    constexpr size_t kPrefix = 16;

    // Builds an error answer that carries the caller's call id, so the client can match the
    // failure to its request.
    ReplyFrame Failure(uint32_t callId, const std::string& text)
    {
        ReplyFrame r;
        r.callId = callId;
        r.ok = false;
        r.error = text;
        return r;
    }

    // The call id at the start of a Create or Call payload (a MessagePack array whose first
    // element is a positive integer); nothing when the bytes do not begin so.
    std::optional<uint32_t> PeekCallId(std::string_view p)
    {
        size_t at = 0;
        if (p.empty())
            return std::nullopt;
        const auto b = static_cast<uint8_t>(p[0]);
        // MessagePack array headers: 0x90–0x9f is a fixarray whose count is in the low nibble, so
        // the first element is at byte 1; 0xdc and 0xdd carry a 2-byte or 4-byte count, so the
        // first element is at byte 3 or 5.
        if ((b & 0xf0) == 0x90)
            at = 1;
        else if (b == 0xdc)
            at = 3;
        else if (b == 0xdd)
            at = 5;
        else
            return std::nullopt;
        if (p.size() <= at)
            return std::nullopt;
        const auto t = static_cast<uint8_t>(p[at]);
        // A positive fixint is the value itself.
        if (t < 0x80)
            return t;
        // Only uint8, uint16 and uint32 are taken; any other type, or too few bytes, gives
        // nothing.
        const size_t width = t == 0xcc ? 1 : t == 0xcd ? 2 : t == 0xce ? 4 : 0;
        if (width == 0 || p.size() < at + 1 + width)
            return std::nullopt;
        // Big-endian: for the bytes 93 cd 01 02, at is 1, t is 0xcd, width is 2 and v is 0x0102 =
        // 258.
        uint32_t v = 0;
        for (size_t i = 0; i < width; ++i)
            v = (v << 8) | static_cast<uint8_t>(p[at + 1 + i]);
        return v;
    }

    // The client closed its side: a TLS client may close without ending its session first.
    bool Ended(const asio::error_code& ec)
    {
        return ec == asio::error::eof || ec == asio::ssl::error::stream_truncated;
    }

    // The first byte of a TLS connection: the record type of a handshake.
    constexpr uint8_t kTlsHandshakeRecord = 0x16;

    // The reason OpenSSL gave for the last failure; clears its queue.
    std::string FailureReason()
    {
        const std::string reason = OpenSslReason();
        return reason.empty() ? std::string("unknown reason") : reason;
    }

    // TLS 1.2 at least, no renegotiation (a client could make the server repeat the costly part
    // of the handshake at will), no session tickets; the certificate and key must belong
    // together.
    std::unique_ptr<asio::ssl::context> MakeTlsContext(const TListenerTls& t)
    {
        // Checked before any OpenSSL work, so a missing key is reported without a half-built
        // context.
        if (t.keyFile.empty())
            throw std::runtime_error("The certificate " + t.certFile + " needs its private key");
        auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        SSL_CTX* native = context->native_handle();
        SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION);
        SSL_CTX_set_options(
            native, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION | SSL_OP_NO_TICKET);
        // Clients open a session per connection and resume none: tickets would only be bytes a
        // client that closes without reading them answers with a reset.
        SSL_CTX_set_num_tickets(native, 0);
        // Clears the queue first, so the reason read after a failure belongs to this load and not
        // to an earlier one.
        ERR_clear_error();
        if (SSL_CTX_use_certificate_chain_file(native, t.certFile.c_str()) != 1)
            throw std::runtime_error(
                "Cannot use the certificate " + t.certFile + ": " + FailureReason());
        // A key that does not match the certificate is reported the same way in both cases: when
        // the key loads but the check fails, and when loading itself fails with OpenSSL's "key
        // values mismatch" reason. Any other load failure is reported with its reason.
        const bool keyRead
            = SSL_CTX_use_PrivateKey_file(native, t.keyFile.c_str(), SSL_FILETYPE_PEM) == 1;
        const std::string reason = keyRead ? std::string() : FailureReason();
        if ((keyRead && SSL_CTX_check_private_key(native) != 1)
            || reason.find("key values mismatch") != std::string::npos)
            throw std::runtime_error("The private key " + t.keyFile
                + " does not belong to the certificate " + t.certFile);
        if (!keyRead)
            throw std::runtime_error("Cannot use the private key " + t.keyFile + ": " + reason);
        return context;
    }

    // Truncates to whole seconds: 1500 ms gives "1 s".
    std::string Seconds(std::chrono::milliseconds t)
    {
        return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(t).count()) + " s";
    }

} // namespace

// One per connection. The loop's set and every pending handler hold it through a shared_ptr, so it
// outlives Close until its last handler has run and seen closed.
struct AppServerListener::Session {
    explicit Session(tcp::socket s)
        : socket(std::move(s))
    {
    }
    // Idle waits for the first byte of a frame; Handshake covers the TLS handshake or the PROXY
    // line; Reading covers a header or payload; Waiting waits for budget; Serving is on the pool;
    // Writing delivers the answer.
    enum class State { Idle, Handshake, Reading, Waiting, Serving, Writing };

    // Reads and writes go through the TLS stream once the client has chosen it.
    template <typename Buffer, typename Handler> void ReadSome(const Buffer& into, Handler&& done)
    {
        if (tls)
            tls->async_read_some(into, std::forward<Handler>(done));
        else
            socket.async_read_some(into, std::forward<Handler>(done));
    }
    template <typename Handler> void WriteAll(const std::string& bytes, Handler&& done)
    {
        if (tls)
            asio::async_write(*tls, asio::buffer(bytes), std::forward<Handler>(done));
        else
            asio::async_write(socket, asio::buffer(bytes), std::forward<Handler>(done));
    }

    tcp::socket socket;
    // Wraps a reference to socket and is created only by Handshake; the socket itself stays owned
    // by the session.
    std::unique_ptr<asio::ssl::stream<tcp::socket&>> tls;
    bool refusePlain = false; // a plain client of a server that takes TLS only
    std::string closeAfterWrite; // the reason to close once the answer is written
    std::string peer;
    std::shared_ptr<TConnectionCaller> caller;
    // Event-loop side.
    State state = State::Idle;
    bool closed = false;
    bool inFlight = false; // a call of this connection is on the pool
    // Filled across partial reads; headerHave counts the bytes already in it.
    char header[kFrameHeaderSize] {};
    size_t headerHave = 0;
    FrameHeader frame;
    std::string payload;
    size_t have = 0; // payload bytes received
    bool discarding = false; // read only to be answered "busy"
    char prefix[kPrefix] {}; // the first payload bytes while discarding
    // Filled by message_peek receives, which leave the byte in the socket for the next real read.
    char peek[1] {};
    bool proxied = false; // reading the PROXY line of a trusted proxy
    char proxyByte = 0;
    std::string proxyLine;
    // Budget taken by this session; GiveBack returns all of it and sets it to 0.
    size_t held = 0; // frame budget held
    Clock::time_point since; // idle, frame start, wait start or write start
    // Subtracted from the frame's elapsed time, so waiting for the server does not count against
    // the client's frame deadline or rate.
    Clock::duration waited {}; // spent waiting for budget within this frame
    Clock::time_point frameStart;
    // Header and payload bytes of the current frame, used for the minimum-rate check.
    size_t frameBytes = 0;
    // Kept in the session until async_write completes, because the write buffer points into it.
    std::string reply;
    // Pool side (one call of a connection at a time).
    std::map<uint32_t, DispatchPtr> objects;
    // Starts at 1 and only grows, so a handle is never 0 and is never reused within a connection.
    uint32_t nextHandle = 1;
};

// Apart from Serve, which runs on the pool, its members run on the io thread that Start launches.
struct AppServerListener::Loop {
    explicit Loop(AppServerListener& owner, int threads)
        : owner(owner)
        , pool(static_cast<size_t>(std::max(1, threads)))
        , guard(asio::make_work_guard(io))
    {
    }

    AppServerListener& owner;
    asio::io_context io;
    std::unique_ptr<asio::ssl::context> tls;
    tcp::acceptor acceptor { io };
    asio::steady_timer sweep { io };
    asio::steady_timer retry { io };
    // Sized to at least one thread, so calls run even when callThreads is 0 or negative.
    asio::thread_pool pool;
    // Keeps io.run from returning while there is no pending work; Stop resets it.
    asio::executor_work_guard<asio::io_context::executor_type> guard;
    std::thread thread;
    std::set<std::shared_ptr<Session>> sessions;
    // Weak, so a closed session can go away while queued; ServeWaiters drops such entries.
    std::deque<std::weak_ptr<Session>> waiters;
    bool accepting = false;
    bool stopping = false;
    // Set when budget is returned; the sweep trims the heap once the whole budget is free.
    bool trimWanted = false;
    // Atomic because BudgetInUse reads it from other threads.
    std::atomic<size_t> budgetUsed { 0 };
    // Atomic because SetMaxConnections and SetIdleLimit write these from the caller's thread while
    // the loop reads them.
    std::atomic<int> maxConnections { 256 };
    std::atomic<int64_t> idleLimitMs { 60000 };
    // One buffer shared by every discarding session; what lands here is never read.
    char scratch[kPiece];

    const TListenerLimits& L() const { return owner.limits_; }
    void Log(const std::string& line) const { owner.Log(line); }

    void StartAccept();
    void Sweep();
    void Greet(const std::shared_ptr<Session>& s);
    void ReadProxyLine(const std::shared_ptr<Session>& s);
    void Begin(const std::shared_ptr<Session>& s);
    void Handshake(const std::shared_ptr<Session>& s);
    void RefusePlain(const std::shared_ptr<Session>& s, std::string_view payloadStart);
    void StartFrame(const std::shared_ptr<Session>& s);
    void ReadHeader(const std::shared_ptr<Session>& s);
    void ReadPayload(const std::shared_ptr<Session>& s);
    bool TakeBudget(Session& s, size_t bytes);
    void GiveBack(Session& s);
    size_t Need(const Session& s) const;
    void Admit(const std::shared_ptr<Session>& s);
    void ServeWaiters();
    void GoBusy(const std::shared_ptr<Session>& s);
    void Complete(const std::shared_ptr<Session>& s);
    void Served(const std::shared_ptr<Session>& s, std::string bytes, std::string closeReason);
    void Write(const std::shared_ptr<Session>& s, std::string bytes);
    void Close(const std::shared_ptr<Session>& s, const std::string& reason);
    void Finish(const std::shared_ptr<Session>& s);
    void StopAll();
    // Runs on the pool: the frame's answer (empty for none) or why the connection must end.
    std::pair<std::string, std::string> Serve(Session& s, FrameKind kind, std::string payload);
};

void AppServerListener::Loop::StartAccept()
{
    // At most one accept is pending at a time.
    if (stopping || accepting)
        return;
    if (owner.active_.load() >= maxConnections.load())
        return; // the sweep makes room and starts accepting again
    accepting = true;
    acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
        accepting = false;
        if (stopping || ec == asio::error::operation_aborted)
            return;
        if (ec) {
            // When descriptors or memory run out, the next accept is tried after 50 ms rather than
            // at once, so the loop does not spin on the same failure; other errors retry at once.
            if (ec == asio::error::no_descriptors || ec == asio::error::no_memory
                || ec.value() == ENFILE) {
                Log("cannot take a connection: " + ec.message());
                retry.expires_after(std::chrono::milliseconds(50));
                retry.async_wait([this](const asio::error_code& e) {
                    if (!e)
                        StartAccept();
                });
                return;
            }
            StartAccept();
            return;
        }
        // One error code serves both calls; if remote_endpoint fails, the peer and the caller are
        // both recorded as "?".
        asio::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto s = std::make_shared<Session>(std::move(socket));
        const auto remote = s->socket.remote_endpoint(ignored);
        s->peer = ignored ? std::string("?")
                          : remote.address().to_string() + ":" + std::to_string(remote.port());
        // The caller is keyed by the address alone, without the port.
        s->caller = std::make_shared<TConnectionCaller>(
            ignored ? std::string("?") : remote.address().to_string());
        sessions.insert(s);
        // The connection counts from acceptance; the notification wakes WaitForActiveConnections.
        ++owner.active_;
        owner.active_.notify_all();
        // The address string is compared with the form SetTrustedProxies stored, since both come
        // from asio's to_string.
        if (!ignored && owner.proxies_.count(remote.address().to_string())) {
            ReadProxyLine(s);
        } else {
            Log("connection from " + s->peer);
            Begin(s);
        }
        StartAccept();
    });
}

void AppServerListener::Loop::Sweep()
{
    sweep.expires_after(kSweep);
    // Re-arms itself after each pass. It ends when it is cancelled or when the server is stopping.
    sweep.async_wait([this](const asio::error_code& ec) {
        if (ec || stopping)
            return;
        const auto now = Clock::now();
        // Computed once per pass, so at most one idle session is closed per sweep.
        const bool full = owner.active_.load() >= maxConnections.load();
        std::shared_ptr<Session> longestIdle;
        // Starts at the idle limit and moves back to each older candidate, so the oldest idle
        // session wins. With a 60 s limit and sessions idle 70 s and 90 s, the 90 s one is closed.
        auto idleBefore = now - std::chrono::milliseconds(idleLimitMs.load());
        // Copied: closing a session takes it out of the set.
        const std::vector<std::shared_ptr<Session>> all(sessions.begin(), sessions.end());
        for (const auto& s : all) {
            if (s->closed)
                continue;
            switch (s->state) {
            case Session::State::Idle:
                if (full && s->since <= idleBefore) {
                    idleBefore = s->since;
                    longestIdle = s;
                }
                break;
            case Session::State::Handshake:
                if (now - s->since > L().handshakeTime)
                    Close(s,
                        (s->proxied ? "the proxy did not name its client within "
                                    : "the client did not complete its TLS handshake within ")
                            + Seconds(L().handshakeTime));
                break;
            case Session::State::Reading: {
                // Budget waits are left out of the time spent.
                const auto spent = now - s->frameStart - s->waited;
                if (spent > L().frameTime) {
                    Close(s,
                        "the client did not complete its frame within " + Seconds(L().frameTime));
                } else if (spent > L().rateGrace) {
                    // After the grace period, for example with minRate 1000 and 5 s spent, fewer
                    // than 5000 bytes received closes the connection.
                    const double seconds = std::chrono::duration<double>(spent).count();
                    if (static_cast<double>(s->frameBytes)
                        < static_cast<double>(L().minRate) * seconds)
                        Close(s,
                            "the client sent its frame slower than " + std::to_string(L().minRate)
                                + " bytes a second");
                }
                break;
            }
            case Session::State::Waiting:
                // A frame that has waited past budgetWait is read and answered "busy" instead of
                // being kept.
                if (now - s->since > L().budgetWait)
                    GoBusy(s);
                break;
            case Session::State::Writing:
                if (now - s->since > L().frameTime)
                    Close(s,
                        "the answer could not be delivered: the client did not take it within "
                            + Seconds(L().frameTime));
                break;
            // A call on the pool has no deadline here.
            case Session::State::Serving:
                break;
            }
        }
        if (longestIdle)
            Close(longestIdle, "closed while idle to make room for another client");
        // The heap is trimmed only when no frame holds budget, so large payload buffers freed
        // since the last trim are handed back together.
        if (trimWanted && budgetUsed.load() == 0) {
            trimWanted = false;
            ::malloc_trim(0);
        }
        // Resumes accepting once the count has dropped below the limit.
        StartAccept();
        Sweep();
    });
}

void AppServerListener::Loop::Begin(const std::shared_ptr<Session>& s)
{
    // With TLS configured, the first byte decides between TLS and plain; without it, frames are
    // read directly.
    if (tls)
        Greet(s);
    else
        StartFrame(s);
}

void AppServerListener::Loop::ReadProxyLine(const std::shared_ptr<Session>& s)
{
    // A byte at a time, so that nothing after the line is read here: the line is at most 107
    // bytes, once per connection. The sweep closes a proxy that takes longer than a handshake.
    if (s->proxyLine.empty()) {
        // Set only on the first byte, so the sweep's handshakeTime covers the whole line.
        s->state = Session::State::Handshake;
        s->proxied = true;
        s->since = Clock::now();
    }
    s->socket.async_read_some(
        asio::buffer(&s->proxyByte, 1), [this, s](const asio::error_code& ec, size_t n) {
            if (s->closed)
                return;
            if (ec || n == 0) {
                // A read of zero bytes with no error counts as the proxy closing.
                Close(s, Ended(ec) || !ec ? "closed by the proxy" : "the connection broke");
                return;
            }
            s->proxyLine += s->proxyByte;
            const bool ended = s->proxyByte == '\n';
            // Rejects as soon as the bytes so far cannot begin a PROXY header, without waiting for
            // a full line.
            if (!ProxyHeader::MayStart(s->proxyLine)) {
                Close(s, "the proxy sent no PROXY header");
                return;
            }
            // Reading goes on until a newline or kMaxLength bytes, whichever comes first; Parse
            // then judges the line.
            if (!ended && s->proxyLine.size() < ProxyHeader::kMaxLength) {
                ReadProxyLine(s);
                return;
            }
            std::string error;
            const auto header = ProxyHeader::Parse(s->proxyLine, error);
            s->proxyLine.clear();
            // The line is needed once, so its memory is freed.
            s->proxyLine.shrink_to_fit();
            if (!header) {
                Close(s, error);
                return;
            }
            // Cleared so that a later Handshake timeout is reported as a TLS failure.
            s->proxied = false;
            if (header->known) {
                const std::string proxy = s->peer;
                // An IPv6 address is bracketed so the ":port" that follows stays readable.
                s->peer = (header->address.find(':') != std::string::npos
                                  ? "[" + header->address + "]"
                                  : header->address)
                    + ":" + std::to_string(header->port);
                // Calls are attributed to the client the proxy named, not to the proxy.
                s->caller = std::make_shared<TConnectionCaller>(header->address);
                Log("connection from " + s->peer + " through the proxy " + proxy);
            } else {
                Log("connection from " + s->peer + " (the proxy's own)");
            }
            Begin(s);
        });
}

void AppServerListener::Loop::Greet(const std::shared_ptr<Session>& s)
{
    // Until its first byte the client counts as idle (a full server may close it); the byte is
    // only looked at, so a plain frame is then read whole as usual.
    s->state = Session::State::Idle;
    s->since = Clock::now();
    s->socket.async_receive(asio::buffer(s->peek, 1), tcp::socket::message_peek,
        [this, s](const asio::error_code& ec, size_t n) {
            if (s->closed)
                return;
            if (ec || n == 0) {
                Close(s, Ended(ec) || !ec ? "closed by the client" : "the connection broke");
                return;
            }
            // A TLS record goes to the handshake; anything else is a plain frame.
            if (static_cast<uint8_t>(s->peek[0]) == kTlsHandshakeRecord) {
                Handshake(s);
                return;
            }
            // A plain client of a TLS-only server still has its first frame read, so it can be
            // answered under its call id before the close.
            s->refusePlain = owner.tls_.requireTls;
            StartFrame(s);
        });
}

void AppServerListener::Loop::Handshake(const std::shared_ptr<Session>& s)
{
    s->state = Session::State::Handshake;
    s->since = Clock::now();
    // The stream wraps the session's socket, so Close on that socket also ends the TLS stream.
    s->tls = std::make_unique<asio::ssl::stream<tcp::socket&>>(s->socket, *tls);
    s->tls->async_handshake(asio::ssl::stream_base::server, [this, s](const asio::error_code& ec) {
        if (s->closed)
            return;
        if (ec) {
            Close(s, "TLS handshake failed: " + ec.message());
            return;
        }
        SSL* ssl = s->tls->native_handle();
        Log("connection " + s->peer + ": " + SSL_get_version(ssl) + ", "
            + SSL_CIPHER_get_name(SSL_get_current_cipher(ssl)));
        StartFrame(s);
    });
}

void AppServerListener::Loop::RefusePlain(
    const std::shared_ptr<Session>& s, std::string_view payloadStart)
{
    // The call is answered under its own id, so that the client shows the text as the failure
    // of what it asked.
    GiveBack(*s);
    // Without a readable call id, the failure goes out under id 0.
    const auto id = PeekCallId(payloadStart);
    s->closeAfterWrite = "a plain connection to a server that takes TLS connections only";
    Write(s,
        EncodeFrame(Failure(id.value_or(0),
                        "This application server takes TLS connections only: turn TLS on in the "
                        "client profile (OrvaneC.ini, [Server Information] TLS=1)"),
            owner.streamLimits_));
}

void AppServerListener::Loop::StartFrame(const std::shared_ptr<Session>& s)
{
    // Resets every per-frame counter. Idle state lets the idle limit, and the "closed by the
    // client" wording, apply until the first byte arrives.
    s->state = Session::State::Idle;
    s->since = Clock::now();
    s->headerHave = 0;
    s->have = 0;
    s->frameBytes = 0;
    s->waited = {};
    s->discarding = false;
    ReadHeader(s);
}

void AppServerListener::Loop::ReadHeader(const std::shared_ptr<Session>& s)
{
    // Reads only the bytes still missing from the header, so a header split over several reads is
    // put together in place.
    s->ReadSome(asio::buffer(s->header + s->headerHave, kFrameHeaderSize - s->headerHave),
        [this, s](const asio::error_code& ec, size_t n) {
            if (s->closed)
                return;
            if (ec) {
                // A close before any byte of the frame is an ordinary close; after one, the frame
                // was cut short.
                const bool started = s->state != Session::State::Idle;
                Close(s,
                    Ended(ec)
                        ? (started ? "the client closed the connection in the middle of a frame"
                                   : "closed by the client")
                        : "the connection broke");
                return;
            }
            // The frame clock starts at its first byte, not when the session began waiting.
            if (s->state == Session::State::Idle) {
                s->state = Session::State::Reading;
                s->frameStart = Clock::now();
            }
            s->headerHave += n;
            s->frameBytes += n;
            if (s->headerHave < kFrameHeaderSize) {
                ReadHeader(s);
                return;
            }
            try {
                s->frame = ReadFrameHeader(
                    std::string_view(s->header, kFrameHeaderSize), owner.streamLimits_);
            } catch (const VariantStreamError& e) {
                // A TLS hello that reaches a server without a TLS context fails header parsing;
                // its first byte tells the two cases apart, so the message can say what is
                // missing.
                if (!tls && static_cast<uint8_t>(s->header[0]) == kTlsHandshakeRecord)
                    Close(s,
                        "a TLS client connected, but this server has no certificate "
                        "(start it with --tls-cert and --tls-key)");
                else
                    Close(s, std::string("malformed frame: ") + e.what());
                return;
            }
            Admit(s);
        });
}

bool AppServerListener::Loop::TakeBudget(Session& s, size_t bytes)
{
    // All or nothing. TakeBudget and GiveBack are called only on the loop thread, so the check and
    // the add cannot interleave.
    if (budgetUsed.load() + bytes > L().frameBudget)
        return false;
    budgetUsed += bytes;
    s.held += bytes;
    return true;
}

void AppServerListener::Loop::GiveBack(Session& s)
{
    // Safe to call repeatedly; only the first call after a take returns anything.
    if (s.held == 0)
        return;
    budgetUsed -= s.held;
    s.held = 0;
    trimWanted = true;
    // Freed budget goes straight to the queued frames.
    ServeWaiters();
}

size_t AppServerListener::Loop::Need(const Session& s) const
{
    // A frame larger than the whole budget runs alone.
    return std::min(s.frame.payloadSize * TListenerLimits::kFrameCost, L().frameBudget);
}

void AppServerListener::Loop::Admit(const std::shared_ptr<Session>& s)
{
    s->payload.clear();
    // Small frames skip the budget. A large frame takes budget directly only when nobody is
    // queued, so it cannot overtake a waiter.
    if (s->frame.payloadSize <= TListenerLimits::kSmallFrame
        || (waiters.empty() && TakeBudget(*s, Need(*s)))) {
        ReadPayload(s);
        return;
    }
    // Nothing more is read until the budget has room; a peek notices a client that gives up.
    s->state = Session::State::Waiting;
    s->since = Clock::now();
    waiters.push_back(s);
    // Only an error closes the connection here. Data that arrives while waiting stays in the
    // socket for ReadPayload.
    s->socket.async_receive(asio::buffer(s->peek, 1), tcp::socket::message_peek,
        [this, s](const asio::error_code& ec, size_t) {
            if (!s->closed && s->state == Session::State::Waiting && ec)
                Close(s,
                    Ended(ec) ? "the client closed the connection in the middle of a frame"
                              : "the connection broke");
        });
}

void AppServerListener::Loop::ServeWaiters()
{
    while (!waiters.empty()) {
        auto s = waiters.front().lock();
        // Entries for sessions that closed, or that GoBusy has moved on, are dropped.
        if (!s || s->closed || s->state != Session::State::Waiting) {
            waiters.pop_front();
            continue;
        }
        if (!TakeBudget(*s, Need(*s)))
            return; // first come, first served
        waiters.pop_front();
        // Time spent in the queue adds to waited, which the frame deadline leaves out.
        s->waited += Clock::now() - s->since;
        s->state = Session::State::Reading;
        ReadPayload(s);
    }
}

void AppServerListener::Loop::GoBusy(const std::shared_ptr<Session>& s)
{
    // The frame is read to its end without being kept and answered "busy": the client learns it
    // at once and the connection stays usable.
    s->waited += Clock::now() - s->since;
    // No budget is taken and the payload is not kept; only the prefix is stored.
    s->state = Session::State::Reading;
    s->discarding = true;
    ReadPayload(s);
}

void AppServerListener::Loop::ReadPayload(const std::shared_ptr<Session>& s)
{
    const size_t size = s->frame.payloadSize;
    // Also covers a payload of size 0, which completes at once.
    if (s->have == size) {
        Complete(s);
        return;
    }
    // Each read is at most 64 KiB, and never goes past the end of the payload.
    const size_t piece = std::min(kPiece, size - s->have);
    asio::mutable_buffer into;
    if (s->discarding) {
        // The first bytes are kept for the call id; the rest goes to the loop's scratch buffer.
        into = s->have < kPrefix
            ? asio::buffer(s->prefix + s->have, std::min(piece, kPrefix - s->have))
            : asio::buffer(scratch, piece);
    } else {
        // A large frame holds budget for all of it: its buffer is taken at once (pages count
        // only once written) so that growing it never copies.
        if (size > TListenerLimits::kSmallFrame && s->payload.capacity() < size)
            s->payload.reserve(size);
        // The string is grown only to have plus one piece. With have at 1000 and a 64 KiB piece,
        // it becomes 1000 + 65536 bytes, however large the frame claims to be.
        if (s->payload.size() < s->have + piece)
            s->payload.resize(s->have + piece);
        into = asio::buffer(s->payload.data() + s->have, s->payload.size() - s->have);
    }
    s->ReadSome(into, [this, s](const asio::error_code& ec, size_t n) {
        if (s->closed)
            return;
        if (ec) {
            Close(s,
                Ended(ec) ? "the client closed the connection in the middle of a frame"
                          : "the connection broke");
            return;
        }
        s->have += n;
        s->frameBytes += n;
        ReadPayload(s);
    });
}

void AppServerListener::Loop::Complete(const std::shared_ptr<Session>& s)
{
    // Checked first, so a plain frame on a TLS-only server is refused whether it was kept or
    // discarded.
    if (s->refusePlain) {
        RefusePlain(s,
            s->discarding ? std::string_view(s->prefix, std::min(kPrefix, s->have))
                          : std::string_view(s->payload.data(), s->have));
        return;
    }
    if (s->discarding) {
        // A discarded Release needs no answer, so the next frame is read.
        if (s->frame.kind == FrameKind::Release) {
            StartFrame(s);
            return;
        }
        const auto id = PeekCallId(std::string_view(s->prefix, std::min(kPrefix, s->have)));
        // A Reply from the client, or a busy frame without a call id, cannot be answered, so the
        // connection ends.
        if (!id || s->frame.kind == FrameKind::Reply) {
            Close(s, "malformed frame: the payload does not begin with a call id");
            return;
        }
        Log("connection " + s->peer + ": a frame of " + std::to_string(s->frame.payloadSize)
            + " bytes was answered busy");
        Write(s,
            EncodeFrame(Failure(*id,
                            "The server is busy: no memory is free for a frame of this size now; "
                            "send it again later"),
                owner.streamLimits_));
        return;
    }
    // inFlight makes Close leave Finish to Served while the pool still uses the session.
    s->state = Session::State::Serving;
    s->inFlight = true;
    // Drops the unfilled tail left by the last resize.
    s->payload.resize(s->have);
    // Serve runs on the pool; its result is posted back to io, so Served and all session state
    // changes run on the loop thread.
    asio::post(pool, [this, s, kind = s->frame.kind, payload = std::move(s->payload)]() mutable {
        auto [bytes, closeReason] = Serve(*s, kind, std::move(payload));
        asio::post(io,
            [this, s, bytes = std::move(bytes), closeReason = std::move(closeReason)]() mutable {
                Served(s, std::move(bytes), std::move(closeReason));
            });
    });
    // Reset after the move, so the session holds a defined empty payload.
    s->payload = std::string();
}

void AppServerListener::Loop::Served(
    const std::shared_ptr<Session>& s, std::string bytes, std::string closeReason)
{
    // Cleared first, so the Close below, or Finish, can release the session.
    s->inFlight = false;
    GiveBack(*s);
    // The connection closed during the call: Close deferred Finish, and it runs here.
    if (s->closed) {
        Finish(s);
        return;
    }
    if (!closeReason.empty()) {
        Close(s, closeReason);
        return;
    }
    // An empty answer comes from Release; the next frame is read without a write.
    if (bytes.empty()) {
        StartFrame(s);
        return;
    }
    Write(s, std::move(bytes));
}

void AppServerListener::Loop::Write(const std::shared_ptr<Session>& s, std::string bytes)
{
    // In Writing state, the sweep closes the session if the client has not taken the answer within
    // frameTime.
    s->state = Session::State::Writing;
    s->since = Clock::now();
    s->reply = std::move(bytes);
    s->WriteAll(s->reply, [this, s](const asio::error_code& ec, size_t) {
        if (s->closed)
            return;
        // The buffer is freed once the write is done.
        s->reply = std::string();
        if (ec) {
            Close(s, "the answer could not be delivered");
            return;
        }
        // A refused plain client is closed after its answer arrives.
        if (!s->closeAfterWrite.empty()) {
            Close(s, s->closeAfterWrite);
            return;
        }
        StartFrame(s);
    });
}

void AppServerListener::Loop::Close(const std::shared_ptr<Session>& s, const std::string& reason)
{
    // Idempotent: a second Close, from the sweep or another handler, does nothing.
    if (s->closed)
        return;
    s->closed = true;
    asio::error_code ignored;
    s->socket.shutdown(tcp::socket::shutdown_both, ignored);
    s->socket.close(ignored);
    // Buffers are freed at once, even while handlers still hold the session.
    s->payload = std::string();
    s->reply = std::string();
    Log("connection " + s->peer + " ended: " + reason);
    // During a call, the budget and Finish wait for Served, because Serve still uses the session's
    // objects.
    if (!s->inFlight) {
        GiveBack(*s);
        Finish(s);
    }
}

void AppServerListener::Loop::Finish(const std::shared_ptr<Session>& s)
{
    // Objects are released on the loop thread. Erasing the session drops the loop's reference, so
    // the session lives only as long as pending handlers hold it.
    s->objects.clear();
    sessions.erase(s);
    --owner.active_;
    owner.active_.notify_all();
    // A freed slot lets accepting resume below maxConnections.
    StartAccept();
}

void AppServerListener::Loop::StopAll()
{
    // stopping stops StartAccept and the sweep and accept handlers.
    stopping = true;
    asio::error_code ignored;
    acceptor.close(ignored);
    sweep.cancel();
    retry.cancel();
    // Copied, because Close erases from the set.
    const std::vector<std::shared_ptr<Session>> all(sessions.begin(), sessions.end());
    for (const auto& s : all)
        Close(s, "server stopping");
}

std::pair<std::string, std::string> AppServerListener::Loop::Serve(
    Session& s, FrameKind kind, std::string payload)
{
    // Runs on the pool. Only one call per connection is here at a time, so objects needs no lock.
    const StreamLimits& limits = owner.streamLimits_;
    Frame frame;
    try {
        frame = DecodeFramePayload(kind, payload, limits);
    } catch (const VariantStreamError& e) {
        // A payload that cannot be decoded ends the connection instead of getting an answer.
        return { {}, std::string("malformed frame: ") + e.what() };
    }
    // The decoded frame holds everything the call needs, so the raw bytes are freed before the
    // call.
    payload = std::string(); // the decoded frame is all the call needs
    ReplyFrame reply;
    if (const auto* release = std::get_if<ReleaseFrame>(&frame)) {
        // Releasing an unknown handle does nothing, and Release is never answered.
        s.objects.erase(release->object);
        return {};
    } else if (const auto* create = std::get_if<CreateFrame>(&frame)) {
        reply.callId = create->callId;
        try {
            // Each connection holds at most maxObjects objects.
            if (s.objects.size() >= L().maxObjects) {
                reply = Failure(create->callId,
                    "This connection already holds " + std::to_string(L().maxObjects)
                        + " objects; release one before creating another");
            } else if (DispatchPtr object
                = owner.factory_ ? owner.factory_(create->progId, s.caller) : nullptr) {
                const uint32_t handle = s.nextHandle++;
                s.objects[handle] = std::move(object);
                reply.result = static_cast<int64_t>(handle);
            } else {
                reply = Failure(
                    create->callId, "The application server does not serve " + create->progId);
            }
        } catch (const std::exception& e) {
            reply = Failure(create->callId, e.what());
        } catch (...) {
            reply = Failure(create->callId, "Cannot create " + create->progId);
        }
    } else if (auto* call = std::get_if<CallFrame>(&frame)) {
        reply.callId = call->callId;
        const auto it = s.objects.find(call->object);
        if (it == s.objects.end()) {
            reply = Failure(call->callId, "Unknown object handle " + std::to_string(call->object));
        } else {
            // A copy, so that after Invoke each argument can be compared with what the client
            // sent; only the changed ones go back in written, with their index.
            std::vector<Variant> args = call->args;
            try {
                reply.result = it->second->Invoke(call->member, call->kind, args);
                for (size_t i = 0; i < args.size(); ++i)
                    if (!(args[i] == call->args[i]))
                        reply.written.emplace_back(static_cast<uint32_t>(i), std::move(args[i]));
            } catch (const std::exception& e) {
                reply = Failure(call->callId, e.what());
            } catch (...) {
                reply = Failure(call->callId, "Unexpected failure in " + call->member);
            }
        }
    } else {
        // A Reply frame from the client ends the connection.
        return { {}, "the client sent an answer frame" };
    }
    try {
        return { EncodeFrame(reply, limits), {} };
    } catch (const VariantStreamError& e) {
        // If the answer cannot be encoded within the limits, a failure under the same call id is
        // sent instead.
        return { EncodeFrame(
                     Failure(reply.callId, std::string("The answer cannot be sent: ") + e.what()),
                     limits),
            {} };
    }
}

// Wraps the plain factory so it ignores the caller. A null factory stays null, and Serve then
// answers that the progId is not served.
AppServerListener::AppServerListener(Factory factory, StreamLimits limits)
    : AppServerListener(factory
            ? CallerFactory(
                [factory = std::move(factory)](const std::string& progId,
                    const std::shared_ptr<TConnectionCaller>&) { return factory(progId); })
            : CallerFactory(),
        limits)
{
}

AppServerListener::AppServerListener(CallerFactory factory, StreamLimits limits)
    : factory_(std::move(factory))
    , streamLimits_(limits)
{
}

// Stopping first, so the loop thread and the pool are joined before the members go.
AppServerListener::~AppServerListener() { Stop(); }

void AppServerListener::SetTrustedProxies(const std::vector<std::string>& addresses)
{
    proxies_.clear();
    for (const std::string& a : addresses) {
        asio::error_code ec;
        const auto address = asio::ip::make_address(a, ec);
        if (ec)
            throw std::invalid_argument("not an address: " + a);
        // Stored in asio's normalized form, so it matches the remote address strings compared in
        // StartAccept.
        proxies_.insert(address.to_string());
    }
}

void AppServerListener::Log(const std::string& line) const
{
    if (log_)
        log_(line);
}

void AppServerListener::SetLimits(const TListenerLimits& limits)
{
    // The setters below also pass the values to a running loop.
    limits_ = limits;
    SetMaxConnections(limits.maxConnections);
    SetIdleLimit(limits.idleLimit);
}

void AppServerListener::SetMaxConnections(int count)
{
    // Clamped to at least 1.
    limits_.maxConnections = count < 1 ? 1 : count;
    if (loop_)
        loop_->maxConnections = limits_.maxConnections;
}

void AppServerListener::SetIdleLimit(std::chrono::milliseconds limit)
{
    limits_.idleLimit = limit;
    if (loop_)
        loop_->idleLimitMs = limit.count();
}

size_t AppServerListener::BudgetInUse() const { return loop_ ? loop_->budgetUsed.load() : 0; }

int AppServerListener::Start(const std::string& address, int port)
{
    // One loop per listener; Stop must come before another Start.
    if (loop_)
        throw std::runtime_error(
            "The server is already listening on port " + std::to_string(port_));
    const std::string where = address + ":" + std::to_string(port);
    std::unique_ptr<asio::ssl::context> tls;
    // The TLS context is built before binding, so a bad certificate or key fails before any port
    // is taken.
    if (TlsEnabled())
        tls = MakeTlsContext(tls_);
    auto loop = std::make_unique<Loop>(*this, limits_.callThreads);
    loop->tls = std::move(tls);
    loop->maxConnections = limits_.maxConnections;
    loop->idleLimitMs = limits_.idleLimit.count();
    try {
        tcp::resolver resolver(loop->io);
        // An empty address means every IPv4 interface; the port must be numeric.
        const auto found = resolver.resolve(address.empty() ? std::string("0.0.0.0") : address,
            std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service);
        // Only the first resolved endpoint is used.
        const tcp::endpoint endpoint = found.begin()->endpoint();
        loop->acceptor.open(endpoint.protocol());
        loop->acceptor.set_option(tcp::acceptor::reuse_address(true));
        loop->acceptor.bind(endpoint);
        loop->acceptor.listen(64);
        // Read back from the socket, so port 0 returns the port the system chose.
        port_ = loop->acceptor.local_endpoint().port();
    } catch (const asio::system_error& e) {
        std::string text = "Cannot listen on " + where + ": " + e.code().message();
        if (e.code() == asio::error::access_denied && port < 1024)
            text += " (ports below 1024 need privileges; choose another port)";
        // The pool's threads are released and joined before the loop is destroyed by the throw.
        loop->guard.reset();
        loop->pool.join();
        throw std::runtime_error(text);
    }
    Loop* l = loop.get();
    loop_ = std::move(loop);
    // StartAccept and Sweep touch loop state, so they are posted to run on the loop thread.
    asio::post(l->io, [l] {
        l->StartAccept();
        l->Sweep();
    });
    l->thread = std::thread([l] { l->io.run(); });
    Log("listening on " + address + ":" + std::to_string(port_));
    return port_;
}

void AppServerListener::Stop()
{
    if (!loop_)
        return;
    Loop* l = loop_.get();
    {
        // Blocks until StopAll has run on the loop thread.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        asio::post(l->io, [&] {
            l->StopAll();
            std::lock_guard g(m);
            done = true;
            cv.notify_all();
        });
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done; });
    }
    // Calls under way end and hand their connections back to the loop, which finishes them.
    l->pool.join();
    // With the guard gone, io.run returns once the handlers posted by the pool have run.
    l->guard.reset();
    l->thread.join();
    // Sessions still in the set were never finished, so their objects are released and their count
    // is removed here.
    for (const auto& s : l->sessions) {
        s->objects.clear();
        --active_;
    }
    active_.notify_all();
    // Destroys the loop, its io_context and any remaining sessions.
    loop_.reset();
    Log("stopped");
}

void AppServerListener::WaitForActiveConnections(int count) const
{
    // Blocks until the count equals exactly count, waking on every change the loop notifies.
    for (int now = active_.load(); now != count; now = active_.load())
        active_.wait(now);
}

} // namespace zrv
