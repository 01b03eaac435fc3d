// The translator library's input: any bytes, in either direction. Valid UTF-8 comes back as
// valid UTF-8; anything else comes back unchanged. The same bytes taken as a legacy code page
// (GBK, Big5) decode to valid UTF-8, which the library converts and which encodes back into the
// code page without raising.

#include "../outside/libs/Zrlanguage/Zrlanguage.h"
#include "platform/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0')); // the interface takes NUL-terminated texts
    const bool valid = zrv::IsValidUtf8(text);
    for (const auto convert : { &GBtoBIG5, &BIG5toGB }) {
        const char* out = convert(text.c_str());
        if (!out)
            std::abort();
        const std::string result(out);
        if (valid ? !zrv::IsValidUtf8(result) : result != text)
            std::abort();
    }
    for (const int codePage : { 936, 950 }) {
        const std::string decoded = zrv::DecodeFromCodePage(text, codePage);
        if (!zrv::IsValidUtf8(decoded))
            std::abort();
        const std::string converted(
            codePage == 936 ? GBtoBIG5(decoded.c_str()) : BIG5toGB(decoded.c_str()));
        bool lossy = false;
        static_cast<void>(zrv::EncodeToCodePage(converted, codePage == 936 ? 950 : 936, &lossy));
    }
    return 0;
}
