/*
 * The save dialog for a condition scheme asks for a scheme name and lets the user give moving-date
 * rules to the date fields of the calling report window. Prepare ties the dialog to that window,
 * and SetDateEnv builds one shift rule and one combo entry for each usable date field. The rule
 * controls are bound to a TShiftRuleEditor through RuleEditor(), which every date handler calls.
 * Accept checks the name and asks the validator whether a scheme of that name exists.
 * ShowSchemeDialog runs the dialog modally and returns the name, the date fields and the replace
 * flag.
 */
#include "forms/options/GeneConditionCF.h"

#include "controls/SelectPnl.h"
#include "controls/ZrSpin.h"
#include "controls/ZrcEdit.h"
#include "forms/base/BaseGene.h"
#include "forms/base/SchemeNames.h"
#include "forms/base/ValueChecks.h"
#include "forms/options/ScheduleInputs.h"
#include "platform/CodePage.h"
#include "platform/components/Button.h"
#include "platform/components/CheckBox.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/GroupBox.h"
#include "platform/components/Label.h"
#include "platform/components/ModalForm.h"
#include "platform/components/Panel.h"

namespace zrv {

namespace {
    // Class key under which LookupText finds the dialog's texts; the Chinese strings passed with
    // it are the fallbacks.
    const char* const kClass = "TfrmGeneCondition";
} // namespace

const TClassInfo& TfrmGeneCondition::StaticClassInfo()
{
    // Publishes the design's fields and handlers by name so the form resource can bind them; the
    // static local defines the class info only once.
    static const TClassInfo& info = TClassInfo::Define<TfrmGeneCondition>(
        kClass, TZRForm::StaticClassInfo(), [](TClassBuilder<TfrmGeneCondition>& c) {
            using F = TfrmGeneCondition;
            c.Field("lblCondition", &F::lblCondition);
            c.Field("edConName", &F::edConName);
            c.Field("lblNameLimit", &F::lblNameLimit);
            c.Field("gbDateFields", &F::gbDateFields);
            c.Field("lblPeriod13", &F::lblPeriod13);
            c.Field("cbodatecondition", &F::cbodatecondition);
            c.Field("pnSp", &F::pnSp);
            c.Field("spDate_B", &F::spDate_B);
            c.Field("seSetDay_B1", &F::seSetDay_B1);
            c.Field("cboSetDay_B1", &F::cboSetDay_B1);
            c.Field("cboSetDay_B2", &F::cboSetDay_B2);
            c.Field("seSetDay_B2", &F::seSetDay_B2);
            c.Field("spDate_E", &F::spDate_E);
            c.Field("seSetDay_E1", &F::seSetDay_E1);
            c.Field("cboSetDay_E1", &F::cboSetDay_E1);
            c.Field("cboSetDay_E2", &F::cboSetDay_E2);
            c.Field("seSetDay_E2", &F::seSetDay_E2);
            c.Field("pnEdit", &F::pnEdit);
            c.Field("edSetDate", &F::edSetDate);
            c.Field("seSetDay1", &F::seSetDay1);
            c.Field("cboSetDay1", &F::cboSetDay1);
            c.Field("cboSetDay2", &F::cboSetDay2);
            c.Field("seSetDay2", &F::seSetDay2);
            c.Field("btnOk", &F::btnOk);
            c.Field("btnCancel", &F::btnCancel);
            c.Handler("FormKeyPress", &F::FormKeyPress);
            c.Handler("btnOkClick", &F::btnOkClick);
            c.Handler("edConNameChange", &F::edConNameChange);
            c.Handler("btnCancelClick", &F::btnCancelClick);
            c.Handler("cbodateconditionChange", &F::cbodateconditionChange);
            c.Handler("edSetDateClick", &F::edSetDateClick);
            c.Handler("spDate_BClick", &F::spDate_BClick);
            c.Handler("spDate_EClick", &F::spDate_EClick);
            c.Handler("cboSetDay2Change", &F::cboSetDay2Change);
            c.Handler("cboSetDay_B2Change", &F::cboSetDay_B2Change);
            c.Handler("cboSetDay_E2Change", &F::cboSetDay_E2Change);
            c.Handler("seSetDay1Change", &F::seSetDay1Change);
            c.Handler("seSetDay1Enter", &F::seSetDay1Enter);
            c.Handler("seSetDay1Exit", &F::seSetDay1Exit);
        });
    return info;
}

TfrmGeneCondition::TfrmGeneCondition(TComponent* owner)
    : TZRForm(owner)
{
}

// Rebinds the editor to the three control groups (single date, begin, end) on each call, so every
// handler that goes through here works on the current controls.
TShiftRuleEditor& TfrmGeneCondition::RuleEditor()
{
    editor_.SetEditors(cbodatecondition, pnSp, pnEdit,
        { edSetDate, seSetDay1, cboSetDay1, cboSetDay2, seSetDay2 },
        { spDate_B, seSetDay_B1, cboSetDay_B1, cboSetDay_B2, seSetDay_B2 },
        { spDate_E, seSetDay_E1, cboSetDay_E1, cboSetDay_E2, seSetDay_E2 });
    return editor_;
}

// window_ must be set before SetDateEnv, which reads the window's conditions; replace_ is reset so
// an answer from an earlier run is not carried over.
void TfrmGeneCondition::Prepare(
    TfrmBaseGene* window, const std::string& dateFields, int frameworkCount)
{
    window_ = window;
    if (window_)
        SetCaption(window_->Caption());
    ConvertTexts();
    dateFields_ = dateFields;
    frameworkCount_ = frameworkCount;
    SetDateEnv();
    replace_ = false;
    // The limit as a user counts it; the server's is in bytes (a Chinese character takes two).
    if (lblNameLimit)
        lblNameLimit->SetCaption(LookupText(kClass, "sProjNameLimit", true, "(最多10个汉字)"));
}

void TfrmGeneCondition::edConNameChange(TObject*)
{
    const std::string typed = edConName->Text();
    // The name is fitted as the server will store it, through the window's scheme store, or
    // unchanged when there is no window.
    const std::string kept = FitSchemeName(typed, [this](const std::string& name) {
        return window_ ? window_->SchemeStore().ServerName(name) : name;
    });
    // Nothing was cut, so the text and caret are left as typed.
    if (kept == typed)
        return;
    edConName->SetText(kept);
    // The caret goes to the end, counted in UTF-16 units rather than the UTF-8 bytes of the kept
    // text.
    edConName->SetSelStart(static_cast<int>(Utf8ToUtf16(kept).size()));
}

// Picks a caption in this order: a [caption, name] pair from labels whose name matches the edit,
// the edit's own label caption, a label of the owner focusing the edit, and finally the component
// name. With labels [["开始日期","edBegin"]] and edit edBegin it returns "开始日期".
std::string TfrmGeneCondition::ConditionCaption(TComponent* edit, const Variant& labels) const
{
    if (labels.IsArray())
        for (const Variant& pair : labels.Items())
            if (pair.IsArray() && pair.Count() >= 2 && !pair.Items()[1].IsArray()
                && pair.Items()[1].ToString() == edit->Name() && !pair.Items()[0].IsArray())
                return pair.Items()[0].ToString();
    std::string caption;
    if (auto* labelled = dynamic_cast<TZrEdit*>(edit))
        caption = labelled->LabelCaption();
    else if (auto* labelledDb = dynamic_cast<TZrDBEdit*>(edit))
        caption = labelledDb->LabelCaption();
    if (!caption.empty())
        return caption;
    if (TComponent* owner = edit->Owner())
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (auto* label = dynamic_cast<TLabel*>(owner->Components(i));
                label && label->FocusControl() == edit)
                return label->Caption();
    return edit->Name();
}

void TfrmGeneCondition::SetDateEnv()
{
    TShiftRuleEditor& editor = RuleEditor();
    for (TComboBox* box :
        { cboSetDay_B1, cboSetDay_B2, cboSetDay_E1, cboSetDay_E2, cboSetDay1, cboSetDay2 })
        box->SetItemIndex(0);
    // Rules and combo items are rebuilt together, so the combo's item index equals the index of
    // its rule, which Load and cbodateconditionChange rely on.
    editor.Rules().clear();
    cbodatecondition->Items()->Clear();
    if (window_) {
        Variant labels;
        const int n = window_->ConditionCount();
        // A window whose label filler fails still offers its date fields, captioned otherwise.
        if (n > 0)
            labels
                = window_->FillConditionLabels(Variant::Array(1, n), n - window_->ConditionBase());
        const std::vector<std::string> names = NameList(dateFields_);
        // The last frameworkCount_ names are not offered: with five names and a framework count of
        // 2, only the first three are. A count larger than the list makes the loop do nothing.
        const int conditions = static_cast<int>(names.size()) - frameworkCount_;
        for (int i = 0; i < conditions; ++i) {
            TComponent* c = window_->FindComponent(names[static_cast<size_t>(i)]);
            // Select panels give rules marked true and edits rules marked false; any other
            // component is skipped and gets neither a rule nor an item.
            if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
                editor.Rules().push_back(NewShiftRule(c->Name(), true));
                cbodatecondition->Items()->Add(panel->Caption());
            } else if (dynamic_cast<TCustomEdit*>(c)) {
                editor.Rules().push_back(NewShiftRule(c->Name(), false));
                cbodatecondition->Items()->Add(ConditionCaption(c, labels));
            }
        }
    }
    // Without any date field the rule group is disabled and no rule is loaded.
    if (cbodatecondition->Items()->Count() > 0) {
        cbodatecondition->SetItemIndex(0);
        editor.Load(0);
        gbDateFields->SetEnabled(true);
    } else {
        gbDateFields->SetEnabled(false);
    }
}

// Enter is swallowed (key set to 0) and moves the focus to the next control instead.
void TfrmGeneCondition::FormKeyPress(TObject*, TKeyChar& key)
{
    if (key != 13)
        return;
    key = 0;
    SelectNext(ActiveControl(), true, true);
}

// Shows the error text and returns the focus to the name so the user can correct it; the dialog
// stays open.
void TfrmGeneCondition::RefuseName(const std::string& key, const std::string& fallback)
{
    ShowDialog(LookupText(kClass, key, true, fallback), TMsgDlgType::mtError, mbOKOnly);
    if (edConName->CanFocus())
        edConName->SetFocus();
}

// Accept may throw while the name is checked, for instance in the validator call, and the error
// text then appears in a dialog.
void TfrmGeneCondition::btnOkClick(TObject*)
{
    // What goes wrong while the name is checked is shown here, at the button.
    try {
        Accept();
    } catch (const std::exception& e) {
        ShowDialog(e.what(), TMsgDlgType::mtError, mbOKOnly);
    }
}

void TfrmGeneCondition::Accept()
{
    const std::string name = edConName->Text();
    // A name of only blanks counts as empty.
    if (Trim(name).empty())
        return RefuseName("sEmptyProjName", "方案名不可空白!");
    const std::string serverName = window_ ? window_->SchemeStore().ServerName(name) : name;
    // The length is checked on the server form of the name, not on the text as typed.
    if (SchemeNameTooLong(serverName))
        return RefuseName("sProjNameError", "方案名长度不可大于20!");
    Variant found;
    // Asks the validator with the name, user and module; true means a scheme of that name already
    // exists. Without a window the check is skipped and the name is accepted.
    const bool exists = window_
        && window_->AskValidator("GENES", "01", false, found,
            Variant::ArrayOf(
                { Variant(name), Variant(window_->UserID()), Variant(window_->ModuleID()) }));
    if (!exists) {
        SetModalResult(mrOk);
        return;
    }
    const std::string ask
        = LookupText(kClass, "sReplaceProj", true, "此方案名已存在！是否将原来的方案替换为此方案?");
    // Replacing loses the old scheme: Cancel is the default.
    if (ShowDialog(ask, TMsgDlgType::mtConfirmation, mbOKCancel, mbCancel) == mrOk) {
        replace_ = true;
        SetModalResult(mrOk);
        return;
    }
    // Declining the replacement keeps the dialog open with the focus on the name.
    if (edConName->CanFocus())
        edConName->SetFocus();
}

void TfrmGeneCondition::btnCancelClick(TObject*) { SetModalResult(mrCancel); }

void TfrmGeneCondition::cbodateconditionChange(TObject*)
{
    RuleEditor().Load(cbodatecondition->ItemIndex());
}

void TfrmGeneCondition::edSetDateClick(TObject*)
{
    RuleEditor().PartSwitched(RuleEditor().Single());
}

void TfrmGeneCondition::spDate_BClick(TObject*) { RuleEditor().PartSwitched(RuleEditor().Begin()); }

void TfrmGeneCondition::spDate_EClick(TObject*) { RuleEditor().PartSwitched(RuleEditor().End()); }

void TfrmGeneCondition::cboSetDay2Change(TObject*)
{
    RuleEditor().AnchorChanged(RuleEditor().Single());
}

void TfrmGeneCondition::cboSetDay_B2Change(TObject*)
{
    RuleEditor().AnchorChanged(RuleEditor().Begin());
}

void TfrmGeneCondition::cboSetDay_E2Change(TObject*)
{
    RuleEditor().AnchorChanged(RuleEditor().End());
}

void TfrmGeneCondition::seSetDay1Change(TObject*) { RuleEditor().ValueChanged(); }

// Marks that a day value is being edited; the exit handler below does not clear the mark.
void TfrmGeneCondition::seSetDay1Enter(TObject*) { editor_.SetEditing(true); }

// Replaces the spin edit's text with its corrected number, writing only when the two differ.
void TfrmGeneCondition::seSetDay1Exit(TObject* sender)
{
    auto* edit = dynamic_cast<TZrSpinEdit*>(sender);
    if (edit && CorrectedNumber(edit->Text()) != edit->Text())
        edit->SetText(CorrectedNumber(edit->Text()));
}

// Runs the dialog owned by the calling window and returns [name, dateFields, replace flag], or
// three empty texts when the result is not mrOk.
Variant ShowSchemeDialog(const std::string& dateFields, TfrmBaseGene* window, int frameworkCount,
    std::vector<TShiftRule>& rules)
{
    TModalForm<TfrmGeneCondition> dialog(window);
    dialog->Prepare(window, dateFields, frameworkCount);
    const TModalResult result = dialog->ShowModal();
    // The date rules are copied out whatever the result, so the caller gets them even after a
    // cancel.
    rules = dialog->SchemeDateRules();
    const std::string name = dialog->edConName->Text();
    const bool replace = dialog->ReplaceFlag();
    if (result != mrOk)
        return Variant::ArrayOf({ Variant(""), Variant(""), Variant("") });
    return Variant::ArrayOf({ Variant(name), Variant(dateFields), Variant(replace) });
}

} // namespace zrv
