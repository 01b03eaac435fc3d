#pragma once
// The job runner's part of the server database: when each accepted job runs next, the history
// of its runs and the notifications each run sent. It shares the database of ReportStore (its
// own connection), so the socket server and the in-process server see one set of jobs, and
// several servers on one PostgreSQL database share the work. A run is taken inside a transaction
// by a conditional update (PostgreSQL first locks the row with FOR UPDATE SKIP LOCKED, so a
// runner never waits on a row another is taking): no run starts twice. A taken run is leased to
// its runner until LEASEUNTIL; the runner renews the lease while it runs, and a runner that stops
// renewing loses the run to whichever runner takes it over first.
//
// Tables:
//   JOBSTATE  JOBID, STATE ("W" waiting for NEXTRUN, "R" running, "F" finished, "H" paused),
//             NEXTRUN (stamp), RUNINDEX (number of the next run), FAILS (failures in a row),
//             OWNER (the runner of a running job), NOTE, LANE ("Q" the job queue, run one after
//             another; "T" real-time, timed and repeating runs, each at once when due),
//             LEASEUNTIL (stamp; 0 for a run taken without a lease)
//   JOBRUNS   JOBID, RUNNO, ATTEMPT, DUEAT, STARTED, ENDED, STATUS ("R" running, "D" done,
//             "E" failed, "I" interrupted), OUTPUT, ERRORTEXT, NOTE, CONDITIONS (the condition
//             array the run used), SERVER (the server that ran it)
//   JOBNOTES  JOBID, RUNNO, CHANNEL ("MSG", "SMS", "MAIL"), RECIPIENT, ADDRESS, STATUS, DETAIL,
//   SENT

#include "SqlConnection.h"

#include "lib/JobSchedule.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zrv {

struct JobStateRow {
    std::string jobId;
    std::string state;
    TRunStamp nextRun = 0;
    int64_t runIndex = 0;
    int fails = 0;
    std::string owner;
    std::string note;
    std::string lane = "T";
    TRunStamp leaseUntil = 0;
};

struct JobRunRow {
    std::string jobId;
    int64_t runNo = 0;
    int attempt = 1;
    std::string dueAt, started, ended; // "yyyy-mm-dd hh:mm:ss"
    std::string status;
    std::string output;
    std::string errorText;
    std::string note;
    std::string conditions;
    std::string server;
};

struct JobNoteRow {
    std::string jobId;
    int64_t runNo = 0;
    std::string channel, recipient, address, status, detail, sent;
};

// One job for a list of a user's jobs.
struct JobListRow {
    std::string jobId, programme, creator, mode, kind, status, created;
    JobStateRow state;
};

class JobStore {
public:
    // Opens the server database (a file path or a PostgreSQL URL) and brings its tables up to
    // date. Raises StoreError.
    explicit JobStore(const std::string& path);
    ~JobStore();
    JobStore(const JobStore&) = delete;
    JobStore& operator=(const JobStore&) = delete;

    // Accepted jobs the runner has not taken up yet, after `afterJobId` in identifier order, at
    // most `limit` of them.
    struct NewJob {
        std::string jobId;
        std::string status; // of JOBS
    };
    std::vector<NewJob> JobsWithoutState(const std::string& afterJobId, int limit) const;
    void AddState(const JobStateRow& row);
    // The states of a batch of jobs, in one transaction; for each, whether it was stored here
    // (false: another runner took the job up first).
    std::vector<bool> AddStates(const std::vector<JobStateRow>& rows);
    std::optional<JobStateRow> State(const std::string& jobId) const;

    // Waiting jobs of a lane whose next run is at or before `now`, earliest first (the queue in
    // the order the jobs were accepted).
    std::vector<JobStateRow> Due(TRunStamp now, const std::string& lane, int limit) const;
    // The earliest next run of a waiting job.
    std::optional<TRunStamp> EarliestWaiting() const;
    // Running jobs (state "R").
    std::vector<JobStateRow> Running() const;

    // Takes the run: the job must still be waiting for exactly `expected.nextRun` at
    // `expected.runIndex`. Records the run as started, leased to `owner` until `leaseUntil`
    // (0: no lease). False when another runner took it or is taking it.
    bool TakeRun(const JobStateRow& expected, const std::string& owner, const JobRunRow& run,
        TRunStamp leaseUntil = 0);
    // Moves the leases of the runs `owner` holds to `until`; the number of runs it holds.
    int RenewLeases(const std::string& owner, TRunStamp until);
    // Takes over a running job from a runner that is gone: only while `abandoned.owner` still
    // holds it, so of several runners noticing one of them handles it.
    bool TakeOver(const JobStateRow& abandoned, const std::string& owner, TRunStamp leaseUntil);
    // Ends a run and sets the job's state after it; `jobStatus` (JOBS.STATUS) when not empty.
    // Only while `owner` holds the run: false, with nothing written, when its lease went to
    // another runner.
    bool EndRun(const JobRunRow& run, const JobStateRow& after, const std::string& jobStatus,
        const std::string& owner);
    // Marks an interrupted run and gives its job back for one more attempt (or ends it).
    bool MarkInterrupted(const JobRunRow& run, const JobStateRow& after,
        const std::string& jobStatus, const std::string& owner);

    std::vector<JobRunRow> Runs(const std::string& jobId) const;
    std::optional<JobRunRow> LastRun(const std::string& jobId) const;
    void AddNote(const JobNoteRow& note);
    std::vector<JobNoteRow> Notes(const std::string& jobId) const;
    // The jobs of a user ("" for everybody), newest first.
    std::vector<JobListRow> JobsOf(const std::string& user) const;

private:
    std::unique_ptr<SqlConnection> db_;
};

} // namespace zrv
