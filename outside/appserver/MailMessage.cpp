/*
 * Builds one outgoing mail as a single CRLF text. ComposeMail writes the headers, passing display
 * names and the subject through HeaderText. It then writes two base64 bodies, broken into
 * 76-character lines and separated by a boundary made from the message id. Base64 encodes both the
 * header words and the bodies.
 */
#include "MailMessage.h"

#include <algorithm>
#include <utility>

namespace zrv {

namespace {

    // The bytes of the UTF-8 character that begins with c (1 for a stray continuation byte).
    size_t CharacterBytes(unsigned char c)
    {
        // Lead-byte classes: below 0xC0 (ASCII or a continuation byte) gives 1, 0xC0–0xDF gives 2,
        // 0xE0–0xEF gives 3, and anything higher gives 4.
        return c < 0xc0 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    }

    std::string Lines76(const std::string& encoded)
    {
        std::string out;
        // 76 is the RFC 2045 limit for a base64 line. Every chunk, the last one included, ends in
        // CRLF, and an empty input gives "".
        for (size_t i = 0; i < encoded.size(); i += 76)
            out += encoded.substr(i, 76) + "\r\n";
        return out;
    }

    // A boundary no base64 text can hold: "=" comes only at the end of one, "_" never.
    std::string Boundary(const std::string& messageId)
    {
        std::string b = "=_alt_";
        for (char c : messageId)
            b += (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? c
                                                                                            : '_';
        // The result is cut to 70 characters, the RFC 2046 limit for a boundary. Every byte of the
        // id other than a letter or digit becomes "_", so the boundary is always a plain token.
        return b.substr(0, 70);
    }

} // namespace

std::string Base64(const std::string& bytes)
{
    static const char* const table
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // Each full group packs 3 bytes into a 24-bit value, read as four 6-bit table indices.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16)
            | (static_cast<unsigned char>(bytes[i + 1]) << 8)
            | static_cast<unsigned char>(bytes[i + 2]);
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    // The tail handles one or two leftover bytes. One leftover byte gives two characters and "==",
    // and two give three characters and "=". For example, 4 input bytes give one full group plus a
    // one-byte tail, 8 characters in all.
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string HeaderText(const std::string& text)
{
    bool ascii = true;
    for (unsigned char c : text)
        ascii = ascii && c >= 0x20 && c < 0x7f;
    if (ascii)
        return text;
    // 39 bytes make 52 characters of base64 and, with "=?UTF-8?B?" and "?=", a word of 64: one
    // fits on a line after the longest header name used here ("Subject: ").
    constexpr size_t kBytesPerWord = 39;
    std::string out;
    for (size_t start = 0; start < text.size();) {
        size_t end = start;
        while (end < text.size()) {
            const size_t next = end + CharacterBytes(static_cast<unsigned char>(text[end]));
            // Stops before a character that would push the word past 39 bytes, so no character is
            // split. Three-byte characters, for example, fit 13 to a word.
            if (next - start > kBytesPerWord)
                break;
            end = next;
        }
        if (end == start) // a character longer than a word can hold cannot happen in UTF-8
            end = std::min(text.size(), start + kBytesPerWord);
        // This clamp covers a final character cut short in the data, whose lead byte claims bytes
        // past the end.
        end = std::min(end, text.size());
        out += (out.empty() ? "" : "\r\n ") + std::string("=?UTF-8?B?")
            + Base64(text.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::string ComposeMail(const TMailParts& parts)
{
    const auto address = [](const std::string& name, const std::string& mail) {
        // The name is encoded and followed by a space only when it is not empty; the address
        // itself is never encoded.
        return (name.empty() ? "" : HeaderText(name) + " ") + "<" + mail + ">";
    };
    const std::string boundary = Boundary(parts.messageId);
    std::string m;
    m += "Date: " + parts.date + "\r\n";
    m += "From: " + address(parts.fromName, parts.fromAddress) + "\r\n";
    m += "To: " + address(parts.toName, parts.toAddress) + "\r\n";
    m += "Subject: " + HeaderText(parts.subject) + "\r\n";
    m += "Message-ID: <" + parts.messageId + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n";
    m += "\r\n";
    m += "This is a message in two parts: plain text and HTML.\r\n";
    // Under RFC 2046, multipart/alternative lists the preferred part last, so HTML comes after the
    // plain text.
    for (const auto& [type, body] :
        { std::pair { "text/plain", &parts.plain }, std::pair { "text/html", &parts.html } }) {
        m += "\r\n--" + boundary + "\r\n";
        m += std::string("Content-Type: ") + type + "; charset=UTF-8\r\n";
        m += "Content-Transfer-Encoding: base64\r\n\r\n";
        m += Lines76(Base64(*body));
    }
    // The closing delimiter carries the trailing "--".
    m += "\r\n--" + boundary + "--\r\n";
    return m;
}

} // namespace zrv
