/*
 * Implements tool buttons drawn by a `QToolButton` and the bar that lines them up. A button's
 * state goes to its widget only through `UpdateLook`, which also reads the parent bar's `Images`,
 * `ShowCaptions` and `Flat`. For that reason every bar setter, insert and load refreshes the
 * buttons. Geometry flows the other way: changes in style, visibility, bounds, size or button size
 * call `ArrangeButtons`. That lays the visible buttons out left to right in order of their `Left`,
 * in rows of `ButtonHeight`. Free notifications clear the references to a freed drop-down menu or
 * image list.
 */
#include "platform/components/ToolBar.h"

#include "platform/components/ImageList.h"
#include "platform/components/Menus.h"

#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

namespace zrv {

const TEnumInfo& ToolButtonStyleEnum()
{
    static const TEnumInfo info { "TToolButtonStyle",
        { "tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider" } };
    return info;
}

const TClassInfo& TToolButton::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TToolButton>(
        "TToolButton", TGraphicControl::StaticClassInfo(), [](TClassBuilder<TToolButton>& c) {
            c.Text("Caption", &TToolButton::Caption, &TToolButton::SetCaption);
            c.Enum("Style", ToolButtonStyleEnum(), &TToolButton::Style, &TToolButton::SetStyle);
            c.Int("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex);
            c.Reference<TPopupMenu>(
                "DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
            c.Bool("Down", &TToolButton::Down, &TToolButton::SetDown);
            c.Bool("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped);
            c.Bool("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp);
            c.Bool("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap);
        });
    return info;
}

TToolButton::TToolButton(TComponent* owner)
    : TGraphicControl(owner, NewHandle<QToolButton>())
{
    SetClickOnMouseUp(false);
    SetBounds(0, 0, 23, 22);
    QToolButton* b = ButtonWidget();
    // Tool buttons never take the keyboard focus and are left out of the tab order.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    // The widget is the connection's context, so the connection ends with it. Clicks made while
    // events are disabled are dropped here and again in `Click`.
    QObject::connect(b, &QToolButton::clicked, b, [this] {
        if (EventsEnabled())
            Click();
    });
}

TToolButton::~TToolButton() { Destroying(); }

QToolButton* TToolButton::ButtonWidget() const { return static_cast<QToolButton*>(Handle()); }

// Null when the parent is not a tool bar. Callers then skip the bar's images, captions and layout.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetStyle(TToolButtonStyle v)
{
    // Width 8 is given only on the change into a separator style, so a width set later on a
    // separator survives later style changes.
    bool wasSeparator = IsSeparator();
    style_ = v;
    if (IsSeparator() && !wasSeparator)
        SetWidth(8);
    UpdateLook();
    if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
}

void TToolButton::SetImageIndex(int v)
{
    imageIndex_ = v;
    UpdateLook();
}

void TToolButton::SetDropdownMenu(TPopupMenu* menu)
{
    // Moves the free notification from the old menu to the new one, so `Notification` can clear
    // the pointer when the menu is freed.
    if (dropdownMenu_)
        dropdownMenu_->RemoveFreeNotification(this);
    dropdownMenu_ = menu;
    if (menu)
        menu->FreeNotification(this);
    UpdateLook();
}

void TToolButton::Notification(TComponent* component, TOperation operation)
{
    TGraphicControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == dropdownMenu_) {
        dropdownMenu_ = nullptr;
        // The widget is not refreshed while this button itself is being destroyed.
        if (!IsDestroying())
            UpdateLook();
    }
}

void TToolButton::SetDown(bool v)
{
    // Setting the current state does nothing, so other buttons in the group are not touched.
    if (v == down_)
        return;
    down_ = v;
    // Going down releases every other `Grouped` button that is down under the same parent,
    // whatever its style. Their fields are reset directly rather than through `SetDown`, so
    // nothing recurses.
    if (v && grouped_)
        if (TWinControl* p = Parent())
            for (int i = 0; i < p->ControlCount(); ++i)
                if (auto* b = dynamic_cast<TToolButton*>(p->Controls(i));
                    b && b != this && b->grouped_ && b->down_) {
                    b->down_ = false;
                    b->UpdateLook();
                }
    UpdateLook();
}

void TToolButton::Click()
{
    if (!EventsEnabled())
        return;
    // A check button goes down when up. When down, it comes up only if it is not grouped or
    // `AllowAllUp` is set. A grouped button without `AllowAllUp` stays down when clicked again.
    // The base `Click` runs in every case.
    if (style_ == TToolButtonStyle::tbsCheck) {
        if (!down_)
            SetDown(true);
        else if (!grouped_ || allowAllUp_)
            SetDown(false);
    }
    TGraphicControl::Click();
}

void TToolButton::TextChanged() { UpdateLook(); }

void TToolButton::VisibleChanged()
{
    TGraphicControl::VisibleChanged();
    if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
}

void TToolButton::SetBounds(int left, int top, int width, int height)
{
    TGraphicControl::SetBounds(left, top, width, height);
    // Moving a button moves it among the others; the bar lines them up again.
    if (TToolBar* bar = ToolBar())
        bar->ArrangeButtons();
}

void TToolButton::UpdateLook()
{
    QToolButton* b = ButtonWidget();
    if (!b)
        return;
    QSignalBlocker block(b);
    TToolBar* bar = ToolBar();
    // A separator shows nothing and is disabled, so it cannot be clicked.
    if (IsSeparator()) {
        b->setEnabled(false);
        b->setText(QString());
        b->setIcon(QIcon());
        b->setAutoRaise(true);
        return;
    }
    b->setEnabled(Enabled());
    b->setText(QString::fromStdString(Caption()));
    QIcon icon;
    // An icon exists only when the bar has `Images` and the index is not negative.
    if (bar && bar->Images() && imageIndex_ >= 0)
        icon = bar->Images()->Icon(imageIndex_);
    b->setIcon(icon);
    bool captions = bar ? bar->ShowCaptions() : true;
    // No icon gives text only. With an icon, `ShowCaptions` (true when there is no bar) chooses
    // text under the icon or the icon alone.
    b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly
            : captions                  ? Qt::ToolButtonTextUnderIcon
                                        : Qt::ToolButtonIconOnly);
    b->setCheckable(style_ == TToolButtonStyle::tbsCheck);
    b->setChecked(down_);
    // A split button with a menu arrow is used only for a drop-down style button that has a menu.
    if (style_ == TToolButtonStyle::tbsDropDown && dropdownMenu_) {
        b->setMenu(dropdownMenu_->QtMenu());
        b->setPopupMode(QToolButton::MenuButtonPopup);
    } else {
        b->setMenu(nullptr);
        b->setPopupMode(QToolButton::DelayedPopup);
    }
    // Off a bar, auto-raise keeps the value set in the constructor.
    if (bar)
        b->setAutoRaise(bar->Flat());
}

const TClassInfo& TToolBar::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TToolBar>(
        "TToolBar", TWinControl::StaticClassInfo(), [](TClassBuilder<TToolBar>& c) {
            c.Text("Caption", &TToolBar::Caption, &TToolBar::SetCaption);
            c.Int("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth);
            c.Int("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight);
            c.Bool("Flat", &TToolBar::Flat, &TToolBar::SetFlat);
            c.Bool("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions);
            c.Bool("List", &TToolBar::List, &TToolBar::SetList);
            c.Bool("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable);
            c.Reference<TImageList>("Images", &TToolBar::Images, &TToolBar::SetImages);
        });
    return info;
}

TToolBar::TToolBar(TComponent* owner)
    : TWinControl(owner, NewHandle<QWidget>())
{
    Handle()->setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 150, 29);
    SetAlign(TAlign::alTop);
}

int TToolBar::ButtonCount() const
{
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TToolButton*>(Controls(i)))
            ++n;
    return n;
}

// Counts only tool buttons among the controls, in control order. Returns null when `index` is out
// of range.
TToolButton* TToolBar::Buttons(int index) const
{
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Controls(i)))
            if (n++ == index)
                return b;
    return nullptr;
}

void TToolBar::SetButtonWidth(int v)
{
    // Button sizes are kept at 1 or more.
    buttonWidth_ = std::max(v, 1);
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int v)
{
    buttonHeight_ = std::max(v, 1);
    ArrangeButtons();
}

void TToolBar::SetFlat(bool v)
{
    flat_ = v;
    for (int i = 0; i < ButtonCount(); ++i)
        Buttons(i)->UpdateLook();
}

void TToolBar::SetShowCaptions(bool v)
{
    showCaptions_ = v;
    for (int i = 0; i < ButtonCount(); ++i)
        Buttons(i)->UpdateLook();
}

void TToolBar::SetImages(TImageList* images)
{
    if (images_)
        images_->RemoveFreeNotification(this);
    images_ = images;
    if (images)
        images->FreeNotification(this);
    for (int i = 0; i < ButtonCount(); ++i)
        Buttons(i)->UpdateLook();
}

void TToolBar::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // Buttons are not refreshed here and keep the icons they show until their next `UpdateLook`.
    if (operation == TOperation::opRemove && component == images_)
        images_ = nullptr;
}

void TToolBar::InsertControl(TControl* control)
{
    TWinControl::InsertControl(control);
    if (auto* b = dynamic_cast<TToolButton*>(control))
        b->UpdateLook();
    ArrangeButtons();
}

void TToolBar::Resize()
{
    TWinControl::Resize();
    ArrangeButtons();
}

// Layout is skipped while loading, so every button is refreshed and the bar is arranged once at
// the end.
void TToolBar::Loaded()
{
    TWinControl::Loaded();
    for (int i = 0; i < ButtonCount(); ++i)
        Buttons(i)->UpdateLook();
    ArrangeButtons();
}

namespace {
    constexpr int kDropDownArrowWidth = 14;
}

void TToolBar::ArrangeButtons()
{
    // `arranging_` stops the recursion through `TToolButton::SetBounds`, which calls back here.
    if (arranging_ || Loading() || IsDestroying())
        return;
    arranging_ = true;
    std::vector<TToolButton*> buttons;
    for (int i = 0; i < ButtonCount(); ++i)
        buttons.push_back(Buttons(i));
    // Order follows the current `Left`, so moving a button reorders it. Buttons with equal `Left`
    // keep their control order.
    std::stable_sort(buttons.begin(), buttons.end(),
        [](const TToolButton* a, const TToolButton* b) { return a->Left() < b->Left(); });
    int x = 0, y = 0;
    for (TToolButton* b : buttons) {
        // Hidden buttons keep their old bounds and take no room.
        if (!b->Visible())
            continue;
        int w = b->IsSeparator() ? b->Width() : buttonWidth_;
        // A button without a caption is as wide as its picture needs (and its arrow, for a
        // drop-down button), so a bar of captioned buttons has room for it.
        if (!b->IsSeparator() && b->Caption().empty() && images_ && b->ImageIndex() >= 0)
            w = std::min(w,
                images_->Width() + 8
                    + (b->Style() == TToolButtonStyle::tbsDropDown ? kDropDownArrowWidth : 0));
        // Wraps only a button that is not first on its row; a button wider than the bar still sits
        // at x 0. With `ClientWidth` 100 and width 40, buttons go to x 0, 40, then a new row at x
        // 0.
        if (wrapable_ && x > 0 && x + w > ClientWidth()) {
            x = 0;
            y += buttonHeight_;
        }
        b->SetBounds(x, y, w, buttonHeight_);
        x += w;
        // `Wrap` starts a new row after this button even when there is room.
        if (b->Wrap()) {
            x = 0;
            y += buttonHeight_;
        }
    }
    arranging_ = false;
}

} // namespace zrv
