#pragma once
// The report as one HTML page: for browsing ("可供网页浏览") and as the web report's page.

#include "ReportModel.h"

#include <string>

namespace zrv {

// `spreadsheet`, when given, is the file name of the same report as a spreadsheet beside the
// page; the page links to it.
std::string RenderReportHtml(const ReportModel& model, const std::string& spreadsheet = "");

} // namespace zrv
