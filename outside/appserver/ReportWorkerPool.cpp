/*
 * Runs each report in a child process of its own and turns how that child ended into a
 * TWorkerResult. Run limits how many children run at once with a counter guarded by a mutex and a
 * condition variable, then Spawn starts the worker with posix_spawn. Spawn wires a request pipe to
 * the child's standard input and a reply pipe to descriptor 3, then polls both pipes and a pidfd
 * until the reply ends and the child exits, or the deadline or the reply size cap is reached. The
 * encode and decode helpers fix the request and reply arrays that both processes use, and
 * FindServerLibrary resolves the library file the worker loads.
 */
#include "ReportWorkerPool.h"

#include "platform/Library.h"
#include "platform/SystemInfo.h"
#include "platform/VariantStream.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zrv {

namespace {

    // A reply larger than 1 MiB (1 << 20 bytes) makes Spawn kill the worker and report that the
    // reply was too long.
    constexpr size_t kMaxReplyBytes = 1u << 20;

    // A descriptor closed with its owner.
    class Fd {
    public:
        // Owns one descriptor so that each early return in Spawn closes the pipes. Close sets the
        // value to -1, so a later Close or the destructor does nothing, and Get returning -1 marks
        // the descriptor as gone for the poll loop.
        explicit Fd(int fd = -1)
            : fd_(fd)
        {
        }
        ~Fd() { Close(); }
        Fd(const Fd&) = delete;
        Fd& operator=(const Fd&) = delete;
        int Get() const { return fd_; }
        void Close()
        {
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = -1;
        }

    private:
        int fd_;
    };

    // For example, 9 gives "9（SIGKILL）". When sigabbrev_np knows no name for the number and
    // returns null, only the number is given.
    std::string SignalText(int signal)
    {
        const char* name = sigabbrev_np(signal);
        return std::to_string(signal) + (name ? std::string("（SIG") + name + "）" : "");
    }

    // Writes what the pipe takes now; false when the worker has closed its end. SIGPIPE is held
    // back for this thread: the worker's end of the pipe going away must not end the server.
    bool WriteSome(int fd, const std::string& bytes, size_t& done)
    {
        // `done` belongs to the caller and keeps the progress between polls, so each call writes
        // on from where the last one stopped.
        sigset_t pipeSignal, previous;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        bool ok = true;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // EAGAIN means the pipe is full for now, so the call still succeeds and the rest waits
            // for the next POLLOUT. Any other failure, such as EPIPE from a worker that has closed
            // its input, gives false.
            ok = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            if (!ok) {
                // Take the signal the failed write raised before the mask is put back.
                const timespec none {};
                // With a zero timeout, sigtimedwait returns at once when no SIGPIPE is pending, so
                // this loop only takes signals that are already queued.
                while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) { }
            }
            break;
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return ok;
    }

} // namespace

TReportWorkerPool::TReportWorkerPool(TReportWorkerLimits limits)
    : limits_(std::move(limits))
{
    // A maxWorkers of zero or less means one worker per core. hardware_concurrency may return 0,
    // so the value is raised to at least 1.
    maxWorkers_ = limits_.maxWorkers > 0
        ? limits_.maxWorkers
        : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    if (limits_.program.empty())
        limits_.program = ExecutableFolder() + "zrv-report-worker";
}

void TReportWorkerPool::SetStartObserver(std::function<void(pid_t)> observer)
{
    std::lock_guard guard(lock_);
    onStart_ = std::move(observer);
}

// If Spawn throws, for example when poll fails, the exception becomes an abnormal result. The
// counter is lowered and one waiter is woken on every path, so a failed run never keeps its place.
TWorkerResult TReportWorkerPool::Run(const TWorkerRun& run)
{
    {
        std::unique_lock guard(lock_);
        // The predicate is checked again under the lock after each wakeup, so a spurious wakeup
        // cannot let more than maxWorkers_ runs through.
        freed_.wait(guard, [this] { return running_ < maxWorkers_; });
        ++running_;
    }
    TWorkerResult result;
    try {
        result = Spawn(run);
    } catch (const std::exception& e) {
        result.abnormal = true;
        result.error = std::string("报表进程出错：") + e.what();
    }
    {
        std::lock_guard guard(lock_);
        --running_;
    }
    freed_.notify_one();
    return result;
}

// The result starts out abnormal, and only a reply that decodes after exit status 0 clears that
// flag.
TWorkerResult TReportWorkerPool::Spawn(const TWorkerRun& run)
{
    TWorkerResult result;
    result.abnormal = true;
    // The clock is read before the worker starts, so the worker's clock runs on from the moment
    // the request was made.
    const std::string request = EncodeRequest(run, ClockNow());

    int in[2], out[2];
    // O_CLOEXEC keeps these pipes out of children that other threads spawn at the same time. The
    // dup2 actions give the worker its own copies of the pipe ends without that flag.
    if (::pipe2(in, O_CLOEXEC) != 0) {
        result.error = std::string("无法建立报表进程的管道：") + std::strerror(errno);
        return result;
    }
    Fd inRead(in[0]), inWrite(in[1]);
    if (::pipe2(out, O_CLOEXEC) != 0) {
        result.error = std::string("无法建立报表进程的管道：") + std::strerror(errno);
        return result;
    }
    Fd outRead(out[0]), outWrite(out[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.Get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), kReplyDescriptor);
    // Every descriptor above 3 is closed in the child, so none of the server's other files or
    // sockets reach the worker.
    posix_spawn_file_actions_addclosefrom_np(&actions, kReplyDescriptor + 1);
    // The server holds its stop signals back in every thread; the worker starts with none held.
    // Signals the process ignores stay ignored, as across any exec.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    // A negative memory limit is sent as 0, which means no limit. The server's pid lets the worker
    // check that it is still this process's child.
    std::vector<std::string> args { limits_.program, "--memory-limit-mb",
        std::to_string(std::max(0, limits_.memoryLimitMB)), "--parent", std::to_string(getpid()) };
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc
        = posix_spawn(&pid, limits_.program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The server's copies of the child's pipe ends must be closed. While outWrite stays open the
    // reply pipe never reaches end of file, and while inRead stays open a write does not fail when
    // the worker has gone.
    inRead.Close();
    outWrite.Close();
    if (rc != 0) {
        result.error = "无法启动报表进程 " + limits_.program + "：" + std::strerror(rc);
        return result;
    }
    {
        // The observer is called with lock_ held, so it must not call SetStartObserver, which
        // takes the same lock.
        std::lock_guard guard(lock_);
        if (onStart_)
            onStart_(pid);
    }

    ::fcntl(inWrite.Get(), F_SETFL, O_NONBLOCK);
    ::fcntl(outRead.Get(), F_SETFL, O_NONBLOCK);
    // The pidfd becomes readable when the child exits. If pidfd_open fails, Get is -1 and the loop
    // ends on the end of the reply alone, and waitpid below waits for the exit.
    Fd exited(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::seconds(limits_.timeLimitSeconds);
    std::string reply;
    size_t written = 0;
    bool replyClosed = false, gone = false, timedOut = false, tooLong = false;
    // The loop runs until the reply pipe is closed and the child is known to have exited, or until
    // there is no pidfd to watch.
    while (!(replyClosed && (gone || exited.Get() < 0))) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd fds[3];
        nfds_t n = 0;
        // These are the positions of each descriptor in `fds`, or -1 when it is not polled. With
        // all three open, the reply is at 0, the exit at 1 and the request at 2. Once the request
        // is fully written, only the first two remain.
        const int replyAt = replyClosed ? -1 : static_cast<int>(n);
        if (!replyClosed)
            fds[n++] = { outRead.Get(), POLLIN, 0 };
        const int exitAt = gone || exited.Get() < 0 ? -1 : static_cast<int>(n);
        if (exitAt >= 0)
            fds[n++] = { exited.Get(), POLLIN, 0 };
        const int requestAt = inWrite.Get() < 0 ? -1 : static_cast<int>(n);
        if (requestAt >= 0)
            fds[n++] = { inWrite.Get(), POLLOUT, 0 };
        // The milliseconds left until the deadline are capped at INT_MAX to fit poll's timeout
        // argument.
        const int ready = ::poll(fds, n, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        // A timeout or an EINTR goes back to the top of the loop, where the deadline is checked
        // again.
        if (ready <= 0)
            continue;
        // The request pipe is closed once the request is fully written, which gives the worker end
        // of file, or once the worker has closed its end.
        if (requestAt >= 0 && fds[requestAt].revents) {
            if (!WriteSome(inWrite.Get(), request, written) || written == request.size())
                inWrite.Close();
        }
        // Reads until the pipe is empty (EAGAIN). End of file or a hard error marks the reply as
        // closed.
        if (replyAt >= 0 && fds[replyAt].revents) {
            char buffer[4096];
            for (;;) {
                const ssize_t got = ::read(outRead.Get(), buffer, sizeof buffer);
                if (got > 0) {
                    reply.append(buffer, static_cast<size_t>(got));
                    if (reply.size() > kMaxReplyBytes) {
                        tooLong = true;
                        replyClosed = true;
                        break;
                    }
                    continue;
                }
                if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
                    replyClosed = true;
                if (got < 0 && errno == EINTR)
                    continue;
                break;
            }
            if (tooLong)
                break;
        }
        if (exitAt >= 0 && fds[exitAt].revents)
            gone = true;
        // A worker that has ended and closed nothing it shares: take what is left of the reply.
        if (gone && !replyClosed) {
            // The descriptor is non-blocking, so these reads stop as soon as nothing more is
            // buffered.
            char buffer[4096];
            ssize_t got;
            while ((got = ::read(outRead.Get(), buffer, sizeof buffer)) > 0
                && reply.size() <= kMaxReplyBytes)
                reply.append(buffer, static_cast<size_t>(got));
            replyClosed = true;
        }
    }
    // The child is killed before waitpid, so the wait does not block for the rest of the worker's
    // run.
    if (timedOut || tooLong)
        ::kill(pid, SIGKILL);
    int status = 0;
    // Every path reaps the child, so no exited worker is left unreaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }

    if (timedOut) {
        result.error
            = "报表进程超过时间上限 " + std::to_string(limits_.timeLimitSeconds) + " 秒，已被终止";
        return result;
    }
    if (tooLong) {
        result.error = "报表进程的答复过长，已被终止";
        return result;
    }
    // Time-outs and over-long replies are handled first, because the SIGKILL sent above would
    // otherwise be reported as a signal.
    if (WIFSIGNALED(status)) {
        result.error = "报表进程被信号 " + SignalText(WTERMSIG(status)) + "终止";
        return result;
    }
    // The code is -1 when the child neither exited normally nor was killed by a signal.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Exit status 86 comes from the worker's new-handler or terminate handler after an allocation
    // failed.
    if (code == kOutOfMemoryExit) {
        result.error = "报表进程超出内存上限 " + std::to_string(limits_.memoryLimitMB) + " MiB";
        return result;
    }
    bool ok = false;
    std::string error;
    // A nonzero exit status and an unreadable reply are reported with the same message.
    if (code != 0 || !DecodeReply(reply, ok, error)) {
        result.error = "报表进程意外结束（退出码 " + std::to_string(code) + "），没有答复";
        return result;
    }
    result.abnormal = false;
    result.ok = ok;
    result.error = error;
    return result;
}

std::string TReportWorkerPool::EncodeRequest(const TWorkerRun& run, TClockTime now)
{
    std::vector<Variant> folders;
    for (const auto& f : run.libraryFolders)
        folders.push_back(Variant::Wide(f));
    // The clock travels as whole milliseconds since the epoch of TClockTime. DecodeRequest turns
    // these back into a time point with the same precision.
    const int64_t millis
        = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return EncodeValue(Variant::ArrayOf({ Variant::Wide(run.module),
        folders.empty() ? Variant::Array(0, -1) : Variant::ArrayOf(folders), Variant(millis),
        run.args }));
}

bool TReportWorkerPool::DecodeRequest(
    std::string_view bytes, TWorkerRun& run, TClockTime& now, std::string& error)
{
    try {
        const Variant v = DecodeValue(bytes);
        // Elements are indexed from LowBound because the array's bounds need not start at 0. Any
        // exception thrown while decoding becomes the error text instead of escaping.
        if (!v.IsArray() || v.Count() != 4 || !v[v.LowBound() + 1].IsArray()
            || !v[v.LowBound() + 3].IsArray()) {
            error = "报表进程收到的请求格式不对";
            return false;
        }
        run.module = v[v.LowBound()].ToString();
        run.libraryFolders.clear();
        for (const Variant& f : v[v.LowBound() + 1].Items())
            run.libraryFolders.push_back(f.ToString());
        now = TClockTime(std::chrono::milliseconds(v[v.LowBound() + 2].ToInt64()));
        run.args = v[v.LowBound() + 3];
        return true;
    } catch (const std::exception& e) {
        error = std::string("报表进程收到的请求无法读取：") + e.what();
        return false;
    }
}

std::string TReportWorkerPool::EncodeReply(bool ok, const std::string& error)
{
    return EncodeValue(Variant::ArrayOf({ Variant(ok), Variant::Wide(error) }));
}

// Returns false when the bytes are not a two-element array or cannot be decoded. A report that
// failed still decodes, with `ok` set to false.
bool TReportWorkerPool::DecodeReply(std::string_view bytes, bool& ok, std::string& error)
{
    try {
        const Variant v = DecodeValue(bytes);
        if (!v.IsArray() || v.Count() != 2)
            return false;
        ok = v[v.LowBound()].ToBool();
        error = v[v.LowBound() + 1].ToString();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The first folder that holds a suitable file wins. Folders that are empty, cannot be resolved or
// do not hold the file are skipped.
bool TReportWorkerPool::FindServerLibrary(const std::string& module,
    const std::vector<std::string>& folders, std::string& path, std::string& error)
{
    namespace fs = std::filesystem;
    // The program code names a library file: capitals, digits and "_" only, so that no request
    // can point the server at a library outside its folders.
    if (module.empty() || module.size() > 64
        || module.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos) {
        error = "程序代号 \"" + module + "\" 不能作为服务器组件的名称";
        return false;
    }
    const std::string fileName = Library::PlatformName(module + "S.dll");
    for (const auto& folder : folders) {
        std::error_code ec;
        if (folder.empty())
            continue;
        // canonical resolves symbolic links and "..", and sets ec when the path does not exist.
        const fs::path root = fs::canonical(folder, ec);
        if (ec)
            continue;
        const fs::path file = fs::canonical(root / fileName, ec);
        if (ec || !fs::is_regular_file(file, ec))
            continue;
        // A link inside the folder that leads out of it does not count.
        const auto rel = file.lexically_relative(root);
        // A file outside the folder gives a relative path that starts with "..". For example, with
        // the root /opt/lib and the file resolving to /srv/x/ABCS.so, rel is "../../srv/x/ABCS.so"
        // and the folder is skipped.
        if (rel.empty() || rel.begin()->string() == ".." || rel.is_absolute())
            continue;
        path = file.string();
        return true;
    }
    error = "服务器组件 " + fileName + " 不在设定的文件夹中";
    return false;
}

} // namespace zrv
