/*
 * Checks the web-service helpers: the timestamped temporary file name, the rule that a last
 * command-line argument of "T" or "t" asks for a trace pause, and the empty answer when the
 * library or its entry point is missing. The pause hook is checked in a spawned copy of this
 * program, because it only runs when the process's own last argument is "T". The child reports its
 * verdict through its exit status.
 */
#include "lib/WebService.h"
#include "support/ScopedEnvironment.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace zrv;

TEST(WebService, AnswerFileNameCarriesTheLocalTimeToTheMillisecond)
{
    struct Case {
        int year, month, day, hour, minute, second, msec;
        const char* expected;
    };
    const Case cases[] = {
        { 2024, 3, 5, 14, 7, 9, 45, "/tmp/x/~Tarvo_20240305140709045.tmp" },
        { 2024, 12, 31, 23, 59, 59, 999, "/tmp/x/~Tarvo_20241231235959999.tmp" },
        { 2001, 1, 1, 0, 0, 0, 0, "/tmp/x/~Tarvo_20010101000000000.tmp" },
    };
    for (const auto& c : cases) {
        std::tm local {};
        // std::tm counts years from 1900 and months from 0, so 2024-03-05 becomes tm_year 124 and
        // tm_mon 2.
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        // -1 lets mktime work out daylight saving itself, so the wall-clock time given is the one
        // the name should show.
        local.tm_isdst = -1;
        // mktime has whole-second resolution, so the milliseconds are added afterwards; 45 ms must
        // appear as the last three digits "045".
        auto when = std::chrono::system_clock::from_time_t(std::mktime(&local))
            + std::chrono::milliseconds(c.msec);
        EXPECT_EQ(TarvoTempFileName("/tmp/x/", when), c.expected);
    }
}

TEST(WebService, TracePauseOnlyForALastArgumentT)
{
    struct Case {
        std::vector<std::string> args;
        bool pause;
    };
    const Case cases[] = {
        { { "host", "T" }, true },
        { { "host", "-x", "t" }, true },
        { { "host" }, false },
        { { "T" }, false }, // the program itself is no argument
        { { "host", "T", "x" }, false },
        { { "host", "TT" }, false },
        { { "host", " T" }, false },
        { {}, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TracePauseRequested(c.args), c.pause) << ::testing::PrintToString(c.args);
    // The first element is this program's own path, which names the test binary.
    auto own = CommandLineArguments();
    ASSERT_FALSE(own.empty());
    EXPECT_NE(own.front().find("test_lib"), std::string::npos);
}

TEST(WebService, MissingLibraryOrEntryPointGivesAnEmptyAnswer)
{
    EXPECT_EQ(
        CallWebService("http://127.0.0.1:1/", "m", "<a/>", "NoSuchWebServiceLibrary.dll"), "");
    // A library that exists but does not export the entry point.
    EXPECT_EQ(CallWebService("http://127.0.0.1:1/", "m", "<a/>", "libm.so.6"), "");
}

// Runs only in the child that PauseHookRunsForTraceArgument starts with "T" as last argument.
TEST(WebService, DISABLED_PauseHookChild)
{
    // Without the variable the test skips, so running the disabled tests by hand does not exercise
    // it outside the spawned child.
    if (!std::getenv("KV_WEBSERVICE_PAUSE_CHILD"))
        GTEST_SKIP() << "runs only as the child of PauseHookRunsForTraceArgument";
    std::vector<std::string> messages;
    // The hook collects the messages instead of pausing, so the child runs without waiting for
    // anyone.
    SetWebServicePauseHook([&](const std::string& m) { messages.push_back(m); });
    EXPECT_EQ(
        CallWebService("http://127.0.0.1:1/", "m", "<a/>", "NoSuchWebServiceLibrary.dll"), "");
    SetWebServicePauseHook(nullptr);
    // The exit code tells the parent that the checks ran and passed.
    bool passed = messages.size() == 1
        && messages[0] == "跟踪测试中断!可在此时设置Dll之Modules。点\"OK\"继续。";
    // Leaving without the program's clean-up: its folder goes first.
    std::error_code ec;
    // std::_Exit skips destructors and exit handlers, so the test root folder is removed here or
    // it would be left behind.
    std::filesystem::remove_all(test::TestRootFolder(), ec);
    // 42 means every check passed; any other status, or a death by signal, fails the parent.
    std::_Exit(passed ? 42 : 1);
}

TEST(WebService, PauseHookRunsForTraceArgument)
{
    // Without "T" the hook is never called.
    bool called = false;
    SetWebServicePauseHook([&](const std::string&) { called = true; });
    // This process was not started with "T" as its last argument, so the call must not reach the
    // hook.
    CallWebService("http://127.0.0.1:1/", "m", "<a/>", "NoSuchWebServiceLibrary.dll");
    SetWebServicePauseHook(nullptr);
    EXPECT_FALSE(called);

    std::string self = CommandLineArguments().front();
    std::string filter = "--gtest_filter=WebService.DISABLED_PauseHookChild";
    std::string disabled = "--gtest_also_run_disabled_tests";
    // "T" comes last so that the child sees a trace pause request; posix_spawn needs the
    // null-terminated argv.
    char* argv[] = { self.data(), filter.data(), disabled.data(), const_cast<char*>("T"), nullptr };
    pid_t pid;
    int rc = 0;
    {
        // The variable is set only around the spawn, and the child takes environ as it stands at
        // that moment.
        test::TScopedEnv child("KV_WEBSERVICE_PAUSE_CHILD", "1");
        // /proc/self/exe starts this same binary, whatever the current directory is.
        rc = posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, environ);
    }
    ASSERT_EQ(rc, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WIFEXITED is false when the child was killed by a signal rather than exiting.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42) << "the child's checks failed or did not run";
}
