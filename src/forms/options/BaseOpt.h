#pragma once
// TfrmBaseOpt: the report-options window every report form derives from. On top of the base
// form it offers the generation time (job queue, at once, or at a given date and time), the
// notification on completion, the choice whether the window closes after a confirmation, the
// repeating schedule on its own page while "周期性" is down, and the sending of the run request
// to the module's server object. The schedule page is a unit of its own (TSchedulePage); its
// controls are published fields of the window.
//
// The window reads its controls into plain values and leaves the work to small units: the
// repeat part of the request (ScheduleRequest), the moving-date rules (ShiftRuleText), the
// corrections of the schedule fields (ScheduleInputs), the shared required-field list
// (RequiredFieldMerge) and the sending (JobSender).

#include "forms/base/BaseGene.h"
#include "forms/options/SchedulePage.h"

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

class TfrmBaseOpt : public TfrmBaseGene, public TSchedulePageControls {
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

    // ----- State -----
    bool CloseAfterConfirm() const { return closeAfterConfirm_; }
    int32_t SQLType() const { return sqlType_; }
    const std::string& RecipientXml() const { return recipientXml_; }
    void SetRecipientXml(const std::string& xml) { recipientXml_ = xml; }
    const std::string& PortalStartup() const { return portalStartup_; }
    const std::string& PortalAddress() const { return portalAddress_; }
    // Reads the portal settings of the installation through the counter object.
    void ReadPortalSettings();
    TSchedulePage& SchedulePage() { return schedule_; }
    // The part of the required-field list the generation time makes.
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
    // Adds the repeat part to the request built by the base form; false (said why) on failure.
    bool ExtendForRepeat();
    bool FillGenerationTime(Variant& header);
    void SetOKGlyph(TBitBtn* source);
    void PlaceInspectButton();
    // The system page's generation date and time from the schedule's first run.
    void ShowFirstRun();
    bool PeriodDown() const;
    void SaveSchemeFromPane();

    bool closeAfterConfirm_ = true;
    int32_t sqlType_ = 0;
    std::string recipientXml_;
    std::string portalStartup_;
    std::string portalAddress_;
    std::string schemeFieldList_;
    std::vector<TShiftRule> schemeDateRules_;
    std::string schemeSaveError_;
    std::string timeField_;
    std::string requiredSnapshot_;
    bool ownRequiredCall_ = false;
    TSchedulePage schedule_ { *this, *this, [this] { return PeriodDown(); },
        [this] { InstallOwnRequiredFields(); } };
};

} // namespace zrv
