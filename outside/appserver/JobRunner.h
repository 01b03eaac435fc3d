#pragma once
// Runs the accepted jobs. Jobs put into the job queue (generation mode 0) run one after another
// in the order they were accepted; real-time jobs (1) at once and timed jobs (2) at their time,
// each beside the queue; repeating jobs at every run time of their schedule, with their date
// conditions moved for the run's day. A run goes to a worker process (ReportWorkerPool.h) that
// loads the module's server library ("<module>S.dll", only from the given work folders) and
// hands its controller the twelve-element argument array; the runner records how the run ended.
// A worker that crashes, runs past its time or out of memory fails only its run, with the reason
// in the run's history and in the alert log.
//
// Restarts: a run that came due while no runner was there runs once when one is back, and its
// history says so (later runs it missed are not made up). A run whose runner died mid-run is
// marked interrupted and run once more; a second interruption ends it as failed. A run is taken
// in the store before it starts, so two runners on one database never run it twice.
//
// Several servers on one database: each run is leased to the runner that took it for
// `leaseSeconds`, renewed every tick while it runs. A runner whose lease has run out (its server
// was killed, lost the database, or hangs) has lost the run: the first other runner to notice
// takes it over and handles it as interrupted, and what the old runner would still write of it
// is refused. On a SQLite file, a runner of this machine whose process has gone is noticed at
// once, lease or not. The history names the server that ran each run.
//
// A repeating job that failed `maxFailures` runs in a row is paused.
//
// The runner reads the time from the program clock (platform/Clock.h): tests move the clock and
// call RunDue; Start runs a thread that does the same every tick.

#include "JobStore.h"
#include "ReportStore.h"
#include "ReportWorkerPool.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zrv {

// What the runner tells the notifier about an ended run.
struct TRunReport {
    JobRecord job;
    JobRunRow run;
    bool succeeded = false;
    bool paused = false; // the job has just been paused
    std::string nextRun; // "yyyy-mm-dd hh:mm:ss", empty when there is none
    std::vector<std::pair<std::string, std::string>> conditions; // [label, value text]
    Variant values; // the condition array the run used; empty when it did not get that far
};

// The channel of a notification row that records a recipient list that could not be read: nobody
// was told, and the runner logs and alerts it.
inline constexpr const char* kRecipientListChannel = "LIST";

struct TJobRunnerOptions {
    std::string databasePath;
    // Folders searched for the server library, in order (the server profile's work folders).
    std::vector<std::string> libraryFolders;
    // Where the server library leaves its output (each job in a folder named after it); a run's
    // output is every file of the job whose name holds the job identifier and that the run wrote
    // (new, or changed since the run began).
    std::string outputFolder;
    std::string productId = "ZRV";
    std::string codePage = "936";
    int maxFailures = 3;
    // Called after every ended run; returns the notifications sent (recorded in the history).
    std::function<std::vector<JobNoteRow>(const TRunReport&)> notify;
    std::function<void(const std::string&)> log;
    int tickMilliseconds = 500;
    // The name the history gives this runner's server (empty: the host name), and how long a
    // taken run stays this runner's without renewal.
    std::string serverName;
    int leaseSeconds = 30;
    // The worker processes: how many at once, their time and memory limits.
    TReportWorkerLimits workers;
    // Which program codes may run: false (with the reason) refuses the run before a worker
    // starts. Empty: every code whose library is in the folders.
    std::function<bool(const std::string& code, std::string& reason)> programAllowed;
    // A line for the alert log, for runs whose worker failed or whose recipients are unknown.
    std::function<void(const std::string&)> alert;
};

class TJobRunner {
public:
    // Opens the database; raises StoreError.
    explicit TJobRunner(TJobRunnerOptions options);
    ~TJobRunner();
    TJobRunner(const TJobRunner&) = delete;
    TJobRunner& operator=(const TJobRunner&) = delete;

    // One tick on the calling thread: takes up new jobs (at most kAdoptedPerTick of them; the
    // next tick goes on in the order they were accepted), recovers runs of runners that died,
    // then runs what is due now: the queue in order, then the other due runs. Returns the runs
    // made.
    int RunDue();
    static constexpr int kAdoptedPerTick = 5000;

    // Runs in the background: a ticking thread starts timed runs on threads of their own and
    // wakes the queue's thread. Stop waits for the runs under way.
    void Start();
    void Stop();
    // Wakes the ticking thread (a job was just accepted).
    void Wake();
    // Waits (up to `milliseconds`) until nothing is running and nothing is due; for tests and
    // benchmarks that use Start.
    bool WaitIdle(int milliseconds);

    JobStore& Jobs() { return jobs_; }
    TReportWorkerPool& Workers() { return workers_; }
    const std::string& Owner() const { return owner_; }

private:
    // Takes up to kAdoptedPerTick new jobs; true when more are waiting.
    bool Adopt(TRunStamp now);
    void Recover(TRunStamp now);
    // Takes the run of `state` and runs it; false when another runner took it.
    bool RunOne(const JobStateRow& state, TRunStamp now);
    // Renews the leases of the runs under way, at most every third of the lease time.
    void RenewLeases(TRunStamp now);
    // Whether the runner that took `running` has gone: its lease ran out, or (on a SQLite file)
    // it was a runner of this machine whose process no longer exists.
    bool Abandoned(const JobStateRow& running, TRunStamp now) const;
    void Finish(const JobRecord& job, JobRunRow run, const JobStateRow& state, bool ok,
        TRunStamp now, bool interrupted, const Variant& conditions);
    void Finish(const JobRecord& job, JobRunRow run, const JobStateRow& state, bool ok,
        TRunStamp now, bool interrupted);
    bool ScheduleOf(const JobRecord& job, TJobSchedule& schedule, std::string& error) const;
    bool Execute(const JobRecord& job, JobRunRow& run, const Variant& conditions);
    // The job's files in the output folder, each with its write time and size.
    std::map<std::string, std::string> OutputFiles(const std::string& jobId) const;
    std::string NewOutput(
        const std::string& jobId, const std::map<std::string, std::string>& before) const;
    void Log(const std::string& line) const;
    void TickLoop();
    void QueueLoop();
    int DrainQueue();

    TJobRunnerOptions options_;
    std::string owner_;
    mutable std::recursive_mutex storeLock_;
    ReportStore reports_;
    JobStore jobs_;
    std::string lastAdopted_;
    std::atomic<TRunStamp> lastRenewal_ { 0 };
    TReportWorkerPool workers_;

    std::atomic<bool> stopping_ { false };
    std::atomic<int> active_ { 0 };
    std::mutex wakeLock_;
    std::condition_variable wake_;
    std::condition_variable queueWake_;
    bool queueSignalled_ = false;
    std::thread ticker_;
    std::thread queueWorker_;
    std::mutex threadsLock_;
    struct RunThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<RunThread> runThreads_;
};

} // namespace zrv
