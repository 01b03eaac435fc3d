#pragma once
// Writes zip archives for tests with libzip: entries with a name, content, time and Unix mode
// (a symbolic link when the mode says so; the content is then the link's target).

#include <zip.h>

#include <ctime>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zrv::test {

struct TZipEntry {
    std::string name; // ending in "/" for a folder
    std::string content;
    time_t mtime = 0; // 0: now
    unsigned mode = 0100644;
};

inline void WriteZip(const std::string& path, const std::vector<TZipEntry>& entries)
{
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        throw std::runtime_error("cannot create " + path);
    for (const TZipEntry& e : entries) {
        zip_int64_t index;
        if (!e.name.empty() && e.name.back() == '/') {
            index = zip_dir_add(z, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* s = zip_source_buffer(z, e.content.data(), e.content.size(), 0);
            index = zip_file_add(z, e.name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0)
                zip_source_free(s);
        }
        if (index < 0)
            throw std::runtime_error("cannot add " + e.name + ": " + zip_strerror(z));
        if (e.mtime)
            zip_file_set_mtime(z, static_cast<zip_uint64_t>(index), e.mtime, 0);
        zip_file_set_external_attributes(
            z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, e.mode << 16);
    }
    if (zip_close(z) != 0) {
        std::string why = zip_strerror(z);
        zip_discard(z);
        throw std::runtime_error("cannot write " + path + ": " + why);
    }
}

} // namespace zrv::test
