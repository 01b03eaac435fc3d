#pragma once
// Reads the receipt and return lines that the conditions select from the company database and
// assembles the report model.

#include "ReportModel.h"

#include <string>

namespace zrv {

class HostDatabaseReader;

class TReceiptQuery {
public:
    // Raises HostDatabaseError when the database cannot answer (for instance a database without
    // the receipt tables).
    static ReportModel Build(const HostDatabaseReader& db, const ReportConditions& c,
        const std::string& company, const std::string& codePage, const std::string& today);
};

} // namespace zrv
