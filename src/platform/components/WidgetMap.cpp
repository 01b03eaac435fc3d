/*
 * Holds a process-wide map from Qt objects to controls, plus a private event type for queued
 * messages. Post wraps a TMessage in a MessageEvent, and PostedMessage recognises that type and
 * returns a pointer to the message stored inside the event. DropPosted removes every pending event
 * of that type across the application.
 */
#include "platform/components/WidgetMap.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QWidget>

namespace zrv {

namespace {
    QHash<const QObject*, TControl*>& Map()
    {
        static QHash<const QObject*, TControl*> map;
        return map;
    }

    int MessageEventType()
    {
        // Registered once, on first use, so Post, PostedMessage and DropPosted always agree on the
        // same type.
        static const int type = QEvent::registerEventType();
        return type;
    }

    class MessageEvent : public QEvent {
    public:
        explicit MessageEvent(const TMessage& m)
            : QEvent(static_cast<QEvent::Type>(MessageEventType()))
            , message(m)
        {
        }
        TMessage message;
    };
} // namespace

void WidgetMap::Register(QObject* widget, TControl* control)
{
    if (widget)
        Map().insert(widget, control);
}

void WidgetMap::Unregister(QObject* widget) { Map().remove(widget); }

void WidgetMap::UnregisterControl(const TControl* control)
{
    auto& map = Map();
    // erase returns the following iterator, so removing entries while walking skips none, and
    // every widget mapped to the control is dropped.
    for (auto it = map.begin(); it != map.end();)
        it = it.value() == control ? map.erase(it) : std::next(it);
}

TControl* WidgetMap::FindExact(const QObject* widget) { return Map().value(widget, nullptr); }

TControl* WidgetMap::Find(const QObject* widget)
{
    // Walks up the QObject parent chain and returns the first object found in the map, so a
    // child's own registration wins over its parent's.
    for (const QObject* o = widget; o; o = o->parent())
        if (TControl* c = Map().value(o, nullptr))
            return c;
    return nullptr;
}

void WidgetMap::Post(QWidget* target, const TMessage& message)
{
    if (target)
        QCoreApplication::postEvent(target, new MessageEvent(message));
}

TMessage* WidgetMap::PostedMessage(QEvent* event)
{
    if (!event || event->type() != MessageEventType())
        return nullptr;
    return &static_cast<MessageEvent*>(event)->message;
}

void WidgetMap::DropPosted() { QCoreApplication::removePostedEvents(nullptr, MessageEventType()); }

} // namespace zrv
