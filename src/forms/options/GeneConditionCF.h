#pragma once
// TfrmGeneCondition: the dialog that saves the window's conditions as a scheme. The user names
// the scheme (at most 20 bytes in the server's code page) and may give each date condition a
// moving-date rule, which is applied to the date when the scheme is saved. A name that exists
// already is replaced only when the user agrees.

#include "forms/options/ShiftRuleEditor.h"
#include "forms/root/ZRForm.h"
#include "platform/Variant.h"

#include <string>
#include <vector>

namespace zrv {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TZrSpinEdit;
class TfrmBaseGene;

class TfrmGeneCondition : public TZRForm {
public:
    explicit TfrmGeneCondition(TComponent* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TLabel* lblCondition = nullptr;
    TEdit* edConName = nullptr;
    TLabel* lblNameLimit = nullptr; // the name's limit in characters
    TGroupBox* gbDateFields = nullptr;
    TLabel* lblPeriod13 = nullptr;
    TComboBox* cbodatecondition = nullptr;
    TPanel* pnSp = nullptr;
    TCheckBox* spDate_B = nullptr;
    TZrSpinEdit* seSetDay_B1 = nullptr;
    TComboBox* cboSetDay_B1 = nullptr;
    TComboBox* cboSetDay_B2 = nullptr;
    TZrSpinEdit* seSetDay_B2 = nullptr;
    TCheckBox* spDate_E = nullptr;
    TZrSpinEdit* seSetDay_E1 = nullptr;
    TComboBox* cboSetDay_E1 = nullptr;
    TComboBox* cboSetDay_E2 = nullptr;
    TZrSpinEdit* seSetDay_E2 = nullptr;
    TPanel* pnEdit = nullptr;
    TCheckBox* edSetDate = nullptr;
    TZrSpinEdit* seSetDay1 = nullptr;
    TComboBox* cboSetDay1 = nullptr;
    TComboBox* cboSetDay2 = nullptr;
    TZrSpinEdit* seSetDay2 = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;

    // Takes the owner window's caption and the date fields (the last `frameworkCount` of them
    // are the framework's own), and prepares the date rules.
    void Prepare(TfrmBaseGene* window, const std::string& dateFields, int frameworkCount);
    // One rule per entry of cbodatecondition.
    const std::vector<TShiftRule>& SchemeDateRules() const { return editor_.Rules(); }
    const std::string& DateFields() const { return dateFields_; }
    bool ReplaceFlag() const { return replace_; }
    TShiftRuleEditor& RuleEditor();

    void SetDateEnv();

    void FormKeyPress(TObject* sender, TKeyChar& key);
    void btnOkClick(TObject* sender);
    void btnCancelClick(TObject* sender);
    void cbodateconditionChange(TObject* sender);
    void edSetDateClick(TObject* sender);
    void spDate_BClick(TObject* sender);
    void spDate_EClick(TObject* sender);
    void cboSetDay2Change(TObject* sender);
    void cboSetDay_B2Change(TObject* sender);
    void cboSetDay_E2Change(TObject* sender);
    void seSetDay1Change(TObject* sender);
    void seSetDay1Enter(TObject* sender);
    void seSetDay1Exit(TObject* sender);
    // Cuts a name typed or pasted past the server's limit back to what it keeps.
    void edConNameChange(TObject* sender);

private:
    void Accept();
    void RefuseName(const std::string& key, const std::string& fallback);
    std::string ConditionCaption(TComponent* edit, const Variant& labels) const;

    TfrmBaseGene* window_ = nullptr;
    std::string dateFields_;
    int frameworkCount_ = 0;
    bool replace_ = false;
    TShiftRuleEditor editor_;
};

// Shows the save dialog for `window`: [name as typed, date-field list, replace flag], all three
// empty texts when it was cancelled. The rules the user gave go to `rules`.
Variant ShowSchemeDialog(const std::string& dateFields, TfrmBaseGene* window, int frameworkCount,
    std::vector<TShiftRule>& rules);

} // namespace zrv
