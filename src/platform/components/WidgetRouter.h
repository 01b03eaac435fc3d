#pragma once
// The bridge between Qt's events and the component model: one application-wide event filter
// that hands key strokes, mouse events, focus changes and posted messages to the controls of
// the widgets (WidgetMap.h says which control a widget belongs to). Internal to the components
// layer.

class QObject;

namespace zrv {

class TWinControl;

namespace WidgetRouter {
    // Puts the event filter on the running QApplication (once; nothing without one).
    void Install();
    // Takes it off again, with every message still queued for a control.
    void Uninstall();
    // The windowed control of this widget or of the nearest parent that has one.
    TWinControl* FindWindowed(const QObject* widget);
} // namespace WidgetRouter

} // namespace zrv
