#pragma once
// The report as one HTML page: for browsing ("可供网页浏览") and as the web report's page.

#include "ReportModel.h"

#include <string>

namespace zrv {

std::string RenderReportHtml(const ReportModel& model);

} // namespace zrv
