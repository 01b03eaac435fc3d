#include "platform/components/UiRuntime.h"

#include "platform/components/Application.h"
#include "platform/components/Dialogs.h"
#include "platform/components/WidgetRouter.h"

#include <QApplication>

#include <utility>
#include <vector>

namespace zrv::UiRuntime {

namespace {

    struct State {
        int starts = 0;
        int frames = 0;
        std::vector<std::function<void()>> outside;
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

Frame::Frame() { ++The().frames; }

Frame::~Frame()
{
    State& s = The();
    if (--s.frames > 0)
        return;
    // Work queued while the frames were open may queue more (or open frames of its own).
    while (s.frames == 0 && !s.outside.empty()) {
        std::vector<std::function<void()>> work = std::move(s.outside);
        s.outside.clear();
        for (auto& action : work)
            action();
    }
}

void WhenOutside(std::function<void()> action)
{
    State& s = The();
    if (s.frames > 0)
        s.outside.push_back(std::move(action));
    else
        action();
}

bool InsideFrame() { return The().frames > 0; }

} // namespace zrv::UiRuntime
