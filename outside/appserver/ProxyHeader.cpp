/*
 * Parses the first line of version 1 of the PROXY protocol. Parse checks the length and the line
 * end, splits the line on single spaces, and validates both addresses and both ports. Only the
 * source is kept; the destination is read just to check it.
 */
#include "ProxyHeader.h"

#include <asio/ip/address.hpp>

#include <algorithm>
#include <charconv>
#include <vector>

namespace zrv {

namespace {

    std::vector<std::string_view> Words(std::string_view text)
    {
        std::vector<std::string_view> words;
        size_t at = 0;
        while (at <= text.size()) {
            const size_t space = text.find(' ', at);
            // Each space ends a word, so two spaces give an empty word and a trailing space gives
            // an empty last word, and validation later rejects both.
            words.push_back(text.substr(at, space == std::string_view::npos ? space : space - at));
            if (space == std::string_view::npos)
                break;
            at = space + 1;
        }
        return words;
    }

    bool Port(std::string_view text, int& port)
    {
        // Decimal, no sign, no leading zero, 0..65535.
        if (text.empty() || text.size() > 5 || text[0] < '0' || text[0] > '9'
            || (text.size() > 1 && text[0] == '0'))
            return false;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
        return ec == std::errc() && end == text.data() + text.size() && port <= 65535;
    }

    bool Address(std::string_view text, bool v6, std::string& out)
    {
        asio::error_code ec;
        const auto address = asio::ip::make_address(std::string(text), ec);
        // A TCP4 line must hold IPv4 addresses and a TCP6 line IPv6 ones; an IPv6 address with a
        // zone such as %eth0 is refused.
        if (ec || address.is_v6() != v6 || (v6 && address.to_v6().scope_id() != 0))
            return false;
        out = address.to_string();
        return true;
    }

} // namespace

bool ProxyHeader::MayStart(std::string_view start)
{
    constexpr std::string_view kPrefix = "PROXY ";
    // Only the bytes received so far are compared: "PRO" and an empty start may still begin a
    // header, "GET" cannot.
    return kPrefix.substr(0, std::min(start.size(), kPrefix.size()))
        == start.substr(0, std::min(start.size(), kPrefix.size()));
}

std::optional<ProxyHeader> ProxyHeader::Parse(std::string_view line, std::string& error)
{
    if (line.size() > kMaxLength || line.size() < 2 || line.substr(line.size() - 2) != "\r\n") {
        error = "the proxy's header line is not ended within " + std::to_string(kMaxLength)
            + " bytes";
        return std::nullopt;
    }
    line.remove_suffix(2);
    const auto words = Words(line);
    if (words.size() < 2 || words[0] != "PROXY") {
        error = "the proxy sent no PROXY header";
        return std::nullopt;
    }
    // UNKNOWN needs no further words and ignores any that follow.
    if (words[1] == "UNKNOWN")
        return ProxyHeader {};
    ProxyHeader header;
    header.known = true;
    int destinationPort = 0;
    std::string destination;
    const bool v6 = words[1] == "TCP6";
    if ((words[1] != "TCP4" && !v6) || words.size() != 6
        || !Address(words[2], v6, header.address) || !Address(words[3], v6, destination)
        || !Port(words[4], header.port) || !Port(words[5], destinationPort)) {
        error = "the proxy's header is malformed";
        return std::nullopt;
    }
    return header;
}

} // namespace zrv
