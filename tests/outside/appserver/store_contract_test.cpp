// The server's database on both back ends: every case runs on a SQLite file and on a PostgreSQL
// database, and must find the same answers. Then what only one of them has: moving an old SQLite
// file to the current tables, and servers racing to prepare a new PostgreSQL database.

#include "StoreBackends.h"

#include "JobStore.h"
#include "PgConnection.h"
#include "ReportStore.h"
#include "SqlStatement.h"
#include "StoreSchema.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace zrv::test {
namespace {

    // Each test runs twice, once per Backend value given to the instantiation below, and reaches
    // the database only through location_, so one set of expectations has to hold on both back
    // ends.
    class StoreContract : public ::testing::TestWithParam<Backend> {
    protected:
        // The macro fills file_ and location_ for the backend in the parameter before any store is
        // opened; the tests read only location_.
        void SetUp() override { ZRV_STORE_LOCATION(GetParam(), file_, location_); }

        // Builds a job that differs only in creator and request key, with an empty key as the
        // default. The request holds a wide Chinese string and a 256-byte string, so tests can
        // check that both come back unchanged.
        JobRecord Job(const std::string& creator, const std::string& key = "")
        {
            JobRecord job;
            job.programme = "KVSR58";
            job.company = "DEMO";
            job.creator = creator;
            job.dbName = "DEMODB";
            job.kind = "R";
            job.status = "Q";
            job.requestKey = key;
            // Byte strings with every byte value, NUL among them, survive the trip.
            std::string bytes;
            for (int c = 0; c < 256; ++c)
                bytes += static_cast<char>(c);
            job.request = Variant::ArrayOf({ Variant::Wide("采购入库"), Variant(bytes) });
            return job;
        }

        TempDatabase file_;
        std::string location_;
    };

    TEST_P(StoreContract, JobsKeepTheirRequestRepeatAndNumbersOfTheDay)
    {
        ReportStore store(location_);
        JobRecord repeating = Job("DS");
        RepeatRecord r;
        r.flag = "Y";
        r.runTime = "08:30";
        r.scheduleKind = 1;
        r.every = "2";
        r.weekday = 1;
        r.schedule = Variant::ArrayOf({ 1, Variant::Wide("2") });
        r.rangeKind = 1;
        r.startDate = "20240507";
        r.times = "5";
        r.rules = { "6|0|W", "7|1|M" };
        repeating.repeat = r;
        // The plain job is added before the repeating one, so its id ends in 000001 and the
        // other's in 000002; ids are 14 characters, and the sequence follows the first eight.
        const std::string first = store.AddJob(Job("DS"));
        const std::string second = store.AddJob(repeating);
        EXPECT_EQ(first.size(), 14u);
        EXPECT_EQ(first.substr(8), "000001");
        EXPECT_EQ(second.substr(8), "000002");
        EXPECT_EQ(store.JobIds(), (std::vector<std::string> { first, second }));

        const auto read = store.Job(second);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->creator, "DS");
        // A size of 256 shows that the NUL at byte 0 and every byte after it were kept.
        EXPECT_EQ(read->request[1].ToString().size(), 256u);
        EXPECT_EQ(read->request[0].ToString(), "采购入库");
        EXPECT_EQ(store.Repeat(second), r);
        // Repeat answers nothing for a job stored without a repeat.
        EXPECT_FALSE(store.Repeat(first));
        // JobsWithRepeats answers one entry per id, in the order asked; an unknown id leaves an
        // empty entry in its place, so positions still line up with the ids.
        const auto both = store.JobsWithRepeats({ first, "nope", second });
        ASSERT_EQ(both.size(), 3u);
        EXPECT_TRUE(both[0] && !both[0]->repeat);
        EXPECT_FALSE(both[1]);
        EXPECT_EQ(both[2]->repeat, r);

        // UpdateJobStatus reports whether a job with that id existed; the error text written with
        // it is read back through Job.
        EXPECT_TRUE(store.UpdateJobStatus(first, "E", "原因", "2024-05-07 08:00:00"));
        EXPECT_FALSE(store.UpdateJobStatus("nope", "E", "", ""));
        EXPECT_EQ(store.Job(first)->errorText, "原因");

        // A request key answers the job stored first, for the same user only.
        const std::string keyed = store.AddJob(Job("DS", "k1"));
        // DS's second add with key k1 returns the first id and stores nothing. LI's add with the
        // same key stores a new job, so the count is first, second, keyed and LI's job: 4.
        EXPECT_EQ(store.AddJob(Job("DS", "k1")), keyed);
        EXPECT_NE(store.AddJob(Job("LI", "k1")), keyed);
        EXPECT_EQ(store.JobIds().size(), 4u);
    }

    TEST_P(StoreContract, ServersAddingJobsAtOnceNeverShareANumber)
    {
        // Built before the threads start, so the tables are ready before the four stores race on
        // numbers; it is then used to count what they stored.
        ReportStore prepared(location_);
        std::vector<std::thread> servers;
        std::vector<std::vector<std::string>> ids(4);
        // Each thread opens its own store, as a separate server would, and adds 40 jobs: 4 × 40 =
        // 160.
        for (int s = 0; s < 4; ++s)
            servers.emplace_back([&, s] {
                ReportStore store(location_);
                for (int i = 0; i < 40; ++i)
                    ids[s].push_back(store.AddJob(Job("DS")));
            });
        for (auto& t : servers)
            t.join();
        std::set<std::string> all;
        for (const auto& list : ids)
            all.insert(list.begin(), list.end());
        // A set of 160 ids shows that no two adds shared one, and the highest ending in 000160
        // shows the count ran with no gaps.
        EXPECT_EQ(all.size(), 160u);
        EXPECT_EQ(prepared.JobIds().size(), 160u);
        EXPECT_EQ(all.rbegin()->substr(8), "000160");
    }

    TEST_P(StoreContract, SettingsRightsProgramsAndSchemes)
    {
        ReportStore store(location_);
        // A new database already carries SQLType as "1".
        EXPECT_EQ(store.Setting("SQLType"), "1");
        store.SetSetting("SmtpUrl", "smtp://a");
        store.SetSetting("SmtpUrl", "smtp://b");
        EXPECT_EQ(store.Setting("SmtpUrl"), "smtp://b");
        // The second argument is what Setting answers when the key is absent.
        EXPECT_EQ(store.Setting("Missing", "x"), "x");

        // With no rights rows at all, every flag reads N.
        EXPECT_EQ(store.Rights("DS", "KVSR58").power, "N,N,N,NNNNNNNN");
        store.SetRights("*", "*", { "Y,N,N,NNNNNNNN", "" });
        store.SetRights("DS", "*", { "Y,Y,N,NNNNNNNN", "" });
        store.SetRights("DS", "KVSR58", { "Y,Y,Y,YYYYYYNN", "A" });
        // Writing the same creator and programme again replaces the row, power and baseLimited
        // alike.
        store.SetRights("DS", "KVSR58", { "Y,Y,Y,YYYYYYYY", "B" });
        EXPECT_EQ(store.Rights("DS", "KVSR58").power, "Y,Y,Y,YYYYYYYY");
        EXPECT_EQ(store.Rights("DS", "KVSR58").baseLimited, "B");
        EXPECT_EQ(store.Rights("DS", "OTHER").power, "Y,Y,N,NNNNNNNN");
        EXPECT_EQ(store.Rights("LI", "KVSR58").power, "Y,N,N,NNNNNNNN");

        // A new database starts with KVSR58 as its one program.
        EXPECT_EQ(store.Programs(), (std::vector<std::string> { "KVSR58" }));
        store.AddProgram("KVSR60");
        store.AddProgram("KVSR60");
        EXPECT_TRUE(store.HasProgram("KVSR60"));
        EXPECT_TRUE(store.RemoveProgram("KVSR60"));
        EXPECT_FALSE(store.RemoveProgram("KVSR60"));

        const SchemeRow a { "五月", "DS", "KVSR58", "20240507", "f1", "v1" };
        // Without the overwrite flag, a save under a name the same user already has for the
        // program is refused and the old values stay; with the flag the row is replaced.
        EXPECT_TRUE(store.SaveScheme(a, false));
        EXPECT_FALSE(store.SaveScheme({ "五月", "DS", "KVSR58", "20240508", "f2", "v2" }, false));
        EXPECT_EQ(store.Scheme("五月", "DS", "KVSR58")->values, "v1");
        EXPECT_TRUE(store.SaveScheme({ "五月", "DS", "KVSR58", "20240508", "f2", "v2" }, true));
        EXPECT_EQ(store.Scheme("五月", "DS", "KVSR58")->values, "v2");
        EXPECT_TRUE(store.SaveScheme({ "四月", "DS", "KVSR58", "20240401", "f", "v" }, false));
        // Scheme names belong to a user: LI may use 四月 while DS has it too.
        EXPECT_TRUE(store.SaveScheme({ "四月", "LI", "KVSR58", "20240401", "f", "v" }, false));
        ASSERT_EQ(store.Schemes("DS", "KVSR58").size(), 2u);
        // Rename answers Taken when the new name already exists for that user and program, Missing
        // when the old one does not, and Done otherwise; after the rename, 六月 can be deleted once.
        EXPECT_EQ(store.RenameScheme("四月", "五月", "DS", "KVSR58"), ReportStore::Rename::Taken);
        EXPECT_EQ(store.RenameScheme("三月", "六月", "DS", "KVSR58"), ReportStore::Rename::Missing);
        EXPECT_EQ(store.RenameScheme("四月", "六月", "DS", "KVSR58"), ReportStore::Rename::Done);
        EXPECT_TRUE(store.DeleteScheme("六月", "DS", "KVSR58"));
        EXPECT_FALSE(store.DeleteScheme("六月", "DS", "KVSR58"));
        EXPECT_EQ(store.Schemes("DS", "KVSR58").size(), 1u);
        EXPECT_EQ(store.Schemes("LI", "KVSR58").size(), 1u);
    }

    TEST_P(StoreContract, UsersSessionsFailedSignInsAndTheAuditTrail)
    {
        ReportStore store(location_);
        EXPECT_TRUE(store.AddUser("DS", "hash1"));
        EXPECT_FALSE(store.AddUser("DS", "hash2"));
        EXPECT_EQ(store.PasswordHash("DS"), "hash1");
        EXPECT_TRUE(store.SetPasswordHash("DS", "hash3"));
        EXPECT_FALSE(store.SetPasswordHash("LI", "x"));
        EXPECT_EQ(store.Users(), (std::vector<std::string> { "DS" }));

        // Sessions t1 and t2 both end at 5000; t3 ends at 1500.
        store.AddSession("t1", { "DS", "10.0.0.1", 1000, 5000, 1000 });
        store.AddSession("t2", { "DS", "10.0.0.2", 1000, 5000, 1000 });
        store.AddSession("t3", { "LI", "10.0.0.3", 1000, 1500, 1000 });
        store.TouchSession("t1", 1200);
        store.TouchSession("t1", 1100); // an older use never moves it back
        EXPECT_EQ(store.Session("t1")->lastUsed, 1200);
        store.DeleteEndedSessions(1600, 500); // t3 expired, t2 idle since 1000
        // t1 stays because its last use at 1200 is 400 before 1600, inside the idle limit of 500.
        EXPECT_TRUE(store.Session("t1"));
        EXPECT_FALSE(store.Session("t2"));
        EXPECT_FALSE(store.Session("t3"));
        // DeleteSessionsOf removes a user's sessions whatever their times.
        store.DeleteSessionsOf("DS");
        EXPECT_FALSE(store.Session("t1"));

        store.SetSignInFailures("DS", "10.0.0.1", { 1, 1001 }, 1000);
        // A second write for the same user and address replaces the count; it does not add a row.
        store.SetSignInFailures("DS", "10.0.0.1", { 2, 1002 }, 1000);
        EXPECT_EQ(store.SignInFailures("DS", "10.0.0.1").failures, 2);
        // An address with no row reads as zero failures.
        EXPECT_EQ(store.SignInFailures("DS", "10.0.0.2").failures, 0);
        store.SetSignInFailures("LI", "10.0.0.1", { 1, 2 }, 1000 + 86401); // the day-old row goes
        // The DS row, written with the time 1000, is 86401 older than the 87401 given for LI, more
        // than a day, so that write removed it.
        EXPECT_EQ(store.SignInFailures("DS", "10.0.0.1").failures, 0);
        store.ClearSignInFailures("LI", "10.0.0.1");
        EXPECT_EQ(store.SignInFailures("LI", "10.0.0.1").failures, 0);

        for (const char* action : { "SignIn", "Request", "SignOut" })
            store.AddAudit({ "", "DS", "10.0.0.1", action, "KVSR58", "" });
        // The trail comes back in the order written, and each entry carries a 19-character time,
        // the length of "2024-05-07 08:00:00".
        const auto trail = store.AuditTrail();
        ASSERT_EQ(trail.size(), 3u);
        EXPECT_EQ(trail[0].action, "SignIn");
        EXPECT_EQ(trail[2].action, "SignOut");
        EXPECT_EQ(trail[0].at.size(), 19u);
    }

    TEST_P(StoreContract, ARunIsTakenOnceLeasedRenewedAndTakenOverOnlyFromItsHolder)
    {
        // The job row must exist before its state is added; a and b act as two servers sharing one
        // database.
        const std::string id = ReportStore(location_).AddJob(Job("DS"));
        JobStore a(location_), b(location_);
        JobStateRow waiting;
        waiting.jobId = id;
        waiting.state = "W";
        waiting.nextRun = 100;
        waiting.lane = "Q";
        // AddStates answers one flag per row: a second state for the same job is refused.
        EXPECT_EQ(a.AddStates({ waiting }), std::vector<bool> { true });
        EXPECT_EQ(b.AddStates({ waiting }), std::vector<bool> { false }) << "taken up once";
        // Due lists waiting rows of the given lane whose next run is at or before the given time.
        // 100 matches nextRun 100, 99 is too early, and lane T has none.
        ASSERT_EQ(b.Due(100, "Q", 10).size(), 1u);
        EXPECT_TRUE(b.Due(99, "Q", 10).empty());
        EXPECT_TRUE(b.Due(100, "T", 10).empty());

        JobRunRow run;
        run.jobId = id;
        run.started = "2024-05-07 08:00:00";
        run.server = "s1";
        // TakeRun puts the row under runner-a with a lease until 130 and writes the run; b's
        // attempt with the same view then fails.
        EXPECT_TRUE(a.TakeRun(waiting, "runner-a", run, 130));
        EXPECT_FALSE(b.TakeRun(waiting, "runner-b", run, 130)) << "never twice";
        auto running = b.Running();
        ASSERT_EQ(running.size(), 1u);
        EXPECT_EQ(running[0].owner, "runner-a");
        EXPECT_EQ(running[0].leaseUntil, 130);
        // RenewLeases extends only the leases its runner holds and answers how many it extended:
        // one for runner-a, none for runner-b.
        EXPECT_EQ(a.RenewLeases("runner-a", 160), 1);
        EXPECT_EQ(b.RenewLeases("runner-b", 160), 0);

        // Of two runners taking over the same abandoned run, one lands; a stale view lands none.
        running = b.Running();
        // TakeOver succeeds only when the given view matches the row as stored. The waiting view
        // is refused, and so is a copy with the lease of 130, which renewal moved to 160.
        EXPECT_FALSE(b.TakeOver(waiting, "runner-b", 200));
        JobStateRow stale = running[0];
        stale.leaseUntil = 130;
        EXPECT_FALSE(b.TakeOver(stale, "runner-b", 200));
        EXPECT_TRUE(b.TakeOver(running[0], "runner-b", 200));
        // Once b holds the run, a's take-over with the same view no longer matches and fails.
        EXPECT_FALSE(a.TakeOver(running[0], "runner-a", 200));

        // The old holder's end is refused; the new holder's is written.
        JobRunRow ended = run;
        ended.status = "D";
        ended.ended = "2024-05-07 08:05:00";
        JobStateRow after = running[0];
        after.state = "F";
        after.owner.clear();
        // runner-a no longer holds the run, so its end is not written and the state stays R.
        EXPECT_FALSE(a.EndRun(ended, after, "D", "runner-a"));
        EXPECT_EQ(a.State(id)->state, "R");
        ended.status = "I";
        after.state = "W";
        EXPECT_TRUE(b.MarkInterrupted(ended, after, "", "runner-b"));
        EXPECT_EQ(a.State(id)->state, "W");
        // The run that was taken and then ended is a single history row, and it keeps the server
        // recorded when it was taken.
        const auto history = a.Runs(id);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].status, "I");
        EXPECT_EQ(history[0].server, "s1");
        EXPECT_EQ(a.LastRun(id)->ended, "2024-05-07 08:05:00");
        // The job waits again with next run 100, which EarliestWaiting reports.
        EXPECT_EQ(a.EarliestWaiting(), 100);

        for (const char* channel : { "MSG", "SMS", "MAIL" })
            a.AddNote({ id, 0, channel, "DS", "", "OK", "", "2024-05-07 08:05:00" });
        // Notes come back in the order added.
        const auto notes = b.Notes(id);
        ASSERT_EQ(notes.size(), 3u);
        EXPECT_EQ(notes[2].channel, "MAIL");
        const auto listed = b.JobsOf("DS");
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].state.state, "W");
        EXPECT_TRUE(b.JobsOf("LI").empty());
        // The only job has a state, so nothing is listed.
        EXPECT_EQ(b.JobsWithoutState("", 10).size(), 0u);
    }

    TEST_P(StoreContract, ANewDatabaseIsPreparedOnceWhoeverComesFirst)
    {
        std::vector<std::thread> servers;
        // Six threads each open both stores at once on a database not yet prepared; any StoreError
        // from the race is counted.
        std::atomic<int> failed { 0 };
        for (int i = 0; i < 6; ++i)
            servers.emplace_back([&] {
                try {
                    JobStore jobs(location_);
                    ReportStore store(location_);
                } catch (const StoreError&) {
                    ++failed;
                }
            });
        for (auto& t : servers)
            t.join();
        EXPECT_EQ(failed, 0);
        auto db = OpenSqlConnection(location_, false);
        // After the race, the schema carries the current version, and the program list holds its
        // one seeded entry, not one per server.
        EXPECT_EQ(StoreSchema::Version(*db), StoreSchema::kVersion);
        EXPECT_EQ(ReportStore(location_).Programs().size(), 1u);
    }

    INSTANTIATE_TEST_SUITE_P(Backends, StoreContract,
        ::testing::Values(Backend::SQLite, Backend::PostgreSQL), BackendName);

    TEST(StoreSchemaUpgrade, AFileOfTheVersionBeforeLeasesKeepsItsJobsAndGainsTheColumns)
    {
        // SQLite only: the old tables are written by hand into a fresh file.
        TempDatabase file;
        {
            // The tables as the program before leases left them (version 2), with one running job.
            auto db = OpenSqlConnection(file.Path(), true);
            db->Exec("CREATE TABLE JOBSTATE (JOBID TEXT PRIMARY KEY, STATE TEXT NOT NULL,"
                     " NEXTRUN INTEGER NOT NULL DEFAULT 0, RUNINDEX INTEGER NOT NULL DEFAULT 0,"
                     " FAILS INTEGER NOT NULL DEFAULT 0, OWNER TEXT NOT NULL DEFAULT '',"
                     " NOTE TEXT NOT NULL DEFAULT '', LANE TEXT NOT NULL DEFAULT 'T');"
                     "INSERT INTO JOBSTATE VALUES ('20240507000001', 'R', 5, 0, 0,"
                     " 'host:1:x', '', 'Q');"
                     "CREATE TABLE RIGHTS (CREATOR TEXT NOT NULL, PROGRAMME TEXT NOT NULL,"
                     " POWER TEXT NOT NULL, BASELIMITED TEXT NOT NULL DEFAULT '',"
                     " PRIMARY KEY (CREATOR, PROGRAMME));"
                     "INSERT INTO RIGHTS VALUES ('DS', '*', 'Y,Y,Y,YYYYYYYY', '');"
                     "PRAGMA user_version = 2;");
        }
        // Opening the store upgrades the file. The running job keeps its owner and gains a lease
        // of 0, and the old rights row still answers through the "*" fallback.
        JobStore jobs(file.Path());
        const auto running = jobs.Running();
        ASSERT_EQ(running.size(), 1u);
        EXPECT_EQ(running[0].owner, "host:1:x");
        EXPECT_EQ(running[0].leaseUntil, 0);
        EXPECT_EQ(ReportStore(file.Path()).Rights("DS", "X").power, "Y,Y,Y,YYYYYYYY");
        auto db = OpenSqlConnection(file.Path(), false);
        EXPECT_EQ(StoreSchema::Version(*db), StoreSchema::kVersion);
    }

    TEST(SqlPlaceholders, BecomePostgresNumbersOutsideQuotes)
    {
        // Each ? becomes the next $n, and ?N keeps its number, so a repeated ?1 counts as one
        // parameter. A ? inside single or double quotes is left alone, and count is the number of
        // distinct parameters.
        struct Case {
            const char* sql;
            const char* expected;
            int count;
        } cases[] = {
            { "SELECT ? , ?", "SELECT $1 , $2", 2 },
            { "WHERE A = ?1 OR B = ?1 AND C = ?2", "WHERE A = $1 OR B = $1 AND C = $2", 2 },
            { "SELECT '?', \"?\" FROM T WHERE X = ?", "SELECT '?', \"?\" FROM T WHERE X = $1", 1 },
            { "SELECT 1", "SELECT 1", 0 },
        };
        for (const auto& c : cases) {
            int count = -1;
            EXPECT_EQ(PgConnection::Placeholders(c.sql, count), c.expected);
            EXPECT_EQ(count, c.count) << c.sql;
        }
    }

    TEST(SqlLocation, PasswordsNeverShow)
    {
        // The password is masked both in the user part and as a password= query value; a file path
        // is left as it is.
        EXPECT_EQ(LocationForDisplay("postgresql://zrv:secret@db:5432/zrv"),
            "postgresql://zrv:***@db:5432/zrv");
        EXPECT_EQ(LocationForDisplay("postgres://db/zrv?password=secret&sslmode=require"),
            "postgres://db/zrv?password=***&sslmode=require");
        EXPECT_EQ(LocationForDisplay("/var/lib/zrv/appserver.db"), "/var/lib/zrv/appserver.db");
        EXPECT_TRUE(IsPostgresLocation("postgresql://db/zrv"));
        // Only a location that starts with the scheme counts as PostgreSQL; the same text inside a
        // path does not.
        EXPECT_FALSE(IsPostgresLocation("/tmp/postgresql://x"));
    }

} // namespace
} // namespace zrv::test
