/*
 * Drives the options form's schedule page through the window's controls. Prepare fills the page
 * the first time and resets the start date on every call; the style, range and rule handlers keep
 * styleFields_ and rangeField_ current, tell the window through fieldsChanged_, and end in
 * RefreshNextRuns. Building a request needs BuildScheduleArray or FixFirstRun first, then
 * RepeatPart, which reads the scheduleArray_ and firstRunDate_ they left. Shown caches the
 * condition labels, values and date positions that every preview refresh reuses.
 */
#include "forms/options/SchedulePage.h"

#include "controls/SelectPnl.h"
#include "controls/ZrSpin.h"
#include "forms/base/BaseGene.h"
#include "forms/options/ScheduleInputs.h"
#include "lib/DateTexts.h"
#include "lib/JobSchedule.h"
#include "lib/Schedules.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/SystemInfo.h"
#include "platform/components/CheckBox.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/GroupBox.h"
#include "platform/components/Label.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/Memo.h"
#include "platform/components/Panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zrv {

namespace {

    // The combo box's index, 0 when nothing is chosen.
    int IndexOf(const TComboBox* box)
    {
        const int index = box->ItemIndex();
        // A combo box with nothing chosen counts as its first item, never as -1.
        return index < 0 ? 0 : index;
    }

} // namespace

TSchedulePage::TSchedulePage(TSchedulePageControls& controls, TfrmBaseGene& window,
    std::function<bool()> periodDown, std::function<void()> fieldsChanged)
    : c_(controls)
    , window_(window)
    , periodDown_(std::move(periodDown))
    , fieldsChanged_(std::move(fieldsChanged))
{
}

std::string TSchedulePage::CompactOf(TMaskEdit* edit)
{
    // The window turns the text from the user's date order into "yyyymmdd"; any text that makes no
    // date, such as an empty mask, gives "".
    const std::string compact = window_.ToCompactDate(edit->Text());
    return CompactToDate(compact) != 0 ? compact : std::string();
}

std::string TSchedulePage::StartDate() { return CompactOf(c_.meStartDate); }

TCycleChoice TSchedulePage::CycleChoice() const
{
    // With no week, month or hour button checked, style keeps the value TCycleChoice starts with;
    // every count is read whichever style is chosen.
    TCycleChoice choice;
    if (c_.rdoEveryWeek->Checked())
        choice.style = TCycleStyle::Weeks;
    else if (c_.rdoEveryMonth->Checked())
        choice.style = c_.rdomonth_2->Checked() ? TCycleStyle::MonthWeekday : TCycleStyle::MonthDay;
    else if (c_.rbEveryHour->Checked())
        choice.style = TCycleStyle::Hours;
    choice.days = Trim(c_.meDay->Text());
    choice.weeks = Trim(c_.meWeek->Text());
    choice.weekday = IndexOf(c_.cboDayofWeek);
    choice.monthsOnDay = Trim(c_.meMonth_M1->Text());
    choice.dayOfMonth = Trim(c_.meMonth_D->Text());
    choice.monthsOnWeekday = Trim(c_.meMonth_M2->Text());
    choice.ordinal = IndexOf(c_.cbo1Month_M2);
    choice.monthWeekday = IndexOf(c_.cbo2Month_M2);
    choice.hours = Trim(c_.edEveryHour->Text());
    return choice;
}

TRangeChoice TSchedulePage::RangeChoice()
{
    // With neither "times" nor "until" checked, kind keeps the value TRangeChoice starts with, and
    // times and end stay unset.
    TRangeChoice range;
    range.start = StartDate();
    if (c_.rbCycleRang_2->Checked()) {
        range.kind = TCycleRange::Times;
        range.times = Trim(c_.meCycleRang_2->Text());
    } else if (c_.rbCycleRang_3->Checked()) {
        range.kind = TCycleRange::Until;
        range.end = CompactOf(c_.meEndDate);
    }
    return range;
}

bool TSchedulePage::BuildScheduleArray()
{
    std::string error;
    Variant schedule;
    // On failure scheduleArray_ keeps what it held before, and the error text is dropped.
    if (!zrv::BuildScheduleArray(CycleChoice(), schedule, error))
        return false; // the request says so when it needs the schedule
    scheduleArray_ = schedule;
    return true;
}

bool TSchedulePage::FixFirstRun()
{
    if (!BuildScheduleArray())
        return false;
    // The first run is counted from the start date, which is "" when the start field holds no
    // date.
    firstRunDate_ = FirstScheduleDate(StartDate(), scheduleArray_);
    return true;
}

bool TSchedulePage::Hourly() const
{
    // The schedule's first element holds its kind; an array not yet built is never hourly.
    return scheduleArray_.IsArray() && scheduleArray_[0].ToInt() == skHours;
}

Variant TSchedulePage::RuleList(const Variant& labels)
{
    std::vector<std::string> rules;
    // Rules are turned to text in cbocondition order, matching entry i of the condition list.
    for (const TShiftRule& rule : ruleEditor_.Rules())
        rules.push_back(ShiftRuleToText(rule));
    return ShiftRuleList(rules, labels);
}

bool TSchedulePage::RepeatPart(const Variant& labels, Variant& conditions, Variant& settings,
    Variant& ruleList, std::string& error)
{
    // Uses scheduleArray_ as last built, so BuildScheduleArray or FixFirstRun must run before
    // this.
    settings = RepeatSettings(
        c_.sePeriodHour->Value(), c_.sePeriodMin->Value(), scheduleArray_, RangeChoice());
    ruleList = RuleList(labels);
    // An hourly job has no first run date: the dates its rules move are sent empty, and each
    // run fills in its own.
    return Hourly() ? HourlyConditions(conditions, settings, ruleList, error)
                    : FirstRunConditions(conditions, settings, ruleList, firstRunDate_, error);
}

void TSchedulePage::PlaceStylePanels()
{
    // The three style panels share one spot, so whichever is visible sits in the same place; the
    // hourly panel is placed in ShowCycleStyle.
    for (TPanel* panel : { c_.pnDay, c_.pnWeek, c_.pnMonth })
        panel->SetBounds(110, 13, panel->Width(), panel->Height());
}

void TSchedulePage::Prepare()
{
    // Only on the first call (or after Forget) are combo boxes set to their first item, counts to
    // "1" and the condition list rebuilt; later calls keep the user's choices.
    if (!prepared_) {
        for (TComboBox* box : { c_.cboDayofWeek, c_.cbo1Month_M2, c_.cbo2Month_M2, c_.cboDay1,
                 c_.cboDay2, c_.cboDay_B1, c_.cboDay_B2, c_.cboDay_E1, c_.cboDay_E2 })
            box->SetItemIndex(0);
        for (TMaskEdit* count : { c_.meDay, c_.meWeek, c_.meMonth_M1, c_.meMonth_D, c_.meMonth_M2 })
            count->SetText("1");
        BuildConditionList();
    }
    // The mask follows the window's current date format, and floor cuts today's date to midnight.
    c_.meStartDate->SetEditMask(window_.DateEditMask());
    c_.meStartDate->SetText(DateToOrderedStr(
        window_.DateFormatKind(), window_.DateSeparator(), std::floor(NowAsDate())));
    styleFields_ = "meDay,meStartDate";
    // On later calls the checked style button restores its own required fields through
    // StyleChosen, which also tells the window and refreshes the preview.
    if (prepared_) {
        RuleEditor().Load(c_.cbocondition->ItemIndex());
        if (c_.rdoEveryday->Checked())
            StyleChosen(TStyle::Days);
        else if (c_.rdoEveryWeek->Checked())
            StyleChosen(TStyle::Weeks);
        else if (c_.rdoEveryMonth->Checked())
            StyleChosen(TStyle::Months);
        else if (c_.rbEveryHour->Checked())
            StyleChosen(TStyle::Hours);
    }
    // Set only at the end, so any RefreshNextRuns reached during the first preparing returns at
    // once.
    prepared_ = true;
}

void TSchedulePage::BuildConditionList()
{
    // Rules and cbocondition are rebuilt together so that entry i of one belongs to entry i of the
    // other.
    std::vector<TShiftRule>& rules = ruleEditor_.Rules();
    rules.clear();
    c_.cbocondition->Items()->Clear();
    Variant labels;
    const int n = window_.ConditionCount();
    if (n > 0)
        labels = window_.FillConditionLabels(Variant::Array(1, n), n - window_.ConditionBase());
    // Finds the (label, name) pair whose second element is the name; an array in the label slot
    // gives an empty caption.
    auto labelOf = [&labels](const std::string& name, std::string& label) {
        if (!labels.IsArray())
            return false;
        for (const Variant& pair : labels.Items()) {
            if (pair.IsArray() && pair.Count() >= 2 && !pair[pair.LowBound() + 1].IsArray()
                && pair[pair.LowBound() + 1].ToString() == name) {
                label = pair[pair.LowBound()].IsArray() ? std::string()
                                                        : pair[pair.LowBound()].ToString();
                return true;
            }
        }
        return false;
    };
    for (const std::string& name : ConditionDateFields(window_.DateFields())) {
        TComponent* c = window_.FindComponent(name);
        std::string caption;
        // A select panel gives its own caption; an edit counts only when a label names it; any
        // other component, or none found (dynamic_cast of null gives null), adds no rule.
        if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
            caption = panel->Caption();
            rules.push_back(NewShiftRule(c->Name(), true));
        } else if (dynamic_cast<TCustomEdit*>(c) && labelOf(c->Name(), caption)) {
            rules.push_back(NewShiftRule(c->Name(), false));
        } else {
            continue;
        }
        c_.cbocondition->Items()->Add(caption);
    }
    // Without date conditions the rule group is disabled and cbocondition keeps no item chosen.
    if (rules.empty()) {
        c_.gbDynamicFields->SetEnabled(false);
        return;
    }
    c_.cbocondition->SetItemIndex(0);
    RuleEditor().Load(0);
    c_.gbDynamicFields->SetEnabled(true);
}

void TSchedulePage::ShowCycleStyle(TPanel* panel, const std::string& fields)
{
    PlaceStylePanels();
    c_.pnEveryHour->SetBounds(103, 70, c_.pnEveryHour->Width(), c_.pnEveryHour->Height());
    // Exactly the chosen panel is shown; the others are hidden.
    for (TPanel* p : { c_.pnDay, c_.pnWeek, c_.pnMonth, c_.pnEveryHour })
        p->SetVisible(p == panel);
    // Stored before fieldsChanged_ so that the window reads the new list.
    styleFields_ = fields;
    fieldsChanged_();
    RefreshNextRuns();
}

void TSchedulePage::StyleChosen(TStyle style)
{
    switch (style) {
    case TStyle::Days:
        return ShowCycleStyle(c_.pnDay, "meDay,meStartDate");
    case TStyle::Weeks:
        return ShowCycleStyle(c_.pnWeek, "meWeek,meStartDate");
    case TStyle::Months:
        // The month option chosen decides which counts must be given.
        return ShowCycleStyle(c_.pnMonth,
            c_.rdomonth_2->Checked() ? "meMonth_M2,meStartDate"
                                     : "meMonth_M1,meMonth_D,meStartDate");
    case TStyle::Hours:
        return ShowCycleStyle(c_.pnEveryHour, "edEveryHour,meStartDate");
    }
}

void TSchedulePage::MonthOptionChosen()
{
    // The month option only matters while "every month" is chosen; otherwise nothing changes.
    if (c_.rdoEveryMonth->Checked())
        StyleChosen(TStyle::Months);
}

void TSchedulePage::SetRangeField(const std::string& field)
{
    rangeField_ = field;
    fieldsChanged_();
    RefreshNextRuns();
}

void TSchedulePage::RangeChosen(TEnd end)
{
    // "No end" requires no range field.
    SetRangeField(end == TEnd::Times ? "meCycleRang_2" : end == TEnd::Until ? "meEndDate" : "");
}

void TSchedulePage::TimesChanged()
{
    // Typing a count chooses "end after a number of runs".
    if (!c_.rbCycleRang_2->Checked())
        c_.rbCycleRang_2->SetChecked(true);
    RefreshNextRuns();
}

void TSchedulePage::EndDateChanged()
{
    // A date typed or picked chooses "end by date". The text also changes when the field is given
    // the date mask (the date hook does so the first time the focus passes through it, on its
    // way from the preview to the buttons, say) or a new format: the date stays what it was
    // then, and the end the user chose stays chosen.
    const std::string date = CompactOf(c_.meEndDate);
    // Only a change of the date itself chooses "end by date"; the same date read again after a new
    // mask or format leaves the choice alone.
    if (date != endDateSeen_) {
        endDateSeen_ = date;
        if (!c_.rbCycleRang_3->Checked())
            c_.rbCycleRang_3->SetChecked(true);
    }
    RefreshNextRuns();
}

void TSchedulePage::EndDateExit()
{
    window_.ExitCheck(c_.meEndDate, [this] {
        // Leaving is allowed unless "end by date" is chosen and the end is before the start; an
        // unreadable date on either side passes.
        if (!c_.rbCycleRang_3->Checked() || !EndBeforeStart(StartDate(), CompactOf(c_.meEndDate)))
            return true;
        window_.SetFocusAfterError(c_.meEndDate);
        // The message code carries the captions of the end-date button and of the start label as
        // its parameters.
        window_.ShowMessageCode(
            "E;100082;" + c_.rbCycleRang_3->Caption() + ";" + c_.lblPeriod11->Caption());
        return false;
    });
}

namespace {

    // Puts the corrected text in the edit when it differs.
    template <typename E> void Correct(E* edit, std::string (*corrected)(std::string_view))
    {
        // Text is set only when the correction differs, so a valid entry raises no change.
        if (edit && corrected(edit->Text()) != edit->Text())
            edit->SetText(corrected(edit->Text()));
    }

} // namespace

void TSchedulePage::CountExit(TCustomEdit* edit) { Correct(edit, CorrectedCount); }

void TSchedulePage::DayOfMonthExit(TCustomEdit* edit) { Correct(edit, CorrectedDayOfMonth); }

// Spin edits use the same corrections; an empty one becomes "0".
void TSchedulePage::NumberExit(TSpinEdit* edit) { Correct(edit, CorrectedNumber); }

void TSchedulePage::HoursExit() { Correct(c_.edEveryHour, CorrectedHours); }

void TSchedulePage::HoursKeyPress(TKeyChar& key)
{
    // A zero key swallows the keystroke.
    if (!HourKeyAccepted(c_.edEveryHour->Text(), key))
        key = 0;
}

// ---------------------------------------------------------------------------------------------
// Moving-date rules

TShiftRuleEditor& TSchedulePage::RuleEditor()
{
    // The editors are handed over on every use, in the groups single, begin and end, so the rule
    // editor always works on the current controls.
    ruleEditor_.SetEditors(c_.cbocondition, c_.pnSp, c_.pnEdit,
        { c_.edChangeDate, c_.seDay1, c_.cboDay1, c_.cboDay2, c_.seDay2 },
        { c_.spChangeDate_B, c_.seDay_B1, c_.cboDay_B1, c_.cboDay_B2, c_.seDay_B2 },
        { c_.spChangeDate_E, c_.seDay_E1, c_.cboDay_E1, c_.cboDay_E2, c_.seDay_E2 });
    return ruleEditor_;
}

const TShiftRuleEditor::TPartEditors& TSchedulePage::Editors(TPart part)
{
    TShiftRuleEditor& editor = RuleEditor();
    return part == TPart::Single ? editor.Single()
        : part == TPart::Begin   ? editor.Begin()
                                 : editor.End();
}

void TSchedulePage::StoreRule() { RuleEditor().Store(); }

void TSchedulePage::ConditionChosen() { RuleEditor().Load(c_.cbocondition->ItemIndex()); }

void TSchedulePage::PartSwitched(TPart part)
{
    // Every rule change refreshes the preview, since the rules move the dates it shows.
    RuleEditor().PartSwitched(Editors(part));
    RefreshNextRuns();
}

void TSchedulePage::AnchorChanged(TPart part)
{
    RuleEditor().AnchorChanged(Editors(part));
    RefreshNextRuns();
}

void TSchedulePage::RuleValueChanged()
{
    RuleEditor().ValueChanged();
    RefreshNextRuns();
}

// ---------------------------------------------------------------------------------------------
// The next runs

void TSchedulePage::Shown()
{
    // The conditions as the request would carry them; they are edited on the other pages, so
    // reading them when the schedule page shows keeps every refresh cheap.
    previewDates_.clear();
    // Cleared first, so a window without conditions previews none.
    previewLabels_ = Variant();
    previewValues_ = Variant();
    const int n = window_.ConditionCount();
    if (n > 0) {
        const int count = n - window_.ConditionBase();
        previewLabels_ = window_.FillConditionLabels(Variant::Array(1, n), count);
        previewValues_ = window_.FillConditionValues(Variant::Array(1, n), count);
    }
    if (previewLabels_.IsArray() && previewValues_.IsArray()) {
        const std::vector<std::string> dateFields = ConditionDateFields(window_.DateFields());
        // Labels and values are built with the same bounds, so index i names the same condition in
        // both; a date condition's label falls back to its name when the label slot is an array.
        for (int i = previewLabels_.LowBound(); i <= previewLabels_.HighBound(); ++i) {
            const Variant& pair = previewLabels_[i];
            if (!pair.IsArray() || pair.Count() < 2 || pair[pair.LowBound() + 1].IsArray())
                continue;
            const std::string name = pair[pair.LowBound() + 1].ToString();
            if (std::find(dateFields.begin(), dateFields.end(), name) == dateFields.end())
                continue;
            const Variant& label = pair[pair.LowBound()];
            previewDates_.push_back({ label.IsArray() ? name : label.ToString(), i });
        }
    }
    RefreshNextRuns();
}

void TSchedulePage::RefreshNextRuns()
{
    // Nothing happens until the page is prepared, nor while the schedule is switched off.
    if (!prepared_ || !periodDown_())
        return;
    TNextRunsTexts texts;
    // The texts' initial values are the fallbacks when no translation is found.
    texts.invalid = window_.LookupText("TfrmBaseOpt", "sNextRunsInvalid", true, texts.invalid);
    texts.ended = window_.LookupText("TfrmBaseOpt", "sNextRunsEnded", true, texts.ended);
    std::vector<std::string> rows;
    Variant schedule;
    std::string error;
    // A schedule the controls cannot make shows one row: the invalid text followed by the reason.
    if (!zrv::BuildScheduleArray(CycleChoice(), schedule, error)) {
        rows.push_back(texts.invalid + error);
    } else {
        TNextRunsInput input;
        // The preview builds its own schedule and leaves scheduleArray_ untouched.
        input.settings = RepeatSettings(
            c_.sePeriodHour->Value(), c_.sePeriodMin->Value(), schedule, RangeChoice());
        input.ruleList = RuleList(previewLabels_);
        input.conditions = previewValues_;
        input.dates = previewDates_;
        input.now = ClockStamp(ClockNow());
        input.dateOrder = window_.DateFormatKind();
        input.dateSeparator = window_.DateSeparator();
        rows = NextRunsRows(input, texts);
    }
    std::string text;
    // Rows are joined by newlines with none before the first.
    for (const std::string& row : rows)
        text += (text.empty() ? "" : "\n") + row;
    c_.meNextRuns->SetText(text);
}

} // namespace zrv
