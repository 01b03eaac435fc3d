/*
 * Each reference that points somewhere owns a hidden link component with no owner, registered for
 * free notifications on its target; when the target is destroyed, the link's Notification clears
 * its stored pointer, so Get reads nullptr. Reset makes the link on first use and deletes it when
 * pointed nowhere; a move hands the link over without registering again.
 */
#include "platform/components/ComponentRef.h"

namespace zrv {

// A component of its own, owned by nobody, so that it can take part in free notifications.
class TComponentRefBase::TLink : public TComponent {
public:
    TLink()
        : TComponent(nullptr)
    {
    }
    ~TLink() override { Attach(nullptr); }

    TComponent* Target() const { return target_; }

    void Attach(TComponent* target)
    {
        if (target == target_)
            return;
        // The old target is told to forget this link first, so it will not notify a link that no
        // longer points at it.
        if (target_)
            target_->RemoveFreeNotification(this);
        target_ = target;
        if (target_)
            target_->FreeNotification(this);
    }

    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == TOperation::opRemove && component == target_)
            target_ = nullptr;
    }

private:
    TComponent* target_ = nullptr;
};

TComponentRefBase& TComponentRefBase::operator=(TComponentRefBase&& other) noexcept
{
    if (this != &other) {
        // Drops this reference's own link before taking over the other one's.
        Reset(nullptr);
        link_ = other.link_;
        other.link_ = nullptr;
    }
    return *this;
}

TComponent* TComponentRefBase::Get() const { return link_ ? link_->Target() : nullptr; }

void TComponentRefBase::Reset(TComponent* component)
{
    if (!component) {
        delete link_; // takes itself off the target's list
        link_ = nullptr;
        return;
    }
    if (!link_)
        link_ = new TLink;
    link_->Attach(component);
}

} // namespace zrv
