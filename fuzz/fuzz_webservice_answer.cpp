// Web-service answers are whatever the service sent: every answer text is read back as lines ended
// by "\n" alone, and a failed call always raises an error with a message, never an empty success.
// The first byte chooses the library's result code and whether it wrote the answer file.
#include "lib/WebService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" void FuzzStubSetAnswer(const char* bytes, size_t size, int code, bool write);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const int codes[] = { 0, 0, 0, 0, 200, 404, 500, -1, -7, 99, 600, 1 };
    const int code = codes[data[0] % std::size(codes)];
    const bool write = (data[0] & 0x80) == 0;
    FuzzStubSetAnswer(reinterpret_cast<const char*>(data + 1), size - 1, code, write);
    try {
        const std::string answer
            = zrv::CallWebService("http://127.0.0.1:1/", "Get", "<a/>", "fuzz_answer_stub");
        if (code != 0 || !write)
            std::abort(); // a failure reported as success
        if (answer.find('\r') != std::string::npos)
            std::abort();
        if (!answer.empty() && answer.back() != '\n')
            std::abort();
    } catch (const zrv::WebServiceError& e) {
        if (code == 0 && write)
            std::abort();
        if (std::string(e.what()).empty() || e.Code() != (write || code != 0 ? code : 0))
            std::abort();
    }
    return 0;
}
