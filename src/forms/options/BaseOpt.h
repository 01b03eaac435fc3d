#pragma once
// TfrmBaseOpt: the report-options window every report form derives from. On top of the base
// form it offers the generation time (job queue, at once, or at a given date and time), the
// notification on completion, the choice whether the window closes after a confirmation, the
// repeating schedule on its own page while "周期性" is down, and the sending of the run request
// to the module's server object.
//
// The window reads its controls into plain values and leaves the work to small units: the
// repeat part of the request (ScheduleRequest), the moving-date rules (ShiftRuleText), the
// corrections of the schedule fields (ScheduleInputs), the shared required-field list
// (RequiredFieldMerge) and the sending (JobSender).

#include "forms/base/BaseGene.h"
#include "forms/options/ShiftRuleEditor.h"
#include "forms/options/ShiftRuleText.h"
#include "lib/NextRunsPreview.h"
#include "lib/ScheduleRequest.h"

#include <string>
#include <vector>

namespace zrv {

class TBitBtn;
class TBitCheckBox;
class TCheckBox;
class TEdit;
class TComboBox;
class TGSpeedButton;
class TGroupBox;
class TMemo;
class TRadioButton;
class TToggleButton;
class TZrSpinEdit;

class TfrmBaseOpt : public TfrmBaseGene {
public:
    explicit TfrmBaseOpt(TComponent* owner);
    ~TfrmBaseOpt() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // ----- Components of the design: the system page and the bottom panel -----
    TGroupBox* grpGenTime = nullptr;
    TRadioButton* rdoRealTime = nullptr;
    TRadioButton* rdoQueue = nullptr;
    TRadioButton* rdoExceptTime = nullptr;
    TPanel* pnlTime = nullptr;
    TMaskEdit* edDate = nullptr;
    TF2Button* btnDate = nullptr;
    TZrSpinEdit* edHour = nullptr;
    TZrSpinEdit* edMin = nullptr;
    TZrSpinEdit* edSec = nullptr;
    TLabel* lblHour = nullptr;
    TLabel* lblMin = nullptr;
    TLabel* lblSec = nullptr;
    TBitCheckBox* chkNotify = nullptr;
    TGSpeedButton* btnNotify = nullptr;
    TToggleButton* btnPeriod = nullptr; // takes the focus: the keyboard reaches it
    TButton* btnSpd = nullptr;
    TPopupMenu* pmOKExit = nullptr;
    TMenuItem* miOKExit = nullptr;
    TMenuItem* miOKNoExit = nullptr;
    TBitBtn* btnOK01 = nullptr;
    TBitBtn* btnOK02 = nullptr;
    TBitBtn* btnInspect = nullptr; // shows the request the confirmation would send

    // ----- The schedule page -----
    TTabSheet* tsPeriodOption = nullptr;
    TLabel* lblPeriod1 = nullptr;
    TZrSpinEdit* sePeriodHour = nullptr;
    TZrSpinEdit* sePeriodMin = nullptr;
    TGroupBox* gbCycleStyle = nullptr;
    TRadioButton* rdoEveryday = nullptr;
    TRadioButton* rdoEveryWeek = nullptr;
    TRadioButton* rdoEveryMonth = nullptr;
    TRadioButton* rbEveryHour = nullptr;
    TPanel* pnDay = nullptr;
    TMaskEdit* meDay = nullptr;
    TPanel* pnWeek = nullptr;
    TMaskEdit* meWeek = nullptr;
    TComboBox* cboDayofWeek = nullptr;
    TPanel* pnMonth = nullptr;
    TRadioButton* rdomonth_1 = nullptr;
    TRadioButton* rdomonth_2 = nullptr;
    TMaskEdit* meMonth_M1 = nullptr;
    TMaskEdit* meMonth_D = nullptr;
    TMaskEdit* meMonth_M2 = nullptr;
    TComboBox* cbo1Month_M2 = nullptr;
    TComboBox* cbo2Month_M2 = nullptr;
    TPanel* pnEveryHour = nullptr;
    TEdit* edEveryHour = nullptr;
    TGroupBox* gbCycleRang = nullptr;
    TLabel* lblPeriod11 = nullptr;
    TMaskEdit* meStartDate = nullptr;
    TF2Button* btnStartDate = nullptr;
    TRadioButton* rbCycleRang_1 = nullptr;
    TRadioButton* rbCycleRang_2 = nullptr;
    TMaskEdit* meCycleRang_2 = nullptr;
    TRadioButton* rbCycleRang_3 = nullptr;
    TMaskEdit* meEndDate = nullptr;
    TF2Button* btnEndDate = nullptr;
    TGroupBox* gbDynamicFields = nullptr;
    TLabel* lblPeriod13 = nullptr;
    TComboBox* cbocondition = nullptr;
    TPanel* pnSp = nullptr;
    TCheckBox* spChangeDate_B = nullptr;
    TZrSpinEdit* seDay_B1 = nullptr;
    TComboBox* cboDay_B1 = nullptr;
    TComboBox* cboDay_B2 = nullptr;
    TZrSpinEdit* seDay_B2 = nullptr;
    TCheckBox* spChangeDate_E = nullptr;
    TZrSpinEdit* seDay_E1 = nullptr;
    TComboBox* cboDay_E1 = nullptr;
    TComboBox* cboDay_E2 = nullptr;
    TZrSpinEdit* seDay_E2 = nullptr;
    TPanel* pnEdit = nullptr;
    TCheckBox* edChangeDate = nullptr;
    TZrSpinEdit* seDay1 = nullptr;
    TComboBox* cboDay1 = nullptr;
    TComboBox* cboDay2 = nullptr;
    TZrSpinEdit* seDay2 = nullptr;
    TGroupBox* gbNextRuns = nullptr;
    TMemo* meNextRuns = nullptr;

    // ----- State -----
    bool CloseAfterConfirm() const { return closeAfterConfirm_; }
    int32_t SQLType() const { return sqlType_; }
    const std::string& RecipientXml() const { return recipientXml_; }
    void SetRecipientXml(const std::string& xml) { recipientXml_ = xml; }
    const std::string& PortalStartup() const { return portalStartup_; }
    const std::string& PortalAddress() const { return portalAddress_; }
    // Reads the portal settings of the installation through the counter object.
    void ReadPortalSettings();
    bool SchedulePrepared() const { return schedulePrepared_; }
    bool RuleEditing() const { return ruleEditor_.Editing(); }
    // One rule per entry of cbocondition, in the same order.
    const std::vector<TShiftRule>& ShiftRules() const { return ruleEditor_.Rules(); }
    const Variant& ScheduleArray() const { return scheduleArray_; }
    const std::string& FirstRunDate() const { return firstRunDate_; }
    // The parts of the required-field list this window manages.
    const std::string& StyleFields() const { return styleFields_; }
    const std::string& RangeField() const { return rangeField_; }
    const std::string& TimeField() const { return timeField_; }
    // Condition schemes: the entries a scheme keeps (report forms may add theirs), the date
    // rules of the last save dialog, and why the last save failed (the server's text).
    const std::string& SchemeFieldList() const { return schemeFieldList_; }
    void SetSchemeFieldList(const std::string& list) { schemeFieldList_ = list; }
    const std::vector<TShiftRule>& SchemeDateRules() const { return schemeDateRules_; }
    const std::string& SchemeSaveError() const { return schemeSaveError_; }
    // The local computer name, or "Unknown".
    static std::string ComputerNameOrUnknown();
    // Builds the request as the confirmation does and shows it in the request inspector,
    // sending nothing; false (the window has said why) when the request cannot be built.
    bool InspectRequest();

    // ----- Virtual operations -----
    void ArrangeControls() override;
    bool BuildRequest() override;
    void InitFormSettings() override;
    void SetRequiredFields(const std::string& list) override;
    bool OpenWithContext(const Variant& context) override;
    Variant FillRequestHeader(Variant header, int count) override;
    void AfterRightsApplied() override;
    void ChooseServerName(TSocketConnection* connection) override;
    virtual void LoadUserRights();
    virtual void InitSchedulePage();
    // Builds ScheduleArray from the cycle-style controls; false (said why) when it cannot.
    virtual bool BuildScheduleArray();
    virtual void StoreShiftRule();
    // The scheme fields of the window (the scheme pane comes with condition schemes).
    virtual void CollectSchemeFields();
    bool SaveScheme(const std::string& fieldList, const std::string& name, bool replace) override;
    // The save dialog: [name, date-field list, replace flag], empty texts when cancelled.
    virtual Variant ShowSchemeDialog();
    void F2Pressed(uint16_t key, TWinControl* control) override;

    // ----- Published handlers -----
    void FormCreate(TObject* sender) override;
    void FormShow(TObject* sender) override;
    void FormDestroy(TObject* sender);
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void btnInspectClick(TObject* sender);
    void rdoQueueClick(TObject* sender);
    void rdoExceptTimeClick(TObject* sender);
    std::string ConditionsText() override;
    void btnOkClick(TObject* sender) override;
    void btnInsertClick(TObject* sender) override;
    void btnCancelClick(TObject* sender);
    void btnSpdClick(TObject* sender);
    void miOKExitClick(TObject* sender);
    void miOKNoExitClick(TObject* sender);
    void chkNotifyClick(TObject* sender);
    void btnNotifyClick(TObject* sender);
    void btnPeriodClick(TObject* sender);
    void pgOptionChange(TObject* sender);
    void tsPeriodOptionShow(TObject* sender);
    void rdoEverydayClick(TObject* sender);
    void rdoEveryWeekClick(TObject* sender);
    void rdoEveryMonthClick(TObject* sender);
    void rdomonth_1Click(TObject* sender);
    void rdomonth_2Click(TObject* sender);
    void rbEveryHourClick(TObject* sender);
    void rbCycleRang_1Click(TObject* sender);
    void rbCycleRang_2Click(TObject* sender);
    void rbCycleRang_3Click(TObject* sender);
    void meCycleRang_2Change(TObject* sender);
    void meEndDateChange(TObject* sender);
    void meEndDateExit(TObject* sender);
    void meDayExit(TObject* sender);
    void meMonth_DExit(TObject* sender);
    void sePeriodHourExit(TObject* sender);
    void edEveryHourExit(TObject* sender);
    void edEveryHourKeyPress(TObject* sender, TKeyChar& key);
    void cboconditionChange(TObject* sender);
    void edChangeDateClick(TObject* sender);
    void spChangeDate_BClick(TObject* sender);
    void spChangeDate_EClick(TObject* sender);
    void cboDay2Change(TObject* sender);
    void cboDay_B2Change(TObject* sender);
    void cboDay_E2Change(TObject* sender);
    void seDay1Change(TObject* sender);
    void seDay_B1Change(TObject* sender);
    void seDay1Enter(TObject* sender);
    void seDay_B1Enter(TObject* sender);
    void seDay_B1Exit(TObject* sender);
    void NextRunsInputChange(TObject* sender);

private:
    // The required list from this window's own parts (and, while the schedule is on, the list
    // as it was when the schedule was first switched on).
    void InstallOwnRequiredFields();
    void ShowCycleStyle(TPanel* panel, const std::string& fields);
    void SetRangeField(const std::string& field);
    TCycleChoice CycleChoice() const;
    TRangeChoice RangeChoice();
    // The date the user typed in a date field as "yyyymmdd"; empty when it is none.
    std::string CompactOf(TMaskEdit* edit);
    std::string TodayText();
    void BuildConditionList();
    void LoadShiftRule(int index);
    // The rule editor bound to the schedule page's controls.
    TShiftRuleEditor& RuleEditor();
    // Adds the repeat part to the request built by the base form; false (said why) on failure.
    bool ExtendForRepeat();
    bool FillGenerationTime(Variant& header);
    void SetOKGlyph(TBitBtn* source);
    void PlaceInspectButton();
    // The next runs of the schedule as edited, each with its moved date conditions, shown under
    // the schedule page's controls; the conditions are read when the page is shown.
    void ReadPreviewConditions();
    void RefreshNextRuns();
    bool PeriodDown() const;
    void SaveSchemeFromPane();

    bool closeAfterConfirm_ = true;
    int32_t sqlType_ = 0;
    std::string recipientXml_;
    std::string portalStartup_;
    std::string portalAddress_;
    bool schedulePrepared_ = false;
    bool schedulePageSetUp_ = false; // the combo boxes and counts were given their first values
    TShiftRuleEditor ruleEditor_;
    std::string schemeFieldList_;
    std::vector<TShiftRule> schemeDateRules_;
    std::string schemeSaveError_;
    Variant scheduleArray_;
    std::string firstRunDate_;
    std::string styleFields_;
    std::string rangeField_;
    std::string timeField_;
    std::string requiredSnapshot_;
    Variant previewLabels_;
    Variant previewValues_;
    std::vector<TPreviewDate> previewDates_;
    bool ownRequiredCall_ = false;
    std::string endDateSeen_; // the date meEndDate held at its last change
};

} // namespace zrv
