/*
 * Registers the published properties of TToggleButton and keeps `down_` and the Qt push button's
 * checked state in step. A native click toggles the button through `SetDown` only when it has a
 * group. `SetDown` hands the change to `SetDownInGroup`. `UpdateLook` then copies the state onto
 * the widget.
 */
#include "platform/components/ToggleButton.h"

#include "platform/components/GroupDown.h"

#include <QPushButton>
#include <QSignalBlocker>

namespace zrv {

const TClassInfo& TToggleButton::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TToggleButton>(
        "TToggleButton", TButton::StaticClassInfo(), [](TClassBuilder<TToggleButton>& c) {
            c.Int("GroupIndex", &TToggleButton::GroupIndex, &TToggleButton::SetGroupIndex);
            c.Bool("AllowAllUp", &TToggleButton::AllowAllUp, &TToggleButton::SetAllowAllUp);
            c.Bool("Down", &TToggleButton::Down, &TToggleButton::SetDown);
        });
    return info;
}

TToggleButton::TToggleButton(TComponent* owner)
    : TButton(owner)
{
}

void TToggleButton::SetGroupIndex(int v)
{
    groupIndex_ = v;
    // Leaving every group also releases the button, so a button with `GroupIndex` 0 never stays
    // down.
    if (v == 0)
        down_ = false;
    UpdateLook();
}

void TToggleButton::SetDown(bool v) { SetDownInGroup(*this, v); }

void TToggleButton::NativeClicked()
{
    // Only a grouped button toggles. With `GroupIndex` 0 it acts as a plain button and still
    // raises `Click`.
    if (groupIndex_ != 0)
        SetDown(!down_);
    UpdateLook();
    Click();
}

void TToggleButton::UpdateLook()
{
    auto* b = static_cast<QPushButton*>(Handle());
    if (!b)
        return;
    // Blocks the widget's signals so that setting its checked state here reports nothing back.
    QSignalBlocker block(b);
    b->setCheckable(groupIndex_ != 0);
    b->setChecked(down_);
}

} // namespace zrv
