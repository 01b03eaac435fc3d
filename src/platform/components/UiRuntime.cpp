/*
 * Keeps a process-wide start count. The first successful Start records the two tooltip effect
 * settings and installs the widget router. The Stop that brings the count back to zero uninstalls
 * the router, restores those settings if a QApplication remains, and releases the dialog presenter
 * and the application objects.
 */
#include "platform/components/UiRuntime.h"

#include "platform/components/Application.h"
#include "platform/components/Dialogs.h"
#include "platform/components/WidgetRouter.h"

#include <QApplication>

namespace zrv::UiRuntime {

namespace {

    struct State {
        int starts = 0;
        // The application's settings as they were before the components changed them.
        bool animateTooltip = false;
        bool fadeTooltip = false;
    };

    State& The()
    {
        static State state;
        return state;
    }

} // namespace

bool Start()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    State& s = The();
    // Post-increment means only the call that finds zero records the settings and installs the
    // router; later calls only count.
    if (s.starts++ > 0)
        return true;
    s.animateTooltip = QApplication::isEffectEnabled(Qt::UI_AnimateTooltip);
    s.fadeTooltip = QApplication::isEffectEnabled(Qt::UI_FadeTooltip);
    WidgetRouter::Install();
    return true;
}

void Stop()
{
    State& s = The();
    // A Stop without a matching Start leaves the count at zero instead of going negative. Only the
    // call that takes the count from one to zero tears anything down.
    if (s.starts == 0 || --s.starts > 0)
        return;
    WidgetRouter::Uninstall();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, s.animateTooltip);
        QApplication::setEffectEnabled(Qt::UI_FadeTooltip, s.fadeTooltip);
    }
    ReleaseDefaultDialogPresenter();
    FreeApplicationObjects();
}

bool Running() { return The().starts > 0; }

} // namespace zrv::UiRuntime
