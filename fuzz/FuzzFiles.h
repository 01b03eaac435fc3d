#pragma once
// Files for fuzz targets that read their input from disk: a private folder per process, made on
// first use, and a helper that writes bytes into it.

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzzfiles {

inline const std::string& Folder()
{
    static const std::string folder = [] {
        std::string pattern = "/tmp/kvfuzz.XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return pattern + "/";
    }();
    return folder;
}

inline std::string Write(const std::string& name, std::string_view bytes)
{
    const std::string path = Folder() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::abort();
    return path;
}

} // namespace fuzzfiles
