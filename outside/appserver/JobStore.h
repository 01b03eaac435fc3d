#pragma once
// The job runner's part of the server database: when each accepted job runs next, the history
// of its runs and the notifications each run sent. It shares the file of ReportStore (its own
// connection), so the socket server and the in-process server see one set of jobs; several
// runners on one file never start the same run twice, because a run is taken by a conditional
// update inside a transaction.
//
// Tables:
//   JOBSTATE  JOBID, STATE ("W" waiting for NEXTRUN, "R" running, "F" finished, "H" paused),
//             NEXTRUN (stamp), RUNINDEX (number of the next run), FAILS (failures in a row),
//             OWNER (the runner of a running job), NOTE, LANE ("Q" the job queue, run one after
//             another; "T" real-time, timed and repeating runs, each at once when due)
//   JOBRUNS   JOBID, RUNNO, ATTEMPT, DUEAT, STARTED, ENDED, STATUS ("R" running, "D" done,
//             "E" failed, "I" interrupted), OUTPUT, ERRORTEXT, NOTE, CONDITIONS (the condition
//             array the run used)
//   JOBNOTES  JOBID, RUNNO, CHANNEL ("MSG", "SMS", "MAIL"), RECIPIENT, ADDRESS, STATUS, DETAIL,
//   SENT

#include "lib/JobSchedule.h"

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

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
    // Opens the server database (creating the runner's tables). Raises StoreError.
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
    // The states of a batch of jobs, in one transaction.
    void AddStates(const std::vector<JobStateRow>& rows);
    std::optional<JobStateRow> State(const std::string& jobId) const;

    // Waiting jobs of a lane whose next run is at or before `now`, earliest first (the queue in
    // the order the jobs were accepted).
    std::vector<JobStateRow> Due(TRunStamp now, const std::string& lane, int limit) const;
    // The earliest next run of a waiting job.
    std::optional<TRunStamp> EarliestWaiting() const;
    // Running jobs (state "R").
    std::vector<JobStateRow> Running() const;

    // Takes the run: the job must still be waiting for exactly `expected.nextRun` at
    // `expected.runIndex`. Records the run as started. False when another runner took it.
    bool TakeRun(const JobStateRow& expected, const std::string& owner, const JobRunRow& run);
    // Ends a run and sets the job's state after it; `jobStatus` (JOBS.STATUS) when not empty.
    void EndRun(const JobRunRow& run, const JobStateRow& after, const std::string& jobStatus);
    // Marks an interrupted run and gives its job back for one more attempt (or ends it).
    void MarkInterrupted(
        const JobRunRow& run, const JobStateRow& after, const std::string& jobStatus);

    std::vector<JobRunRow> Runs(const std::string& jobId) const;
    std::optional<JobRunRow> LastRun(const std::string& jobId) const;
    void AddNote(const JobNoteRow& note);
    std::vector<JobNoteRow> Notes(const std::string& jobId) const;
    // The jobs of a user ("" for everybody), newest first.
    std::vector<JobListRow> JobsOf(const std::string& user) const;

private:
    void Exec(const char* sql) const;
    sqlite3* db_ = nullptr;
};

} // namespace zrv
