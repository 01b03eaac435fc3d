// zrv-report-worker: runs one report for the job runner (see ReportWorkerPool.h). Started by the
// runner only; reads its request from standard input and writes its reply to descriptor 3.
#include "ReportWorkerPool.h"

#include "platform/Clock.h"
#include "platform/Library.h"
#include "platform/SvrController.h"

#include <QGuiApplication>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace zrv;

namespace {

constexpr size_t kMaxRequestBytes = 64u << 20;

[[noreturn]] void OutOfMemory() { _exit(TReportWorkerPool::kOutOfMemoryExit); }

[[noreturn]] void Terminated()
{
    if (const auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            OutOfMemory();
        } catch (...) {
        }
    }
    std::abort();
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

[[noreturn]] void Answer(bool ok, const std::string& error)
{
    const bool sent
        = WriteAll(TReportWorkerPool::kReplyDescriptor, TReportWorkerPool::EncodeReply(ok, error));
    std::fflush(stdout);
    std::fflush(stderr);
    // No teardown: the report is written, and nothing left in the process matters.
    _exit(sent ? 0 : 1);
}

std::string RunReport(const TWorkerRun& run)
{
    std::string path, error;
    if (!TReportWorkerPool::FindServerLibrary(run.module, run.libraryFolders, path, error))
        return error;
    const std::string fileName = Library::PlatformName(run.module + "S.dll");
    std::string loadError;
    const auto library = Library::Load(path, &loadError);
    if (!library)
        return "无法载入服务器组件 " + fileName + "：" + loadError;
    const auto getController = library->Function<TGetSvrController>("GetSvrController");
    if (!getController)
        return fileName + " 没有输出 GetSvrController";
    ISvrController* controller = getController();
    if (!controller)
        return fileName + " 未能提供控制对象";
    std::string runError;
    const bool ok = controller->Run(run.args, runError);
    const std::string released = controller->Release();
    if (ok)
        return {};
    return !runError.empty() ? runError : !released.empty() ? released : "报表产生失败";
}

} // namespace

int main(int argc, char** argv)
{
    long memoryLimitMB = 0;
    long parent = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--memory-limit-mb") == 0)
            memoryLimitMB = std::strtol(argv[i + 1], nullptr, 10);
        else if (std::strcmp(argv[i], "--parent") == 0)
            parent = std::strtol(argv[i + 1], nullptr, 10);
    }
    if (parent <= 0 || ::fcntl(TReportWorkerPool::kReplyDescriptor, F_GETFD) < 0) {
        std::fprintf(stderr, "zrv-report-worker: started by the job runner only\n");
        return 2;
    }
    // The worker ends with the process that started it, also when that one is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != static_cast<pid_t>(parent))
        return 1;
    const rlimit noCore {};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (memoryLimitMB > 0) {
        const rlim_t bytes = static_cast<rlim_t>(memoryLimitMB) << 20;
        const rlimit memory { bytes, bytes };
        ::setrlimit(RLIMIT_AS, &memory);
    }
    std::set_new_handler(OutOfMemory);
    std::set_terminate(Terminated);

    std::string request;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        request.append(buffer, static_cast<size_t>(n));
        if (request.size() > kMaxRequestBytes)
            Answer(false, "报表进程收到的请求过长");
    }
    TWorkerRun run;
    TClockTime now {};
    std::string error;
    if (!TReportWorkerPool::DecodeRequest(request, run, now, error))
        Answer(false, error);
    // The runner's clock, running on from the moment it sent the request.
    SetClock(RunningClockFrom(now));

    // The library draws its pages with Qt: one graphical application object, on this thread,
    // without a display.
    std::array<char*, 4> qtArgs { argv[0], const_cast<char*>("-platform"),
        const_cast<char*>("offscreen"), nullptr };
    int qtArgc = 3;
    QGuiApplication application(qtArgc, qtArgs.data());
    error = RunReport(run);
    Answer(error.empty(), error);
}
