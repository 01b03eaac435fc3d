#include "platform/components/WidgetRouter.h"

#include "platform/components/ComponentRef.h"
#include "platform/components/ModalLoop.h"
#include "platform/components/ParentForm.h"
#include "platform/components/RuntimeFrame.h"
#include "platform/components/WidgetMap.h"
#include "platform/components/WinControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace zrv {

namespace {

    bool resendingKey = false;

    // Key strokes: dialog keys (Tab, Enter, Esc) first unless the control wants them, then
    // KeyDown (form first with KeyPreview), then KeyPress for keys that make a character.
    bool RouteKeyPress(QWidget* receiver, TWinControl* control, QKeyEvent* e)
    {
        if (resendingKey)
            return false;
        QPointer<QWidget> target = receiver;
        TComponentRef<TWinControl> alive(control);
        // A key that opened a dialog has had its answer: once the dialog is gone the focus has
        // moved, and letting the key go on (to the widget, then up to its parents) would handle
        // it a second time.
        const unsigned loops = ModalLoopsEntered();
        auto gone = [&] {
            return !target || !alive || control->IsDestroying() || ModalLoopsEntered() != loops;
        };
        // The window is being used from the keyboard: from now on the style draws the focus
        // frame of whatever has the focus (Qt sets this only for focus moved by its own Tab
        // handling, and the form moves the focus itself).
        if (QWidget* window = receiver->window())
            window->setAttribute(Qt::WA_KeyboardFocusChange);
        uint16_t key = VirtualKeyFromQt(e->key());
        TShiftState shift = ShiftStateFromQt(e->modifiers());
        IParentForm* form = ParentFormOf(control);
        if (key != 0 && form && !control->WantsKey(key, shift) && form->DialogKey(key, shift))
            return true;
        if (gone())
            return true;
        if (key != 0) {
            uint16_t k = key;
            if (control->DoKeyDown(k, shift) || gone())
                return true;
        }
        bool alnum = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
        if (form && (shift & ssAlt) && !(shift & ssCtrl) && alnum && form->BroadcastDialogChar(key))
            return true;
        if (gone())
            return true;
        QString text = e->text();
        if (text.size() == 1) {
            TKeyChar ch = text.at(0).unicode();
            TKeyChar original = ch;
            if (control->DoKeyPress(ch) || gone())
                return true;
            if (ch != original) {
                QKeyEvent replaced(QEvent::KeyPress, e->key(), e->modifiers(), QString(QChar(ch)),
                    e->isAutoRepeat(), static_cast<ushort>(e->count()));
                resendingKey = true;
                QApplication::sendEvent(target, &replaced);
                resendingKey = false;
                return true;
            }
        }
        return false;
    }

    bool RouteKeyRelease(QWidget* receiver, TWinControl* control, QKeyEvent* e)
    {
        if (resendingKey)
            return false;
        uint16_t key = VirtualKeyFromQt(e->key());
        if (key == 0)
            return false;
        QPointer<QWidget> target = receiver;
        bool consumed = control->DoKeyUp(key, ShiftStateFromQt(e->modifiers()));
        return consumed || !target;
    }

    class Router : public QObject {
    public:
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            const UiRuntime::Frame frame; // the controls' code runs under this filter
            const QEvent::Type type = event->type();
            if (TMessage* message = WidgetMap::PostedMessage(event)) {
                TControl* c = WidgetMap::FindExact(receiver);
                if (c && !c->IsDestroying())
                    c->WndProc(*message);
                return true;
            }
            if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
                if (!receiver->isWidgetType())
                    return false;
                auto* w = static_cast<QWidget*>(receiver);
                QWidget* focus = QApplication::focusWidget();
                if (focus ? w != focus : !WidgetMap::Find(w))
                    return false;
                TWinControl* c = WidgetRouter::FindWindowed(w);
                if (!c || c->IsDestroying() || !c->Enabled())
                    return false;
                // A window of its own under a control (a message box a form parents, say)
                // takes its keys itself: Enter, Esc and key preview belong to it, not the form.
                if (c->Handle() && c->Handle()->window() != w->window())
                    return false;
                auto* e = static_cast<QKeyEvent*>(event);
                return type == QEvent::KeyPress ? RouteKeyPress(w, c, e) : RouteKeyRelease(w, c, e);
            }
            switch (type) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::ContextMenu:
            case QEvent::Resize:
            case QEvent::Move:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::Close:
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
            case QEvent::WindowStateChange: {
                TControl* c = WidgetMap::FindExact(receiver);
                if (!c || c->IsDestroying())
                    return false;
                return c->HandleWidgetEvent(receiver, event);
            }
            default:
                return false;
            }
        }
    };

    QPointer<Router>& TheRouter()
    {
        static QPointer<Router> router;
        return router;
    }

    void FocusChanged(QWidget* /*old*/, QWidget* now)
    {
        if (!now)
            return;
        TWinControl* c = WidgetRouter::FindWindowed(now);
        if (!c || c->IsDestroying())
            return;
        IParentForm* form = ParentFormOf(c);
        if (!form || form->FormControl()->IsDestroying())
            return;
        form->SetFocusedControl(c);
    }

} // namespace

void WidgetRouter::Install()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || TheRouter())
        return;
    // Not a child of the application: the filter belongs to the components, which may be
    // unloaded while the application goes on.
    auto* router = new Router;
    app->installEventFilter(router);
    QObject::connect(app, &QApplication::focusChanged, router, &FocusChanged);
    TheRouter() = router;
}

void WidgetRouter::Uninstall()
{
    Router* router = TheRouter();
    TheRouter() = nullptr;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (router)
            app->removeEventFilter(router);
        WidgetMap::DropPosted();
    }
    // Also from inside the router's own filter, as its last act (the runtime leaves it as the
    // outermost frame closes): Qt skips a filter that is gone.
    delete router;
}

TWinControl* WidgetRouter::FindWindowed(const QObject* widget)
{
    for (const QObject* o = widget; o; o = o->parent())
        if (TControl* c = WidgetMap::FindExact(o))
            if (auto* w = dynamic_cast<TWinControl*>(c))
                return w;
    return nullptr;
}

} // namespace zrv
