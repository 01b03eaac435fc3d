#pragma once
// The Qt application of a test or benchmark program. The module never makes one (the shell has
// it); a test program makes its own here, drawing offscreen when there is no display, starts
// the component model on it for the rest of the program and enters the standard classes (the
// layers above enter theirs in their own test support).

#include "platform/components/StandardClasses.h"
#include "platform/components/UiRuntime.h"

#include <QApplication>

#include <cstdlib>

namespace zrv {

inline void EnsureApplication()
{
    if (!QCoreApplication::instance()) {
        if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")
            && !std::getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "kvsr58";
        static char* argv[] = { name, nullptr };
        new QApplication(argc, argv);
    }
    static const bool started = UiRuntime::Start();
    static_cast<void>(started);
    RegisterStandardClasses();
}

} // namespace zrv
