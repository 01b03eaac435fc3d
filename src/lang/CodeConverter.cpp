/*
 * Converts text between the GB and Big5 encodings for display and for the database, and applies
 * that conversion to whole forms. Code pages and modes start from the client profile. A nonzero
 * interface mode creates the TTranslator that every conversion needs, and a zero mode destroys it.
 * ConvertForm runs ConvertComponent on each component, which converts texts and adjusts fonts and
 * list styles. ShowMessageDialog builds message boxes in the interface's font.
 */
#include "lang/CodeConverter.h"

#include "config/OrvaneINI.h"
#include "lang/CodeConvertible.h"
#include "lang/Translator.h"
#include "lib/StrFields.h"
#include "platform/components/Application.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Font.h"
#include "platform/components/Form.h"
#include "platform/components/ListView.h"
#include "platform/components/Menus.h"
#include "platform/components/Properties.h"
#include "platform/components/Strings.h"
#include "platform/components/TreeView.h"

namespace zrv {

const TEnumInfo& DesignTypeEnum()
{
    static const TEnumInfo info { "TDesignType", { "dtClient", "dtServer" } };
    return info;
}

const TClassInfo& TCodeConverter::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TCodeConverter>(
        "TCodeConverter", TComponent::StaticClassInfo(), [](TClassBuilder<TCodeConverter>& c) {
            c.Enum("DesignType", DesignTypeEnum(), &TCodeConverter::DesignType,
                &TCodeConverter::SetDesignType);
        });
    return info;
}

TCodeConverter::TCodeConverter(TComponent* owner)
    : TComponent(owner)
{
    // The profile is read before any described property is assigned, so a converter always
    // follows the client profile whatever its design type says.
    TOrvaneIniC profile;
    SetCodePages(profile.SystemCodePage, profile.UICodePage, profile.DBCodePage);
    SetConvertModes(profile.UIConvertMode, profile.DBConvertMode);
}

TCodeConverter::~TCodeConverter() = default;

void TCodeConverter::SetCodePages(
    const std::string& system, const std::string& ui, const std::string& db)
{
    systemCodePage_ = system;
    uiCodePage_ = ui;
    dbCodePage_ = db;
}

void TCodeConverter::SetConvertModes(uint8_t uiMode, uint8_t dbMode)
{
    uiConvertMode_ = uiMode;
    dbConvertMode_ = dbMode;
    // Only the interface mode decides whether a translator exists. While it is 0, the database
    // conversions also return values unchanged, whatever dbMode is.
    if (uiConvertMode_ == 0)
        translator_.reset();
    else if (!translator_)
        translator_ = std::make_unique<TTranslator>();
}

std::string TCodeConverter::Big5ToGBText(const std::string& text) const
{
    // Empty text and a missing translator both return the input as it is.
    return text.empty() || !translator_ ? text : translator_->BIG5toGB(text);
}

std::string TCodeConverter::GBToBig5Text(const std::string& text) const
{
    return text.empty() || !translator_ ? text : translator_->GBtoBIG5(text);
}

std::string TCodeConverter::ConvertText(int direction, const std::string& text) const
{
    switch (direction) {
    case cdBig5ToGB:
        return Big5ToGBText(text);
    case cdGBToBig5:
        return GBToBig5Text(text);
    default:
        return text;
    }
}

Variant TCodeConverter::ConvertVariant(int direction, const Variant& value) const
{
    // The value comes back untouched for an unknown direction, a missing translator, or an empty
    // or null value. A scalar goes through ConvertText in its string form.
    if ((direction != cdBig5ToGB && direction != cdGBToBig5) || !translator_ || value.IsEmpty()
        || value.IsNull())
        return value;
    if (!value.IsArray())
        return Variant(ConvertText(direction, value.ToString()));
    Variant result = value;
    // For example, the one-dimensional array ["a", null, ["b"]] becomes [conv("a"), null,
    // [conv("b")]]: nested arrays recurse, while empty and null items stay.
    if (result.DimCount() == 1) {
        for (auto& item : result.Items())
            if (item.IsArray())
                item = ConvertVariant(direction, item);
            else if (!item.IsEmpty() && !item.IsNull())
                item = Variant(ConvertText(direction, item.ToString()));
    } else {
        // With more dimensions each item recurses, and the recursive call skips empty and null
        // items itself.
        for (auto& item : result.Items())
            item = ConvertVariant(direction, item);
    }
    return result;
}

Variant TCodeConverter::ToDisplay(const Variant& value)
{
    return ConvertVariant(uiConvertMode_, value);
}

Variant TCodeConverter::FromDisplay(const Variant& value)
{
    // Mode 1 maps to cdGBToBig5 and mode 2 to cdBig5ToGB, while ToDisplay passes the mode itself
    // as the direction. Any other mode gives direction 0.
    const int direction = uiConvertMode_ == 1 ? cdGBToBig5 : uiConvertMode_ == 2 ? cdBig5ToGB : 0;
    try {
        // A VariantError raised by any element ends the whole conversion, and the catch returns
        // the input exactly as it came.
        return ConvertVariant(direction, value);
    } catch (const VariantError&) {
        return value; // an element that has no text form stays as it is
    }
}

Variant TCodeConverter::FromDatabase(const Variant& value)
{
    return ConvertVariant(dbConvertMode_, value);
}

Variant TCodeConverter::ToDatabase(const Variant& value)
{
    // Uses the same mapping as FromDisplay, applied to the database mode.
    const int direction = dbConvertMode_ == 1 ? cdGBToBig5 : dbConvertMode_ == 2 ? cdBig5ToGB : 0;
    try {
        return ConvertVariant(direction, value);
    } catch (const VariantError&) {
        return value; // an element that has no text form stays as it is
    }
}

namespace {

    // The text of a string list converted as a whole, keeping a combo box's choice.
    void ConvertLines(TObject* owner, TStrings* lines, const ICodeConvertible::TextConversion& f)
    {
        if (!lines || lines->Count() == 0)
            return;
        auto* combo = dynamic_cast<TComboBox*>(owner);
        // The combo box's ItemIndex is read before SetStrings replaces every line and written back
        // after, so the chosen row stays selected. Any other owner gets -1 and nothing is
        // restored.
        const int index = combo ? combo->ItemIndex() : -1;
        std::vector<std::string> converted;
        for (int i = 0; i < lines->Count(); ++i)
            converted.push_back(f(lines->Get(i)));
        lines->SetStrings(converted);
        if (combo)
            combo->SetItemIndex(index);
    }

    void ConvertStringProp(TObject* c, const char* name, const ICodeConvertible::TextConversion& f)
    {
        const TPropInfo* p = GetPropInfo(c, name);
        // Absent, non-string and read-only properties are skipped, so any object can be passed.
        if (p && p->Kind == TTypeKind::String && p->Writable())
            SetStrProp(c, name, f(GetStrProp(c, name)));
    }

    bool IsEnumProp(TObject* c, const char* name, const char* typeName)
    {
        const TPropInfo* p = GetPropInfo(c, name);
        // The enum's type name must match too, so a Style property of some other enum is never
        // rewritten.
        return p && p->Kind == TTypeKind::Enumeration && p->Enum && p->Enum->TypeName == typeName
            && p->Writable();
    }

} // namespace

void TCodeConverter::ConvertForm(TComponent* form)
{
    // Nothing happens without a translator, which exists only for a nonzero interface mode.
    if (!form || !translator_)
        return;
    const int m = uiConvertMode_;
    const auto toUi = [this, m](const std::string& t) { return ConvertText(m, t); };
    // The form's caption is converted only for system code page "950", and then always from GB to
    // Big5, whatever the mode.
    if (systemCodePage_ == "950")
        ConvertStringProp(
            form, "Caption", [this](const std::string& t) { return GBToBig5Text(t); });
    ConvertStringProp(form, "Hint", toUi);
    ConvertStringProp(form, "ButtonHint", toUi);

    // The screen fonts are shared by the whole application, so converting any one form changes
    // them for every window.
    ApplyFont(m, *Screen().IconFont());
    ApplyFont(m, *Screen().HintFont());
    ApplyFont(m, *Screen().MenuFont());
    // Switching hints off and on makes the hint window take the new font.
    const bool hints = Application().ShowHint();
    Application().SetShowHint(false);
    Application().SetShowHint(hints);

    for (int i = 0; i < form->ComponentCount(); ++i)
        ConvertComponent(form->Components(i), m);
}

void TCodeConverter::ConvertListView(
    TListView& list, const std::function<std::string(const std::string&)>& convert)
{
    TListColumns* columns = list.Columns();
    // Columns form the outer loop. Column 0 converts each item's caption, and column k converts
    // sub-item k-1 when it exists. With three columns and an item holding one sub-item, column 2
    // needs sub-item 1, so that item is skipped there.
    for (int col = 0; col < columns->Count(); ++col) {
        columns->Items(col)->SetCaption(convert(columns->Items(col)->Caption()));
        for (int r = 0; r < list.Items()->Count(); ++r) {
            TListItem* item = list.Items()->Item(r);
            if (col == 0)
                item->SetCaption(convert(item->Caption()));
            else if (col - 1 < item->SubItems()->Count())
                item->SubItems()->Put(col - 1, convert(item->SubItems()->Get(col - 1)));
        }
    }
}

void TCodeConverter::ConvertComponent(TComponent* c, int m)
{
    const auto toUi = [this, m](const std::string& t) { return ConvertText(m, t); };
    const auto toBig5 = [this](const std::string& t) { return GBToBig5Text(t); };

    // Both Font and TitleFont get the mode's face and charset when the component has them.
    for (const char* fontProp : { "Font", "TitleFont" })
        if (auto* font = dynamic_cast<TFont*>(GetObjectProp(c, fontProp)))
            ApplyFont(m, *font);

    ConvertStringProp(c, "Caption", toUi);
    ConvertStringProp(c, "Hint", toUi);
    ConvertStringProp(c, "ButtonHint", toUi);
    ConvertLines(c, dynamic_cast<TStrings*>(GetObjectProp(c, "Items")), toUi);
    ConvertLines(c, dynamic_cast<TStrings*>(GetObjectProp(c, "Lines")), toUi);
    if (auto* panels = dynamic_cast<TPersistent*>(GetObjectProp(c, "Panels")))
        for (int i = 0; i < panels->IndexedCount(); ++i)
            ConvertStringProp(panels->IndexedItem(i), "Text", toUi);

    if (m != 0) {
        // ItemIndex is saved first and written back if the style change altered it. csDropDown
        // becomes csOwnerDrawVariable and csDropDownList becomes csOwnerDrawFixed; other styles
        // stay.
        if (IsEnumProp(c, "Style", "TComboBoxStyle")) {
            const int64_t index = GetOrdProp(c, "ItemIndex");
            const auto style = static_cast<TComboBoxStyle>(GetOrdProp(c, "Style"));
            if (style == TComboBoxStyle::csDropDown)
                SetOrdProp(c, "Style", static_cast<int64_t>(TComboBoxStyle::csOwnerDrawVariable));
            else if (style == TComboBoxStyle::csDropDownList)
                SetOrdProp(c, "Style", static_cast<int64_t>(TComboBoxStyle::csOwnerDrawFixed));
            if (GetOrdProp(c, "ItemIndex") != index)
                SetOrdProp(c, "ItemIndex", index);
        } else if (IsEnumProp(c, "Style", "TListBoxStyle") && GetOrdProp(c, "Style") == 0) {
            SetOrdProp(c, "Style", 1); // standard -> owner-draw fixed
        }
    }

    if (auto* menu = dynamic_cast<TMenu*>(c)) {
        menu->SetOwnerDraw(true);
        // A menu returns here, so it never reaches the Big5-only steps below.
        return;
    }
    // The remaining steps run only when the mode equals cdGBToBig5, and they convert with
    // GBToBig5Text rather than by mode.
    if (m != cdGBToBig5)
        return;
    if (auto* list = dynamic_cast<TListView*>(c)) {
        ConvertListView(*list, toBig5);
    } else if (auto* tree = dynamic_cast<TTreeView*>(c)) {
        for (int i = 0; i < tree->Items()->Count(); ++i)
            tree->Items()->Item(i)->SetText(toBig5(tree->Items()->Item(i)->Text()));
    } else if (auto* combo = dynamic_cast<TComboBox*>(c)) {
        if (combo->Style() != TComboBoxStyle::csSimple)
            combo->SetStyle(TComboBoxStyle::csOwnerDrawFixed);
        if (combo->ItemIndex() < 0 && combo->Items()->Count() > 0)
            combo->SetItemIndex(0);
    }
    // A component implementing ICodeConvertible converts its own texts with the same GB-to-Big5
    // function.
    if (auto* convertible = dynamic_cast<ICodeConvertible*>(c))
        convertible->ConvertTexts(toBig5);
}

void TCodeConverter::ApplyFont(int mode, TFont& font)
{
    // Modes 0, 1 and 4 select the GB2312 charset, and modes 2 and 3 the Big5 one, both with the
    // same face; any other mode leaves the font unchanged.
    switch (mode) {
    case 0:
    case 1:
    case 4:
        font.SetName("SimSun");
        font.SetCharset(GB2312_CHARSET);
        break;
    case 2:
    case 3:
        font.SetName("SimSun");
        font.SetCharset(CHINESEBIG5_CHARSET);
        break;
    default:
        break;
    }
}

TModalResult TCodeConverter::ShowMessageDialog(const std::string& text, TMsgDlgType type,
    TMsgDlgButtons buttons, std::optional<TMsgDlgBtn> defaultButton)
{
    // Empty text shows nothing and returns mrNone.
    if (text.empty())
        return mrNone;
    TMessageDialogRequest r;
    r.Text = text;
    if (uiCodePage_ == "936" || systemCodePage_ == "936")
        r.Text += "      ";
    r.Type = type;
    r.Buttons = buttons;
    r.DefaultButton = defaultButton;
    // A Chinese interface names the buttons in Chinese, as every other box of the window does.
    if (uiCodePage_ != "437")
        for (int b = mbYes; b <= mbHelp; ++b) {
            const auto button = static_cast<TMsgDlgBtn>(b);
            if (buttons & DlgButton(button))
                r.ButtonCaptions[button]
                    = ToDisplay(Variant(DialogButtonCaption(MsgDlgButtonName(button)))).ToString();
        }
    // A converter owned by a form titles the box with that form's caption, first restoring the
    // form if it is minimized.
    if (auto* form = dynamic_cast<TCustomForm*>(Owner())) {
        if (form->WindowState() == TWindowState::wsMinimized)
            form->SetWindowState(TWindowState::wsNormal);
        r.Caption = form->Caption();
        r.Owner = form;
    }
    TFont font;
    // A fresh font is set by the interface mode. When its charset is still DEFAULT_CHARSET, the
    // request keeps the dialog's own font.
    ApplyFont(uiConvertMode_, font);
    if (font.Charset() != DEFAULT_CHARSET) {
        r.FontName = font.Name();
        r.FontHeight = font.Height();
        r.FontCharset = font.Charset();
    }
    return zrv::ShowMessageDialog(r);
}

} // namespace zrv
