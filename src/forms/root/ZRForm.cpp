/*
 * Implements the root window. FormCreate walks the form's components to clear input method names,
 * set fonts for the English interface, and add disabled glyphs, including those on buttons that
 * registered providers expose. Language packages are applied per class, most general first.
 * ConvertTexts applies them again after conversion when they were applied before.
 * MakeDisabledGlyph builds the embossed image that AddDisabledGlyph appends.
 */
#include "forms/root/ZRForm.h"

#include "lib/AlertLog.h"
#include "lib/LibRTTI.h"
#include "platform/components/Properties.h"

#include <QPainter>

namespace zrv {

namespace {
    std::vector<std::pair<const TClassInfo*, TZRForm::TGlyphButtonsOf>>& GlyphButtonProviders()
    {
        // The list is a function-local static, so registrations made from other files' setup
        // always find it constructed.
        static std::vector<std::pair<const TClassInfo*, TZRForm::TGlyphButtonsOf>> providers;
        return providers;
    }
} // namespace

const TClassInfo& TZRForm::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TZRForm>(
        "TZRForm", TForm::StaticClassInfo(), [](TClassBuilder<TZRForm>& c) {
            c.Field("ZrConverter", &TZRForm::ZrConverter);
            c.Field("LangController", &TZRForm::LangController);
            c.Handler("FormCreate", &TZRForm::FormCreate);
            c.Handler("FormShow", &TZRForm::FormShow);
        });
    return info;
}

TZRForm::TZRForm(TComponent* owner)
    : TForm(owner)
{
}

void TZRForm::RegisterBuiltInGlyphButtons(const TClassInfo& cls, TGlyphButtonsOf get)
{
    // Duplicates are kept. A second pass over the same button does nothing, because
    // AddDisabledGlyph requires NumGlyphs 1 and leaves it at 2.
    GlyphButtonProviders().emplace_back(&cls, std::move(get));
}

void TZRForm::FormCreate(TObject*)
{
    Converted = false;
    LanguageOnShow = true;
    const bool english = UICodePage() == "437";
    // Only the form's Components() are visited. Buttons that a control builds inside itself are
    // reached through the providers.
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (HasProp(c, "ImeName"))
            SetStrPropOf(c, "ImeName", "");
        if (english && HasProp(c, "Font")) {
            SetPropertyPathText(c, "Font.Charset", "134");
            SetPropertyPathText(c, "Font.Name", "Tahoma");
        }
        AddDisabledGlyph(c);
        for (const auto& [cls, get] : GlyphButtonProviders())
            if (c->InheritsFrom(*cls))
                for (TComponent* button : get(c))
                    AddDisabledGlyph(button);
    }
}

void TZRForm::FormShow(TObject*)
{
    if (LanguageOnShow)
        ApplyLanguage(this);
}

void TZRForm::ApplyLanguage(TComponent* target)
{
    ApplyLanguageUpTo(target, TForm::StaticClassInfo().Name());
}

void TZRForm::ApplyModuleLanguage(TComponent* target)
{
    ApplyLanguageUpTo(target, StaticClassInfo().Name());
}

void TZRForm::ApplyLanguageUpTo(TComponent* target, const std::string& stopAt)
{
    if (!target || !LangController)
        return;
    std::vector<std::string> names;
    // Collects class names from the target's own class upward, stopping before stopAt. For a
    // TfrmZRDialog with stopAt TForm this gives TfrmZRDialog, TZRForm, which are applied in
    // reverse. If stopAt is never met, the walk runs to the root class.
    for (const TClassInfo* cls = &target->ClassInfo(); cls && !SameName(cls->Name(), stopAt);
         cls = cls->Parent())
        names.push_back(cls->Name());
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        LangController->SetLangPackageName(*it);
        if (!LangController->PackageExists())
            continue; // no package for this class: the texts stay as they are
        try {
            LangController->SetActive(true);
            LangController->ApplyTo(target);
        } catch (const LanguageControllerError& e) {
            // A file that cannot be read changes nothing; the next class's file still applies.
            WriteAlertLog("LanguageController",
                "Language file " + LangController->FileName() + " not applied: " + e.what(), "D");
        }
    }
    // This flag is set even when no package existed, so ConvertTexts will later reapply the
    // packages for this window.
    if (target == this)
        languageApplied_ = true;
}

void TZRForm::ConvertTexts()
{
    if (Converted)
        return;
    if (ZrConverter)
        ZrConverter->ConvertForm(this);
    // Converted is set even without a converter, so a converter assigned later is never applied
    // through this method.
    Converted = true;
    // Texts from the interface's own language files are in its language already: converting
    // them again can change them, and the conversion also resets the fonts they set. They go
    // back over the converted window.
    if (languageApplied_ && ZrConverter && ZrConverter->HasTranslator())
        ApplyLanguage(this);
}

TModalResult TZRForm::ShowDialog(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
    std::optional<TMsgDlgBtn> defaultButton)
{
    // The converter's dialog adds translated button captions, the owner's caption and the
    // interface font; the plain request has none of these.
    if (ZrConverter)
        return ZrConverter->ShowMessageDialog(text, type, buttons, defaultButton);
    TMessageDialogRequest r;
    r.Text = text;
    r.Type = type;
    r.Buttons = buttons;
    r.DefaultButton = defaultButton;
    return ShowMessageDialog(r);
}

std::string TZRForm::SystemCodePage() const
{
    // Without a converter the code pages default to "936" and the modes to 0.
    return ZrConverter ? ZrConverter->SystemCodePage() : "936";
}
std::string TZRForm::UICodePage() const { return ZrConverter ? ZrConverter->UICodePage() : "936"; }
uint8_t TZRForm::UIConversionMode() const { return ZrConverter ? ZrConverter->UIConvertMode() : 0; }
uint8_t TZRForm::DataConversionMode() const
{
    return ZrConverter ? ZrConverter->DBConvertMode() : 0;
}

std::string TZRForm::LookupText(const std::string& className, const std::string& key, bool convert,
    const std::string& defaultText)
{
    std::string text = defaultText;
    // Only the default text is converted. LangText then resolves it under the design type and key,
    // with dtClient when no controller exists.
    if (convert && ZrConverter)
        text = ZrConverter->ToDisplay(Variant(text)).ToString();
    TDesignType design = LangController ? LangController->DesignType() : TDesignType::dtClient;
    return LangText(design, className, key, text);
}

void MakeDisabledGlyph(TBitmap& glyph)
{
    if (glyph.Empty())
        return;
    const int w = glyph.Width(), h = glyph.Height();
    const TColor t = ColorToRGB(glyph.TransparentColor());
    auto isT = [&](int x, int y) { return glyph.Pixel(x, y) == t; };

    // Which pixels make the embossed image: dark ones, and light ones next to the background.
    // At the border the pixel stands in for its missing neighbour, so the border does not
    // count as background.
    std::vector<bool> marked(static_cast<size_t>(w * h), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Transparent pixels are never marked, so the background stays button face.
            if (isT(x, y))
                continue;
            TColor p = glyph.Pixel(x, y);
            // A pixel counts as dark when R+G+B is below 384. For example, (100,50,0) sums to 150
            // and is marked, while (200,200,200) sums to 600 and is marked only beside a
            // transparent pixel.
            bool m = GetRValue(p) + GetGValue(p) + GetBValue(p) < 384;
            if (!m) {
                auto neighbourIsT = [&](int nx, int ny) {
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        return false;
                    return isT(nx, ny);
                };
                m = neighbourIsT(x, y - 1) || neighbourIsT(x, y + 1) || neighbourIsT(x - 1, y)
                    || neighbourIsT(x + 1, y);
            }
            marked[static_cast<size_t>(y * w + x)] = m;
        }
    auto at = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && marked[static_cast<size_t>(y * w + x)];
    };

    // Button face, the mask in the highlight colour one pixel right and down, then in the
    // shadow colour in place.
    TBitmap disabled(w, h, clBtnFace);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Shadow is tested first, so a marked pixel stays shadow even when its upper-left
            // neighbour is marked. Highlight lands only where the shifted mask falls on unmarked
            // pixels.
            if (at(x, y))
                disabled.SetPixel(x, y, clBtnShadow);
            else if (at(x - 1, y - 1))
                disabled.SetPixel(x, y, clBtnHighlight);
        }

    // The strip is twice as wide and starts filled with the transparent colour. The original goes
    // in the left half and the disabled image in the right, giving the two images that NumGlyphs 2
    // describes.
    TBitmap strip(w * 2, h, t);
    QImage image = strip.Image();
    {
        QPainter p(&image);
        p.drawImage(0, 0, glyph.Image());
        p.drawImage(w, 0, disabled.Image());
    }
    // The transparency settings are read before SetImage and written back after; the fixed colour
    // is restored only when the mode was tmFixed.
    bool transparent = glyph.Transparent();
    TTransparentMode mode = glyph.TransparentMode();
    TColor fixed = glyph.TransparentColor();
    glyph.SetImage(image);
    if (mode == TTransparentMode::tmFixed)
        glyph.SetTransparentColor(fixed);
    glyph.SetTransparent(transparent);
}

bool AddDisabledGlyph(TComponent* button)
{
    if (!button || !HasProp(button, "Glyph") || !HasProp(button, "NumGlyphs"))
        return false;
    auto* glyph = dynamic_cast<TBitmap*>(GetObjectProp(button, "Glyph"));
    // A glyph with NumGlyphs other than 1 is left as it is, and an empty one has nothing to copy.
    if (!glyph || glyph->Empty() || GetOrdPropOf(button, "NumGlyphs") != 1)
        return false;
    MakeDisabledGlyph(*glyph);
    SetOrdPropOf(button, "NumGlyphs", 2);
    return true;
}

} // namespace zrv
