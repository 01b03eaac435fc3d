#pragma once
// The report as a spreadsheet for the accountant who checks it against the ledger: one sheet
// with the company, the title and the conditions on top, the column titles frozen under them,
// then the same lines, subtotals and totals as the printed report. Figures are numbers shown
// with their currency's decimals, dates are dates.

#include "ReportModel.h"

#include <string>

namespace zrv {

// False with `error` when the file cannot be written.
bool WriteReportXlsx(const ReportModel& model, const std::string& path, std::string& error);

} // namespace zrv
