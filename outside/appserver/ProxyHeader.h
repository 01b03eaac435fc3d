#pragma once
// The line a TCP proxy in front of several servers sends first on each connection it passes on
// (version 1 of the PROXY protocol, which HAProxy's "send-proxy" writes):
//
//     PROXY TCP4 203.0.113.7 10.0.0.5 40312 5211\r\n
//     PROXY TCP6 2001:db8::7 2001:db8::5 40312 5211\r\n
//     PROXY UNKNOWN ...\r\n          (the proxy's own connection, e.g. a health check)
//
// It names the client the proxy serves. The server believes it only from the addresses it was told
// are its proxies; anyone else's first bytes are a frame as ever.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zrv {

struct ProxyHeader {
    // The longest line the protocol allows, "\r\n" included.
    static constexpr size_t kMaxLength = 107;

    bool known = false; // false for UNKNOWN: the connection is the proxy's own
    std::string address; // the client's address, as the server would write it
    int port = 0;

    // Whether a header can begin with these bytes (the first of a line still arriving).
    static bool MayStart(std::string_view start);
    // Reads one whole line ("\r\n" at its end); nothing, with the reason, when it is no valid
    // header.
    static std::optional<ProxyHeader> Parse(std::string_view line, std::string& error);
};

} // namespace zrv
