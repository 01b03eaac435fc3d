#pragma once
// The server stores' statements over either back end (SqlConnection.h): one prepared statement
// with its values bound in order, and a write transaction that rolls back unless committed.
// Every failure raises StoreError with the engine's own text.

#include "SqlConnection.h"
#include "StoreError.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zrv {

class SqlStatement {
public:
    SqlStatement(SqlConnection& db, const std::string& sql);
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    SqlStatement& Bind(const std::string& text);
    SqlStatement& Bind(const char* text) { return Bind(std::string(text)); }
    SqlStatement& Bind(int64_t value);
    SqlStatement& Bind(int value) { return Bind(static_cast<int64_t>(value)); }
    SqlStatement& BindBlob(const std::string& bytes);
    // True while there is a row.
    bool Step() { return cursor_->Step(); }
    // Ready to run again with new values bound from the first.
    SqlStatement& Reset();
    std::string Text(int col) const { return cursor_->Text(col); }
    std::string Blob(int col) const { return cursor_->Blob(col); }
    int64_t Int(int col) const { return cursor_->Int(col); }

private:
    std::unique_ptr<SqlCursor> cursor_;
    int next_ = 0;
};

// A write transaction from creation; Commit commits, anything else rolls back.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlConnection& db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    void Commit();

private:
    SqlConnection& db_;
    bool done_ = false;
};

} // namespace zrv
