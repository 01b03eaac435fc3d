#pragma once
// Which control a Qt widget belongs to, and messages queued for a control's widget. The
// controls register their widgets here; the event router (WidgetRouter.h) looks them up and
// delivers the queued messages. Internal to the components layer.

#include "platform/components/Messages.h"

class QEvent;
class QObject;
class QWidget;

namespace zrv {

class TControl;

namespace WidgetMap {
    void Register(QObject* widget, TControl* control);
    void Unregister(QObject* widget);
    void UnregisterControl(const TControl* control); // every widget of the control
    // The control of exactly this widget.
    TControl* FindExact(const QObject* widget);
    // The control of this widget or of the nearest parent widget that has one.
    TControl* Find(const QObject* widget);

    // Queues a message for a widget; the event loop hands it to the widget's control.
    void Post(QWidget* target, const TMessage& message);
    // The message an event carries when it is one that Post queued, else nullptr.
    TMessage* PostedMessage(QEvent* event);
    // Drops every message still queued (the runtime, when it is taken down).
    void DropPosted();
} // namespace WidgetMap

} // namespace zrv
