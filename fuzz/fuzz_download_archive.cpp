// Archives from the download source: any bytes taken as an archive either unpack inside the
// target folder or are refused, and a refused archive leaves nothing behind. Nothing is ever
// written beside the target folder.
#include "../outside/libs/ZRDownLoad/ZRDownLoad.h"
#include "FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string archive = fuzzfiles::Write(
        "archive.zip", std::string_view(reinterpret_cast<const char*>(data), size));
    const fs::path outside = fuzzfiles::Folder() + "out";
    const fs::path target = outside / "C_PKG";
    fs::remove_all(outside);
    fs::create_directories(target);

    char error[256] = {};
    unsigned char count[8] = {};
    const int ok = UnZipFilesOrDir(archive.c_str(), target.c_str(), error, count);
    if (!ok && error[0] == '\0')
        std::abort(); // a refusal says why

    for (const auto& entry : fs::directory_iterator(outside))
        if (entry.path() != target)
            std::abort(); // written outside the target folder
    if (!ok)
        for (const auto& entry : fs::recursive_directory_iterator(target))
            if (!entry.is_directory())
                std::abort(); // a refused archive left a file
    fs::remove_all(outside);
    return 0;
}
