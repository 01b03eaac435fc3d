/*
 * Components form an ownership tree: each owner lists what it owns, frees it when it is itself
 * destroyed, and keeps names unique among its children. A named component is also stored in its
 * owner's published field of the same name, and that field is cleared again on rename or removal.
 * Free-notification links are kept in both components' lists; when either side is destroyed, the
 * other is sent opRemove. Notification passes insert and remove events on to every owned
 * component.
 */
#include "platform/components/Component.h"

#include <algorithm>

namespace zrv {

namespace {
    // Identifiers use ASCII letters and underscore only.
    bool IsIdentStart(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    }
    bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
} // namespace

const TClassInfo& TComponent::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TComponent>(
        "TComponent", TPersistent::StaticClassInfo(), [](TClassBuilder<TComponent>& c) {
            c.Text("Name", &TComponent::Name, &TComponent::SetName);
            c.Int("Tag", &TComponent::Tag, &TComponent::SetTag);
        });
    return info;
}

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    state_ |= csDestroying;
    // One at a time, from the list itself: whoever hears of this end may end others on the
    // list meanwhile (a weak reference that goes away takes itself off).
    while (!freeNotifies_.empty()) {
        TComponent* c = freeNotifies_.front();
        freeNotifies_.erase(freeNotifies_.begin());
        auto& theirs = c->freeNotifies_;
        // This component is taken off the other's list before the other is told, so nothing tries
        // to notify it back.
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        c->Notification(this, TOperation::opRemove);
    }
    // Owned components are destroyed while this still has its owner, and the owner unlinks it
    // last.
    DestroyComponents();
    if (owner_)
        owner_->RemoveComponent(this);
}

void TComponent::Free()
{
    // Destroying and BeforeDestruction run only if nothing marked this earlier. A component
    // already marked by its owner's Destroying goes straight to delete.
    if (!IsDestroying()) {
        Destroying();
        BeforeDestruction();
    }
    delete this;
}

bool TComponent::IsValidName(std::string_view name)
{
    // An empty name is valid and means unnamed; otherwise "_a1" passes and "1a" fails.
    if (name.empty())
        return true;
    if (!IsIdentStart(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(), IsIdentChar);
}

bool TComponent::SetName(const std::string& name)
{
    if (name == name_)
        return true;
    if (!IsValidName(name))
        return false;
    // A name already used by a sibling under the same owner makes the rename fail with the name
    // unchanged.
    if (owner_ && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this)
            return false;
    }
    // The owner's field for the old name is cleared before the new one is assigned.
    ClearOwnerField();
    name_ = name;
    if (owner_ && !name_.empty())
        if (const TFieldInfo* f = owner_->ClassInfo().FindField(name_))
            f->Assign(owner_, this); // a field of another class stays as it is
    return true;
}

void TComponent::ClearOwnerField()
{
    if (!owner_ || name_.empty())
        return;
    if (const TFieldInfo* f = owner_->ClassInfo().FindField(name_))
        if (f->Get(owner_) == this)
            f->Assign(owner_, nullptr);
}

TComponent* TComponent::Components(int index) const
{
    // An out-of-range index yields null.
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (!owner_)
        return -1;
    const auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    // An empty name never matches, so unnamed children cannot be found by name.
    if (name.empty())
        return nullptr;
    for (TComponent* c : components_)
        if (SameName(c->name_, name))
            return c;
    return nullptr;
}

void TComponent::SetLoadingState(bool loading)
{
    if (loading)
        state_ |= csLoading;
    else
        state_ &= ~uint32_t(csLoading);
}

void TComponent::InsertComponent(TComponent* component)
{
    // Inserting into the current owner does nothing; a component with another owner is first
    // removed from it.
    if (!component || component->owner_ == this)
        return;
    if (component->owner_)
        component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->owner_ != this)
        return;
    // Listeners hear of the removal while the component is still owned and its owner field still
    // set.
    Notification(component, TOperation::opRemove);
    component->ClearOwnerField();
    components_.erase(
        std::remove(components_.begin(), components_.end(), component), components_.end());
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        // Removing before Free leaves the child without an owner, so its destructor does not try
        // to remove it again.
        TComponent* c = components_.back();
        RemoveComponent(c);
        c->Free();
    }
}

void TComponent::Destroying()
{
    // Marking stops at an already-marked component and otherwise reaches the whole owned subtree.
    if (IsDestroying())
        return;
    state_ |= csDestroying;
    for (TComponent* c : components_)
        c->Destroying();
}

void TComponent::Loaded() { SetLoadingState(false); }

void TComponent::FreeNotification(TComponent* component)
{
    // Null and self are ignored, and each list gains each partner at most once.
    if (!component || component == this)
        return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    auto& theirs = component->freeNotifies_;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end())
        theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    freeNotifies_.erase(
        std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
    auto& theirs = component->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // A removed component is dropped from the free-notification list so no pointer to it remains.
    if (operation == TOperation::opRemove)
        freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component),
            freeNotifies_.end());
    // Copy: a component may go away while it hears about another one.
    std::vector<TComponent*> list = components_;
    for (TComponent* c : list)
        if (c != component)
            c->Notification(component, operation);
}

TComponent* TComponent::OwnedComponentAt(const void* address) const
{
    // The search is depth-first, checking this component before its owned ones in list order.
    if (!address)
        return nullptr;
    if (address == static_cast<const void*>(this))
        return const_cast<TComponent*>(this);
    for (TComponent* c : components_)
        if (TComponent* found = c->OwnedComponentAt(address))
            return found;
    return nullptr;
}

} // namespace zrv
