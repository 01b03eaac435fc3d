#pragma once
// The client's end of a TLS session over a connected, non-blocking socket (OpenSSL). The
// server's certificate must chain to a trusted authority (the CA file given, else the system's)
// and name the host that was dialled (a host name or an IP address); TLS 1.2 at least.
//
// Every step returns at once: when the socket has to become readable or writable first, it says
// which, and the caller waits (with its own deadline) and repeats the step. Failures raise
// TlsError with a text a user can act on (certificate not trusted, not made for this host,
// expired, the server does not speak TLS).

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>

namespace zrv {

class TlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The reason OpenSSL gave for its last failure on this thread (empty when it gave none); clears
// its queue of failures.
std::string OpenSslReason();

class TlsClientSession {
public:
    enum class Step { Done, WantRead, WantWrite };

    // `fd` stays the caller's; `host` is the name or address the certificate must carry. Raises
    // TlsError when the CA file cannot be read.
    TlsClientSession(int fd, const std::string& host, const std::string& caFile);
    ~TlsClientSession();
    TlsClientSession(const TlsClientSession&) = delete;
    TlsClientSession& operator=(const TlsClientSession&) = delete;

    Step Handshake();
    // Moves up to `size` bytes; `moved` tells how many when the step is Done. Reading raises
    // TlsError when the server closed the session.
    Step Write(const char* bytes, size_t size, size_t& moved);
    Step Read(char* into, size_t size, size_t& moved);
    // "TLSv1.3" and the like, once the handshake is done.
    std::string Version() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace zrv
