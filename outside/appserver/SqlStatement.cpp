#include "SqlStatement.h"

#include "platform/DatabaseFile.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace zrv {

namespace {
    [[noreturn]] void Fail(sqlite3* db)
    {
        throw StoreError(std::string("Database error: ") + sqlite3_errmsg(db));
    }

    // Files (and scripts) this process has prepared.
    std::mutex preparedLock;
    std::set<std::pair<std::string, const char*>> prepared;

    bool HasTables(sqlite3* db, const char* probe)
    {
        sqlite3_stmt* s = nullptr;
        bool there = false;
        if (sqlite3_prepare_v2(db, probe, -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            there = sqlite3_column_int64(s, 0) != 0;
        sqlite3_finalize(s);
        return there;
    }
}

SqlStatement::SqlStatement(sqlite3* db, const char* sql)
    : db_(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        Fail(db);
}

SqlStatement::~SqlStatement() { sqlite3_finalize(stmt_); }

SqlStatement& SqlStatement::Bind(const std::string& text)
{
    sqlite3_bind_text(stmt_, ++next_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqlStatement& SqlStatement::Bind(int64_t value)
{
    sqlite3_bind_int64(stmt_, ++next_, value);
    return *this;
}

SqlStatement& SqlStatement::BindBlob(const std::string& bytes)
{
    sqlite3_bind_blob(
        stmt_, ++next_, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

SqlStatement& SqlStatement::Reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    next_ = 0;
    return *this;
}

bool SqlStatement::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(db_);
}

std::string SqlStatement::Text(int col) const
{
    const auto* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, col))
             : std::string();
}

std::string SqlStatement::Blob(int col) const
{
    const void* p = sqlite3_column_blob(stmt_, col);
    return p ? std::string(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, col))
             : std::string();
}

SqlTransaction::SqlTransaction(sqlite3* db)
    : db_(db)
{
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db);
}

SqlTransaction::~SqlTransaction()
{
    if (!done_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqlTransaction::Commit()
{
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db_);
    done_ = true;
}

sqlite3* SqlOpen(const std::string& path, int flags)
{
    // A file that has lost pages is refused before SQLite writes over the hole.
    if (const std::string shortfall = DatabaseFileShortfall(path); !shortfall.empty())
        throw StoreError("Cannot open the server database " + path + ": the file is cut short ("
            + shortfall + ")");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw StoreError("Cannot open the server database " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, 10000);
    return db;
}

void SqlExec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw StoreError("Database error: " + why);
    }
}

void SqlPrepareDatabase(sqlite3* db, const char* sql)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        try {
            SqlExec(db, sql);
            return;
        } catch (const StoreError&) {
            const int code = sqlite3_errcode(db) & 0xff;
            if ((code != SQLITE_BUSY && code != SQLITE_LOCKED)
                || std::chrono::steady_clock::now() >= until)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void SqlPrepareOnce(sqlite3* db, const std::string& path, const char* sql, const char* probe)
{
    std::error_code ec;
    std::string file = std::filesystem::weakly_canonical(path, ec).string();
    if (ec || file.empty())
        file = path;
    const auto key = std::make_pair(file, sql);
    {
        std::lock_guard guard(preparedLock);
        if (prepared.count(key) && HasTables(db, probe))
            return;
    }
    try {
        SqlPrepareDatabase(db, sql);
    } catch (const StoreError&) {
        const int code = sqlite3_errcode(db) & 0xff;
        if ((code == SQLITE_FULL || code == SQLITE_IOERR || code == SQLITE_READONLY
                || code == SQLITE_CANTOPEN)
            && HasTables(db, probe))
            return;
        throw;
    }
    std::lock_guard guard(preparedLock);
    prepared.insert(key);
}

} // namespace zrv
