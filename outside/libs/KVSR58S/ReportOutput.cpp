#include "ReportOutput.h"

#include "platform/MachineRegistry.h"
#include "platform/SystemInfo.h"

#include <cstdlib>
#include <filesystem>

namespace zrv::reportout {

namespace {

    namespace fs = std::filesystem;

    std::string WithSlash(std::string folder)
    {
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        return folder;
    }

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

} // namespace

std::string OutputRoot()
{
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
    if (jobId.empty())
        return "direct-" + SafeName(user);
    return SafeName(jobId);
}

std::string ReportName(const std::string& module, const std::string& jobId, const std::string& j8,
    const std::string& extName)
{
    return module + jobId + j8 + extName;
}

bool IsSafeReportName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos && name.find("..") == std::string::npos
        && name.find('\0') == std::string::npos;
}

std::optional<std::string> FindReportPdf(const std::string& root, const std::string& jobId,
    const std::string& j8, const std::string& user)
{
    const fs::path folder = fs::path(root) / JobFolderName(jobId, user);
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return std::nullopt;
    const std::string key = jobId + j8;
    std::optional<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const auto name = entry.path().filename().string();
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
    if (!IsSafeReportName(reportName) || !IsSafeReportName(extension))
        return std::nullopt;
    std::error_code ec;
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
