/*
 * Converts text between UTF-8, UTF-16 and three legacy code pages, and adds small ASCII-only
 * string helpers. Code-page work goes through iconv. Descriptor hands out a per-thread,
 * per-direction descriptor reset to its initial state, and Convert drives it in 1 KiB chunks,
 * letting a callback write a replacement and skip input on bad sequences. Encoding replaces with
 * '?' and reports the loss; decoding replaces with U+FFFD. SystemCodePage takes the page from
 * OverrideSystemCodePage's value, or else from the locale variables.
 */
#include "platform/CodePage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zrv {

namespace {

    // Zero means no override; SystemCodePage returns any other value as it stands, without
    // checking that it is a known page.
    std::atomic<int> gOverrideCodePage { 0 };

    // One iconv descriptor per direction and encoding, per thread, reset before every use.
    class Converter {
    public:
        Converter(const std::string& to, const std::string& from)
            : cd_(iconv_open(to.c_str(), from.c_str()))
        {
        }
        ~Converter()
        {
            if (ok())
                iconv_close(cd_);
        }
        // iconv_open reports failure as (iconv_t)-1. A failed converter stays in the cache, so
        // later calls for the same pair fail without calling iconv_open again.
        bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
        iconv_t get() const { return cd_; }

    private:
        iconv_t cd_;
    };

    using ConverterCache
        = std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>>;

    // Each thread keeps its own converters (a descriptor is not shared between threads). The
    // caches live here rather than in thread-local objects with destructors: such an object
    // keeps the library that holds it loaded until its thread ends, and the module's library is
    // unloaded by the thread that uses it.
    ConverterCache& ThreadCache()
    {
        static std::mutex mutex;
        static std::vector<std::unique_ptr<ConverterCache>> caches;
        thread_local ConverterCache* cache = nullptr;
        if (!cache) {
            const std::lock_guard<std::mutex> lock(mutex);
            // Only the pointer is thread_local. The cache itself belongs to the shared vector, so
            // it outlives its thread and goes only when the vector is destroyed.
            cache = caches.emplace_back(std::make_unique<ConverterCache>()).get();
        }
        return *cache;
    }

    iconv_t Descriptor(const std::string& to, const std::string& from)
    {
        auto& slot = ThreadCache()[{ to, from }];
        if (!slot)
            slot = std::make_unique<Converter>(to, from);
        if (!slot->ok())
            return reinterpret_cast<iconv_t>(-1);
        // Null input and output put the descriptor back in its initial shift state, dropping
        // anything left by an earlier conversion.
        iconv(slot->get(), nullptr, nullptr, nullptr, nullptr);
        return slot->get();
    }

    // Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
    size_t Utf8SeqLen(unsigned char c)
    {
        // Example: 0xE4 starts with bits 1110, giving 3. A continuation byte (0x80..0xBF) or
        // 0xF8..0xFF falls through to 1.
        if (c < 0x80)
            return 1;
        if ((c & 0xE0) == 0xC0)
            return 2;
        if ((c & 0xF0) == 0xE0)
            return 3;
        if ((c & 0xF8) == 0xF0)
            return 4;
        return 1;
    }

    // Runs iconv over the whole input; on a sequence it cannot convert, `onBad` appends a
    // replacement and says how many input bytes to skip.
    template <typename OnBad>
    bool Convert(iconv_t cd, std::string_view in, std::string& out, OnBad onBad)
    {
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buf[1024];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            // iconv moves src and dst forward and counts down left and room. What it wrote is
            // appended before the result is checked, so output from a chunk that also failed is
            // kept.
            const size_t r = iconv(cd, &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1)) {
                // E2BIG only means buf is full; the loop goes round again with an empty buffer and
                // the remaining input.
                if (errno == E2BIG)
                    continue;
                // EILSEQ or EINVAL (truncated sequence at the end).
                size_t skip = onBad(out, static_cast<unsigned char>(*src));
                // The min stops a lead byte that claims more bytes than remain from stepping past
                // the end.
                skip = std::min(skip, left);
                src += skip;
                left -= skip;
                // Clears the shift state so conversion starts fresh at the byte after the skipped
                // sequence.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
            }
        }
        // Flush any shift state.
        char* dst = buf;
        size_t room = sizeof buf;
        // Null input asks iconv to write whatever returns a stateful encoding to its initial
        // state.
        iconv(cd, nullptr, nullptr, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        return true;
    }

    // Decodes one code point at text[i]; advances i. Invalid input yields U+FFFD and one byte.
    char32_t NextCodePoint(std::string_view text, size_t& i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8SeqLen(c);
        if (n == 1) {
            ++i;
            return c < 0x80 ? c : 0xFFFD;
        }
        if (i + n > text.size()) {
            ++i;
            return 0xFFFD;
        }
        // The mask keeps the lead byte's payload bits: for n = 3 it is 0xFF >> 4 = 0x0F, so 0xE4
        // gives 0x4.
        char32_t cp = c & (0xFF >> (n + 1));
        for (size_t k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ++i;
                return 0xFFFD;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const char32_t minimum[] = { 0, 0, 0x80, 0x800, 0x10000 };
        // Rejects overlong forms, values past U+10FFFF and surrogates. For example, C0 80 decodes
        // to 0, which is below 0x80, so it yields U+FFFD and advances one byte.
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            ++i;
            return 0xFFFD;
        }
        i += n;
        return cp;
    }

    int CodePageFromLocaleName(const std::string& name)
    {
        // rfind(prefix, 0) tests for a prefix, so "zh_CN.UTF-8" maps to cpGB. Any other locale,
        // including C, gives cpEnglish.
        if (name.rfind("zh_CN", 0) == 0 || name.rfind("zh_SG", 0) == 0)
            return cpGB;
        if (name.rfind("zh_TW", 0) == 0 || name.rfind("zh_HK", 0) == 0
            || name.rfind("zh_MO", 0) == 0)
            return cpBig5;
        return cpEnglish;
    }

} // namespace

void AppendUtf8(std::string& out, char32_t cp)
{
    // Example: U+00E9 is below 0x800, so it becomes 0xC3 0xA9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// These are iconv encoding names. Any other value maps to empty, which the callers here take as
// "leave the bytes unchanged".
std::string CodePageEncoding(int codePage)
{
    switch (codePage) {
    case cpGB:
        return "CP936";
    case cpBig5:
        return "CP950";
    case cpEnglish:
        return "CP437";
    default:
        return {};
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodePoint(utf8, i);
        if (cp >= 0x10000) {
            // Example: U+1F600 minus 0x10000 is 0xF600, giving high 0xD800 + 0x3D = 0xD83D and low
            // 0xDC00 + 0x200 = 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view wide)
{
    std::string out;
    out.reserve(wide.size() * 3);
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00
            && wide[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        // Runs of ASCII, the bulk of most texts, eight bytes at a time.
        if (i + 8 <= text.size()) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            // If no byte has its high bit set, all eight are ASCII; memcpy avoids an unaligned
            // load.
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t before = i;
        const char32_t cp = NextCodePoint(text, i);
        if (cp == 0xFFFD) {
            // A genuine U+FFFD is three bytes long; a replacement for bad input advanced one.
            if (i - before != 3)
                return false;
        }
    }
    return true;
}

std::string EncodeToCodePage(std::string_view utf8, int codePage, bool* lossy)
{
    if (lossy)
        *lossy = false;
    const std::string enc = CodePageEncoding(codePage);
    // For an unknown code page, or an encoding iconv cannot open, the text comes back unchanged
    // with lossy left false.
    if (enc.empty())
        return std::string(utf8);
    iconv_t cd = Descriptor(enc, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    Convert(cd, utf8, out, [&](std::string& o, unsigned char lead) {
        if (lossy)
            *lossy = true;
        o += '?';
        // An unconvertible character becomes a single '?', and its whole UTF-8 sequence is skipped
        // by the lead byte's length.
        return Utf8SeqLen(lead);
    });
    return out;
}

std::string DecodeFromCodePage(std::string_view bytes, int codePage)
{
    const std::string enc = CodePageEncoding(codePage);
    if (enc.empty())
        return std::string(bytes);
    iconv_t cd = Descriptor("UTF-8", enc);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    Convert(cd, bytes, out, [](std::string& o, unsigned char) {
        o += "\xEF\xBF\xBD";
        // Each undecodable byte yields one U+FFFD (EF BF BD) and is skipped on its own.
        return size_t { 1 };
    });
    return out;
}

std::string RestrictToCodePage(std::string_view utf8, int codePage)
{
    bool lossy = false;
    const std::string bytes = EncodeToCodePage(utf8, codePage, &lossy);
    // Text that fits comes back exactly as given. Otherwise the round trip leaves each
    // unrepresentable character as '?'.
    if (!lossy)
        return std::string(utf8);
    return DecodeFromCodePage(bytes, codePage);
}

bool FitsCodePage(std::string_view utf8, int codePage)
{
    bool lossy = false;
    EncodeToCodePage(utf8, codePage, &lossy);
    return !lossy;
}

size_t ByteLength(std::string_view utf8, int codePage)
{
    // ASCII is one byte in every code page the system uses: skip the conversion for it.
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return utf8.size();
    return EncodeToCodePage(utf8, codePage).size();
}

int SystemCodePage()
{
    if (int cp = gOverrideCodePage.load())
        return cp;
    // The first non-empty variable decides, so LC_ALL wins over LC_CTYPE, which wins over LANG.
    for (const char* var : { "LC_ALL", "LC_CTYPE", "LANG" }) {
        const char* v = std::getenv(var);
        if (v && *v)
            return CodePageFromLocaleName(v);
    }
    return cpEnglish;
}

void OverrideSystemCodePage(int codePage) { gOverrideCodePage = codePage; }

std::string DecodeLegacyText(std::string_view bytes)
{
    // Valid UTF-8 is kept even if it could also be read as legacy bytes; only invalid input is
    // decoded with the system page.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return DecodeFromCodePage(bytes, SystemCodePage());
}

std::string Trim(std::string_view text)
{
    size_t b = 0, e = text.size();
    // Every byte up to and including space counts as blank, so control characters go too; bytes
    // from 0x80 up stay.
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return std::string(text.substr(b, e - b));
}

std::string UpperCase(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string LowerCase(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool SameText(std::string_view a, std::string_view b)
{
    // Different lengths fail at once. Only ASCII letters are folded, so bytes of non-ASCII letters
    // must match exactly.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace zrv
