// Files failing under the window and the servers: the log folder that cannot be written, the
// disk filling up while a report is written, and the databases of the application server and
// the host found corrupted.

#include "FaultsSupport.h"

#include "AppServerTestSupport.h"
#include "DemoDatabase.h"
#include "JobRunner.h"
#include "lib/AlertLog.h"
#include "platform/Library.h"
#include "platform/SvrController.h"

#include <csignal>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace zrv::test {
namespace {

    namespace fs = std::filesystem;

    using FileFaults = FaultFixture;

    // The alert logs' folder is a file (not even root can write into it): the window still
    // opens and runs, says what it has to say, and leaves the file alone.
    TEST_F(FileFaults, AnUnwritableLogFolderKeepsTheWindowWorking)
    {
        const fs::path log = Installation::Get().folder / "client" / "Log";
        fs::remove_all(log);
        std::ofstream(log) << "not a folder";
        const TKeptState before = Kept();
        EXPECT_FALSE(WriteAlertLog("BaseRpt", "a line", "D"));

        Open();
        ASSERT_TRUE(opened);
        form->btnQuery->Click();
        ProcessAll();
        EXPECT_TRUE(Errors().empty()) << Errors().front();
        EXPECT_TRUE(LibraryArgs().IsArray()) << "the report ran";

        // A failure that would also go to the log is still told to the user.
        UseLibrary(TLibrary::Missing);
        dialogs->Clear();
        form->btnQuery->Click();
        ProcessAll();
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0].rfind("产生报表失败! 原因: \n", 0), 0u) << Errors()[0];
        EXPECT_NE(form->MessageTextLog().find("KVSR58S"), std::string::npos);

        EXPECT_EQ(FileText(log), "not a folder");
        ExpectKept(before, Kept());
        fs::remove(log);
    }

    // ---------------------------------------------------------------------------------------------
    // A full disk, as a file size limit on the process that writes the report: the job runner
    // runs the module's real server library in a child process whose files may not grow past
    // the limit (SIGXFSZ ignored, so a write beyond it fails with EFBIG as on a full disk).

    constexpr const char* kChildEnv = "KV_FAULTS_FULL_DISK_CHILD";

    // The child: runs the due jobs of the database under the limit.
    TEST(FullDiskChild, DISABLED_RunsTheDueJobsUnderTheLimit)
    {
        const char* folder = std::getenv(kChildEnv);
        if (!folder)
            GTEST_SKIP() << "runs only as the child of the full-disk cell";
        // The test environment pins these before main; the folder and the parent name them.
        ::setenv("ZRV_DEMO_DB", std::getenv("KV_FAULTS_DEMO_DB"), 1);
        ::setenv("ZRV_REPORT_DIR", (fs::path(folder) / "output").c_str(), 1);
        std::signal(SIGXFSZ, SIG_IGN);
        if (const char* limitText = std::getenv("KV_FAULTS_FILE_LIMIT"); limitText && *limitText) {
            const rlim_t limit = std::stoull(limitText);
            const rlimit r { limit, limit };
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &r), 0);
        }
        TJobRunnerOptions options;
        options.databasePath = (fs::path(folder) / "appserver.db").string();
        options.libraryFolders = { KV_BIN_DIR };
        options.outputFolder = (fs::path(folder) / "output").string();
        options.workers.program = std::string(KV_BIN_DIR) + "/zrv-report-worker";
        TJobRunner runner(options);
        EXPECT_EQ(runner.RunDue(), 1);
    }

    // The child of the PDF cell: runs the module's server library itself (no database to
    // write) and prints how the run ended on its standard output, which no limit applies to.
    TEST(FullDiskChild, DISABLED_RunsTheReportLibraryUnderTheLimit)
    {
        const char* folder = std::getenv(kChildEnv);
        if (!folder)
            GTEST_SKIP() << "runs only as the child of the full-disk cell";
        ::setenv("ZRV_DEMO_DB", std::getenv("KV_FAULTS_DEMO_DB"), 1);
        ::setenv("ZRV_REPORT_DIR", (fs::path(folder) / "output").c_str(), 1);
        std::string why;
        auto library = Library::Load(std::string(KV_BIN_DIR) + "/KVSR58S.so", &why);
        ASSERT_TRUE(library) << why;
        const auto get = library->Function<TGetSvrController>("GetSvrController");
        ASSERT_TRUE(get);
        Variant conditions = ReportConditions();
        conditions[20] = Variant("20241231");
        Variant args = Variant::Array(0, 11);
        args[0] = Variant::Wide(std::getenv("KV_FAULTS_JOB"));
        args[1] = Variant::Wide("");
        args[2] = Variant::Wide("DEMO");
        args[3] = Variant::Wide("DS");
        args[4] = Variant::Wide("DEMO");
        args[5] = conditions;
        args[6] = 20;
        args[7] = Variant::Wide("R");
        args[8] = Variant::Wide(std::string(std::getenv("KV_FAULTS_JOB")).substr(0, 8) + "0001");
        args[9] = Variant::Wide("ZRV");
        args[10] = 0;
        args[11] = Variant::Wide("936");
        std::signal(SIGXFSZ, SIG_IGN);
        if (const char* limitText = std::getenv("KV_FAULTS_FILE_LIMIT"); limitText && *limitText) {
            const rlim_t limit = std::stoull(limitText);
            const rlimit r { limit, limit };
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &r), 0);
        }
        ISvrController* controller = get();
        ASSERT_TRUE(controller);
        std::string error;
        const bool ok = controller->Run(args, error);
        controller->Release();
        std::printf("\nRUN %s %s\n", ok ? "done" : "failed", error.c_str());
    }

    struct FullDisk : FaultFixture {
        void SetUp() override
        {
            FaultFixture::SetUp();
            folder = Installation::Get().folder / "full-disk";
            fs::remove_all(folder);
            fs::create_directories(folder / "output");
            // The seed's documents (a short report, whose PDF with its fonts outweighs its page)
            // and the same with 2,500 more documents of four lines each (a long one).
            DemoDatabase((folder / "short.db").string());
            DemoDatabase db((folder / "long.db").string());
            db.Query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                     "2500) INSERT INTO PURTG SELECT '3402', printf('24%07d', i), '1',"
                     " printf('2024%02d%02d', 1 + i % 12, 1 + i % 28), printf('V%04d', 1 + i % "
                     "11), 'RMB', 1.0, 'E0102', '' FROM n");
            db.Query("WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 4)"
                     " INSERT INTO PURTH SELECT g.TG001, g.TG002, printf('%04d', k.j), 'A001',"
                     " 'W01', 10 * k.j, 1.25 + k.j, 10 * k.j * (1.25 + k.j)"
                     " FROM PURTG g, k WHERE g.TG001 = '3402'");
            // A job of the server stored before the runs.
            ReportStore jobs((folder / "appserver.db").string());
            JobRecord kept;
            kept.programme = "KVSR58";
            kept.creator = "DS";
            kept.kind = "R";
            kept.status = "D";
            kept.request = Variant::ArrayOf({ Variant::Wide("done before") });
            keptJob = jobs.AddJob(kept);
        }
        void TearDown() override
        {
            FaultFixture::TearDown();
            fs::remove_all(folder);
        }

        // A queued report job of the whole year 2024; its identifier.
        std::string QueueReport()
        {
            Variant request = RunRequest("DS", 20, 0);
            request[2] = ReportConditions();
            request[2][20] = Variant("20241231");
            TdmReportCounter counter((folder / "appserver.db").string());
            return counter.Call("Request", { request }).ToString();
        }

        // Runs the due job in the child on the demo database `demo`, its files limited to
        // `limit` bytes (none when 0); the child's exit status.
        int RunChild(const std::string& demo, uint64_t limit)
        {
            TScopedEnv child(kChildEnv, folder.string());
            TScopedEnv demoEnv("KV_FAULTS_DEMO_DB", (folder / demo).string());
            TScopedEnv limitEnv("KV_FAULTS_FILE_LIMIT", limit ? std::to_string(limit) : "");
            std::string self = "/proc/self/exe";
            std::string filter = "--gtest_filter=FullDiskChild.*DueJobs*";
            std::string disabled = "--gtest_also_run_disabled_tests";
            char* argv[] = { self.data(), filter.data(), disabled.data(), nullptr };
            pid_t pid = 0;
            if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0)
                return -1;
            int status = 0;
            ::waitpid(pid, &status, 0);
            return status;
        }

        // The size of the job's file with that extension in the output folder; 0 when none.
        uintmax_t OutputSize(const std::string& job, const std::string& extension) const
        {
            for (const auto& e : fs::recursive_directory_iterator(folder / "output"))
                if (e.is_regular_file()
                    && e.path().filename().string().find(job) != std::string::npos
                    && e.path().extension() == extension)
                    return e.file_size();
            return 0;
        }
        std::vector<std::string> OutputFiles(const std::string& job) const
        {
            std::vector<std::string> files;
            for (const auto& e : fs::recursive_directory_iterator(folder / "output"))
                if (e.is_regular_file()
                    && e.path().filename().string().find(job) != std::string::npos)
                    files.push_back(e.path().filename().string());
            return files;
        }
        uint64_t DatabaseSize() const
        {
            uint64_t size = 0;
            for (const char* f : { "appserver.db", "appserver.db-wal" }) {
                std::error_code ec;
                const auto s = fs::file_size(folder / f, ec);
                size = std::max<uint64_t>(size, ec ? 0 : s);
            }
            return size;
        }

        fs::path folder;
        std::string keptJob;
    };

    // The disk fills while the page of a long report is written: the job runner records the run
    // as failed, with the reason, and offers no output; nothing of the report stays behind.
    TEST_F(FullDisk, APageCutShortIsAFailedRunOfTheJob)
    {
        const std::string whole = QueueReport();
        ASSERT_EQ(RunChild("long.db", 0), 0);
        {
            JobStore jobs((folder / "appserver.db").string());
            const auto run = jobs.LastRun(whole);
            ASSERT_TRUE(run);
            ASSERT_EQ(run->status, "D") << run->errorText;
        }
        const uintmax_t html = OutputSize(whole, ".html"), pdf = OutputSize(whole, ".pdf");
        ASSERT_GT(pdf, 0u);
        const uint64_t limit = html / 2;
        ASSERT_GT(limit, DatabaseSize() + 256 * 1024) << "the databases would fill up first";

        const std::string job = QueueReport();
        const int status = RunChild("long.db", limit);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        JobStore jobs((folder / "appserver.db").string());
        const auto run = jobs.LastRun(job);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->status, "E") << "the run is recorded as failed";
        EXPECT_NE(run->errorText.find("无法写入报表文件"), std::string::npos) << run->errorText;
        EXPECT_NE(run->errorText.find(".html"), std::string::npos) << run->errorText;
        EXPECT_EQ(run->output, "") << "nothing half-written is offered as the run's output";
        EXPECT_EQ(OutputFiles(job), std::vector<std::string> {}) << "nothing is left behind";
        ReportStore store((folder / "appserver.db").string());
        const auto record = store.Job(job);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->status, "E");
        // The jobs before it, and the report written with room enough, are all still there.
        EXPECT_TRUE(store.Job(keptJob));
        EXPECT_TRUE(store.Job(whole));
        EXPECT_EQ(OutputSize(whole, ".pdf"), pdf);
    }

    // The disk fills while the PDF of a short report is written (its page fitted): the library
    // answers a failed run naming the PDF, and takes its page back.
    TEST_F(FullDisk, APdfCutShortFailsTheRunAndLeavesNothing)
    {
        auto run = [this](const std::string& job, uint64_t limit) {
            const std::string command = "env " + std::string(kChildEnv) + "='" + folder.string()
                + "' KV_FAULTS_DEMO_DB='" + (folder / "short.db").string() + "' KV_FAULTS_JOB="
                + job + " KV_FAULTS_FILE_LIMIT=" + (limit ? std::to_string(limit) : "") + " /proc/"
                + std::to_string(::getpid())
                + "/exe --gtest_filter=FullDiskChild.*Library* --gtest_also_run_disabled_tests "
                  "2>&1";
            FILE* child = ::popen(command.c_str(), "r");
            std::string said;
            for (int c; child && (c = std::fgetc(child)) != EOF;)
                said += static_cast<char>(c);
            if (child)
                ::pclose(child);
            const size_t at = said.find("\nRUN ");
            return at == std::string::npos ? said
                                           : said.substr(at + 5, said.find('\n', at + 5) - at - 5);
        };
        const std::string whole = "20240315900001";
        ASSERT_EQ(run(whole, 0), "done ");
        const uintmax_t html = OutputSize(whole, ".html"), pdf = OutputSize(whole, ".pdf");
        ASSERT_GT(pdf, html + 8 * 1024) << "the PDF must outweigh the page";

        const std::string job = "20240315900002";
        const std::string said = run(job, html + (pdf - html) / 2);
        EXPECT_EQ(said.rfind("failed ", 0), 0u) << said;
        EXPECT_NE(said.find("无法写入报表文件"), std::string::npos) << said;
        EXPECT_NE(said.find(".pdf"), std::string::npos) << said;
        EXPECT_EQ(OutputFiles(job), std::vector<std::string> {}) << "nothing is left behind";
        EXPECT_EQ(OutputSize(whole, ".pdf"), pdf) << "the earlier report is untouched";
    }

    // ---------------------------------------------------------------------------------------------
    // Corrupted databases: a clear error, and the file left as it was for someone to rescue.

    std::string Garbage()
    {
        std::string bytes;
        for (int i = 0; i < 8192; ++i)
            bytes += static_cast<char>((i * 131 + 7) % 251);
        return bytes;
    }

    // A database of the server with jobs and schemes in it, closed (so that everything is in
    // the file itself), cut to half its size.
    std::string HalfAServerDatabase(const fs::path& folder)
    {
        const fs::path file = folder / "whole-appserver.db";
        fs::remove(file);
        {
            ReportStore store(file.string());
            for (int i = 0; i < 40; ++i) {
                JobRecord job;
                job.programme = "KVSR58";
                job.creator = "DS";
                job.request = Variant::ArrayOf({ Variant::Wide(std::string(200, 'x')) });
                store.AddJob(job);
                store.SaveScheme({ "方案" + std::to_string(i), "DS", "KVSR58", "20240301",
                                     "sp01;ed07", std::string(300, 'y') },
                    true);
            }
        }
        const std::string bytes = FileText(file);
        fs::remove(file);
        return bytes.substr(0, bytes.size() / 2);
    }

    // The host's demo database as built from its seed, cut to half its size.
    std::string HalfADemoDatabase(const fs::path& folder)
    {
        const fs::path file = folder / "whole-demo.db";
        fs::remove(file);
        DemoDatabase { file.string() };
        const std::string bytes = FileText(file);
        fs::remove(file);
        return bytes.substr(0, bytes.size() / 2);
    }

    TEST_F(FileFaults, ACorruptedServerDatabaseRefusesTheWindowAndStaysAsItWas)
    {
        Installation& inst = Installation::Get();
        const fs::path corrupt = inst.folder / "corrupt-appserver.db";
        const struct {
            const char* name;
            std::string bytes;
        } cases[] = {
            { "garbage", Garbage() },
            { "cut short", HalfAServerDatabase(inst.folder) },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            fs::remove(corrupt.string() + "-wal");
            fs::remove(corrupt.string() + "-shm");
            std::ofstream(corrupt, std::ios::binary | std::ios::trunc) << c.bytes;
            try {
                ReportStore store(corrupt.string());
                store.JobIds();
                store.Schemes("DS", "KVSR58");
                ADD_FAILURE() << "the corrupted database was read as a good one";
            } catch (const StoreError& e) {
                EXPECT_NE(std::string(e.what()).find(corrupt.string()), std::string::npos)
                    << e.what();
            }
            EXPECT_TRUE(FileText(corrupt) == c.bytes) << "the file is left as it was";

            // The window on a server with that database.
            const std::string db = corrupt.string();
            RegisterClassFactory(TdmReportCounter::kProgId,
                [db]() -> DispatchPtr { return std::make_shared<TdmReportCounter>(db); });
            dialogs->Clear();
            form = CreateForm<TfrmKvsr58>();
            form->SetModulePath((inst.folder / "KVSR58C.so").string());
            form->SetHostObject(host);
            opened = form->OpenWithContext(Variant::ArrayOf(
                { Variant("DS"), Variant("DEMO"), Variant("DEMO"), Variant(0), Variant() }));
            if (opened && form)
                ShowAndActivate(*form);
            ProcessAll();
            const std::string good = inst.ServerDatabase();
            RegisterClassFactory(TdmReportCounter::kProgId,
                [good]() -> DispatchPtr { return std::make_shared<TdmReportCounter>(good); });
            // The first thing the window asks of the server is refused with the reason, which
            // names the file.
            ASSERT_FALSE(Errors().empty()) << "the user is told";
            EXPECT_NE(Errors()[0].find(corrupt.string()), std::string::npos) << Errors()[0];
            EXPECT_TRUE(FileText(corrupt) == c.bytes) << "the file is left as it was";
            if (form)
                form->Free();
            form = nullptr;
            ProcessAll();
        }
    }

    TEST_F(FileFaults, ACorruptedHostDatabaseIsAnErrorNotRebuiltOver)
    {
        Installation& inst = Installation::Get();
        const fs::path corrupt = inst.folder / "corrupt-demo.db";
        const struct {
            const char* name;
            std::string bytes;
        } cases[] = {
            { "garbage", Garbage() },
            { "cut short", HalfADemoDatabase(inst.folder) },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::ofstream(corrupt, std::ios::binary | std::ios::trunc) << c.bytes;
            HostOptions options = inst.Options();
            options.databasePath = corrupt.string();
            try {
                DispatchPtr made = CreateHostObject(options);
                // Opened: then its answers must fail rather than pass for data.
                Variant counter = made->Call("Com_Counter", {});
                Variant info = counter.ToDispatch()->Call("GetSysInfo", { Variant("DEMO") });
                ADD_FAILURE() << "a corrupted database answered " << info.Debug();
            } catch (const AutomationError& e) {
                EXPECT_EQ(
                    std::string(e.what()).rfind("The demo database " + corrupt.string(), 0), 0u)
                    << e.what();
                EXPECT_NE(std::string(e.what()).find("it is left as it is"), std::string::npos)
                    << e.what();
            }
            EXPECT_TRUE(FileText(corrupt) == c.bytes) << "the file is left as it was";
        }
    }

} // namespace
} // namespace zrv::test
