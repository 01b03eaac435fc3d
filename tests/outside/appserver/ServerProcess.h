#pragma once
// The application server program (zrv-appserver from the test program's folder) as a child
// process: started on a store at a free port, its log read as it comes (so the server never
// waits on a full pipe), stopped with SIGTERM.

#include "platform/SystemInfo.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zrv::test {

class ServerProcess {
public:
    // On the store at `location`: a SQLite file, or a PostgreSQL URL (postgresql://...).
    // Raises std::runtime_error when the program does not start listening.
    ServerProcess(const std::string& location, const std::vector<std::string>& extra = {})
    {
        const std::string program = ExecutableFolder() + "zrv-appserver";
        std::vector<std::string> args { program, "--port", "0", "--store", location };
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        int errPipe[2];
        if (::pipe(errPipe) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, errPipe[0]);
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(errPipe[1]);
        errFd_ = errPipe[0];
        if (rc != 0) {
            ::close(errFd_);
            throw std::runtime_error("cannot start " + program);
        }
        // The program says where it listens: "... listening on 127.0.0.1:<port>".
        std::string log;
        while (!port_) {
            char buf[256];
            const ssize_t n = ::read(errFd_, buf, sizeof buf);
            if (n <= 0)
                break;
            log.append(buf, static_cast<size_t>(n));
            const size_t at = log.find("listening on 127.0.0.1:");
            const size_t eol = at == std::string::npos ? at : log.find('\n', at);
            if (eol != std::string::npos)
                port_ = std::stoi(log.substr(at + 23, eol - at - 23));
        }
        if (!port_) {
            Stop();
            throw std::runtime_error("the server did not start: " + log);
        }
        reader_ = std::thread([this, pending = log]() mutable {
            char buf[4096];
            for (;;) {
                size_t eol;
                while ((eol = pending.find('\n')) != std::string::npos) {
                    const std::lock_guard lock(mutex_);
                    lines_.push_back(pending.substr(0, eol));
                    pending.erase(0, eol + 1);
                }
                const ssize_t n = ::read(errFd_, buf, sizeof buf);
                if (n <= 0)
                    break;
                pending.append(buf, static_cast<size_t>(n));
            }
        });
    }
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }

    // Sends SIGTERM and waits; true when the program then ended by itself with status 0.
    bool Stop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = -1;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            stopped_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        if (reader_.joinable())
            reader_.join();
        if (errFd_ >= 0)
            ::close(errFd_);
        errFd_ = -1;
        return stopped_;
    }

    // The log lines read so far (all of them once stopped).
    std::vector<std::string> Lines()
    {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
    pid_t pid_ = -1;
    int port_ = 0;
    int errFd_ = -1;
    bool stopped_ = false;
};

} // namespace zrv::test
