#pragma once
// Where produced reports are kept, shared by the server library that writes them, the queue
// manager that opens them and the web report site that serves them.
//
// The output folder of an installation is, in this order:
//   1. the folder named by the environment variable ZRV_REPORT_DIR;
//   2. "Report" under the server folder of the machine registry (Software\ZRV\Orvane, ServerPath);
//   3. "Report" under the client folder (Software\ZRV\Orvane, ClientPath);
//   4. "zrv/reports" under the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
// Each job has its own subfolder named after the job identifier J ("direct-<user>" for a direct
// query run without a job) followed by "-" and 32 random hexadecimal digits, so that a job's
// folder cannot be found from its identifier (folders of older installations, the bare name,
// are still found). It holds the report under its report name
// <module><J><J8><extension name> with ".pdf" (the printable report), ".xlsx" (the same report as
// a spreadsheet) and ".html" (the page for browsing and the web report). The report name is what
// the web report address carries as MainTable.

#include <optional>
#include <string>

namespace zrv::reportout {

std::string OutputRoot();

// The stem of a job's subfolder name: J with every character outside [A-Za-z0-9_-] made "_";
// "direct-<user>" (user made safe the same way) when J is empty.
std::string JobFolderName(const std::string& jobId, const std::string& user);

// The job's folder under `root` when it exists: the stem followed by its random part, else the
// bare stem of older installations.
std::optional<std::string> FindJobFolder(
    const std::string& root, const std::string& jobId, const std::string& user);
// The job's folder with its random part, made when there is none yet (a folder of the older
// kind is left alone). Raises
// std::runtime_error when no random part can be had or the folder cannot be made.
std::string MakeJobFolder(
    const std::string& root, const std::string& jobId, const std::string& user);

// <module><J><J8><extName>.
std::string ReportName(const std::string& module, const std::string& jobId, const std::string& j8,
    const std::string& extName);

// True when `name` can be a report name inside a folder (not empty, no path separators, no "..").
bool IsSafeReportName(const std::string& name);

// The stored PDF of job (J, J8) under `root`: the first ".pdf" of the job's folder whose name
// holds J followed by J8. nullopt when nothing was produced.
std::optional<std::string> FindReportPdf(const std::string& root, const std::string& jobId,
    const std::string& j8, const std::string& user);

// The stored page of the report named `reportName` (MainTable) under `root`, looked for in every
// job folder. nullopt when there is none or the name is unsafe.
std::optional<std::string> FindReportHtml(const std::string& root, const std::string& reportName);
// The same for the report's file with `extension` (".xlsx").
std::optional<std::string> FindReportFile(
    const std::string& root, const std::string& reportName, const std::string& extension);

} // namespace zrv::reportout
