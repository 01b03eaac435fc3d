/*
 * Decides where report files live and finds them again: OutputRoot picks the root folder, each job
 * gets a folder under it, and the lookup functions search those folders by job and by report name.
 * A job folder's name is the job id, or "direct-" plus the user when there is no id, with each
 * character outside A-Z, a-z, 0-9, '_' and '-' replaced, followed by a dash and 32 random hex
 * digits. A folder with the bare name is still found for reading but is never chosen for writing.
 * Report names are checked by IsSafeReportName before they are joined into paths.
 */
#include "ReportOutput.h"

#include "platform/MachineRegistry.h"
#include "platform/SystemInfo.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <sys/random.h>

namespace zrv::reportout {

namespace {

    namespace fs = std::filesystem;

    std::string WithSlash(std::string folder)
    {
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        return folder;
    }

    // Each byte outside ASCII letters, digits, '_' and '-' becomes one '_', so a three-byte UTF-8
    // character gives three underscores.
    std::string SafeName(const std::string& text)
    {
        std::string out = text;
        for (char& c : out) {
            const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                || (c >= '0' && c <= '9') || c == '_' || c == '-';
            if (!ok)
                c = '_';
        }
        return out;
    }

    constexpr size_t kRandomDigits = 32; // 128 bits

    // The random part of a folder named after `stem`; empty for any other name.
    std::string_view RandomPart(std::string_view name, std::string_view stem)
    {
        // A match is the stem, a '-', then exactly 32 lower-case hex digits; upper-case digits or
        // another length do not match.
        if (name.size() != stem.size() + 1 + kRandomDigits || !name.starts_with(stem)
            || name[stem.size()] != '-')
            return {};
        const std::string_view part = name.substr(stem.size() + 1);
        for (const char c : part)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return {};
        return part;
    }

    std::string RandomHex()
    {
        unsigned char bytes[kRandomDigits / 2];
        // Without flags getrandom draws from the system source; a short read or a failure throws,
        // so no name ever gets a partial random part.
        if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
            throw std::runtime_error("no random numbers for a report folder name");
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        for (const unsigned char b : bytes) {
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        return hex;
    }

    // The folder under `root` named `stem` and a random part; with `older`, else the one named
    // `stem` alone.
    std::optional<std::string> JobFolderUnder(
        const std::string& root, const std::string& stem, bool older)
    {
        std::error_code ec;
        std::optional<std::string> bare;
        // The first random-named folder met is returned at once, so directory order decides
        // between several; a bare-named folder is returned only when no random one exists. An
        // unreadable root yields no entries and so nothing.
        for (const auto& entry : fs::directory_iterator(root, ec)) {
            if (!entry.is_directory(ec))
                continue;
            const std::string name = entry.path().filename().string();
            if (!RandomPart(name, stem).empty())
                return entry.path().string();
            if (older && name == stem)
                bare = entry.path().string();
        }
        return bare;
    }

} // namespace

std::string OutputRoot()
{
    // The environment variable comes first, then the registry's server and client paths with
    // Report/ appended, then the XDG data folder, then HOME, then the temporary folder; each
    // candidate must be non-empty to count.
    if (const char* dir = std::getenv("ZRV_REPORT_DIR"); dir && *dir)
        return WithSlash(dir);
    for (const char* value : { "ServerPath", "ClientPath" }) {
        const auto folder = MachineRegistry::ReadString("Software\\ZRV\\Orvane", value);
        if (folder && !folder->empty())
            return WithSlash(*folder) + "Report/";
    }
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return WithSlash(x) + "zrv/reports/";
    if (const char* h = std::getenv("HOME"); h && *h)
        return WithSlash(h) + ".local/share/zrv/reports/";
    return TempFolder() + "zrv/reports/";
}

std::string JobFolderName(const std::string& jobId, const std::string& user)
{
    // With no job id the folder is per user, so user "a b" gives "direct-a_b".
    if (jobId.empty())
        return "direct-" + SafeName(user);
    return SafeName(jobId);
}

std::optional<std::string> FindJobFolder(
    const std::string& root, const std::string& jobId, const std::string& user)
{
    return JobFolderUnder(root, JobFolderName(jobId, user), true);
}

std::string MakeJobFolder(
    const std::string& root, const std::string& jobId, const std::string& user)
{
    // A folder of the older kind is left as it is: what the job writes now goes where it cannot
    // be guessed.
    const std::string stem = JobFolderName(jobId, user);
    // An existing random folder for the stem is reused, so repeated calls for one job write to one
    // place.
    if (auto found = JobFolderUnder(root, stem, false))
        return *found;
    const fs::path folder = fs::path(root) / (stem + "-" + RandomHex());
    std::error_code ec;
    // create_directories reports into `ec` only; the is_directory check that follows throws with
    // the folder's path when the folder is still missing.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error(folder.string());
    return folder.string();
}

std::string ReportName(const std::string& module, const std::string& jobId, const std::string& j8,
    const std::string& extName)
{
    return module + jobId + j8 + extName;
}

bool IsSafeReportName(const std::string& name)
{
    // Rejects empty names, either slash, any "..", and an embedded NUL, so the name stays a single
    // entry inside its folder.
    return !name.empty() && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos && name.find("..") == std::string::npos
        && name.find('\0') == std::string::npos;
}

std::optional<std::string> FindReportPdf(const std::string& root, const std::string& jobId,
    const std::string& j8, const std::string& user)
{
    const auto jobFolder = FindJobFolder(root, jobId, user);
    if (!jobFolder)
        return std::nullopt;
    const fs::path folder = *jobFolder;
    std::error_code ec;
    const std::string key = jobId + j8;
    std::optional<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const auto name = entry.path().filename().string();
        // A match is any .pdf whose name contains the job id followed by j8; for key "12ab",
        // "X12ab.pdf" is chosen over "X12ab-2.pdf".
        if (entry.path().extension() != ".pdf" || name.find(key) == std::string::npos)
            continue;
        // Several reports of one job (extension names): the shortest name is the main one.
        if (!found || name.size() < fs::path(*found).filename().string().size())
            found = entry.path().string();
    }
    return found;
}

std::optional<std::string> FindReportHtml(const std::string& root, const std::string& reportName)
{
    return FindReportFile(root, reportName, ".html");
}

std::optional<std::string> FindReportFile(
    const std::string& root, const std::string& reportName, const std::string& extension)
{
    // Both parts are checked because they are joined directly into a path.
    if (!IsSafeReportName(reportName) || !IsSafeReportName(extension))
        return std::nullopt;
    std::error_code ec;
    // Every folder under the root is tried in directory order, job folders or not, and the first
    // regular file with the name is returned.
    for (const auto& job : fs::directory_iterator(root, ec)) {
        if (!job.is_directory(ec))
            continue;
        const fs::path page = job.path() / (reportName + extension);
        if (fs::is_regular_file(page, ec))
            return page.string();
    }
    return std::nullopt;
}

} // namespace zrv::reportout
