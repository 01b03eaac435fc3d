#pragma once
// The server stores' small SQLite helpers: one prepared statement, finalized on every path; a
// write transaction that rolls back unless committed; and running preparation SQL that waits
// out another connection's lock. Every failure raises StoreError with SQLite's own text.

#include "ReportStore.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace zrv {

class SqlStatement {
public:
    SqlStatement(sqlite3* db, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    SqlStatement& Bind(const std::string& text);
    SqlStatement& Bind(int64_t value);
    SqlStatement& BindBlob(const std::string& bytes);
    // True while there is a row.
    bool Step();
    // Ready to run again with new values bound from the first.
    SqlStatement& Reset();
    std::string Text(int col) const;
    std::string Blob(int col) const;
    int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int next_ = 0;
};

// BEGIN IMMEDIATE on creation; Commit commits, anything else rolls back.
class SqlTransaction {
public:
    explicit SqlTransaction(sqlite3* db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    void Commit();

private:
    sqlite3* db_;
    bool done_ = false;
};

// Opens a server database with a ten-second busy timeout; raises StoreError naming the path.
sqlite3* SqlOpen(const std::string& path, int flags);

// Runs SQL text; raises StoreError.
void SqlExec(sqlite3* db, const char* sql);

// Runs the SQL that prepares a database (journal mode, tables). SQLite does not ask the busy
// handler where waiting could deadlock, which preparation meets while other connections write:
// a busy or locked database is tried again for up to ten seconds.
void SqlPrepareDatabase(sqlite3* db, const char* sql);

// Prepares a database file with `sql` once in the life of the process: later connections to the
// same file skip the script while `probe` (a query whose first column is not 0 when the tables
// are there) finds them. A file whose preparation cannot be written (a full disk, a read-only
// file) but that holds the tables already is used as it is, so reads go on; the next connection
// tries the script again.
void SqlPrepareOnce(sqlite3* db, const std::string& path, const char* sql, const char* probe);

} // namespace zrv
