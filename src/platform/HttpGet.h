#pragma once
// A bounded HTTP GET: the request gives up after the time allowed, and only a 2xx status counts
// as an answer. Used where the module asks a web site to prepare a page before showing it.

#include <string>

namespace zrv {

struct THttpAnswer {
    bool ok = false; // a 2xx status arrived in time
    long status = 0; // the HTTP status; 0 when none arrived
    std::string body;
    std::string error; // why it failed, when it did
};

THttpAnswer HttpGet(const std::string& url, long timeoutMs = 30000);

// Percent-encodes a value for a query string: letters, digits and "-._~" stay as they are,
// every other byte of the UTF-8 text becomes "%XX".
std::string UrlEncode(const std::string& value);

} // namespace zrv
