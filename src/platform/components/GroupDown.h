#pragma once
// The down state of the buttons that stay down (speed buttons and toggle buttons). With a group
// index a button stays down when clicked and releases the other down buttons of its group (same
// parent, same group index, same class); a down button comes up again only when the group allows
// all up. A button class keeps `groupIndex_`, `allowAllUp_` and `down_`, draws its state with
// `UpdateLook()`, and names SetDownInGroup its friend.

#include "platform/components/Control.h"

namespace zrv {

template <class T> void SetDownInGroup(T& self, bool v)
{
    if (self.groupIndex_ == 0)
        v = false;
    if (v == self.down_)
        return;
    if (self.down_ && !self.allowAllUp_)
        return; // a group always keeps one button down
    self.down_ = v;
    if (v)
        if (TWinControl* p = self.Parent())
            for (int i = 0; i < p->ControlCount(); ++i)
                if (auto* b = dynamic_cast<T*>(p->Controls(i));
                    b && b != &self && b->groupIndex_ == self.groupIndex_ && b->down_) {
                    b->down_ = false;
                    b->UpdateLook();
                }
    self.UpdateLook();
}

} // namespace zrv
