// The program's clock, and the machine every test program is pinned to.

#include "platform/Clock.h"
#include "platform/MachineRegistry.h"
#include "platform/SystemInfo.h"
#include "support/ScopedEnvironment.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace zrv;
using namespace std::chrono_literals;

namespace {

TEST(Clock, ASetClockIsReadEverywhereUntilItIsPutBack)
{
    // Built from local time, which the test machine pins to TZ CST-8.
    const TClockTime noon = LocalClockTime(2001, 2, 3, 12, 0, 0);
    {
        // The scoped clock is installed for the block and the previous one is put back at its end.
        // Nested scopes stack, as the inner block shows.
        TScopedClock fixed(FixedClock(noon));
        EXPECT_EQ(ClockNow(), noon);
        const std::tm local = LocalNowTm();
        EXPECT_EQ(local.tm_year + 1900, 2001);
        EXPECT_EQ(local.tm_mon + 1, 2);
        EXPECT_EQ(local.tm_mday, 3);
        EXPECT_EQ(local.tm_hour, 12);
        // Automation dates: 2001-02-03 is day 36925 from 1899-12-30.
        EXPECT_DOUBLE_EQ(NowAsDate(), 36925.5);
        TClockTime seen {};
        // A read from another thread sees the same fixed time, so the clock is shared by the whole
        // process.
        std::thread([&seen] { seen = ClockNow(); }).join();
        EXPECT_EQ(seen, noon) << "one clock for every thread";
        {
            TScopedClock inner(FixedClock(noon + 1h));
            EXPECT_EQ(ClockNow(), noon + 1h);
        }
        EXPECT_EQ(ClockNow(), noon);
    }
    // The pinned machine date is not 2001-02-03, so the restored clock no longer reads noon.
    EXPECT_NE(ClockNow(), noon);
}

TEST(Clock, ARunningClockStartsWhereItIsToldAndRunsOn)
{
    const TClockTime start = LocalClockTime(2030, 1, 1);
    TScopedClock running(RunningClockFrom(start));
    const TClockTime first = ClockNow();
    // The first read lies within the hour after `start`, so the running clock begins at `start`
    // and not at the machine's time.
    EXPECT_GE(first, start);
    EXPECT_LT(first, start + 1h);
    TClockTime later = ClockNow();
    // Spins until the clock moves. The test hangs rather than passes if the clock never runs.
    while (later == first)
        later = ClockNow();
    EXPECT_GT(later, first);
}

TEST(Clock, SystemClockWhenNoneIsSet)
{
    // An empty source selects the system clock. SetClock returns the clock it replaced, here the
    // machine's pinned one, which is put back at the end.
    TClockSource pinned = SetClock({});
    const auto before = std::chrono::system_clock::now();
    const TClockTime now = ClockNow();
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::chrono::system_clock::now());
    SetClock(std::move(pinned));
}

TEST(TestMachine, IsPinnedBeforeTheTestsRun)
{
    // The day, in Beijing time.
    const std::tm today = LocalNowTm();
    EXPECT_EQ(today.tm_year + 1900, test::kPinnedYear);
    EXPECT_EQ(today.tm_mon + 1, test::kPinnedMonth);
    EXPECT_EQ(today.tm_mday, test::kPinnedDay);
    EXPECT_STREQ(std::getenv("TZ"), "CST-8");
    // CST-8 is UTC+8, so 08:00 local on 1970-01-01 is 0 seconds since the epoch.
    EXPECT_EQ(std::chrono::system_clock::to_time_t(LocalClockTime(1970, 1, 1, 8)), 0);

    // A home, a registry and a working folder of the program's own.
    namespace fs = std::filesystem;
    const std::string root = test::TestRootFolder();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(std::string(std::getenv("HOME")), test::TestHomeFolder());
    EXPECT_EQ(std::string(std::getenv("ZRV_REGISTRY_FILE")), test::TestRegistryFile());
    EXPECT_TRUE(fs::is_regular_file(test::TestRegistryFile()));
    // The registry file exists but holds no Orvane key, so tests start from an empty registry.
    EXPECT_FALSE(MachineRegistry::KeyExists("Software\\ZRV\\Orvane"));
    EXPECT_EQ(fs::current_path(), fs::path(test::TestWorkingFolder()));
    EXPECT_TRUE(fs::is_empty(test::TestWorkingFolder())) << "no language files lie about";
    for (const std::string& folder : { test::TestHomeFolder(), test::TestWorkingFolder() })
        EXPECT_EQ(folder.rfind(root, 0), 0u) << folder;
    EXPECT_EQ(std::getenv("ZRV_APPSERVER_DB"), nullptr);
}

TEST(TestMachine, ScopedChangesArePutBack)
{
    namespace fs = std::filesystem;
    const fs::path working = fs::current_path();
    {
        test::TScopedEnv user("USER", "alice");
        // nullopt unsets HOME, and the scope end restores the old value.
        test::TScopedEnv gone("HOME", std::nullopt);
        test::TScopedWorkingFolder folder(test::TestHomeFolder());
        EXPECT_STREQ(std::getenv("USER"), "alice");
        EXPECT_EQ(std::getenv("HOME"), nullptr);
        EXPECT_EQ(fs::current_path(), fs::path(test::TestHomeFolder()));
        // Set changes the value while the original is kept for restoring.
        user.Set("bob");
        EXPECT_STREQ(std::getenv("USER"), "bob");
    }
    EXPECT_EQ(std::string(std::getenv("HOME")), test::TestHomeFolder());
    // Leaving the block restores HOME and the working folder that were set before it.
    EXPECT_EQ(fs::current_path(), working);
}

} // namespace
