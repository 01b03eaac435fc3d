#pragma once
// The report library's own view of the host's company database (SQLite): it opens the file the
// host keeps, read-only, and runs queries on it. The host builds and updates the file; the report
// only reads what is there.

#include "platform/Variant.h"

#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace zrv {

class HostDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HostDatabaseReader {
public:
    using Row = std::vector<Variant>;

    // Opens the database at `path` for reading. Raises HostDatabaseError when the file is
    // missing, cut short or not a database.
    explicit HostDatabaseReader(const std::string& path);
    ~HostDatabaseReader();
    HostDatabaseReader(const HostDatabaseReader&) = delete;
    HostDatabaseReader& operator=(const HostDatabaseReader&) = delete;

    // ZRV_DEMO_DB, else "zrv/demo.db" under the user's data folder (where the host keeps it).
    static std::string DefaultPath();

    // Runs one query with text parameters bound to ?1, ?2, ... (missing ones bind as empty texts)
    // and returns up to `maxRows` rows. Texts come back as wide texts, integers as integers, reals
    // as doubles, NULL as an empty text. A statement that would write, or more than one
    // statement, is refused. Raises HostDatabaseError.
    std::vector<Row> Query(const std::string& sql, const std::vector<std::string>& params = {},
        size_t maxRows = static_cast<size_t>(-1)) const;

private:
    sqlite3* db_ = nullptr;
};

} // namespace zrv
