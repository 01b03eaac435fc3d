// The job runner with a fake server library and a clock the tests move: queue, timed and
// repeating runs, restarts, interrupted runs, failure alerts and notifications.
#include "AppServerTestSupport.h"
#include "DemoDatabase.h"
#include "JobNotifier.h"
#include "JobRunner.h"
#include "JobServices.h"
#include "ServerProcess.h"
#include "SqlStatement.h"
#include "StoreBackends.h"
#include "dmReportCounter.h"

#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "support/ScheduleCases.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

// Declared here so posix_spawn in StartServer hands the spawned server the test's current
// environment, including every ZRV_ variable set with setenv just before the spawn.
extern char** environ;

namespace zrv::test {
namespace {

    namespace fs = std::filesystem;

    // Reads the whole file into lines; a file that does not exist yet yields an empty vector,
    // which the tests read as "the fake library made no calls".
    std::vector<std::string> Lines(const std::string& path)
    {
        std::vector<std::string> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Splits on sep with getline, so a trailing separator adds no empty field while an inner one
    // does: "a||b|" gives {"a", "", "b"}, and "" gives an empty vector.
    std::vector<std::string> Split(const std::string& text, char sep)
    {
        std::vector<std::string> parts;
        std::stringstream in(text);
        for (std::string part; std::getline(in, part, sep);)
            parts.push_back(part);
        return parts;
    }

    // Runs one query against a SQLite file and returns every column as text; a query that fails to
    // prepare yields no rows rather than an error, so a wrong table name shows up as a size
    // mismatch in the caller.
    std::vector<std::vector<std::string>> Rows(const std::string& db, const std::string& sql)
    {
        sqlite3* h = nullptr;
        sqlite3_open(db.c_str(), &h);
        sqlite3_stmt* s = nullptr;
        std::vector<std::vector<std::string>> rows;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                std::vector<std::string> row;
                for (int i = 0; i < sqlite3_column_count(s); ++i) {
                    const auto* t = sqlite3_column_text(s, i);
                    // A NULL column becomes an empty string, so NULL and '' cannot be told apart
                    // in the result.
                    row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
                }
                rows.push_back(row);
            }
        }
        sqlite3_finalize(s);
        sqlite3_close(h);
        return rows;
    }

    // A compact date as the demo company writes it, "yyyy/mm/dd".
    std::string Shown(const std::string& compact)
    {
        // Needs at least eight characters; "20240519" becomes "2024/05/19", the form the tests
        // look for in notification bodies and run conditions.
        return compact.substr(0, 4) + "/" + compact.substr(4, 2) + "/" + compact.substr(6, 2);
    }

    // Two recipients in document order: DS with Msg "YYY", which RecipientXmlTest shows turns on
    // message, short message and mail, and 796 with "YNN", message only. A run that notifies them
    // therefore writes two USERMSG rows, one SMSOUTBOX row and one mail.
    const char* const kRecipients
        = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root>"
          "<R1 ID=\"DS\" Name=\"王小明\" Mob=\"13800138000\" Mail=\"ds@example.test\" Type=\"1\" "
          "Msg=\"YYY\"/><R3 ID=\"796\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>";

    // Every test starts at 2024-05-07 08:00:00 local time, so started stamps such as "2024-05-07
    // 08:00:00" can be compared exactly.
    class JobRunnerFixture : public ::testing::Test {
    protected:
        JobRunnerFixture()
            : clock_(FixedClock(LocalClockTime(2024, 5, 7, 8, 0, 0)))
        {
        }
        // Read in SetUp rather than in the constructor, because only after construction does the
        // call reach the parameterised override in JobRunnerTest.
        virtual Backend StoreBackend() const { return Backend::SQLite; }
        void SetUp() override
        {
            ZRV_STORE_LOCATION(StoreBackend(), db_, store_);
            fs::create_directories(Output());
            // The fake server library writes one line per call to this file; it must be set before
            // any runner loads the library.
            setenv("ZRV_FAKE_SVR_LOG", CallLog().c_str(), 1);
            setenv("ZRV_REPORT_DIR", Output().c_str(), 1);
            // The environment is process-wide, so failure or sleep switches left by an earlier
            // test are cleared before each case.
            unsetenv("ZRV_FAKE_SVR_FAIL");
            unsetenv("ZRV_FAKE_SVR_SLEEP_MS");
            // The served object on the same store; Send and the GetJobs checks go through it, as a
            // client would.
            counter_ = std::make_unique<TdmReportCounter>(Store());
            // Only the constructor's side effect is wanted: the demo database the notifier writes
            // USERMSG and SMSOUTBOX rows into.
            DemoDatabase build(DemoDb());
        }
        const std::string& Store() const { return store_; }
        // Only these three variables are cleared here; tests that set ZRV_FAKE_SVR_CRASH or
        // ZRV_FAKE_SVR_SLEEP_MS unset them themselves.
        ~JobRunnerFixture() override
        {
            unsetenv("ZRV_FAKE_SVR_LOG");
            unsetenv("ZRV_REPORT_DIR");
            unsetenv("ZRV_FAKE_SVR_FAIL");
        }

        std::string CallLog() const { return db_.Folder() + "/calls.log"; }
        std::string Output() const { return db_.Folder() + "/output"; }
        std::string DemoDb() const { return db_.Folder() + "/demo.db"; }
        std::string Maildir() const { return db_.Folder() + "/Maildir"; }

        // Replaces the fixed clock; the next RunDue compares due times against this moment.
        void SetNow(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
        {
            SetClock(FixedClock(LocalClockTime(y, mo, d, h, mi, s)));
        }

        // Builds a runner on the fixture's store with the fake library. adjust runs last, so a
        // test can replace any option set here, such as programAllowed, log or serverName.
        std::unique_ptr<TJobRunner> Runner(std::function<void(TJobRunnerOptions&)> adjust = {})
        {
            TJobRunnerOptions o;
            o.databasePath = Store();
            o.libraryFolders = { KV_FAKE_SVR_FOLDER };
            o.outputFolder = Output();
            // Shows up in the library call as fields 2 and 9, as the twelve-field check below
            // expects.
            o.productId = "DEMO";
            TNotifierOptions n;
            n.demoDatabasePath = DemoDb();
            n.maildir = Maildir();
            // Held by shared_ptr inside the notify lambda, so the notifier lives as long as the
            // runner keeps that function.
            auto notifier = std::make_shared<TJobNotifier>(n);
            o.notify = [notifier](const TRunReport& r) { return notifier->Notify(r); };
            // Collects every alert line so a test can count them; the lambda captures this, so the
            // runner must not outlive the fixture.
            o.alert = [this](const std::string& line) { alerts_.push_back(line); };
            // Room for the queue and the runs beside it, whatever the machine's cores.
            o.workers.maxWorkers = 4;
            if (adjust)
                adjust(o);
            return std::make_unique<TJobRunner>(o);
        }

        // Submits a request as a client would and returns the new job id. EXPECT rather than
        // ASSERT lets the test go on, with "ERROR" as the id, and print the server's error
        // description.
        std::string Send(Variant request)
        {
            const std::string id = counter_->Call("Request", { request }).ToString();
            EXPECT_NE(id, "ERROR") << counter_->Get("ErrorDescript").ToString();
            return id;
        }

        TempDatabase db_;
        std::string store_;
        TScopedClock clock_;
        std::unique_ptr<TdmReportCounter> counter_;
        // Filled by the alert callback of every runner made by Runner.
        std::vector<std::string> alerts_;
    };

    // Every case on a SQLite file and on a PostgreSQL database.
    class JobRunnerTest : public JobRunnerFixture, public ::testing::WithParamInterface<Backend> {
    protected:
        // Makes each JobRunnerTest case run once per backend listed in the instantiation at the
        // end of this block.
        Backend StoreBackend() const override { return GetParam(); }
    };

    // Modes 0 and 1 are the queued and real-time jobs named in the comment below; RunDue returns
    // how many runs it made, so a second call that finds nothing due returns 0.
    TEST_P(JobRunnerTest, QueuedJobsRunInOrderWithTheTwelveElementArray)
    {
        const std::string a = Send(RunRequest("DS", 3, 0));
        const std::string b = Send(RunRequest("DS", 3, 0));
        const std::string c = Send(RunRequest("DS", 3, 1));
        auto runner = Runner();
        EXPECT_EQ(runner->RunDue(), 3);
        EXPECT_EQ(runner->RunDue(), 0);
        // Without a sleep switch the fake library writes one line per call, so three jobs give
        // exactly three lines.
        const auto calls = Lines(CallLog());
        ASSERT_EQ(calls.size(), 3u);
        // The queue in order of acceptance; the real-time job beside it.
        EXPECT_EQ(Split(calls[0], '|')[0], a);
        EXPECT_EQ(Split(calls[1], '|')[0], b);
        EXPECT_EQ(Split(calls[2], '|')[0], c);
        // The library is called with twelve fields joined by '|'; field 0 is the job id and field
        // 1 is empty.
        const auto args = Split(calls[0], '|');
        ASSERT_EQ(args.size(), 12u);
        EXPECT_EQ(args[1], "");
        EXPECT_EQ(args[2], "DEMO");
        EXPECT_EQ(args[3], "DS");
        EXPECT_EQ(args[4], "DEMODB");
        EXPECT_EQ(args[5], "[[\x04,A001,Z999],[\x04,A001,Z999],[\x04,A001,Z999]]");
        EXPECT_EQ(args[6], "3");
        EXPECT_EQ(args[7], "R");
        // The first 8 characters of the id followed by a four-digit run count: an id
        // "20240507000001" on its first run gives "202405070001".
        EXPECT_EQ(args[8], a.substr(0, 8) + "0001");
        EXPECT_EQ(args[9], "DEMO");
        EXPECT_EQ(args[10], "0");
        EXPECT_EQ(args[11], "936");
        for (const auto& id : { a, b, c }) {
            const auto job = ReportStore(Store()).Job(id);
            EXPECT_EQ(job->status, "D");
            // Each job has exactly one run in its history, started at the fixed clock time and
            // marked done.
            const auto runs = runner->Jobs().Runs(id);
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].status, "D");
            EXPECT_EQ(runs[0].started, "2024-05-07 08:00:00");
            EXPECT_TRUE(fs::exists(runs[0].output)) << runs[0].output;
            // The output path carries the job id, so each job's report is its own file.
            EXPECT_NE(runs[0].output.find(id), std::string::npos);
        }
    }

    TEST_P(JobRunnerTest, InTheBackgroundTheQueueRunsOneAfterAnotherAndRealTimeJobsBesideIt)
    {
        // Each library call now takes 300 ms and the fake library also writes a "begin|id" line
        // when a call starts, so overlapping runs leave interleaved begin and end lines.
        setenv("ZRV_FAKE_SVR_SLEEP_MS", "300", 1);
        const std::string a = Send(RunRequest("DS", 3, 0));
        const std::string b = Send(RunRequest("DS", 3, 0));
        const std::string c = Send(RunRequest("DS", 3, 1));
        auto runner = Runner();
        runner->Start();
        // Waits at most 20 s for the runner to go idle; Stop is called before the assertion so the
        // background threads end even when the wait timed out.
        const bool idle = runner->WaitIdle(20000);
        runner->Stop();
        unsetenv("ZRV_FAKE_SVR_SLEEP_MS");
        ASSERT_TRUE(idle);
        std::vector<std::string> events;
        for (const auto& line : Lines(CallLog())) {
            const auto parts = Split(line, '|');
            // A begin line has the id in field 1, an end line has it in field 0; both become
            // labelled events in log order.
            events.push_back(parts[0] == "begin" ? "begin " + parts[1] : "end " + parts[0]);
        }
        // Position of an event in the log; a missing event gives events.size(), which the size
        // check on six events rules out.
        auto at = [&](const std::string& e) {
            return std::find(events.begin(), events.end(), e) - events.begin();
        };
        ASSERT_EQ(events.size(), 6u);
        // B waits for A; C does not wait for the queue.
        EXPECT_LT(at("end " + a), at("begin " + b));
        EXPECT_LT(at("begin " + c), at("end " + a));
        for (const auto& id : { a, b, c })
            EXPECT_EQ(ReportStore(Store()).Job(id)->status, "D");
    }

    TEST_P(JobRunnerTest, AProgramCodeThatIsNoPlainNameLoadsNoLibrary)
    {
        // The server refuses such codes when it accepts a request; a job stored before that
        // check (or written into the database by other means) still loads nothing.
        std::vector<std::string> ids;
        // Each code is no plain name: a relative path with "..", an absolute path, a trailing
        // space and an embedded dot.
        for (const char* code : { "../fakesvr/KVSR58", "/tmp/KVSR58", "KVSR58 ", "KV.SR58" }) {
            Variant request = RunRequest("DS", 3, 1);
            request[0][1] = Variant::Wide(code);
            // The server's Request refuses each code; the job is then written straight into the
            // store to reach the runner anyway.
            EXPECT_EQ(counter_->Call("Request", { request }).ToString(), "ERROR");
            JobRecord job;
            job.programme = code;
            job.creator = "DS";
            job.kind = "R";
            job.mode = 1;
            job.status = "R";
            job.request = request;
            // AddJob bypasses the Request check, which is what lets the runner's own refusal be
            // tested.
            ids.push_back(ReportStore(Store()).AddJob(job));
        }
        auto runner = Runner();
        // Refused jobs still count as runs made, each ending with an error run, while the empty
        // call log shows no library was loaded.
        EXPECT_EQ(runner->RunDue(), 4);
        EXPECT_TRUE(Lines(CallLog()).empty());
        for (const auto& id : ids) {
            const auto run = runner->Jobs().Runs(id).at(0);
            EXPECT_EQ(run.status, "E");
            EXPECT_NE(run.errorText.find("不能作为服务器组件的名称"), std::string::npos);
        }
    }

    // A worker that crashes fails its own run, with the reason in the history, an alert and the
    // recipients' failure notices; the run beside it is done.
    TEST_P(JobRunnerTest, ARunWhoseWorkerCrashesFailsAloneWithItsReason)
    {
        Variant request = RunRequest("DS", 3, 1);
        // Field 12 of the header carries the recipient list, so this job notifies DS and 796.
        request[0][12] = Variant::Wide(kRecipients);
        const std::string crashing = Send(request);
        const std::string fine = Send(RunRequest("DS", 3, 1));
        // The fake library crashes only for the job id in this variable; the other job's worker
        // goes on normally.
        setenv("ZRV_FAKE_SVR_CRASH", crashing.c_str(), 1);
        auto runner = Runner();
        const int runs = runner->RunDue();
        // Cleared at once so no later run in this process crashes; the fixture's destructor does
        // not clear it.
        unsetenv("ZRV_FAKE_SVR_CRASH");
        EXPECT_EQ(runs, 2);
        const auto crashed = runner->Jobs().Runs(crashing);
        ASSERT_EQ(crashed.size(), 1u);
        EXPECT_EQ(crashed[0].status, "E");
        // The error text names the signal and its name, here 11 and SIGSEGV.
        EXPECT_EQ(crashed[0].errorText, "报表进程被信号 11（SIGSEGV）终止");
        EXPECT_EQ(ReportStore(Store()).Job(crashing)->status, "E");
        EXPECT_EQ(runner->Jobs().Runs(fine).at(0).status, "D");
        ASSERT_EQ(alerts_.size(), 1u);
        EXPECT_NE(alerts_[0].find(crashing), std::string::npos) << alerts_[0];
        EXPECT_NE(alerts_[0].find("信号 11"), std::string::npos) << alerts_[0];
        // Two rows, one each for DS and 796, carrying the crash reason in the body.
        const auto messages = Rows(DemoDb(), "SELECT RECEIVER, BODY FROM USERMSG ORDER BY ID");
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0][1].find("信号 11"), std::string::npos) << messages[0][1];
    }

    // The list of programs that may run is asked before any worker starts.
    TEST_P(JobRunnerTest, AProgramTheListRefusesRunsNoWorker)
    {
        const std::string id = Send(RunRequest("DS", 3, 1));
        std::vector<std::string> asked;
        auto runner = Runner([&asked](TJobRunnerOptions& o) {
            // The filter gets the program code and fills reason when it refuses; returning false
            // makes the runner record that reason as the run's error text word for word.
            o.programAllowed = [&asked](const std::string& code, std::string& reason) {
                asked.push_back(code);
                reason = "程序 " + code + " 不在可运行之列";
                return false;
            };
        });
        std::vector<pid_t> workers;
        // Records the pid of every worker process the runner starts; an empty list proves the
        // refusal came before any process was made.
        runner->Workers().SetStartObserver([&workers](pid_t pid) { workers.push_back(pid); });
        EXPECT_EQ(runner->RunDue(), 1);
        EXPECT_EQ(asked, std::vector<std::string> { "KVSR58" });
        EXPECT_TRUE(workers.empty());
        const auto run = runner->Jobs().Runs(id).at(0);
        EXPECT_EQ(run.status, "E");
        EXPECT_EQ(run.errorText, "程序 KVSR58 不在可运行之列");
    }

    // The servers' runners ask the program table: a job of a module it does not list (stored
    // before the table said so, or written into the database by other means) starts no worker.
    TEST_P(JobRunnerTest, TheServersRunnerRunsOnlyTheModulesOfTheProgramTable)
    {
        const std::string listed = Send(RunRequest("DS", 3, 1));
        // A job for a program the server's program table does not list, written straight into the
        // store since Request would refuse it.
        JobRecord other;
        other.programme = "KVSR99";
        other.creator = "DS";
        other.kind = "R";
        other.mode = 1;
        other.status = "R";
        other.request = RunRequest("DS", 3, 1);
        other.request[0][1] = Variant::Wide("KVSR99");
        const std::string unlisted = ReportStore(Store()).AddJob(other);
        auto runner = Runner([this](TJobRunnerOptions& o) {
            // Uses the filter the server itself builds from the store's program table instead of a
            // test lambda.
            o.programAllowed = DefaultJobRunnerOptions(Store()).programAllowed;
        });
        std::vector<pid_t> workers;
        runner->Workers().SetStartObserver([&workers](pid_t pid) { workers.push_back(pid); });
        EXPECT_EQ(runner->RunDue(), 2);
        // Two runs are made, but only the listed job starts a worker process.
        EXPECT_EQ(workers.size(), 1u);
        EXPECT_EQ(runner->Jobs().Runs(listed).at(0).status, "D");
        const auto refused = runner->Jobs().Runs(unlisted).at(0);
        EXPECT_EQ(refused.status, "E");
        EXPECT_NE(refused.errorText.find("不在服务器的程序表中"), std::string::npos)
            << refused.errorText;
    }

    // Nobody can be told when the recipient list cannot be read: the history, the log and the
    // alert log say so.
    TEST_P(JobRunnerTest, ARecipientListThatCannotBeReadIsRecordedLoggedAndAlerted)
    {
        Variant request = RunRequest("DS", 3, 1);
        // An unterminated element, so the recipient list cannot be parsed.
        request[0][12] = Variant::Wide("<Root><R1 ID=\"DS\" Msg=\"YNN\"");
        const std::string id = Send(request);
        std::vector<std::string> logged;
        auto runner = Runner([&logged](TJobRunnerOptions& o) {
            // Captures the runner's log lines so the test can check the alert was logged as well.
            o.log = [&logged](const std::string& line) { logged.push_back(line); };
        });
        EXPECT_EQ(runner->RunDue(), 1);
        // The report run still succeeds; only the notification fails.
        EXPECT_EQ(runner->Jobs().Runs(id).at(0).status, "D");
        const auto notes = runner->Jobs().Notes(id);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].channel, kRecipientListChannel);
        // One note on the recipient-list channel with status "N" records that nobody could be
        // told.
        EXPECT_EQ(notes[0].status, "N");
        EXPECT_NE(notes[0].detail.find("收件人清单无法读取"), std::string::npos) << notes[0].detail;
        ASSERT_EQ(alerts_.size(), 1u);
        EXPECT_NE(alerts_[0].find(id), std::string::npos);
        EXPECT_NE(alerts_[0].find("收件人清单无法读取"), std::string::npos) << alerts_[0];
        // The alert text appears in the log exactly once, not duplicated.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), alerts_[0]), 1);
    }

    TEST_P(JobRunnerTest, TimedJobsWaitForTheirTime)
    {
        // Mode 2 makes this a timed job; the trailing comment gives its due time.
        const std::string id = Send(RunRequest("DS", 3, 2)); // at 2024-05-07 08:30:00
        auto runner = Runner();
        SetNow(2024, 5, 7, 8, 29, 59);
        // One second early nothing runs, but the job already has its next run time recorded.
        EXPECT_EQ(runner->RunDue(), 0);
        EXPECT_EQ(runner->Jobs().State(id)->nextRun, StampOf(2024, 5, 7, 8, 30));
        SetNow(2024, 5, 7, 8, 30, 0);
        EXPECT_EQ(runner->RunDue(), 1);
        EXPECT_EQ(runner->Jobs().State(id)->state, "F");
        // A run made on time carries no note, unlike one made after downtime.
        EXPECT_TRUE(runner->Jobs().Runs(id)[0].note.empty());
    }

    TEST_P(JobRunnerTest, ABacklogIsTakenUpTickByTickInTheOrderOfAcceptance)
    {
        // Copies of one job at 09:00 (numbered as of the day before, so accepted first), more
        // than one tick takes up, then the job itself and a queued job.
        const std::string timed = Send(RunRequest("DS", 3, 2, false));
        // Ten more copies than one tick adopts, so the backlog needs a second tick.
        const int copies = TJobRunner::kAdoptedPerTick + 10;
        {
            const auto db = OpenSqlConnection(Store(), false);
            SqlTransaction t(*db);
            // Clones the timed job under new ids with a due time of 09:00, after the clock's
            // 08:00, so none of the copies is due.
            SqlStatement copy(*db,
                "INSERT INTO JOBS SELECT ?, PROGRAMME, COMPANY, CREATOR, DBNAME, KIND, MODE,"
                " '2024-05-07 09:00:00', COMPUTER, STATUS, ERRORTEXT, CREATED, UPDATED, REQUEST"
                " FROM JOBS WHERE JOBID = ?");
            for (int i = 1; i <= copies; ++i) {
                char id[32];
                // Ids dated the day before, such as "20240506000001", sort before today's ids and
                // so count as accepted first.
                std::snprintf(id, sizeof id, "20240506%06d", i);
                // Reset makes the statement reusable; the new id binds the first placeholder and
                // the source id the second.
                copy.Reset().Bind(std::string(id)).Bind(timed).Step();
            }
            // All copies become visible together at commit.
            t.Commit();
        }
        const std::string queued = Send(RunRequest("DS", 20, 0));

        auto runner = Runner();
        // The first tick adopts only the oldest kAdoptedPerTick jobs, all copies, so the queued
        // job is not yet seen.
        EXPECT_EQ(runner->RunDue(), 0) << "the queued job is not yet taken up";
        // Jobs without a state row: copies + timed + queued = kAdoptedPerTick + 12, less the
        // kAdoptedPerTick just adopted, leaves 12.
        EXPECT_EQ(runner->Jobs().JobsWithoutState("", 100).size(), 12u);
        EXPECT_TRUE(runner->Jobs().State("20240506000001"));
        // The oldest copy has a state row and the original timed job, accepted later, does not
        // yet.
        EXPECT_FALSE(runner->Jobs().State(timed));
        // The second tick adopts the remaining twelve and runs the queued job.
        EXPECT_EQ(runner->RunDue(), 1) << "the queued job, in the next tick";
        EXPECT_TRUE(runner->Jobs().JobsWithoutState("", 1).empty());
        const auto db = OpenSqlConnection(Store(), false);
        SqlStatement waiting(*db, "SELECT COUNT(*) FROM JOBSTATE WHERE STATE = 'W'");
        ASSERT_TRUE(waiting.Step());
        // Every copy plus the original timed job waits for 09:00, which gives copies + 1 rows in
        // state W.
        EXPECT_EQ(waiting.Int(0), copies + 1);
    }

    TEST_P(JobRunnerTest, RepeatingRunsFollowTheScheduleAndMoveTheirDateConditions)
    {
        // Every second Monday from Tuesday 2024-05-07, five runs; condition 6 is the run's week.
        Variant request = RunRequest("DS", 6, 2, true);
        request[0][12] = Variant::Wide(kRecipients);
        const std::string id = Send(request);
        auto runner = Runner();
        // Monday 2024-05-20 is the first second Monday after Tuesday the 7th, then every 14 days.
        const std::vector<std::string> days
            = { "2024-05-20", "2024-06-03", "2024-06-17", "2024-07-01", "2024-07-15" };
        // Each week runs from the Sunday before its run day to the following Saturday: the run on
        // 2024-05-20 gets 20240519 to 20240525.
        const std::vector<std::string> weeks
            = { "[\x04,20240519,20240525]", "[\x04,20240602,20240608]", "[\x04,20240616,20240622]",
                  "[\x04,20240630,20240706]", "[\x04,20240714,20240720]" };
        // Step through the season a day at a time at 08:30, as a server that never stops.
        int runs = 0;
        for (int day = 0; day < 90; ++day) {
            // Day numbers run past the end of May, for example 7 + 30 = 37; the expected June and
            // July runs rely on LocalClockTime carrying them into later months.
            SetClock(FixedClock(LocalClockTime(2024, 5, 7 + day, 8, 30)));
            runs += runner->RunDue();
        }
        EXPECT_EQ(runs, 5);
        const auto calls = Lines(CallLog());
        ASSERT_EQ(calls.size(), 5u);
        const auto history = runner->Jobs().Runs(id);
        ASSERT_EQ(history.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            const auto args = Split(calls[i], '|');
            // Drops the outer "[" and keeps up to the first "]": the first condition stays the
            // same on every run while condition 6 moves.
            EXPECT_EQ(Split(args[5].substr(1), ']')[0] + "]", "[\x04,A001,Z999]");
            EXPECT_NE(args[5].find(weeks[i]), std::string::npos) << args[5];
            EXPECT_EQ(args[7], "R");
            // The run count grows per run: the third run of "20240507000001" sends "202405070003".
            EXPECT_EQ(args[8], id.substr(0, 8) + "000" + std::to_string(i + 1));
            EXPECT_EQ(history[i].dueAt, days[i] + " 08:30:00");
            EXPECT_EQ(history[i].started, days[i] + " 08:30:00");
            // The history reads the week as the notifications do.
            EXPECT_NE(history[i].conditions.find(
                          Shown(weeks[i].substr(3, 8)) + " 至 " + Shown(weeks[i].substr(12, 8))),
                std::string::npos)
                << history[i].conditions;
            // Each run's own output, not its predecessors'.
            EXPECT_EQ(
                fs::path(history[i].output).filename().string(), "KVSR58" + id + args[8] + ".pdf");
        }
        // After the fifth run the schedule has no further run, so the state is F and the job is
        // done.
        EXPECT_EQ(runner->Jobs().State(id)->state, "F");
        EXPECT_EQ(ReportStore(Store()).Job(id)->status, "D");
        // Every run told its recipients, with the week that run used.
        const auto messages
            = Rows(DemoDb(), "SELECT BODY FROM USERMSG WHERE RECEIVER = 'DS' ORDER BY ID");
        ASSERT_EQ(messages.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NE(messages[i][0].find(
                          Shown(weeks[i].substr(3, 8)) + " 至 " + Shown(weeks[i].substr(12, 8))),
                std::string::npos)
                << messages[i][0];
    }

    // The runner on a clock that stops a second before and at every run of the shared schedule
    // cases: it runs exactly then, with the date conditions the schedule page's preview shows.
    class JobRunnerScheduleCaseTest : public JobRunnerFixture,
                                      public ::testing::WithParamInterface<size_t> {
    protected:
        // Parses "yyyy-mm-dd hh:mm:ss"; any field sscanf does not reach stays 0, so "2024-05-20"
        // means midnight.
        static TClockTime ClockAt(const std::string& text)
        {
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
            std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
            return LocalClockTime(y, mo, d, h, mi, s);
        }
    };

    TEST_P(JobRunnerScheduleCaseTest, RunsWhenAndWithTheDatesTheCaseSays)
    {
        // Each instance takes one shared case by index; SCOPED_TRACE puts its name on every
        // failure.
        const auto c = schedule_cases::Cases().at(GetParam());
        SCOPED_TRACE(c.name);
        Variant request = RunRequest("DS", 6, 2, true);
        // Labels, conditions, schedule settings and rule list all come from the shared case
        // instead of RunRequest's defaults.
        request[1] = schedule_cases::CaseLabels();
        request[2] = schedule_cases::CaseConditions();
        request[3] = schedule_cases::SettingsOf(c);
        request[4] = schedule_cases::RuleListOf(c);
        const std::string id = Send(request);
        auto runner = Runner();
        for (size_t i = 0; i < c.runs.size(); ++i) {
            // One second before each due time nothing runs, and at it exactly one run is made.
            SetClock(FixedClock(ClockAt(c.runs[i]) - std::chrono::seconds(1)));
            EXPECT_EQ(runner->RunDue(), 0) << "before " << c.runs[i];
            SetClock(FixedClock(ClockAt(c.runs[i])));
            EXPECT_EQ(runner->RunDue(), 1) << "at " << c.runs[i];
        }
        const auto history = runner->Jobs().Runs(id);
        ASSERT_EQ(history.size(), c.runs.size());
        for (size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(history[i].dueAt, c.runs[i]);
            const std::string& range = c.condition6[i];
            const auto& sent = history[i].conditions;
            // Each expected range is eight digits, one separator, eight digits; the end date is
            // searched for only after the start, so the dates must appear in order.
            const auto begin = sent.find(Shown(range.substr(0, 8)));
            EXPECT_NE(begin, std::string::npos) << sent << " / " << range;
            EXPECT_NE(sent.find(Shown(range.substr(9)), begin), std::string::npos) << sent;
        }
        // A range that ends runs no more; an endless one goes on.
        SetClock(FixedClock(ClockAt(c.runs.back()) + std::chrono::hours(24 * 400)));
        EXPECT_EQ(runner->RunDue(), c.ends ? 0 : 1);
    }

    // One instance per shared case, numbered from 0.
    INSTANTIATE_TEST_SUITE_P(SharedCases, JobRunnerScheduleCaseTest,
        ::testing::Range(size_t(0), schedule_cases::Cases().size()));

    TEST_P(JobRunnerTest, ARunDueWhileTheServerWasDownRunsOnceAndSaysSo)
    {
        const std::string id = Send(RunRequest("DS", 6, 2, true));
        {
            // The first runner makes the 2024-05-20 run and is destroyed at the end of the block,
            // standing in for a server going down.
            auto runner = Runner();
            SetNow(2024, 5, 20, 8, 30);
            EXPECT_EQ(runner->RunDue(), 1);
        }
        // Down from the first run until after the third was due: one run on return, the run
        // between is not made up, and the schedule goes on from there.
        SetNow(2024, 6, 20, 9, 0);
        auto runner = Runner();
        // Only one catch-up run is made, and a second tick finds nothing more due.
        EXPECT_EQ(runner->RunDue(), 1);
        EXPECT_EQ(runner->RunDue(), 0);
        const auto history = runner->Jobs().Runs(id);
        ASSERT_EQ(history.size(), 2u);
        // The catch-up keeps the earliest missed due time and records when it really started.
        EXPECT_EQ(history[1].dueAt, "2024-06-03 08:30:00");
        EXPECT_EQ(history[1].started, "2024-06-20 09:00:00");
        EXPECT_NE(history[1].note.find("服务器停机期间到期"), std::string::npos);
        // The note records the one run (06-17) that was not made up.
        EXPECT_NE(history[1].note.find("错过的 1 次"), std::string::npos);
        const auto state = runner->Jobs().State(id);
        // The schedule carries on from its next slot after the present moment.
        EXPECT_EQ(StampText(state->nextRun), "2024-07-01 08:30:00");
        EXPECT_EQ(state->runIndex, 3);
    }

    TEST_P(JobRunnerTest, ARunWhoseServerDiedIsRunOnceMoreAndNeverTwice)
    {
        const std::string id = Send(RunRequest("DS", 3, 0));
        // A server process that took the run and died: its pid no longer exists.
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        waitpid(child, nullptr, 0);
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        JobStore store(Store());
        JobStateRow waiting;
        waiting.jobId = id;
        waiting.state = "W";
        waiting.lane = "Q";
        store.AddState(waiting);
        JobRunRow run;
        run.jobId = id;
        run.dueAt = "";
        run.started = "2024-05-07 07:00:00";
        // Marks the run as taken by that dead process on this host, leased 30 past the current
        // clock stamp; TakeRun must succeed for the setup to hold.
        ASSERT_TRUE(
            store.TakeRun(*store.State(id), std::string(host) + ":" + std::to_string(child) + ":x",
                run, ClockStamp(ClockNow()) + 30));

        // A live runner's run is left alone by another runner. On a file the dead process is
        // seen at once; on a shared database its lease runs out.
        auto live = Runner();
        // Creating a runner changes nothing: the job stays in state R until a tick looks at it.
        EXPECT_EQ(store.State(id)->state, "R");
        // 08:01 is past the lease taken at 08:00 plus 30, so on either backend the run counts as
        // abandoned.
        SetNow(2024, 5, 7, 8, 1);
        EXPECT_EQ(live->RunDue(), 1); // the dead one's run, once more
        EXPECT_EQ(live->RunDue(), 0);
        const auto history = live->Jobs().Runs(id);
        ASSERT_EQ(history.size(), 2u);
        EXPECT_EQ(history[0].status, "I");
        EXPECT_EQ(history[1].status, "D");
        EXPECT_EQ(history[1].attempt, 2);
        EXPECT_NE(history[1].note.find("中断后重新运行"), std::string::npos);
        // One library call: the dead process never reached the library.
        EXPECT_EQ(Lines(CallLog()).size(), 1u);

        // Two runners on one database: each due run is taken by exactly one of them.
        for (int i = 0; i < 6; ++i)
            Send(RunRequest("DS", 3, 1));
        auto other = Runner();
        // However the six real-time jobs fall between the two runners, together they make exactly
        // six runs, and the log gains exactly six lines.
        EXPECT_EQ(live->RunDue() + other->RunDue(), 6);
        EXPECT_EQ(Lines(CallLog()).size(), 7u);
    }

    TEST_P(JobRunnerTest, ARunWhoseLeaseRanOutIsTakenOverOnceAndItsOldRunnerCannotEndIt)
    {
        const std::string id = Send(RunRequest("DS", 3, 0));
        // A server on another machine took the run, leased until 08:00:30, and went silent.
        JobStore store(Store());
        JobStateRow waiting;
        waiting.jobId = id;
        waiting.state = "W";
        waiting.lane = "Q";
        store.AddState(waiting);
        JobRunRow run;
        run.jobId = id;
        run.started = "2024-05-07 08:00:00";
        run.server = "s2";
        // An owner on another host, whose pid this machine cannot check, so only the lease
        // decides.
        const std::string silent = "elsewhere:77:x";
        ASSERT_TRUE(store.TakeRun(*store.State(id), silent, run, ClockStamp(ClockNow()) + 30));

        auto live = Runner([](TJobRunnerOptions& o) { o.serverName = "s1"; });
        // At 08:00 the lease still holds, so the run is not taken.
        EXPECT_EQ(live->RunDue(), 0) << "while its lease holds the run is the other server's";
        // One second past the 08:00:30 lease end the run may be taken over.
        SetNow(2024, 5, 7, 8, 0, 31);
        EXPECT_EQ(live->RunDue(), 1);
        EXPECT_EQ(live->RunDue(), 0);
        auto history = live->Jobs().Runs(id);
        ASSERT_EQ(history.size(), 2u);
        EXPECT_EQ(history[0].status, "I");
        // The history keeps which server each attempt ran on.
        EXPECT_EQ(history[0].server, "s2");
        EXPECT_EQ(history[1].status, "D");
        EXPECT_EQ(history[1].server, "s1");
        EXPECT_EQ(Lines(CallLog()).size(), 1u);

        // The silent server comes back and ends its run: refused, the history stands.
        JobRunRow late = history[0];
        late.status = "D";
        JobStateRow after = *store.State(id);
        after.state = "F";
        // EndRun by the former owner returns false once another runner has taken the run over.
        EXPECT_FALSE(store.EndRun(late, after, "D", silent));
        EXPECT_EQ(live->Jobs().Runs(id)[0].status, "I");
        // Job status still comes from the second runner's finished run.
        EXPECT_EQ(ReportStore(Store()).Job(id)->status, "D");
    }

    TEST_P(JobRunnerTest, FailedRunsAlertTheRecipientsAndThreeInARowPauseTheJob)
    {
        // With "*" every run of the fake library fails with its simulated-failure text.
        setenv("ZRV_FAKE_SVR_FAIL", "*", 1);
        Variant request = RunRequest("DS", 6, 2, true);
        request[0][12] = Variant::Wide(kRecipients);
        const std::string id = Send(request);
        auto runner = Runner();
        int runs = 0;
        for (int day = 0; day < 90; ++day) {
            SetClock(FixedClock(LocalClockTime(2024, 5, 7 + day, 8, 30)));
            runs += runner->RunDue();
        }
        // Five runs fall in these 90 days, but the job stops after its third failure in a row.
        EXPECT_EQ(runs, 3);
        const auto state = runner->Jobs().State(id);
        EXPECT_EQ(state->state, "H");
        EXPECT_EQ(state->fails, 3);
        EXPECT_EQ(ReportStore(Store()).Job(id)->status, "H");
        const auto history = runner->Jobs().Runs(id);
        ASSERT_EQ(history.size(), 3u);
        EXPECT_EQ(history[2].errorText, "模拟失败");
        EXPECT_NE(history[2].note.find("工作已暂停"), std::string::npos);

        // Three alerts to each channel of DS, three messages to 796.
        const auto messages
            = Rows(DemoDb(), "SELECT RECEIVER, SUBJECT, BODY FROM USERMSG ORDER BY ID");
        // Each of three failed runs tells DS and 796 by message: 3 x 2 = 6 rows; the last one's
        // subject says the job is paused.
        ASSERT_EQ(messages.size(), 6u);
        EXPECT_NE(messages[0][1].find("报表产生失败"), std::string::npos);
        EXPECT_NE(messages[0][2].find("原因：模拟失败"), std::string::npos);
        EXPECT_NE(messages[5][1].find("工作已暂停"), std::string::npos);
        const auto sms = Rows(DemoDb(), "SELECT MOBILE, TEXT FROM SMSOUTBOX");
        // Only DS asked for short messages, so one SMS per failure goes to DS's mobile.
        ASSERT_EQ(sms.size(), 3u);
        EXPECT_EQ(sms[0][0], "13800138000");
        EXPECT_NE(sms[0][1].find("模拟失败"), std::string::npos);
        EXPECT_EQ(std::distance(fs::directory_iterator(Maildir() + "/new"), {}), 3);
        // Four notes per run, DS's three channels plus 796's message, over three runs gives 12.
        EXPECT_EQ(runner->Jobs().Notes(id).size(), 12u);
    }

    TEST_P(JobRunnerTest, ANotificationNamesReportJobRunTimeConditionsAndOutput)
    {
        Variant request = RunRequest("DS", 6, 2, true);
        request[0][12] = Variant::Wide(kRecipients);
        const std::string id = Send(request);
        auto runner = Runner();
        // The first scheduled run, due 2024-05-20 08:30.
        SetNow(2024, 5, 20, 8, 30);
        ASSERT_EQ(runner->RunDue(), 1);
        const auto run = runner->Jobs().Runs(id)[0];

        const auto messages
            = Rows(DemoDb(), "SELECT RECEIVER, SUBJECT, BODY, LINK FROM USERMSG ORDER BY ID");
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0][0], "DS");
        EXPECT_EQ(messages[1][0], "796");
        const std::string& body = messages[0][2];
        // The body names report, job id with its run count, run time, condition 6 as dates, next
        // run time and a file link to the output.
        for (const std::string& part : { std::string("报表：进退货明细表(依供应商)（KVSR58）"),
                 "工作编号：" + id + "（周期性工作，第 1 次运行）",
                 std::string("运行时间：2024/05/20 08:30:00"),
                 std::string("条件6：2024/05/19 至 2024/05/25"),
                 std::string("下次运行：2024/06/03 08:30:00"), "file://" + run.output })
            EXPECT_NE(body.find(part), std::string::npos) << part << "\n" << body;
        // The message's LINK column holds the output path itself.
        EXPECT_EQ(messages[0][3], run.output);

        const auto sms = Rows(DemoDb(), "SELECT MOBILE, RECEIVER FROM SMSOUTBOX");
        ASSERT_EQ(sms.size(), 1u);
        EXPECT_EQ(sms[0], (std::vector<std::string> { "13800138000", "DS" }));

        // One mail, a whole RFC 5322 message in Maildir/new.
        std::vector<fs::path> mails;
        for (const auto& e : fs::directory_iterator(Maildir() + "/new"))
            mails.push_back(e.path());
        ASSERT_EQ(mails.size(), 1u);
        std::ifstream in(mails[0], std::ios::binary);
        const std::string mail((std::istreambuf_iterator<char>(in)), {});
        // The mail begins with its Date header.
        EXPECT_EQ(mail.find("Date: "), 0u);
        for (const char* header : { "\r\nFrom: ", "\r\nTo: =?UTF-8?B?", " <ds@example.test>\r\n",
                 "\r\nSubject: =?UTF-8?B?", "\r\nMessage-ID: <", "\r\nMIME-Version: 1.0\r\n",
                 "\r\nContent-Type: multipart/alternative; boundary=\"",
                 "\r\nContent-Type: text/plain; charset=UTF-8\r\n",
                 "\r\nContent-Type: text/html; charset=UTF-8\r\n", "\r\n\r\n" })
            EXPECT_NE(mail.find(header), std::string::npos) << header;
        // The first line break in the mail is a CRLF, not a bare LF.
        EXPECT_EQ(mail.find("\n", 0), mail.find("\r\n", 0) + 1);
        const auto notes = runner->Jobs().Notes(id);
        // Notes for DS in channel order MSG, SMS, MAIL, then the one for 796.
        ASSERT_EQ(notes.size(), 4u);
        EXPECT_EQ(notes[0].channel, "MSG");
        EXPECT_EQ(notes[1].channel, "SMS");
        EXPECT_EQ(notes[2].channel, "MAIL");
        EXPECT_EQ(notes[3].recipient, "796");

        // The user's jobs window sees the same through the served object.
        const Variant jobs = counter_->Call("GetJobs", { Variant::Wide("DS") });
        ASSERT_EQ(jobs.Items().size(), 1u);
        const Variant& job = jobs.Items()[0];
        EXPECT_EQ(job[0].ToString(), id);
        EXPECT_EQ(job[3].ToString(), "r");
        EXPECT_EQ(job[5].ToString(), "W");
        EXPECT_EQ(job[6].ToString(), "2024-06-03 08:30:00");
        EXPECT_EQ(job[9].ToInt(), 1);
        EXPECT_EQ(job[10].ToString(), run.started);
        EXPECT_EQ(job[12].ToString(), "D");
        EXPECT_EQ(job[13].ToString(), run.output);
        EXPECT_EQ(counter_->Call("GetJobs", { Variant::Wide("796") }).Items().size(), 0u);
        const Variant history = counter_->Call("GetJobHistory", { Variant::Wide(id) });
        ASSERT_EQ(history[0].Items().size(), 1u);
        // History holds runs in element 0 and notes in element 1; the first run is number 1 and
        // points at the same output.
        EXPECT_EQ(history[0][0][0].ToInt(), 1);
        EXPECT_EQ(history[0][0][6].ToString(), run.output);
        ASSERT_EQ(history[1].Items().size(), 4u);
        EXPECT_EQ(history[1][2][1].ToString(), "MAIL");
        EXPECT_EQ(history[1][3][2].ToString(), "796");
        // In the client's own process a call names its user: no name would mean everybody.
        EXPECT_THROW(counter_->Call("GetJobs"), AutomationError);
    }

    // BackendName gives each instance a readable name in test output.
    INSTANTIATE_TEST_SUITE_P(Backends, JobRunnerTest,
        ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

    TEST(RecipientXmlTest, RecipientsAreReadInDocumentOrderAndBadTextGivesNone)
    {
        // Entries come back in document order, with the Msg letters read as message, short message
        // and mail flags.
        auto r = ReadRecipientXml(kRecipients);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].id, "DS");
        EXPECT_EQ(r[0].name, "王小明");
        EXPECT_TRUE(r[0].message && r[0].shortMessage && r[0].byMail);
        EXPECT_EQ(r[1].id, "796");
        EXPECT_TRUE(r[1].message);
        EXPECT_FALSE(r[1].shortMessage || r[1].byMail);
        // None; and whether the text could not be read.
        const std::pair<const char*, bool> none[]
            = { { "N", false }, { "", false }, { "<Root><X1 ID=\"a\" Msg=\"YYY\"/></Root>", false },
                  { "<Root><R1 ID=\"x\"", true }, { "DS;796", true } };
        for (const auto& [text, unreadable] : none) {
            std::string error;
            EXPECT_TRUE(ReadRecipientXml(text, &error).empty()) << text;
            EXPECT_EQ(!error.empty(), unreadable) << text << ": " << error;
        }
    }

    TEST(JobNotifierTest, AMailAddressThatCouldForgeHeadersIsRefused)
    {
        // A folder per process id, so test processes running side by side do not share a Maildir.
        const fs::path folder
            = fs::path(::testing::TempDir()) / ("notifier_injection_" + std::to_string(getpid()));
        fs::remove_all(folder);
        TNotifierOptions o;
        o.maildir = (folder / "Maildir").string();
        TJobNotifier notifier(o);
        TRunReport report;
        report.job.jobId = "20240507000001";
        report.job.programme = "KVSR58";
        Variant header = Variant::Array(1, 12);
        // The encoded CR LF in the Mail attribute would put a Bcc line into the headers if copied
        // as is.
        header[12] = Variant::Wide("<Root><R1 ID=\"a\" Mail=\"a@b.test&#13;&#10;Bcc: x@y.test\" "
                                   "Msg=\"NNY\"/></Root>");
        report.job.request
            = Variant::ArrayOf({ header, Variant::Array(1, 0), Variant::Array(1, 0) });
        const auto notes = notifier.Notify(report);
        // One note with status N, and no mail file in Maildir/new.
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].status, "N");
        EXPECT_FALSE(
            fs::exists(folder / "Maildir" / "new") && !fs::is_empty(folder / "Maildir" / "new"));
        fs::remove_all(folder);
    }

} // namespace
} // namespace zrv::test

namespace zrv::test {
namespace {

    // The server program, killed in the middle of a run and started again: the run is done once
    // more and only once.
    pid_t StartServer(const std::string& db, const std::string& port)
    {
        // The server program is expected next to the test executable; port "0" is passed to it as
        // given.
        const std::string program = ExecutableFolder() + "zrv-appserver";
        const char* argv[] = { program.c_str(), "--db", db.c_str(), "--port", port.c_str(),
            "--quiet", "--library-folder", KV_FAKE_SVR_FOLDER, nullptr };
        pid_t pid = 0;
        EXPECT_EQ(
            posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ),
            0);
        return pid;
    }

    // Polls every 20 ms until the deadline, then checks once more so a condition met right at the
    // end still counts.
    template <typename F> bool Within(int milliseconds, F condition)
    {
        const auto until
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    }

    TEST(JobServerProcessTest, AServerKilledMidRunRunsTheJobOnceMoreAfterARestart)
    {
        TempDatabase db;
        const std::string log = db.Folder() + "/calls.log";
        const std::string output = db.Folder() + "/output";
        setenv("ZRV_FAKE_SVR_LOG", log.c_str(), 1);
        setenv("ZRV_REPORT_DIR", output.c_str(), 1);
        setenv("ZRV_MAILDIR", (db.Folder() + "/Maildir").c_str(), 1);
        setenv("ZRV_DEMO_DB", (db.Folder() + "/demo.db").c_str(), 1);
        unsetenv("ZRV_FAKE_SVR_FAIL");
        // Sixty seconds per library call keeps the first server's run open long enough to kill it
        // mid-run.
        setenv("ZRV_FAKE_SVR_SLEEP_MS", "60000", 1);
        std::string id;
        {
            // The counter closes at the end of the block, before any server opens the store.
            TdmReportCounter counter(db.Path());
            id = counter.Call("Request", { RunRequest("DS", 3, 0) }).ToString();
        }
        const pid_t first = StartServer(db.Path(), "0");
        JobStore store(db.Path());
        const bool started = Within(10000, [&] {
            const auto runs = store.Runs(id);
            return !runs.empty() && runs[0].status == "R";
        });
        // SIGKILL gives the server no chance to mark its run; the second server has to find it on
        // its own.
        kill(first, SIGKILL);
        waitpid(first, nullptr, 0);
        ASSERT_TRUE(started);

        // The spawned server takes its environment at spawn time, so the second one runs without
        // the sleep.
        setenv("ZRV_FAKE_SVR_SLEEP_MS", "0", 1);
        const pid_t second = StartServer(db.Path(), "0");
        const bool done = Within(10000, [&] {
            const auto job = ReportStore(db.Path()).Job(id);
            return job && job->status == "D";
        });
        kill(second, SIGTERM);
        waitpid(second, nullptr, 0);
        unsetenv("ZRV_FAKE_SVR_SLEEP_MS");
        unsetenv("ZRV_MAILDIR");
        unsetenv("ZRV_DEMO_DB");
        ASSERT_TRUE(done);
        const auto runs = store.Runs(id);
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].status, "I");
        EXPECT_EQ(runs[1].status, "D");
        // The killed run began; only the second one ran to its end.
        const auto lines = Lines(log);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.rfind("begin|", 0) != 0; }),
            1);
    }

    // The report workers a process has started that are still running.
    std::vector<pid_t> WorkersOf(pid_t parent)
    {
        std::vector<pid_t> pids;
        std::error_code ec;
        // Stops at the first error while reading /proc instead of throwing.
        for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream in(it->path() / "stat");
            std::string stat;
            std::getline(in, stat);
            // The name in parentheses may itself hold spaces or ')', so the last ')' marks where
            // the state and parent pid fields start.
            const size_t close = stat.rfind(')');
            if (close == std::string::npos || stat.find("(zrv-report-work") == std::string::npos)
                continue;
            std::istringstream rest(stat.substr(close + 2));
            char state = 0;
            long ppid = 0;
            rest >> state >> ppid;
            // Zombies have exited and are skipped, so only running workers count.
            if (ppid == parent && state != 'Z')
                pids.push_back(static_cast<pid_t>(std::stol(name)));
        }
        return pids;
    }

    // True once every job is done or failed; a job that cannot be read counts as not ended.
    bool Ended(const std::string& db, const std::vector<std::string>& ids)
    {
        ReportStore store(db);
        return std::all_of(ids.begin(), ids.end(), [&store](const std::string& id) {
            const auto job = store.Job(id);
            return job && (job->status == "D" || job->status == "E");
        });
    }

    // Queued, real-time and timed jobs side by side in the server program, and one of their
    // workers killed mid-run: the server stays up, that run fails with its reason, the others are
    // done, and nothing runs twice.
    TEST(JobServerProcessTest, RunsSideBySideSurviveAWorkerKilledMidRun)
    {
        TempDatabase db;
        const std::string log = db.Folder() + "/calls.log";
        TScopedEnv calls("ZRV_FAKE_SVR_LOG", log);
        TScopedEnv output("ZRV_REPORT_DIR", db.Folder() + "/output");
        TScopedEnv mail("ZRV_MAILDIR", db.Folder() + "/Maildir");
        TScopedEnv demo("ZRV_DEMO_DB", db.Folder() + "/demo.db");
        TScopedEnv fail("ZRV_FAKE_SVR_FAIL", std::nullopt);
        TScopedEnv crash("ZRV_FAKE_SVR_CRASH", std::nullopt);
        // Each call takes 1.5 s, so with three workers several runs overlap and a worker is still
        // alive when one is killed.
        TScopedEnv sleep("ZRV_FAKE_SVR_SLEEP_MS", "1500");
        std::vector<std::string> ids;
        {
            TdmReportCounter counter(db.Path());
            // Two queued, two real-time and one timed job.
            for (int mode : { 0, 0, 1, 1, 2 })
                ids.push_back(counter.Call("Request", { RunRequest("DS", 3, mode) }).ToString());
        }
        ServerProcess server(
            db.Path(), { "--library-folder", KV_FAKE_SVR_FOLDER, "--set", "ReportWorkers=3" });
        std::vector<pid_t> workers;
        // Waits up to 20 s for the server to start its first worker and keeps that list.
        ASSERT_TRUE(Within(20000, [&] { return !(workers = WorkersOf(server.Pid())).empty(); }));
        // Kills the first worker found; which job it was running is learned from the results.
        ASSERT_EQ(::kill(workers[0], SIGKILL), 0);
        ASSERT_TRUE(Within(60000, [&] { return Ended(db.Path(), ids); }))
            << ::testing::PrintToString(server.Lines());

        JobStore store(db.Path());
        int failed = 0;
        for (const auto& id : ids) {
            const auto runs = store.Runs(id);
            // Every job has exactly one run: the killed run is failed, not run again.
            ASSERT_EQ(runs.size(), 1u) << id;
            if (runs[0].status == "E") {
                ++failed;
                EXPECT_EQ(runs[0].errorText, "报表进程被信号 9（SIGKILL）终止");
            } else {
                EXPECT_EQ(runs[0].status, "D") << runs[0].errorText;
            }
        }
        EXPECT_EQ(failed, 1);
        // Each job began at most once and ended at most once; four ended.
        std::map<std::string, int> begun, ended;
        for (const auto& line : Lines(log)) {
            const auto parts = Split(line, '|');
            // Picks the counter for the id by the kind of line: begin lines carry it in field 1,
            // end lines in field 0.
            ++(parts[0] == "begin" ? begun[parts.at(1)] : ended[parts[0]]);
        }
        // Five jobs, one killed before it ended, so four end lines.
        EXPECT_EQ(ended.size(), 4u);
        for (const auto& counts : { begun, ended })
            for (const auto& [id, n] : counts)
                EXPECT_EQ(n, 1) << id;
        const auto said = server.Lines();
        // The server's own output reports the killed worker's signal.
        EXPECT_TRUE(std::any_of(said.begin(), said.end(),
            [](const std::string& l) { return l.find("报表进程被信号 9") != std::string::npos; }));
        const pid_t pid = server.Pid();
        // Stop must find the server still running after losing a worker.
        EXPECT_TRUE(server.Stop()) << "the server was still up and stopped when told";
        // Checked against the pid saved before stopping: no worker outlives the server.
        EXPECT_TRUE(WorkersOf(pid).empty());
    }

    // The report library itself, a queued, two real-time and a timed job at the same moment in
    // the server program: each run in its own process, all done.
    TEST(JobServerProcessTest, TheReportLibraryRunsQueuedRealTimeAndTimedJobsAtOnce)
    {
        TempDatabase db;
        TScopedEnv output("ZRV_REPORT_DIR", db.Folder() + "/reports");
        TScopedEnv mail("ZRV_MAILDIR", db.Folder() + "/Maildir");
        TScopedEnv demo("ZRV_DEMO_DB", db.Folder() + "/demo.db");
        {
            // Built and closed before the jobs are submitted, so the real library finds the demo
            // data.
            DemoDatabase build(db.Folder() + "/demo.db");
        }
        std::vector<std::string> ids;
        {
            TdmReportCounter counter(db.Path());
            // One queued, two real-time and one timed job, all due together at submission.
            for (int mode : { 0, 1, 1, 2 }) {
                Variant request = RunRequest("DS", 20, mode);
                // Condition values the real report library accepts on the demo database.
                request[2] = ReportConditions();
                ids.push_back(counter.Call("Request", { request }).ToString());
            }
        }
        ServerProcess server(db.Path());
        // Up to two minutes, as the real library produces real files.
        ASSERT_TRUE(Within(120000, [&] { return Ended(db.Path(), ids); }))
            << ::testing::PrintToString(server.Lines());
        JobStore store(db.Path());
        for (const auto& id : ids) {
            const auto runs = store.Runs(id);
            ASSERT_EQ(runs.size(), 1u) << id;
            EXPECT_EQ(runs[0].status, "D") << runs[0].errorText;
            EXPECT_NE(runs[0].output.find(".pdf"), std::string::npos) << runs[0].output;
        }
        EXPECT_TRUE(server.Stop());
    }

} // namespace
} // namespace zrv::test

namespace zrv::test {
namespace {

    // A queued job through the real server library on the demo database: the report is produced
    // and the run's history points at it.
    TEST(JobRunnerWithTheReportLibrary, AQueuedJobProducesTheReportAndRecordsIt)
    {
        TempDatabase db;
        setenv("ZRV_DEMO_DB", (db.Folder() + "/demo.db").c_str(), 1);
        setenv("ZRV_REPORT_DIR", (db.Folder() + "/reports").c_str(), 1);
        {
            DemoDatabase build(db.Folder() + "/demo.db");
        }
        std::string id;
        {
            TdmReportCounter counter(db.Path());
            Variant request = RunRequest("DS", 20, 0);
            request[2] = ReportConditions();
            // DS is told by message only, so one USERMSG row is expected.
            request[0][12] = Variant::Wide("<Root><R1 ID=\"DS\" Msg=\"YNN\"/></Root>");
            id = counter.Call("Request", { request }).ToString();
        }
        TJobRunnerOptions o;
        o.databasePath = db.Path();
        // The real server library is loaded from the test executable's folder instead of the fake
        // one.
        o.libraryFolders = { ExecutableFolder() };
        o.outputFolder = db.Folder() + "/reports";
        TNotifierOptions n;
        n.demoDatabasePath = db.Folder() + "/demo.db";
        auto notifier = std::make_shared<TJobNotifier>(n);
        o.notify = [notifier](const TRunReport& r) { return notifier->Notify(r); };
        TJobRunner runner(o);
        EXPECT_EQ(runner.RunDue(), 1);
        const auto runs = runner.Jobs().Runs(id);
        // Cleared straight after the run and before any assertion can return early.
        unsetenv("ZRV_DEMO_DB");
        unsetenv("ZRV_REPORT_DIR");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].status, "D") << runs[0].errorText;
        ASSERT_FALSE(runs[0].output.empty());
        // The output field may hold several paths separated by ';'; each must exist and carry the
        // program and job id in its name.
        for (const auto& path : Split(runs[0].output, ';')) {
            EXPECT_TRUE(fs::exists(path)) << path;
            EXPECT_NE(fs::path(path).filename().string().find("KVSR58" + id), std::string::npos);
        }
        EXPECT_NE(runs[0].output.find(".pdf"), std::string::npos);
        const auto messages = Rows(db.Folder() + "/demo.db", "SELECT RECEIVER, LINK FROM USERMSG");
        ASSERT_EQ(messages.size(), 1u);
        // The message links to the whole output field, every path included.
        EXPECT_EQ(messages[0][1], runs[0].output);
    }

} // namespace
} // namespace zrv::test
