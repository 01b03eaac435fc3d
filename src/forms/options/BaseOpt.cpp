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

    const char* const kServerName = "ReportCounterS.dmReportCounter";
    constexpr int kSchedulePageHeight = 622; // with the list of the next runs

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
        std::snprintf(text, sizeof text, "%.2d", n);
        return text;
    }

    bool LiesOn(const TControl* control, const TWinControl* page)
    {
        for (const TControl* c = control; c; c = c->Parent())
            if (c == page)
                return true;
        return false;
    }

    // The combo box's index, 0 when nothing is chosen.
    int IndexOf(const TComboBox* box)
    {
        const int index = box ? box->ItemIndex() : 0;
        return index < 0 ? 0 : index;
    }

} // namespace

const TClassInfo& TfrmBaseOpt::StaticClassInfo()
{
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
            c.Field("tsPeriodOption", &TfrmBaseOpt::tsPeriodOption);
            c.Field("lblPeriod1", &TfrmBaseOpt::lblPeriod1);
            c.Field("sePeriodHour", &TfrmBaseOpt::sePeriodHour);
            c.Field("sePeriodMin", &TfrmBaseOpt::sePeriodMin);
            c.Field("gbCycleStyle", &TfrmBaseOpt::gbCycleStyle);
            c.Field("rdoEveryday", &TfrmBaseOpt::rdoEveryday);
            c.Field("rdoEveryWeek", &TfrmBaseOpt::rdoEveryWeek);
            c.Field("rdoEveryMonth", &TfrmBaseOpt::rdoEveryMonth);
            c.Field("rbEveryHour", &TfrmBaseOpt::rbEveryHour);
            c.Field("pnDay", &TfrmBaseOpt::pnDay);
            c.Field("meDay", &TfrmBaseOpt::meDay);
            c.Field("pnWeek", &TfrmBaseOpt::pnWeek);
            c.Field("meWeek", &TfrmBaseOpt::meWeek);
            c.Field("cboDayofWeek", &TfrmBaseOpt::cboDayofWeek);
            c.Field("pnMonth", &TfrmBaseOpt::pnMonth);
            c.Field("rdomonth_1", &TfrmBaseOpt::rdomonth_1);
            c.Field("rdomonth_2", &TfrmBaseOpt::rdomonth_2);
            c.Field("meMonth_M1", &TfrmBaseOpt::meMonth_M1);
            c.Field("meMonth_D", &TfrmBaseOpt::meMonth_D);
            c.Field("meMonth_M2", &TfrmBaseOpt::meMonth_M2);
            c.Field("cbo1Month_M2", &TfrmBaseOpt::cbo1Month_M2);
            c.Field("cbo2Month_M2", &TfrmBaseOpt::cbo2Month_M2);
            c.Field("pnEveryHour", &TfrmBaseOpt::pnEveryHour);
            c.Field("edEveryHour", &TfrmBaseOpt::edEveryHour);
            c.Field("gbCycleRang", &TfrmBaseOpt::gbCycleRang);
            c.Field("lblPeriod11", &TfrmBaseOpt::lblPeriod11);
            c.Field("meStartDate", &TfrmBaseOpt::meStartDate);
            c.Field("btnStartDate", &TfrmBaseOpt::btnStartDate);
            c.Field("rbCycleRang_1", &TfrmBaseOpt::rbCycleRang_1);
            c.Field("rbCycleRang_2", &TfrmBaseOpt::rbCycleRang_2);
            c.Field("meCycleRang_2", &TfrmBaseOpt::meCycleRang_2);
            c.Field("rbCycleRang_3", &TfrmBaseOpt::rbCycleRang_3);
            c.Field("meEndDate", &TfrmBaseOpt::meEndDate);
            c.Field("btnEndDate", &TfrmBaseOpt::btnEndDate);
            c.Field("gbDynamicFields", &TfrmBaseOpt::gbDynamicFields);
            c.Field("lblPeriod13", &TfrmBaseOpt::lblPeriod13);
            c.Field("cbocondition", &TfrmBaseOpt::cbocondition);
            c.Field("pnSp", &TfrmBaseOpt::pnSp);
            c.Field("spChangeDate_B", &TfrmBaseOpt::spChangeDate_B);
            c.Field("seDay_B1", &TfrmBaseOpt::seDay_B1);
            c.Field("cboDay_B1", &TfrmBaseOpt::cboDay_B1);
            c.Field("cboDay_B2", &TfrmBaseOpt::cboDay_B2);
            c.Field("seDay_B2", &TfrmBaseOpt::seDay_B2);
            c.Field("spChangeDate_E", &TfrmBaseOpt::spChangeDate_E);
            c.Field("seDay_E1", &TfrmBaseOpt::seDay_E1);
            c.Field("cboDay_E1", &TfrmBaseOpt::cboDay_E1);
            c.Field("cboDay_E2", &TfrmBaseOpt::cboDay_E2);
            c.Field("seDay_E2", &TfrmBaseOpt::seDay_E2);
            c.Field("pnEdit", &TfrmBaseOpt::pnEdit);
            c.Field("edChangeDate", &TfrmBaseOpt::edChangeDate);
            c.Field("seDay1", &TfrmBaseOpt::seDay1);
            c.Field("cboDay1", &TfrmBaseOpt::cboDay1);
            c.Field("cboDay2", &TfrmBaseOpt::cboDay2);
            c.Field("seDay2", &TfrmBaseOpt::seDay2);
            c.Field("gbNextRuns", &TfrmBaseOpt::gbNextRuns);
            c.Field("meNextRuns", &TfrmBaseOpt::meNextRuns);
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
    if (::gethostname(name, sizeof name) != 0)
        return "Unknown";
    name[HOST_NAME_MAX] = '\0';
    return name[0] ? std::string(name) : std::string("Unknown");
}

// ---------------------------------------------------------------------------------------------
// Creation, opening and settings

void TfrmBaseOpt::FormCreate(TObject* sender)
{
    TfrmBaseGene::FormCreate(sender);
    SetOKGlyph(btnOK02);
    if (edDate)
        edDate->SetText("");
    closeAfterConfirm_ = true;
}

void TfrmBaseOpt::FormShow(TObject* sender)
{
    TfrmBaseGene::FormShow(sender);
    if (btnSpd && btnOk)
        btnSpd->SetBounds(
            btnOk->Left() + btnOk->Width(), btnOk->Top(), btnSpd->Width(), btnOk->Height());
    OrderTabsByPosition(Panel1);
    PlaceInspectButton();
}

void TfrmBaseOpt::PlaceInspectButton()
{
    // Below whatever the form classes put on the system page, so that their layout stays as
    // it is; the page is arranged by now.
    if (!btnInspect || !tsOption2)
        return;
    int bottom = 0;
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
    ruleEditor_.Rules().clear();
}

void TfrmBaseOpt::InitFormSettings()
{
    TfrmBaseGene::InitFormSettings();
    SetDateFields("edDate,meStartDate,meEndDate");
    SetHeaderSize(12);
    SetServiceFlags(4);
}

void TfrmBaseOpt::ChooseServerName(TSocketConnection* connection)
{
    TfrmBaseGene::ChooseServerName(connection);
    if (connection)
        connection->SetServerName(kServerName);
}

bool TfrmBaseOpt::OpenWithContext(const Variant& context)
{
    const bool opened = TfrmBaseGene::OpenWithContext(context);
    if (opened) {
        if (edDate)
            edDate->SetText("");
        sqlType_ = CallOr<int32_t>(0, [this] { return ServerCalls::SQLType(AppServer()); });
        LoadUserRights();
        if (!RunsAsLibrary())
            SetVisible(true);
        if (tsPeriodOption)
            tsPeriodOption->SetTabVisible(PeriodDown());
        schedulePrepared_ = false;
    }
    recipientXml_.clear();
    return opened;
}

void TfrmBaseOpt::LoadUserRights()
{
    Variant answer;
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
    if (Trim(schemeFieldList_).empty() && pnlCondition)
        pnlCondition->SetVisible(false);
}

void TfrmBaseOpt::btnInsertClick(TObject*)
{
    Guarded([this] { SaveSchemeFromPane(); });
}

void TfrmBaseOpt::SaveSchemeFromPane()
{
    // Leaving the focused control runs its exit checks; a failed check stops the save.
    if (lstCondition && lstCondition->CanFocus())
        lstCondition->SetFocus();
    if (CheckFailed())
        return;
    const Variant answer = ShowSchemeDialog();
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
    schemeSaveError_.clear();
    std::string reply;
    const auto failure = TryCall([&] {
        const std::string text = TSchemeSaver(*this, schemeDateRules_).ValueText(fieldList);
        reply = SchemeStore().Save(
            AppServer(), name, DateToCompact(std::floor(NowAsDate())), fieldList, text, replace);
    });
    schemeSaveError_ = failure ? failure->text : reply;
    return schemeSaveError_.empty() && !failure;
}

void TfrmBaseOpt::ArrangeControls()
{
    TfrmBaseGene::ArrangeControls();
    if (Width() < 340)
        SetWidth(340);
    if (Height() < 275)
        SetHeight(275);
    if (edPrintDate)
        edPrintDate->SetTabOrder(0);
    if (grpGenTime)
        grpGenTime->SetBounds(8, 41, 220, 115);
    int top[] = { 12, 28, 43 };
    TRadioButton* modes[] = { rdoRealTime, rdoQueue, rdoExceptTime };
    for (int i = 0; i < 3; ++i)
        if (modes[i])
            modes[i]->SetBounds(5, top[i], modes[i]->Width(), modes[i]->Height());
    if (pnlTime)
        pnlTime->SetBounds(15, 60, 200, 50);
    if (chkNotify)
        chkNotify->SetBounds(10, 162, chkNotify->Width(), chkNotify->Height());
    if (btnNotify)
        btnNotify->SetBounds(
            UICodePage() == "437" ? 160 : 108, 156, btnNotify->Width(), btnNotify->Height());
}

void TfrmBaseOpt::F2Pressed(uint16_t key, TWinControl* control)
{
    TfrmBaseGene::F2Pressed(key, control);
    for (TMaskEdit* date : { edDate, meStartDate, meEndDate })
        if (date && control == date)
            date->SetText(DateQuickPick(date->Text()));
}

// ---------------------------------------------------------------------------------------------
// Required fields

void TfrmBaseOpt::SetRequiredFields(const std::string& list)
{
    const std::string merged = MergeRequiredFields(
        RequiredFields(), list, ownRequiredCall_, [this](const std::string& n) {
            TRequiredPlace place;
            auto* control = dynamic_cast<TWinControl*>(FindComponent(n));
            place.windowed = control != nullptr;
            place.onOptionPages = control
                && ((tsOption2 && LiesOn(control, tsOption2))
                    || (tsPeriodOption && LiesOn(control, tsPeriodOption)));
            return place;
        });
    TfrmBaseGene::SetRequiredFields(merged);
}

void TfrmBaseOpt::InstallOwnRequiredFields()
{
    std::string list;
    auto add = [&list](const std::string& part) {
        if (!Trim(part).empty())
            list += (list.empty() ? "" : ",") + part;
    };
    if (PeriodDown()) {
        add(requiredSnapshot_);
        add(styleFields_);
        add(rangeField_);
    }
    add(timeField_);
    ownRequiredCall_ = true;
    SetRequiredFields(list);
    ownRequiredCall_ = false;
}

// ---------------------------------------------------------------------------------------------
// Generation mode, notification and the confirm menu

void TfrmBaseOpt::rdoQueueClick(TObject*)
{
    if (pnlTime)
        pnlTime->SetEnabled(false);
    timeField_.clear();
    InstallOwnRequiredFields();
}

void TfrmBaseOpt::rdoExceptTimeClick(TObject*)
{
    if (pnlTime)
        pnlTime->SetEnabled(true);
    timeField_ = "edDate";
    InstallOwnRequiredFields();
}

void TfrmBaseOpt::chkNotifyClick(TObject*)
{
    if (!btnNotify || !chkNotify)
        return;
    btnNotify->SetEnabled(chkNotify->Checked());
    if (chkNotify->Checked() && recipientXml_.empty())
        recipientXml_ = DefaultRecipients(UserID());
}

void TfrmBaseOpt::ReadPortalSettings()
{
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
    if (!pmOKExit || !btnOk)
        return;
    const TPoint corner = btnOk->ClientToScreen(TPoint { 0, btnOk->Height() });
    pmOKExit->Popup(corner.X, corner.Y);
}

void TfrmBaseOpt::miOKExitClick(TObject*)
{
    SetOKGlyph(btnOK02);
    closeAfterConfirm_ = true;
    if (btnOk)
        btnOk->Click();
}

void TfrmBaseOpt::miOKNoExitClick(TObject*)
{
    SetOKGlyph(btnOK01);
    closeAfterConfirm_ = false;
    if (btnOk)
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
    return !PeriodDown() || ExtendForRepeat();
}

Variant TfrmBaseOpt::FillRequestHeader(Variant header, int count)
{
    header = TfrmBaseGene::FillRequestHeader(std::move(header), count);
    if (header.IsEmpty())
        return header;
    // Dates are formatted where they are shown; nothing here changes how the rest of the
    // process writes dates.
    if (PeriodDown())
        header[9] = Variant(LowerCase(ModuleKind()));
    header[11] = Variant::FromDate(NowAsDate());
    if (!FillGenerationTime(header)) {
        header[10] = Variant(0);
        ShowMessageCode(
            "E;000005;" + GetMessageText("I", "000009") + GetMessageText("I", "000010"));
        return Variant();
    }
    header[12] = Variant(chkNotify && chkNotify->Checked() ? recipientXml_ : std::string());
    return header;
}

bool TfrmBaseOpt::FillGenerationTime(Variant& header)
{
    if (rdoQueue && rdoQueue->Checked()) {
        header[10] = Variant(0);
        return true;
    }
    if (rdoRealTime && rdoRealTime->Checked()) {
        header[10] = Variant(1);
        return true;
    }
    header[10] = Variant(2);
    double day = 0;
    if (PeriodDown()) {
        if (!BuildScheduleArray())
            return false;
        firstRunDate_ = FirstScheduleDate(CompactOf(meStartDate), scheduleArray_);
        edHour->SetText(sePeriodHour->Text());
        edMin->SetText(sePeriodMin->Text());
        edSec->SetText("00");
        if (scheduleArray_[0].ToInt() == skHours)
            return true; // generated from the moment of confirmation on
        day = CompactToDate(firstRunDate_);
    } else {
        day = edDate ? OrderedStrToDate(edDate->Text(), DateFormatKind(), DateSeparator()) : 0;
    }
    const int hour = TimePart(edHour, 23);
    const int minute = TimePart(edMin, 59);
    const int second = TimePart(edSec, 59);
    if (day == 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    header[11] = Variant::FromDate(day + (hour * 3600 + minute * 60 + second) / 86400.0);
    return true;
}

bool TfrmBaseOpt::ExtendForRepeat()
{
    Variant request = RequestArray();
    const Variant settings = RepeatSettings(
        sePeriodHour->Value(), sePeriodMin->Value(), scheduleArray_, RangeChoice());
    std::vector<std::string> rules;
    for (const TShiftRule& rule : ruleEditor_.Rules())
        rules.push_back(ShiftRuleToText(rule));
    const Variant ruleList = ShiftRuleList(rules, request[1]);
    // An hourly job has no first run date: the dates its rules move are sent empty, and each
    // run fills in its own.
    Variant conditions = request[2];
    std::string error;
    const bool built = scheduleArray_[0].ToInt() == skHours
        ? HourlyConditions(conditions, settings, ruleList, error)
        : FirstRunConditions(conditions, settings, ruleList, firstRunDate_, error);
    if (!built) {
        ShowMessageCode("E;000030;" + error);
        return false;
    }
    request[2] = conditions;
    request.Redim(4);
    request[3] = settings;
    request[4] = ruleList;
    SetRequestArray(request);
    return true;
}

bool TfrmBaseOpt::InspectRequest()
{
    // The request the confirmation would send, texts converted as they go to the server; the
    // window keeps the request it had, so that looking leaves nothing behind. The fields the
    // confirmation requires are required here too.
    if (CheckRequired(RequiredFields()))
        return false;
    const Variant previous = RequestArray();
    const bool built = BuildRequest();
    const Variant request = built ? RequestForServer(RequestArray()) : Variant();
    SetRequestArray(previous);
    if (!built)
        return false;
    TReadableOptions options;
    options.dateOrder = DateFormatKind();
    options.dateSeparator = DateSeparator();
    for (int i = 1, n = CountFields(DateFields(), ","); i <= n; ++i)
        options.dateFields.insert(Trim(GetField(DateFields(), ",", i)));
    const Variant& labels = request[1];
    for (int i = labels.LowBound(); i <= labels.HighBound(); ++i) {
        if (!labels[i].IsArray() || labels[i].Count() < 2)
            continue;
        const std::string name = labels[i][labels[i].LowBound() + 1].ToString();
        TComponent* c = FindComponent(name);
        if (dynamic_cast<TCheckBox*>(c) || dynamic_cast<TBitCheckBox*>(c))
            options.flagFields.insert(name);
    }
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
    if (!reply.accepted) {
        ShowMessageCode("E;000013;" + RefusalText(AppServer(), reply));
        return;
    }
    ShowMessageCode((Interactive() ? "I;000004;" : "I;-000004;") + reply.jobID);
    SetResult(1, Variant(reply.jobID));
    MarkConditionsUnchanged();
    if (closeAfterConfirm_)
        Close();
}

std::string TfrmBaseOpt::ConditionsText()
{
    std::string text;
    if (const auto failure = TryCall(
            [&] { text = TSchemeSaver(*this, schemeDateRules_).ValueText(schemeFieldList_); }))
        return {};
    return text;
}

// ---------------------------------------------------------------------------------------------
// The schedule page

std::string TfrmBaseOpt::CompactOf(TMaskEdit* edit)
{
    if (!edit)
        return {};
    const std::string compact = ToCompactDate(edit->Text());
    return CompactToDate(compact) != 0 ? compact : std::string();
}

std::string TfrmBaseOpt::TodayText()
{
    return DateToOrderedStr(DateFormatKind(), DateSeparator(), std::floor(NowAsDate()));
}

TCycleChoice TfrmBaseOpt::CycleChoice() const
{
    TCycleChoice choice;
    if (rdoEveryWeek && rdoEveryWeek->Checked())
        choice.style = TCycleStyle::Weeks;
    else if (rdoEveryMonth && rdoEveryMonth->Checked())
        choice.style = rdomonth_2 && rdomonth_2->Checked() ? TCycleStyle::MonthWeekday
                                                           : TCycleStyle::MonthDay;
    else if (rbEveryHour && rbEveryHour->Checked())
        choice.style = TCycleStyle::Hours;
    choice.days = Trim(meDay->Text());
    choice.weeks = Trim(meWeek->Text());
    choice.weekday = IndexOf(cboDayofWeek);
    choice.monthsOnDay = Trim(meMonth_M1->Text());
    choice.dayOfMonth = Trim(meMonth_D->Text());
    choice.monthsOnWeekday = Trim(meMonth_M2->Text());
    choice.ordinal = IndexOf(cbo1Month_M2);
    choice.monthWeekday = IndexOf(cbo2Month_M2);
    choice.hours = Trim(edEveryHour->Text());
    return choice;
}

TRangeChoice TfrmBaseOpt::RangeChoice()
{
    TRangeChoice range;
    range.start = CompactOf(meStartDate);
    if (rbCycleRang_2 && rbCycleRang_2->Checked()) {
        range.kind = TCycleRange::Times;
        range.times = Trim(meCycleRang_2->Text());
    } else if (rbCycleRang_3 && rbCycleRang_3->Checked()) {
        range.kind = TCycleRange::Until;
        range.end = CompactOf(meEndDate);
    }
    return range;
}

bool TfrmBaseOpt::BuildScheduleArray()
{
    std::string error;
    Variant schedule;
    if (!zrv::BuildScheduleArray(CycleChoice(), schedule, error))
        return false; // the request says so when it needs the schedule
    scheduleArray_ = schedule;
    return true;
}

void TfrmBaseOpt::btnPeriodClick(TObject*)
{
    const bool down = PeriodDown();
    if (pnEdit)
        pnEdit->SetVisible(false);
    if (Panel1 && Panel1->CanFocus())
        Panel1->SetFocus();
    tsPeriodOption->SetTabVisible(down);
    if (down) {
        if (!schedulePrepared_) {
            requiredSnapshot_ = RequiredFields();
            for (TPanel* panel : { pnDay, pnWeek, pnMonth })
                panel->SetBounds(110, 13, panel->Width(), panel->Height());
        }
        InitSchedulePage();
        pgOption->SetActivePage(tsPeriodOption);
        grpGenTime->SetEnabled(false);
        if (rdoExceptTime->Checked())
            rdoExceptTimeClick(rdoExceptTime);
        else
            rdoExceptTime->SetChecked(true);
        edDate->SetEditMask(DateEditMask());
        edDate->SetText(meStartDate->Text());
        InstallOwnRequiredFields();
        return;
    }
    pgOption->SetActivePageIndex(0);
    grpGenTime->SetEnabled(true);
    rdoQueue->SetChecked(true);
    rdoQueueClick(rdoQueue);
}

void TfrmBaseOpt::InitSchedulePage()
{
    if (!schedulePrepared_) {
        for (TComboBox* box : { cboDayofWeek, cbo1Month_M2, cbo2Month_M2, cboDay1, cboDay2,
                 cboDay_B1, cboDay_B2, cboDay_E1, cboDay_E2 })
            box->SetItemIndex(0);
        for (TMaskEdit* count : { meDay, meWeek, meMonth_M1, meMonth_D, meMonth_M2 })
            count->SetText("1");
        BuildConditionList();
    }
    meStartDate->SetEditMask(DateEditMask());
    meStartDate->SetText(TodayText());
    styleFields_ = "meDay,meStartDate";
    if (schedulePrepared_) {
        LoadShiftRule(cbocondition->ItemIndex());
        if (rdoEveryday->Checked())
            rdoEverydayClick(rdoEveryday);
        else if (rdoEveryWeek->Checked())
            rdoEveryWeekClick(rdoEveryWeek);
        else if (rdoEveryMonth->Checked())
            rdoEveryMonthClick(rdoEveryMonth);
        else if (rbEveryHour->Checked())
            rbEveryHourClick(rbEveryHour);
    }
    schedulePrepared_ = true;
}

void TfrmBaseOpt::BuildConditionList()
{
    ruleEditor_.Rules().clear();
    cbocondition->Items()->Clear();
    Variant labels;
    const int n = ConditionCount();
    if (n > 0)
        labels = FillConditionLabels(Variant::Array(1, n), n - ConditionBase());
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
    for (const std::string& name : ConditionDateFields(DateFields())) {
        TComponent* c = FindComponent(name);
        std::string caption;
        if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
            caption = panel->Caption();
            ruleEditor_.Rules().push_back(NewShiftRule(c->Name(), true));
        } else if (dynamic_cast<TCustomEdit*>(c) && labelOf(c->Name(), caption)) {
            ruleEditor_.Rules().push_back(NewShiftRule(c->Name(), false));
        } else {
            continue;
        }
        cbocondition->Items()->Add(caption);
    }
    if (ruleEditor_.Rules().empty()) {
        gbDynamicFields->SetEnabled(false);
        return;
    }
    cbocondition->SetItemIndex(0);
    LoadShiftRule(0);
    gbDynamicFields->SetEnabled(true);
}

void TfrmBaseOpt::ShowCycleStyle(TPanel* panel, const std::string& fields)
{
    for (TPanel* p : { pnDay, pnWeek, pnMonth })
        p->SetBounds(110, 13, p->Width(), p->Height());
    pnEveryHour->SetBounds(103, 70, pnEveryHour->Width(), pnEveryHour->Height());
    for (TPanel* p : { pnDay, pnWeek, pnMonth, pnEveryHour })
        p->SetVisible(p == panel);
    styleFields_ = fields;
    InstallOwnRequiredFields();
    RefreshNextRuns();
}

void TfrmBaseOpt::SetRangeField(const std::string& field)
{
    rangeField_ = field;
    InstallOwnRequiredFields();
    RefreshNextRuns();
}

void TfrmBaseOpt::rdoEverydayClick(TObject*) { ShowCycleStyle(pnDay, "meDay,meStartDate"); }

void TfrmBaseOpt::rdoEveryWeekClick(TObject*) { ShowCycleStyle(pnWeek, "meWeek,meStartDate"); }

void TfrmBaseOpt::rdoEveryMonthClick(TObject*)
{
    // The month option chosen decides which counts must be given.
    if (rdomonth_2->Checked())
        ShowCycleStyle(pnMonth, "meMonth_M2,meStartDate");
    else
        ShowCycleStyle(pnMonth, "meMonth_M1,meMonth_D,meStartDate");
}

void TfrmBaseOpt::rdomonth_1Click(TObject*)
{
    if (rdoEveryMonth->Checked())
        ShowCycleStyle(pnMonth, "meMonth_M1,meMonth_D,meStartDate");
}

void TfrmBaseOpt::rdomonth_2Click(TObject*)
{
    if (rdoEveryMonth->Checked())
        ShowCycleStyle(pnMonth, "meMonth_M2,meStartDate");
}

void TfrmBaseOpt::rbEveryHourClick(TObject*)
{
    ShowCycleStyle(pnEveryHour, "edEveryHour,meStartDate");
}

void TfrmBaseOpt::rbCycleRang_1Click(TObject*) { SetRangeField(""); }
void TfrmBaseOpt::rbCycleRang_2Click(TObject*) { SetRangeField("meCycleRang_2"); }
void TfrmBaseOpt::rbCycleRang_3Click(TObject*) { SetRangeField("meEndDate"); }

void TfrmBaseOpt::meCycleRang_2Change(TObject*)
{
    if (rbCycleRang_2 && !rbCycleRang_2->Checked())
        rbCycleRang_2->SetChecked(true);
    RefreshNextRuns();
}

void TfrmBaseOpt::meEndDateChange(TObject*)
{
    // A date typed or picked chooses "end by date". The text also changes when the field is given
    // the date mask (the date hook does so the first time the focus passes through it, on its
    // way from the preview to the buttons, say) or a new format: the date stays what it was
    // then, and the end the user chose stays chosen.
    const std::string date = CompactOf(meEndDate);
    if (date != endDateSeen_) {
        endDateSeen_ = date;
        if (rbCycleRang_3 && !rbCycleRang_3->Checked())
            rbCycleRang_3->SetChecked(true);
    }
    RefreshNextRuns();
}

void TfrmBaseOpt::meEndDateExit(TObject*)
{
    ExitCheck(meEndDate, [this] {
        if (!rbCycleRang_3->Checked()
            || !EndBeforeStart(CompactOf(meStartDate), CompactOf(meEndDate)))
            return true;
        SetFocusAfterError(meEndDate);
        ShowMessageCode("E;100082;" + rbCycleRang_3->Caption() + ";" + lblPeriod11->Caption());
        return false;
    });
}

void TfrmBaseOpt::meDayExit(TObject* sender)
{
    auto* edit = dynamic_cast<TCustomEdit*>(sender);
    if (edit && CorrectedCount(edit->Text()) != edit->Text())
        edit->SetText(CorrectedCount(edit->Text()));
}

void TfrmBaseOpt::meMonth_DExit(TObject* sender)
{
    auto* edit = dynamic_cast<TCustomEdit*>(sender);
    if (edit && CorrectedDayOfMonth(edit->Text()) != edit->Text())
        edit->SetText(CorrectedDayOfMonth(edit->Text()));
}

void TfrmBaseOpt::sePeriodHourExit(TObject* sender) { seDay_B1Exit(sender); }

void TfrmBaseOpt::seDay_B1Exit(TObject* sender)
{
    auto* edit = dynamic_cast<TSpinEdit*>(sender);
    if (edit && CorrectedNumber(edit->Text()) != edit->Text())
        edit->SetText(CorrectedNumber(edit->Text()));
}

void TfrmBaseOpt::edEveryHourExit(TObject*)
{
    if (CorrectedHours(edEveryHour->Text()) != edEveryHour->Text())
        edEveryHour->SetText(CorrectedHours(edEveryHour->Text()));
}

void TfrmBaseOpt::edEveryHourKeyPress(TObject*, TKeyChar& key)
{
    if (!HourKeyAccepted(edEveryHour->Text(), key))
        key = 0;
}

void TfrmBaseOpt::pgOptionChange(TObject* sender)
{
    TfrmBaseGene::pgOptionChange(sender);
    if (!PeriodDown() || !BuildScheduleArray())
        return;
    firstRunDate_ = FirstScheduleDate(CompactOf(meStartDate), scheduleArray_);
    edDate->SetEditMask(DateEditMask());
    if (scheduleArray_[0].ToInt() != skHours) {
        edDate->SetText(
            DateToOrderedStr(DateFormatKind(), DateSeparator(), CompactToDate(firstRunDate_)));
        edHour->SetText(sePeriodHour->Text());
        edMin->SetText(sePeriodMin->Text());
        return;
    }
    const std::tm now = LocalNowTm();
    edDate->SetText(TodayText());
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
    ReadPreviewConditions();
    RefreshNextRuns();
}

// ---------------------------------------------------------------------------------------------
// Moving-date rules

TShiftRuleEditor& TfrmBaseOpt::RuleEditor()
{
    ruleEditor_.SetEditors(cbocondition, pnSp, pnEdit,
        { edChangeDate, seDay1, cboDay1, cboDay2, seDay2 },
        { spChangeDate_B, seDay_B1, cboDay_B1, cboDay_B2, seDay_B2 },
        { spChangeDate_E, seDay_E1, cboDay_E1, cboDay_E2, seDay_E2 });
    return ruleEditor_;
}

void TfrmBaseOpt::LoadShiftRule(int index) { RuleEditor().Load(index); }

void TfrmBaseOpt::StoreShiftRule() { RuleEditor().Store(); }

void TfrmBaseOpt::cboconditionChange(TObject*) { LoadShiftRule(cbocondition->ItemIndex()); }

void TfrmBaseOpt::edChangeDateClick(TObject*)
{
    RuleEditor().PartSwitched(RuleEditor().Single());
    RefreshNextRuns();
}

void TfrmBaseOpt::spChangeDate_BClick(TObject*)
{
    RuleEditor().PartSwitched(RuleEditor().Begin());
    RefreshNextRuns();
}

void TfrmBaseOpt::spChangeDate_EClick(TObject*)
{
    RuleEditor().PartSwitched(RuleEditor().End());
    RefreshNextRuns();
}

void TfrmBaseOpt::cboDay2Change(TObject*)
{
    RuleEditor().AnchorChanged(RuleEditor().Single());
    RefreshNextRuns();
}

void TfrmBaseOpt::cboDay_B2Change(TObject*)
{
    RuleEditor().AnchorChanged(RuleEditor().Begin());
    RefreshNextRuns();
}

void TfrmBaseOpt::cboDay_E2Change(TObject*)
{
    RuleEditor().AnchorChanged(RuleEditor().End());
    RefreshNextRuns();
}

void TfrmBaseOpt::seDay1Change(TObject*)
{
    RuleEditor().ValueChanged();
    RefreshNextRuns();
}

void TfrmBaseOpt::seDay_B1Change(TObject*)
{
    RuleEditor().ValueChanged();
    RefreshNextRuns();
}

void TfrmBaseOpt::NextRunsInputChange(TObject*) { RefreshNextRuns(); }

void TfrmBaseOpt::ReadPreviewConditions()
{
    // The conditions as the request would carry them; they are edited on the other pages, so
    // reading them when the schedule page shows keeps every refresh cheap.
    previewDates_.clear();
    previewLabels_ = Variant();
    previewValues_ = Variant();
    const int n = ConditionCount();
    if (n <= 0)
        return;
    const int count = n - ConditionBase();
    previewLabels_ = FillConditionLabels(Variant::Array(1, n), count);
    previewValues_ = FillConditionValues(Variant::Array(1, n), count);
    if (!previewLabels_.IsArray() || !previewValues_.IsArray())
        return;
    const std::vector<std::string> dateFields = ConditionDateFields(DateFields());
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

void TfrmBaseOpt::RefreshNextRuns()
{
    if (!meNextRuns || !schedulePrepared_ || !PeriodDown())
        return;
    TNextRunsTexts texts;
    texts.invalid = LookupText("TfrmBaseOpt", "sNextRunsInvalid", true, texts.invalid);
    texts.ended = LookupText("TfrmBaseOpt", "sNextRunsEnded", true, texts.ended);
    std::vector<std::string> rows;
    Variant schedule;
    std::string error;
    if (!zrv::BuildScheduleArray(CycleChoice(), schedule, error)) {
        rows.push_back(texts.invalid + error);
    } else {
        TNextRunsInput input;
        input.settings
            = RepeatSettings(sePeriodHour->Value(), sePeriodMin->Value(), schedule, RangeChoice());
        std::vector<std::string> rules;
        for (const TShiftRule& rule : ruleEditor_.Rules())
            rules.push_back(ShiftRuleToText(rule));
        input.ruleList = ShiftRuleList(rules, previewLabels_);
        input.conditions = previewValues_;
        input.dates = previewDates_;
        input.now = ClockStamp(ClockNow());
        input.dateOrder = DateFormatKind();
        input.dateSeparator = DateSeparator();
        rows = NextRunsRows(input, texts);
    }
    std::string text;
    for (const std::string& row : rows)
        text += (text.empty() ? "" : "\n") + row;
    meNextRuns->SetText(text);
}

void TfrmBaseOpt::seDay1Enter(TObject*) { ruleEditor_.SetEditing(true); }

void TfrmBaseOpt::seDay_B1Enter(TObject*) { ruleEditor_.SetEditing(true); }

} // namespace zrv
