#include "SqliteConnection.h"

#include "StoreError.h"

#include "platform/DatabaseFile.h"
#include "platform/SystemInfo.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace zrv {

namespace {

    [[noreturn]] void Fail(sqlite3* db)
    {
        throw StoreError(std::string("Database error: ") + sqlite3_errmsg(db));
    }

    class SqliteCursor : public SqlCursor {
    public:
        SqliteCursor(sqlite3* db, const std::string& sql)
            : db_(db)
        {
            if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr)
                != SQLITE_OK)
                Fail(db);
        }
        ~SqliteCursor() override { sqlite3_finalize(stmt_); }
        SqliteCursor(const SqliteCursor&) = delete;
        SqliteCursor& operator=(const SqliteCursor&) = delete;

        void BindText(int index, const std::string& text) override
        {
            sqlite3_bind_text(
                stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        void BindInt(int index, int64_t value) override
        {
            sqlite3_bind_int64(stmt_, index, value);
        }
        void BindBlob(int index, const std::string& bytes) override
        {
            sqlite3_bind_blob(
                stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        }
        bool Step() override
        {
            const int rc = sqlite3_step(stmt_);
            if (rc == SQLITE_ROW)
                return true;
            if (rc == SQLITE_DONE)
                return false;
            Fail(db_);
        }
        void Reset() override
        {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
        std::string Text(int col) const override
        {
            const auto* p = sqlite3_column_text(stmt_, col);
            return p ? std::string(
                       reinterpret_cast<const char*>(p), sqlite3_column_bytes(stmt_, col))
                     : std::string();
        }
        std::string Blob(int col) const override
        {
            const void* p = sqlite3_column_blob(stmt_, col);
            return p ? std::string(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, col))
                     : std::string();
        }
        int64_t Int(int col) const override { return sqlite3_column_int64(stmt_, col); }

    private:
        sqlite3* db_;
        sqlite3_stmt* stmt_ = nullptr;
    };

} // namespace

SqliteConnection::SqliteConnection(const std::string& path, bool create)
    : path_(path)
{
    if (create) {
        const auto folder = std::filesystem::path(path).parent_path();
        if (!folder.empty())
            ForceDirectories(folder.string());
    }
    // A file that has lost pages is refused before SQLite writes over the hole.
    if (const std::string shortfall = DatabaseFileShortfall(path); !shortfall.empty())
        throw StoreError("Cannot open the server database " + path + ": the file is cut short ("
            + shortfall + ")");
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("Cannot open the server database " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, 10000);
    try {
        // Writes only when the file is not in write-ahead mode yet.
        Exec("PRAGMA journal_mode = WAL");
    } catch (const StoreError& e) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("Cannot prepare the server database " + path + ": " + e.what());
    }
}

SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

std::unique_ptr<SqlCursor> SqliteConnection::Prepare(const std::string& sql)
{
    return std::make_unique<SqliteCursor>(db_, sql);
}

void SqliteConnection::Exec(const std::string& sql)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK)
            return;
        const std::string why = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        const int code = sqlite3_errcode(db_) & 0xff;
        if ((code != SQLITE_BUSY && code != SQLITE_LOCKED)
            || std::chrono::steady_clock::now() >= until || !sqlite3_get_autocommit(db_))
            throw StoreError("Database error: " + why);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int64_t SqliteConnection::Changes() const { return sqlite3_changes64(db_); }

void SqliteConnection::Begin()
{
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db_);
}

void SqliteConnection::Commit()
{
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db_);
}

void SqliteConnection::Rollback() noexcept
{
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace zrv
