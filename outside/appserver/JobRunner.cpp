#include "JobRunner.h"

#include "NotificationText.h"
#include "ReportOutput.h"

#include "lib/ScheduleRequest.h"
#include "platform/CodePage.h"
#include "platform/RunRequest.h"
#include "platform/SystemInfo.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <unistd.h>

namespace zrv {

namespace {

    // Runners alive in this process, by their token: a run owned by this process whose token is
    // not here was left by a runner that is gone.
    std::mutex liveLock;
    std::set<std::string> liveTokens;

    std::string HostName()
    {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0)
            return "localhost";
        return name;
    }

    // Whether the runner that wrote `owner` ("host:pid:token") can still be running.
    bool OwnerAlive(const std::string& owner)
    {
        const size_t a = owner.find(':');
        const size_t b = owner.find(':', a == std::string::npos ? a : a + 1);
        if (a == std::string::npos || b == std::string::npos)
            return false;
        if (owner.substr(0, a) != HostName())
            return true; // another machine's runner: not ours to judge
        const long pid = std::strtol(owner.substr(a + 1, b - a - 1).c_str(), nullptr, 10);
        if (pid == static_cast<long>(getpid())) {
            std::lock_guard guard(liveLock);
            return liveTokens.count(owner.substr(b + 1)) > 0;
        }
        return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    }

    std::string Now(TRunStamp now) { return StampText(now); }

    // A stored job with its repeat part.
    std::optional<JobRecord> LoadJob(const ReportStore& store, const std::string& jobId)
    {
        auto job = store.Job(jobId);
        if (job)
            job->repeat = store.Repeat(jobId);
        return job;
    }

    // [label, value] of the conditions a run used that restrict something, as a person reads
    // them (the words of the notifications; dates as yyyy/mm/dd, the history has no company).
    std::vector<std::pair<std::string, std::string>> ConditionPairs(
        const JobRecord& job, const Variant& values)
    {
        TRunReport run;
        run.job = job;
        run.values = values;
        return TNotificationText(run, TNotificationFacts {}).Conditions();
    }

} // namespace

TJobRunner::TJobRunner(TJobRunnerOptions options)
    : options_(std::move(options))
    , reports_(options_.databasePath)
    , jobs_(options_.databasePath)
    , workers_(options_.workers)
{
    std::random_device device;
    const std::string token = std::to_string(device()) + std::to_string(device());
    owner_ = HostName() + ":" + std::to_string(getpid()) + ":" + token;
    if (options_.serverName.empty())
        options_.serverName = HostName();
    options_.leaseSeconds = std::max(3, options_.leaseSeconds);
    std::lock_guard guard(liveLock);
    liveTokens.insert(token);
}

TJobRunner::~TJobRunner()
{
    Stop();
    std::lock_guard guard(liveLock);
    liveTokens.erase(owner_.substr(owner_.rfind(':') + 1));
}

bool TJobRunner::Abandoned(const JobStateRow& running, TRunStamp now) const
{
    if (running.owner == owner_)
        return false;
    if (running.leaseUntil > 0 && running.leaseUntil < now)
        return true;
    // On a shared database only the lease counts: the servers may be on any machine. On a
    // file, a runner of this machine whose process has gone is known to be gone at once.
    return !IsPostgresLocation(options_.databasePath) && !OwnerAlive(running.owner);
}

void TJobRunner::RenewLeases(TRunStamp now)
{
    const int every = std::max(1, options_.leaseSeconds / 3);
    if (now - lastRenewal_.load() < every)
        return;
    lastRenewal_ = now;
    std::lock_guard guard(storeLock_);
    jobs_.RenewLeases(owner_, now + options_.leaseSeconds);
}

void TJobRunner::Log(const std::string& line) const
{
    if (options_.log)
        options_.log(line);
}

bool TJobRunner::ScheduleOf(const JobRecord& job, TJobSchedule& schedule, std::string& error) const
{
    TRunStamp at = 0;
    if (!StampFromText(job.runAt, at))
        at = 0;
    if (!job.repeat) {
        schedule = TJobSchedule::Once(job.mode == 2 ? at : 0);
        return true;
    }
    TRepeatPlan plan;
    if (!ReadRepeatPlan(TRunRequest::Stored(job.request).RepeatSettings(), plan, error))
        return false;
    return TJobSchedule::Repeating(plan, at, schedule, error);
}

bool TJobRunner::Adopt(TRunStamp now)
{
    // Accepted jobs are taken up a batch at a time: their records read with one set of
    // statements, their states written in one transaction. A job that cannot run has its status
    // set after that commit (the jobs' table is another connection's, which would wait for it).
    // A tick takes a bounded number, so that a start on a long backlog runs what is due at once.
    constexpr int kBatch = 1000;
    std::lock_guard guard(storeLock_);
    for (int taken = 0;; taken += kBatch) {
        if (taken >= kAdoptedPerTick)
            return true;
        const auto fresh = jobs_.JobsWithoutState(lastAdopted_, kBatch);
        if (fresh.empty())
            return false;
        lastAdopted_ = fresh.back().jobId;
        std::vector<std::string> ids;
        for (const auto& f : fresh)
            ids.push_back(f.jobId);
        std::vector<std::optional<JobRecord>> records;
        std::vector<std::string> unreadable(ids.size());
        try {
            records = reports_.JobsWithRepeats(ids);
        } catch (const StoreError&) {
            // One record cannot be read: each on its own, to tell which.
            records.clear();
            for (size_t i = 0; i < ids.size(); ++i) {
                try {
                    records.push_back(LoadJob(reports_, ids[i]));
                } catch (const StoreError& e) {
                    records.emplace_back();
                    unreadable[i] = e.what();
                }
            }
        }
        std::vector<JobStateRow> states;
        std::vector<std::pair<JobRecord, std::string>> cannotRun;
        std::vector<size_t> cannotRunState; // its row in `states`
        for (size_t i = 0; i < ids.size(); ++i) {
            JobStateRow state;
            state.jobId = ids[i];
            state.state = "F";
            const std::optional<JobRecord>& job = records[i];
            if (!unreadable[i].empty()) {
                state.note = unreadable[i];
                states.push_back(state);
                continue;
            }
            if (!job)
                continue;
            // A job the window registered with its computer name is run by the window itself
            // (report design, web report); one that has already ended needs nothing either.
            if (!job->computer.empty() || job->status == "D" || job->status == "E") {
                state.note = "由客户端直接运行";
                states.push_back(state);
                continue;
            }
            state.lane = !job->repeat && job->mode == 0 ? "Q" : "T";
            TJobSchedule schedule;
            std::string error;
            if (!ScheduleOf(*job, schedule, error) || !schedule.RunAt(0)) {
                if (error.empty())
                    error = "周期范围内没有任何运行时间";
                state.note = error;
                cannotRunState.push_back(states.size());
                states.push_back(state);
                cannotRun.emplace_back(*job, error);
                continue;
            }
            state.state = "W";
            state.nextRun = *schedule.RunAt(0);
            states.push_back(state);
        }
        const std::vector<bool> stored = jobs_.AddStates(states);
        for (size_t c = 0; c < cannotRun.size(); ++c) {
            // Another server sharing the database took this job up first and tells its people.
            if (!stored[cannotRunState[c]])
                continue;
            const auto& [job, error] = cannotRun[c];
            reports_.UpdateJobStatus(job.jobId, "E", error, Now(now));
            Log("job " + job.jobId + " cannot run: " + error);
            if (options_.notify) {
                TRunReport report;
                report.job = job;
                report.run.jobId = job.jobId;
                report.run.status = "E";
                report.run.errorText = error;
                report.run.started = report.run.ended = Now(now);
                for (auto& note : options_.notify(report))
                    jobs_.AddNote(note);
            }
        }
    }
}

void TJobRunner::Recover(TRunStamp now)
{
    std::vector<JobStateRow> abandoned;
    {
        std::lock_guard guard(storeLock_);
        for (auto s : jobs_.Running()) {
            // Of several runners noticing, the one whose take-over lands handles the run.
            if (!Abandoned(s, now) || !jobs_.TakeOver(s, owner_, now + options_.leaseSeconds))
                continue;
            Log("job " + s.jobId + ": the runner " + s.owner + " is gone; its run is taken over");
            s.owner = owner_;
            abandoned.push_back(s);
        }
    }
    for (const auto& s : abandoned) {
        std::optional<JobRecord> job;
        std::optional<JobRunRow> last;
        {
            std::lock_guard guard(storeLock_);
            job = LoadJob(reports_, s.jobId);
            last = jobs_.LastRun(s.jobId);
        }
        JobStateRow after = s;
        after.owner.clear();
        after.leaseUntil = 0;
        if (!job || !last || last->runNo != s.runIndex || last->status != "R") {
            // Taken but never started (or its record is gone): simply waiting again.
            after.state = job ? "W" : "F";
            std::lock_guard guard(storeLock_);
            jobs_.EndRun(JobRunRow {}, after, "", owner_);
            continue;
        }
        JobRunRow run = *last;
        run.status = "I";
        run.ended = Now(now);
        run.errorText = "服务器在运行中停止";
        if (run.attempt < 2) {
            // Once more, at once: the same run number with the next attempt.
            run.note = (run.note.empty() ? "" : run.note + "；") + "运行中断，将重新运行一次";
            after.state = "W";
            after.note = "上次运行中断，重新运行";
            std::lock_guard guard(storeLock_);
            jobs_.MarkInterrupted(run, after, "", owner_);
            Log("job " + s.jobId + " run " + std::to_string(run.runNo)
                + " was interrupted; runs again");
        } else {
            run.note = (run.note.empty() ? "" : run.note + "；") + "再次中断，不再重新运行";
            Finish(*job, run, s, false, now, true, TRunRequest::Stored(job->request).Values());
        }
    }
}

int TJobRunner::RunDue()
{
    const TRunStamp now = ClockStamp(ClockNow());
    // Every pass: a runner on the same database may die while this one runs.
    RenewLeases(now);
    Recover(now);
    Adopt(now);
    int runs = DrainQueue();
    std::vector<JobStateRow> due;
    {
        std::lock_guard guard(storeLock_);
        due = jobs_.Due(now, "T", 100000);
    }
    for (const auto& s : due)
        runs += RunOne(s, now) ? 1 : 0;
    return runs;
}

int TJobRunner::DrainQueue()
{
    int runs = 0;
    for (;;) {
        if (stopping_)
            return runs;
        const TRunStamp now = ClockStamp(ClockNow());
        std::vector<JobStateRow> next;
        {
            std::lock_guard guard(storeLock_);
            next = jobs_.Due(now, "Q", 1);
        }
        if (next.empty())
            return runs;
        runs += RunOne(next[0], now) ? 1 : 0;
    }
}

bool TJobRunner::RunOne(const JobStateRow& state, TRunStamp now)
{
    std::optional<JobRecord> job;
    JobRunRow run;
    run.jobId = state.jobId;
    run.runNo = state.runIndex;
    run.dueAt = state.nextRun > 0 ? Now(state.nextRun) : "";
    run.started = Now(now);
    run.server = options_.serverName;
    Variant conditions;
    TJobSchedule schedule;
    std::string problem;
    {
        std::lock_guard guard(storeLock_);
        try {
            job = LoadJob(reports_, state.jobId);
        } catch (const StoreError& e) {
            problem = e.what();
        }
        if (const auto last = jobs_.LastRun(state.jobId);
            last && last->runNo == state.runIndex && last->status == "I")
            run.attempt = last->attempt + 1;
        if (run.attempt > 1)
            run.note = "中断后重新运行";
        // Late by more than a minute: the runner was not there when the run came due.
        if (state.nextRun > 0 && now - state.nextRun > 60)
            run.note += std::string(run.note.empty() ? "" : "；") + "服务器停机期间到期（应于 "
                + Now(state.nextRun) + " 运行），恢复后补运行一次";
        if (!jobs_.TakeRun(state, owner_, run, now + options_.leaseSeconds))
            return false;
    }
    ++active_;
    bool ok = false;
    try {
        if (job && problem.empty()) {
            const TRunRequest request = TRunRequest::Stored(job->request);
            conditions = request.Values();
            if (job->repeat && !ScheduleOf(*job, schedule, problem)) {
                run.errorText = problem;
            } else if (job->repeat && request.Repeats()) {
                // Each run's date conditions follow its own day, by the window's rules.
                if (!FirstRunConditions(conditions, request.RepeatSettings(), request.RepeatRules(),
                        StampCompactDay(state.nextRun > 0 ? state.nextRun : now), problem))
                    run.errorText = "无法计算本次运行的日期条件：" + problem;
            }
            if (run.errorText.empty())
                ok = Execute(*job, run, conditions);
        } else {
            run.errorText = problem.empty() ? "工作已不存在" : problem;
        }
    } catch (const std::exception& e) {
        ok = false;
        run.errorText = std::string("运行出错：") + e.what();
    }
    // A run that was taken is always ended, even for a job whose record has gone.
    JobRecord ended;
    ended.jobId = state.jobId;
    try {
        Finish(job ? *job : ended, run, state, ok, ClockStamp(ClockNow()), false, conditions);
    } catch (const std::exception& e) {
        Log("job " + state.jobId + ": the end of the run cannot be recorded: " + e.what());
    }
    --active_;
    wake_.notify_all();
    return true;
}

bool TJobRunner::Execute(const JobRecord& job, JobRunRow& run, const Variant& conditions)
{
    const std::string module = UpperCase(job.programme);
    // The program code names a library file: letters, digits and "_" only, so that no request
    // can point the server at a library outside its folders.
    if (module.empty()
        || module.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos) {
        run.errorText = "程序代号 \"" + job.programme + "\" 不能作为服务器组件的名称";
        return false;
    }
    // The one place where the list of programs that may run is consulted.
    if (std::string reason; options_.programAllowed && !options_.programAllowed(module, reason)) {
        run.errorText
            = reason.empty() ? "程序代号 \"" + module + "\" 不在可运行的程序之列" : reason;
        return false;
    }
    const TRunRequest request = TRunRequest::Stored(job.request);
    const auto before = OutputFiles(job.jobId);
    char j8[16];
    std::snprintf(j8, sizeof j8, "%04d", static_cast<int>((run.runNo + 1) % 10000));
    Variant args = Variant::Array(0, 11);
    args[0] = Variant::Wide(job.jobId);
    args[1] = Variant::Wide("");
    args[2] = Variant::Wide(job.company);
    args[3] = Variant::Wide(job.creator);
    args[4] = Variant::Wide(job.dbName);
    args[5] = conditions;
    try {
        args[6] = request.Conditions();
        args[7] = Variant::Wide(UpperCase(request.FormKind()));
    } catch (const VariantError& e) {
        run.errorText = std::string("请求表头无法读取：") + e.what();
        return false;
    }
    args[8] = Variant::Wide(job.jobId.substr(0, 8) + j8);
    args[9] = Variant::Wide(options_.productId);
    args[10] = 0;
    args[11] = Variant::Wide(options_.codePage);
    const TWorkerResult result = workers_.Run({ module, options_.libraryFolders, args });
    if (!result.ok)
        run.errorText = result.error.empty() ? "报表产生失败" : result.error;
    if (result.abnormal) {
        const std::string line
            = "job " + job.jobId + " run " + std::to_string(run.runNo) + ": " + result.error;
        Log(line);
        if (options_.alert)
            options_.alert(line);
    }
    run.output = NewOutput(job.jobId, before);
    return result.ok;
}

std::map<std::string, std::string> TJobRunner::OutputFiles(const std::string& jobId) const
{
    std::map<std::string, std::string> files;
    if (options_.outputFolder.empty())
        return files;
    namespace fs = std::filesystem;
    auto note = [&](const fs::directory_entry& e) {
        std::error_code ec;
        if (!e.is_regular_file(ec) || e.path().filename().string().find(jobId) == std::string::npos)
            return;
        const auto written = e.last_write_time(ec).time_since_epoch().count();
        files[e.path().string()] = std::to_string(written) + "/" + std::to_string(e.file_size(ec));
    };
    // The library keeps a job's files in a folder of its own (named after it); loose files of the
    // job directly in the output folder count too. Other jobs' folders are never walked.
    std::error_code ec;
    for (fs::directory_iterator it(options_.outputFolder, ec), end; !ec && it != end;
         it.increment(ec))
        note(*it);
    if (const auto own = reportout::FindJobFolder(options_.outputFolder, jobId, ""))
        for (fs::recursive_directory_iterator it(*own, ec), end; !ec && it != end; it.increment(ec))
            note(*it);
    return files;
}

std::string TJobRunner::NewOutput(
    const std::string& jobId, const std::map<std::string, std::string>& before) const
{
    // What the run wrote: files of the job that are new, or were rewritten, since it began.
    std::string text;
    for (const auto& [path, stamp] : OutputFiles(jobId)) {
        const auto old = before.find(path);
        if (old == before.end() || old->second != stamp)
            text += (text.empty() ? "" : ";") + path;
    }
    return text;
}

void TJobRunner::Finish(const JobRecord& job, JobRunRow run, const JobStateRow& state, bool ok,
    TRunStamp now, bool interrupted, const Variant& conditions)
{
    const auto pairs = ConditionPairs(job, conditions);
    run.conditions.clear();
    for (const auto& [label, value] : pairs)
        run.conditions += label + "：" + value + "\n";
    run.ended = Now(now);
    if (!interrupted)
        run.status = ok ? "D" : "E";
    if (!ok && run.errorText.empty())
        run.errorText = "报表产生失败";
    JobStateRow after = state;
    after.owner.clear();
    after.fails = ok ? 0 : state.fails + 1;
    std::string jobStatus;
    bool paused = false;
    std::string nextText;
    TJobSchedule schedule;
    std::string problem;
    if (!job.repeat) {
        after.state = "F";
        jobStatus = ok ? "D" : "E";
    } else if (after.fails >= options_.maxFailures) {
        after.state = "H";
        after.note = "连续 " + std::to_string(after.fails) + " 次运行失败，工作已暂停";
        jobStatus = "H";
        paused = true;
    } else if (!ScheduleOf(job, schedule, problem)) {
        after.state = "F";
        jobStatus = "E";
    } else {
        const auto next = schedule.NextFrom(std::max(now, state.nextRun) + 1);
        if (!next || next->index <= state.runIndex) {
            after.state = "F";
            after.note = "周期已结束";
            jobStatus = ok ? "D" : "E";
        } else {
            const int64_t missed = next->index - state.runIndex - 1;
            if (missed > 0)
                run.note += std::string(run.note.empty() ? "" : "；") + "其间错过的 "
                    + std::to_string(missed) + " 次运行不再补运行";
            after.state = "W";
            after.nextRun = next->at;
            after.runIndex = next->index;
            after.note.clear();
            nextText = StampText(next->at);
            jobStatus = "P";
        }
    }
    if (paused)
        run.note += std::string(run.note.empty() ? "" : "；") + after.note;
    after.leaseUntil = 0;
    {
        std::lock_guard guard(storeLock_);
        if (!jobs_.EndRun(run, after, jobStatus, owner_)) {
            // The lease ran out while the run went on and another server has taken it over:
            // that server records and re-runs it; nobody is told twice.
            Log("job " + job.jobId + " run " + std::to_string(run.runNo)
                + ": its lease was lost to another runner; this run's end is not recorded");
            return;
        }
    }
    Log("job " + job.jobId + " run " + std::to_string(run.runNo) + (ok ? " done" : " failed: ")
        + (ok ? "" : run.errorText));
    if (!options_.notify)
        return;
    TRunReport report;
    report.job = job;
    report.run = run;
    report.succeeded = ok;
    report.paused = paused;
    report.nextRun = nextText;
    report.conditions = pairs;
    report.values = conditions;
    std::vector<JobNoteRow> notes;
    try {
        notes = options_.notify(report);
    } catch (const std::exception& e) {
        Log("job " + job.jobId + " notifications failed: " + e.what());
    }
    for (const auto& note : notes) {
        if (note.channel != kRecipientListChannel)
            continue;
        const std::string line = "job " + job.jobId + " run " + std::to_string(run.runNo)
            + ": nobody is told: " + note.detail;
        Log(line);
        if (options_.alert)
            options_.alert(line);
    }
    std::lock_guard guard(storeLock_);
    for (auto& note : notes)
        jobs_.AddNote(note);
}

void TJobRunner::Start()
{
    if (ticker_.joinable())
        return;
    stopping_ = false;
    ticker_ = std::thread([this] { TickLoop(); });
    queueWorker_ = std::thread([this] { QueueLoop(); });
}

void TJobRunner::Stop()
{
    stopping_ = true;
    wake_.notify_all();
    queueWake_.notify_all();
    if (ticker_.joinable())
        ticker_.join();
    if (queueWorker_.joinable())
        queueWorker_.join();
    std::lock_guard guard(threadsLock_);
    for (auto& t : runThreads_)
        if (t.thread.joinable())
            t.thread.join();
    runThreads_.clear();
}

void TJobRunner::Wake()
{
    {
        std::lock_guard guard(wakeLock_);
        queueSignalled_ = true;
    }
    wake_.notify_all();
    queueWake_.notify_all();
}

void TJobRunner::TickLoop()
{
    // With new jobs still to take up, the next tick follows at once.
    bool backlog = false;
    while (!stopping_) {
        backlog = false;
        try {
            const TRunStamp now = ClockStamp(ClockNow());
            RenewLeases(now);
            Recover(now);
            backlog = Adopt(now);
            {
                std::lock_guard guard(wakeLock_);
                queueSignalled_ = true;
            }
            queueWake_.notify_all();
            std::vector<JobStateRow> due;
            {
                std::lock_guard guard(storeLock_);
                due = jobs_.Due(now, "T", 1000);
            }
            std::lock_guard guard(threadsLock_);
            for (auto it = runThreads_.begin(); it != runThreads_.end();) {
                if (*it->done) {
                    it->thread.join();
                    it = runThreads_.erase(it);
                } else {
                    ++it;
                }
            }
            for (const auto& s : due) {
                auto done = std::make_shared<std::atomic<bool>>(false);
                runThreads_.push_back({ std::thread([this, s, now, done] {
                                           try {
                                               RunOne(s, now);
                                           } catch (const std::exception& e) {
                                               Log("job " + s.jobId + ": " + e.what());
                                           }
                                           *done = true;
                                       }),
                    done });
            }
        } catch (const std::exception& e) {
            Log(std::string("job runner: ") + e.what());
        }
        std::unique_lock lock(wakeLock_);
        wake_.wait_for(lock, std::chrono::milliseconds(backlog ? 0 : options_.tickMilliseconds),
            [this] { return stopping_.load(); });
    }
}

void TJobRunner::QueueLoop()
{
    while (!stopping_) {
        {
            std::unique_lock lock(wakeLock_);
            queueWake_.wait(lock, [this] { return stopping_ || queueSignalled_; });
            queueSignalled_ = false;
        }
        try {
            DrainQueue();
        } catch (const std::exception& e) {
            Log(std::string("job queue: ") + e.what());
        }
        wake_.notify_all();
    }
}

bool TJobRunner::WaitIdle(int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        bool idle = active_ == 0;
        if (idle) {
            std::lock_guard guard(storeLock_);
            const TRunStamp now = ClockStamp(ClockNow());
            idle = jobs_.Due(now, "Q", 1).empty() && jobs_.Due(now, "T", 1).empty()
                && jobs_.JobsWithoutState(lastAdopted_, 1).empty() && jobs_.Running().empty();
        }
        if (idle)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace zrv
