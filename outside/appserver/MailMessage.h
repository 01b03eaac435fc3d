#pragma once
// An RFC 5322 mail of two alternative parts (RFC 2045/2046): the plain text and the same text as
// HTML, both UTF-8 in base64, with CRLF line ends. Header texts that are not plain ASCII are
// RFC 2047 encoded words, split at whole characters so that a header line stays within 78
// characters.

#include <string>

namespace zrv {

struct TMailParts {
    std::string date; // RFC 5322 date
    std::string fromName, fromAddress;
    std::string toName, toAddress;
    std::string subject;
    std::string messageId; // without the angle brackets
    std::string plain, html; // UTF-8
};

// The message; the caller has checked that addresses and names hold no line breaks.
std::string ComposeMail(const TMailParts& parts);

// The RFC 2047 form of a header text: the text itself when it is printable ASCII, else encoded
// words joined by folding white space ("\r\n ").
std::string HeaderText(const std::string& text);

std::string Base64(const std::string& bytes);

} // namespace zrv
