/*
 * The constructor binds a listener to a kernel-chosen loopback port and starts an accept thread.
 * Each accepted client gets its own new connection to the server port, and two pump threads serve
 * the pair, one per direction. Frames are read whole, using the big-endian length in header bytes
 * 8–11, so the client-to-server pump can look up each call's member before forwarding it. A cut
 * armed by CutAt is used up by the first matching call on any connection. The destructor stops
 * accepting before it shuts the sockets, so no new pumps start while it joins them.
 */
#pragma once
// A loopback proxy between the window and a real application server that cuts the connection in
// the middle of a call: it passes frames both ways unchanged and, when the client's call of the
// chosen member comes by, closes both ends either before the server has it (the call is lost on
// the way) or once the server has answered it (the call was carried out, the answer is lost).

#include <msgpack.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zrv::test {

class TCuttingProxy {
public:
    enum class TCut { BeforeTheServer, AfterTheServer };

    explicit TCuttingProxy(int serverPort)
        : serverPort_(serverPort)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        // The port was left zero at bind, so the kernel picked a free one; getsockname reads it
        // back for Port().
        port_ = ntohs(a.sin_port);
        ::listen(listener_, 8);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~TCuttingProxy()
    {
        // Shutting the listener makes the blocked accept fail, which ends AcceptLoop so the join
        // can return.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        {
            // Shutting every socket wakes pumps blocked in recv; descriptors are closed only after
            // the joins, so no pump uses a closed descriptor.
            std::lock_guard lock(lock_);
            for (int fd : sockets_)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : pumps_)
            t.join();
        for (int fd : sockets_)
            ::close(fd);
    }
    TCuttingProxy(const TCuttingProxy&) = delete;
    TCuttingProxy& operator=(const TCuttingProxy&) = delete;

    int Port() const { return port_; }
    // Cuts the connection that carries the next call of `member` (without regard to case).
    void CutAt(const std::string& member, TCut how)
    {
        std::lock_guard lock(lock_);
        member_ = member;
        how_ = how;
    }
    // How many connections were cut.
    int Cuts() const { return cuts_; }

private:
    // Owned by pairs_ for the proxy's lifetime and shared by both pumps; dropNextReply is set by
    // the client pump and read by the server pump.
    struct Pair {
        int client;
        int server;
        std::atomic<bool> dropNextReply { false };
    };

    // recv may return fewer bytes than asked, so it loops; a zero (peer closed) or negative return
    // fails the whole read.
    static bool ReadAll(int fd, char* data, size_t n)
    {
        while (n > 0) {
            const ssize_t got = ::recv(fd, data, n, 0);
            if (got <= 0)
                return false;
            data += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }
    static bool WriteAll(int fd, const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising
            // SIGPIPE in the test process.
            const ssize_t put = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            done += static_cast<size_t>(put);
        }
        return true;
    }
    // One frame: the header and its payload; false when the connection ended.
    static bool ReadFrame(int fd, std::string& frame)
    {
        char header[12];
        if (!ReadAll(fd, header, sizeof header))
            return false;
        // Example: bytes 8–11 of 00 00 01 02 give 258, so the frame grows to 12 + 258 = 270 bytes.
        const uint32_t length = (uint32_t(uint8_t(header[8])) << 24)
            | (uint32_t(uint8_t(header[9])) << 16) | (uint32_t(uint8_t(header[10])) << 8)
            | uint32_t(uint8_t(header[11]));
        frame.assign(header, sizeof header);
        frame.resize(sizeof header + length);
        return ReadAll(fd, frame.data() + sizeof header, length);
    }
    // The member a Call frame names; empty for any other frame.
    static std::string CalledMember(const std::string& frame)
    {
        // Only frames whose byte 5 is 2 are inspected; the member is the third element of the
        // msgpack array, and any unpack failure yields empty.
        if (frame.size() < 12 || frame[5] != 2)
            return {};
        try {
            const msgpack::object_handle h = msgpack::unpack(frame.data() + 12, frame.size() - 12);
            const msgpack::object& o = h.get();
            if (o.type == msgpack::type::ARRAY && o.via.array.size >= 3
                && o.via.array.ptr[2].type == msgpack::type::STR)
                return o.via.array.ptr[2].as<std::string>();
        } catch (const std::exception&) {
        }
        return {};
    }
    bool Matches(const std::string& member, TCut& how)
    {
        std::lock_guard lock(lock_);
        // An empty member_ means nothing is armed. Clearing it on a match makes the cut one-shot:
        // with "Request" armed, "request" is cut and a later "Request" passes.
        if (member_.empty() || member.size() != member_.size()
            || ::strncasecmp(member.c_str(), member_.c_str(), member.size()) != 0)
            return false;
        how = how_;
        member_.clear();
        return true;
    }
    void Cut(Pair& pair)
    {
        // Shutting down both ends also unblocks the other pump's recv, so both threads exit;
        // either pump may count, hence the atomic.
        ++cuts_;
        ::shutdown(pair.client, SHUT_RDWR);
        ::shutdown(pair.server, SHUT_RDWR);
    }

    void AcceptLoop()
    {
        while (!stopping_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<uint16_t>(serverPort_));
            // If the server refuses, the client is dropped and accepting goes on.
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(server);
                ::close(client);
                continue;
            }
            auto* pair = new Pair { client, server };
            std::lock_guard lock(lock_);
            pairs_.emplace_back(pair);
            sockets_.push_back(client);
            sockets_.push_back(server);
            pumps_.emplace_back([this, pair] { ClientToServer(*pair); });
            pumps_.emplace_back([this, pair] { ServerToClient(*pair); });
        }
    }
    void ClientToServer(Pair& pair)
    {
        std::string frame;
        while (ReadFrame(pair.client, frame)) {
            TCut how;
            if (Matches(CalledMember(frame), how)) {
                // For BeforeTheServer the frame is never forwarded. For AfterTheServer the flag is
                // set before the forward, so the server's answer cannot pass it.
                if (how == TCut::BeforeTheServer) {
                    Cut(pair);
                    break;
                }
                pair.dropNextReply = true;
            }
            if (!WriteAll(pair.server, frame))
                break;
        }
        ::shutdown(pair.server, SHUT_WR);
    }
    void ServerToClient(Pair& pair)
    {
        std::string frame;
        while (ReadFrame(pair.server, frame)) {
            // The frame read while the flag is set is discarded, not forwarded, before both ends
            // are cut.
            if (pair.dropNextReply) {
                Cut(pair);
                break;
            }
            if (!WriteAll(pair.client, frame))
                break;
        }
        ::shutdown(pair.client, SHUT_RDWR);
    }

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ { false };
    std::atomic<int> cuts_ { 0 };
    std::mutex lock_;
    std::string member_;
    TCut how_ = TCut::BeforeTheServer;
    std::thread acceptor_;
    std::vector<std::thread> pumps_;
    std::vector<int> sockets_;
    std::vector<std::unique_ptr<Pair>> pairs_;
};

} // namespace zrv::test
