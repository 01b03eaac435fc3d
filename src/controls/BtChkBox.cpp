/*
 * Implements TBitCheckBox, a check box drawn from bitmaps: one glyph strip per state, each either
 * set by the user or filled with the module's built-in picture, painted beside a caption. The
 * glyphs and their image counts sit in arrays indexed by Index(state). A bitmap's OnChange calls
 * GlyphChanged, which reloads the default picture when the strip became empty and works out the
 * count again from the strip's shape. Clicks, the space key and the caption's accelerator all
 * toggle through SetState, which repaints and calls StateChanged. Paint places the caption through
 * CaptionRect and puts the glyph on the other side.
 */
#include "controls/BtChkBox.h"

#include "platform/components/ComponentRef.h"
#include "platform/components/Properties.h"

#include <QFontMetrics>
#include <QImage>
#include <QWidget>
#include <algorithm>

namespace zrv {

// Reads the picture from the Qt resource path ":/controls/<name>.xpm"; when there is no such
// resource, false comes back and the bitmap is left as it was.
bool LoadModulePicture(const std::string& name, TBitmap& bitmap)
{
    QImage image(QString::fromStdString(":/controls/" + name + ".xpm"));
    if (image.isNull())
        return false;
    bitmap.SetImage(image);
    return true;
}

namespace {
    // Any state other than checked or grayed uses the unchecked picture.
    const char* DefaultPictureName(TCheckBoxState state)
    {
        switch (state) {
        case TCheckBoxState::cbChecked:
            return "CHECKED";
        case TCheckBoxState::cbGrayed:
            return "GRAYED";
        default:
            return "UNCHECKED";
        }
    }
} // namespace

const TClassInfo& TBitCheckBox::StaticClassInfo()
{
    // Defined once, on the first call, through a function-local static; each published name is
    // tied to its getter and setter.
    static const TClassInfo& info = TClassInfo::Define<TBitCheckBox>(
        "TBitCheckBox", TCustomControl::StaticClassInfo(), [](TClassBuilder<TBitCheckBox>& c) {
            using B = TBitCheckBox;
            c.Text("Caption", &B::Caption, &B::SetCaption);
            c.Enum("State", CheckBoxStateEnum(), &B::State, &B::SetState);
            c.Bool("Checked", &B::Checked, &B::SetChecked);
            c.Bool("AllowGrayed", &B::AllowGrayed, &B::SetAllowGrayed);
            c.Enum("Alignment", LeftRightEnum(), &B::Alignment, &B::SetAlignment);
            c.Bool("Ctl3D", &B::Ctl3D, &B::SetCtl3D);
            c.Bool("ParentCtl3D", &B::ParentCtl3D, &B::SetParentCtl3D);
            c.Object<TBitmap>("CheckedGlyph", &B::CheckedGlyph, &B::SetCheckedGlyph);
            c.Object<TBitmap>("UncheckedGlyph", &B::UncheckedGlyph, &B::SetUncheckedGlyph);
            c.Object<TBitmap>("GrayedGlyph", &B::GrayedGlyph, &B::SetGrayedGlyph);
            c.Int("CheckedNumGlyphs", &B::CheckedNumGlyphs, &B::SetCheckedNumGlyphs);
            c.Int("UncheckedNumGlyphs", &B::UncheckedNumGlyphs, &B::SetUncheckedNumGlyphs);
            c.Int("GrayedNumGlyphs", &B::GrayedNumGlyphs, &B::SetGrayedNumGlyphs);
        });
    return info;
}

TBitCheckBox::TBitCheckBox(TComponent* owner)
    : TCustomControl(owner)
{
    // Default size is 97 x 17 at the origin.
    SetBounds(0, 0, 97, 17);
    SetTabStop(true);
    SetParentColor(true);
    for (TCheckBoxState s :
        { TCheckBoxState::cbUnchecked, TCheckBoxState::cbChecked, TCheckBoxState::cbGrayed }) {
        auto& g = glyphs_[static_cast<size_t>(Index(s))];
        g = std::make_unique<TBitmap>();
        // The handler captures its state, so any later change to this glyph runs GlyphChanged for
        // that state; the direct call after it loads the built-in picture at once.
        g->OnChange = TNotifyEvent([this, s](TObject*) { GlyphChanged(s); });
        GlyphChanged(s); // the module's picture
    }
    // The counts given at creation win over what the default pictures would suggest.
    numGlyphs_ = { 1, 1, 1 };
}

TBitCheckBox::~TBitCheckBox()
{
    // OnChange is cleared before the bitmaps are destroyed, so their destruction cannot call
    // GlyphChanged on a box that is being torn down.
    Destroying();
    for (auto& g : glyphs_)
        g->OnChange = nullptr;
}

TBitmap* TBitCheckBox::Glyph(TCheckBoxState state) const
{
    return glyphs_[static_cast<size_t>(Index(state))].get();
}

// A null or empty bitmap clears the glyph, and through OnChange the built-in picture comes back;
// assigning a glyph to itself is skipped.
void TBitCheckBox::SetGlyph(TCheckBoxState state, TBitmap* bitmap)
{
    TBitmap* g = Glyph(state);
    if (!bitmap || bitmap->Empty())
        g->Clear(); // brings back the module's picture
    else if (bitmap != g)
        g->Assign(*bitmap);
}

void TBitCheckBox::GlyphChanged(TCheckBoxState state)
{
    // Loading the default changes the bitmap, which fires OnChange again; the flag makes that
    // nested call return at once.
    if (loadingDefault_)
        return;
    TBitmap* g = Glyph(state);
    if (g->Empty()) {
        loadingDefault_ = true;
        LoadModulePicture(DefaultPictureName(state), *g);
        loadingDefault_ = false;
    }
    if (!g->Empty()) {
        const int w = g->Width(), h = g->Height();
        int& count = numGlyphs_[static_cast<size_t>(Index(state))];
        // A strip 38 wide and 19 high gives 2 and one 19 x 19 gives 1, while three or more squares
        // are clamped to 2. A strip 38 x 14 fails the first test but is even, and 19 >= 14, so it
        // gives 2. A strip 25 x 14 keeps the previous count.
        if (w % h == 0)
            count = std::clamp(w / h, 1, 2);
        else if (w % 2 == 0 && w / 2 >= h)
            count = 2; // two images that are not square, as the module's own 19 x 14 ones
    }
    Invalidate();
}

int TBitCheckBox::NumGlyphs(TCheckBoxState state) const
{
    return numGlyphs_[static_cast<size_t>(Index(state))];
}

void TBitCheckBox::SetNumGlyphs(TCheckBoxState state, int n)
{
    // Only one or two images per strip are drawn, so any other value is clamped into that range.
    numGlyphs_[static_cast<size_t>(Index(state))] = std::clamp(n, 1, 2);
    Invalidate();
}

void TBitCheckBox::SetState(TCheckBoxState state)
{
    // Returns early on an unchanged state, so StateChanged fires only on a real change.
    if (state == state_)
        return;
    state_ = state;
    Invalidate();
    StateChanged();
}

void TBitCheckBox::SetAlignment(TLeftRight v)
{
    alignment_ = v;
    Invalidate();
}

bool TBitCheckBox::Ctl3D() const
{
    // While ParentCtl3D is on and the parent publishes Ctl3D, the parent's value decides;
    // otherwise the box's own value does.
    if (parentCtl3D_ && Parent())
        if (const TPropInfo* p = GetPropInfo(Parent(), "Ctl3D"))
            return GetOrdProp(Parent(), p->Name) != 0;
    return ctl3D_;
}

void TBitCheckBox::SetCtl3D(bool v)
{
    // Setting Ctl3D directly stops following the parent.
    ctl3D_ = v;
    parentCtl3D_ = false;
    Invalidate();
}

void TBitCheckBox::SetParentCtl3D(bool v)
{
    parentCtl3D_ = v;
    Invalidate();
}

// The next state comes from NextCheckBoxState, which is given allowGrayed_ to decide whether
// grayed takes part in the cycle.
void TBitCheckBox::Toggle() { SetState(NextCheckBoxState(state_, allowGrayed_)); }

void TBitCheckBox::Click()
{
    TComponentRef<TBitCheckBox> self(this); // OnClick may free the box
    // Toggle runs before the inherited Click, so OnClick handlers see the new state; `self` tells
    // whether a handler freed the box before it is focused.
    Toggle();
    TCustomControl::Click();
    if (self && !IsDestroying() && CanFocus())
        SetFocus();
}

bool TBitCheckBox::DialogChar(TKeyChar key)
{
    // The key counts as handled whenever it is the caption's accelerator, even on a disabled box;
    // it toggles only when focus actually arrived.
    if (!IsAccel(key, Caption()))
        return false;
    if (Enabled() && CanFocus()) {
        SetFocus();
        if (Focused())
            Toggle();
    }
    return true;
}

void TBitCheckBox::KeyPress(TKeyChar& key)
{
    TCustomControl::KeyPress(key);
    // Checked after the inherited handler; the key is then cleared so it goes no further and
    // handled as a click.
    if (key == u' ') {
        key = 0;
        Click();
    }
}

void TBitCheckBox::TextChanged() { Invalidate(); }

void TBitCheckBox::EnabledChanged()
{
    TCustomControl::EnabledChanged();
    Invalidate();
}

void TBitCheckBox::DoEnter()
{
    Invalidate();
    TCustomControl::DoEnter();
}

void TBitCheckBox::DoExit()
{
    Invalidate();
    TCustomControl::DoExit();
}

TRect TBitCheckBox::CaptionRect() const
{
    const TBitmap* g = Glyph(state_);
    // The glyph width is one image of the strip: a strip 38 wide with 2 images gives 19, so a
    // right-justified caption starts at 23. One ampersand's width is taken off for the accelerator
    // marker. With a client height of 17 and a font height of 13 the rectangle runs from 0 to 16,
    // and it is then clipped to the client area.
    int w = g->Empty() ? 0 : g->Width() / NumGlyphs(state_);
    QFontMetrics fm(Font()->ToQFont());
    std::string caption = Caption();
    int textWidth = fm.horizontalAdvance(QString::fromStdString(caption));
    if (caption.find('&') != std::string::npos)
        textWidth -= fm.horizontalAdvance(QStringLiteral("&"));
    TRect r;
    r.Left = alignment_ == TLeftRight::taRightJustify ? w + 4 : 1;
    r.Right = r.Left + textWidth;
    r.Top = (ClientHeight() - fm.height()) / 2 - 2;
    r.Bottom = r.Top + fm.height() + 3;
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, ClientWidth());
    r.Bottom = std::min(r.Bottom, ClientHeight());
    return r;
}

void TBitCheckBox::Paint()
{
    TCanvas& canvas = Canvas();
    canvas.Brush.Color = Color();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.FillRect(ClientRect());

    TRect r = CaptionRect();
    std::string caption = Caption();
    canvas.Brush.Style = TBrushStyle::bsClear;
    if (Enabled()) {
        canvas.Font.SetColor(Font()->Color());
        canvas.TextAligned(r, caption, 0, 1);
    } else {
        // A disabled caption with Ctl3D first gets a highlight copy one pixel down and right, then
        // the gray text over it; the font colour is set back afterwards.
        if (Ctl3D()) {
            TRect shifted = Rect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
            canvas.Font.SetColor(clBtnHighlight);
            canvas.TextAligned(shifted, caption, 0, 1);
        }
        canvas.Font.SetColor(clGrayText);
        canvas.TextAligned(r, caption, 0, 1);
        canvas.Font.SetColor(Font()->Color());
    }
    if (Focused()) {
        // The focus frame is one pixel larger than the caption on each side, kept inside the top
        // and bottom of the client area.
        TRect f = Rect(std::max(r.Left - 1, 0), std::max(r.Top - 1, 0), r.Right + 1,
            std::min(r.Bottom + 1, ClientHeight()));
        canvas.DrawFocusRect(f);
    }

    const TBitmap* strip = Glyph(state_);
    if (strip->Empty())
        return;
    int count = NumGlyphs(state_);
    int w = strip->Width() / count;
    // A two-image strip shows its second image while disabled; a single image serves every case.
    int image = !Enabled() && count == 2 ? 1 : 0;
    QImage part = strip->Image().copy(image * w, 0, w, strip->Height());
    // The picture's transparent colour takes the control's colour.
    QRgb transparent = ToQColor(strip->TransparentColor()).rgb();
    QRgb face = ToQColor(Color()).rgb();
    // After the conversion each scanline holds one 32-bit value per pixel, which the loop below
    // relies on; the top byte is ignored in the comparison.
    part = part.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (transparent & 0xFFFFFF))
                line[x] = face;
    }
    TBitmap picture;
    picture.SetImage(part);
    // With taRightJustify the glyph sits at the left edge and the caption to its right; otherwise
    // the glyph sits at the right edge.
    int left = alignment_ == TLeftRight::taRightJustify ? 0 : ClientWidth() - w;
    int top = (ClientHeight() - strip->Height()) / 2;
    canvas.Draw(left, top, picture);
}

} // namespace zrv
