#pragma once
// One connection to the server's database, whichever engine holds it: a SQLite file (the
// default, one machine) or a PostgreSQL database (several servers on one database). The stores
// write their SQL once, in the part both engines read alike: `?` or `?N` placeholders,
// INSERT ... ON CONFLICT, RETURNING, and a column named ROWID where rows keep their order (SQLite
// has it on every table; the PostgreSQL tables declare it). What differs (locking a row while
// claiming it, the schema's few types) is asked of the connection.

#include <cstdint>
#include <memory>
#include <string>

namespace zrv {

enum class SqlDialect { SQLite, PostgreSQL };

// One prepared statement of a back end. Values are bound by their 1-based position; Step runs
// the statement on its first call and moves through the rows.
class SqlCursor {
public:
    virtual ~SqlCursor() = default;
    virtual void BindText(int index, const std::string& text) = 0;
    virtual void BindInt(int index, int64_t value) = 0;
    virtual void BindBlob(int index, const std::string& bytes) = 0;
    // True while there is a row; raises StoreError.
    virtual bool Step() = 0;
    // Ready to run again, with every value unbound.
    virtual void Reset() = 0;
    // The column of the current row; NULL reads as "" or 0.
    virtual std::string Text(int col) const = 0;
    virtual std::string Blob(int col) const = 0;
    virtual int64_t Int(int col) const = 0;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual SqlDialect Dialect() const = 0;
    // What the connection was opened on (a path, or the URL without its password).
    virtual const std::string& Location() const = 0;
    // Raises StoreError with the engine's own text.
    virtual std::unique_ptr<SqlCursor> Prepare(const std::string& sql) = 0;
    // Runs SQL text that may hold several statements and no placeholders.
    virtual void Exec(const std::string& sql) = 0;
    // Rows changed by the last INSERT, UPDATE or DELETE on this connection.
    virtual int64_t Changes() const = 0;
    // Starts a write transaction: SQLite takes the file's write lock at once (BEGIN IMMEDIATE),
    // so two writers never deadlock upgrading a read lock.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
};

// A PostgreSQL URL ("postgresql://…" or "postgres://…"); anything else names a SQLite file.
bool IsPostgresLocation(const std::string& location);

// Opens a connection on `location`; a SQLite file is created (with its folder) when `create`.
// Raises StoreError naming the location.
std::unique_ptr<SqlConnection> OpenSqlConnection(const std::string& location, bool create = true);

// `location` with any password in it replaced by "***", for logs and messages.
std::string LocationForDisplay(const std::string& location);

} // namespace zrv
