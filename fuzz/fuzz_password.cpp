// Stored passwords come back from profiles and schemes: the unscrambler must take any text, and
// whatever it gives back must scramble to a text that unscrambles to it again.
#include "lib/DIVUREdiveruvoU.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string clear = zrv::UnscramblePassword(input);
    if (clear != zrv::kPasswordErrorMarker && clear != zrv::kEmptyPasswordMarker
        && zrv::UnscramblePassword(zrv::ScramblePassword(clear)) != clear)
        std::abort();
    // Any text as a clear password survives the round trip, the empty one included.
    if (input != zrv::kEmptyPasswordMarker
        && zrv::UnscramblePassword(zrv::ScramblePassword(input)) != input)
        std::abort();
    return 0;
}
