#pragma once
// A TCP connection to a server for sending whatever bytes a test likes (half a frame, a frame
// trickled in, a proxy's header line), and reading its answers frame by frame; over TLS when given
// the CA file of the server's certificate.

#include "platform/TlsClientSession.h"
#include "platform/VariantStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zrv::test {

class RawClient {
public:
    explicit RawClient(int port, const std::string& caFile = {})
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (connected_ && !caFile.empty()) {
            // The socket blocks, so every step is done when it returns.
            tls_ = std::make_unique<TlsClientSession>(fd_, "127.0.0.1", caFile);
            connected_ = tls_->Handshake() == TlsClientSession::Step::Done;
        }
    }
    ~RawClient() { ::close(fd_); }
    bool Connected() const { return connected_; }
    void Send(const std::string& bytes) const
    {
        // A blocking send may still return early (a signal while the server is slow to read):
        // the rest follows.
        size_t sent = 0;
        for (size_t n = 0; sent < bytes.size(); sent += n) {
            if (tls_) {
                // The socket blocks: a step that is not done was interrupted and is repeated.
                tls_->Write(bytes.data() + sent, bytes.size() - sent, n);
            } else {
                ssize_t r = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (r < 0 && errno == EINTR)
                    r = 0;
                if (r < 0)
                    break;
                n = static_cast<size_t>(r);
            }
        }
        ASSERT_EQ(sent, bytes.size());
    }
    // The next frame from the server; nothing when the connection ends first.
    std::optional<ReplyFrame> Answer() const
    {
        std::string header(kFrameHeaderSize, '\0');
        if (!Receive(header))
            return std::nullopt;
        std::string payload(ReadFrameHeader(header).payloadSize, '\0');
        if (!Receive(payload))
            return std::nullopt;
        return std::get<ReplyFrame>(DecodeFrame(header + payload));
    }

private:
    bool Receive(std::string& into) const
    {
        for (size_t have = 0; have < into.size();) {
            size_t n = 0;
            if (tls_) {
                try {
                    tls_->Read(into.data() + have, into.size() - have, n);
                } catch (const TlsError&) {
                    return false;
                }
            } else {
                const ssize_t r = ::recv(fd_, into.data() + have, into.size() - have, 0);
                if (r == 0 || (r < 0 && errno != EINTR))
                    return false;
                n = r > 0 ? static_cast<size_t>(r) : 0;
            }
            have += n;
        }
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::unique_ptr<TlsClientSession> tls_;
};

} // namespace zrv::test
