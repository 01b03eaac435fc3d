// Figures reach the report as the database's decimal text, which any program may have written:
// no text may crash the reader, and what it reads must show and read back as the same number.

#include "Decimal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\003');
    const auto a = zrv::Decimal::Parse(input.substr(0, split));
    if (!a)
        return 0;
    if (zrv::Decimal::Parse(a->PlainText()) != a)
        std::abort();
    const int decimals = size ? data[size - 1] % 8 : 2;
    a->Text(decimals);
    a->ShortText();
    a->ToDouble();
    const auto b = split == std::string::npos ? zrv::Decimal::Parse("7.1")
                                              : zrv::Decimal::Parse(input.substr(split + 1));
    if (!b)
        return 0;
    try {
        (*a * *b).Rounded(decimals).Text(decimals);
        (*a + *b - *b).Compare(*a) == 0 ? void() : std::abort();
    } catch (const std::overflow_error&) {
        // A figure beyond the report's range stops the report; it never wraps.
    }
    return 0;
}
