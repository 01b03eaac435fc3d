/*
 * Keeps a job runner's bookkeeping in three tables over one SqlConnection: JOBSTATE holds one row
 * per job, JOBRUNS one row per attempt and JOBNOTES one row per notification sent. Jobs enter
 * through JobsWithoutState and AddStates, are found by Due, claimed by TakeRun, kept by
 * RenewLeases or reclaimed by TakeOver, and closed by EndRun. Each state change is a conditional
 * UPDATE whose WHERE clause repeats the state the caller last read. Changes() == 1 tells the
 * caller it won, and 0 means another runner moved the row first. Steps that touch several rows run
 * inside one SqlTransaction.
 */
#include "JobStore.h"

#include "ReportStore.h"
#include "SqlStatement.h"
#include "StoreSchema.h"

namespace zrv {

namespace {

    // ReadState reads these columns by position and AddStates binds them in this order, so a
    // change here must be made in all three places.
    const char* const kStateColumns = "JOBID, STATE, NEXTRUN, RUNINDEX, FAILS, OWNER, NOTE, LANE, LEASEUNTIL";

    // `at` shifts every column index, which lets JobsOf read the state from the right side of its
    // join, starting at column 7.
    JobStateRow ReadState(const SqlStatement& s, int at = 0)
    {
        return JobStateRow { s.Text(at), s.Text(at + 1), s.Int(at + 2), s.Int(at + 3),
            static_cast<int>(s.Int(at + 4)), s.Text(at + 5), s.Text(at + 6), s.Text(at + 7),
            s.Int(at + 8) };
    }

    // Reads SELECT * by position, so it relies on the JOBRUNS column order being the one listed in
    // TakeRun's INSERT.
    JobRunRow ReadRun(const SqlStatement& s)
    {
        JobRunRow r;
        r.jobId = s.Text(0);
        r.runNo = s.Int(1);
        r.attempt = static_cast<int>(s.Int(2));
        r.dueAt = s.Text(3);
        r.started = s.Text(4);
        r.ended = s.Text(5);
        r.status = s.Text(6);
        r.output = s.Text(7);
        r.errorText = s.Text(8);
        r.note = s.Text(9);
        r.conditions = s.Text(10);
        r.server = s.Text(11);
        return r;
    }

    // The state after a run, written only while `holder` holds the run.
    bool WriteState(SqlConnection& db, const JobStateRow& row, const std::string& holder)
    {
        // LANE is not written, so a job keeps the lane it was added with. The WHERE clause checks
        // `holder`, while row.owner becomes the new OWNER, so one statement can end a hold and
        // also clear or change the owner.
        SqlStatement s(db,
            "UPDATE JOBSTATE SET STATE = ?, NEXTRUN = ?, RUNINDEX = ?, FAILS = ?, OWNER = ?,"
            " NOTE = ?, LEASEUNTIL = ? WHERE JOBID = ? AND STATE = 'R' AND OWNER = ?");
        s.Bind(row.state).Bind(row.nextRun).Bind(row.runIndex).Bind(int64_t(row.fails));
        s.Bind(row.owner).Bind(row.note).Bind(row.leaseUntil).Bind(row.jobId).Bind(holder).Step();
        return db.Changes() == 1;
    }

    void WriteJobStatus(SqlConnection& db, const std::string& jobId, const std::string& status,
        const std::string& error, const std::string& when)
    {
        // An empty status leaves JOBS untouched. ERRORTEXT and UPDATED change only together with
        // STATUS.
        if (status.empty())
            return;
        SqlStatement s(
            db, "UPDATE JOBS SET STATUS = ?, ERRORTEXT = ?, UPDATED = ? WHERE JOBID = ?");
        s.Bind(status).Bind(error).Bind(when).Bind(jobId).Step();
    }

} // namespace

JobStore::JobStore(const std::string& path)
    : db_(OpenSqlConnection(path, true))
{
    try {
        StoreSchema::Prepare(*db_);
        // With the write-ahead log, NORMAL keeps every commit through a crash of the process,
        // which is what a run's record must survive; only a power loss may take the last
        // commits back.
        if (db_->Dialect() == SqlDialect::SQLite)
            db_->Exec("PRAGMA synchronous = NORMAL");
    } catch (const StoreError& e) {
        // The rethrown error names the database through LocationForDisplay rather than the raw
        // path.
        throw StoreError("Cannot prepare the server database " + LocationForDisplay(path) + ": "
            + e.what());
    }
}

JobStore::~JobStore() = default;

std::vector<JobStore::NewJob> JobStore::JobsWithoutState(
    const std::string& afterJobId, int limit) const
{
    // Paging by key: passing the last jobId of one batch as afterJobId returns the next batch in
    // identifier order.
    SqlStatement s(*db_,
        "SELECT J.JOBID, J.STATUS FROM JOBS J WHERE J.JOBID > ?"
        " AND NOT EXISTS (SELECT 1 FROM JOBSTATE S WHERE S.JOBID = J.JOBID) ORDER BY J.JOBID"
        " LIMIT ?");
    s.Bind(afterJobId).Bind(int64_t(limit));
    std::vector<NewJob> jobs;
    while (s.Step())
        jobs.push_back({ s.Text(0), s.Text(1) });
    return jobs;
}

// The stored/skipped flag for the single row is discarded.
void JobStore::AddState(const JobStateRow& row) { AddStates({ row }); }

std::vector<bool> JobStore::AddStates(const std::vector<JobStateRow>& rows)
{
    std::vector<bool> stored;
    stored.reserve(rows.size());
    SqlTransaction t(*db_);
    // ON CONFLICT DO NOTHING turns a job that another runner already added into a skipped row
    // rather than an error, so two runners adding the same batch both succeed.
    SqlStatement s(*db_,
        std::string("INSERT INTO JOBSTATE (") + kStateColumns
            + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    for (const JobStateRow& row : rows) {
        // Reset lets the one prepared statement be reused for each row.
        s.Reset().Bind(row.jobId).Bind(row.state).Bind(row.nextRun).Bind(row.runIndex);
        s.Bind(int64_t(row.fails)).Bind(row.owner).Bind(row.note).Bind(row.lane);
        s.Bind(row.leaseUntil).Step();
        // Read right after this row's Step: 1 means the row was inserted here, 0 means the
        // conflict skipped it.
        stored.push_back(db_->Changes() == 1);
    }
    t.Commit();
    return stored;
}

std::optional<JobStateRow> JobStore::State(const std::string& jobId) const
{
    SqlStatement s(
        *db_, (std::string("SELECT ") + kStateColumns + " FROM JOBSTATE WHERE JOBID = ?").c_str());
    s.Bind(jobId);
    if (!s.Step())
        return std::nullopt;
    return ReadState(s);
}

// Ties on NEXTRUN are broken by JOBID, so rows due at the same stamp come in identifier order.
std::vector<JobStateRow> JobStore::Due(TRunStamp now, const std::string& lane, int limit) const
{
    SqlStatement s(*db_,
        (std::string("SELECT ") + kStateColumns
            + " FROM JOBSTATE WHERE STATE = 'W' AND LANE = ? AND NEXTRUN <= ?"
              " ORDER BY NEXTRUN, JOBID LIMIT ?")
            .c_str());
    s.Bind(lane).Bind(now).Bind(int64_t(limit));
    std::vector<JobStateRow> rows;
    while (s.Step())
        rows.push_back(ReadState(s));
    return rows;
}

std::optional<TRunStamp> JobStore::EarliestWaiting() const
{
    SqlStatement s(*db_, "SELECT MIN(NEXTRUN) FROM JOBSTATE WHERE STATE = 'W'");
    // MIN over no rows still returns one row, holding NULL. An empty text in that row means no job
    // is waiting.
    if (!s.Step() || s.Text(0).empty())
        return std::nullopt;
    return s.Int(0);
}

std::vector<JobStateRow> JobStore::Running() const
{
    SqlStatement s(
        *db_, (std::string("SELECT ") + kStateColumns + " FROM JOBSTATE WHERE STATE = 'R'").c_str());
    std::vector<JobStateRow> rows;
    while (s.Step())
        rows.push_back(ReadState(s));
    return rows;
}

bool JobStore::TakeRun(
    const JobStateRow& expected, const std::string& owner, const JobRunRow& run, TRunStamp leaseUntil)
{
    SqlTransaction t(*db_);
    // SKIP LOCKED makes a row that another transaction has locked return nothing, so this returns
    // false at once instead of blocking. The UPDATE below repeats the same conditions, which
    // covers both dialects.
    if (db_->Dialect() == SqlDialect::PostgreSQL) {
        // A row another server is taking right now is passed over, not waited for.
        SqlStatement lock(*db_,
            "SELECT JOBID FROM JOBSTATE WHERE JOBID = ? AND STATE = 'W' AND NEXTRUN = ?"
            " AND RUNINDEX = ? FOR UPDATE SKIP LOCKED");
        lock.Bind(expected.jobId).Bind(expected.nextRun).Bind(expected.runIndex);
        if (!lock.Step())
            return false;
    }
    SqlStatement s(*db_,
        "UPDATE JOBSTATE SET STATE = 'R', OWNER = ?, LEASEUNTIL = ? WHERE JOBID = ?"
        " AND STATE = 'W' AND NEXTRUN = ? AND RUNINDEX = ?");
    s.Bind(owner).Bind(leaseUntil).Bind(expected.jobId).Bind(expected.nextRun);
    s.Bind(expected.runIndex).Step();
    // Any other count means the state, next run or run index changed since the caller read it.
    // Returning here skips the run record entirely.
    if (db_->Changes() != 1)
        return false;
    // If a run record with the same JOBID, RUNNO and ATTEMPT already exists, it is reset to
    // running with its end, output and error cleared, instead of failing on the key.
    SqlStatement r(*db_,
        "INSERT INTO JOBRUNS (JOBID, RUNNO, ATTEMPT, DUEAT, STARTED, ENDED, STATUS, OUTPUT,"
        " ERRORTEXT, NOTE, CONDITIONS, SERVER) VALUES (?, ?, ?, ?, ?, '', 'R', '', '', ?, ?, ?)"
        " ON CONFLICT (JOBID, RUNNO, ATTEMPT) DO UPDATE SET DUEAT = excluded.DUEAT,"
        " STARTED = excluded.STARTED, ENDED = '', STATUS = 'R', OUTPUT = '', ERRORTEXT = '',"
        " NOTE = excluded.NOTE, CONDITIONS = excluded.CONDITIONS, SERVER = excluded.SERVER");
    r.Bind(run.jobId).Bind(run.runNo).Bind(int64_t(run.attempt)).Bind(run.dueAt).Bind(run.started);
    r.Bind(run.note).Bind(run.conditions).Bind(run.server).Step();
    t.Commit();
    return true;
}

// The LEASEUNTIL > 0 condition leaves runs taken without a lease at 0. They are neither renewed
// nor counted in the result.
int JobStore::RenewLeases(const std::string& owner, TRunStamp until)
{
    SqlStatement s(*db_,
        "UPDATE JOBSTATE SET LEASEUNTIL = ? WHERE STATE = 'R' AND OWNER = ? AND LEASEUNTIL > 0");
    s.Bind(until).Bind(owner).Step();
    return static_cast<int>(db_->Changes());
}

bool JobStore::TakeOver(const JobStateRow& abandoned, const std::string& owner, TRunStamp leaseUntil)
{
    // The match is on both the old owner and the exact lease stamp. If the old owner renewed in
    // the meantime, or another runner already took over, the row no longer matches and this
    // returns false.
    SqlStatement s(*db_,
        "UPDATE JOBSTATE SET OWNER = ?, LEASEUNTIL = ? WHERE JOBID = ? AND STATE = 'R'"
        " AND OWNER = ? AND LEASEUNTIL = ?");
    s.Bind(owner).Bind(leaseUntil).Bind(abandoned.jobId).Bind(abandoned.owner);
    s.Bind(abandoned.leaseUntil).Step();
    return db_->Changes() == 1;
}

bool JobStore::EndRun(const JobRunRow& run, const JobStateRow& after, const std::string& jobStatus,
    const std::string& owner)
{
    SqlTransaction t(*db_);
    // The state is written first. When this runner no longer holds the run, nothing else is
    // written and the transaction is never committed.
    if (!WriteState(*db_, after, owner))
        return false;
    SqlStatement r(*db_,
        "UPDATE JOBRUNS SET ENDED = ?, STATUS = ?, OUTPUT = ?, ERRORTEXT = ?, NOTE = ?,"
        " CONDITIONS = ? WHERE JOBID = ? AND RUNNO = ? AND ATTEMPT = ?");
    r.Bind(run.ended).Bind(run.status).Bind(run.output).Bind(run.errorText).Bind(run.note);
    r.Bind(run.conditions).Bind(run.jobId).Bind(run.runNo).Bind(int64_t(run.attempt)).Step();
    // JOBS.ERRORTEXT takes the run's error text and UPDATED takes its end time.
    WriteJobStatus(*db_, run.jobId, jobStatus, run.errorText, run.ended);
    t.Commit();
    return true;
}

bool JobStore::MarkInterrupted(const JobRunRow& run, const JobStateRow& after,
    const std::string& jobStatus, const std::string& owner)
{
    // Writes exactly what EndRun writes. The only difference is the run and state that the caller
    // passes in.
    return EndRun(run, after, jobStatus, owner);
}

std::vector<JobRunRow> JobStore::Runs(const std::string& jobId) const
{
    SqlStatement s(*db_, "SELECT * FROM JOBRUNS WHERE JOBID = ? ORDER BY RUNNO, ATTEMPT");
    s.Bind(jobId);
    std::vector<JobRunRow> rows;
    while (s.Step())
        rows.push_back(ReadRun(s));
    return rows;
}

std::optional<JobRunRow> JobStore::LastRun(const std::string& jobId) const
{
    SqlStatement s(
        *db_, "SELECT * FROM JOBRUNS WHERE JOBID = ? ORDER BY RUNNO DESC, ATTEMPT DESC LIMIT 1");
    s.Bind(jobId);
    if (!s.Step())
        return std::nullopt;
    return ReadRun(s);
}

void JobStore::AddNote(const JobNoteRow& n)
{
    SqlStatement s(*db_,
        "INSERT INTO JOBNOTES (JOBID, RUNNO, CHANNEL, RECIPIENT, ADDRESS, STATUS, DETAIL, SENT)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    s.Bind(n.jobId).Bind(n.runNo).Bind(n.channel).Bind(n.recipient).Bind(n.address);
    s.Bind(n.status).Bind(n.detail).Bind(n.sent).Step();
}

std::vector<JobNoteRow> JobStore::Notes(const std::string& jobId) const
{
    // Within one run, ROWID keeps the notes in the order they were added.
    SqlStatement s(*db_, "SELECT * FROM JOBNOTES WHERE JOBID = ? ORDER BY RUNNO, ROWID");
    s.Bind(jobId);
    std::vector<JobNoteRow> rows;
    while (s.Step())
        rows.push_back(JobNoteRow { s.Text(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5),
            s.Text(6), s.Text(7) });
    return rows;
}

std::vector<JobListRow> JobStore::JobsOf(const std::string& user) const
{
    SqlStatement s(*db_,
        "SELECT J.JOBID, J.PROGRAMME, J.CREATOR, J.MODE, J.KIND, J.STATUS, J.CREATED,"
        " S.JOBID, S.STATE, S.NEXTRUN, S.RUNINDEX, S.FAILS, S.OWNER, S.NOTE, S.LANE, S.LEASEUNTIL"
        " FROM JOBS J LEFT JOIN JOBSTATE S ON S.JOBID = J.JOBID"
        " WHERE ? = '' OR J.CREATOR = ? ORDER BY J.JOBID DESC");
    s.Bind(user).Bind(user);
    std::vector<JobListRow> rows;
    while (s.Step()) {
        // Because of the LEFT JOIN, a job with no JOBSTATE row still appears. Columns 7 to 15 are
        // then NULL and are read into `state` as such.
        JobListRow r { s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5), s.Text(6),
            ReadState(s, 7) };
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace zrv
