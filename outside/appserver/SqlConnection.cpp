#include "SqlConnection.h"

#include "PgConnection.h"
#include "SqliteConnection.h"

#include <regex>

namespace zrv {

bool IsPostgresLocation(const std::string& location)
{
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<SqlConnection> OpenSqlConnection(const std::string& location, bool create)
{
    if (IsPostgresLocation(location))
        return std::make_unique<PgConnection>(location);
    return std::make_unique<SqliteConnection>(location, create);
}

std::string LocationForDisplay(const std::string& location)
{
    if (!IsPostgresLocation(location))
        return location;
    // postgresql://user:secret@host/db and ...?password=secret
    static const std::regex userPassword(R"(^(postgres(?:ql)?://[^:/@?]*):[^@/?]*@)");
    static const std::regex passwordKey(R"(([?&]password=)[^&]*)");
    std::string shown = std::regex_replace(location, userPassword, "$1:***@");
    return std::regex_replace(shown, passwordKey, "$1***");
}

} // namespace zrv
