// A stand-in for the web-service library: writes the answer and returns the result code that the
// fuzz target has set beforehand through FuzzStubSetAnswer.
#include <cstddef>
#include <cstdio>
#include <string>

namespace {

std::string gAnswer;
int gCode = 0;
bool gWrite = true;

} // namespace

extern "C" __attribute__((visibility("default"))) void FuzzStubSetAnswer(
    const char* bytes, size_t size, int code, bool write)
{
    gAnswer.assign(bytes, size);
    gCode = code;
    gWrite = write;
}

extern "C" __attribute__((visibility("default"))) int CallWebServiceFx(const char* /*endpoint*/,
    const char* /*method*/, const char* /*request*/, const char* answerPath)
{
    if (gWrite) {
        if (FILE* f = std::fopen(answerPath, "wb")) {
            std::fwrite(gAnswer.data(), 1, gAnswer.size(), f);
            std::fclose(f);
        }
    } else {
        std::remove(answerPath);
    }
    return gCode;
}
