/*
 * Implements ReportStore as short SQL statements over one SqlConnection: each method prepares a
 * SqlStatement, binds its values in column order and steps it. The row readers ReadJob, ReadScheme
 * and ReadRepeat depend on the exact column order that AddJob and SaveScheme bind. Writes that
 * touch several rows (AddJob, RenameScheme, SetSignInFailures) run in one SqlTransaction committed
 * at the end. Methods that report success read Changes() right after their statement, so nothing
 * may run between the two. Empty time texts are filled with the current local time.
 */
#include "ReportStore.h"

#include "SqlStatement.h"
#include "StoreSchema.h"

#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "platform/VariantStream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace zrv {

namespace {

    // Every format used here is at most 19 characters, which fits the 32-byte buffer.
    std::string Now(const char* format)
    {
        const std::tm local = LocalNowTm();
        char buf[32];
        std::strftime(buf, sizeof buf, format, &local);
        return buf;
    }

    // The column indexes follow the JOBS table, in the order AddJob binds them. The request key
    // lives in REQUESTKEYS and the repeat part in REPEATS, so both stay empty here.
    JobRecord ReadJob(const SqlStatement& s)
    {
        JobRecord j;
        j.jobId = s.Text(0);
        j.programme = s.Text(1);
        j.company = s.Text(2);
        j.creator = s.Text(3);
        j.dbName = s.Text(4);
        j.kind = s.Text(5);
        j.mode = static_cast<int>(s.Int(6));
        j.runAt = s.Text(7);
        j.computer = s.Text(8);
        j.status = s.Text(9);
        j.errorText = s.Text(10);
        j.created = s.Text(11);
        j.updated = s.Text(12);
        // A request blob that cannot be decoded becomes a StoreError naming the job, so the caller
        // sees which row is unreadable.
        try {
            j.request = DecodeValue(s.Blob(13));
        } catch (const VariantStreamError& e) {
            throw StoreError(
                "The stored request of job " + j.jobId + " cannot be read: " + e.what());
        }
        return j;
    }

    // The fields are in GENES column order, the same order SaveScheme binds them.
    SchemeRow ReadScheme(const SqlStatement& s)
    {
        return SchemeRow { s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5) };
    }

} // namespace

ReportStore::ReportStore(const std::string& path)
    : path_(path)
{
    // Schema errors are rethrown with the database location in front. Errors raised while opening
    // the connection pass through unchanged.
    db_ = OpenSqlConnection(path, true);
    try {
        StoreSchema::Prepare(*db_);
    } catch (const StoreError& e) {
        throw StoreError("Cannot prepare the server database " + LocationForDisplay(path) + ": "
            + e.what());
    }
}

ReportStore::~ReportStore() = default;

std::string ReportStore::DefaultPath()
{
    // A variable that is set but empty counts as unset. For example, with only HOME=/home/u set,
    // the path is /home/u/.local/share/zrv/appserver.db.
    if (const char* p = std::getenv("ZRV_APPSERVER_DB"); p && *p)
        return p;
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/share";
    else
        base = TempFolder();
    return base + "/zrv/appserver.db";
}

std::string ReportStore::DateTimeText(const Variant& value)
{
    double d = 0;
    try {
        // Any value that is neither a date nor a number, or that fails to convert, gives an empty
        // text rather than an exception.
        if (value.Type() != varDate && !value.IsNumeric())
            return {};
        d = value.ToDouble();
    } catch (const VariantError&) {
        return {};
    }
    // Rejects NaN, infinities and values beyond 3e6 days (about 8200 years from the automation
    // epoch) before they reach DecodeDate.
    if (!std::isfinite(d) || std::fabs(d) > 3e6)
        return {};
    const DateParts p = DecodeDate(d);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
        p.minute, p.second);
    return buf;
}

std::string ReportStore::Setting(const std::string& name, const std::string& fallback) const
{
    SqlStatement s(*db_, "SELECT VALUE FROM SETTINGS WHERE NAME = ?");
    s.Bind(name);
    // The fallback is used only when no row exists. A stored empty value comes back empty.
    return s.Step() ? s.Text(0) : fallback;
}

void ReportStore::SetSetting(const std::string& name, const std::string& value)
{
    // Upsert on NAME, so setting an existing name replaces its value.
    SqlStatement s(*db_, "INSERT INTO SETTINGS VALUES (?, ?) ON CONFLICT (NAME) DO UPDATE SET VALUE = excluded.VALUE");
    s.Bind(name).Bind(value).Step();
}

RightsRow ReportStore::Rights(const std::string& user, const std::string& programme) const
{
    // The most specific row wins: exact user before "*", then exact program before "*". The
    // four candidates are looked up by their keys in one statement and ranked here. (Ranking
    // them in SQL, with IN lists and ORDER BY, made SQLite build three temporary b-trees on
    // every call, each with a page cache of its own allocated and freed again.)
    SqlStatement s(*db_,
        "SELECT CREATOR, PROGRAMME, POWER, BASELIMITED FROM RIGHTS"
        " WHERE CREATOR = ?1 AND PROGRAMME = ?2 OR CREATOR = ?1 AND PROGRAMME = '*'"
        " OR CREATOR = '*' AND PROGRAMME = ?2 OR CREATOR = '*' AND PROGRAMME = '*'");
    // AND binds tighter than OR, so the WHERE clause reads as four (creator, program) pairs. ?1
    // and ?2 are reused, which is why only two values are bound.
    s.Bind(user).Bind(programme);
    std::optional<RightsRow> best;
    // Starts above the worst real rank (3), so any returned row becomes the first candidate.
    int bestRank = 4;
    while (s.Step()) {
        // Rank 0 means exact user and program, 1 means user with "*", 2 means "*" with the
        // program, and 3 means "*" with "*". For alice/KVSR58 with rows (alice,*) and (*,KVSR58),
        // the ranks are 1 and 2, so (alice,*) wins.
        const int rank = (s.Text(0) == "*" ? 2 : 0) + (s.Text(1) == "*" ? 1 : 0);
        if (rank < bestRank) {
            bestRank = rank;
            best = RightsRow { s.Text(2), s.Text(3) };
        }
    }
    if (best)
        return *best;
    return RightsRow { "N,N,N,NNNNNNNN", "" };
}

void ReportStore::SetRights(
    const std::string& user, const std::string& programme, const RightsRow& rights)
{
    // Upsert on (CREATOR, PROGRAMME). That key allows one row per pair, so Rights never sees two
    // rows of the same rank.
    SqlStatement s(*db_, "INSERT INTO RIGHTS VALUES (?, ?, ?, ?) ON CONFLICT (CREATOR, PROGRAMME)"
        " DO UPDATE SET POWER = excluded.POWER, BASELIMITED = excluded.BASELIMITED");
    s.Bind(user).Bind(programme).Bind(rights.power).Bind(rights.baseLimited).Step();
}

std::string ReportStore::AddJob(JobRecord job)
{
    // The request is encoded, and the day and time taken, before the transaction opens. An
    // encoding failure therefore leaves the database untouched, and all rows of one job carry the
    // same day.
    const std::string blob = EncodeValue(job.request);
    const std::string day = Now("%Y%m%d");
    job.created = job.updated = Now("%Y-%m-%d %H:%M:%S");
    SqlTransaction t(*db_);
    // The key lookup runs inside the transaction, so a repeated key from the same creator returns
    // the stored job's identifier before anything has been written.
    if (!job.requestKey.empty()) {
        SqlStatement s(*db_, "SELECT JOBID FROM REQUESTKEYS WHERE CREATOR = ? AND REQUESTKEY = ?");
        s.Bind(job.creator).Bind(job.requestKey);
        if (s.Step())
            return s.Text(0);
    }
    // The day's next number in one statement, which holds the row until commit: servers
    // sharing the database never hand out one number twice.
    int64_t number = 1;
    {
        SqlStatement s(*db_,
            "INSERT INTO JOBSEQ VALUES (?, 1) ON CONFLICT (DAY) DO UPDATE SET LAST = JOBSEQ.LAST + 1"
            " RETURNING LAST");
        s.Bind(day);
        // If no row comes back, the number stays 1.
        if (s.Step())
            number = s.Int(0);
    }
    char id[32];
    // %06lld pads to at least six digits. Number 42 of day yyyymmdd gives yyyymmdd000042; a number
    // above 999999 makes the identifier longer.
    std::snprintf(id, sizeof id, "%s%06lld", day.c_str(), static_cast<long long>(number));
    job.jobId = id;
    // The bind order below is the JOBS column order that ReadJob reads back.
    SqlStatement s(*db_, "INSERT INTO JOBS VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.Bind(job.jobId).Bind(job.programme).Bind(job.company).Bind(job.creator).Bind(job.dbName);
    s.Bind(job.kind).Bind(job.mode).Bind(job.runAt).Bind(job.computer).Bind(job.status);
    s.Bind(job.errorText).Bind(job.created).Bind(job.updated).BindBlob(blob).Step();
    // Records creator and key against the new identifier, which is what the lookup above finds on
    // a repeated request.
    if (!job.requestKey.empty())
        SqlStatement(*db_, "INSERT INTO REQUESTKEYS VALUES (?, ?, ?)")
            .Bind(job.creator)
            .Bind(job.requestKey)
            .Bind(job.jobId)
            .Step();
    if (job.repeat) {
        const RepeatRecord& r = *job.repeat;
        // The bind order matches the column indexes read in ReadRepeat: job id at 0, then flag
        // through end date at 1 to 12, and the encoded schedule at 13.
        SqlStatement p(
            *db_, "INSERT INTO REPEATS VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        p.Bind(job.jobId).Bind(r.flag).Bind(r.runTime).Bind(r.scheduleKind).Bind(r.every);
        p.Bind(r.weekday).Bind(r.monthMode).Bind(r.dayOfMonth).Bind(r.ordinal).Bind(r.rangeKind);
        p.Bind(r.startDate).Bind(r.times).Bind(r.endDate).BindBlob(EncodeValue(r.schedule)).Step();
        // Positions are 1-based and keep the order of the rules as sent; kRulesSql reads them back
        // ordered by POSITION.
        for (size_t i = 0; i < r.rules.size(); ++i)
            SqlStatement(*db_, "INSERT INTO REPEATRULES VALUES (?, ?, ?)")
                .Bind(job.jobId)
                .Bind(static_cast<int64_t>(i + 1))
                .Bind(r.rules[i])
                .Step();
    }
    // The job, its key and its repeat rows are committed together.
    t.Commit();
    return job.jobId;
}

// The returned record has no repeat part and an empty request key; Repeat supplies the former.
std::optional<JobRecord> ReportStore::Job(const std::string& jobId) const
{
    SqlStatement s(*db_, "SELECT * FROM JOBS WHERE JOBID = ?");
    s.Bind(jobId);
    if (!s.Step())
        return std::nullopt;
    return ReadJob(s);
}

namespace {

    constexpr const char* kRepeatSql = "SELECT * FROM REPEATS WHERE JOBID = ?";
    constexpr const char* kRulesSql
        = "SELECT RULETEXT FROM REPEATRULES WHERE JOBID = ? ORDER BY POSITION";

    std::optional<RepeatRecord> ReadRepeat(
        SqlStatement& s, SqlStatement& rules, const std::string& jobId)
    {
        // Reset before binding lets one pair of prepared statements serve many jobs in
        // JobsWithRepeats.
        s.Reset().Bind(jobId);
        if (!s.Step())
            return std::nullopt;
        // Column 0 is JOBID, which the caller already has.
        RepeatRecord r;
        r.flag = s.Text(1);
        r.runTime = s.Text(2);
        r.scheduleKind = static_cast<int>(s.Int(3));
        r.every = s.Text(4);
        r.weekday = static_cast<int>(s.Int(5));
        r.monthMode = static_cast<int>(s.Int(6));
        r.dayOfMonth = s.Text(7);
        r.ordinal = static_cast<int>(s.Int(8));
        r.rangeKind = static_cast<int>(s.Int(9));
        r.startDate = s.Text(10);
        r.times = s.Text(11);
        r.endDate = s.Text(12);
        try {
            r.schedule = DecodeValue(s.Blob(13));
        } catch (const VariantStreamError& e) {
            throw StoreError("The schedule of job " + jobId + " cannot be read: " + e.what());
        }
        rules.Reset().Bind(jobId);
        while (rules.Step())
            r.rules.push_back(rules.Text(0));
        return r;
    }

} // namespace

// Returns nothing for a job with no REPEATS row, including a job that does not exist.
std::optional<RepeatRecord> ReportStore::Repeat(const std::string& jobId) const
{
    SqlStatement s(*db_, kRepeatSql), rules(*db_, kRulesSql);
    return ReadRepeat(s, rules, jobId);
}

std::vector<std::optional<JobRecord>> ReportStore::JobsWithRepeats(
    const std::vector<std::string>& jobIds) const
{
    SqlStatement job(*db_, "SELECT * FROM JOBS WHERE JOBID = ?");
    SqlStatement repeat(*db_, kRepeatSql), rules(*db_, kRulesSql);
    // The result lines up with jobIds position by position; an identifier with no stored job gets
    // an empty optional in its place.
    std::vector<std::optional<JobRecord>> jobs;
    jobs.reserve(jobIds.size());
    for (const std::string& id : jobIds) {
        job.Reset().Bind(id);
        if (!job.Step()) {
            jobs.emplace_back();
            continue;
        }
        // ReadJob must run before the next Reset of `job`, because it reads the current row.
        JobRecord j = ReadJob(job);
        j.repeat = ReadRepeat(repeat, rules, id);
        jobs.push_back(std::move(j));
    }
    return jobs;
}

std::vector<std::string> ReportStore::JobIds() const
{
    // Within one day, identifiers sort in numeric order because of the six-digit padding.
    SqlStatement s(*db_, "SELECT JOBID FROM JOBS ORDER BY JOBID");
    std::vector<std::string> ids;
    while (s.Step())
        ids.push_back(s.Text(0));
    return ids;
}

bool ReportStore::UpdateJobStatus(const std::string& jobId, const std::string& status,
    const std::string& errorText, const std::string& when)
{
    // An empty `when` stores the current local time. The result is false when no job has that
    // identifier.
    SqlStatement s(*db_, "UPDATE JOBS SET STATUS = ?, ERRORTEXT = ?, UPDATED = ? WHERE JOBID = ?");
    s.Bind(status)
        .Bind(errorText)
        .Bind(when.empty() ? Now("%Y-%m-%d %H:%M:%S") : when)
        .Bind(jobId)
        .Step();
    return db_->Changes() > 0;
}

std::vector<std::string> ReportStore::Programs() const
{
    SqlStatement s(*db_, "SELECT MODULE FROM PROGRAMS ORDER BY MODULE");
    std::vector<std::string> modules;
    while (s.Step())
        modules.push_back(s.Text(0));
    return modules;
}

bool ReportStore::HasProgram(const std::string& module) const
{
    SqlStatement s(*db_, "SELECT 1 FROM PROGRAMS WHERE MODULE = ?");
    s.Bind(module);
    return s.Step();
}

void ReportStore::AddProgram(const std::string& module)
{
    // Adding a module that is already listed changes nothing.
    SqlStatement(*db_, "INSERT INTO PROGRAMS VALUES (?) ON CONFLICT DO NOTHING").Bind(module).Step();
}

bool ReportStore::RemoveProgram(const std::string& module)
{
    SqlStatement(*db_, "DELETE FROM PROGRAMS WHERE MODULE = ?").Bind(module).Step();
    // False when the module was not listed.
    return db_->Changes() > 0;
}

std::optional<SchemeRow> ReportStore::Scheme(
    const std::string& name, const std::string& creator, const std::string& programme) const
{
    SqlStatement s(
        *db_, "SELECT * FROM GENES WHERE NCONDITION = ? AND CREATOR = ? AND PROGRAMME = ?");
    s.Bind(name).Bind(creator).Bind(programme);
    if (!s.Step())
        return std::nullopt;
    return ReadScheme(s);
}

std::vector<SchemeRow> ReportStore::Schemes(
    const std::string& creator, const std::string& programme) const
{
    SqlStatement s(
        *db_, "SELECT * FROM GENES WHERE CREATOR = ? AND PROGRAMME = ? ORDER BY NCONDITION");
    s.Bind(creator).Bind(programme);
    std::vector<SchemeRow> rows;
    while (s.Step())
        rows.push_back(ReadScheme(s));
    return rows;
}

bool ReportStore::SaveScheme(const SchemeRow& row, bool replace)
{
    // With `replace`, an existing scheme keeps its key and gets the new date, fields and values.
    // Without it, an existing scheme is left as it is and Changes() stays 0.
    SqlStatement s(*db_,
        replace ? "INSERT INTO GENES VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (NCONDITION, CREATOR,"
                  " PROGRAMME) DO UPDATE SET CREATE_DATE = excluded.CREATE_DATE,"
                  " SCONDITION = excluded.SCONDITION, VCONDITION = excluded.VCONDITION"
                : "INSERT INTO GENES VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    s.Bind(row.name)
        .Bind(row.creator)
        .Bind(row.programme)
        .Bind(row.createDate)
        .Bind(row.fields)
        .Bind(row.values);
    s.Step();
    return db_->Changes() > 0;
}

bool ReportStore::DeleteScheme(
    const std::string& name, const std::string& creator, const std::string& programme)
{
    SqlStatement s(*db_, "DELETE FROM GENES WHERE NCONDITION = ? AND CREATOR = ? AND PROGRAMME = ?");
    s.Bind(name).Bind(creator).Bind(programme).Step();
    // False when no scheme matched all three keys.
    return db_->Changes() > 0;
}

ReportStore::Rename ReportStore::RenameScheme(const std::string& oldName,
    const std::string& newName, const std::string& creator, const std::string& programme)
{
    // Both checks and the update run in one transaction. The Missing and Taken results return
    // without committing, after only reads.
    SqlTransaction t(*db_);
    if (!Scheme(oldName, creator, programme))
        return Rename::Missing;
    // Renaming a scheme to its own name skips the clash check and reports Done.
    if (newName != oldName && Scheme(newName, creator, programme))
        return Rename::Taken;
    SqlStatement s(*db_,
        "UPDATE GENES SET NCONDITION = ? WHERE NCONDITION = ? AND CREATOR = ? AND PROGRAMME = ?");
    s.Bind(newName).Bind(oldName).Bind(creator).Bind(programme).Step();
    t.Commit();
    return Rename::Done;
}

std::optional<std::string> ReportStore::PasswordHash(const std::string& user) const
{
    SqlStatement s(*db_, "SELECT PWHASH FROM USERS WHERE USERID = ?");
    s.Bind(user);
    if (!s.Step())
        return std::nullopt;
    // No row gives nothing, which the caller can tell apart from a stored empty hash.
    return s.Text(0);
}

std::vector<std::string> ReportStore::Users() const
{
    SqlStatement s(*db_, "SELECT USERID FROM USERS ORDER BY USERID");
    std::vector<std::string> users;
    while (s.Step())
        users.push_back(s.Text(0));
    return users;
}

bool ReportStore::AddUser(const std::string& user, const std::string& hash)
{
    // The same time fills both of the two time columns bound after the hash.
    const std::string now = Now("%Y-%m-%d %H:%M:%S");
    SqlStatement(*db_, "INSERT INTO USERS VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING")
        .Bind(user)
        .Bind(hash)
        .Bind(now)
        .Bind(now)
        .Step();
    // False when the user already existed, since ON CONFLICT DO NOTHING changes no row.
    return db_->Changes() > 0;
}

bool ReportStore::SetPasswordHash(const std::string& user, const std::string& hash)
{
    SqlStatement(*db_, "UPDATE USERS SET PWHASH = ?, UPDATED = ? WHERE USERID = ?")
        .Bind(hash)
        .Bind(Now("%Y-%m-%d %H:%M:%S"))
        .Bind(user)
        .Step();
    // False when no user row matched.
    return db_->Changes() > 0;
}

void ReportStore::AddSession(const std::string& ticketHash, const SessionRow& session)
{
    SqlStatement s(*db_, "INSERT INTO SESSIONS VALUES (?, ?, ?, ?, ?, ?)");
    s.Bind(ticketHash).Bind(session.user).Bind(session.peer).Bind(session.issued);
    s.Bind(session.expires).Bind(session.lastUsed).Step();
}

std::optional<SessionRow> ReportStore::Session(const std::string& ticketHash) const
{
    SqlStatement s(
        *db_, "SELECT USERID, PEER, ISSUED, EXPIRES, LASTUSED FROM SESSIONS WHERE TICKETHASH = ?");
    s.Bind(ticketHash);
    if (!s.Step())
        return std::nullopt;
    // The column order is the explicit SELECT list, not the table layout.
    return SessionRow { s.Text(0), s.Text(1), s.Int(2), s.Int(3), s.Int(4) };
}

void ReportStore::TouchSession(const std::string& ticketHash, int64_t at)
{
    // Keeps the later of the stored and the given time, so a touch arriving late never moves
    // LASTUSED back. For example, a stored 1000 with at 990 stays 1000.
    SqlStatement(*db_, "UPDATE SESSIONS SET LASTUSED = CASE WHEN LASTUSED > ?1 THEN LASTUSED ELSE ?1 END"
        " WHERE TICKETHASH = ?2")
        .Bind(at)
        .Bind(ticketHash)
        .Step();
}

void ReportStore::DeleteSession(const std::string& ticketHash)
{
    SqlStatement(*db_, "DELETE FROM SESSIONS WHERE TICKETHASH = ?").Bind(ticketHash).Step();
}

void ReportStore::DeleteSessionsOf(const std::string& user)
{
    SqlStatement(*db_, "DELETE FROM SESSIONS WHERE USERID = ?").Bind(user).Step();
}

void ReportStore::DeleteEndedSessions(int64_t now, int64_t idleSeconds)
{
    // For now=5000 and idleSeconds=1800, a session last used at 3200 goes, since 3200+1800 <=
    // 5000. So does any session with EXPIRES <= 5000.
    SqlStatement(*db_, "DELETE FROM SESSIONS WHERE EXPIRES <= ?1 OR LASTUSED + ?2 <= ?1")
        .Bind(now)
        .Bind(idleSeconds)
        .Step();
}

SignInFailureRow ReportStore::SignInFailures(const std::string& user, const std::string& peer) const
{
    SqlStatement s(*db_, "SELECT FAILURES, NEXTAT FROM SIGNINFAILS WHERE USERID = ? AND PEER = ?");
    s.Bind(user).Bind(peer);
    // No row reads as zero failures and nextAt 0.
    if (!s.Step())
        return {};
    return SignInFailureRow { s.Int(0), s.Int(1) };
}

void ReportStore::SetSignInFailures(
    const std::string& user, const std::string& peer, const SignInFailureRow& row, int64_t now)
{
    SqlTransaction t(*db_);
    // First drops rows whose last failure is more than 86400 seconds (one day) before `now`.
    SqlStatement(*db_, "DELETE FROM SIGNINFAILS WHERE LASTAT < ?").Bind(now - 86400).Step();
    // Many names tried from many addresses within a day keep no more than the newest rows.
    SqlStatement(*db_,
        "DELETE FROM SIGNINFAILS WHERE ROWID IN (SELECT ROWID FROM SIGNINFAILS ORDER BY LASTAT"
        " LIMIT (SELECT CASE WHEN COUNT(*) > ?1 THEN COUNT(*) - ?1 ELSE 0 END"
        " FROM SIGNINFAILS))")
        .Bind(static_cast<int64_t>(kMaxSignInFailureRows - 1))
        .Step();
    // Sets LASTAT to `now`, which keeps this row among the newest for the trimming on later calls.
    SqlStatement(*db_, "INSERT INTO SIGNINFAILS (USERID, PEER, FAILURES, LASTAT, NEXTAT) VALUES (?, ?, ?, ?, ?)"
        " ON CONFLICT (USERID, PEER) DO UPDATE SET FAILURES = excluded.FAILURES,"
        " LASTAT = excluded.LASTAT, NEXTAT = excluded.NEXTAT")
        .Bind(user)
        .Bind(peer)
        .Bind(row.failures)
        .Bind(now)
        .Bind(row.nextAt)
        .Step();
    t.Commit();
}

void ReportStore::ClearSignInFailures(const std::string& user, const std::string& peer)
{
    SqlStatement(*db_, "DELETE FROM SIGNINFAILS WHERE USERID = ? AND PEER = ?")
        .Bind(user)
        .Bind(peer)
        .Step();
}

void ReportStore::AddAudit(const AuditRow& row)
{
    SqlStatement s(*db_, "INSERT INTO AUDIT (AT, USERID, PEER, ACTION, OBJECT, DETAIL) VALUES (?, ?, ?, ?, ?, ?)");
    // An empty `at` stores the current local time.
    s.Bind(row.at.empty() ? Now("%Y-%m-%d %H:%M:%S") : row.at).Bind(row.user).Bind(row.peer);
    s.Bind(row.action).Bind(row.object).Bind(row.detail).Step();
}

std::vector<AuditRow> ReportStore::AuditTrail() const
{
    // Rows are read in ROWID order, and SELECT * relies on the AUDIT column order matching
    // AuditRow.
    SqlStatement s(*db_, "SELECT * FROM AUDIT ORDER BY ROWID");
    std::vector<AuditRow> rows;
    while (s.Step())
        rows.push_back(
            AuditRow { s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5) });
    return rows;
}

} // namespace zrv
