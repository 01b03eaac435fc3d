/*
 * Holds the two process-wide objects of the component model and creates them lazily. TApplication
 * keeps the title and hint settings and drains the Qt event queue on demand; TScreen keeps the
 * list of registered forms, remembers the last activated one and reports the primary screen's
 * size. Forms report themselves through AddForm, RemoveForm and FormActivated, and ActiveForm
 * combines that list with Qt's active window. Application() and Screen() build their object on the
 * first call, and FreeApplicationObjects destroys both so the next call starts afresh.
 */
#include "platform/components/Application.h"

#include "platform/components/Control.h"
#include "platform/components/Form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

namespace zrv {

const TClassInfo& TApplication::StaticClassInfo()
{
    // The function-local static registers the class and its four published properties once, on the
    // first call, with TComponent's info as its base.
    static const TClassInfo& info = TClassInfo::Define<TApplication>(
        "TApplication", TComponent::StaticClassInfo(), [](TClassBuilder<TApplication>& c) {
            c.Text("Title", &TApplication::Title, &TApplication::SetTitle);
            c.Bool("ShowHint", &TApplication::ShowHint, &TApplication::SetShowHint);
            c.Int("HintPause", &TApplication::HintPause, &TApplication::SetHintPause);
            c.Int("HintHidePause", &TApplication::HintHidePause, &TApplication::SetHintHidePause);
        });
    return info;
}

TApplication::TApplication()
    : TComponent(nullptr)
{
}

void TApplication::SetShowHint(bool v)
{
    showHint_ = v;
    // Turning hints off also removes a tooltip that is already showing, not only later ones.
    if (!v)
        QToolTip::hideText();
}

void TApplication::SetHintHidePause(int ms)
{
    hintHidePause_ = ms;
    // Qt's tooltips know no hide pause; long pauses at least come without the sliding animation.
    // The runtime restores the effect when it is taken down.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
}

void TApplication::ProcessMessages()
{
    if (!QCoreApplication::instance())
        return;
    // Handles pending events, delivers posted events, then handles events again so that events
    // queued by those handlers are also dealt with in this call.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

const TClassInfo& TScreen::StaticClassInfo()
{
    static const TClassInfo& info
        = TClassInfo::Define<TScreen>("TScreen", TComponent::StaticClassInfo());
    return info;
}

TScreen::TScreen()
    : TComponent(nullptr)
    , iconFont_(std::make_unique<TFont>())
    , hintFont_(std::make_unique<TFont>())
    , menuFont_(std::make_unique<TFont>())
{
}

TCustomForm* TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount())
        return nullptr;
    return forms_[static_cast<size_t>(index)];
}

TCustomForm* TScreen::ActiveForm() const
{
    QWidget* active = QApplication::activeWindow();
    // Qt's active window wins; the remembered form is used only when no registered form owns that
    // window and the remembered form is still visible.
    for (TCustomForm* f : forms_)
        if (active && f->Handle() == active)
            return f;
    if (lastActive_ && lastActive_->Visible())
        return lastActive_;
    return nullptr;
}

TWinControl* TScreen::ActiveControl() const
{
    TCustomForm* f = ActiveForm();
    return f ? f->ActiveControl() : nullptr;
}

int TScreen::Width() const
{
    QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    // Without an application instance or a primary screen, a size of 1024 by 768 is reported.
    return s ? s->geometry().width() : 1024;
}

int TScreen::Height() const
{
    QScreen* s = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return s ? s->geometry().height() : 768;
}

void TScreen::AddForm(TCustomForm* form)
{
    // A repeated add is ignored, so each form appears in the list once.
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end())
        forms_.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form)
{
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
    // Clearing the remembered form here keeps ActiveForm from returning a form that has been
    // removed.
    if (lastActive_ == form)
        lastActive_ = nullptr;
}

void TScreen::FormActivated(TCustomForm* form) { lastActive_ = form; }

namespace {
    std::unique_ptr<TApplication>& TheApplication()
    {
        static std::unique_ptr<TApplication> app;
        return app;
    }
    std::unique_ptr<TScreen>& TheScreen()
    {
        static std::unique_ptr<TScreen> screen;
        return screen;
    }
} // namespace

TApplication& Application()
{
    auto& app = TheApplication();
    if (!app)
        app = std::make_unique<TApplication>();
    return *app;
}

TScreen& Screen()
{
    auto& screen = TheScreen();
    if (!screen)
        screen = std::make_unique<TScreen>();
    return *screen;
}

void FreeApplicationObjects()
{
    // The screen goes first; either object is rebuilt by the next Application() or Screen() call.
    TheScreen().reset();
    TheApplication().reset();
}

} // namespace zrv
