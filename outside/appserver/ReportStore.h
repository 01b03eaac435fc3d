#pragma once
// The application server's own database (a SQLite file, or a PostgreSQL database that several
// servers share; SqlConnection.h): accepted report jobs with the whole request,
// condition schemes (table GENES, keyed by NCONDITION, CREATOR, PROGRAMME), user rights, a few
// settings, and who may sign in: users with their password hashes, session tickets (by their
// hash), failed sign-ins and the audit trail. One store is one database connection; several stores
// (one per connected client) may share a file, so writes are short transactions and readers wait on
// a busy file.

#include "SqlConnection.h"
#include "StoreError.h"

#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zrv {

// The repeat part of a repeating job, as the window sent it (RepeatSettings and ShiftRuleList),
// kept in columns a job runner reads without decoding the request.
struct RepeatRecord {
    std::string flag; // "Y"
    std::string runTime; // "hh:mm", the daily run time
    int scheduleKind = 0; // 0 every N days, 1 weeks, 2 months, 3 hours
    std::string every; // N (days, weeks, months) or the hours, as sent
    int weekday = -1; // weeks, and months by weekday: 0 Sunday .. 6 Saturday; -1 none
    int monthMode = -1; // months: 0 on a day, 1 on the k-th weekday; -1 none
    std::string dayOfMonth; // months on a day
    int ordinal = -1; // months on a weekday: 0 first .. 3 fourth, 4 last
    Variant schedule; // the ScheduleArray itself, as sent
    int rangeKind = 0; // 0 no end, 1 a number of runs, 2 an end date
    std::string startDate; // "yyyymmdd"
    std::string times; // range kind 1
    std::string endDate; // range kind 2
    std::vector<std::string> rules; // the moving-date rules, each with its index, as sent

    bool operator==(const RepeatRecord&) const = default;
};

struct JobRecord {
    std::string jobId;
    std::string programme; // header item 1
    std::string company; // 4
    std::string creator; // 5
    std::string dbName; // 6
    std::string kind; // 9: "R", or "r" for a repeating job
    int mode = 0; // 10: 0 job queue, 1 at once, 2 at a given time
    std::string runAt; // 11, "yyyy-mm-dd hh:mm:ss"
    std::string computer; // the client computer, when the request named it
    // The key the window gave this request; a request repeating a user's key is answered with
    // the job stored first and stores nothing. Kept beside the job, not in the request.
    std::string requestKey;
    std::string status; // "Q" queued, "R" running at once, "S" scheduled, "P" repeating,
                        // "D" done, "E" ended with an error, "H" paused by the job runner
                        // after failed runs (JobStore keeps the runs)
    std::string errorText;
    std::string created;
    std::string updated;
    Variant request; // the whole request as received
    std::optional<RepeatRecord> repeat; // repeating jobs only
};

struct SchemeRow {
    std::string name; // NCONDITION
    std::string creator; // CREATOR
    std::string programme; // PROGRAMME
    std::string createDate; // CREATE_DATE, "yyyymmdd"
    std::string fields; // SCONDITION
    std::string values; // VCONDITION
};

// A signed-in session; times are seconds since 1970 by the program clock.
struct SessionRow {
    std::string user;
    std::string peer; // the address it was opened from
    int64_t issued = 0;
    int64_t expires = 0; // the ticket is refused from then on, whatever its use
    int64_t lastUsed = 0;
};

// Failed sign-ins of one user from one address since the last good one.
struct SignInFailureRow {
    int64_t failures = 0;
    int64_t nextAt = 0; // no sign-in is tried before then
};

struct AuditRow {
    std::string at; // "yyyy-mm-dd hh:mm:ss", local time
    std::string user;
    std::string peer;
    std::string action;
    std::string object;
    std::string detail;
};

struct RightsRow {
    std::string power; // the comma-separated rights text
    std::string baseLimited;
};

class ReportStore {
public:
    // Opens (creating when needed) the database at `path`, a file path or a PostgreSQL URL, and
    // brings its tables up to date; raises StoreError.
    explicit ReportStore(const std::string& path);
    ~ReportStore();
    ReportStore(const ReportStore&) = delete;
    ReportStore& operator=(const ReportStore&) = delete;

    // ZRV_APPSERVER_DB when set, else "zrv/appserver.db" under the user's data folder
    // ($XDG_DATA_HOME, else ~/.local/share).
    static std::string DefaultPath();
    const std::string& Path() const { return path_; }
    // "yyyy-mm-dd hh:mm:ss" of an automation date; empty for a value that is not a date or number.
    static std::string DateTimeText(const Variant& value);

    // Settings: "SQLType" (integer the clients keep), "RequestFailure" (when not empty, every
    // run request is refused with this description).
    std::string Setting(const std::string& name, const std::string& fallback = "") const;
    void SetSetting(const std::string& name, const std::string& value);

    // The rights of a user for a program: the row for both, else for the user and any program
    // ("*"), else for any user and the program, else the row "*", "*" when an administrator
    // stored one; no rights ("N,N,N,NNNNNNNN") without a row.
    RightsRow Rights(const std::string& user, const std::string& programme) const;
    void SetRights(const std::string& user, const std::string& programme, const RightsRow& rights);

    // Stores a job under a new identifier ("yyyymmdd" and a six-digit number of the day) and
    // returns that identifier; the identifier of the job already stored for the same creator
    // and request key when there is one.
    std::string AddJob(JobRecord job);
    std::optional<JobRecord> Job(const std::string& jobId) const;
    // The repeat part of a repeating job; nothing for any other job.
    std::optional<RepeatRecord> Repeat(const std::string& jobId) const;
    // Jobs with their repeat parts, read with one set of statements for all of them (the job
    // runner takes up thousands at a time); nothing in the place of a job that is not stored.
    std::vector<std::optional<JobRecord>> JobsWithRepeats(
        const std::vector<std::string>& jobIds) const;
    std::vector<std::string> JobIds() const;
    bool UpdateJobStatus(const std::string& jobId, const std::string& status,
        const std::string& errorText, const std::string& when);

    // The program table: the modules whose server libraries may run (seeded with "KVSR58" when
    // the table is created). Codes are kept in upper case; callers pass them so.
    std::vector<std::string> Programs() const;
    bool HasProgram(const std::string& module) const;
    void AddProgram(const std::string& module);
    bool RemoveProgram(const std::string& module);

    std::optional<SchemeRow> Scheme(
        const std::string& name, const std::string& creator, const std::string& programme) const;
    // The user's schemes of one program, by name.
    std::vector<SchemeRow> Schemes(const std::string& creator, const std::string& programme) const;
    // False (nothing stored) when the scheme exists and `replace` is false.
    bool SaveScheme(const SchemeRow& row, bool replace);
    bool DeleteScheme(
        const std::string& name, const std::string& creator, const std::string& programme);
    enum class Rename { Done, Missing, Taken };
    Rename RenameScheme(const std::string& oldName, const std::string& newName,
        const std::string& creator, const std::string& programme);

    // Users and their password hashes (the text form of the hash routine, salt included).
    std::optional<std::string> PasswordHash(const std::string& user) const;
    std::vector<std::string> Users() const;
    // False (nothing stored) when the user exists already.
    bool AddUser(const std::string& user, const std::string& hash);
    // False when there is no such user.
    bool SetPasswordHash(const std::string& user, const std::string& hash);

    // Sessions by the hash of their ticket.
    void AddSession(const std::string& ticketHash, const SessionRow& session);
    std::optional<SessionRow> Session(const std::string& ticketHash) const;
    void TouchSession(const std::string& ticketHash, int64_t at);
    void DeleteSession(const std::string& ticketHash);
    void DeleteSessionsOf(const std::string& user);
    // Forgets sessions past their expiry or idle longer than `idleSeconds` at `now`.
    void DeleteEndedSessions(int64_t now, int64_t idleSeconds);

    SignInFailureRow SignInFailures(const std::string& user, const std::string& peer) const;
    // Records one more failure; rows untouched for a day go, and at most kMaxSignInFailureRows
    // are kept (the oldest go first), so the table stays small whatever is tried.
    static constexpr int64_t kMaxSignInFailureRows = 10000;
    void SetSignInFailures(
        const std::string& user, const std::string& peer, const SignInFailureRow& row, int64_t now);
    void ClearSignInFailures(const std::string& user, const std::string& peer);

    // The audit trail, oldest first.
    void AddAudit(const AuditRow& row);
    std::vector<AuditRow> AuditTrail() const;

private:
    std::string path_;
    std::unique_ptr<SqlConnection> db_;
};

} // namespace zrv
