#pragma once
// THandlerStore: the event handlers a window took over from its controls, so that its hooks can
// run them after their own check and hand them back later. Entries are keyed by component name
// and event name ("btnOk.OnClick"); they are only added, never replaced: the first handler stored
// for a key is the one the control had before it was first taken over. An empty handler is not
// stored, and a missing key means the control had none.

#include "platform/components/Event.h"

#include <string>
#include <utility>
#include <vector>

namespace zrv {

class TComponent;
class TObject;

class THandlerStore {
public:
    // Takes over the component's event: keeps its current handler (never one of `windowHooks`,
    // the taking window's own hooks, which would make a hook call itself) and sets `hook`.
    // False, and nothing changes, when the component has no such event.
    bool TakeOver(TComponent* component, const std::string& event, const TMethod& hook,
        const std::vector<TMethod>& windowHooks);
    // Gives the component's event back the handler kept for it (none when none was kept).
    void GiveBack(TComponent* component, const std::string& event) const;
    // Runs the handler kept for the component's event, if any, with `sender`.
    void CallKept(TComponent* component, const std::string& event, TObject* sender) const;

    // Keeps `handler` for the component's event unless the key has one already or it is empty;
    // true when it was kept.
    bool Store(const std::string& component, const std::string& event, const TMethod& handler);
    // The first handler stored for the component's event; an empty method when there is none.
    TMethod Find(const std::string& component, const std::string& event) const;
    bool Has(const std::string& component, const std::string& event) const;

    // The keys in the order they were stored; component names compare without regard to case,
    // as the window finds its components.
    std::vector<std::string> Keys() const;
    void Clear() { entries_.clear(); }

    static std::string Key(const std::string& component, const std::string& event);

private:
    std::vector<std::pair<std::string, TMethod>> entries_;
};

} // namespace zrv
