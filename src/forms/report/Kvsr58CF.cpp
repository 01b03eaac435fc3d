/*
 * Prepares and reads a report form's conditions on top of TfrmBaseRpt. Opening fills the
 * classification method list from settings Sys007 to Sys010, sets default choices, code lengths
 * and the page end controls, depending on right flag 8. categoryMethods_ maps a list position to
 * its method number; CategoryMethod, the sp03 lookup and the request value all read it. F2 looks
 * up the currency in ed07 and the select panels' codes in fixed tables. The currency is checked
 * against CMSMF on exit and after a restore. The labels and values fill fixed request positions.
 */
#include "forms/report/Kvsr58CF.h"

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/F2Button.h"
#include "controls/SelectPnl.h"
#include "controls/ZrcEdit.h"
#include "forms/base/CallErrors.h"
#include "forms/base/FieldChecks.h"
#include "forms/report/RecordFields.h"
#include "lib/LibRTTI.h"
#include "platform/CodePage.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/PageControl.h"

namespace zrv {

namespace {

    // [item index + 1, item text] of a drop-down list (index 0 and an empty text when nothing
    // is chosen).
    Variant Choice(const TComboBox* box, int number)
    {
        const int index = box ? box->ItemIndex() : -1;
        return Variant::ArrayOf({ Variant(number),
            Variant(box && index >= 0 ? box->Items()->Get(index) : std::string()) });
    }

    // This overload numbers the choice by its index; the other takes an explicit number and still
    // takes the text from the selected item.
    Variant Choice(const TComboBox* box) { return Choice(box, (box ? box->ItemIndex() : -1) + 1); }

    // A null box counts as unchecked.
    Variant Flag(const TBitCheckBox* box) { return Variant(box && box->Checked() ? "Y" : "N"); }

    std::string CaptionOf(const TControl* c) { return c ? c->Caption() : std::string(); }

} // namespace

const TClassInfo& TfrmKvsr58::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TfrmKvsr58>(
        "TfrmKvsr58", TfrmBaseRpt::StaticClassInfo(), [](TClassBuilder<TfrmKvsr58>& c) {
            c.Field("sp01", &TfrmKvsr58::sp01);
            c.Field("lbl02", &TfrmKvsr58::lbl02);
            c.Field("cbo02", &TfrmKvsr58::cbo02);
            c.Field("sp03", &TfrmKvsr58::sp03);
            c.Field("sp04", &TfrmKvsr58::sp04);
            c.Field("sp08", &TfrmKvsr58::sp08);
            c.Field("lbl05", &TfrmKvsr58::lbl05);
            c.Field("cbo05", &TfrmKvsr58::cbo05);
            c.Field("sp06", &TfrmKvsr58::sp06);
            c.Field("lbl07", &TfrmKvsr58::lbl07);
            c.Field("ed07", &TfrmKvsr58::ed07);
            c.Field("F2Button2", &TfrmKvsr58::F2Button2);
            c.Field("cbo16", &TfrmKvsr58::cbo16);
            c.Field("TabSheet2", &TfrmKvsr58::TabSheet2);
            c.Field("sp14", &TfrmKvsr58::sp14);
            c.Field("sp15", &TfrmKvsr58::sp15);
            c.Field("sp13", &TfrmKvsr58::sp13);
            c.Field("TabSheet1", &TfrmKvsr58::TabSheet1);
            c.Field("chk07_1", &TfrmKvsr58::chk07_1);
            c.Field("chk07_2", &TfrmKvsr58::chk07_2);
            c.Field("lbl08", &TfrmKvsr58::lbl08);
            c.Field("cbo08", &TfrmKvsr58::cbo08);
            c.Field("chk09", &TfrmKvsr58::chk09);
            c.Field("chk10", &TfrmKvsr58::chk10);
            c.Handler("ed07Exit", &TfrmKvsr58::ed07Exit);
        });
    return info;
}

TfrmKvsr58::TfrmKvsr58(TComponent* owner)
    : TfrmBaseRpt(owner)
{
}

void TfrmKvsr58::FormCreate(TObject* sender)
{
    TfrmBaseRpt::FormCreate(sender);
    SetModuleVersion("890619");
}

void TfrmKvsr58::InitFormSettings()
{
    TfrmBaseRpt::InitFormSettings();
    SetConditionCount(kConditions);
    // sp06 is named as a date field ahead of the base's date fields.
    SetDateFields("sp06," + DateFields());
}

bool TfrmKvsr58::OpenWithContext(const Variant& context)
{
    // Preparation runs even when the base open failed. Both must succeed, and a preparation that
    // raises is reported and counts as failed.
    const bool opened = TfrmBaseRpt::OpenWithContext(context);
    bool prepared = false;
    if (const auto failure = TryCall([&] { prepared = PrepareControls(); })) {
        MessageLog().Report(*failure);
        prepared = false;
    }
    return opened && prepared;
}

bool TfrmKvsr58::PrepareControls()
{
    // Any of these controls missing fails the preparation; the select panels are optional and
    // skipped below when null.
    if (!cbo02 || !cbo05 || !cbo16 || !chk09 || !chk10 || !sp13 || !ed07)
        return false;
    // The classification methods the company has named; each item keeps its own method number
    // so that a skipped setting does not shift the later ones.
    cbo02->Items()->Clear();
    categoryMethods_.clear();
    static const char* const kKeys[] = { "Sys007", "Sys008", "Sys009", "Sys010" };
    // Example: only Sys008 empty gives three items with methods 1, 3 and 4, so the second item
    // means method 3.
    for (int i = 0; i < 4; ++i) {
        const std::string name = GetSetting(kKeys[i]);
        if (name.empty())
            continue;
        cbo02->Items()->Add(name);
        categoryMethods_.push_back(i + 1);
    }
    cbo02->SetItemIndex(0);
    cbo05->SetItemIndex(2);
    const std::pair<TSelectPanel*, int> lengths[]
        = { { sp01, 10 }, { sp04, 20 }, { sp13, 20 }, { sp14, 20 }, { sp15, 20 }, { sp08, 10 } };
    // Both ends of each panel get the same limit: 10 for sp01 and sp08, 20 for the others.
    for (const auto& [panel, length] : lengths) {
        if (!panel)
            continue;
        panel->edBegin()->SetMaxLength(length);
        panel->edFinal()->SetMaxLength(length);
    }
    ed07->SetMaxLength(4);
    cbo16->SetItemIndex(2);
    std::vector<TWinControl*> ends = PageEndControls();
    ends.push_back(cbo16);
    ends.push_back(sp13);
    // With right flag 8, chk10 is checked and enabled and ends the page. Without it, chk10 is
    // unchecked and disabled, and chk09 ends the page instead.
    if (RightFlag8()) {
        chk10->SetChecked(true);
        chk10->SetEnabled(true);
        ends.push_back(chk10);
    } else {
        chk10->SetChecked(false);
        chk10->SetEnabled(false);
        ends.push_back(chk09);
    }
    SetPageEndControls(std::move(ends));
    return true;
}

int TfrmKvsr58::CategoryMethod() const
{
    const int index = cbo02 ? cbo02->ItemIndex() : -1;
    // No selection, or an index beyond the mapped methods, gives method 1.
    if (index < 0 || index >= static_cast<int>(categoryMethods_.size()))
        return 1;
    return categoryMethods_[static_cast<size_t>(index)];
}

void TfrmKvsr58::F2Pressed(uint16_t key, TWinControl* control)
{
    // The base's F2 handling always runs first, and this handling follows for the same key.
    TfrmBaseRpt::F2Pressed(key, control);
    if (!control)
        return;
    if (control == ed07) {
        Variant answer;
        // The currency is looked up with its current text, and only a non-empty first cell of the
        // answer replaces it.
        LookupWindow("CMSMF", "01", Variant::ArrayOf({ Variant("") }), ed07->Text(), false, answer);
        const std::string code = FirstCell(answer);
        if (!code.empty())
            ed07->SetText(code);
        return;
    }
    TSelectPanel* panel = PanelOf(control);
    // F2 on the panel itself, or on a control of no panel, does nothing. On the panel's list box
    // the lookup starts from an empty text.
    if (!panel || panel == control)
        return;
    std::string typed = control == panel->ListBox() ? std::string() : GetStrPropOf(control, "Text");
    // An empty end of a range is looked up from where the range begins: one code is F2, Enter.
    if (control == panel->edFinal() && Trim(typed).empty())
        typed = panel->BeginText();
    // The date panel gets a quick pick on either end instead of a table lookup.
    if (panel == sp06) {
        if (control == panel->edBegin() || control == panel->edFinal())
            SetStrPropOf(control, "Text", DateQuickPick(GetStrPropOf(control, "Text")));
        return;
    }
    struct TLookup {
        TSelectPanel* panel;
        const char* table;
        const char* kind;
        bool withText;
        Variant conditions;
    };
    // sp03 is looked up without the typed text, with the current classification method as its
    // condition. A panel missing from this table looks nothing up.
    const TLookup lookups[] = {
        { sp01, "PURMA", "01", true, Variant("") },
        { sp03, "INVMA", "02", false, Variant::ArrayOf({ Variant(CategoryMethod()) }) },
        { sp04, "INVMB", "01", true, Variant("") },
        { sp13, "CMSMR", "01", true, Variant::ArrayOf({ Variant("9") }) },
        { sp08, "CMSMK", "01", true, Variant::ArrayOf({ Variant("4"), Variant("4") }) },
        { sp14, "CMSMR", "01", true, Variant::ArrayOf({ Variant("4") }) },
        { sp15, "CMSMR", "01", true, Variant::ArrayOf({ Variant("3") }) },
    };
    for (const TLookup& l : lookups)
        if (l.panel && panel == l.panel) {
            PanelLookup(
                control, l.table, l.kind, false, l.withText ? typed : std::string(), l.conditions);
            return;
        }
}

void TfrmKvsr58::ed07Exit(TObject*)
{
    ExitCheck(ed07, [this] { return CheckCurrency(); });
}

void TfrmKvsr58::AfterRestoreValue(TComponent* component, const std::string& line)
{
    TfrmBaseRpt::AfterRestoreValue(component, line);
    // A restored currency is checked again, so an invalid saved code is flagged at once.
    if (component && component == ed07)
        CheckCurrency();
}

bool TfrmKvsr58::CheckCurrency()
{
    if (!ed07)
        return true;
    // An empty currency passes and clears the failed flag.
    if (ed07->Text().empty()) {
        SetCheckFailed(false);
        return true;
    }
    Variant value;
    if (CheckCode("CMSMF", "01", Variant::ArrayOf({ Variant(ed07->Text()) }), "E", 0, value)) {
        SetCheckFailed(false);
        return true;
    }
    // On a failed check the flag is set, the field takes the focus when it can, and its whole text
    // is selected for retyping.
    SetCheckFailed(true);
    if (ed07->CanFocus())
        ed07->SetFocus();
    ed07->SetSelStart(0);
    ed07->SetSelLength(static_cast<int>(ed07->Text().size()));
    return false;
}

Variant TfrmKvsr58::FillConditionLabels(Variant labels, int count)
{
    labels = TfrmBaseRpt::FillConditionLabels(std::move(labels), count);
    if (labels.IsEmpty())
        return labels;
    // The captions in the order of the module's conditions; the names come from the table.
    const std::string captions[kConditions] = { CaptionOf(sp01), CaptionOf(lbl02), CaptionOf(sp03),
        CaptionOf(sp04), CaptionOf(lbl05), CaptionOf(sp06), CaptionOf(lbl07), CaptionOf(chk09),
        CaptionOf(chk10), CaptionOf(chk07_1), CaptionOf(chk07_2), CaptionOf(sp13), CaptionOf(sp08),
        CaptionOf(sp14), CaptionOf(sp15), cbo16 ? cbo16->LabelCaption() : std::string() };
    // Each label is [caption, component name]. A raised failure is reported and discards the whole
    // array.
    const auto failure = TryCall([&] {
        for (int i = 0; i < kConditions; ++i)
            labels[kKvsr58Slots[i].position]
                = Variant::ArrayOf({ Variant(captions[i]), Variant(kKvsr58Slots[i].component) });
    });
    if (failure) {
        MessageLog().Report(*failure);
        return Variant();
    }
    return labels;
}

Variant TfrmKvsr58::FillConditionValues(Variant values, int count)
{
    values = TfrmBaseRpt::FillConditionValues(std::move(values), count);
    if (values.IsEmpty())
        return values;
    // A null panel, like a null sp06 below, gives an empty Variant for its value.
    const auto panel = [](const TSelectPanel* p) { return p ? p->ConditionValue() : Variant(); };
    const auto failure = TryCall([&] {
        values[kcSuppliers] = panel(sp01);
        // The method number comes from categoryMethods_ rather than the list position, so the
        // value names the same method as the sp03 lookup.
        values[kcCategoryMethod] = Choice(cbo02, CategoryMethod());
        values[kcCategories] = panel(sp03);
        values[kcItems] = panel(sp04);
        values[kcKind] = Choice(cbo05);
        // The date range is sent in the compact form ToCompactDate gives for each end.
        values[kcDates] = sp06
            ? sp06->DateRangeValue([this](const std::string& t) { return this->ToCompactDate(t); })
            : Variant();
        values[kcCurrency] = Variant(ed07 ? ed07->Text() : std::string());
        values[kcPagePerSupplier] = Flag(chk09);
        values[kcPrintPrices] = Flag(chk10);
        values[kcOnlyInventoryItems] = Flag(chk07_1);
        values[kcOnlyInventoryWarehouses] = Flag(chk07_2);
        values[kcSupplierClasses] = panel(sp13);
        values[kcBuyers] = panel(sp08);
        values[kcCountries] = panel(sp14);
        values[kcRegions] = panel(sp15);
        values[kcItemType] = Choice(cbo16);
    });
    if (failure) {
        MessageLog().Report(*failure);
        return Variant();
    }
    return values;
}

} // namespace zrv
