/*
 * Exports three C functions for an updater. CompareFileToDown says whether a local file is older
 * than a published time stamp. ZRDownLoadFileEx fetches one remote file over HTTP(S) or copies it
 * from a folder. UnZipFilesOrDir unpacks an archive into a folder. Every file is first written to
 * a hidden temporary file beside its target and renamed into place only once complete. Unpacking
 * checks every entry before writing anything and renames files only after all of them were
 * written; errors go into a caller buffer and counts into an 8-byte block.
 */
#include "ZRDownLoad.h"

#include "platform/MachineRegistry.h"

#include <curl/curl.h>
#include <zip.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

// C linkage and default visibility keep these names unmangled and exported even when the rest of
// the library is hidden.
#define ZRD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

namespace fs = std::filesystem;

// A caller's error buffer must hold at least this many bytes: SetError writes up to 255 characters
// plus a terminating zero.
constexpr size_t kErrorSize = 256;
// No single file of an update is this large; a bigger entry is a broken or hostile archive.
constexpr zip_uint64_t kMaxEntrySize = zip_uint64_t(1) << 30;

// A null buffer means the caller wants no message. Longer texts are cut without notice.
void SetError(char* buffer, const std::string& text)
{
    if (!buffer)
        return;
    const size_t n = std::min(text.size(), kErrorSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void SetBlock(unsigned char* block, uint64_t value)
{
    if (!block)
        return;
    // The value is stored little-endian: 0x0102 gives the bytes 02 01 00 00 00 00 00 00.
    for (int i = 0; i < 8; ++i)
        block[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

bool ParseStamp(const std::string& stamp, time_t& out)
{
    int parts[6] = {};
    int n = 0;
    size_t i = 0;
    // Takes up to six groups of digits, skipping any separators, as year, month, day, hour, minute
    // and second. A group stops at five digits. Missing time groups stay 0.
    while (i < stamp.size() && n < 6) {
        if (!std::isdigit(static_cast<unsigned char>(stamp[i]))) {
            ++i;
            continue;
        }
        int v = 0, digits = 0;
        while (i < stamp.size() && std::isdigit(static_cast<unsigned char>(stamp[i])) && digits < 5)
            v = v * 10 + (stamp[i++] - '0'), ++digits;
        parts[n++] = v;
    }
    // At least year, month and day are required. A second of 60 allows a leap second, which mktime
    // normalises.
    if (n < 3 || parts[0] < 1900 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31
        || parts[3] > 23 || parts[4] > 59 || parts[5] > 60)
        return false;
    std::tm tm {};
    tm.tm_year = parts[0] - 1900;
    tm.tm_mon = parts[1] - 1;
    tm.tm_mday = parts[2];
    tm.tm_hour = parts[3];
    tm.tm_min = parts[4];
    tm.tm_sec = parts[5];
    // -1 lets mktime decide daylight saving, so the stamp is read as local time.
    tm.tm_isdst = -1;
    out = std::mktime(&tm);
    return out != static_cast<time_t>(-1);
}

// The parts of a name split at "/" and "\"; false when a part is ".." or the name is absolute.
bool SafeParts(const std::string& name, std::vector<std::string>& parts, bool allowLeadingSlash)
{
    parts.clear();
    if (name.empty())
        return false;
    if (!allowLeadingSlash && (name[0] == '/' || name[0] == '\\'))
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    std::string part;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (part == "..")
                return false;
            if (!part.empty() && part != ".")
                parts.push_back(part);
            part.clear();
        } else {
            part += name[i];
        }
    }
    return !parts.empty();
}

// Joins only the first count parts, so callers can drop a file name and get its folder.
std::string Join(const std::vector<std::string>& parts, size_t count, char sep)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += sep;
        out += parts[i];
    }
    return out;
}

// A temporary file beside `target`; empty when none can be made.
std::string TempBeside(const std::string& target)
{
    const fs::path p(target);
    std::string pattern
        = (p.parent_path() / ("." + p.filename().string() + ".part-XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return {};
    close(fd);
    return pattern;
}

// libcurl stops the transfer when the return differs from the bytes it offered, so a short fwrite
// aborts the download.
size_t WriteToFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(file)) * size;
}

// Each byte outside letters, digits and -_.~ becomes %XX: a space gives %20. Separators never
// reach here because names are split first.
std::string Escaped(const std::string& segment)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : segment) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool FetchHttp(
    const std::string& url, const std::string& temp, long timeout, long& status, std::string& error)
{
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        error = "cannot write " + temp;
        return false;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::fclose(out);
        error = "cannot start a transfer";
        return false;
    }
    char curlError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
    // Keeps libcurl from using signals for its timeouts, which matters when this is called from a
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout);
    // The connect timeout is capped at 15 seconds even when the total timeout is longer.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, std::min(timeout, 15L));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Redirects are limited to five and to the same two schemes, so a redirect cannot switch to
    // another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // The close result is kept because buffered writes can first fail at fclose.
    const bool written = std::fclose(out) == 0;
    if (rc != CURLE_OK) {
        error = curlError[0] ? curlError : curl_easy_strerror(rc);
        return false;
    }
    // Only status 200 counts as success; any other status, even another 2xx, fails.
    if (status != 200) {
        error = "HTTP " + std::to_string(status) + " for " + url;
        return false;
    }
    if (!written) {
        error = "cannot write " + temp;
        return false;
    }
    return true;
}

struct ZipArchive {
    zip_t* z = nullptr;
    // zip_discard closes without writing anything, which covers every early return from a
    // read-only archive.
    ~ZipArchive()
    {
        if (z)
            zip_discard(z);
    }
};

struct Pending {
    std::string temp;
    std::string target;
    time_t mtime = 0;
    bool hasTime = false;
};

void RemoveTemps(const std::vector<Pending>& pending)
{
    std::error_code ec;
    for (const Pending& p : pending)
        fs::remove(p.temp, ec);
}

// Copies an entry in 64 KiB blocks and counts the bytes against the size the archive records. Too
// many bytes stop at once; too few fail after reading. The mode is applied only when the copy
// succeeds.
bool WriteEntry(zip_t* z, zip_uint64_t index, zip_uint64_t size, const std::string& temp,
    mode_t mode, std::string& error)
{
    zip_file_t* in = zip_fopen_index(z, index, 0);
    if (!in) {
        error = std::string("cannot read an entry: ") + zip_strerror(z);
        return false;
    }
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        zip_fclose(in);
        error = "cannot write " + temp;
        return false;
    }
    char buffer[65536];
    zip_uint64_t total = 0;
    bool ok = true;
    while (true) {
        const zip_int64_t n = zip_fread(in, buffer, sizeof buffer);
        if (n < 0) {
            error = std::string("damaged entry: ") + zip_file_strerror(in);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        total += static_cast<zip_uint64_t>(n);
        if (total > size
            || std::fwrite(buffer, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            error = total > size ? "an entry is longer than the archive says"
                                 : "cannot write " + temp;
            ok = false;
            break;
        }
    }
    zip_fclose(in);
    if (std::fclose(out) != 0 && ok) {
        error = "cannot write " + temp;
        ok = false;
    }
    if (ok && total != size) {
        error = "an entry is shorter than the archive says";
        ok = false;
    }
    if (ok)
        ::chmod(temp.c_str(), mode);
    return ok;
}

} // namespace

// Returns 1, meaning fetch it, when there is no local path, stat fails, or the file is older than
// the stamp. An unreadable stamp returns 0, so nothing is fetched.
ZRD_EXPORT int CompareFileToDown(const char* stamp, const char* localFile)
{
    time_t newest = 0;
    if (!ParseStamp(Text(stamp), newest))
        return 0;
    struct stat st { };
    if (!localFile || ::stat(localFile, &st) != 0)
        return 1;
    return st.st_mtime < newest ? 1 : 0;
}

// The first and last int parameters are not used. On success, resultWord gets the HTTP status (0
// for a folder copy) and resultBlock gets the downloaded file's size.
ZRD_EXPORT int ZRDownLoadFileEx(int, const char* server, const char* product,
    const char* timeoutSeconds, const char* remoteName, const char* localArchive,
    unsigned short* resultWord, char* error, unsigned char* resultBlock, int)
{
    try {
        if (resultWord)
            *resultWord = 0;
        SetBlock(resultBlock, 0);
        std::string source = Text(server);
        if (source.empty())
            source = zrv::MachineRegistry::ReadString(
                "Software\\" + Text(product) + "\\ZRDownLoad", "Source")
                         .value_or("");
        if (source.empty()) {
            SetError(error, "no download source is configured");
            return 0;
        }
        std::vector<std::string> parts;
        // A leading slash is allowed here and simply dropped, so "/pkg/a.zip" and "pkg/a.zip" name
        // the same file.
        if (!SafeParts(Text(remoteName), parts, true)) {
            SetError(error, "unsafe remote name: " + Text(remoteName));
            return 0;
        }
        const std::string target = Text(localArchive);
        if (target.empty()) {
            SetError(error, "no local archive path");
            return 0;
        }
        const std::string temp = TempBeside(target);
        if (temp.empty()) {
            SetError(error, "cannot write beside " + target);
            return 0;
        }
        std::string why;
        long status = 0;
        bool ok = false;
        const bool http = source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0;
        if (http) {
            // Trailing slashes are trimmed so each escaped part is joined with exactly one '/'.
            while (!source.empty() && source.back() == '/')
                source.pop_back();
            std::string url = source;
            for (const std::string& p : parts)
                url += "/" + Escaped(p);
            // atol gives 0 for a missing or non-numeric value, which falls back to 60 seconds.
            long timeout = std::atol(Text(timeoutSeconds).c_str());
            ok = FetchHttp(url, temp, timeout > 0 ? timeout : 60, status, why);
        } else {
            if (source.rfind("file://", 0) == 0)
                source = source.substr(7);
            const fs::path from = fs::path(source) / Join(parts, parts.size(), '/');
            std::error_code ec;
            if (!fs::is_regular_file(from, ec))
                why = "not found: " + from.string();
            else {
                // overwrite_existing is needed because TempBeside has already created the
                // temporary file.
                fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
                ok = !ec;
                if (!ok)
                    why = "cannot copy " + from.string() + ": " + ec.message();
            }
        }
        std::error_code ec;
        // rename replaces the target in one step, so the target is never a half-written file.
        if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
            ok = false;
            why = "cannot write " + target;
        }
        if (!ok) {
            fs::remove(temp, ec);
            SetError(error, why);
            return 0;
        }
        if (resultWord)
            *resultWord = static_cast<unsigned short>(status);
        SetBlock(resultBlock, static_cast<uint64_t>(fs::file_size(target, ec)));
        return 1;
    } catch (const std::exception& e) {
        SetError(error, e.what());
        return 0;
    }
}

// Returns 1 with the number of extracted files, not folders, in resultBlock.
ZRD_EXPORT int UnZipFilesOrDir(
    const char* archive, const char* targetFolder, char* error, unsigned char* resultBlock)
{
    std::vector<Pending> pending;
    try {
        SetBlock(resultBlock, 0);
        int zipError = 0;
        ZipArchive a;
        a.z = zip_open(Text(archive).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
        if (!a.z) {
            zip_error_t e;
            zip_error_init_with_code(&e, zipError);
            SetError(error, std::string("cannot open the archive: ") + zip_error_strerror(&e));
            zip_error_fini(&e);
            return 0;
        }
        const fs::path root = fs::path(Text(targetFolder));
        if (root.empty()) {
            SetError(error, "no target folder");
            return 0;
        }
        std::error_code ec;
        fs::create_directories(root, ec);
        // canonical resolves links in the root, so later checks compare real paths.
        const fs::path realRoot = fs::canonical(root, ec);
        if (ec) {
            SetError(error, "cannot use the target folder " + root.string());
            return 0;
        }

        // Every entry is checked before anything is written.
        struct Entry {
            zip_uint64_t index;
            std::vector<std::string> parts;
            bool folder;
            zip_stat_t st;
            mode_t mode;
        };
        std::vector<Entry> entries;
        const zip_int64_t count = zip_get_num_entries(a.z, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            Entry e {};
            e.index = static_cast<zip_uint64_t>(i);
            if (zip_stat_index(a.z, e.index, 0, &e.st) != 0 || !(e.st.valid & ZIP_STAT_NAME)) {
                SetError(error, "damaged archive");
                return 0;
            }
            const std::string name = e.st.name;
            if (!SafeParts(name, e.parts, false)) {
                SetError(error, "refused: entry \"" + name + "\" lies outside the target folder");
                return 0;
            }
            // Folder entries are recognised by a trailing separator. They get no size check and no
            // file.
            e.folder = name.back() == '/' || name.back() == '\\';
            zip_uint8_t opsys = 0;
            zip_uint32_t attributes = 0;
            e.mode = 0644;
            if (zip_file_get_external_attributes(a.z, e.index, 0, &opsys, &attributes) == 0
                && opsys == ZIP_OPSYS_UNIX) {
                // Zip files made on Unix keep the file mode in the upper 16 bits of their external
                // attributes. Group and other write bits are dropped, and owner read and write are
                // always set: 0777 gives 0755, 0444 gives 0644 and 0100 gives 0700. Without mode
                // bits the default is 0644.
                const mode_t unixMode = static_cast<mode_t>(attributes >> 16);
                if (S_ISLNK(unixMode)) {
                    SetError(error, "refused: entry \"" + name + "\" is a symbolic link");
                    return 0;
                }
                if (unixMode & 0777)
                    e.mode = (unixMode & 0755) | 0600;
            }
            if (!e.folder && (!(e.st.valid & ZIP_STAT_SIZE) || e.st.size > kMaxEntrySize)) {
                SetError(error, "refused: entry \"" + name + "\" is too large");
                return 0;
            }
            entries.push_back(e);
        }

        for (const Entry& e : entries) {
            // A file's folder is every part but its name. A top-level file gets no parts and lands
            // in the root.
            const size_t folderParts = e.folder ? e.parts.size() : e.parts.size() - 1;
            const fs::path folder = realRoot / Join(e.parts, folderParts, '/');
            fs::create_directories(folder, ec);
            // A folder that already exists as a link to elsewhere is not followed.
            const fs::path realFolder = fs::canonical(folder, ec);
            const std::string rootText = realRoot.string();
            const std::string folderText = realFolder.string();
            // The folder must be the root itself or begin with the root followed by '/'. The
            // separator check keeps /data/out2 from passing as inside /data/out.
            if (ec
                || !(folderText == rootText
                    || (folderText.rfind(rootText, 0) == 0
                        && folderText[rootText.size()] == '/'))) {
                RemoveTemps(pending);
                SetError(error, "refused: " + folder.string() + " lies outside the target folder");
                return 0;
            }
            if (e.folder)
                continue;
            Pending p;
            // The target is built on the resolved folder, so the checked path is the one written
            // to.
            p.target = (realFolder / e.parts.back()).string();
            p.temp = TempBeside(p.target);
            p.hasTime = (e.st.valid & ZIP_STAT_MTIME) != 0;
            p.mtime = e.st.mtime;
            if (p.temp.empty()) {
                RemoveTemps(pending);
                SetError(error, "cannot write in " + realFolder.string());
                return 0;
            }
            pending.push_back(p);
            std::string why;
            if (!WriteEntry(a.z, e.index, e.st.size, p.temp, e.mode, why)) {
                RemoveTemps(pending);
                SetError(error, why);
                return 0;
            }
            // Times are set on the temporary file before it is renamed, and the rename keeps them.
            if (p.hasTime) {
                struct utimbuf times {
                    p.mtime, p.mtime
                };
                ::utime(p.temp.c_str(), &times);
            }
        }
        // Targets are replaced only after every entry was written. On a rename failure, the
        // targets already replaced stay replaced, and the remaining temporary files are removed.
        uint64_t written = 0;
        for (const Pending& p : pending) {
            if (std::rename(p.temp.c_str(), p.target.c_str()) != 0) {
                RemoveTemps(pending);
                SetError(error, "cannot replace " + p.target);
                return 0;
            }
            ++written;
        }
        SetBlock(resultBlock, written);
        return 1;
    } catch (const std::exception& e) {
        // pending is declared outside the try so the temporary files can still be removed after an
        // exception.
        RemoveTemps(pending);
        SetError(error, e.what());
        return 0;
    }
}
