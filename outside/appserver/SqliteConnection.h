#pragma once
// The SQLite back end of the server's database: one file, opened with a ten-second busy timeout
// and the write-ahead log, so readers never wait for a writer and a commit survives a crash of
// the process.

#include "SqlConnection.h"

struct sqlite3;

namespace zrv {

class SqliteConnection : public SqlConnection {
public:
    // Raises StoreError naming the path (a file cut short is refused before SQLite writes over
    // the hole).
    SqliteConnection(const std::string& path, bool create);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlDialect Dialect() const override { return SqlDialect::SQLite; }
    const std::string& Location() const override { return path_; }
    std::unique_ptr<SqlCursor> Prepare(const std::string& sql) override;
    // SQLite does not ask the busy handler where waiting could deadlock, which a script that
    // changes the schema meets while other connections write: a busy or locked database is
    // tried again for up to ten seconds.
    void Exec(const std::string& sql) override;
    int64_t Changes() const override;
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

} // namespace zrv
