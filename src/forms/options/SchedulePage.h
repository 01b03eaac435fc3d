#pragma once
// TSchedulePage: the repeating schedule on its own page of the options form, shown while
// "周期性" is down. It prepares the page the first time (combo boxes, counts, the list of date
// conditions with a moving-date rule each), shows the panel of the cycle style chosen, corrects
// the counts as they are left, checks the end date against the start, edits the rules, and shows
// the next runs of the schedule as it is being edited. It builds the schedule (ScheduleArray), the
// first run date, and the repeat part of the request (settings and rules) from its controls.
//
// The page's controls are published fields of the window (TSchedulePageControls). The fields the
// page makes required (the cycle style's and the range's) are merged into the window's list by the
// window, which `fieldsChanged` tells.

#include "forms/options/ShiftRuleEditor.h"
#include "forms/options/ShiftRuleText.h"
#include "lib/NextRunsPreview.h"
#include "lib/ScheduleRequest.h"
#include "platform/Variant.h"
#include "platform/components/Keys.h"
#include "platform/components/TypeInfo.h"

#include <functional>
#include <string>
#include <vector>

namespace zrv {

class TCheckBox;
class TComboBox;
class TCustomEdit;
class TEdit;
class TF2Button;
class TGroupBox;
class TLabel;
class TMaskEdit;
class TMemo;
class TPanel;
class TRadioButton;
class TSpinEdit;
class TTabSheet;
class TZrSpinEdit;
class TfrmBaseGene;

struct TSchedulePageControls {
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

    // Registers the controls as published fields of the window class C.
    template <typename C> static void Publish(TClassBuilder<C>& c);
};

class TSchedulePage {
public:
    // The three rule editors of the page (a single date; a range's begin and end).
    enum class TPart { Single, Begin, End };

    TSchedulePage(TSchedulePageControls& controls, TfrmBaseGene& window,
        std::function<bool()> periodDown, std::function<void()> fieldsChanged);

    bool Prepared() const { return prepared_; }
    // The page is prepared again the next time the schedule is switched on.
    void Forget() { prepared_ = false; }
    bool RuleEditing() const { return ruleEditor_.Editing(); }
    // One rule per entry of cbocondition, in the same order.
    const std::vector<TShiftRule>& Rules() const { return ruleEditor_.Rules(); }
    void ClearRules() { ruleEditor_.Rules().clear(); }
    const Variant& ScheduleArray() const { return scheduleArray_; }
    const std::string& FirstRunDate() const { return firstRunDate_; }
    // The required fields of the cycle style chosen, and of the range ("" without an end).
    const std::string& StyleFields() const { return styleFields_; }
    const std::string& RangeField() const { return rangeField_; }

    // Switching the schedule on: the style panels are placed once, before the first preparing.
    void PlaceStylePanels();
    // Combo boxes, counts and rules the first time; the start date today every time.
    void Prepare();
    // ScheduleArray from the cycle-style controls; false when the controls make none.
    bool BuildScheduleArray();
    // ScheduleArray and the first run date it gives from the start date; false when none.
    bool FixFirstRun();
    bool Hourly() const;
    // The repeat part of a request whose labels and condition values are given: the settings
    // and the rule list; the conditions get the dates the rules move for the first run (empty
    // for an hourly job, each run fills in its own). False with the reason in `error`.
    bool RepeatPart(const Variant& labels, Variant& conditions, Variant& settings,
        Variant& ruleList, std::string& error);
    // The start date typed, "yyyymmdd"; empty when it is none.
    std::string StartDate();

    // What the page's controls do.
    enum class TStyle { Days, Weeks, Months, Hours };
    void StyleChosen(TStyle style);
    void MonthOptionChosen(); // counts only while "every month" is chosen
    enum class TEnd { None, Times, Until };
    void RangeChosen(TEnd end);
    void TimesChanged(); // the run count was typed in
    void EndDateChanged();
    void EndDateExit();
    void CountExit(TCustomEdit* edit);
    void DayOfMonthExit(TCustomEdit* edit);
    void NumberExit(TSpinEdit* edit);
    void HoursExit();
    void HoursKeyPress(TKeyChar& key);
    void ConditionChosen();
    void PartSwitched(TPart part);
    void AnchorChanged(TPart part);
    void RuleValueChanged();
    void RuleEditorEntered() { ruleEditor_.SetEditing(true); }
    void StoreRule();
    // The page shows: the conditions are read for the preview, which is refreshed.
    void Shown();
    void RefreshNextRuns();

private:
    void ShowCycleStyle(TPanel* panel, const std::string& fields);
    void SetRangeField(const std::string& field);
    TCycleChoice CycleChoice() const;
    TRangeChoice RangeChoice();
    std::string CompactOf(TMaskEdit* edit);
    void BuildConditionList();
    TShiftRuleEditor& RuleEditor();
    const TShiftRuleEditor::TPartEditors& Editors(TPart part);
    Variant RuleList(const Variant& labels);

    TSchedulePageControls& c_;
    TfrmBaseGene& window_;
    std::function<bool()> periodDown_;
    std::function<void()> fieldsChanged_;
    bool prepared_ = false;
    TShiftRuleEditor ruleEditor_;
    Variant scheduleArray_;
    std::string firstRunDate_;
    std::string styleFields_;
    std::string rangeField_;
    Variant previewLabels_;
    Variant previewValues_;
    std::vector<TPreviewDate> previewDates_;
    std::string endDateSeen_; // the date meEndDate held at its last change
};

template <typename C> void TSchedulePageControls::Publish(TClassBuilder<C>& c)
{
    using P = TSchedulePageControls;
    c.Field("tsPeriodOption", &P::tsPeriodOption);
    c.Field("lblPeriod1", &P::lblPeriod1);
    c.Field("sePeriodHour", &P::sePeriodHour);
    c.Field("sePeriodMin", &P::sePeriodMin);
    c.Field("gbCycleStyle", &P::gbCycleStyle);
    c.Field("rdoEveryday", &P::rdoEveryday);
    c.Field("rdoEveryWeek", &P::rdoEveryWeek);
    c.Field("rdoEveryMonth", &P::rdoEveryMonth);
    c.Field("rbEveryHour", &P::rbEveryHour);
    c.Field("pnDay", &P::pnDay);
    c.Field("meDay", &P::meDay);
    c.Field("pnWeek", &P::pnWeek);
    c.Field("meWeek", &P::meWeek);
    c.Field("cboDayofWeek", &P::cboDayofWeek);
    c.Field("pnMonth", &P::pnMonth);
    c.Field("rdomonth_1", &P::rdomonth_1);
    c.Field("rdomonth_2", &P::rdomonth_2);
    c.Field("meMonth_M1", &P::meMonth_M1);
    c.Field("meMonth_D", &P::meMonth_D);
    c.Field("meMonth_M2", &P::meMonth_M2);
    c.Field("cbo1Month_M2", &P::cbo1Month_M2);
    c.Field("cbo2Month_M2", &P::cbo2Month_M2);
    c.Field("pnEveryHour", &P::pnEveryHour);
    c.Field("edEveryHour", &P::edEveryHour);
    c.Field("gbCycleRang", &P::gbCycleRang);
    c.Field("lblPeriod11", &P::lblPeriod11);
    c.Field("meStartDate", &P::meStartDate);
    c.Field("btnStartDate", &P::btnStartDate);
    c.Field("rbCycleRang_1", &P::rbCycleRang_1);
    c.Field("rbCycleRang_2", &P::rbCycleRang_2);
    c.Field("meCycleRang_2", &P::meCycleRang_2);
    c.Field("rbCycleRang_3", &P::rbCycleRang_3);
    c.Field("meEndDate", &P::meEndDate);
    c.Field("btnEndDate", &P::btnEndDate);
    c.Field("gbDynamicFields", &P::gbDynamicFields);
    c.Field("lblPeriod13", &P::lblPeriod13);
    c.Field("cbocondition", &P::cbocondition);
    c.Field("pnSp", &P::pnSp);
    c.Field("spChangeDate_B", &P::spChangeDate_B);
    c.Field("seDay_B1", &P::seDay_B1);
    c.Field("cboDay_B1", &P::cboDay_B1);
    c.Field("cboDay_B2", &P::cboDay_B2);
    c.Field("seDay_B2", &P::seDay_B2);
    c.Field("spChangeDate_E", &P::spChangeDate_E);
    c.Field("seDay_E1", &P::seDay_E1);
    c.Field("cboDay_E1", &P::cboDay_E1);
    c.Field("cboDay_E2", &P::cboDay_E2);
    c.Field("seDay_E2", &P::seDay_E2);
    c.Field("pnEdit", &P::pnEdit);
    c.Field("edChangeDate", &P::edChangeDate);
    c.Field("seDay1", &P::seDay1);
    c.Field("cboDay1", &P::cboDay1);
    c.Field("cboDay2", &P::cboDay2);
    c.Field("seDay2", &P::seDay2);
    c.Field("gbNextRuns", &P::gbNextRuns);
    c.Field("meNextRuns", &P::meNextRuns);
}

} // namespace zrv
