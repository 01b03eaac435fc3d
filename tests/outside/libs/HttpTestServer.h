/*
 * The constructor lets the kernel pick a free loopback port and starts one thread that polls the
 * listening socket every 50 ms, so stop_ is seen within about one poll. Each accepted connection
 * is read, recorded and answered in full on that thread before the next is accepted. SetReply and
 * Requests share one mutex with the server thread, so a reply set before a call applies to the
 * next request handled.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: answers every request with the reply the test
// set (or hangs up), one connection at a time, and records what it received.

#include "support/Ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class HttpTestServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string body;
        bool hangUp = false; // close the connection without answering
    };

    HttpTestServer()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed port asks the kernel for any free port; getsockname later writes the chosen
        // one back into the same addr.
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // A failure throws before the thread starts, so the destructor never runs on a half-built
        // server.
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), len) != 0
            || ::listen(listen_, 8) != 0
            || ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("test server cannot listen");
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HttpTestServer()
    {
        // Serve sees stop_ within one 50 ms poll; the listening socket is closed only after the
        // join, so the thread never polls a closed descriptor.
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }

    std::string Url(const std::string& path = "/service") const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void SetReply(Reply reply)
    {
        std::lock_guard guard(lock_);
        reply_ = std::move(reply);
    }
    // Returns a copy, so a test can inspect it while the server thread keeps appending.
    std::vector<Request> Requests() const
    {
        std::lock_guard guard(lock_);
        return requests_;
    }

    static int ClosedPort() { return zrv::test::ClosedPort(); }

private:
    void Serve()
    {
        while (!stop_) {
            pollfd p { listen_, POLLIN, 0 };
            // A timeout or poll error just loops back to check stop_.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            Handle(fd);
            ::close(fd);
        }
    }

    void Handle(int fd)
    {
        std::string data;
        char buf[4096];
        size_t headerEnd;
        // Reads until the blank line ending the headers; a connection closed or failing before
        // that is dropped without being recorded.
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            data.append(buf, static_cast<size_t>(n));
        }
        Request request;
        std::string head = data.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        // The target lies between the first and last space of the request line; "POST /portal/ws
        // HTTP/1.1" gives /portal/ws.
        size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
        request.method = first.substr(0, sp1);
        request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
        // pos points at the CRLF before each header line, which runs to the next CRLF or the end
        // of head; lines without a colon are skipped and a repeated name keeps its last value.
        for (size_t pos = lineEnd; pos != std::string::npos && pos < head.size();) {
            size_t next = head.find("\r\n", pos + 2);
            std::string line = head.substr(
                pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                std::transform(name.begin(), name.end(), name.begin(), ::tolower);
                // Spaces after the colon are dropped, trailing spaces kept.
                size_t v = line.find_first_not_of(' ', colon + 1);
                request.headers[name] = v == std::string::npos ? "" : line.substr(v);
            }
            pos = next;
        }
        size_t length = 0;
        // Without Content-Length the body is only what arrived along with the headers.
        if (auto it = request.headers.find("content-length"); it != request.headers.end())
            length = std::stoul(it->second);
        request.body = data.substr(headerEnd + 4);
        while (request.body.size() < length) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            request.body.append(buf, static_cast<size_t>(n));
        }
        // The request is recorded before the hang-up check, so a hung-up request still shows in
        // Requests.
        Reply reply;
        {
            std::lock_guard guard(lock_);
            requests_.push_back(request);
            reply = reply_;
        }
        if (reply.hangUp)
            return;
        // Every reply carries the reason phrase Test, text/xml and Connection: close; Serve closes
        // the socket once Handle returns.
        std::string out = "HTTP/1.1 " + std::to_string(reply.status)
            + " Test\r\nContent-Type: "
              "text/xml; charset=utf-8\r\nContent-Length: "
            + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        for (size_t sent = 0; sent < out.size();) {
            // MSG_NOSIGNAL stops a client that already left from raising SIGPIPE; a failed send
            // abandons the rest.
            ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<size_t>(n);
        }
    }

    int listen_ = -1;
    int port_ = 0;
    // Written by the destructor and read by the server thread, hence atomic.
    std::atomic<bool> stop_ { false };
    std::thread thread_;
    // Mutable so the const Requests can lock it.
    mutable std::mutex lock_;
    Reply reply_;
    std::vector<Request> requests_;
};
