#pragma once
// TToggleButton: a push button that stays down, as a speed button with a GroupIndex does, but
// takes the focus and has its place in the tab order, so that the keyboard reaches it (Space
// toggles it). Down buttons of one group (same parent, same GroupIndex) release each other; a
// down button comes up again only when AllowAllUp.

#include "platform/components/Button.h"

namespace zrv {

class TToggleButton : public TButton {
public:
    explicit TToggleButton(TComponent* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v) { allowAllUp_ = v; }
    bool Down() const { return down_; }
    void SetDown(bool v);

protected:
    void NativeClicked() override;

private:
    void UpdateLook();

    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;

    template <class T> friend void SetDownInGroup(T& self, bool v);
};

} // namespace zrv
