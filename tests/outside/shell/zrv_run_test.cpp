// zrv-run against an installation of its own: the host stand-in's demo database, the application
// server's store, the module's server library. Schemes are saved through the server's
// "InsertConTable", as the window saves them; the programs run as a cron job would run them.

#include "ReportStore.h"
#include "ServerProcess.h"
#include "SignInService.h"
#include "platform/Automation.h"
#include "platform/SystemInfo.h"
#include "platform/Variant.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace zrv::test {
namespace {

    namespace fs = std::filesystem;

    // Result of one child program. `exitCode` stays -1 when the program timed out or did not exit
    // normally.
    struct Finished {
        int exitCode = -1;
        std::string out;
        std::string err;
    };

    void Write(const fs::path& file, const std::string& text)
    {
        // The parent folders are created first because ofstream does not create them.
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // One installation for the suite: the registry names the client and server folders and the
    // application server's library; the server profile's work folder holds the server library
    // (a second server folder has an empty one).
    class ZrvRun : public ::testing::Test {
    protected:
        // Runs once before the suite's cases. It builds the installation under a temp folder named
        // by process id and points the ZRV_ variables at it. CreateObject in this process and the
        // child programs, which inherit the environment, then read the same registry, stores and
        // report folder.
        static void SetUpTestSuite()
        {
            static int argc = 1;
            static char name[] = "test_zrv_run";
            static char* argv[] = { name, nullptr };
            // A QCoreApplication is created only when none exists, so a second suite in the same
            // program does not build another.
            if (!QCoreApplication::instance())
                new QCoreApplication(argc, argv);
            // One per process: the cases may run side by side, each in a program of its own.
            root_ = fs::path(::testing::TempDir())
                / ("zrv_run_installation_" + std::to_string(::getpid()));
            // Removes whatever an earlier run with the same process id left behind.
            fs::remove_all(root_);
            Write(root_ / "client/OrvaneC.ini", "[CodePage]\nUICodePage=936\nDBCodePage=936\n");
            // ExecutableFolder() is joined to file names without a separator, so it ends in one;
            // the nolibrary path gets its '/' by hand to match. The server profile's work path is
            // the executable folder. The nolibrary profile's work path is an empty folder, which
            // the "no server library" case relies on.
            Write(
                root_ / "server/OrvaneS.ini", "[WorkDLLPath]\nPath1=" + ExecutableFolder() + "\n");
            fs::create_directories(root_ / "nolibrary/work");
            Write(root_ / "nolibrary/OrvaneS.ini",
                "[WorkDLLPath]\nPath1=" + (root_ / "nolibrary/work").string() + "/\n");
            Write(root_ / "registry.ini", Registry("server"));
            Write(root_ / "registry-nolibrary.ini", Registry("nolibrary"));
            // Overwrite is 1, so these values replace whatever the test machine set before.
            setenv("ZRV_REGISTRY_FILE", (root_ / "registry.ini").c_str(), 1);
            setenv("ZRV_APPSERVER_DB", (root_ / "appserver.db").c_str(), 1);
            setenv("ZRV_DEMO_DB", (root_ / "demo.db").c_str(), 1);
            setenv("ZRV_REPORT_DIR", (root_ / "Report").c_str(), 1);
        }
        static void TearDownTestSuite() { fs::remove_all(root_); }

        static std::string Registry(const std::string& serverFolder)
        {
            // The class section maps ReportCounterS.dmReportCounter to the library in the
            // executable folder. CreateObject finds it through this entry.
            return "[Software\\ZRV\\Orvane]\nClientPath=" + (root_ / "client").string()
                + "\nServerPath=" + (root_ / serverFolder).string()
                + "\nProfileType=0\n\n[Software\\Classes\\ReportCounterS.dmReportCounter]\n"
                  "Library="
                + ExecutableFolder() + "ReportCounterS.so\n";
        }

        // Saves a scheme of user DS for the report, as the window does.
        static void SaveScheme(
            const std::string& name, const std::string& fields, const std::string& values)
        {
            // Runs in this process through the registry set above, so the scheme lands in the same
            // appserver.db the children read. The values are separated by CRLF in the order of the
            // ';'-separated field names.
            DispatchPtr server = CreateObject("ReportCounterS.dmReportCounter");
            const Variant reply = server->Call("InsertConTable",
                { Variant::ArrayOf({ Variant::Wide(name), Variant::Wide("DS"),
                    Variant::Wide("20240506"), Variant::Wide("KVSR58"), Variant::Wide(fields),
                    Variant::Wide(values), true }) });
            // An empty reply counts as success; any other text fails with the scheme's name.
            ASSERT_EQ(reply.ToString(), "") << name;
        }

        // Starts a program from the executable folder without any display variables. `registry`
        // replaces ZRV_REGISTRY_FILE for this run only, and `extraEnv` adds or overrides
        // variables.
        static Finished Program(const std::string& program, const std::vector<std::string>& args,
            const std::string& registry = {},
            const std::vector<std::pair<std::string, std::string>>& extraEnv = {})
        {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            if (program == "zrv-run")
                env.remove("QT_QPA_PLATFORM"); // it sees to it itself
            if (!registry.empty())
                env.insert("ZRV_REGISTRY_FILE", QString::fromStdString(registry));
            for (const auto& [name, value] : extraEnv)
                env.insert(QString::fromStdString(name), QString::fromStdString(value));
            process.setProcessEnvironment(env);
            QStringList list;
            for (const std::string& a : args)
                list << QString::fromStdString(a);
            process.start(QString::fromStdString(ExecutableFolder() + program), list);
            Finished run;
            // Waits up to 120 s. On a timeout it kills the program and returns the default
            // Finished: exit code -1 and no output.
            if (!process.waitForFinished(120000)) {
                process.kill();
                process.waitForFinished();
                return run;
            }
            // A crash also gives -1, so no crash can pass as exit code 0.
            run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
            run.out = process.readAllStandardOutput().toStdString();
            run.err = process.readAllStandardError().toStdString();
            return run;
        }

        static Finished ZrvRunWith(const std::vector<std::string>& args,
            const std::string& registry = {},
            const std::vector<std::pair<std::string, std::string>>& extraEnv = {})
        {
            return Program("zrv-run", args, registry, extraEnv);
        }

        // The text of a PDF as pdftotext lays it out, line by line.
        static std::vector<std::string> PdfLines(const std::string& pdf)
        {
            // If pdftotext is absent or prints nothing, the list comes back empty and every text
            // check on it fails.
            QProcess process;
            process.start("pdftotext", { "-layout", QString::fromStdString(pdf), "-" });
            process.waitForFinished(60000);
            std::vector<std::string> lines;
            std::string line;
            // Splits on '\n' and keeps empty lines as empty strings. A last line without a newline
            // is still added.
            for (char c : process.readAllStandardOutput().toStdString()) {
                if (c != '\n') {
                    line += c;
                    continue;
                }
                lines.push_back(line);
                line.clear();
            }
            if (!line.empty())
                lines.push_back(line);
            return lines;
        }

        // Set in SetUpTestSuite; it is static so the static helpers can build paths from it.
        static fs::path root_;
    };

    fs::path ZrvRun::root_;

    // Two field names, each ending in ';'. The values saved with them come in the same order, so
    // "USD\r\n20240506\r\n" gives ed07 USD and edPrintDate 20240506.
    const char* const kFields = "ed07.text;edPrintDate.text;";

    // The report carries the scheme's conditions (the window's own report of a restored scheme
    // is compared line by line in the report form's tests).
    TEST_F(ZrvRun, TheDirectQueryOfASchemeWritesItsReport)
    {
        SaveScheme("美元", kFields, "USD\r\n20240506\r\n");
        const std::string pdf = (root_ / "out/美元.pdf").string();
        fs::create_directories(root_ / "out");
        const Finished run
            = ZrvRunWith({ "--user", "DS", "--scheme", "美元", "--query", "--pdf", pdf });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // A query with --pdf prints only this one line on stdout and nothing on stderr.
        EXPECT_EQ(run.out, "report written to " + pdf + "\n");
        const auto lines = PdfLines(pdf);
        auto has = [&lines](const std::string& part) {
            return std::any_of(lines.begin(), lines.end(),
                [&part](const std::string& l) { return l.find(part) != std::string::npos; });
        };
        // The date saved as 20240506 appears in the report as 2024/05/06.
        EXPECT_TRUE(has("打印日期：2024/05/06"));
        EXPECT_TRUE(has("币种：USD"));
    }

    TEST_F(ZrvRun, ConfirmingASchemeStoresItsJob)
    {
        SaveScheme("常用", kFields, "USD\r\n20240506\r\n");
        const Finished run = ZrvRunWith({ "--user", "DS", "--scheme", "常用", "--confirm" });
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::smatch found;
        // The job id is taken from stdout and looked up directly in the server's store.
        ASSERT_TRUE(std::regex_search(run.out, found, std::regex("job (\\S+) confirmed")))
            << run.out;
        const auto job = ReportStore((root_ / "appserver.db").string()).Job(found[1].str());
        ASSERT_TRUE(job) << found[1].str();
        EXPECT_EQ(job->creator, "DS");
        EXPECT_EQ(job->programme, "KVSR58");
    }

    // Each failure: its exit code and one line in the user's terms on stderr.
    TEST_F(ZrvRun, FailuresGiveTheirExitCodeAndOneLine)
    {
        // A scheme the window cannot read back: its currency choice is no number.
        SaveScheme("旧画面", "ed07.text;cbo05.itemindex;", "USD\r\nabc\r\n");
        SaveScheme("周报", kFields, "USD\r\n20240506\r\n");
        const std::string pdf = (root_ / "failed.pdf").string();
        // `refuseRequests` sets the store's RequestFailure setting, so the server refuses with
        // that text. `noLibrary` runs against the registry whose server folder has no library.
        struct Case {
            const char* what;
            std::vector<std::string> args;
            int exitCode;
            const char* says; // part of the line
            bool refuseRequests = false;
            bool noLibrary = false;
        };
        // Expected exit codes: 2 for a wrong command line, 3 for an unknown scheme, 4 for a scheme
        // that cannot be read back, 5 for a server refusal and 6 for a missing server library.
        const Case cases[] = {
            { "no such scheme", { "--scheme", "没有", "--confirm" }, 3, "没有" },
            { "unreadable scheme, query", { "--scheme", "旧画面", "--query", "--pdf", pdf }, 4,
                "cbo05" },
            { "unreadable scheme, confirm", { "--scheme", "旧画面", "--confirm" }, 4, "cbo05" },
            { "server refuses", { "--scheme", "周报", "--confirm" }, 5, "报表服务器维护中", true },
            { "server refuses the query", { "--scheme", "周报", "--query", "--pdf", pdf }, 5,
                "报表服务器维护中", true },
            { "no server library", { "--scheme", "周报", "--query", "--pdf", pdf }, 6, "KVSR58S",
                false, true },
            { "query without a file", { "--scheme", "周报", "--query" }, 2, "--pdf" },
            { "both actions", { "--scheme", "周报", "--query", "--confirm" }, 2, "" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Written before every case, so a refusal set by one case never carries into the next.
            ReportStore((root_ / "appserver.db").string())
                .SetSetting("RequestFailure", c.refuseRequests ? "报表服务器维护中" : "");
            std::vector<std::string> args { "--user", "DS" };
            args.insert(args.end(), c.args.begin(), c.args.end());
            // The file is removed first, so the final exists check sees only what this run wrote.
            fs::remove(pdf);
            const Finished run = ZrvRunWith(
                args, c.noLibrary ? (root_ / "registry-nolibrary.ini").string() : std::string());
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
            EXPECT_EQ(run.out, "");
            // rfind from position 0 tests for the prefix, so the line must start with the
            // program's name.
            ASSERT_EQ(run.err.rfind("zrv-run: ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            // Command-line errors (exit 2) may print more than one line. For the others, the only
            // newline must be the last character.
            if (c.exitCode != 2) {
                EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
            }
            EXPECT_FALSE(fs::exists(pdf));
        }
        // Clears the setting so later cases in this process are not refused.
        ReportStore((root_ / "appserver.db").string()).SetSetting("RequestFailure", "");
    }

    // Against the server program: zrv-run signs in with the demo installation's credentials, the
    // window presents the session's ticket and the job is stored for the user; a wrong password
    // stops it before the window opens.
    TEST_F(ZrvRun, SignsInWithTheServerProgramOfTheProfile)
    {
        const std::string database = (root_ / "appserver.db").string();
        {
            ReportStore store(database);
            // DS is added only when the store has no password hash for it yet. The store lasts
            // across cases within one process.
            if (!store.PasswordHash("DS"))
                TSignInService::AddUser(store, "DS", "secret-DS");
        }
        SaveScheme("远程", kFields, "USD\r\n20240506\r\n");
        // The server's port goes into the client profile, so zrv-run connects to this server
        // rather than using the library in-process.
        ServerProcess server(database, { "--no-jobs" });
        const fs::path profile = root_ / "client/OrvaneC.ini";
        const fs::path demo = root_ / "client/DemoSignIn.ini";
        Write(profile,
            "[CodePage]\nUICodePage=936\nDBCodePage=936\n[Server Information]\n"
            "ComputerName=localhost\nServerPort="
                + std::to_string(server.Port()) + "\n");
        Write(demo, "[SignIn]\nUser=DS\nPassword=secret-DS\n");
        const Finished run = ZrvRunWith({ "--user", "DS", "--scheme", "远程", "--confirm" });
        // Same run with ZRV_PASSWORD set to a wrong value. It is expected to stop with exit 5 and
        // the server's sign-in message.
        const Finished refused = ZrvRunWith({ "--user", "DS", "--scheme", "远程", "--confirm" }, {},
            { { "ZRV_PASSWORD", "wrong" } });
        // The profile and credentials are restored before any assertion. A failed ASSERT returns
        // early, and this way it cannot leave them behind for later cases.
        Write(profile, "[CodePage]\nUICodePage=936\nDBCodePage=936\n");
        fs::remove(demo);

        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::smatch found;
        ASSERT_TRUE(std::regex_search(run.out, found, std::regex("job (\\S+) confirmed")))
            << run.out;
        ASSERT_TRUE(ReportStore(database).Job(found[1].str()));
        EXPECT_EQ(ReportStore(database).Job(found[1].str())->creator, "DS");
        const auto trail = ReportStore(database).AuditTrail();
        // Only the audit trail shows that the window signed in with the ticket rather than with
        // the password.
        EXPECT_TRUE(std::any_of(trail.begin(), trail.end(), [](const AuditRow& r) {
            return r.user == "DS" && r.action == "signed in with a ticket";
        })) << "the window presented the ticket zrv-run signed in for";
        EXPECT_EQ(refused.exitCode, 5);
        EXPECT_NE(refused.err.find("cannot sign in as DS"), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("用户名或密码错误"), std::string::npos) << refused.err;
        EXPECT_TRUE(server.Stop());
    }

} // namespace
} // namespace zrv::test
