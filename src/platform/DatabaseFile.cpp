#include "platform/DatabaseFile.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace zrv {

std::string DatabaseFileShortfall(const std::string& path)
{
    std::error_code ec;
    for (const char* beside : { "-journal", "-wal" })
        if (std::filesystem::file_size(path + beside, ec) > 0 && !ec)
            return {};
    std::ifstream in(path, std::ios::binary);
    unsigned char h[100] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h))
        return {};
    auto be32 = [&h](int at) {
        return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8)
            | uint32_t(h[at + 3]);
    };
    // The header's page count is to be trusted only while the change counter and the
    // "version valid for" number agree (writers older than 3.7.0 did not keep it).
    if (std::memcmp(h, "SQLite format 3", 16) != 0 || be32(24) != be32(92))
        return {};
    const uint32_t rawPageSize = (uint32_t(h[16]) << 8) | h[17];
    const uint64_t pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    const uint64_t needed = uint64_t(be32(28)) * pageSize;
    const uint64_t size = std::filesystem::file_size(path, ec);
    if (ec || size >= needed)
        return {};
    return std::to_string(size) + " of " + std::to_string(needed) + " bytes";
}

} // namespace zrv
