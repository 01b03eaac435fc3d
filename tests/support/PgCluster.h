#pragma once
// A private PostgreSQL cluster for tests: its own data folder in a temporary folder, a server on
// 127.0.0.1 at a free port (its unix socket inside the folder, so that it meets no other server
// on the machine), databases made on demand, everything stopped and removed by the destructor.
//
// The programs (initdb, pg_ctl, postgres) are taken from one folder on PATH, else from the
// newest /usr/lib/postgresql/*/bin. initdb refuses to run as root: when the test runs as root
// the folder goes to the "postgres" system user and every command runs as that user through
// runuser (or setpriv). The commands and the server run in a pinned environment (the C locale,
// UTC), whatever the test program or the machine is set to.
//
// In a test, ZRV_SKIP_WITHOUT_POSTGRES() first: the test is skipped, with the reason, where no
// cluster can be made, or fails instead when ZRV_REQUIRE_POSTGRES=1 (scripts/test sets it, so
// that the PostgreSQL tests never go quietly unrun on a machine that was set up).

#include "support/Ports.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zrv::test {

class PgCluster {
public:
    // The superuser the cluster is made with; tests connect as this user without a password.
    static constexpr const char* kUser = "zrv";

    // Whether a cluster can be made here; `why` says what is missing when not.
    static bool Available(std::string& why)
    {
        if (Programs().empty()) {
            why = "PostgreSQL is not installed (no initdb, pg_ctl and postgres on PATH or in "
                  "/usr/lib/postgresql/*/bin; scripts/setup installs it)";
            return false;
        }
        if (::geteuid() == 0) {
            if (!::getpwnam("postgres")) {
                why = "running as root, and there is no \"postgres\" user to run the cluster as";
                return false;
            }
            if (RunAs().empty()) {
                why = "running as root, and neither runuser nor setpriv is found";
                return false;
            }
        }
        return true;
    }

    // Whether a missing PostgreSQL fails a test instead of skipping it.
    static bool Required()
    {
        const char* v = std::getenv("ZRV_REQUIRE_POSTGRES");
        return v && std::string(v) == "1";
    }

    // Makes and starts the cluster; raises std::runtime_error (with the programs' output) when
    // that fails.
    PgCluster()
        : owner_(::getpid())
    {
        std::string why;
        if (!Available(why))
            throw std::runtime_error(why);
        bin_ = Programs();
        folder_ = MakeFolder();
        try {
            Watch();
            Run({ bin_ + "/initdb", "-D", Data(), "-A", "trust", "-U", kUser, "-E", "UTF8",
                    "--locale=C", "-N" },
                "initdb");
            // The port is free when picked but may be taken before the server binds it: try
            // another one then.
            for (int attempt = 1;; ++attempt) {
                port_ = LoopbackPort();
                const std::string options = "-c listen_addresses=127.0.0.1 -p "
                    + std::to_string(port_) + " -c unix_socket_directories=" + folder_
                    + " -c fsync=off -c max_connections=300 -c shared_buffers=32MB";
                if (Try({ bin_ + "/pg_ctl", "-D", Data(), "-l", LogFile(), "-w", "-t", "60", "-o",
                            options, "start" })
                        .first
                    == 0)
                    break;
                if (attempt == 3)
                    throw std::runtime_error("the PostgreSQL server did not start:\n" + Log());
            }
        } catch (...) {
            Remove();
            throw;
        }
    }

    ~PgCluster()
    {
        // A forked child of the test that ends leaves the cluster to its parent.
        if (::getpid() != owner_)
            return;
        Try({ bin_ + "/pg_ctl", "-D", Data(), "-m", "immediate", "-w", "stop" });
        Remove();
    }

    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    int Port() const { return port_; }
    const std::string& Folder() const { return folder_; }

    // The server's log so far.
    std::string Log() const
    {
        std::ifstream in(LogFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Creates database `name` (letters, digits and "_", starting with a letter) and returns
    // its URL, postgresql://zrv@127.0.0.1:PORT/name.
    std::string CreateDatabase(const std::string& name)
    {
        const bool plain = !name.empty() && name.size() < 64 && std::isalpha(Byte(name[0]))
            && std::all_of(
                name.begin(), name.end(), [](char c) { return std::isalnum(Byte(c)) || c == '_'; });
        if (!plain)
            throw std::invalid_argument("not a plain database name: " + name);
        Execute("CREATE DATABASE \"" + name + "\"");
        return Url(name);
    }

    // The URL of database `name` of this cluster.
    std::string Url(const std::string& name) const
    {
        return std::string("postgresql://") + kUser + "@127.0.0.1:" + std::to_string(port_) + "/"
            + name;
    }

    // Runs one statement in the "postgres" database; raises std::runtime_error when it fails.
    void Execute(const std::string& sql) const
    {
        PGconn* conn = ::PQconnectdb(Url("postgres").c_str());
        std::string error;
        if (::PQstatus(conn) != CONNECTION_OK) {
            error = ::PQerrorMessage(conn);
        } else {
            PGresult* result = ::PQexec(conn, sql.c_str());
            if (::PQresultStatus(result) != PGRES_COMMAND_OK
                && ::PQresultStatus(result) != PGRES_TUPLES_OK)
                error = ::PQresultErrorMessage(result);
            ::PQclear(result);
        }
        ::PQfinish(conn);
        if (!error.empty())
            throw std::runtime_error(sql + ": " + error);
    }

    // The folder of initdb, pg_ctl and postgres; empty when there is none.
    static std::string Programs()
    {
        auto complete = [](const std::filesystem::path& folder) {
            for (const char* p : { "initdb", "pg_ctl", "postgres" })
                if (::access((folder / p).c_str(), X_OK) != 0)
                    return false;
            return true;
        };
        if (const char* path = std::getenv("PATH")) {
            std::stringstream folders(path);
            for (std::string folder; std::getline(folders, folder, ':');)
                if (!folder.empty() && complete(folder))
                    return folder;
        }
        // /usr/lib/postgresql/<major>/bin, the highest major first.
        std::vector<std::pair<long, std::string>> found;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
            const std::string version = e.path().filename().string();
            char* end = nullptr;
            const long major = std::strtol(version.c_str(), &end, 10);
            if (end != version.c_str() && complete(e.path() / "bin"))
                found.emplace_back(major, (e.path() / "bin").string());
        }
        if (found.empty())
            return {};
        return std::max_element(found.begin(), found.end())->second;
    }

private:
    static unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

    // The prefix that runs a command as the "postgres" user; empty when neither tool is found.
    static std::vector<std::string> RunAs()
    {
        for (const char* runuser : { "/usr/sbin/runuser", "/sbin/runuser" })
            if (::access(runuser, X_OK) == 0)
                return { runuser, "-u", "postgres", "--" };
        for (const char* setpriv : { "/usr/bin/setpriv", "/bin/setpriv" })
            if (::access(setpriv, X_OK) == 0)
                return { setpriv, "--reuid=postgres", "--regid=postgres", "--init-groups" };
        return {};
    }

    // A new folder the cluster's user owns. Under root it must be reachable by that user: the
    // temporary folder of the test program is private to root, so it lies in TMPDIR only when
    // every folder above is open to others, else in /tmp.
    static std::string MakeFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? tmp : "/tmp";
        const passwd* postgres = ::geteuid() == 0 ? ::getpwnam("postgres") : nullptr;
        if (postgres) {
            for (std::filesystem::path p = std::filesystem::absolute(base);; p = p.parent_path()) {
                struct stat st { };
                if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) {
                    base = "/tmp";
                    break;
                }
                if (p == p.root_path())
                    break;
            }
        }
        std::string pattern = base + "/zrv-pg-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a folder in " + base);
        if (postgres && ::chown(pattern.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
            std::filesystem::remove(pattern);
            throw std::runtime_error("cannot give " + pattern + " to the postgres user");
        }
        return pattern;
    }

    std::string Data() const { return folder_ + "/data"; }
    std::string LogFile() const { return folder_ + "/server.log"; }

    // Removes the folder, then lets the watcher go (it finds nothing left to do).
    void Remove()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        if (watch_ >= 0)
            ::close(watch_);
        watch_ = -1;
    }

    // Should this process end without its destructor (killed, at a test run's time limit), a
    // watcher stops the server and removes the folder: a shell outside this process's tree and
    // session, waiting for the end of a pipe that only this process holds open.
    void Watch()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> args { "/bin/sh", "-c",
            "f=$1; shift; (read _ <&3; \"$@\"; rm -rf \"$f\") </dev/null >/dev/null 2>&1 &", "sh",
            folder_ };
        for (const std::string& a :
            AsClusterUser({ bin_ + "/pg_ctl", "-D", Data(), "-m", "immediate", "-w", "stop" }))
            args.push_back(a);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], 3);
        posix_spawn_file_actions_addclosefrom_np(&actions, 4);
        posix_spawn_file_actions_addchdir_np(&actions, "/");
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        pid_t pid = -1;
        std::vector<std::string> env = Environment();
        if (::posix_spawn(&pid, args[0].c_str(), &actions, &attributes, Pointers(args).data(),
                Pointers(env).data())
            == 0)
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[0]);
        watch_ = ends[1];
    }

    // `args` run as the cluster's user: as the postgres user when this process is root.
    static std::vector<std::string> AsClusterUser(std::vector<std::string> args)
    {
        if (::geteuid() == 0) {
            std::vector<std::string> prefix = RunAs();
            args.insert(args.begin(), prefix.begin(), prefix.end());
        }
        return args;
    }

    // The pinned environment of every program the cluster runs.
    std::vector<std::string> Environment() const
    {
        return { "PATH=/usr/bin:/bin", "LC_ALL=C", "LANG=C", "TZ=UTC", "PGTZ=UTC",
            "HOME=" + folder_ };
    }

    static std::vector<char*> Pointers(std::vector<std::string>& texts)
    {
        std::vector<char*> pointers;
        for (std::string& t : texts)
            pointers.push_back(t.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    // Runs a program (as the cluster's user) in the pinned environment; its exit status (-1 when
    // it did not end by itself) and what it wrote.
    std::pair<int, std::string> Try(std::vector<std::string> args) const
    {
        args = AsClusterUser(std::move(args));
        std::vector<std::string> env = Environment();
        const std::vector<char*> argv = Pointers(args), envp = Pointers(env);

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return { -1, "pipe failed" };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Nothing else of the test's: the server would keep it open for as long as it runs.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        // Started in the cluster's folder: the postgres user may not enter the test's own.
        posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
        pid_t pid = -1;
        const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string output;
        if (rc == 0) {
            // The server started by pg_ctl writes to its log file, not to this pipe, so the pipe
            // ends with pg_ctl.
            char buf[4096];
            for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    break;
                output.append(buf, static_cast<size_t>(n));
            }
        }
        ::close(out[0]);
        if (rc != 0)
            return { -1, "cannot start " + args[0] };
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, output };
    }

    void Run(std::vector<std::string> args, const std::string& what) const
    {
        const auto [code, output] = Try(std::move(args));
        if (code != 0)
            throw std::runtime_error(what + " failed:\n" + output);
    }

    pid_t owner_;
    std::string bin_;
    std::string folder_;
    int port_ = 0;
    int watch_ = -1; // the end of the watcher's pipe
};

} // namespace zrv::test

// The first line of a test that needs a PostgreSQL cluster: skips the test (or, with
// ZRV_REQUIRE_POSTGRES=1, fails it) with the reason when no cluster can be made here.
#define ZRV_SKIP_WITHOUT_POSTGRES()                                                                \
    do {                                                                                           \
        std::string zrvPgWhy_;                                                                     \
        if (!::zrv::test::PgCluster::Available(zrvPgWhy_)) {                                       \
            if (::zrv::test::PgCluster::Required())                                                \
                FAIL() << zrvPgWhy_;                                                               \
            GTEST_SKIP() << zrvPgWhy_;                                                             \
        }                                                                                          \
    } while (false)
