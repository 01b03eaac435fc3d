/*
 * Implements menus as a tree of TMenuItem components, where each item keeps raw pointers to its
 * children and one pointer to its parent. A TMenu creates a root item and marks it through menu_,
 * and TPopupMenu turns that tree into a QMenu that is rebuilt each time it is about to show.
 * Checking a radio item clears the other radio items with the same parent and GroupIndex. Click
 * applies AutoCheck first and then fires OnClick.
 */
#include "platform/components/Menus.h"

#include "platform/components/ComponentRef.h"
#include "platform/components/ImageList.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

namespace zrv {

namespace {
    // Drops every '&', so "Save &As" and "Save As" compare equal in Find; a doubled "&&" is
    // dropped entirely too.
    std::string WithoutAmpersands(std::string_view s)
    {
        std::string out;
        for (char c : s)
            if (c != '&')
                out += c;
        return out;
    }
} // namespace

const TClassInfo& TMenuItem::StaticClassInfo()
{
    // A static local, so the property table is built once, on the first call; each property is
    // registered by name with its getter and setter.
    static const TClassInfo& info = TClassInfo::Define<TMenuItem>(
        "TMenuItem", TComponent::StaticClassInfo(), [](TClassBuilder<TMenuItem>& c) {
            c.Text("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
            c.Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked);
            c.Bool("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem);
            c.Int("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex);
            c.Bool("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck);
            c.Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled);
            c.Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible);
            c.Bool("Default", &TMenuItem::Default, &TMenuItem::SetDefault);
            c.Text("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
            c.Int("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex);
            c.Int("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut);
            c.Event("OnClick", &TMenuItem::OnClick);
        });
    return info;
}

TMenuItem::TMenuItem(TComponent* owner)
    : TComponent(owner)
{
}

TMenuItem::~TMenuItem()
{
    Destroying();
    // Children are taken from the back and detached with Remove before Free. The child's own
    // destructor then finds parent_ null and does not touch this vector while it is being emptied.
    while (!items_.empty()) {
        TMenuItem* child = items_.back();
        Remove(child);
        child->Free();
    }
    // Detaches from the parent so the parent's items_ keeps no pointer to this object.
    if (parent_)
        parent_->Remove(this);
}

TMenuItem* TMenuItem::Items(int index) const
{
    // Returns nullptr when the index is out of range; Delete relies on this to ignore bad indexes.
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this)
        return;
    // An item has one parent, so it is detached first. Within the same parent this shrinks Count
    // before the clamp: with 3 children, Insert(3, Items(0)) removes it, Count becomes 2, the
    // index clamps to 2, and the item moves to the end.
    if (item->parent_)
        item->parent_->Remove(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item)
{
    // Removing an item that is not a child does nothing. Remove only detaches; Delete also frees.
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end())
        return;
    items_.erase(it);
    item->parent_ = nullptr;
}

void TMenuItem::Delete(int index)
{
    if (TMenuItem* item = Items(index)) {
        Remove(item);
        item->Free();
    }
}

void TMenuItem::Clear()
{
    while (!items_.empty())
        Delete(Count() - 1);
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(std::string_view caption) const
{
    // Searches direct children only, not grandchildren, and strips ampersands on both sides before
    // SameName compares. The first match in order wins.
    std::string wanted = WithoutAmpersands(caption);
    for (TMenuItem* i : items_)
        if (SameName(WithoutAmpersands(i->caption_), wanted))
            return i;
    return nullptr;
}

void TMenuItem::SetChecked(bool v)
{
    // An unchanged value returns early, so siblings are only cleared when the item actually
    // becomes checked.
    if (v == checked_)
        return;
    checked_ = v;
    if (v && radioItem_)
        TurnSiblingsOff();
}

void TMenuItem::SetRadioItem(bool v)
{
    // Turning on RadioItem for an item that is already checked clears its group at once.
    radioItem_ = v;
    if (v && checked_)
        TurnSiblingsOff();
}

void TMenuItem::TurnSiblingsOff()
{
    if (!parent_)
        return;
    // Writes checked_ directly instead of calling SetChecked, so clearing a sibling cannot start
    // another round. Non-radio siblings and siblings with a different GroupIndex are left alone.
    for (TMenuItem* i : parent_->items_)
        if (i != this && i->radioItem_ && i->groupIndex_ == groupIndex_)
            i->checked_ = false;
}

void TMenuItem::Click()
{
    if (!enabled_ || IsDestroying())
        return;
    // The toggle runs before OnClick, so the handler sees the new state. It goes through
    // SetChecked, so a radio sibling is cleared: clicking an unchecked radio AutoCheck item checks
    // it and clears its group, and a second click unchecks it.
    if (autoCheck_)
        SetChecked(!checked_);
    OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const
{
    // Items directly under a menu's root report the menu itself as parent. Deeper items report
    // their parent item, and a detached item reports null.
    if (parent_ && parent_->menu_)
        return parent_->menu_;
    return parent_;
}

bool TMenuItem::SetParentComponent(TComponent* parent)
{
    // A menu parent adds the item to the menu's root. Any other kind of parent is rejected with
    // false.
    if (auto* menu = dynamic_cast<TMenu*>(parent)) {
        menu->Items()->Add(this);
        return true;
    }
    if (auto* item = dynamic_cast<TMenuItem*>(parent)) {
        item->Add(this);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TMenu::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TMenu>(
        "TMenu", TComponent::StaticClassInfo(), [](TClassBuilder<TMenu>& c) {
            c.Reference<TImageList>("Images", &TMenu::Images, &TMenu::SetImages);
            c.Bool("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw);
            // No setter is given: the root item is created by the TMenu constructor and cannot be
            // replaced.
            c.Object<TMenuItem>("Items", &TMenu::Items, nullptr);
        });
    return info;
}

TMenu::TMenu(TComponent* owner)
    : TComponent(owner)
    , items_(new TMenuItem(this))
{
    // Marks the root so GetParentComponent can report the menu instead of this hidden item.
    items_->menu_ = this;
}

TMenu::~TMenu() { Destroying(); }

void TMenu::SetImages(TImageList* images)
{
    // Unregisters from the old image list so it no longer sends this menu notices.
    if (images_)
        images_->RemoveFreeNotification(this);
    images_ = images;
    if (images)
        images->FreeNotification(this);
}

void TMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The image list registered in SetImages is being freed, so the pointer to it is cleared.
    if (operation == TOperation::opRemove && component == images_)
        images_ = nullptr;
}

TMenuItem* TMenu::FindItem(std::string_view name) const
{
    // Depth-first search with an explicit stack. The root itself is skipped and items are matched
    // by Name, not Caption. Children are pushed in order and popped in reverse, so later siblings
    // are searched first; with duplicate names, the one found follows that order.
    std::vector<TMenuItem*> stack { items_ };
    while (!stack.empty()) {
        TMenuItem* i = stack.back();
        stack.pop_back();
        if (i != items_ && SameName(i->Name(), name))
            return i;
        for (int k = 0; k < i->Count(); ++k)
            stack.push_back(i->Items(k));
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TPopupMenu::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TPopupMenu>(
        "TPopupMenu", TMenu::StaticClassInfo(), [](TClassBuilder<TPopupMenu>& c) {
            c.Bool("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup);
            c.Event("OnPopup", &TPopupMenu::OnPopup);
        });
    return info;
}

TPopupMenu::TPopupMenu(TComponent* owner)
    : TMenu(owner)
{
}

TPopupMenu::~TPopupMenu()
{
    Destroying();
    // Deleting a null pointer does nothing, so this is harmless when QtMenu was never called.
    delete menu_.data();
}

static void BuildQtMenu(QMenu* menu, TMenuItem* root, TImageList* images)
{
    // Starts from an empty QMenu each time, so the actions from the previous build are removed
    // along with their connections.
    menu->clear();
    for (int i = 0; i < root->Count(); ++i) {
        TMenuItem* item = root->Items(i);
        // Hidden items produce nothing at all, and line items become separators.
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            menu->addSeparator();
            continue;
        }
        QString caption = QString::fromStdString(item->Caption());
        // An item with children becomes a submenu. Only its Enabled state and its children carry
        // over, so its own Click and checked state are not wired.
        if (item->Count() > 0) {
            QMenu* sub = menu->addMenu(caption);
            sub->setEnabled(item->Enabled());
            BuildQtMenu(sub, item, images);
            continue;
        }
        QAction* a = menu->addAction(caption);
        a->setEnabled(item->Enabled());
        // Checkable when the item is checked or is a radio or AutoCheck item. Qt's toggle is not
        // written back here; Click does the state change.
        a->setCheckable(item->Checked() || item->RadioItem() || item->AutoCheck());
        a->setChecked(item->Checked());
        a->setToolTip(QString::fromStdString(item->Hint()));
        if (item->Default()) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
        if (images && item->ImageIndex() >= 0)
            a->setIcon(images->Icon(item->ImageIndex()));
        QPointer<QMenu> owner = menu;
        // Using the action as the context object ends the connection when the action is destroyed.
        // The captured reference is tested before Click is called.
        QObject::connect(a, &QAction::triggered, a, [item = TComponentRef<TMenuItem>(item)] {
            if (item)
                item->Click();
        });
    }
}

QMenu* TPopupMenu::QtMenu()
{
    // The QMenu is created on first use and aboutToShow is connected once, so every showing
    // rebuilds from the current item tree.
    if (!menu_) {
        menu_ = new QMenu;
        QObject::connect(menu_.data(), &QMenu::aboutToShow, menu_.data(), [this] { Rebuild(); });
    }
    return menu_;
}

void TPopupMenu::Rebuild() { BuildQtMenu(QtMenu(), Items(), Images()); }

void TPopupMenu::Popup(int x, int y)
{
    // OnPopup runs before popup, and popup raises aboutToShow and so Rebuild. Changes the handler
    // makes to items therefore show in this popup.
    OnPopup(this);
    QtMenu()->popup(QPoint(x, y));
}

} // namespace zrv
