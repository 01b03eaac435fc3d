#pragma once
// HAProxy as a child process in front of servers on loopback, with the configuration of
// docs/haproxy.cfg: its "bind" line takes a socket this object already listens on (handed over as
// descriptor 3), so clients may connect at once, and its "server" lines name the given ports.
// The log goes to a file in the given folder; the destructor stops the proxy.

#include "support/Ports.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zrv::test {

class ProxyProcess {
public:
    // The haproxy program (PATH, else /usr/sbin); empty when it is not installed.
    static std::string Program()
    {
        if (const char* path = std::getenv("PATH")) {
            std::stringstream folders(path);
            for (std::string folder; std::getline(folders, folder, ':');)
                if (!folder.empty() && ::access((folder + "/haproxy").c_str(), X_OK) == 0)
                    return folder + "/haproxy";
        }
        return ::access("/usr/sbin/haproxy", X_OK) == 0 ? "/usr/sbin/haproxy" : "";
    }

    // `configuration` with the address of its "bind" lines replaced by `bind` and its "server"
    // lines by one line "server s<k> 127.0.0.1:<port>" for each port, where the first stood.
    static std::string Configuration(
        const std::string& configuration, const std::string& bind, const std::vector<int>& ports)
    {
        std::istringstream in(configuration);
        std::string out;
        bool serversDone = false;
        for (std::string line; std::getline(in, line);) {
            const size_t start = line.find_first_not_of(" \t");
            const std::string indent = line.substr(0, start == std::string::npos ? 0 : start);
            auto keyword = [&](const char* word) {
                const size_t n = std::char_traits<char>::length(word);
                return start != std::string::npos && line.compare(start, n, word) == 0
                    && line.size() > start + n
                    && (line[start + n] == ' ' || line[start + n] == '\t');
            };
            if (keyword("server")) {
                for (size_t k = 0; !serversDone && k < ports.size(); ++k)
                    out += indent + "server s" + std::to_string(k + 1)
                        + " 127.0.0.1:" + std::to_string(ports[k]) + "\n";
                serversDone = true;
                continue;
            }
            if (keyword("bind")) {
                // The address is the first word after "bind"; options may follow it.
                const size_t address = line.find_first_not_of(" \t", start + 4);
                const size_t end = line.find_first_of(" \t", address);
                line = line.substr(0, address) + bind
                    + (end == std::string::npos ? std::string() : line.substr(end));
            }
            out += line + "\n";
        }
        return out;
    }

    // Raises std::runtime_error when the configuration is refused or the proxy cannot start.
    ProxyProcess(const std::string& configurationFile, const std::string& folder,
        const std::vector<int>& ports)
    {
        const std::string program = Program();
        if (program.empty())
            throw std::runtime_error("haproxy is not installed");
        std::ifstream in(configurationFile);
        if (!in)
            throw std::runtime_error("cannot read " + configurationFile);
        std::stringstream text;
        text << in.rdbuf();
        const std::string config = folder + "/haproxy.cfg";
        std::ofstream(config) << Configuration(text.str(), "fd@3", ports);
        log_ = folder + "/haproxy.log";

        int fd = -1;
        port_ = LoopbackPort(true, &fd);
        // Clients that connect before the proxy accepts wait in this queue.
        ::listen(fd, 256);
        listener_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
        ::close(fd);

        if (Spawn({ program, "-c", "-q", "-f", config }) != 0)
            throw std::runtime_error("haproxy refused " + config + ":\n" + Log());
        pid_ = Start({ program, "-db", "-f", config });
        if (pid_ < 0)
            throw std::runtime_error("cannot start " + program);
    }
    ~ProxyProcess()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) { }
        }
        if (listener_ >= 0)
            ::close(listener_);
    }
    ProxyProcess(const ProxyProcess&) = delete;
    ProxyProcess& operator=(const ProxyProcess&) = delete;

    int Port() const { return port_; }

    // What the proxy wrote so far.
    std::string Log() const
    {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // Starts `args` with the listening socket as descriptor 3 and the log file as standard
    // output and error; the process id, or -1.
    pid_t Start(std::vector<std::string> args) const
    {
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(
            &actions, STDOUT_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_adddup2(&actions, listener_, 3);
        pid_t pid = -1;
        const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0 ? pid : -1;
    }

    // Runs `args` as Start does and waits; its exit status, or -1.
    int Spawn(std::vector<std::string> args) const
    {
        const pid_t pid = Start(std::move(args));
        int status = 0;
        if (pid < 0)
            return -1;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string log_;
    int listener_ = -1;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace zrv::test
