/*
 * Finds the report output folder and lists the files written under it since a given time, so a
 * caller can pick out what a run produced.
 */
#include "ReportOutputs.h"

#include "platform/MachineRegistry.h"

#include <algorithm>
#include <cstdlib>

namespace zrv {

std::string ReportOutputRoot()
{
    // An empty ZRV_REPORT_DIR counts as unset. ServerPath is tried before ClientPath, and "" means
    // no folder was found.
    if (const char* dir = std::getenv("ZRV_REPORT_DIR"); dir && *dir)
        return dir;
    for (const char* value : { "ServerPath", "ClientPath" }) {
        const auto folder = MachineRegistry::ReadString("Software\\ZRV\\Orvane", value);
        if (folder && !folder->empty())
            return (std::filesystem::path(*folder) / "Report").string();
    }
    return {};
}

std::vector<std::string> ReportOutputsSince(
    const std::string& root, std::filesystem::file_time_type since)
{
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> found;
    std::error_code ec;
    if (root.empty() || !std::filesystem::is_directory(root, ec))
        return {};
    // Any error while walking ends the walk quietly, keeping what was found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const auto written = it->last_write_time(ec);
        if (!ec && written >= since)
            found.emplace_back(written, it->path().string());
    }
    // Pairs sort by write time, then by path, so files written at the same moment come out in path
    // order.
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    for (auto& f : found)
        files.push_back(std::move(f.second));
    return files;
}

} // namespace zrv
