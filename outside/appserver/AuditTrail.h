#pragma once
// The server's audit trail: who signed in (or failed to), and who stored, changed or deleted
// which job or scheme, from which address. Each event is a row of the database's AUDIT table and
// one line of the server's log. Recording never fails the call it records: a row that cannot be
// written is still logged.

#include "ReportStore.h"

#include <functional>
#include <string>

namespace zrv {

class TAuditTrail {
public:
    // Where the lines go (the server program's log); none by default.
    static void SetLog(std::function<void(const std::string&)> log);
    static void Record(ReportStore& store, const std::string& user, const std::string& address,
        const std::string& action, const std::string& object, const std::string& detail = "");
};

} // namespace zrv
