#include "support/TestEnvironment.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace zrv::test {

namespace {

    namespace fs = std::filesystem;

    struct TestEnvironment {
        TestEnvironment()
        {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            setenv("LC_ALL", "zh_CN.UTF-8", 1);
            setenv("LANG", "zh_CN.UTF-8", 1);
            // The installation's look: its font mapping and the style the shell uses.
            setenv("FONTCONFIG_FILE", KV_FONTCONFIG_FILE, 1);
            setenv("QT_STYLE_OVERRIDE", "Fusion", 1);
            // Beijing time, without daylight saving, and without needing the zone database.
            setenv("TZ", "CST-8", 1);
            tzset();
            // The test framework's temporary folder lives in the build tree, apart from the
            // test runs of other build trees on the same machine.
            std::error_code tmpError;
            fs::create_directories(KV_TEST_TMPDIR, tmpError);
            if (!tmpError)
                setenv("TEST_TMPDIR", KV_TEST_TMPDIR, 0);

            // A folder of the program's own: the system's temporary folder as it was, not
            // whatever a test sets TMPDIR to later.
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvtest-"
                + std::to_string(getpid()) + "-XXXXXX";
            if (char* made = mkdtemp(pattern.data()))
                root = made;
            else
                root = fs::temp_directory_path() / ("kvtest-" + std::to_string(getpid()));
            owner = getpid();
            home = root + "/home";
            working = root + "/work";
            registry = root + "/registry.ini";
            std::error_code ec;
            fs::create_directories(home, ec);
            fs::create_directories(working, ec);
            std::ofstream(registry).flush();

            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
            setenv("ZRV_REGISTRY_FILE", registry.c_str(), 1);
            // Databases, seeds and library folders a developer's shell may point elsewhere.
            for (const char* name : { "ZRV_APPSERVER_DB", "ZRV_DEMO_DB", "ZRV_DEMO_SEED",
                     "ZRV_LIBRARY_PATH", "ZRV_REPORT_DIR", "ZRV_MAILDIR", "ZRV_SMTP_URL" })
                unsetenv(name);
            // Language files are looked up in the working folder: this one holds none.
            fs::current_path(working, ec);

            SetClock(RunningClockFrom(PinnedStart()));
        }
        ~TestEnvironment()
        {
            // A forked child that ends leaves the folder to its parent.
            if (getpid() != owner || root.empty())
                return;
            std::error_code ec;
            fs::current_path(fs::temp_directory_path(ec), ec);
            fs::remove_all(root, ec);
        }
        std::string root, home, working, registry;
        pid_t owner = 0;
    };

    TestEnvironment& Environment()
    {
        static TestEnvironment environment;
        return environment;
    }

    // Pinned before main runs.
    [[maybe_unused]] const TestEnvironment& pinned = Environment();

} // namespace

const std::string& TestRootFolder() { return Environment().root; }
const std::string& TestHomeFolder() { return Environment().home; }
const std::string& TestWorkingFolder() { return Environment().working; }
const std::string& TestRegistryFile() { return Environment().registry; }

} // namespace zrv::test
