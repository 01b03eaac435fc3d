/*
 * Opens the host's SQLite file read-only after checking that it exists and is not cut short, then
 * runs single read-only queries against it. Query prepares through PrepareQuery, which refuses
 * anything but one reading statement. It binds every declared parameter as text and steps until
 * done or maxRows, converting each cell with Column. The reader owns the connection and closes it
 * in its destructor. Every failure surfaces as HostDatabaseError carrying SQLite's message.
 */
#include "HostDatabaseReader.h"

#include "platform/CodePage.h"
#include "platform/DatabaseFile.h"
#include "platform/SystemInfo.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

namespace zrv {

namespace {

    // sqlite3_open_v2 leaves the handle null only when it cannot allocate one, hence the
    // out-of-memory text.
    std::string Message(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

    using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

    // Exactly one statement that reads; anything but blanks and comments after it is refused.
    Statement PrepareQuery(sqlite3* db, const std::string& sql)
    {
        sqlite3_stmt* s = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s, &tail)
            != SQLITE_OK)
            throw HostDatabaseError("Company database: " + Message(db));
        Statement statement(s, &sqlite3_finalize);
        // A text holding only blanks or comments prepares successfully but yields no statement.
        if (!s)
            throw HostDatabaseError("Company database: the statement is empty");
        const std::string rest(tail ? tail : "");
        // The remainder is prepared on its own: if it yields a statement, a second one was given;
        // comments alone yield none and pass.
        if (!Trim(rest).empty()) {
            sqlite3_stmt* more = nullptr;
            const bool another
                = sqlite3_prepare_v2(db, rest.c_str(), -1, &more, nullptr) == SQLITE_OK && more;
            sqlite3_finalize(more);
            if (another)
                throw HostDatabaseError("Company database: only one statement may be given");
        }
        // sqlite3_stmt_readonly rejects statements that would write, such as INSERT, UPDATE or
        // DDL, on top of the read-only connection.
        if (!sqlite3_stmt_readonly(s))
            throw HostDatabaseError("Company database: only queries are allowed here");
        return statement;
    }

    Variant Column(sqlite3_stmt* s, int c)
    {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER: {
            const int64_t v = sqlite3_column_int64(s, c);
            // Integers that fit an int become int variants and larger ones stay 64-bit: 5 becomes
            // an int, 3000000000 an int64.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return Variant(static_cast<int>(v));
            return Variant(v);
        }
        case SQLITE_FLOAT:
            return Variant(sqlite3_column_double(s, c));
        case SQLITE_NULL:
            return Variant::Wide("");
        default: {
            // TEXT and BLOB both land here; sqlite3_column_bytes is read after sqlite3_column_text
            // so it gives the length of the converted text.
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            return Variant::Wide(
                std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s, c))));
        }
        }
    }

} // namespace

HostDatabaseReader::HostDatabaseReader(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw HostDatabaseError("Company database: no file at " + path);
    if (const std::string shortfall = DatabaseFileShortfall(path); !shortfall.empty())
        throw HostDatabaseError("Company database " + path + " is cut short (" + shortfall + ")");
    // NOMUTEX puts the connection in multi-thread mode, so the same reader must not be used from
    // two threads at once.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        const std::string message = Message(db_);
        // SQLite may hand back a handle even when opening fails. It is closed here because the
        // destructor does not run after a throwing constructor.
        sqlite3_close(db_);
        db_ = nullptr;
        throw HostDatabaseError("Cannot open the company database " + path + ": " + message);
    }
    // The host may be writing the file at the same moment.
    sqlite3_busy_timeout(db_, 5000);
}

HostDatabaseReader::~HostDatabaseReader() { sqlite3_close(db_); }

std::string HostDatabaseReader::DefaultPath()
{
    // The first non-empty variable among ZRV_DEMO_DB, XDG_DATA_HOME and HOME wins; with none set,
    // the path is built on TempFolder().
    if (const char* p = std::getenv("ZRV_DEMO_DB"); p && *p)
        return p;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return std::string(x) + "/zrv/demo.db";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::string(h) + "/.local/share/zrv/demo.db";
    return TempFolder() + "zrv/demo.db";
}

std::vector<HostDatabaseReader::Row> HostDatabaseReader::Query(
    const std::string& sql, const std::vector<std::string>& params, size_t maxRows) const
{
    const Statement statement = PrepareQuery(db_, sql);
    sqlite3_stmt* s = statement.get();
    const int count = sqlite3_bind_parameter_count(s);
    // sqlite3_bind_parameter_count gives the highest ?N index, so every slot up to it is bound;
    // extra params are ignored.
    for (int i = 1; i <= count; ++i) {
        const std::string& v
            = static_cast<size_t>(i) <= params.size() ? params[i - 1] : std::string();
        // SQLITE_TRANSIENT makes SQLite copy the text, so the bound string need not outlive this
        // call.
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    std::vector<Row> rows;
    // Stopping at maxRows leaves the statement unfinished; the Statement holder finalizes it on
    // return or throw.
    while (rows.size() < maxRows) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            throw HostDatabaseError("Company database: " + Message(db_));
        Row row;
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            row.push_back(Column(s, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace zrv
