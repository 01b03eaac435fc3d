#pragma once
// Report runs in worker processes. Every run of a module's server library is handed to a
// zrv-report-worker process of its own, so that a library that crashes, hangs or eats memory
// takes down only that run:
//   - at most `maxWorkers` workers at once; a run waits for a free place;
//   - a worker that has not answered within `timeLimitSeconds` is killed;
//   - a worker's address space is limited to `memoryLimitMB` (RLIMIT_AS, set by the worker on
//     itself before it loads anything);
//   - a worker dies with the process that started it (it does not outlive a killed server).
//
// The worker reads one request from its standard input and writes one reply to descriptor 3,
// each a stored value (EncodeValue, the socket protocol's Variant encoding):
//   request  [module code, [library folder, ...], clock (milliseconds since 1970), args]
//            args being the twelve-element array the controller's Run takes;
//   reply    [ok, error text].
// The worker runs the controller on its own main thread, beside its own graphical application
// object (offscreen), and takes the program clock of the process that sent the request.
//
// Only "<CODE>S.so" is loaded, CODE of capitals, digits and "_", and only from the given folders:
// the file's resolved path must lie inside the resolved folder.

#include "platform/Clock.h"
#include "platform/Variant.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace zrv {

struct TReportWorkerLimits {
    // The worker program; empty: zrv-report-worker in the folder of the running program.
    std::string program;
    int maxWorkers = 0; // 0: the number of cores
    int timeLimitSeconds = 1800;
    int memoryLimitMB = 2048; // 0: no limit
};

struct TWorkerRun {
    std::string module; // the program code, "KVSR58"
    std::vector<std::string> libraryFolders;
    Variant args; // the twelve elements
};

struct TWorkerResult {
    bool ok = false;
    // The worker did not answer: it could not start, was killed by a signal, ran past its time,
    // out of memory, or ended without a reply. `error` says which in words.
    bool abnormal = false;
    std::string error;
};

class TReportWorkerPool {
public:
    explicit TReportWorkerPool(TReportWorkerLimits limits);
    TReportWorkerPool(const TReportWorkerPool&) = delete;
    TReportWorkerPool& operator=(const TReportWorkerPool&) = delete;

    // Waits for a free place, runs the worker and waits for its end. Never raises.
    TWorkerResult Run(const TWorkerRun& run);

    int MaxWorkers() const { return maxWorkers_; }
    const TReportWorkerLimits& Limits() const { return limits_; }
    // Called with the process id of every worker as it starts (tests watch the workers).
    void SetStartObserver(std::function<void(pid_t)> observer);

    // The worker's side of the exchange.
    static std::string EncodeRequest(const TWorkerRun& run, TClockTime now);
    // False with `error` when the bytes are no request.
    static bool DecodeRequest(
        std::string_view bytes, TWorkerRun& run, TClockTime& now, std::string& error);
    static std::string EncodeReply(bool ok, const std::string& error);
    static bool DecodeReply(std::string_view bytes, bool& ok, std::string& error);
    // The path of "<module>S.so" inside one of the folders; false with `error` when the code is
    // no plain name or no folder holds the library.
    static bool FindServerLibrary(const std::string& module,
        const std::vector<std::string>& folders, std::string& path, std::string& error);

    // The worker's exit status when an allocation failed.
    static constexpr int kOutOfMemoryExit = 86;
    // Descriptor the worker writes its reply to.
    static constexpr int kReplyDescriptor = 3;

private:
    TWorkerResult Spawn(const TWorkerRun& run);

    TReportWorkerLimits limits_;
    int maxWorkers_ = 1;
    std::mutex lock_;
    std::condition_variable freed_;
    int running_ = 0;
    std::function<void(pid_t)> onStart_;
};

} // namespace zrv
