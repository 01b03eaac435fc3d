#include "platform/DatabaseFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zrv {

namespace {

    // A descriptor this process already has open on the file at `path`; -1 when there is none.
    int OpenDescriptorOf(const std::string& path)
    {
        struct stat target { };
        if (::stat(path.c_str(), &target) != 0)
            return -1;
        DIR* dir = ::opendir("/proc/self/fd");
        if (!dir)
            return -1;
        int found = -1;
        while (const dirent* e = ::readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(e->d_name, &end, 10);
            struct stat st { };
            if (*end || end == e->d_name || fd == ::dirfd(dir)
                || ::fstat(static_cast<int>(fd), &st) != 0)
                continue;
            if (st.st_dev == target.st_dev && st.st_ino == target.st_ino) {
                found = static_cast<int>(fd);
                break;
            }
        }
        ::closedir(dir);
        return found;
    }

    // The first bytes of the file. Closing a descriptor of the file drops every lock this
    // process holds on it (SQLite's too): another process could then take the database for
    // unused, fold its write-ahead log in and delete it under a live writer. So a descriptor
    // the process has open already is read from, and one of its own is opened only when there
    // is none (and so no lock to lose).
    bool ReadHeader(const std::string& path, unsigned char* header, size_t size)
    {
        if (const int fd = OpenDescriptorOf(path); fd >= 0)
            return ::pread(fd, header, size, 0) == static_cast<ssize_t>(size);
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool read = ::pread(fd, header, size, 0) == static_cast<ssize_t>(size);
        ::close(fd);
        return read;
    }

} // namespace

std::string DatabaseFileShortfall(const std::string& path)
{
    std::error_code ec;
    for (const char* beside : { "-journal", "-wal" })
        if (std::filesystem::file_size(path + beside, ec) > 0 && !ec)
            return {};
    unsigned char h[100] = {};
    if (!ReadHeader(path, h, sizeof h))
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
