#pragma once
// TComponentRef<T>: a weak reference to a component. It reads nullptr from the moment the
// component is destroyed: the reference asks the component for a free notification
// (FreeNotification) and forgets it when told (Notification with opRemove). A component that
// is created later at the same address is therefore never taken for the one that went.
//
// Keep one wherever code holds on to a component across something that may free it: an event
// handler, a nested event loop, a queued call. It reads like a pointer (as QPointer does):
//
//     TComponentRef<TControl> alive(control);
//     control->Click();            // OnClick may free the control
//     if (alive && alive->Focused())
//         ...

#include "platform/components/Component.h"

namespace zrv {

// The untyped part. Each reference that points somewhere owns a small link component that
// the target lists among those it notifies.
class TComponentRefBase {
public:
    TComponentRefBase() = default;
    explicit TComponentRefBase(TComponent* component) { Reset(component); }
    TComponentRefBase(const TComponentRefBase& other) { Reset(other.Get()); }
    TComponentRefBase(TComponentRefBase&& other) noexcept
        : link_(other.link_)
    {
        other.link_ = nullptr;
    }
    TComponentRefBase& operator=(const TComponentRefBase& other)
    {
        Reset(other.Get());
        return *this;
    }
    TComponentRefBase& operator=(TComponentRefBase&& other) noexcept;
    ~TComponentRefBase() { Reset(nullptr); }

    TComponent* Get() const;
    // Points the reference at another component (nullptr: nowhere).
    void Reset(TComponent* component);

private:
    class TLink;
    TLink* link_ = nullptr;
};

template <typename T> class TComponentRef {
public:
    TComponentRef() = default;
    TComponentRef(T* component)
        : ref_(component)
    {
    }
    TComponentRef& operator=(T* component)
    {
        ref_.Reset(component);
        return *this;
    }

    // The component, or nullptr once it has been destroyed.
    T* Get() const { return static_cast<T*>(ref_.Get()); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset(T* component = nullptr) { ref_.Reset(component); }

private:
    TComponentRefBase ref_;
};

} // namespace zrv
