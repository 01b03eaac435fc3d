/*
 * Builds the options window that sends a run request to the application server, on top of the
 * general base form TfrmBaseGene. It adds a generation-time choice (queued, real time or at a
 * given time), notification recipients, a confirm button that can keep the window open, a request
 * inspector and a repeat schedule page. The schedule page's work lies with schedule_; the window
 * switches it on and off and copies its first run into the system page's date and time fields. A
 * confirmation runs BuildRequest (the base request, plus the repeat part while the period button
 * is down), in which FillRequestHeader adds mode, time and recipients, then sends it and keeps the
 * job identifier as the result. The required fields are rebuilt from the caller's list and the
 * window's own whenever the mode or the schedule changes.
 */
#include "forms/options/BaseOpt.h"

#include <algorithm>

#include "controls/BtChkBox.h"
#include "controls/SelectPnl.h"
#include "controls/ZrSpin.h"
#include "forms/base/CallErrors.h"
#include "forms/base/KeyboardOrder.h"
#include "forms/base/SConnect.h"
#include "forms/base/ServerCalls.h"
#include "forms/options/GeneConditionCF.h"
#include "forms/options/JobSender.h"
#include "forms/options/PortalUsers.h"
#include "forms/options/RecipientXml.h"
#include "forms/options/RequestInspector.h"
#include "forms/options/RequestJson.h"
#include "forms/options/RequestReadable.h"
#include "forms/options/RequiredFieldMerge.h"
#include "forms/options/ScheduleInputs.h"
#include "forms/options/SchemeFieldList.h"
#include "forms/options/SchemeSaver.h"
#include "forms/options/ZrNotify.h"
#include "forms/root/ZRDialogCF.h"
#include "lib/DateTexts.h"
#include "lib/LibRTTI.h"
#include "lib/NextRunsPreview.h"
#include "lib/Schedules.h"
#include "lib/StrFields.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/SystemInfo.h"
#include "platform/components/BitBtn.h"
#include "platform/components/CheckBox.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/GroupBox.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/Memo.h"
#include "platform/components/Menus.h"
#include "platform/components/PageControl.h"
#include "platform/components/Panel.h"
#include "platform/components/SpeedButton.h"
#include "platform/components/ToggleButton.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>

namespace zrv {

namespace {

    // ChooseServerName sets this name on the connection whatever the base class chose.
    const char* const kServerName = "ReportCounterS.dmReportCounter";
    constexpr int kSchedulePageHeight = 622; // with the list of the next runs

    // The generation mode as the integer the request header carries.
    Variant Mode(TGenerationMode mode) { return Variant(static_cast<int>(mode)); }

    // A time part typed in a spin edit: a whole number within 0..max, else -1.
    int TimePart(TZrSpinEdit* edit, int max)
    {
        if (!edit)
            return -1;
        const std::string text = Trim(edit->Text());
        if (text.empty() || text.size() > 2)
            return -1;
        for (char c : text)
            if (c < '0' || c > '9')
                return -1;
        const int value = std::stoi(text);
        return value <= max ? value : -1;
    }

    std::string TwoDigits(int n)
    {
        char text[16];
        // Pads with a leading zero: 5 gives "05".
        std::snprintf(text, sizeof text, "%.2d", n);
        return text;
    }

    bool LiesOn(const TControl* control, const TWinControl* page)
    {
        // Walks up the parent chain, so a control inside panels on the page still counts as lying
        // on it.
        for (const TControl* c = control; c; c = c->Parent())
            if (c == page)
                return true;
        return false;
    }

} // namespace

const TClassInfo& TfrmBaseOpt::StaticClassInfo()
{
    // Publishes this form's fields and handlers by name, chained to the base form's class info so
    // that the inherited ones stay available; TSchedulePageControls adds those of the schedule
    // page.
    static const TClassInfo& info = TClassInfo::Define<TfrmBaseOpt>(
        "TfrmBaseOpt", TfrmBaseGene::StaticClassInfo(), [](TClassBuilder<TfrmBaseOpt>& c) {
            c.Field("grpGenTime", &TfrmBaseOpt::grpGenTime);
            c.Field("rdoRealTime", &TfrmBaseOpt::rdoRealTime);
            c.Field("rdoQueue", &TfrmBaseOpt::rdoQueue);
            c.Field("rdoExceptTime", &TfrmBaseOpt::rdoExceptTime);
            c.Field("pnlTime", &TfrmBaseOpt::pnlTime);
            c.Field("edDate", &TfrmBaseOpt::edDate);
            c.Field("btnDate", &TfrmBaseOpt::btnDate);
            c.Field("edHour", &TfrmBaseOpt::edHour);
            c.Field("edMin", &TfrmBaseOpt::edMin);
            c.Field("edSec", &TfrmBaseOpt::edSec);
            c.Field("lblHour", &TfrmBaseOpt::lblHour);
            c.Field("lblMin", &TfrmBaseOpt::lblMin);
            c.Field("lblSec", &TfrmBaseOpt::lblSec);
            c.Field("chkNotify", &TfrmBaseOpt::chkNotify);
            c.Field("btnNotify", &TfrmBaseOpt::btnNotify);
            c.Field("btnPeriod", &TfrmBaseOpt::btnPeriod);
            c.Field("btnSpd", &TfrmBaseOpt::btnSpd);
            c.Field("pmOKExit", &TfrmBaseOpt::pmOKExit);
            c.Field("miOKExit", &TfrmBaseOpt::miOKExit);
            c.Field("miOKNoExit", &TfrmBaseOpt::miOKNoExit);
            c.Field("btnOK01", &TfrmBaseOpt::btnOK01);
            c.Field("btnOK02", &TfrmBaseOpt::btnOK02);
            c.Field("btnInspect", &TfrmBaseOpt::btnInspect);
            TSchedulePageControls::Publish(c);
            c.Handler("FormDestroy", &TfrmBaseOpt::FormDestroy);
            c.Handler("FormKeyDown", &TfrmBaseOpt::FormKeyDown);
            c.Handler("btnInspectClick", &TfrmBaseOpt::btnInspectClick);
            c.Handler("rdoQueueClick", &TfrmBaseOpt::rdoQueueClick);
            c.Handler("rdoExceptTimeClick", &TfrmBaseOpt::rdoExceptTimeClick);
            c.Handler("btnOkClick", &TfrmBaseOpt::btnOkClick);
            c.Handler("btnCancelClick", &TfrmBaseOpt::btnCancelClick);
            c.Handler("btnSpdClick", &TfrmBaseOpt::btnSpdClick);
            c.Handler("miOKExitClick", &TfrmBaseOpt::miOKExitClick);
            c.Handler("miOKNoExitClick", &TfrmBaseOpt::miOKNoExitClick);
            c.Handler("chkNotifyClick", &TfrmBaseOpt::chkNotifyClick);
            c.Handler("btnNotifyClick", &TfrmBaseOpt::btnNotifyClick);
            c.Handler("btnPeriodClick", &TfrmBaseOpt::btnPeriodClick);
            c.Handler("pgOptionChange", &TfrmBaseOpt::pgOptionChange);
            c.Handler("tsPeriodOptionShow", &TfrmBaseOpt::tsPeriodOptionShow);
            c.Handler("rdoEverydayClick", &TfrmBaseOpt::rdoEverydayClick);
            c.Handler("rdoEveryWeekClick", &TfrmBaseOpt::rdoEveryWeekClick);
            c.Handler("rdoEveryMonthClick", &TfrmBaseOpt::rdoEveryMonthClick);
            c.Handler("rdomonth_1Click", &TfrmBaseOpt::rdomonth_1Click);
            c.Handler("rdomonth_2Click", &TfrmBaseOpt::rdomonth_2Click);
            c.Handler("rbEveryHourClick", &TfrmBaseOpt::rbEveryHourClick);
            c.Handler("rbCycleRang_1Click", &TfrmBaseOpt::rbCycleRang_1Click);
            c.Handler("rbCycleRang_2Click", &TfrmBaseOpt::rbCycleRang_2Click);
            c.Handler("rbCycleRang_3Click", &TfrmBaseOpt::rbCycleRang_3Click);
            c.Handler("meCycleRang_2Change", &TfrmBaseOpt::meCycleRang_2Change);
            c.Handler("meEndDateChange", &TfrmBaseOpt::meEndDateChange);
            c.Handler("meEndDateExit", &TfrmBaseOpt::meEndDateExit);
            c.Handler("meDayExit", &TfrmBaseOpt::meDayExit);
            c.Handler("meMonth_DExit", &TfrmBaseOpt::meMonth_DExit);
            c.Handler("sePeriodHourExit", &TfrmBaseOpt::sePeriodHourExit);
            c.Handler("edEveryHourExit", &TfrmBaseOpt::edEveryHourExit);
            c.Handler("edEveryHourKeyPress", &TfrmBaseOpt::edEveryHourKeyPress);
            c.Handler("cboconditionChange", &TfrmBaseOpt::cboconditionChange);
            c.Handler("edChangeDateClick", &TfrmBaseOpt::edChangeDateClick);
            c.Handler("spChangeDate_BClick", &TfrmBaseOpt::spChangeDate_BClick);
            c.Handler("spChangeDate_EClick", &TfrmBaseOpt::spChangeDate_EClick);
            c.Handler("cboDay2Change", &TfrmBaseOpt::cboDay2Change);
            c.Handler("cboDay_B2Change", &TfrmBaseOpt::cboDay_B2Change);
            c.Handler("cboDay_E2Change", &TfrmBaseOpt::cboDay_E2Change);
            c.Handler("seDay1Change", &TfrmBaseOpt::seDay1Change);
            c.Handler("seDay_B1Change", &TfrmBaseOpt::seDay_B1Change);
            c.Handler("seDay1Enter", &TfrmBaseOpt::seDay1Enter);
            c.Handler("seDay_B1Enter", &TfrmBaseOpt::seDay_B1Enter);
            c.Handler("seDay_B1Exit", &TfrmBaseOpt::seDay_B1Exit);
            c.Handler("NextRunsInputChange", &TfrmBaseOpt::NextRunsInputChange);
        });
    return info;
}

TfrmBaseOpt::TfrmBaseOpt(TComponent* owner)
    : TfrmBaseGene(owner)
{
}

TfrmBaseOpt::~TfrmBaseOpt() = default;

bool TfrmBaseOpt::PeriodDown() const { return btnPeriod && btnPeriod->Down(); }

std::string TfrmBaseOpt::ComputerNameOrUnknown()
{
    // The whole host name, however long the system allows it to be.
    char name[HOST_NAME_MAX + 1] = {};
    // A failed call or an empty name both give "Unknown".
    if (::gethostname(name, sizeof name) != 0)
        return "Unknown";
    // A name cut to fit the buffer need not come back terminated, hence the explicit terminator at
    // the last place.
    name[HOST_NAME_MAX] = '\0';
    return name[0] ? std::string(name) : std::string("Unknown");
}

// ---------------------------------------------------------------------------------------------
// Creation, opening and settings

void TfrmBaseOpt::FormCreate(TObject* sender)
{
    TfrmBaseGene::FormCreate(sender);
    // The confirm button starts with btnOK02's picture together with closeAfterConfirm_ true, the
    // same pair miOKExitClick sets.
    SetOKGlyph(btnOK02);
    edDate->SetText("");
    closeAfterConfirm_ = true;
}

void TfrmBaseOpt::FormShow(TObject* sender)
{
    TfrmBaseGene::FormShow(sender);
    // btnSpd is placed right against btnOk with its top and height, as the drop-down half of the
    // confirm button.
    btnSpd->SetBounds(
        btnOk->Left() + btnOk->Width(), btnOk->Top(), btnSpd->Width(), btnOk->Height());
    OrderTabsByPosition(Panel1);
    PlaceInspectButton();
}

void TfrmBaseOpt::PlaceInspectButton()
{
    // Below whatever the form classes put on the system page, so that their layout stays as
    // it is; the page is arranged by now.
    int bottom = 0;
    // Only visible controls count, and the button itself is left out so its own earlier place does
    // not push it further down.
    for (int i = 0; i < tsOption2->ControlCount(); ++i) {
        TControl* c = tsOption2->Controls(i);
        if (c != btnInspect && c->Visible())
            bottom = std::max(bottom, c->Top() + c->Height());
    }
    btnInspect->SetBounds(8, bottom + 5, btnInspect->Width(), btnInspect->Height());
}

void TfrmBaseOpt::FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift)
{
    TfrmBaseGene::FormKeyDown(sender, key, shift);
    if (key == 'I' && (shift & ssModifiers) == (ssCtrl | ssShift)) {
        key = 0;
        InspectRequest();
    }
}

void TfrmBaseOpt::btnInspectClick(TObject*) { InspectRequest(); }

void TfrmBaseOpt::FormDestroy(TObject* sender)
{
    TfrmBaseGene::FormDestroy(sender);
    schedule_.ClearRules();
}

void TfrmBaseOpt::InitFormSettings()
{
    TfrmBaseGene::InitFormSettings();
    // These names become DateFields(), which InspectRequest reads to know which request values are
    // dates.
    SetDateFields("edDate,meStartDate,meEndDate");
    SetHeaderSize(kOptionsHeaderItems);
    SetServiceFlags(4);
}

void TfrmBaseOpt::ChooseServerName(TSocketConnection* connection)
{
    TfrmBaseGene::ChooseServerName(connection);
    // The base class chooses first, and a present connection always ends up with kServerName.
    if (connection)
        connection->SetServerName(kServerName);
}

bool TfrmBaseOpt::OpenWithContext(const Variant& context)
{
    const bool opened = TfrmBaseGene::OpenWithContext(context);
    if (opened) {
        edDate->SetText("");
        // A failing SQLType call leaves sqlType_ at 0 instead of stopping the opening.
        sqlType_ = CallOr<int32_t>(0, [this] { return ServerCalls::SQLType(AppServer()); });
        LoadUserRights();
        // A window run as a library is not made visible here.
        if (!RunsAsLibrary())
            SetVisible(true);
        // The schedule tab is shown exactly when the period button is down.
        tsPeriodOption->SetTabVisible(PeriodDown());
        schedule_.Forget();
    }
    // Recipients are cleared even when opening failed, so the next check of chkNotify fills in the
    // defaults again.
    recipientXml_.clear();
    return opened;
}

void TfrmBaseOpt::LoadUserRights()
{
    Variant answer;
    // A failed rights call is reported and returns before ApplyRights, so the rights stay as they
    // were.
    if (const auto failure = TryCall(
            [&] { answer = ServerCalls::GetPower(AppServer(), DbName(), UserID(), ModuleID()); })) {
        MessageLog().Report(*failure);
        return;
    }
    ApplyRights(answer);
}

void TfrmBaseOpt::AfterRightsApplied() { CollectSchemeFields(); }

void TfrmBaseOpt::CollectSchemeFields()
{
    schemeFieldList_ = CollectSchemeFieldList(pgOption, { tsOption2, tsPeriodOption });
    // With no field for a scheme to hold, the scheme pane is hidden.
    if (Trim(schemeFieldList_).empty())
        pnlCondition->SetVisible(false);
}

void TfrmBaseOpt::btnInsertClick(TObject*)
{
    Guarded([this] { SaveSchemeFromPane(); });
}

void TfrmBaseOpt::SaveSchemeFromPane()
{
    // Leaving the focused control runs its exit checks; a failed check stops the save.
    if (lstCondition->CanFocus())
        lstCondition->SetFocus();
    if (CheckFailed())
        return;
    const Variant answer = ShowSchemeDialog();
    // A cancelled dialog or an answer that is not an array gives an empty name and ends the save;
    // element 0 is the name and element 2 the replace flag.
    const std::string name = answer.IsArray() ? answer[0].ToString() : std::string();
    if (name.empty())
        return;
    // A saved scheme takes its place in the list; after a failed one (which says why first)
    // the list is read again.
    if (SaveScheme(schemeFieldList_, name, answer[2].ToBool())) {
        ShowSavedScheme();
        return;
    }
    ShowDialogBox(schemeSaveError_, TMsgDlgType::mtError, mbOKOnly);
    LoadSchemeList();
}

Variant TfrmBaseOpt::ShowSchemeDialog()
{
    return zrv::ShowSchemeDialog(DateFields(), this, 4, schemeDateRules_);
}

bool TfrmBaseOpt::SaveScheme(const std::string& fieldList, const std::string& name, bool replace)
{
    // Cleared first so that a successful save leaves no old error behind.
    schemeSaveError_.clear();
    std::string reply;
    const auto failure = TryCall([&] {
        // Building the value text and saving run in one TryCall, so a failure in either becomes
        // the error text.
        const std::string text = TSchemeSaver(*this, schemeDateRules_).ValueText(fieldList);
        // Today is passed as a compact date made from the floor of now, that is the day without
        // its time.
        reply = SchemeStore().Save(
            AppServer(), name, DateToCompact(std::floor(NowAsDate())), fieldList, text, replace);
    });
    // An empty reply means success; any other reply text or a thrown failure becomes the error
    // that SaveSchemeFromPane shows.
    schemeSaveError_ = failure ? failure->text : reply;
    return schemeSaveError_.empty() && !failure;
}

void TfrmBaseOpt::ArrangeControls()
{
    TfrmBaseGene::ArrangeControls();
    // The window is kept at least 340 by 275 before the generation-time controls are placed at
    // fixed positions.
    if (Width() < 340)
        SetWidth(340);
    if (Height() < 275)
        SetHeight(275);
    edPrintDate->SetTabOrder(0);
    grpGenTime->SetBounds(8, 41, 220, 115);
    int top[] = { 12, 28, 43 };
    TRadioButton* modes[] = { rdoRealTime, rdoQueue, rdoExceptTime };
    for (int i = 0; i < 3; ++i)
        modes[i]->SetBounds(5, top[i], modes[i]->Width(), modes[i]->Height());
    pnlTime->SetBounds(15, 60, 200, 50);
    chkNotify->SetBounds(10, 162, chkNotify->Width(), chkNotify->Height());
    btnNotify->SetBounds(
        UICodePage() == "437" ? 160 : 108, 156, btnNotify->Width(), btnNotify->Height());
}

void TfrmBaseOpt::F2Pressed(uint16_t key, TWinControl* control)
{
    TfrmBaseGene::F2Pressed(key, control);
    // Only the date edit that has the focus gets the quick-pick, starting from its own text; a
    // null edit is skipped.
    for (TMaskEdit* date : { edDate, meStartDate, meEndDate })
        if (date && control == date)
            date->SetText(DateQuickPick(date->Text()));
}

// ---------------------------------------------------------------------------------------------
// Required fields

void TfrmBaseOpt::SetRequiredFields(const std::string& list)
{
    // For each name the merger learns whether it is a windowed control and whether it lies on the
    // system or schedule page; ownRequiredCall_ tells it whether the list comes from the window
    // itself.
    const std::string merged = MergeRequiredFields(
        RequiredFields(), list, ownRequiredCall_, [this](const std::string& n) {
            TRequiredPlace place;
            auto* control = dynamic_cast<TWinControl*>(FindComponent(n));
            place.windowed = control != nullptr;
            place.onOptionPages
                = control && (LiesOn(control, tsOption2) || LiesOn(control, tsPeriodOption));
            return place;
        });
    TfrmBaseGene::SetRequiredFields(merged);
}

void TfrmBaseOpt::InstallOwnRequiredFields()
{
    std::string list;
    // Empty parts are skipped so no empty items or stray commas appear. Example: period down with
    // snapshot "a", no style fields, range field "meEndDate" and at-time mode gives
    // "a,meEndDate,edDate".
    auto add = [&list](const std::string& part) {
        if (!Trim(part).empty())
            list += (list.empty() ? "" : ",") + part;
    };
    // The snapshot and the schedule's fields only count while the schedule is on.
    if (PeriodDown()) {
        add(requiredSnapshot_);
        add(schedule_.StyleFields());
        add(schedule_.RangeField());
    }
    add(timeField_);
    // The flag marks only this call as the window's own and is reset right after, so a call from
    // elsewhere runs with it false.
    ownRequiredCall_ = true;
    SetRequiredFields(list);
    ownRequiredCall_ = false;
}

// ---------------------------------------------------------------------------------------------
// Generation mode, notification and the confirm menu

void TfrmBaseOpt::rdoQueueClick(TObject*)
{
    pnlTime->SetEnabled(false);
    // A queued job needs no time, so edDate stops being required.
    timeField_.clear();
    InstallOwnRequiredFields();
}

void TfrmBaseOpt::rdoExceptTimeClick(TObject*)
{
    pnlTime->SetEnabled(true);
    // At a given time edDate becomes a required field.
    timeField_ = "edDate";
    InstallOwnRequiredFields();
}

void TfrmBaseOpt::chkNotifyClick(TObject*)
{
    btnNotify->SetEnabled(chkNotify->Checked());
    // The default recipients are set only while the list is empty, so an edited list survives
    // unchecking and checking again.
    if (chkNotify->Checked() && recipientXml_.empty())
        recipientXml_ = DefaultRecipients(UserID());
}

void TfrmBaseOpt::ReadPortalSettings()
{
    // Each setting is read with one SimpleSQL counter call; a setting for which no value comes
    // back keeps what it had.
    for (auto [sql, setting] : { std::pair { kPortalStartupSQL, &portalStartup_ },
             std::pair { kPortalAddressSQL, &portalAddress_ } }) {
        Variant parameters = Variant::ArrayOf({ Variant(sql), Variant("MA003") });
        if (std::optional<std::string> value = CounterValue(CallCounter("SimpleSQL", parameters)))
            *setting = *value;
    }
}

void TfrmBaseOpt::btnNotifyClick(TObject*)
{
    RunGuarded(*this, [this] {
        // The portal settings are read fresh each time, before the recipient editor opens.
        ReadPortalSettings();
        recipientXml_ = EditRecipients(this, recipientXml_, portalStartup_, portalAddress_);
    });
}

void TfrmBaseOpt::SetOKGlyph(TBitBtn* source)
{
    auto* ok = dynamic_cast<TBitBtn*>(btnOk);
    if (!ok || !source || !source->Glyph())
        return;
    // The picture comes as a strip (with its disabled image): the count goes with it.
    ok->SetGlyph(source->Glyph());
    ok->SetNumGlyphs(source->NumGlyphs());
}

void TfrmBaseOpt::btnSpdClick(TObject*)
{
    // The menu opens at the confirm button's lower left corner, in screen coordinates.
    const TPoint corner = btnOk->ClientToScreen(TPoint { 0, btnOk->Height() });
    pmOKExit->Popup(corner.X, corner.Y);
}

void TfrmBaseOpt::miOKExitClick(TObject*)
{
    // The item sets the button's picture and close choice, then confirms at once; the choice stays
    // for later clicks on btnOk.
    SetOKGlyph(btnOK02);
    closeAfterConfirm_ = true;
    btnOk->Click();
}

void TfrmBaseOpt::miOKNoExitClick(TObject*)
{
    SetOKGlyph(btnOK01);
    closeAfterConfirm_ = false;
    // The same as miOKExitClick, with btnOK01's picture and the window kept open after confirming.
    btnOk->Click();
}

void TfrmBaseOpt::btnCancelClick(TObject* sender)
{
    SetResult(2, ResultValue());
    TfrmBaseGene::btnCancelClick(sender);
}

// ---------------------------------------------------------------------------------------------
// Building and sending the request

bool TfrmBaseOpt::BuildRequest()
{
    if (!TfrmBaseGene::BuildRequest())
        return false;
    // With the period button up the base request is complete; otherwise the repeat part must be
    // added as well.
    return !PeriodDown() || ExtendForRepeat();
}

Variant TfrmBaseOpt::FillRequestHeader(Variant header, int count)
{
    header = TfrmBaseGene::FillRequestHeader(std::move(header), count);
    // An empty header from the base class means the request cannot be built, and it is passed on
    // as it is.
    if (header.IsEmpty())
        return header;
    // Dates are formatted where they are shown; nothing here changes how the rest of the
    // process writes dates.
    if (PeriodDown())
        header[hiFormKind] = Variant(LowerCase(ModuleKind()));
    // The generation time starts as now; FillGenerationTime replaces it for a timed job.
    header[hiGenerateAt] = Variant::FromDate(NowAsDate());
    // A time that cannot be read marks the header queued and returns empty, so no request is built
    // and the message explains why.
    if (!FillGenerationTime(header)) {
        header[hiMode] = Mode(TGenerationMode::Queue);
        ShowMessageCode(
            "E;000005;" + GetMessageText("I", "000009") + GetMessageText("I", "000010"));
        return Variant();
    }
    // Recipients are sent only while notification is checked.
    header[hiRecipients] = Variant(chkNotify->Checked() ? recipientXml_ : std::string());
    return header;
}

bool TfrmBaseOpt::FillGenerationTime(Variant& header)
{
    if (rdoQueue->Checked()) {
        header[hiMode] = Mode(TGenerationMode::Queue);
        return true;
    }
    if (rdoRealTime->Checked()) {
        header[hiMode] = Mode(TGenerationMode::RealTime);
        return true;
    }
    header[hiMode] = Mode(TGenerationMode::AtTime);
    // A day of 0 is taken as no date, which the check below rejects.
    double day = 0;
    if (PeriodDown()) {
        // A schedule without a fixable first run fails the whole header.
        if (!schedule_.FixFirstRun())
            return false;
        // The schedule's time is copied to the visible time fields with seconds always "00", so
        // the header and the system page agree.
        edHour->SetText(sePeriodHour->Text());
        edMin->SetText(sePeriodMin->Text());
        edSec->SetText("00");
        if (schedule_.Hourly())
            return true; // generated from the moment of confirmation on
        day = CompactToDate(schedule_.FirstRunDate());
    } else {
        day = OrderedStrToDate(edDate->Text(), DateFormatKind(), DateSeparator());
    }
    const int hour = TimePart(edHour, 23);
    const int minute = TimePart(edMin, 59);
    const int second = TimePart(edSec, 59);
    if (day == 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    // The date is a day count with the time as a fraction of a day: 13:30:00 adds 48600 / 86400 =
    // 0.5625.
    header[hiGenerateAt] = Variant::FromDate(day + (hour * 3600 + minute * 60 + second) / 86400.0);
    return true;
}

bool TfrmBaseOpt::ExtendForRepeat()
{
    // The request is copied, extended and set back as a whole; when the repeat part fails, the
    // window's request stays as it was.
    TRunRequest request = Request();
    Variant conditions = request.Values();
    Variant settings, ruleList;
    std::string error;
    // RepeatPart may change the condition values as well as give the repeat settings and rules.
    if (!schedule_.RepeatPart(request.Labels(), conditions, settings, ruleList, error)) {
        ShowMessageCode("E;000030;" + error);
        return false;
    }
    request.SetValues(std::move(conditions));
    request.SetRepeat(std::move(settings), std::move(ruleList));
    SetRequest(std::move(request));
    return true;
}

bool TfrmBaseOpt::InspectRequest()
{
    // The request the confirmation would send, texts converted as they go to the server; the
    // window keeps the request it had, so that looking leaves nothing behind. The fields the
    // confirmation requires are required here too.
    if (CheckRequired(RequiredFields()))
        return false;
    const TRunRequest previous = Request();
    const bool built = BuildRequest();
    // The request is taken in its server form before the previous request is restored.
    const Variant request = built ? RequestForServer(RequestArray()) : Variant();
    SetRequest(previous);
    if (!built)
        return false;
    TReadableOptions options;
    options.dateOrder = DateFormatKind();
    options.dateSeparator = DateSeparator();
    // GetField counts from 1, so fields run from 1 to their count.
    for (int i = 1, n = CountFields(DateFields(), ","); i <= n; ++i)
        options.dateFields.insert(Trim(GetField(DateFields(), ",", i)));
    const TRunRequest sent = TRunRequest::Stored(request);
    // Values of check boxes of either class are marked as flags, so the readable view can show
    // them as such.
    for (int i = 1; i <= sent.Labels().Count(); ++i) {
        const std::string name = sent.ComponentName(i);
        TComponent* c = name.empty() ? nullptr : FindComponent(name);
        if (dynamic_cast<TCheckBox*>(c) || dynamic_cast<TBitCheckBox*>(c))
            options.flagFields.insert(name);
    }
    // The inspector's texts are looked up under its own section, with the fallback given.
    options.text = [this](const std::string& key, const std::string& fallback) {
        return LookupText("TfrmRequestInspector", key, true, fallback);
    };
    ShowRequestInspector(this, ReadableRequest(request, options), RequestToJson(request));
    return true;
}

void TfrmBaseOpt::btnOkClick(TObject*)
{
    if (!BuildRequest())
        return;
    const TJobReply reply = SendRunRequest(AppServer(), RequestArray());
    // A refused job shows the refusal text and leaves the window open, with no result set.
    if (!reply.accepted) {
        ShowMessageCode("E;000013;" + RefusalText(AppServer(), reply));
        return;
    }
    // Interactive runs and other runs get different message codes for the same job identifier.
    ShowMessageCode((Interactive() ? "I;000004;" : "I;-000004;") + reply.jobID);
    SetResult(1, Variant(reply.jobID));
    MarkConditionsUnchanged();
    // Only the confirm-and-close choice closes the window; the other keeps it open for another
    // run.
    if (closeAfterConfirm_)
        Close();
}

std::string TfrmBaseOpt::ConditionsText()
{
    std::string text;
    // Any failure gives an empty text instead of passing the exception on.
    if (const auto failure = TryCall(
            [&] { text = TSchemeSaver(*this, schemeDateRules_).ValueText(schemeFieldList_); }))
        return {};
    return text;
}

// ---------------------------------------------------------------------------------------------
// The schedule page: its work is TSchedulePage's; the window switches it on and off and shows
// the first run on the system page.

bool TfrmBaseOpt::BuildScheduleArray() { return schedule_.BuildScheduleArray(); }

void TfrmBaseOpt::InitSchedulePage() { schedule_.Prepare(); }

void TfrmBaseOpt::StoreShiftRule() { schedule_.StoreRule(); }

void TfrmBaseOpt::btnPeriodClick(TObject*)
{
    const bool down = PeriodDown();
    // The edit pane is hidden and the focus moved to Panel1 before the schedule tab changes.
    pnEdit->SetVisible(false);
    if (Panel1->CanFocus())
        Panel1->SetFocus();
    tsPeriodOption->SetTabVisible(down);
    if (down) {
        // The required list is taken only while the schedule is not yet prepared, before it adds
        // its own fields, so switching back and forth does not add them twice.
        if (!schedule_.Prepared()) {
            requiredSnapshot_ = RequiredFields();
            schedule_.PlaceStylePanels();
        }
        InitSchedulePage();
        pgOption->SetActivePage(tsPeriodOption);
        grpGenTime->SetEnabled(false);
        // Either way the at-time mode and its required edDate are set up; the direct call covers a
        // button that was already checked.
        if (rdoExceptTime->Checked())
            rdoExceptTimeClick(rdoExceptTime);
        else
            rdoExceptTime->SetChecked(true);
        edDate->SetEditMask(DateEditMask());
        // edDate takes the date mask and the schedule's start date.
        edDate->SetText(meStartDate->Text());
        InstallOwnRequiredFields();
        return;
    }
    // Switching off returns to the first page and to queued generation, which also drops edDate
    // from the required fields.
    pgOption->SetActivePageIndex(0);
    grpGenTime->SetEnabled(true);
    rdoQueue->SetChecked(true);
    rdoQueueClick(rdoQueue);
}

void TfrmBaseOpt::pgOptionChange(TObject* sender)
{
    TfrmBaseGene::pgOptionChange(sender);
    // Changing pages refreshes the shown first run only when the schedule can fix one.
    if (PeriodDown() && schedule_.FixFirstRun())
        ShowFirstRun();
}

void TfrmBaseOpt::ShowFirstRun()
{
    edDate->SetEditMask(DateEditMask());
    // A daily, weekly or monthly schedule shows its first run date and the schedule's hour and
    // minute.
    if (!schedule_.Hourly()) {
        edDate->SetText(DateToOrderedStr(
            DateFormatKind(), DateSeparator(), CompactToDate(schedule_.FirstRunDate())));
        edHour->SetText(sePeriodHour->Text());
        edMin->SetText(sePeriodMin->Text());
        return;
    }
    // An hourly job is generated from the moment of confirmation on.
    const std::tm now = LocalNowTm();
    // Today's date with the current hour and minute; the seconds are left as they are.
    edDate->SetText(DateToOrderedStr(DateFormatKind(), DateSeparator(), std::floor(NowAsDate())));
    // Example: 9 o'clock gives "09".
    edHour->SetText(TwoDigits(now.tm_hour));
    edMin->SetText(TwoDigits(now.tm_min));
}

void TfrmBaseOpt::tsPeriodOptionShow(TObject*)
{
    // At least 538 by 424; the page's three groups need a little more height than that to
    // show the whole rule editor of a date range.
    if (Width() < 538)
        SetWidth(538);
    if (Height() < kSchedulePageHeight)
        SetHeight(kSchedulePageHeight);
    // The schedule is told only after the window has grown to fit the page.
    schedule_.Shown();
}

using TStyle = TSchedulePage::TStyle;
using TEnd = TSchedulePage::TEnd;
using TPart = TSchedulePage::TPart;

void TfrmBaseOpt::rdoEverydayClick(TObject*) { schedule_.StyleChosen(TStyle::Days); }
void TfrmBaseOpt::rdoEveryWeekClick(TObject*) { schedule_.StyleChosen(TStyle::Weeks); }
void TfrmBaseOpt::rdoEveryMonthClick(TObject*) { schedule_.StyleChosen(TStyle::Months); }
void TfrmBaseOpt::rdomonth_1Click(TObject*) { schedule_.MonthOptionChosen(); }
void TfrmBaseOpt::rdomonth_2Click(TObject*) { schedule_.MonthOptionChosen(); }
void TfrmBaseOpt::rbEveryHourClick(TObject*) { schedule_.StyleChosen(TStyle::Hours); }
void TfrmBaseOpt::rbCycleRang_1Click(TObject*) { schedule_.RangeChosen(TEnd::None); }
void TfrmBaseOpt::rbCycleRang_2Click(TObject*) { schedule_.RangeChosen(TEnd::Times); }
void TfrmBaseOpt::rbCycleRang_3Click(TObject*) { schedule_.RangeChosen(TEnd::Until); }
void TfrmBaseOpt::meCycleRang_2Change(TObject*) { schedule_.TimesChanged(); }
void TfrmBaseOpt::meEndDateChange(TObject*) { schedule_.EndDateChanged(); }
void TfrmBaseOpt::meEndDateExit(TObject*) { schedule_.EndDateExit(); }
// The sender is cast with dynamic_cast, so a sender of another type arrives as null.
void TfrmBaseOpt::meDayExit(TObject* s) { schedule_.CountExit(dynamic_cast<TCustomEdit*>(s)); }
void TfrmBaseOpt::meMonth_DExit(TObject* s)
{
    schedule_.DayOfMonthExit(dynamic_cast<TCustomEdit*>(s));
}
// The hour spin edit gets the same number check as the other spin edits.
void TfrmBaseOpt::sePeriodHourExit(TObject* s) { seDay_B1Exit(s); }
void TfrmBaseOpt::seDay_B1Exit(TObject* s) { schedule_.NumberExit(dynamic_cast<TSpinEdit*>(s)); }
void TfrmBaseOpt::edEveryHourExit(TObject*) { schedule_.HoursExit(); }
void TfrmBaseOpt::edEveryHourKeyPress(TObject*, TKeyChar& key) { schedule_.HoursKeyPress(key); }
void TfrmBaseOpt::cboconditionChange(TObject*) { schedule_.ConditionChosen(); }
void TfrmBaseOpt::edChangeDateClick(TObject*) { schedule_.PartSwitched(TPart::Single); }
void TfrmBaseOpt::spChangeDate_BClick(TObject*) { schedule_.PartSwitched(TPart::Begin); }
void TfrmBaseOpt::spChangeDate_EClick(TObject*) { schedule_.PartSwitched(TPart::End); }
void TfrmBaseOpt::cboDay2Change(TObject*) { schedule_.AnchorChanged(TPart::Single); }
void TfrmBaseOpt::cboDay_B2Change(TObject*) { schedule_.AnchorChanged(TPart::Begin); }
void TfrmBaseOpt::cboDay_E2Change(TObject*) { schedule_.AnchorChanged(TPart::End); }
void TfrmBaseOpt::seDay1Change(TObject*) { schedule_.RuleValueChanged(); }
void TfrmBaseOpt::seDay_B1Change(TObject*) { schedule_.RuleValueChanged(); }
void TfrmBaseOpt::seDay1Enter(TObject*) { schedule_.RuleEditorEntered(); }
void TfrmBaseOpt::seDay_B1Enter(TObject*) { schedule_.RuleEditorEntered(); }
void TfrmBaseOpt::NextRunsInputChange(TObject*) { schedule_.RefreshNextRuns(); }

} // namespace zrv
