#pragma once
// A socket server in the test's own process whose log lines the test reads.

#include "AppServerListener.h"
#include "ReportCounterS.h"

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zrv::test {

struct LoggedServer {
    explicit LoggedServer(const std::string& database)
        : server(
            [database](const std::string& progId) { return CreateServedObject(progId, database); })
    {
        Capture();
    }
    // Objects that know their connection (its address and sign-in), as the server program's.
    struct WithCallers { };
    LoggedServer(const std::string& database, WithCallers)
        : server(AppServerListener::CallerFactory(
            [database](const std::string& progId, const std::shared_ptr<TConnectionCaller>& caller) {
                return CreateServedObject(progId, database, caller);
            }))
    {
        Capture();
    }
    void Capture()
    {
        server.SetLog([this](const std::string& line) {
            std::lock_guard guard(lock);
            lines.push_back(line);
        });
    }
    // Waits (bounded) for a log line containing `text`.
    bool Logged(const std::string& text)
    {
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard guard(lock);
                for (const auto& l : lines)
                    if (l.find(text) != std::string::npos)
                        return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::string Log()
    {
        std::lock_guard guard(lock);
        std::string all;
        for (const auto& l : lines)
            all += l + "\n";
        return all;
    }

    // The log outlives the server: its threads write to it until Stop has joined them.
    std::mutex lock;
    std::vector<std::string> lines;
    AppServerListener server;
};

} // namespace zrv::test
