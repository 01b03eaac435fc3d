/*
 * Ties a component to the Qt widget that draws it. The constructor adopts a widget made with
 * NewHandle, possibly under the widget set by a CreationParent scope, and registers it in
 * WidgetMap so FromWidget finds the control; widget mouse events come in through HandleWidgetEvent
 * and turn into DoMouse*, Click and the On* events. Setters store a value and push it to the
 * widget through the Apply* hooks. TWinControl passes colour, font and show-hint changes down
 * through the Parent*Changed calls, and bounds, alignment and visibility changes make the parent
 * lay out its controls again.
 */
#include "platform/components/Control.h"

#include "platform/components/Menus.h"
#include "platform/components/ParentForm.h"
#include "platform/components/WidgetMap.h"
#include "platform/components/WinControl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace zrv {

// Names follow the declaration order of TAlign.
const TEnumInfo& AlignEnum()
{
    static const TEnumInfo info { "TAlign",
        { "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient" } };
    return info;
}

const TEnumInfo& AnchorKindEnum()
{
    static const TEnumInfo info { "TAnchorKind", { "akLeft", "akTop", "akRight", "akBottom" } };
    return info;
}

const TEnumInfo& AlignmentEnum()
{
    static const TEnumInfo info { "TAlignment", { "taLeftJustify", "taRightJustify", "taCenter" } };
    return info;
}

// Reuses the taLeftJustify and taRightJustify names, in the order of TLeftRight.
const TEnumInfo& LeftRightEnum()
{
    static const TEnumInfo info { "TLeftRight", { "taLeftJustify", "taRightJustify" } };
    return info;
}

// Built once on first call and chained to TComponent's info; Color and Cursor also take identifier
// tables for their values.
const TClassInfo& TControl::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TControl>(
        "TControl", TComponent::StaticClassInfo(), [](TClassBuilder<TControl>& c) {
            c.Int("Left", &TControl::Left, &TControl::SetLeft);
            c.Int("Top", &TControl::Top, &TControl::SetTop);
            c.Int("Width", &TControl::Width, &TControl::SetWidth);
            c.Int("Height", &TControl::Height, &TControl::SetHeight);
            c.Enum("Align", AlignEnum(), &TControl::Align, &TControl::SetAlign);
            c.Set("Anchors", AnchorKindEnum(), &TControl::Anchors, &TControl::SetAnchors);
            c.Bool("Visible", &TControl::Visible, &TControl::SetVisible);
            c.Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled);
            c.Text("Hint", &TControl::Hint, &TControl::SetHint);
            c.Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint);
            c.Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint);
            c.Int("Color", &TControl::Color, &TControl::SetColor, &ColorIdents());
            c.Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
            c.Object<TFont>("Font", &TControl::Font, &TControl::SetFont);
            c.Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont);
            c.Int("Cursor", &TControl::Cursor, &TControl::SetCursor, &CursorIdents());
            c.Reference<TPopupMenu>("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
            c.Event("OnClick", &TControl::OnClick);
            c.Event("OnDblClick", &TControl::OnDblClick);
            c.Event("OnMouseDown", &TControl::OnMouseDown);
            c.Event("OnMouseUp", &TControl::OnMouseUp);
            c.Event("OnMouseMove", &TControl::OnMouseMove);
            c.Event("OnResize", &TControl::OnResize);
        });
    return info;
}

namespace {
    // One slot shared by every CreationParent scope; nesting works because each scope saves and
    // restores the value it replaced.
    QWidget* creationParent = nullptr;
}

TControl::CreationParent::CreationParent(QWidget* parent)
    : previous_(creationParent)
{
    creationParent = parent;
}

TControl::CreationParent::~CreationParent() { creationParent = previous_; }

// std::exchange hands out the slot and empties it in one step, so any widget made after the first
// one gets no creation parent.
QWidget* TControl::TakeCreationParent() { return std::exchange(creationParent, nullptr); }

TControl::TControl(TComponent* owner)
    : TControl(owner, NewHandle<QWidget>())
{
}

// font_ must exist before AdoptHandle, because AdoptHandle calls ApplyFont, which reads font_.
TControl::TControl(TComponent* owner, QWidget* handle)
    : TComponent(owner)
    , font_(std::make_unique<TFont>())
{
    // Any change to the font object goes through FontObjectChanged, which also turns ParentFont
    // off unless the parent is the one assigning.
    font_->OnChange = TNotifyEvent([this](TObject* s) { FontObjectChanged(s); });
    AdoptHandle(handle);
}

// Destroying comes first so no events are raised while owned components are freed and the control
// leaves its parent. The control is taken out of WidgetMap before its widget is deleted, so the
// widget no longer maps to it. handle_ is a QPointer: if Qt already deleted the widget, it reads
// null and nothing is deleted twice.
TControl::~TControl()
{
    Destroying();
    DestroyComponents();
    if (parent_)
        parent_->RemoveControl(this);
    popupMenu_ = nullptr;
    WidgetMap::UnregisterControl(this);
    if (handle_) {
        QWidget* w = handle_;
        // handle_ is cleared before the delete, and signals are blocked, so nothing reached during
        // the widget's deletion sees or reacts to a widget that is half gone.
        handle_ = nullptr;
        w->blockSignals(true);
        delete w;
    }
}

QWidget* TControl::Handle() const { return handle_.data(); }

// A null handle is ignored. The widget stays hidden until visibility is applied, and closing it as
// a window does not delete the widget the control still holds.
void TControl::AdoptHandle(QWidget* handle)
{
    if (!handle)
        return;
    handle_ = handle;
    handle->hide();
    handle->setAttribute(Qt::WA_DeleteOnClose, false);
    WidgetMap::Register(handle, this);
    ApplyFont();
}

void TControl::RegisterInnerWidget(QObject* widget) { WidgetMap::Register(widget, this); }

TControl* TControl::FromWidget(const QObject* widget) { return WidgetMap::Find(widget); }

// Setting the same parent is a no-op that answers true. The control may not become its own parent
// or a parent of its own ancestors, since that would make a cycle. It leaves the old parent before
// it joins the new one.
bool TControl::SetParent(TWinControl* parent)
{
    if (parent == parent_)
        return true;
    if (parent) {
        if (parent == this)
            return false;
        if (auto* self = dynamic_cast<TWinControl*>(this); self && self->ContainsControl(parent))
            return false;
    }
    if (parent_)
        parent_->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
    return true;
}

TComponent* TControl::GetParentComponent() const { return parent_; }

// A parent that is not a TWinControl is refused with false.
bool TControl::SetParentComponent(TComponent* parent)
{
    auto* p = dynamic_cast<TWinControl*>(parent);
    return p && SetParent(p);
}

// Negative sizes clamp to 0 (SetWidth(-5) stores 0). When nothing changes there is no Resize and
// no realign.
void TControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    bool moved = left != left_ || top != top_;
    bool resized = width != width_ || height != height_;
    if (!moved && !resized)
        return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    // Only bounds set from outside move the anchor origin; bounds set by ApplyAnchors keep it, so
    // each anchoring pass starts from the same reference.
    if (!anchoring_)
        UpdateAnchorOrigin();
    ApplyBounds();
    if (resized)
        Resize();
    // Skipped while anchoring, because the parent's Realign is what runs ApplyAnchors.
    if (parent_ && align_ != TAlign::alNone && !anchoring_)
        parent_->Realign();
}

void TControl::ApplyBounds()
{
    if (handle_)
        handle_->setGeometry(left_, top_, width_, height_);
}

// Without a widget the point comes back unchanged; the same holds for ScreenToClient.
TPoint TControl::ClientToScreen(TPoint p) const
{
    if (!handle_)
        return p;
    QPoint q = handle_->mapToGlobal(QPoint(p.X, p.Y));
    return { q.x(), q.y() };
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    if (!handle_)
        return p;
    QPoint q = handle_->mapFromGlobal(QPoint(p.X, p.Y));
    return { q.x(), q.y() };
}

void TControl::SetAlign(TAlign align)
{
    if (align == align_)
        return;
    align_ = align;
    if (parent_)
        parent_->Realign();
}

void TControl::SetAnchors(TAnchors anchors)
{
    if (anchors == anchors_)
        return;
    anchors_ = anchors;
    UpdateAnchorOrigin();
}

// Records the bounds and the parent's client size as the reference for ApplyAnchors; a parent size
// of -1 means there is no parent, and anchoring then does nothing.
void TControl::UpdateAnchorOrigin()
{
    anchorOrigin_.left = left_;
    anchorOrigin_.top = top_;
    anchorOrigin_.width = width_;
    anchorOrigin_.height = height_;
    if (parent_) {
        anchorOrigin_.parentWidth = parent_->ClientWidth();
        anchorOrigin_.parentHeight = parent_->ClientHeight();
    } else {
        anchorOrigin_.parentWidth = anchorOrigin_.parentHeight = -1;
    }
}

// Aligned controls, controls with no recorded parent size and those with the default left and top
// anchors stay where they are. Example: origin left 10, width 50, parent width 200, now 260, so dw
// is 60. Left and right anchors give width 110; right alone gives left 70; neither gives left 40,
// keeping the control centred. Integer division truncates toward zero, so dw -5 moves it by -2.
void TControl::ApplyAnchors(int parentWidth, int parentHeight)
{
    if (align_ != TAlign::alNone || anchorOrigin_.parentWidth < 0 || anchors_ == DefaultAnchors)
        return;
    const auto& o = anchorOrigin_;
    int l = o.left, t = o.top, w = o.width, h = o.height;
    int dw = parentWidth - o.parentWidth, dh = parentHeight - o.parentHeight;
    bool left = anchors_ & AnchorBit(akLeft), right = anchors_ & AnchorBit(akRight);
    bool top = anchors_ & AnchorBit(akTop), bottom = anchors_ & AnchorBit(akBottom);
    if (right && left)
        w += dw;
    else if (right)
        l += dw;
    else if (!left)
        l += dw / 2;
    if (bottom && top)
        h += dh;
    else if (bottom)
        t += dh;
    else if (!top)
        t += dh / 2;
    // anchoring_ stops the SetBounds below from resetting the origin and from calling the parent's
    // Realign again.
    anchoring_ = true;
    SetBounds(l, t, w, h);
    anchoring_ = false;
}

// Like every event raiser here, it stays silent while the control is loading or being destroyed.
void TControl::Resize()
{
    if (EventsEnabled())
        OnResize(this);
}

// The check climbs the parents; a control with no parent counts as showing only when its widget is
// a visible window.
bool TControl::Showing() const
{
    if (!visible_)
        return false;
    if (parent_)
        return parent_->Showing();
    return handle_ && handle_->isWindow() && handle_->isVisible();
}

void TControl::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    VisibleChanged();
}

// The widget's own visibility is set only for a placed control; either way, the parent lays out
// its controls again.
void TControl::VisibleChanged()
{
    if (handle_ && parent_)
        handle_->setVisible(visible_);
    if (parent_)
        parent_->Realign();
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    EnabledChanged();
}

void TControl::EnabledChanged()
{
    if (handle_)
        handle_->setEnabled(enabled_);
}

void TControl::SetText(const std::string& text)
{
    if (text == text_)
        return;
    text_ = text;
    TextChanged();
}

void TControl::SetHint(const std::string& hint)
{
    if (hint == hint_)
        return;
    hint_ = hint;
    ApplyToolTip();
}

// With ParentShowHint set, the answer comes from the parents, recursively; a control with no
// parent uses its own value.
bool TControl::ShowHint() const
{
    if (parentShowHint_ && parent_)
        return parent_->ShowHint();
    return showHint_;
}

// Setting a value explicitly clears ParentShowHint. The tooltip is applied again even when the
// value is unchanged, because the value in effect may have come from the parent until now.
void TControl::SetShowHint(bool v)
{
    parentShowHint_ = false;
    if (v == showHint_) {
        ApplyToolTip();
        return;
    }
    showHint_ = v;
    ParentShowHintChanged();
}

void TControl::SetParentShowHint(bool v)
{
    if (v == parentShowHint_)
        return;
    parentShowHint_ = v;
    ParentShowHintChanged();
}

// Passes the change down only to children that follow their parent; a child with its own value
// ends the descent there.
void TControl::ParentShowHintChanged()
{
    ApplyToolTip();
    if (auto* w = dynamic_cast<TWinControl*>(this))
        for (int i = 0; i < w->ControlCount(); ++i)
            if (w->Controls(i)->parentShowHint_)
                w->Controls(i)->ParentShowHintChanged();
}

// With no "|", find returns npos and substr keeps the whole hint; "Save|Saves the file" shows
// "Save". When hints are off, the tooltip is cleared.
void TControl::ApplyToolTip()
{
    if (!handle_)
        return;
    // The short hint is the part before "|".
    std::string shortHint = hint_.substr(0, hint_.find('|'));
    handle_->setToolTip(ShowHint() ? QString::fromStdString(shortHint) : QString());
}

// Clears ParentColor. colorApplied_ makes the first call apply the colour even when it equals the
// default clBtnFace.
void TControl::SetColor(TColor color)
{
    parentColor_ = false;
    if (color == color_ && colorApplied_)
        return;
    color_ = color;
    colorApplied_ = true;
    ColorChanged();
}

// Turning ParentColor off keeps the colour the control has now.
void TControl::SetParentColor(bool v)
{
    if (v == parentColor_)
        return;
    parentColor_ = v;
    if (v && parent_)
        ParentColorChanged();
}

// Called by TWinControl when the parent's colour changes; it also applies the colour the first
// time, when none has been applied yet.
void TControl::ParentColorChanged()
{
    if (!parentColor_ || !parent_)
        return;
    if (color_ != parent_->Color() || !colorApplied_) {
        color_ = parent_->Color();
        colorApplied_ = true;
        ColorChanged();
    }
}

void TControl::ColorChanged() { ApplyColor(); }

void TControl::ApplyColor()
{
    if (!handle_)
        return;
    QPalette pal = handle_->palette();
    pal.setColor(QPalette::Window, ToQColor(color_));
    handle_->setPalette(pal);
    // Only a control with its own colour fills its background; one with ParentColor leaves the
    // background to its parent.
    handle_->setAutoFillBackground(!parentColor_);
}

// Null and the control's own font are ignored. Assign copies into the owned font and fires
// OnChange, which turns ParentFont off.
void TControl::SetFont(TFont* font)
{
    if (font && font != font_.get())
        font_->Assign(*font);
}

void TControl::FontObjectChanged(TObject*)
{
    if (!fontFromParent_)
        parentFont_ = false;
    FontChanged();
}

void TControl::SetParentFont(bool v)
{
    if (v == parentFont_)
        return;
    parentFont_ = v;
    if (v && parent_)
        ParentFontChanged();
}

// fontFromParent_ surrounds the Assign so that FontObjectChanged keeps ParentFont set.
void TControl::ParentFontChanged()
{
    if (!parentFont_ || !parent_)
        return;
    fontFromParent_ = true;
    font_->Assign(*parent_->Font());
    fontFromParent_ = false;
    parentFont_ = true;
}

void TControl::FontChanged() { ApplyFont(); }

// Climbs to the topmost control. That control passes when it has no widget or when its widget has
// no Qt parent; a widget made under a creation parent but not yet placed fails, and its font
// waits.
bool TControl::FontReachesWidget() const
{
    if (parent_)
        return parent_->FontReachesWidget();
    return !handle_ || !handle_->parentWidget();
}

// A waiting control sets fontPending_ and is served later through ApplyPendingFont.
void TControl::ApplyFont()
{
    if (!handle_)
        return;
    if (!FontReachesWidget()) {
        fontPending_ = true;
        return;
    }
    fontPending_ = false;
    // Setting a font sends every widget below a font change (a combo box rebuilds its list on
    // it), so a widget that has what it would be given keeps it. Only one that follows its
    // parent may rely on inheriting: the others keep their own when the parent's changes.
    const bool inherits = parentFont_ && parent_;
    const QFont font = font_->ToQFont();
    // resolve fills the attributes the new font leaves unset from the widget's current font; a
    // control that inherits changes the widget only when the result differs.
    if (!inherits || font.resolve(handle_->font()) != handle_->font())
        handle_->setFont(font);
    const QColor c = ToQColor(font_->Color());
    const QPalette& now = handle_->palette();
    static constexpr QPalette::ColorRole roles[]
        = { QPalette::WindowText, QPalette::Text, QPalette::ButtonText };
    // A control that does not inherit starts with false and always sets the palette. One that
    // inherits skips the palette only when all nine group and role colours already equal the font
    // colour.
    bool same = inherits;
    for (QPalette::ColorRole role : roles)
        for (QPalette::ColorGroup group :
            { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            same = same && now.color(group, role) == c;
    if (same)
        return;
    QPalette pal = now;
    for (QPalette::ColorRole role : roles)
        pal.setColor(role, c);
    handle_->setPalette(pal);
}

void TControl::ApplyPendingFont()
{
    if (fontPending_)
        ApplyFont();
}

// Cursors with no case of their own fall back to the arrow; crDefault calls unsetCursor, so the
// widget goes back to the cursor its parent widget has.
void TControl::SetCursor(TCursor cursor)
{
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    if (!handle_)
        return;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (cursor) {
    case crIBeam:
        shape = Qt::IBeamCursor;
        break;
    case crHourGlass:
        shape = Qt::WaitCursor;
        break;
    case crHSplit:
        shape = Qt::SplitHCursor;
        break;
    case crVSplit:
        shape = Qt::SplitVCursor;
        break;
    case crHandPoint:
        shape = Qt::PointingHandCursor;
        break;
    default:
        break;
    }
    if (cursor == crDefault)
        handle_->unsetCursor();
    else
        handle_->setCursor(shape);
}

// The free notification moves from the old menu to the new one, so popupMenu_ is cleared if that
// menu is destroyed.
void TControl::SetPopupMenu(TPopupMenu* menu)
{
    if (menu == popupMenu_)
        return;
    if (popupMenu_)
        popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = menu;
    if (menu)
        menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == popupMenu_)
        popupMenu_ = nullptr;
}

void TControl::Click()
{
    if (EventsEnabled())
        OnClick(this);
}

// The first single "&" decides. "Save &As" matches 'a' or 'A'; "R&&D" has no accelerator; a "&" at
// the very end is ignored, since the loop stops one character before the end.
bool TControl::IsAccel(TKeyChar ch, const std::string& caption)
{
    QString c = QString::fromStdString(caption);
    for (int i = 0; i + 1 < c.size(); ++i) {
        if (c.at(i) != QLatin1Char('&'))
            continue;
        if (c.at(i + 1) == QLatin1Char('&')) {
            ++i; // "&&" is a plain ampersand
            continue;
        }
        return c.at(i + 1).toUpper() == QChar(ch).toUpper();
    }
    return false;
}

void TControl::DblClick()
{
    if (EventsEnabled())
        OnDblClick(this);
}

// Result starts at 0 and keeps that value unless WndProc sets it.
intptr_t TControl::Perform(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    TMessage m { msg, wParam, lParam, 0 };
    WndProc(m);
    return m.Result;
}

// Only the three left-button messages are turned into events; the position comes from LParam and
// Shift and Ctrl from WParam. A release reports no buttons held.
void TControl::WndProc(TMessage& message)
{
    // Mouse messages become real mouse events for the widget, so native controls react as
    // if they were clicked.
    if (!handle_)
        return;
    QEvent::Type type;
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
        type = QEvent::MouseButtonPress;
        break;
    case WM_LBUTTONUP:
        type = QEvent::MouseButtonRelease;
        break;
    case WM_LBUTTONDBLCLK:
        type = QEvent::MouseButtonDblClick;
        break;
    default:
        return;
    }
    QPointF local(LParamX(message.LParam), LParamY(message.LParam));
    QPointF global = handle_->mapToGlobal(local);
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    Qt::KeyboardModifiers mods;
    if (message.WParam & MK_SHIFT)
        mods |= Qt::ShiftModifier;
    if (message.WParam & MK_CONTROL)
        mods |= Qt::ControlModifier;
    QMouseEvent e(type, local, global, Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(handle_, &e);
}

void TControl::Invalidate()
{
    if (handle_)
        handle_->update();
}

void TControl::Repaint()
{
    if (handle_)
        handle_->repaint();
}

void TControl::BringToFront()
{
    if (handle_)
        handle_->raise();
}

void TControl::SendToBack()
{
    if (handle_)
        handle_->lower();
}

void TControl::Loaded()
{
    TComponent::Loaded();
    UpdateAnchorOrigin();
}

void TControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (EventsEnabled())
        OnMouseDown(this, button, shift, x, y);
}

void TControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (EventsEnabled())
        OnMouseUp(this, button, shift, x, y);
}

void TControl::DoMouseMove(TShiftState shift, int x, int y)
{
    if (EventsEnabled())
        OnMouseMove(this, shift, x, y);
}

// Records this control as the menu's popup component before showing the menu at the point mapped
// to screen coordinates.
void TControl::DoContextPopup(int x, int y)
{
    if (popupMenu_ && handle_) {
        QPoint g = handle_->mapToGlobal(QPoint(x, y));
        popupMenu_->SetPopupComponent(this);
        popupMenu_->Popup(g.x(), g.y());
    }
}

// Returns false so the widget still handles the event itself. Only a context menu event, when a
// popup menu is set, is consumed. Positions from inner widgets are mapped into the handle's
// coordinates.
bool TControl::HandleWidgetEvent(QObject* receiver, QEvent* event)
{
    auto mouseButton = [](Qt::MouseButton b) {
        return b == Qt::RightButton ? TMouseButton::mbRight
            : b == Qt::MiddleButton ? TMouseButton::mbMiddle
                                    : TMouseButton::mbLeft;
    };
    auto localPos = [&](QMouseEvent* e) {
        QPoint p = e->position().toPoint();
        if (receiver != handle_ && receiver->isWidgetType() && handle_)
            p = static_cast<QWidget*>(receiver)->mapTo(handle_, p);
        return p;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        QPoint p = localPos(e);
        // Any press other than the left button clears the flag, so the next release cannot count
        // as a click.
        mousePressedInside_ = e->button() == Qt::LeftButton;
        DoMouseDown(
            mouseButton(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()), p.x(), p.y());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        QPoint p = localPos(e);
        // OnMouseUp may free the control and its widget; the QPointer reads null afterwards, and
        // Click is then skipped.
        QPointer<QWidget> alive = handle_;
        // The release must fall inside the bounds: with width 80, a release at x 80 is not a
        // click.
        bool click = clickOnMouseUp_ && mousePressedInside_ && e->button() == Qt::LeftButton
            && p.x() >= 0 && p.y() >= 0 && p.x() < width_ && p.y() < height_;
        mousePressedInside_ = false;
        DoMouseUp(
            mouseButton(e->button()), ShiftStateFromQt(e->modifiers(), e->buttons()), p.x(), p.y());
        if (click && alive)
            Click();
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        QPoint p = localPos(e);
        DoMouseDown(mouseButton(e->button()),
            ShiftStateFromQt(e->modifiers(), e->buttons()) | ssDouble, p.x(), p.y());
        if (e->button() == Qt::LeftButton)
            DblClick();
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        QPoint p = localPos(e);
        DoMouseMove(ShiftStateFromQt(e->modifiers(), e->buttons()), p.x(), p.y());
        return false;
    }
    case QEvent::ContextMenu:
        if (popupMenu_) {
            auto* e = static_cast<QContextMenuEvent*>(event);
            QPoint p = e->pos();
            if (receiver != handle_ && receiver->isWidgetType() && handle_)
                p = static_cast<QWidget*>(receiver)->mapTo(handle_, p);
            DoContextPopup(p.x(), p.y());
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Climbs to the topmost control; nullptr for a null control or when the topmost control is not an
// IParentForm.
IParentForm* ParentFormOf(const TControl* control)
{
    const TControl* c = control;
    while (c && c->Parent())
        c = c->Parent();
    return dynamic_cast<IParentForm*>(const_cast<TControl*>(c));
}

} // namespace zrv
