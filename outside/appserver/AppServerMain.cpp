// zrv-appserver: the application server program. Serves "ReportCounterS.dmReportCounter" to
// socket connections until it receives SIGINT or SIGTERM, then closes every connection and exits.
#include "AppServerListener.h"
#include "AuditTrail.h"
#include "JobServices.h"
#include "PasswordHash.h"
#include "ProgramAllowList.h"
#include "ReportCounterS.h"
#include "ReportStore.h"
#include "ReportStorePool.h"
#include "SignInService.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/SystemInfo.h"

#include <algorithm>
#include <chrono>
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

#include <arpa/inet.h>
#include <malloc.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

using namespace zrv;

namespace {

const char* const kUsage = R"(Usage: zrv-appserver [options]
  --address ADDR    address to listen on (default 127.0.0.1)
  --port N          port to listen on (default 5211)
  --store LOCATION  the server's database: a file (default: $ZRV_APPSERVER_DB, else
                    ~/.local/share/zrv/appserver.db), or a PostgreSQL database
                    postgresql://USER[:PASSWORD]@HOST[:PORT]/NAME that several servers
                    share (see docs/cluster.md); --db is the same
  --server-name NAME
                    the name the job history gives the runs of this server (default
                    HOST:PORT)
  --lease S         how long a run this server took stays its own without renewal; after
                    that, a server sharing the database takes it over (default 30)
  --set NAME=VALUE  store a setting before serving: SQLType (integer answered to clients),
                    RequestFailure (when not empty, run requests are refused with this text),
                    ReportWorkers (reports run at once; default the number of cores),
                    ReportTimeLimit (seconds a report may take; default 1800),
                    ReportMemoryLimit (MiB of address space a report may take; default 2048)
  --rights USER:PROGRAMME:POWER[:BASELIMITED]
                    store the rights of a user for a program ("*" for any), for
                    example --rights "DS:KVSR58:Y,Y,Y,YYYYYYNN"; without a row a user has
                    no rights
  --max-connections N
                    serve at most N clients at once (default 256); more wait their turn
  --idle-limit S    while the server is full, a client idle longer than S seconds may be
                    closed to make room for a waiting one (default 60)
  --frame-budget MIB
                    memory the frames of all clients may take at once while they arrive and
                    are served, in MiB (default 256); a frame that finds it spent waits
  --budget-wait S   how long such a frame waits before it is answered busy (default 10)
  --max-objects N   objects one connection may hold (default 64)
  --frame-time S    time a frame may take to arrive, and a client to take its answer
                    (default 30)
  --min-rate BYTES  bytes a second a frame must arrive at, on average, once it has been
                    arriving for 2 s (default 16384)
  --call-threads N  threads that run the served calls (default 8)
  --tls-cert FILE   the server's certificate (PEM, its chain after it): clients may then
                    connect with TLS (1.2 or later) on the same port
  --tls-key FILE    the certificate's private key (PEM, not encrypted; keep it readable by
                    this program's user only)
  --require-tls     refuse plain clients: each is answered that the server takes TLS
                    connections only (needs --tls-cert and --tls-key)
  --handshake-time S
                    time a client may take for its TLS handshake (default 10)
  --proxy-from ADDR the address of a TCP proxy in front of this server (repeatable): its
                    connections start with the PROXY line (HAProxy "send-proxy") and stand
                    for the client it names in the log, the audit trail and sign-in delays;
                    other addresses connect as ever
  --programs        list the program table (the modules whose libraries may run) and exit
  --allow-program CODE
                    add a module to the program table (repeatable; stored like --set)
  --forbid-program CODE
                    take a module off the program table (repeatable)
  --add-user NAME   add a user who may sign in; the password is asked for on the terminal
                    (without echo) or read as the first line of standard input
  --set-password NAME
                    give a user a new password (read the same way); the user's sessions end
  --configure       store --set, --rights and users and exit without serving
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

// The value of a numeric option within [low, high]; exits with the usage otherwise.
long long Number(const std::string& option, const std::string& text, long long low, long long high)
{
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end || n < low || n > high) {
        std::cerr << "zrv-appserver: " << option << " needs a number from " << low << " to " << high
                  << ", not " << text << "\n";
        std::exit(2);
    }
    return n;
}

// A password from the terminal without echo, or the first line of standard input when that is
// not a terminal. Never from the command line, where other users could read it.
std::string ReadPassword(const std::string& prompt)
{
    std::string password;
    if (::isatty(STDIN_FILENO)) {
        termios saved {};
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::cerr << prompt << std::flush;
        std::getline(std::cin, password);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
        std::string again;
        std::cerr << "Again: " << std::flush;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::getline(std::cin, again);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << "\n";
        if (again != password)
            throw SignInError("The two passwords differ");
    } else {
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
    }
    return password;
}

// Only the loopback interface is private to this computer ("localhost" resolves to it).
bool IsLoopbackAddress(const std::string& address)
{
    if (address == "localhost" || address == "::1")
        return true;
    in_addr a {};
    return ::inet_pton(AF_INET, address.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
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
    std::string serverName;
    int leaseSeconds = 30;
    std::vector<std::string> proxies;
    std::vector<std::string> libraryFolders;
    TListenerLimits limits;
    TListenerTls tls;
    std::vector<std::string> allowPrograms, forbidPrograms;
    bool listPrograms = false;
    std::string addUser, passwordUser;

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
        } else if (arg == "--db" || arg == "--store") {
            database = value();
        } else if (arg == "--proxy-from") {
            proxies.push_back(value());
        } else if (arg == "--server-name") {
            serverName = value();
        } else if (arg == "--lease") {
            const std::string v = value();
            char* end = nullptr;
            const long s = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || s < 3 || s > 86400) {
                std::cerr << "zrv-appserver: --lease takes 3 to 86400 seconds, not " << v << "\n";
                return 2;
            }
            leaseSeconds = static_cast<int>(s);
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
            limits.maxConnections = static_cast<int>(Number(arg, value(), 1, 100000));
        } else if (arg == "--idle-limit") {
            limits.idleLimit = std::chrono::seconds(Number(arg, value(), 0, 86400));
        } else if (arg == "--frame-budget") {
            limits.frameBudget = static_cast<size_t>(Number(arg, value(), 16, 1 << 20)) << 20;
        } else if (arg == "--budget-wait") {
            limits.budgetWait = std::chrono::seconds(Number(arg, value(), 0, 3600));
        } else if (arg == "--max-objects") {
            limits.maxObjects = static_cast<size_t>(Number(arg, value(), 1, 1000000));
        } else if (arg == "--frame-time") {
            limits.frameTime = std::chrono::seconds(Number(arg, value(), 1, 3600));
        } else if (arg == "--min-rate") {
            limits.minRate = static_cast<size_t>(Number(arg, value(), 0, 1 << 30));
        } else if (arg == "--call-threads") {
            limits.callThreads = static_cast<int>(Number(arg, value(), 1, 256));
        } else if (arg == "--tls-cert") {
            tls.certFile = value();
        } else if (arg == "--tls-key") {
            tls.keyFile = value();
        } else if (arg == "--require-tls") {
            tls.requireTls = true;
        } else if (arg == "--handshake-time") {
            limits.handshakeTime = std::chrono::seconds(Number(arg, value(), 1, 3600));
        } else if (arg == "--programs") {
            listPrograms = true;
        } else if (arg == "--allow-program") {
            allowPrograms.push_back(value());
        } else if (arg == "--forbid-program") {
            forbidPrograms.push_back(value());
        } else if (arg == "--add-user") {
            addUser = value();
        } else if (arg == "--set-password") {
            passwordUser = value();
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

    if (tls.certFile.empty() != tls.keyFile.empty() || (tls.requireTls && tls.certFile.empty())) {
        std::cerr << "zrv-appserver: TLS needs both --tls-cert and --tls-key"
                  << (tls.requireTls ? " (--require-tls takes them)" : "") << "\n";
        return 2;
    }

    try {
        ReportStore store(database);
        for (const auto& [name, v] : settings)
            store.SetSetting(name, v);
        for (const auto& r : rights)
            store.SetRights(
                r[0], UpperCase(r[1]), RightsRow { r[2], r.size() > 3 ? r[3] : std::string() });
        TProgramAllowList programs(database);
        for (const auto& code : allowPrograms)
            programs.Add(code);
        for (const auto& code : forbidPrograms)
            if (!programs.Remove(code))
                std::cerr << "zrv-appserver: " << code << " is not in the program table\n";
        if (!addUser.empty() && !passwordUser.empty()) {
            std::cerr << "zrv-appserver: give --add-user or --set-password, not both\n";
            return 2;
        }
        if (!addUser.empty() || !passwordUser.empty()) {
            const std::string& user = addUser.empty() ? passwordUser : addUser;
            if (auto problem = TSignInService::UserNameProblem(user); !problem.empty())
                throw SignInError(problem);
            std::string password = ReadPassword("Password for " + user + ": ");
            if (!addUser.empty())
                TSignInService::AddUser(store, user, password);
            else
                TSignInService::SetPassword(store, user, password);
            std::fill(password.begin(), password.end(), '\0');
            TAuditTrail::Record(
                store, user, "local", addUser.empty() ? "password changed" : "user added", user);
            std::cerr << "zrv-appserver: " << (addUser.empty() ? "new password for " : "added ")
                      << user << "\n";
            return 0;
        }
        if (listPrograms) {
            for (const auto& module : programs.Modules())
                std::cout << module << "\n";
            return 0;
        }
    } catch (const std::invalid_argument& e) {
        std::cerr << "zrv-appserver: " << e.what() << "\n";
        return 2;
    } catch (const SignInError& e) {
        std::cerr << "zrv-appserver: " << e.what() << "\n";
        return 2;
    } catch (const PasswordError& e) {
        std::cerr << "zrv-appserver: " << e.what() << "\n";
        return 1;
    } catch (const StoreError& e) {
        std::cerr << "zrv-appserver: " << e.what() << "\n";
        return 1;
    }
    if (configureOnly)
        return 0;

    // Blocks of 1 MiB and more (frames, their texts) get pages of their own that go back to the
    // system when freed, in whichever thread: the frame budget then bounds the resident memory,
    // not just the memory in use (glibc would otherwise raise this threshold after the first
    // large block and keep such blocks in its arenas).
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);

    // Threads inherit this mask, so the signals reach only the sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    AppServerListener listener(AppServerListener::CallerFactory(
        [database](const std::string& progId, const std::shared_ptr<TConnectionCaller>& caller) {
            return CreateServedObject(progId, database, caller);
        }));
    if (!quiet)
        listener.SetLog(LogLine);
    TAuditTrail::SetLog(LogLine);
    const int served = ConnectionsWithinDescriptorLimit(limits.maxConnections);
    if (served < limits.maxConnections)
        LogLine("the descriptor limit allows " + std::to_string(served) + " connections at once");
    limits.maxConnections = served;
    listener.SetLimits(limits);
    listener.SetTls(tls);
    try {
        listener.SetTrustedProxies(proxies);
        listener.Start(address, port);
    } catch (const std::exception& e) {
        std::cerr << "zrv-appserver: " << e.what() << "\n";
        return 1;
    }
    for (const std::string& proxy : proxies)
        LogLine("connections from " + proxy + " come through a proxy and name their client");
    if (listener.TlsEnabled())
        LogLine(std::string("TLS with the certificate ") + tls.certFile
            + (tls.requireTls ? "; plain clients are refused" : "; plain clients are served too"));
    else if (!IsLoopbackAddress(address))
        LogLine("warning: listening on "
            + (address.empty() ? std::string("every interface") : address)
            + " without TLS: requests, answers and reports cross the network unencrypted; start "
              "with --tls-cert, --tls-key and --require-tls");
    LogLine("database " + LocationForDisplay(database));

    std::unique_ptr<TJobRunner> runner;
    if (runJobs) {
        try {
            TJobRunnerOptions options = DefaultJobRunnerOptions(database);
            options.libraryFolders.insert(
                options.libraryFolders.begin(), libraryFolders.begin(), libraryFolders.end());
            options.log = LogLine;
            options.serverName = serverName.empty()
                ? ComputerName() + ":" + std::to_string(listener.Port())
                : serverName;
            options.leaseSeconds = leaseSeconds;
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
