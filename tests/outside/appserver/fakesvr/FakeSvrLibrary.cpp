// A stand-in for a module's server library ("KVSR58S") for the job runner's tests, built into a
// folder of its own so it never meets the real one. Driven by the environment, read at every run:
//   ZRV_FAKE_SVR_LOG      file that gets one line per run: the twelve elements, "|"-separated,
//                         the condition array written as its values' texts joined by ","
//   ZRV_FAKE_SVR_FAIL     when "*" or a text inside the job id: the run fails with "模拟失败"
//   ZRV_FAKE_SVR_SLEEP_MS the run takes this long; the log then also gets "begin|<job id>" when
//                         the run begins
//   ZRV_FAKE_SVR_CRASH    when "*" or a text inside the job id: the run ends the process with
//                         SIGSEGV
//   ZRV_FAKE_SVR_ALLOC_MB the run allocates (and touches) this many MiB
//   ZRV_REPORT_DIR        the report folder: a run leaves "<job id>/KVSR58<job id><J8>.pdf"
//                         there, as the real library does
#include "platform/SvrController.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string Flat(const zrv::Variant& v)
{
    if (!v.IsArray())
        return v.ToString();
    std::string text = "[";
    bool first = true;
    for (const zrv::Variant& item : v.Items()) {
        text += (first ? "" : ",") + Flat(item);
        first = false;
    }
    return text + "]";
}

class FakeController : public zrv::ISvrController {
public:
    int Version() const noexcept override { return zrv::kSvrControllerVersion; }
    std::string Release() noexcept override
    {
        std::string last = last_;
        delete this;
        return last;
    }
    bool Run(const zrv::Variant& args, std::string& error) noexcept override
    {
        try {
            std::string line;
            for (int i = args.LowBound(); i <= args.HighBound(); ++i)
                line += (i == args.LowBound() ? "" : "|") + Flat(args[i]);
            const std::string jobId = args[0].ToString();
            if (const int ms = std::atoi(Env("ZRV_FAKE_SVR_SLEEP_MS").c_str()); ms > 0) {
                if (const auto log = Env("ZRV_FAKE_SVR_LOG"); !log.empty())
                    std::ofstream(log, std::ios::app) << "begin|" << jobId << "\n";
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            }
            const auto crash = Env("ZRV_FAKE_SVR_CRASH");
            if (!crash.empty() && (crash == "*" || jobId.find(crash) != std::string::npos))
                std::raise(SIGSEGV);
            if (const long mb = std::atol(Env("ZRV_FAKE_SVR_ALLOC_MB").c_str()); mb > 0) {
                std::vector<std::unique_ptr<char[]>> blocks;
                for (long i = 0; i < mb; ++i) {
                    blocks.push_back(std::make_unique<char[]>(1 << 20));
                    std::memset(blocks.back().get(), 1, 1 << 20);
                }
            }
            if (const auto log = Env("ZRV_FAKE_SVR_LOG"); !log.empty())
                std::ofstream(log, std::ios::app) << line << "\n";
            const auto fail = Env("ZRV_FAKE_SVR_FAIL");
            if (!fail.empty() && (fail == "*" || jobId.find(fail) != std::string::npos)) {
                error = last_ = "模拟失败";
                return false;
            }
            if (const auto out = Env("ZRV_REPORT_DIR"); !out.empty()) {
                std::filesystem::create_directories(out + "/" + jobId);
                std::ofstream(out + "/" + jobId + "/KVSR58" + jobId + args[8].ToString() + ".pdf")
                    << "%PDF-1.4\n";
            }
            return true;
        } catch (...) {
            error = "fake library: unreadable arguments";
            return false;
        }
    }
    std::string last_;
};

} // namespace

extern "C" __attribute__((visibility("default"))) zrv::ISvrController* GetSvrController()
{
    return new (std::nothrow) FakeController();
}
