#include "Zrlanguage.h"

#include <SimpleConverter.hpp>

#include <dlfcn.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#define ZRL_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef ZRLANGUAGE_OPENCC_DATA
#define ZRLANGUAGE_OPENCC_DATA "/usr/share/opencc"
#endif

namespace {

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): OpenCC expects it.
bool ValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n;
        unsigned min;
        unsigned cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + n >= s.size())
            return false;
        for (size_t k = 1; k <= n; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// The folder this library was loaded from, with a trailing "/"; empty when unknown.
std::string OwnFolder()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&OwnFolder), &info) || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The first converter that can be built from the configurations named, each looked for beside
// this library, in OpenCC's data folder and wherever OpenCC itself looks; nullptr when none can
// be read (the texts then pass through unchanged).
std::unique_ptr<opencc::SimpleConverter> Build(std::initializer_list<const char*> configs)
{
    for (const char* config : configs)
        for (const std::string& path : { OwnFolder() + config,
                 std::string(ZRLANGUAGE_OPENCC_DATA) + "/" + config, std::string(config) }) {
            try {
                return std::make_unique<opencc::SimpleConverter>(path);
            } catch (...) {
            }
        }
    return nullptr;
}

// Simplified to traditional prefers the forms in common use in Taiwan (審核 and 核准, 簽核, 台灣,
// 後台) over the historical variants plain "s2t" picks (審覈, 覈准, 籤核, 臺灣): the library's
// own configuration puts a small phrase table of those forms before OpenCC's tables and ends
// with the Taiwan variants. Without it, OpenCC's Taiwan configuration, then the plain one.
const opencc::SimpleConverter* SimplifiedToTraditional()
{
    static const std::unique_ptr<opencc::SimpleConverter> converter
        = Build({ "zrlanguage_s2tw.json", "s2tw.json", "s2t.json" });
    return converter.get();
}

const opencc::SimpleConverter* TraditionalToSimplified()
{
    static const std::unique_ptr<opencc::SimpleConverter> converter = Build({ "t2s.json" });
    return converter.get();
}

const char* Convert(
    const opencc::SimpleConverter* (*converter)(), const char* text, std::string& out)
{
    std::string_view input = text ? std::string_view(text) : std::string_view();
    out.assign(input);
    if (input.empty() || !ValidUtf8(input))
        return out.c_str();
    try {
        if (const opencc::SimpleConverter* c = converter())
            out = c->Convert(input.data(), input.size());
    } catch (...) {
        out.assign(input);
    }
    return out.c_str();
}

} // namespace

ZRL_EXPORT const char* GBtoBIG5(const char* text) noexcept
{
    thread_local std::string buffer;
    try {
        return Convert(SimplifiedToTraditional, text, buffer);
    } catch (...) {
        return text ? text : ""; // no memory for the copy: the input as it came
    }
}

ZRL_EXPORT const char* BIG5toGB(const char* text) noexcept
{
    thread_local std::string buffer;
    try {
        return Convert(TraditionalToSimplified, text, buffer);
    } catch (...) {
        return text ? text : "";
    }
}
