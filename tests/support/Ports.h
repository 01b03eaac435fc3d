#pragma once
// Ports on 127.0.0.1 for tests: one that nothing listens on, and one a test holds open itself.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zrv::test {

// A port bound on 127.0.0.1; with `listening` the socket listens and its descriptor goes to
// `fd` (the caller closes it), else it is closed again and nothing listens on the port.
inline int LoopbackPort(bool listening = false, int* fd = nullptr)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), len);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    if (listening && fd) {
        ::listen(s, 4);
        *fd = s;
    } else {
        ::close(s);
    }
    return ntohs(a.sin_port);
}

// A port on 127.0.0.1 that nothing listens on.
inline int ClosedPort() { return LoopbackPort(); }

} // namespace zrv::test
