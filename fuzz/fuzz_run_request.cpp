// Feeds arbitrary stored values to the run request reader. A request it accepts writes back to the
// same value, and a stored request of any shape reads without raising.
#include "platform/RunRequest.h"
#include "platform/VariantStream.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace zrv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StreamLimits limits;
    limits.maxFrameBytes = 1 << 20;
    Variant value;
    try {
        value = DecodeValue(
            "ZRVV\x01" + std::string(reinterpret_cast<const char*>(data), size), limits);
    } catch (const VariantStreamError&) {
        return 0;
    }
    std::string error;
    const TRunRequest request = TRunRequest::FromVariant(value, error);
    if (error.empty() && EncodeValue(request.ToVariant(), limits) != EncodeValue(value, limits))
        std::abort();
    const TRunRequest stored = TRunRequest::Stored(value);
    (void)stored.ToVariant();
    for (int i = 0; i <= 3; ++i)
        (void)stored.ComponentName(i);
    return 0;
}
