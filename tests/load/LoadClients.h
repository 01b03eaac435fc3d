#pragma once
// Clients that confirm against an application server as fast as it answers: each on a socket
// connection of its own, signed in as a user of its own ("L01", "L02", ...; one password for
// all), sending the same run request again and again between Go() and Stop(). Then the jobs
// they were given are checked against the store: each stored once, under its client.

#include "AppServerTestSupport.h"
#include "ReportStore.h"

#include "platform/SocketConnection.h"

#include <atomic>
#include <latch>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zrv::test {

// The user of client `c`: "L01", "L02", ...
inline std::string LoadUser(int c)
{
    const std::string n = std::to_string(c + 1);
    return "L" + std::string(n.size() < 2 ? 2 - n.size() : 0, '0') + n;
}

class LoadClients {
public:
    struct Result {
        std::vector<std::string> jobs; // the job ids answered, in order
        std::vector<std::string> errors; // failed calls, and why a client stopped
    };

    // Connects and signs in every client; returns once each is signed in or has failed.
    LoadClients(const std::string& address, int port, int clients, const std::string& password)
        : results_(static_cast<size_t>(clients))
        , ready_(clients)
    {
        for (int c = 0; c < clients; ++c)
            threads_.emplace_back([this, address, port, password, c] {
                Result& r = results_[static_cast<size_t>(c)];
                const std::string user = LoadUser(c);
                bool counted = false;
                try {
                    SocketConnection conn;
                    conn.SetAddress(address);
                    conn.SetPort(port);
                    conn.SetServerName("ReportCounterS.dmReportCounter");
                    conn.SetTimeouts({ 5000, 30000 });
                    conn.Open();
                    conn.AppServer()->Call(
                        "SignIn", { Variant::Wide(user), Variant::Wide(password) });
                    counted = true;
                    ready_.count_down();
                    go_.wait(false);
                    const Variant request = RunRequest(user);
                    while (!stop_) {
                        const std::string job
                            = conn.AppServer()->Call("Request", { request }).ToString();
                        if (job == "ERROR")
                            r.errors.push_back(
                                "ERROR: " + conn.AppServer()->Get("ErrorDescript").ToString());
                        else
                            r.jobs.push_back(job);
                    }
                } catch (const std::exception& e) {
                    r.errors.push_back(e.what());
                }
                if (!counted)
                    ready_.count_down();
            });
        ready_.wait();
    }
    ~LoadClients() { Stop(); }
    LoadClients(const LoadClients&) = delete;
    LoadClients& operator=(const LoadClients&) = delete;

    void Go()
    {
        go_ = true;
        go_.notify_all();
    }

    // Ends the clients' loops (each after its call in flight) and waits for them.
    void Stop()
    {
        stop_ = true;
        Go();
        for (std::thread& t : threads_)
            if (t.joinable())
                t.join();
    }

    // After Stop: what each client got.
    const std::vector<Result>& Results() const { return results_; }

    size_t Jobs() const
    {
        size_t n = 0;
        for (const Result& r : results_)
            n += r.jobs.size();
        return n;
    }

    // After Stop: what is wrong (empty when nothing): failed calls (the first few named), a job
    // answered twice, a job stored for none answered or answered but not stored, a job stored
    // under another user (one in `sample` read back; reading every job is slow), no job at all.
    std::vector<std::string> Check(const ReportStore* store, size_t sample = 50) const
    {
        std::vector<std::string> faults;
        size_t errors = 0;
        std::set<std::string> ids;
        std::map<std::string, std::string> owner;
        for (size_t c = 0; c < results_.size(); ++c) {
            const Result& r = results_[c];
            const std::string user = LoadUser(static_cast<int>(c));
            for (const std::string& e : r.errors)
                if (++errors <= 5)
                    faults.push_back("client " + user + ": " + e);
            for (const std::string& id : r.jobs) {
                if (!ids.insert(id).second)
                    faults.push_back("job " + id + " was answered twice");
                owner[id] = user;
            }
        }
        if (errors > 5)
            faults.push_back(std::to_string(errors) + " failed calls in all");
        if (ids.empty())
            faults.push_back("no job was accepted");
        if (!store)
            return faults;
        const std::vector<std::string> stored = store->JobIds();
        if (stored.size() != ids.size())
            faults.push_back(std::to_string(stored.size()) + " jobs stored for "
                + std::to_string(ids.size()) + " accepted");
        size_t checked = 0;
        for (const std::string& id : stored) {
            const auto it = owner.find(id);
            if (it == owner.end()) {
                faults.push_back("job " + id + " was stored but never answered");
                continue;
            }
            if (checked++ % sample == 0) {
                const auto job = store->Job(id);
                if (!job || job->creator != it->second)
                    faults.push_back("job " + id + " is not stored under " + it->second);
            }
        }
        return faults;
    }

private:
    std::vector<Result> results_;
    std::latch ready_; // a client counts down once signed in, or once failed
    std::vector<std::thread> threads_;
    std::atomic<bool> go_ { false }, stop_ { false };
};

} // namespace zrv::test
