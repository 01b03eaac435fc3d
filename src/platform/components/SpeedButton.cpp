/*
 * Wraps a QToolButton as a graphic control whose properties are published through the class
 * builder. Glyph edits, caption changes and group or down changes all end in UpdateLook, which
 * rebuilds checkability, check state, icon and button style from the fields while the widget's
 * signals are blocked. A native click toggles Down only for grouped buttons, through
 * SetDownInGroup, and then raises Click.
 */
#include "platform/components/SpeedButton.h"

#include "platform/components/GroupDown.h"

#include "platform/components/Glyphs.h"

#include <QSignalBlocker>
#include <QToolButton>

namespace zrv {

const TClassInfo& TSpeedButton::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TSpeedButton>(
        "TSpeedButton", TGraphicControl::StaticClassInfo(), [](TClassBuilder<TSpeedButton>& c) {
            c.Text("Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption);
            c.Object<TBitmap>("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
            c.Int("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs);
            c.Bool("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat);
            c.Int("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex);
            c.Bool("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp);
            c.Bool("Down", &TSpeedButton::Down, &TSpeedButton::SetDown);
            c.Enum("Layout", ButtonLayoutEnum(), &TSpeedButton::Layout, &TSpeedButton::SetLayout);
            c.Int("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin);
            c.Int("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing);
            c.Bool("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent);
        });
    return info;
}

TSpeedButton::TSpeedButton(TComponent* owner)
    : TSpeedButton(owner, NewHandle<QToolButton>())
{
}

// Starts at 23 by 22 pixels and never takes the focus. The glyph's OnChange refreshes the look, so
// edits made to the owned bitmap in place show up. Native clicks are dropped entirely while events
// are disabled, which leaves Down unchanged.
TSpeedButton::TSpeedButton(TComponent* owner, QToolButton* handle)
    : TGraphicControl(owner, handle)
    , glyph_(std::make_unique<TBitmap>())
{
    SetClickOnMouseUp(false);
    SetBounds(0, 0, 23, 22);
    handle->setFocusPolicy(Qt::NoFocus);
    handle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    glyph_->OnChange = TNotifyEvent([this](TObject*) { UpdateLook(); });
    QObject::connect(handle, &QToolButton::clicked, handle, [this] {
        if (EventsEnabled())
            NativeClicked();
    });
}

TSpeedButton::~TSpeedButton() { Destroying(); }

QToolButton* TSpeedButton::ButtonWidget() const { return static_cast<QToolButton*>(Handle()); }

// Copies into the owned bitmap instead of keeping the pointer. Null empties it, and passing the
// button's own Glyph() back is skipped.
void TSpeedButton::SetGlyph(TBitmap* glyph)
{
    if (!glyph)
        glyph_->Clear();
    else if (glyph != glyph_.get())
        glyph_->Assign(*glyph);
}

// For example, 0 becomes 1 and 7 becomes 4; an unchanged count skips the redraw.
void TSpeedButton::SetNumGlyphs(int n)
{
    n = std::clamp(n, 1, 4);
    if (n == numGlyphs_)
        return;
    numGlyphs_ = n;
    UpdateLook();
}

void TSpeedButton::SetFlat(bool v)
{
    flat_ = v;
    ButtonWidget()->setAutoRaise(v);
}

// Index 0 means ungrouped, so the button cannot stay down; UpdateLook makes the widget checkable
// only for a nonzero index.
void TSpeedButton::SetGroupIndex(int v)
{
    groupIndex_ = v;
    if (v == 0)
        down_ = false;
    UpdateLook();
}

// Only the siblings now under the same parent are updated; buttons that join the group later keep
// their own value.
void TSpeedButton::SetAllowAllUp(bool v)
{
    allowAllUp_ = v;
    // The classic button shares the setting with the rest of its group.
    if (TWinControl* p = Parent(); p && groupIndex_ != 0)
        for (int i = 0; i < p->ControlCount(); ++i)
            if (auto* b = dynamic_cast<TSpeedButton*>(p->Controls(i));
                b && b != this && b->groupIndex_ == groupIndex_)
                b->allowAllUp_ = v;
}

void TSpeedButton::SetDown(bool v) { SetDownInGroup(*this, v); }

void TSpeedButton::SetLayout(TButtonLayout v)
{
    layout_ = v;
    QToolButton* b = ButtonWidget();
    // A glyph at the top or bottom puts the text under the icon; right-to-left direction puts a
    // blGlyphRight glyph after the text.
    b->setToolButtonStyle(v == TButtonLayout::blGlyphTop || v == TButtonLayout::blGlyphBottom
            ? Qt::ToolButtonTextUnderIcon
            : Qt::ToolButtonTextBesideIcon);
    b->setLayoutDirection(v == TButtonLayout::blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void TSpeedButton::TextChanged()
{
    ButtonWidget()->setText(QString::fromStdString(text_));
    UpdateLook();
}

void TSpeedButton::UpdateLook()
{
    QToolButton* b = ButtonWidget();
    if (!b)
        return;
    // Keeps setChecked and the other changes below from emitting signals back into this component.
    QSignalBlocker block(b);
    b->setCheckable(groupIndex_ != 0);
    b->setChecked(down_);
    QIcon icon = GlyphIcon(*glyph_, numGlyphs_);
    b->setIcon(icon);
    // The icon size is one frame of the strip: a 64 by 16 bitmap with NumGlyphs 4 gives 16 by 16.
    if (!glyph_->Empty())
        b->setIconSize(QSize(glyph_->Width() / numGlyphs_, glyph_->Height()));
    // With no caption only the icon shows, with a caption but no glyph only the text, otherwise
    // both side by side.
    b->setToolButtonStyle(text_.empty() ? Qt::ToolButtonIconOnly
            : glyph_->Empty()           ? Qt::ToolButtonTextOnly
                                        : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::NativeClicked()
{
    // Down changes before Click, so OnClick handlers see the new state.
    if (groupIndex_ != 0)
        SetDown(!down_);
    UpdateLook();
    Click();
}

} // namespace zrv
