/*
 * Makes one GET per call with a fresh libcurl easy handle, with limits on time, redirects and
 * protocols. Collect gathers the body into the answer. The outcome is sorted into transport
 * errors, which carry curl's message, and non-2xx statuses. UrlEncode stands apart from the
 * request.
 */
#include "platform/HttpGet.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

namespace zrv {

namespace {

    size_t Collect(char* data, size_t size, size_t count, void* target)
    {
        auto* body = static_cast<std::string*>(target);
        // A page is read to show that the site answers; a huge one is cut off, not kept.
        constexpr size_t kLimit = 16 * 1024 * 1024;
        const size_t n = size * count;
        // Returning fewer bytes than given makes libcurl abort with a write error, so an oversized
        // page ends as a failure, not a truncated success.
        if (body->size() + n > kLimit)
            return 0;
        body->append(data, n);
        return n;
    }

} // namespace

THttpAnswer HttpGet(const std::string& url, long timeoutMs)
{
    static std::once_flag init;
    // curl_global_init must come before any handle and is not thread-safe; call_once runs it a
    // single time, even with concurrent callers.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    THttpAnswer answer;
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer.error = "HTTP client not available";
        return answer;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // NOSIGNAL stops libcurl from using signals for its timeouts, which matters when this runs off
    // the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    const CURLcode code = curl_easy_perform(curl);
    // The status is read even after a failure; it stays 0 when no response arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        answer.error = errorText[0] ? std::string(errorText) : curl_easy_strerror(code);
        return answer;
    }
    answer.ok = answer.status >= 200 && answer.status < 300;
    if (!answer.ok)
        answer.error = "HTTP status " + std::to_string(answer.status);
    return answer;
}

std::string UrlEncode(const std::string& value)
{
    std::string out;
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

} // namespace zrv
