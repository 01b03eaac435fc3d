/*
 * Keeps the event handlers that a window displaces when it installs its own hooks, keyed by
 * component name and event name. The kept handlers can then be run from the hook or put back.
 * TakeOver saves the current handler and installs the hook, CallKept runs the saved handler, and
 * GiveBack restores it. Keys compare without regard to case.
 */
#include "forms/base/HandlerStore.h"

#include "lib/LibRTTI.h"
#include "platform/CodePage.h"
#include "platform/components/Component.h"

#include <algorithm>

namespace zrv {

std::string THandlerStore::Key(const std::string& component, const std::string& event)
{
    // For example, "edName" and "OnExit" give "edName.OnExit".
    return component + "." + event;
}

bool THandlerStore::Store(
    const std::string& component, const std::string& event, const TMethod& handler)
{
    // An unassigned handler or a key already stored is refused, so the first handler kept for a
    // key stays.
    if (!handler.Assigned() || Has(component, event))
        return false;
    entries_.emplace_back(Key(component, event), handler);
    return true;
}

TMethod THandlerStore::Find(const std::string& component, const std::string& event) const
{
    const std::string key = Key(component, event);
    auto it = std::find_if(
        entries_.begin(), entries_.end(), [&key](const auto& e) { return SameText(e.first, key); });
    // A key with no entry gives an empty method.
    return it == entries_.end() ? TMethod {} : it->second;
}

bool THandlerStore::Has(const std::string& component, const std::string& event) const
{
    const std::string key = Key(component, event);
    return std::any_of(
        entries_.begin(), entries_.end(), [&key](const auto& e) { return SameText(e.first, key); });
}

bool THandlerStore::TakeOver(TComponent* component, const std::string& event, const TMethod& hook,
    const std::vector<TMethod>& windowHooks)
{
    if (!component || !HasProp(component, event))
        return false;
    const TMethod current = GetEventPropOf(component, event);
    // A current handler that is one of the window's hooks is not kept, so a repeated take-over
    // leaves the original handler as the kept one.
    const bool isHook
        = std::find(windowHooks.begin(), windowHooks.end(), current) != windowHooks.end();
    if (!isHook)
        Store(component->Name(), event, current);
    // The hook is installed even when nothing was kept.
    SetEventPropOf(component, event, hook);
    return true;
}

void THandlerStore::GiveBack(TComponent* component, const std::string& event) const
{
    if (component && HasProp(component, event))
        SetEventPropOf(component, event, Find(component->Name(), event));
}

void THandlerStore::CallKept(TComponent* component, const std::string& event, TObject* sender) const
{
    if (!component)
        return;
    TNotifyEvent handler;
    // The kept method runs only when it can be taken as a notify event; an empty one does nothing.
    if (handler.Assign(Find(component->Name(), event)))
        handler(sender);
}

std::vector<std::string> THandlerStore::Keys() const
{
    std::vector<std::string> keys;
    for (const auto& e : entries_)
        keys.push_back(e.first);
    return keys;
}

} // namespace zrv
