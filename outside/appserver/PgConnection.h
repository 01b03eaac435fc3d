#pragma once
// The PostgreSQL back end of the server's database, through libpq: several application servers
// share one database this way. Statements are prepared on the server once per connection and
// run with their values apart from the text; `?` and `?N` placeholders become `$N`. Values go
// as text, byte strings as binary; rows come back as text.

#include "SqlConnection.h"

#include <map>

struct pg_conn;

namespace zrv {

class PgConnection : public SqlConnection {
public:
    // Raises StoreError naming the URL (without its password) and libpq's reason.
    explicit PgConnection(const std::string& url);
    ~PgConnection() override;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    SqlDialect Dialect() const override { return SqlDialect::PostgreSQL; }
    const std::string& Location() const override { return shown_; }
    std::unique_ptr<SqlCursor> Prepare(const std::string& sql) override;
    void Exec(const std::string& sql) override;
    int64_t Changes() const override { return changes_; }
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;

    // `sql` with its placeholders in PostgreSQL's form, and how many values it takes.
    static std::string Placeholders(const std::string& sql, int& count);

private:
    friend class PgCursor;
    std::string shown_;
    pg_conn* conn_ = nullptr;
    std::map<std::string, std::pair<std::string, int>> prepared_; // sql → name, values
    int64_t changes_ = 0;
};

} // namespace zrv
