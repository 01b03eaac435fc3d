#include "JobStore.h"

#include "ReportStore.h"
#include "SqlStatement.h"

#include <sqlite3.h>

namespace zrv {

namespace {

    const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS JOBSTATE (
    JOBID TEXT PRIMARY KEY,
    STATE TEXT NOT NULL,
    NEXTRUN INTEGER NOT NULL DEFAULT 0,
    RUNINDEX INTEGER NOT NULL DEFAULT 0,
    FAILS INTEGER NOT NULL DEFAULT 0,
    OWNER TEXT NOT NULL DEFAULT '',
    NOTE TEXT NOT NULL DEFAULT '',
    LANE TEXT NOT NULL DEFAULT 'T');
CREATE INDEX IF NOT EXISTS JOBSTATE_DUE ON JOBSTATE (STATE, LANE, NEXTRUN);
CREATE TABLE IF NOT EXISTS JOBRUNS (
    JOBID TEXT NOT NULL,
    RUNNO INTEGER NOT NULL,
    ATTEMPT INTEGER NOT NULL,
    DUEAT TEXT NOT NULL, STARTED TEXT NOT NULL, ENDED TEXT NOT NULL DEFAULT '',
    STATUS TEXT NOT NULL,
    OUTPUT TEXT NOT NULL DEFAULT '', ERRORTEXT TEXT NOT NULL DEFAULT '',
    NOTE TEXT NOT NULL DEFAULT '', CONDITIONS TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (JOBID, RUNNO, ATTEMPT));
CREATE TABLE IF NOT EXISTS JOBNOTES (
    JOBID TEXT NOT NULL, RUNNO INTEGER NOT NULL,
    CHANNEL TEXT NOT NULL, RECIPIENT TEXT NOT NULL, ADDRESS TEXT NOT NULL,
    STATUS TEXT NOT NULL, DETAIL TEXT NOT NULL, SENT TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS JOBNOTES_JOB ON JOBNOTES (JOBID, RUNNO);
)sql";

    const char* const kStateColumns = "JOBID, STATE, NEXTRUN, RUNINDEX, FAILS, OWNER, NOTE, LANE";

    JobStateRow ReadState(const SqlStatement& s, int at = 0)
    {
        return JobStateRow { s.Text(at), s.Text(at + 1), s.Int(at + 2), s.Int(at + 3),
            static_cast<int>(s.Int(at + 4)), s.Text(at + 5), s.Text(at + 6), s.Text(at + 7) };
    }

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
        return r;
    }

    void WriteState(sqlite3* db, const JobStateRow& row)
    {
        SqlStatement s(db,
            "UPDATE JOBSTATE SET STATE = ?, NEXTRUN = ?, RUNINDEX = ?, FAILS = ?, OWNER = ?,"
            " NOTE = ? WHERE JOBID = ?");
        s.Bind(row.state).Bind(row.nextRun).Bind(row.runIndex).Bind(int64_t(row.fails));
        s.Bind(row.owner).Bind(row.note).Bind(row.jobId).Step();
    }

    void WriteJobStatus(sqlite3* db, const std::string& jobId, const std::string& status,
        const std::string& error, const std::string& when)
    {
        if (status.empty())
            return;
        SqlStatement s(
            db, "UPDATE JOBS SET STATUS = ?, ERRORTEXT = ?, UPDATED = ? WHERE JOBID = ?");
        s.Bind(status).Bind(error).Bind(when).Bind(jobId).Step();
    }

} // namespace

JobStore::JobStore(const std::string& path)
{
    // The jobs themselves live in ReportStore's tables: make sure they exist.
    {
        ReportStore prepare(path);
    }
    db_ = SqlOpen(path, SQLITE_OPEN_READWRITE);
    try {
        // With the write-ahead log (ReportStore sets it), NORMAL keeps every commit through a
        // crash of the process, which is what a run's record must survive; only a power loss
        // may take the last commits back.
        SqlExec(db_, "PRAGMA synchronous = NORMAL");
        SqlPrepareOnce(db_, path, kSchema,
            "SELECT COUNT(*) = 5 FROM sqlite_master WHERE name IN ('JOBSTATE', 'JOBSTATE_DUE',"
            " 'JOBRUNS', 'JOBNOTES', 'JOBNOTES_JOB')");
    } catch (const StoreError&) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

JobStore::~JobStore() { sqlite3_close(db_); }

void JobStore::Exec(const char* sql) const { SqlExec(db_, sql); }

std::vector<JobStore::NewJob> JobStore::JobsWithoutState(
    const std::string& afterJobId, int limit) const
{
    SqlStatement s(db_,
        "SELECT J.JOBID, J.STATUS FROM JOBS J WHERE J.JOBID > ?"
        " AND NOT EXISTS (SELECT 1 FROM JOBSTATE S WHERE S.JOBID = J.JOBID) ORDER BY J.JOBID"
        " LIMIT ?");
    s.Bind(afterJobId).Bind(int64_t(limit));
    std::vector<NewJob> jobs;
    while (s.Step())
        jobs.push_back({ s.Text(0), s.Text(1) });
    return jobs;
}

void JobStore::AddState(const JobStateRow& row) { AddStates({ row }); }

void JobStore::AddStates(const std::vector<JobStateRow>& rows)
{
    SqlTransaction t(db_);
    SqlStatement s(db_, "INSERT OR IGNORE INTO JOBSTATE VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const JobStateRow& row : rows) {
        s.Reset().Bind(row.jobId).Bind(row.state).Bind(row.nextRun).Bind(row.runIndex);
        s.Bind(int64_t(row.fails)).Bind(row.owner).Bind(row.note).Bind(row.lane).Step();
    }
    t.Commit();
}

std::optional<JobStateRow> JobStore::State(const std::string& jobId) const
{
    SqlStatement s(
        db_, (std::string("SELECT ") + kStateColumns + " FROM JOBSTATE WHERE JOBID = ?").c_str());
    s.Bind(jobId);
    if (!s.Step())
        return std::nullopt;
    return ReadState(s);
}

std::vector<JobStateRow> JobStore::Due(TRunStamp now, const std::string& lane, int limit) const
{
    SqlStatement s(db_,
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
    SqlStatement s(db_, "SELECT MIN(NEXTRUN) FROM JOBSTATE WHERE STATE = 'W'");
    if (!s.Step() || s.Text(0).empty())
        return std::nullopt;
    return s.Int(0);
}

std::vector<JobStateRow> JobStore::Running() const
{
    SqlStatement s(
        db_, (std::string("SELECT ") + kStateColumns + " FROM JOBSTATE WHERE STATE = 'R'").c_str());
    std::vector<JobStateRow> rows;
    while (s.Step())
        rows.push_back(ReadState(s));
    return rows;
}

bool JobStore::TakeRun(const JobStateRow& expected, const std::string& owner, const JobRunRow& run)
{
    SqlTransaction t(db_);
    SqlStatement s(db_,
        "UPDATE JOBSTATE SET STATE = 'R', OWNER = ? WHERE JOBID = ? AND STATE = 'W'"
        " AND NEXTRUN = ? AND RUNINDEX = ?");
    s.Bind(owner).Bind(expected.jobId).Bind(expected.nextRun).Bind(expected.runIndex).Step();
    if (sqlite3_changes(db_) != 1)
        return false;
    SqlStatement r(
        db_, "INSERT OR REPLACE INTO JOBRUNS VALUES (?, ?, ?, ?, ?, '', 'R', '', '', ?, ?)");
    r.Bind(run.jobId).Bind(run.runNo).Bind(int64_t(run.attempt)).Bind(run.dueAt).Bind(run.started);
    r.Bind(run.note).Bind(run.conditions).Step();
    t.Commit();
    return true;
}

void JobStore::EndRun(const JobRunRow& run, const JobStateRow& after, const std::string& jobStatus)
{
    SqlTransaction t(db_);
    SqlStatement r(db_,
        "UPDATE JOBRUNS SET ENDED = ?, STATUS = ?, OUTPUT = ?, ERRORTEXT = ?, NOTE = ?,"
        " CONDITIONS = ? WHERE JOBID = ? AND RUNNO = ? AND ATTEMPT = ?");
    r.Bind(run.ended).Bind(run.status).Bind(run.output).Bind(run.errorText).Bind(run.note);
    r.Bind(run.conditions).Bind(run.jobId).Bind(run.runNo).Bind(int64_t(run.attempt)).Step();
    WriteState(db_, after);
    WriteJobStatus(db_, run.jobId, jobStatus, run.errorText, run.ended);
    t.Commit();
}

void JobStore::MarkInterrupted(
    const JobRunRow& run, const JobStateRow& after, const std::string& jobStatus)
{
    EndRun(run, after, jobStatus);
}

std::vector<JobRunRow> JobStore::Runs(const std::string& jobId) const
{
    SqlStatement s(db_, "SELECT * FROM JOBRUNS WHERE JOBID = ? ORDER BY RUNNO, ATTEMPT");
    s.Bind(jobId);
    std::vector<JobRunRow> rows;
    while (s.Step())
        rows.push_back(ReadRun(s));
    return rows;
}

std::optional<JobRunRow> JobStore::LastRun(const std::string& jobId) const
{
    SqlStatement s(
        db_, "SELECT * FROM JOBRUNS WHERE JOBID = ? ORDER BY RUNNO DESC, ATTEMPT DESC LIMIT 1");
    s.Bind(jobId);
    if (!s.Step())
        return std::nullopt;
    return ReadRun(s);
}

void JobStore::AddNote(const JobNoteRow& n)
{
    SqlStatement s(db_, "INSERT INTO JOBNOTES VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    s.Bind(n.jobId).Bind(n.runNo).Bind(n.channel).Bind(n.recipient).Bind(n.address);
    s.Bind(n.status).Bind(n.detail).Bind(n.sent).Step();
}

std::vector<JobNoteRow> JobStore::Notes(const std::string& jobId) const
{
    SqlStatement s(db_, "SELECT * FROM JOBNOTES WHERE JOBID = ? ORDER BY RUNNO, rowid");
    s.Bind(jobId);
    std::vector<JobNoteRow> rows;
    while (s.Step())
        rows.push_back(JobNoteRow { s.Text(0), s.Int(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5),
            s.Text(6), s.Text(7) });
    return rows;
}

std::vector<JobListRow> JobStore::JobsOf(const std::string& user) const
{
    SqlStatement s(db_,
        "SELECT J.JOBID, J.PROGRAMME, J.CREATOR, J.MODE, J.KIND, J.STATUS, J.CREATED,"
        " S.JOBID, S.STATE, S.NEXTRUN, S.RUNINDEX, S.FAILS, S.OWNER, S.NOTE, S.LANE"
        " FROM JOBS J LEFT JOIN JOBSTATE S ON S.JOBID = J.JOBID"
        " WHERE ? = '' OR J.CREATOR = ? ORDER BY J.JOBID DESC");
    s.Bind(user).Bind(user);
    std::vector<JobListRow> rows;
    while (s.Step()) {
        JobListRow r { s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5), s.Text(6),
            ReadState(s, 7) };
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace zrv
