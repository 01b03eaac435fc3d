/*
 * Creates the QApplication once, on the first call that finds none, and switches to offscreen
 * drawing when no platform or display is set.
 */
#include "platform/components/QtApplication.h"

#include <QApplication>
#include <cstdlib>

namespace zrv {

void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")
        && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "kvsr58";
    static char* argv[] = { name, nullptr };
    new QApplication(argc, argv);
}

} // namespace zrv
