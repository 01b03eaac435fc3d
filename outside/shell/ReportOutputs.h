#pragma once
// The report files a run left behind, so that a run without the user (run modes 3 and 4) can say
// where its report went. Reports are kept under the installation's output folder: the folder
// named by ZRV_REPORT_DIR, else "Report" in the server folder of the machine registry, else
// "Report" in the client folder.

#include <filesystem>
#include <string>
#include <vector>

namespace zrv {

std::string ReportOutputRoot();

// The files under `root` written at or after `since`, oldest first.
std::vector<std::string> ReportOutputsSince(
    const std::string& root, std::filesystem::file_time_type since);

} // namespace zrv
