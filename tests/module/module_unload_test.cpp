// A shell's whole round with the module, three times in one process: load KVSR58C.so, open a
// window, end it, free the controller and unload the library. Each round ends three ways the
// shell meets: it closes the window itself, the user closes it (and the shell frees the controller
// while it is told), or it frees the controller with the window still open. After every round the
// library is really gone and the application is as it was: no module window, no event filter,
// the tooltip effect as before. The address range the library occupied is then reserved without
// access, so the next round loads it elsewhere and whatever still points into the old copy (a
// Qt type registered from it, a filter, a queued event) faults at once. Run under
// AddressSanitizer, this is the unload check.

#include "HostStandIn.h"
#include "ModuleHostEnvironment.h"
#include "module/DLLBaseCtrller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace zrv;

namespace {

void ProcessEvents()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    }
}

// Counts the events the application's filters let through to it: with the module's router gone,
// a key press to a plain widget arrives as before.
struct KeyCounter : QWidget {
    int presses = 0;
    void keyPressEvent(QKeyEvent*) override { ++presses; }
};

// The address range the mappings of a loaded file take (its lowest start, highest end).
std::pair<uintptr_t, uintptr_t> MappedRange(const std::string& fileName)
{
    std::ifstream maps("/proc/self/maps");
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.size() < fileName.size()
            || line.compare(line.size() - fileName.size(), fileName.size(), fileName) != 0)
            continue;
        std::istringstream in(line);
        uintptr_t start = 0, end = 0;
        char dash = 0;
        in >> std::hex >> start >> dash >> end;
        low = std::min(low, start);
        high = std::max(high, end);
    }
    return { low, high };
}

// Keeps a range mapped without access for the rest of the test.
struct Reservation {
    void* address = MAP_FAILED;
    size_t length = 0;
    Reservation(uintptr_t low, uintptr_t high)
        : length(high - low)
    {
        address = ::mmap(reinterpret_cast<void*>(low), length, PROT_NONE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    }
    ~Reservation()
    {
        if (address != MAP_FAILED)
            ::munmap(address, length);
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
};

enum class Ending { ShellCloses, UserCloses, ShellFreesOpenWindow };

const char* Name(Ending e)
{
    switch (e) {
    case Ending::ShellCloses:
        return "the shell closes the window";
    case Ending::UserCloses:
        return "the user closes the window";
    default:
        return "the shell frees the controller of an open window";
    }
}

TEST(ModuleUnload, LoadOpenCloseUnloadThreeTimes)
{
    test::Environment env;
    // An effect the module's windows turn off while they are there.
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, true);
    ASSERT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateTooltip));
    const auto windowsBefore = QApplication::topLevelWidgets().size();
    std::vector<std::unique_ptr<Reservation>> oldCopies;

    for (Ending ending :
        { Ending::ShellCloses, Ending::UserCloses, Ending::ShellFreesOpenWindow }) {
        SCOPED_TRACE(Name(ending));
        void* library = ::dlopen("KVSR58C.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << ::dlerror();
        auto getController = reinterpret_cast<GetControllerFn>(::dlsym(library, "GetController"));
        ASSERT_NE(getController, nullptr);

        TDLLBaseController* controller = getController();
        ASSERT_NE(controller, nullptr);
        std::vector<int32_t> events;
        bool freedInHandler = false;
        controller->HostObject = Variant(env.Host());
        controller->OnEvent = [&](int32_t code, TDLLBaseController* sender) {
            events.push_back(code);
            // As a shell does: done with the module when its window is gone.
            if (code == ceDestroyed && ending == Ending::UserCloses) {
                delete sender;
                freedInHandler = true;
            }
        };
        Variant context = Variant::ArrayOf(
            { Variant("DS"), Variant("DEMO"), Variant("DEMO"), Variant(int64_t(0)), Variant() });
        ASSERT_EQ(controller->Open(context), 0);
        controller->SetVisible(true);
        ProcessEvents();
        QPointer<QWidget> window = QWidget::find(static_cast<WId>(controller->GetHandle()));
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateTooltip));

        switch (ending) {
        case Ending::ShellCloses:
            controller->CloseWindow();
            EXPECT_TRUE(controller->IsClosed());
            delete controller;
            break;
        case Ending::UserCloses:
            window->close();
            ProcessEvents();
            EXPECT_TRUE(freedInHandler);
            break;
        case Ending::ShellFreesOpenWindow:
            delete controller;
            break;
        }
        EXPECT_EQ(events, (std::vector<int32_t> { ceCreated, ceShown, ceHidden, ceDestroyed }));
        EXPECT_TRUE(window.isNull());
        ProcessEvents();

        const auto [low, high] = MappedRange("/KVSR58C.so");
        ASSERT_LT(low, high);
        ASSERT_EQ(::dlclose(library), 0);
        EXPECT_EQ(::dlopen("KVSR58C.so", RTLD_NOW | RTLD_NOLOAD), nullptr)
            << "the library stays loaded";
        oldCopies.push_back(std::make_unique<Reservation>(low, high));
        EXPECT_NE(oldCopies.back()->address, MAP_FAILED) << "the old range is taken";
        EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateTooltip));
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);

        // Events still reach the program's own widgets, with no filter of the module left.
        KeyCounter own;
        own.show();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(&own, &press);
        EXPECT_EQ(own.presses, 1);
    }
}

} // namespace
