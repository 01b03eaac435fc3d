#pragma once
// The printable report: a paginated PDF (A4 landscape) drawn with Qt's PDF writer. Every page
// carries the company, the title, the printed date and the page number, and repeats the table's
// column titles; the first page lists the conditions. Footer and sign-off lines go on every page
// or on the last one, as the report asks. Needs a Qt GUI application object (for the fonts).

#include "ReportModel.h"

#include <string>

namespace zrv {

// Where the writing of one report went, in seconds: pagination, drawing the pages into the
// PDF writer, and finishing the file (fonts embedded, cross-reference written).
struct PdfWriteTimes {
    double layout = 0, drawing = 0, finishing = 0;
    int pages = 0;
};

// False with `error` when the file cannot be written. `times`, when given, receives the split.
bool WriteReportPdf(const ReportModel& model, const std::string& path, std::string& error,
    PdfWriteTimes* times = nullptr);

} // namespace zrv
