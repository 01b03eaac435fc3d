/*
 * Implements TF2Button, a flat speed button tied to one edit control: clicking it focuses that
 * control and asks the owning form, by message, to open its lookup. The button follows its control
 * through free notification, so the link is dropped when the control is freed. With AutoAlign it
 * places itself just right of the control, as a square the control's height.
 */
#include "controls/F2Button.h"

#include "platform/components/ComponentRef.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Form.h"

#include <algorithm>

namespace zrv {

TCustomForm* OwnerFormOf(const TComponent* control)
{
    // The owner chain is searched first, so a form that owns the control wins; only then is the
    // visual parent form used.
    for (const TComponent* c = control; c; c = c->Owner())
        if (auto* form = dynamic_cast<const TCustomForm*>(c))
            return const_cast<TCustomForm*>(form);
    auto* asControl = dynamic_cast<const TControl*>(control);
    return asControl ? GetParentForm(asControl) : nullptr;
}

bool SendLookupRequest(TWinControl* control)
{
    TCustomForm* form = control ? OwnerFormOf(control) : nullptr;
    if (!form)
        return false;
    // The message carries the control's pointer as its last argument; the form does not get it
    // when no form was found.
    form->Perform(ZM_LOOKUPREQUEST, 0, reinterpret_cast<intptr_t>(control));
    return true;
}

const TClassInfo& TF2Button::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TF2Button>(
        "TF2Button", TGSpeedButton::StaticClassInfo(), [](TClassBuilder<TF2Button>& c) {
            // A refused binding is reported to the user, not a reason to refuse the form.
            c.Reference<TWinControl>("F2Control", &TF2Button::F2Control,
                [](TF2Button* b, TWinControl* c) { b->SetF2Control(c); });
            c.Bool("AutoAlign", &TF2Button::AutoAlign, &TF2Button::SetAutoAlign);
            c.Int("Gap", &TF2Button::Gap, &TF2Button::SetGap);
        });
    return info;
}

TF2Button::TF2Button(TComponent* owner)
    : TGSpeedButton(owner)
{
    SetFlat(true);
    SetGlyphIndex(8);
}

TF2Button::~TF2Button()
{
    if (f2Control_)
        f2Control_->RemoveFreeNotification(this);
}

bool TF2Button::SetF2Control(TWinControl* control)
{
    // A repeated control, or one that another F2Button nearby already points to, returns false and
    // changes nothing, the latter after telling the user. Null always unbinds.
    if (control) {
        if (control == f2Control_)
            return false;
        // The buttons that could be beside the same edit: those of this button's parent control
        // (owned by it or placed on it); without a parent, those of the owner.
        std::vector<TComponent*> near;
        if (TWinControl* p = Parent()) {
            for (int i = 0; i < p->ComponentCount(); ++i)
                near.push_back(p->Components(i));
            for (int i = 0; i < p->ControlCount(); ++i)
                near.push_back(p->Controls(i));
        } else if (TComponent* o = Owner()) {
            for (int i = 0; i < o->ComponentCount(); ++i)
                near.push_back(o->Components(i));
        }
        for (TComponent* c : near)
            if (auto* other = dynamic_cast<TF2Button*>(c);
                other && other != this && other->f2Control_ == control) {
                MessageDlg(
                    "不能同时有两个 F2Button 指到同一个 Edit.", TMsgDlgType::mtError, mbOKOnly);
                return false;
            }
    }
    // Free notification moves from the old control to the new one before the button aligns itself.
    if (f2Control_)
        f2Control_->RemoveFreeNotification(this);
    f2Control_ = control;
    if (control)
        control->FreeNotification(this);
    AlignToControl();
    return true;
}

void TF2Button::SetAutoAlign(bool v)
{
    autoAlign_ = v;
    AlignToControl();
}

void TF2Button::SetGap(int gap)
{
    // A gap of -5 becomes 0 and 300 becomes 255; an unchanged value skips realigning.
    gap = std::clamp(gap, 0, 255);
    if (gap == gap_)
        return;
    gap_ = gap;
    AlignToControl();
}

void TF2Button::AlignToControl()
{
    if (!f2Control_ || !autoAlign_)
        return;
    int h = f2Control_->Height();
    // A control at left 10, width 100, top 20 and height 21 with gap 2 puts the button at (112,
    // 20), 21 x 21.
    SetBounds(f2Control_->Left() + f2Control_->Width() + gap_, f2Control_->Top(), h, h);
}

void TF2Button::Click()
{
    // The inherited click, with OnClick, runs first; the lookup is only requested when the control
    // still exists, is enabled and actually got focus.
    TGSpeedButton::Click();
    TComponentRef<TWinControl> control(f2Control_); // OnClick may have freed it
    if (!control || !control->Enabled())
        return;
    if (control->CanFocus())
        control->SetFocus();
    if (control && control->Focused())
        SendLookupRequest(control);
}

void TF2Button::Notification(TComponent* component, TOperation operation)
{
    TGSpeedButton::Notification(component, operation);
    // Dropping the link when the bound control is freed makes later clicks and alignment see null.
    if (operation == TOperation::opRemove && component == f2Control_)
        f2Control_ = nullptr;
}

} // namespace zrv
