// The report window as a shell opens it: KVSR58C.so loaded by name, GetController, Open with the
// shell's context and the window shown (the application server inside the process, offscreen),
// against the reference of the same number and kinds of bare Qt widgets constructed and shown.
// The window's widgets are counted by class once; each is built bare as its nearest Qt class,
// under the bare copy of its parent, with its geometry. Widgets Qt makes inside a composite
// (scroll bars and viewports, a tab widget's bar and stack, a view's header) are made by the bare
// composite in turn, so they are not built twice.
//
// The first opening in a fresh process, and a fresh process from its start to the window shown,
// each in a child process of this program (the second against a child that shows the same bare
// widgets): the child reports its times when the window is up.
//
// And the window's memory: the resident size of the process (from /proc, after giving freed heap
// back to the system) before the module is loaded, with the window open, after closing it, and
// after ten more openings and closings.
#include "ModuleHostEnvironment.h"
#include "module/DLLBaseCtrller.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace zrv;

namespace {

void ProcessEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The shell's side: the environment (registry, databases, host object) and the module.
struct Shell {
    test::Environment environment;
    DispatchPtr host = environment.Host();
    void* library = nullptr;
    GetControllerFn getController = nullptr;
    std::string error;

    bool Load()
    {
        if (library)
            return true;
        library = ::dlopen("KVSR58C.so", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            error = ::dlerror();
            return false;
        }
        getController = reinterpret_cast<GetControllerFn>(::dlsym(library, "GetController"));
        if (!getController)
            error = "KVSR58C.so has no GetController";
        return getController != nullptr;
    }

    // GetController, Open and shown; null when any step fails.
    TDLLBaseController* Open()
    {
        TDLLBaseController* c = getController();
        if (!c)
            return nullptr;
        c->HostObject = Variant(host);
        Variant context = Variant::ArrayOf(
            { Variant("DS"), Variant("DEMO"), Variant("DEMO"), Variant(int64_t(0)), Variant() });
        if (c->Open(context) != 0) {
            delete c;
            return nullptr;
        }
        c->SetVisible(true);
        ProcessEvents();
        return c;
    }

    static void Close(TDLLBaseController* c)
    {
        c->CloseWindow();
        delete c;
        ProcessEvents();
    }
};

std::unique_ptr<Shell> theShell;

// Made at first use; the module stays loaded to the program's end, as a shell keeps its modules.
Shell& TheShell()
{
    if (!theShell)
        theShell = std::make_unique<Shell>();
    return *theShell;
}

// Bare Qt classes by name, most derived first where one inherits another.
using Factory = std::function<QWidget*(QWidget*)>;
const std::vector<std::pair<const char*, Factory>>& Factories()
{
    static const std::vector<std::pair<const char*, Factory>> table {
#define KV_BARE(cls)                                                                               \
    {                                                                                              \
#cls, [](QWidget * p) -> QWidget* { return new cls(p); }                                   \
    }
        KV_BARE(QTreeWidget),
        KV_BARE(QTreeView),
        KV_BARE(QTableWidget),
        KV_BARE(QTableView),
        KV_BARE(QListWidget),
        KV_BARE(QListView),
        KV_BARE(QPlainTextEdit),
        KV_BARE(QTextEdit),
        KV_BARE(QScrollArea),
        KV_BARE(QTabWidget),
        KV_BARE(QTabBar),
        KV_BARE(QStackedWidget),
        KV_BARE(QSpinBox),
        KV_BARE(QComboBox),
        KV_BARE(QLineEdit),
        KV_BARE(QCheckBox),
        KV_BARE(QRadioButton),
        KV_BARE(QPushButton),
        KV_BARE(QToolButton),
        KV_BARE(QScrollBar),
        KV_BARE(QGroupBox),
        KV_BARE(QLabel),
        KV_BARE(QFrame),
        KV_BARE(QWidget),
#undef KV_BARE
    };
    return table;
}

// The nearest class of the table in the widget's inheritance.
const char* BareClassOf(const QWidget* w)
{
    for (const QMetaObject* m = w->metaObject(); m; m = m->superClass())
        for (const auto& [name, make] : Factories())
            if (std::strcmp(m->className(), name) == 0)
                return name;
    return "QWidget";
}

// What a bare composite makes by itself: the frames Qt gives a scroll area's viewport and a tab
// widget's stack hold the window's own widgets, while scroll bars, headers, a tab widget's bar
// and the parts of combo and spin boxes are all the composite's.
enum class Inner { None, Itself, Whole };

Inner MadeByItsComposite(const QWidget* w)
{
    const QString name = w->objectName();
    if (name == QLatin1String("qt_scrollarea_viewport")
        || name == QLatin1String("qt_tabwidget_stackedwidget"))
        return Inner::Itself;
    if (name.startsWith(QLatin1String("qt_")))
        return Inner::Whole;
    const QWidget* parent = w->parentWidget();
    if ((qobject_cast<const QHeaderView*>(w) && qobject_cast<const QAbstractItemView*>(parent))
        || (qobject_cast<const QTabBar*>(w) && qobject_cast<const QTabWidget*>(parent))
        || qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent))
        return Inner::Whole;
    return Inner::None;
}

// The window's widgets as bare ones: class, the index of the parent in the list (-1 for the
// window itself) and the geometry.
struct BareWidget {
    const char* className;
    int parent;
    QRect geometry;
};

std::vector<BareWidget> Describe(QWidget* window)
{
    std::vector<BareWidget> out;
    std::function<void(QWidget*, int)> walk = [&](QWidget* w, int parent) {
        const Inner inner = w == window ? Inner::None : MadeByItsComposite(w);
        if (inner == Inner::Whole)
            return;
        int here = parent;
        if (inner == Inner::None) {
            out.push_back({ BareClassOf(w), parent, w->geometry() });
            here = static_cast<int>(out.size()) - 1;
        }
        for (QObject* child : w->children())
            if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
                walk(cw, here);
    };
    walk(window, -1);
    return out;
}

std::vector<BareWidget>& WindowWidgets()
{
    static std::vector<BareWidget> widgets;
    return widgets;
}

std::string Breakdown(const std::vector<BareWidget>& widgets)
{
    std::map<std::string, int> count;
    for (const auto& w : widgets)
        ++count[w.className];
    std::string text;
    for (const auto& [name, n] : count)
        text += (text.empty() ? "" : " ") + name + "x" + std::to_string(n);
    return text;
}

QWidget* BuildBare(const std::vector<BareWidget>& widgets)
{
    std::vector<QWidget*> made;
    made.reserve(widgets.size());
    for (const auto& w : widgets) {
        QWidget* parent = w.parent < 0 ? nullptr : made[static_cast<size_t>(w.parent)];
        QWidget* bare = nullptr;
        for (const auto& [name, make] : Factories())
            if (std::strcmp(name, w.className) == 0)
                bare = make(parent);
        bare->setGeometry(w.geometry);
        if (parent)
            bare->show();
        made.push_back(bare);
    }
    made.front()->show();
    return made.front();
}

// A field of /proc/self/status ("VmRSS", "RssAnon") in MiB, after giving freed heap back.
double StatusMiB(const std::string& field)
{
    ::malloc_trim(0);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0; // given in kB
    return 0;
}

double ResidentMiB() { return StatusMiB("VmRSS"); }

// Resident memory by what is mapped (/proc/self/smaps), in MiB: the program's own libraries
// (the module and the libraries beside the program), Qt's, the other shared libraries, fonts,
// the heap with the other private anonymous memory, shared memory (the window's backing
// store and pixmaps shared with the display), and the rest (stacks, data files).
std::map<std::string, double> ResidentByMapping()
{
    ::malloc_trim(0);
    std::map<std::string, double> kinds { { "own", 0 }, { "qt", 0 }, { "libs", 0 }, { "fonts", 0 },
        { "heap", 0 }, { "shm", 0 }, { "other", 0 } };
    std::string ownFolder;
    {
        char path[4096] = {};
        const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
        ownFolder = std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
        ownFolder = ownFolder.substr(0, ownFolder.rfind('/') + 1);
    }
    std::ifstream smaps("/proc/self/smaps");
    std::string kind = "other";
    for (std::string line; std::getline(smaps, line);) {
        if (line.rfind("Rss:", 0) == 0) {
            kinds[kind] += std::stod(line.substr(4)) / 1024.0; // given in kB
            continue;
        }
        // A mapping's first line: address range, permissions, offset, device, inode, path.
        if (line.empty() || !std::isxdigit(static_cast<unsigned char>(line[0]))
            || line.find('-') > 16 || line.find(':') < line.find(' '))
            continue;
        size_t at = 0;
        for (int field = 0; field < 5 && at != std::string::npos; ++field)
            at = line.find_first_not_of(' ', line.find(' ', at));
        const std::string path = at == std::string::npos ? "" : line.substr(at);
        const bool library = path.find(".so") != std::string::npos;
        if (path.empty() || path == "[heap]")
            kind = "heap";
        else if (path.rfind("/memfd:", 0) == 0 || path.rfind("/dev/shm/", 0) == 0
            || path.find("SYSV") != std::string::npos)
            kind = "shm";
        else if (path.find("/fonts/") != std::string::npos || path.ends_with(".ttf")
            || path.ends_with(".ttc") || path.ends_with(".otf"))
            kind = "fonts";
        else if (library && !ownFolder.empty() && path.rfind(ownFolder, 0) == 0)
            kind = "own";
        else if (library && path.find("libQt6") != std::string::npos)
            kind = "qt";
        else if (library)
            kind = "libs";
        else
            kind = "other";
    }
    return kinds;
}

// First in the program, so that the module is not yet loaded: what one open window adds to a
// shell that shows its own window (the module's load included), and whether more rounds of
// opening and closing leave anything behind. Qt's styles keep drawn pieces in the application's
// pixmap cache (bounded, 10 MiB by default), and every new window's palette makes new entries:
// the growth is given as it is, and once more with that cache emptied before both readings.
// Resident sizes include the pages of shared libraries and fonts the window reads in (Qt's
// widget code a busier shell would have touched already); the private part is given apart.
void BM_ReportWindowMemory(benchmark::State& state)
{
    Shell& shell = TheShell();
    auto rounds = [&shell](int n) {
        for (int i = 0; i < n; ++i) {
            TDLLBaseController* c = shell.Open();
            if (!c)
                return false;
            Shell::Close(c);
        }
        return true;
    };
    for (auto _ : state) {
        QLabel own(QString::fromUtf8("采购管理 · 进货单 · 退货单 · 供应商"));
        own.resize(640, 480);
        own.show();
        ProcessEvents();
        const double before = ResidentMiB(), beforeAnon = StatusMiB("RssAnon");
        const auto beforeByMapping = ResidentByMapping();
        if (!shell.Load()) {
            state.SkipWithError(shell.error.c_str());
            return;
        }
        TDLLBaseController* c = shell.Open();
        if (!c) {
            state.SkipWithError("the window did not open");
            return;
        }
        const double open = ResidentMiB(), openAnon = StatusMiB("RssAnon");
        for (const auto& [kind, mib] : ResidentByMapping())
            state.counters["added_" + kind + "_mib"] = mib - beforeByMapping.at(kind);
        Shell::Close(c);
        const double closed = ResidentMiB();
        if (!rounds(10)) {
            state.SkipWithError("the window did not open again");
            return;
        }
        const double after = ResidentMiB();
        QPixmapCache::clear();
        const double cleared = ResidentMiB();
        if (!rounds(10)) {
            state.SkipWithError("the window did not open again");
            return;
        }
        QPixmapCache::clear();
        const double clearedAfter = ResidentMiB();
        state.counters["rss_before_mib"] = before;
        state.counters["rss_open_mib"] = open;
        state.counters["added_mib"] = open - before;
        // Private memory only; the rest is pages of shared libraries and fonts read in.
        state.counters["added_anon_mib"] = openAnon - beforeAnon;
        state.counters["rss_closed_mib"] = closed;
        state.counters["growth_after_10_mib"] = after - closed;
        state.counters["growth_after_10_without_pixmap_cache_mib"] = clearedAfter - cleared;
    }
}
BENCHMARK(BM_ReportWindowMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

void BM_OpenReportWindow(benchmark::State& state)
{
    Shell& shell = TheShell();
    if (!shell.Load()) {
        state.SkipWithError(shell.error.c_str());
        return;
    }
    for (auto _ : state) {
        TDLLBaseController* c = shell.Open();
        state.PauseTiming();
        if (!c) {
            state.SkipWithError("the window did not open");
            state.ResumeTiming();
            break;
        }
        if (WindowWidgets().empty())
            if (QWidget* w = QWidget::find(static_cast<WId>(c->GetHandle())))
                WindowWidgets() = Describe(w);
        Shell::Close(c);
        state.ResumeTiming();
    }
    state.counters["widgets"] = static_cast<double>(WindowWidgets().size());
    state.SetLabel(Breakdown(WindowWidgets()));
}
BENCHMARK(BM_OpenReportWindow)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Runs after the window's benchmark, which counted the widgets.
void BM_BareWidgetsReference(benchmark::State& state)
{
    const auto& widgets = WindowWidgets();
    if (widgets.empty()) {
        state.SkipWithError("the window's widgets were not counted");
        return;
    }
    for (auto _ : state) {
        QWidget* top = BuildBare(widgets);
        ProcessEvents();
        state.PauseTiming();
        delete top;
        ProcessEvents();
        state.ResumeTiming();
    }
    state.counters["widgets"] = static_cast<double>(widgets.size());
}
BENCHMARK(BM_BareWidgetsReference)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// --- fresh processes --------------------------------------------------------------------------

extern "C" char** environ;

double CpuMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double SinceMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// What a child says when its window is up: the wall and CPU milliseconds it counts as its own
// (the first opening: from before the module's load; a start: all but the test environment's
// set-up, which a real shell does not have).
struct ChildTimes {
    double wallMs = 0, cpuMs = 0;
};

// Runs this program again as `mode` (KV_WINDOW_CHILD); false when the child failed.
bool RunChild(const std::string& mode, ChildTimes& times, double& spawnToShownMs)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "KV_WINDOW_CHILD=", 16) != 0)
            env.emplace_back(*e);
    env.push_back("KV_WINDOW_CHILD=" + mode);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char self[] = "/proc/self/exe";
    char* argv[] = { self, nullptr };
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int rc = ::posix_spawn(&pid, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return false;
    }
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    spawnToShownMs = SinceMs(start);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::istringstream in(line);
    std::string word;
    in >> word >> times.wallMs >> times.cpuMs;
    return word == "shown" && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string BareListFile()
{
    return (std::filesystem::temp_directory_path()
        / ("kv-bare-widgets-" + std::to_string(::getpid()) + ".txt"))
        .string();
}

void ReportChild(benchmark::State& state, const std::vector<ChildTimes>& runs,
    const std::vector<double>& spawned)
{
    double cpu = 0, wall = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        cpu += runs[i].cpuMs;
        wall += spawned[i];
    }
    const double n = runs.empty() ? 1 : static_cast<double>(runs.size());
    state.counters["child_cpu_ms"] = cpu / n;
    state.counters["spawn_to_shown_ms"] = wall / n;
}

// The first opening in a fresh shell: the shell's process and its own window are up, the module
// is not loaded yet.
void BM_FirstOpenInFreshShell(benchmark::State& state)
{
    std::vector<ChildTimes> runs;
    std::vector<double> spawned;
    for (auto _ : state) {
        ChildTimes t;
        double s = 0;
        if (!RunChild("first-open", t, s)) {
            state.SkipWithError("the child did not show the window");
            return;
        }
        state.SetIterationTime(t.wallMs / 1e3);
        runs.push_back(t);
        spawned.push_back(s);
    }
    ReportChild(state, runs, spawned);
}
BENCHMARK(BM_FirstOpenInFreshShell)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// A process from its start to the window shown, and a minimal one that shows the window's
// widgets bare (their list from the warm benchmark, which runs before).
void StartToShown(benchmark::State& state, const std::string& mode)
{
    std::vector<ChildTimes> runs;
    std::vector<double> spawned;
    for (auto _ : state) {
        ChildTimes t;
        double s = 0;
        if (!RunChild(mode, t, s)) {
            state.SkipWithError("the child did not show its window");
            return;
        }
        state.SetIterationTime(t.wallMs / 1e3);
        runs.push_back(t);
        spawned.push_back(s);
    }
    ReportChild(state, runs, spawned);
}

void BM_StartToWindowShown(benchmark::State& state) { StartToShown(state, "start"); }
BENCHMARK(BM_StartToWindowShown)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_StartToBareWidgetsShown(benchmark::State& state)
{
    const auto& widgets = WindowWidgets();
    if (widgets.empty()) {
        state.SkipWithError("the window's widgets were not counted");
        return;
    }
    {
        std::ofstream list(BareListFile());
        for (const auto& w : widgets)
            list << w.className << ' ' << w.parent << ' ' << w.geometry.x() << ' ' << w.geometry.y()
                 << ' ' << w.geometry.width() << ' ' << w.geometry.height() << '\n';
    }
    StartToShown(state, "bare:" + BareListFile());
    std::filesystem::remove(BareListFile());
}
BENCHMARK(BM_StartToBareWidgetsShown)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The child's side. Times from the process's start come from the kernel's start time of the
// process (in clock ticks since boot), against the boot clock.
double MsSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis start with the third; the start time
    // is the twenty-second.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field;
    const double startMs = std::stod(field) * 1e3 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6 - startMs;
}

const char* BareClassName(const std::string& name)
{
    for (const auto& [cls, make] : Factories())
        if (name == cls)
            return cls;
    return "QWidget";
}

int RunAsChild(int argc, char** argv, const std::string& mode)
{
    if (mode.rfind("bare:", 0) == 0) {
        QApplication app(argc, argv);
        std::vector<BareWidget> widgets;
        std::ifstream list(mode.substr(5));
        std::string name;
        int parent, x, y, w, h;
        while (list >> name >> parent >> x >> y >> w >> h)
            widgets.push_back({ BareClassName(name), parent, QRect(x, y, w, h) });
        if (widgets.empty())
            return 1;
        QWidget* top = BuildBare(widgets);
        ProcessEvents();
        std::printf("shown %.3f %.3f\n", MsSinceProcessStart(), CpuMs());
        std::fflush(stdout);
        delete top;
        return 0;
    }
    QApplication app(argc, argv);
    // The test environment (registry, databases) is not counted: a shell has its installation
    // already.
    const double setUpWall = MsSinceProcessStart(), setUpCpu0 = CpuMs();
    auto shell = std::make_unique<Shell>();
    const double setUpCpu = CpuMs() - setUpCpu0;
    const double setUpMs = MsSinceProcessStart() - setUpWall;
    if (mode == "first-open") {
        QLabel own(QString::fromUtf8("采购管理"));
        own.resize(640, 480);
        own.show();
        ProcessEvents();
        const auto start = std::chrono::steady_clock::now();
        const double cpu0 = CpuMs();
        if (!shell->Load())
            return 1;
        TDLLBaseController* c = shell->Open();
        if (!c)
            return 1;
        std::printf("shown %.3f %.3f\n", SinceMs(start), CpuMs() - cpu0);
        std::fflush(stdout);
        Shell::Close(c);
    } else {
        if (!shell->Load())
            return 1;
        TDLLBaseController* c = shell->Open();
        if (!c)
            return 1;
        std::printf("shown %.3f %.3f\n", MsSinceProcessStart() - setUpMs, CpuMs() - setUpCpu);
        std::fflush(stdout);
        Shell::Close(c);
    }
    shell.reset();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (const char* mode = std::getenv("KV_WINDOW_CHILD"))
        return RunAsChild(argc, argv, mode);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theShell.reset();
    return 0;
}
