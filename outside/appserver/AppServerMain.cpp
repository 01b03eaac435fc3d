// zrv-appserver: the application server program. Serves "ReportCounterS.dmReportCounter" to
// socket connections until it receives SIGINT or SIGTERM, then closes every connection and exits.
#include "AppServerListener.h"
#include "JobServices.h"
#include "ReportCounterS.h"
#include "ReportStore.h"
#include "ReportStorePool.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace zrv;

namespace {

const char* const kUsage = R"(Usage: zrv-appserver [options]
  --address ADDR    address to listen on (default 127.0.0.1)
  --port N          port to listen on (default 5211)
  --db PATH         database file (default: $ZRV_APPSERVER_DB, else
                    ~/.local/share/zrv/appserver.db)
  --set NAME=VALUE  store a setting before serving: SQLType (integer answered to clients),
                    RequestFailure (when not empty, run requests are refused with this text),
                    ReportWorkers (reports run at once; default the number of cores),
                    ReportTimeLimit (seconds a report may take; default 1800),
                    ReportMemoryLimit (MiB of address space a report may take; default 2048)
  --rights USER:PROGRAMME:POWER[:BASELIMITED]
                    store the rights of a user for a program ("*" for any), for
                    example --rights "*:KVSR58:Y,Y,Y,YYYYYYNN"
  --max-connections N
                    serve at most N clients at once (default 256); more wait their turn
  --configure       store --set and --rights and exit without serving
  --quiet           do not log connections
  --library-folder DIR
                    look for the server libraries (<module>S.so) in DIR first (repeatable);
                    then the server profile's work folders and this program's folder
  --no-jobs         accept jobs without running them
Jobs: each report runs in a zrv-report-worker process from this program's folder; outputs are
the server library's, in the report folder ($ZRV_REPORT_DIR, else Report/ under
the registry's ServerPath or ClientPath, else ~/.local/share/zrv/reports); notifications to
the demo database ($ZRV_DEMO_DB, else "demo.db" beside the database), the Maildir $ZRV_MAILDIR
(else "Maildir" beside the database), and over SMTP when $ZRV_SMTP_URL or the setting SmtpUrl
names a server.
)";

std::vector<std::string> Split(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        parts.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

// Each connection takes a socket and its object a database connection (with its journal): raise
// the descriptor limit as far as allowed and keep the connection count within it.
int ConnectionsWithinDescriptorLimit(int wanted)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return wanted;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    // A client costs its socket; the database connections are shared (ReportStorePool), and the
    // reserve covers them, the job runner and the program's own files.
    const rlim_t perConnection = 1, reserve = 64 + 3 * ReportStorePool::kMaxConnections;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > reserve + perConnection * wanted)
        return wanted;
    return std::max(1, static_cast<int>((limit.rlim_cur - reserve) / perConnection));
}

void LogLine(const std::string& line)
{
    static std::mutex lock;
    const std::tm local = LocalNowTm();
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::lock_guard guard(lock);
    std::cerr << stamp << " zrv-appserver: " << line << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    std::string address = "127.0.0.1";
    int port = 5211;
    std::string database = ReportStore::DefaultPath();
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::vector<std::string>> rights;
    bool configureOnly = false;
    bool quiet = false;
    bool runJobs = true;
    std::vector<std::string> libraryFolders;
    int maxConnections = 256;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "zrv-appserver: " << arg << " needs a value\n" << kUsage;
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--address") {
            address = value();
        } else if (arg == "--port") {
            const std::string v = value();
            char* end = nullptr;
            const long p = std::strtol(v.c_str(), &end, 10);
            if (*end || p < 0 || p > 65535) {
                std::cerr << "zrv-appserver: invalid port " << v << "\n";
                return 2;
            }
            port = static_cast<int>(p);
        } else if (arg == "--db") {
            database = value();
        } else if (arg == "--set") {
            const std::string v = value();
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::cerr << "zrv-appserver: --set needs NAME=VALUE\n";
                return 2;
            }
            settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (arg == "--rights") {
            auto parts = Split(value(), ':');
            if (parts.size() < 3 || parts.size() > 4) {
                std::cerr << "zrv-appserver: --rights needs USER:PROGRAMME:POWER[:BASELIMITED]\n";
                return 2;
            }
            rights.push_back(parts);
        } else if (arg == "--max-connections") {
            const std::string v = value();
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (*end || n < 1 || n > 100000) {
                std::cerr << "zrv-appserver: invalid connection count " << v << "\n";
                return 2;
            }
            maxConnections = static_cast<int>(n);
        } else if (arg == "--configure") {
            configureOnly = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--library-folder") {
            libraryFolders.push_back(value());
        } else if (arg == "--no-jobs") {
            runJobs = false;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "zrv-appserver: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
    }

    try {
        ReportStore store(database);
        for (const auto& [name, v] : settings)
            store.SetSetting(name, v);
        for (const auto& r : rights)
            store.SetRights(
                r[0], UpperCase(r[1]), RightsRow { r[2], r.size() > 3 ? r[3] : std::string() });
    } catch (const StoreError& e) {
        std::cerr << "zrv-appserver: " << e.what() << "\n";
        return 1;
    }
    if (configureOnly)
        return 0;

    // Threads inherit this mask, so the signals reach only the sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    AppServerListener listener(
        [database](const std::string& progId) { return CreateServedObject(progId, database); });
    if (!quiet)
        listener.SetLog(LogLine);
    const int served = ConnectionsWithinDescriptorLimit(maxConnections);
    if (served < maxConnections)
        LogLine("the descriptor limit allows " + std::to_string(served) + " connections at once");
    listener.SetMaxConnections(served);
    try {
        listener.Start(address, port);
    } catch (const std::exception& e) {
        std::cerr << "zrv-appserver: " << e.what() << "\n";
        return 1;
    }
    LogLine("database " + database);

    std::unique_ptr<TJobRunner> runner;
    if (runJobs) {
        try {
            TJobRunnerOptions options = DefaultJobRunnerOptions(database);
            options.libraryFolders.insert(
                options.libraryFolders.begin(), libraryFolders.begin(), libraryFolders.end());
            options.log = LogLine;
            runner = std::make_unique<TJobRunner>(std::move(options));
            runner->Start();
            LogLine("running jobs; outputs in " + ReportOutputFolder());
        } catch (const std::exception& e) {
            LogLine(std::string("jobs are not run: ") + e.what());
        }
    }

    int signal = 0;
    sigwait(&stopSignals, &signal);
    LogLine(std::string("stopping on signal ") + strsignal(signal));
    listener.Stop();
    if (runner)
        runner->Stop();
    return 0;
}
