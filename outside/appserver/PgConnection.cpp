/*
 * Runs SQL on PostgreSQL through libpq behind the SqlConnection and SqlCursor interfaces. Prepare
 * rewrites the placeholders, prepares each distinct statement text once per session under a
 * generated name, and hands out a PgCursor over it. A cursor collects bound values, executes on
 * its first Step and then walks the rows of the result it holds; Reset drops that result and the
 * bindings so the next Step runs the statement again. Step and Exec both store the affected-row
 * count in changes_. A cursor refers to its connection, which must outlive it.
 */
#include "PgConnection.h"

#include "StoreError.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zrv {

namespace {

    std::string Reason(const PGconn* conn)
    {
        // The trailing newlines and spaces that libpq appends are cut so the reason fits inside a
        // longer message.
        std::string why = PQerrorMessage(conn);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        return why.empty() ? "no reason given" : why;
    }

    std::string Reason(const PGresult* result)
    {
        std::string why = PQresultErrorMessage(result);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        return why;
    }

    struct ResultFree {
        void operator()(PGresult* r) const { PQclear(r); }
    };
    using Result = std::unique_ptr<PGresult, ResultFree>;

} // namespace

class PgCursor : public SqlCursor {
public:
    // Three parallel vectors with one slot per parameter, $1 to $count: the value, whether it was
    // bound, and 1 when it goes in binary.
    PgCursor(PgConnection& owner, std::string name, int count)
        : owner_(owner)
        , name_(std::move(name))
        , values_(static_cast<size_t>(count))
        , bound_(static_cast<size_t>(count), false)
        , binary_(static_cast<size_t>(count), 0)
    {
    }

    void BindText(int index, const std::string& text) override { Set(index, text, 0); }
    void BindInt(int index, int64_t value) override { Set(index, std::to_string(value), 0); }
    void BindBlob(int index, const std::string& bytes) override { Set(index, bytes, 1); }

    bool Step() override
    {
        if (!result_) {
            std::vector<const char*> values(values_.size());
            std::vector<int> lengths(values_.size());
            for (size_t i = 0; i < values_.size(); ++i) {
                // An unbound parameter is sent as SQL NULL; libpq reads the lengths only for
                // binary parameters.
                values[i] = bound_[i] ? values_[i].data() : nullptr;
                lengths[i] = static_cast<int>(values_[i].size());
            }
            result_.reset(PQexecPrepared(owner_.conn_, name_.c_str(),
                static_cast<int>(values.size()), values.data(), lengths.data(), binary_.data(), 0));
            const ExecStatusType status = result_ ? PQresultStatus(result_.get()) : PGRES_FATAL_ERROR;
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
                const std::string why
                    = result_ ? Reason(result_.get()) : Reason(owner_.conn_);
                result_.reset();
                throw StoreError("Database error: " + why);
            }
            const char* changed = PQcmdTuples(result_.get());
            // The row count from the command tag, or 0 when the tag carries none.
            owner_.changes_ = changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
            // -1 so that the increment below lands on row 0 for the first Step; later Steps only
            // advance.
            row_ = -1;
        }
        return ++row_ < PQntuples(result_.get());
    }

    void Reset() override
    {
        result_.reset();
        for (size_t i = 0; i < values_.size(); ++i) {
            values_[i].clear();
            bound_[i] = false;
            binary_[i] = 0;
        }
    }

    std::string Text(int col) const override
    {
        if (IsNull(col))
            return {};
        return std::string(PQgetvalue(result_.get(), row_, col),
            static_cast<size_t>(PQgetlength(result_.get(), row_, col)));
    }

    std::string Blob(int col) const override
    {
        if (IsNull(col))
            return {};
        size_t length = 0;
        // With text results a bytea column arrives escaped, so it is decoded here into a buffer
        // that libpq allocates and PQfreemem releases.
        unsigned char* bytes = PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row_, col)), &length);
        if (!bytes)
            throw StoreError("Database error: a stored byte string cannot be read");
        std::string out(reinterpret_cast<const char*>(bytes), length);
        PQfreemem(bytes);
        return out;
    }

    int64_t Int(int col) const override
    {
        // strtoll stops at the first non-digit; NULL reads as 0.
        return IsNull(col) ? 0 : std::strtoll(PQgetvalue(result_.get(), row_, col), nullptr, 10);
    }

private:
    bool IsNull(int col) const
    {
        // Reading before the first Step, past the last row or beyond the columns counts as NULL,
        // so the readers return empty or 0 instead of touching the result.
        return !result_ || row_ < 0 || row_ >= PQntuples(result_.get())
            || col >= PQnfields(result_.get()) || PQgetisnull(result_.get(), row_, col);
    }

    void Set(int index, std::string value, int binary)
    {
        // Indices are 1-based, as in $1; 0, or one above the statement's count, throws.
        if (index < 1 || static_cast<size_t>(index) > values_.size())
            throw StoreError("Database error: value " + std::to_string(index)
                + " bound to a statement that takes " + std::to_string(values_.size()));
        values_[index - 1] = std::move(value);
        bound_[index - 1] = true;
        binary_[index - 1] = binary;
    }

    PgConnection& owner_;
    std::string name_;
    std::vector<std::string> values_;
    std::vector<bool> bound_;
    std::vector<int> binary_;
    Result result_;
    int row_ = -1;
};

PgConnection::PgConnection(const std::string& url)
    : shown_(LocationForDisplay(url))
{
    // The URL's own settings first; a connection attempt gives up after ten seconds.
    const char* keys[] = { "dbname", "connect_timeout", "application_name", nullptr };
    const char* values[] = { url.c_str(), "10", "zrv-appserver", nullptr };
    // With expand_dbname set to 1, the dbname value is read as a connection string or URL, so the
    // URL supplies the host, user and the rest.
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string why = conn_ ? Reason(conn_) : "out of memory";
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreError("Cannot open the server database " + shown_ + ": " + why);
    }
    if (PQsetClientEncoding(conn_, "UTF8") != 0) {
        const std::string why = Reason(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw StoreError("Cannot open the server database " + shown_ + ": " + why);
    }
    // Notices (a table that exists already, and the like) are not errors; nobody reads them.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() { PQfinish(conn_); }

std::string PgConnection::Placeholders(const std::string& sql, int& count)
{
    std::string out;
    out.reserve(sql.size() + 8);
    int next = 0;
    count = 0;
    char quote = 0;
    // Example: "x = ? AND y = '?' AND z = ?2" becomes "x = $1 AND y = '?' AND z = $2" with count
    // 2. Quoted text passes unchanged, a bare ? takes the next number, ?N keeps N, and count is
    // the highest number seen.
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            out += c;
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        size_t end = i + 1;
        while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9')
            ++end;
        // Bare and numbered placeholders are counted apart: "?3 ?" gives "$3 $1" with count 3.
        const int index = end > i + 1 ? std::atoi(sql.substr(i + 1, end - i - 1).c_str()) : ++next;
        out += '$' + std::to_string(index);
        count = std::max(count, index);
        // Skips the digits just read; the loop's ++i moves past them.
        i = end - 1;
    }
    return out;
}

std::unique_ptr<SqlCursor> PgConnection::Prepare(const std::string& sql)
{
    // A connection the database server dropped (a restart, a fail-over) is made again before
    // the next statement; the statements prepared on the old one went with it.
    if (PQstatus(conn_) == CONNECTION_BAD) {
        // A reset session has none of the old prepared statements, so the cache is emptied and
        // names start again at s1.
        PQreset(conn_);
        prepared_.clear();
        if (PQstatus(conn_) != CONNECTION_OK)
            throw StoreError("Cannot reach the server database " + shown_ + ": " + Reason(conn_));
    }
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        int count = 0;
        const std::string text = Placeholders(sql, count);
        // Names follow the cache size, so they are unique within one session.
        const std::string name = "s" + std::to_string(prepared_.size() + 1);
        // No parameter types are given, so the server infers each $N from how it is used.
        Result r(PQprepare(conn_, name.c_str(), text.c_str(), count, nullptr));
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            throw StoreError(
                "Database error: " + (r ? Reason(r.get()) : Reason(conn_)) + " in: " + text);
        found = prepared_.emplace(sql, std::make_pair(name, count)).first;
    }
    return std::make_unique<PgCursor>(*this, found->second.first, found->second.second);
}

void PgConnection::Exec(const std::string& sql)
{
    // PQexec runs the text as it is, without placeholders.
    Result r(PQexec(conn_, sql.c_str()));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw StoreError("Database error: " + (r ? Reason(r.get()) : Reason(conn_)));
    const char* changed = PQcmdTuples(r.get());
    changes_ = changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
}

void PgConnection::Begin() { Exec("BEGIN"); }

void PgConnection::Commit() { Exec("COMMIT"); }

void PgConnection::Rollback() noexcept
{
    // Any failure is dropped: the result is freed and nothing throws.
    Result r(PQexec(conn_, "ROLLBACK"));
}

} // namespace zrv
