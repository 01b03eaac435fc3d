#include "forms/report/BaseRpt.h"

#include "config/OrvaneINI.h"
#include "config/ZRDownLoadNewFileU.h"
#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/F2Button.h"
#include "forms/base/CallErrors.h"
#include "forms/base/HostCalls.h"
#include "forms/base/KeyboardOrder.h"
#include "forms/base/ServerCalls.h"
#include "forms/options/JobSender.h"
#include "forms/options/RunningWinCF.h"
#include "forms/report/RecordFields.h"
#include "forms/report/ReportViewers.h"
#include "forms/report/ServerLibraryRun.h"
#include "forms/report/WebReportAddress.h"
#include "lib/AlertLog.h"
#include "lib/StrFields.h"
#include "platform/CodePage.h"
#include "platform/HttpGet.h"
#include "platform/SystemInfo.h"
#include "platform/components/Application.h"
#include "platform/components/Button.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/GroupBox.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/PageControl.h"
#include "platform/components/Panel.h"
#include "platform/components/SpeedButton.h"
#include "platform/components/ToggleButton.h"

#include <cstdio>

namespace zrv {

namespace {

    const char* const kClass = "TfrmBaseRpt";

    // Enables a run button again however its click ends.
    class TButtonHold {
    public:
        explicit TButtonHold(TButton* button)
            : button_(button)
        {
            if (button_)
                button_->SetEnabled(false);
        }
        ~TButtonHold()
        {
            if (button_)
                button_->SetEnabled(true);
        }
        TButtonHold(const TButtonHold&) = delete;
        TButtonHold& operator=(const TButtonHold&) = delete;

    private:
        TButton* button_;
    };

    std::string SendKeyNow()
    {
        const double now = NowAsDate();
        const DateParts d = DecodeDate(now);
        const double fraction = now - static_cast<double>(static_cast<long long>(now));
        const int seconds = static_cast<int>(fraction * 86400.0 + 0.5) % 86400;
        char text[32];
        std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", d.year, d.month, d.day,
            seconds / 3600, seconds / 60 % 60, seconds % 60);
        return text;
    }

} // namespace

const TClassInfo& TfrmBaseRpt::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TfrmBaseRpt>(
        "TfrmBaseRpt", TfrmBaseOpt::StaticClassInfo(), [](TClassBuilder<TfrmBaseRpt>& c) {
            c.Field("lblDateType", &TfrmBaseRpt::lblDateType);
            c.Field("cboDateType", &TfrmBaseRpt::cboDateType);
            c.Field("grpGenType", &TfrmBaseRpt::grpGenType);
            c.Field("chkView", &TfrmBaseRpt::chkView);
            c.Field("chkHTML", &TfrmBaseRpt::chkHTML);
            c.Field("chkDirectPrint", &TfrmBaseRpt::chkDirectPrint);
            c.Field("grpNote", &TfrmBaseRpt::grpNote);
            c.Field("lblNoteID", &TfrmBaseRpt::lblNoteID);
            c.Field("edNoteID", &TfrmBaseRpt::edNoteID);
            c.Field("btnNote", &TfrmBaseRpt::btnNote);
            c.Field("lblNote1", &TfrmBaseRpt::lblNote1);
            c.Field("lblNote2", &TfrmBaseRpt::lblNote2);
            c.Field("lblNote3", &TfrmBaseRpt::lblNote3);
            c.Field("edNote1", &TfrmBaseRpt::edNote1);
            c.Field("edNote2", &TfrmBaseRpt::edNote2);
            c.Field("edNote3", &TfrmBaseRpt::edNote3);
            c.Field("chkNoteEPPrint", &TfrmBaseRpt::chkNoteEPPrint);
            c.Field("grpSignIn", &TfrmBaseRpt::grpSignIn);
            c.Field("lblSignInID", &TfrmBaseRpt::lblSignInID);
            c.Field("edSignInID", &TfrmBaseRpt::edSignInID);
            c.Field("btnSignIn", &TfrmBaseRpt::btnSignIn);
            c.Field("lblSignIn1", &TfrmBaseRpt::lblSignIn1);
            c.Field("lblSignIn2", &TfrmBaseRpt::lblSignIn2);
            c.Field("lblSignIn3", &TfrmBaseRpt::lblSignIn3);
            c.Field("edSignIn1", &TfrmBaseRpt::edSignIn1);
            c.Field("edSignIn2", &TfrmBaseRpt::edSignIn2);
            c.Field("edSignIn3", &TfrmBaseRpt::edSignIn3);
            c.Field("chkSignInEPPrint", &TfrmBaseRpt::chkSignInEPPrint);
            c.Field("btnQuery", &TfrmBaseRpt::btnQuery);
            c.Field("btnDesign", &TfrmBaseRpt::btnDesign);
            c.Field("btnWebDesign", &TfrmBaseRpt::btnWebDesign);
            c.Handler("chkViewClick", &TfrmBaseRpt::chkViewClick);
            c.Handler("edNoteIDEnter", &TfrmBaseRpt::edNoteIDEnter);
            c.Handler("edNoteIDExit", &TfrmBaseRpt::edNoteIDExit);
            c.Handler("edSignInIDExit", &TfrmBaseRpt::edSignInIDExit);
            c.Handler("btnQueryClick", &TfrmBaseRpt::btnQueryClick);
            c.Handler("btnDesignClick", &TfrmBaseRpt::btnDesignClick);
            c.Handler("btnWebDesignClick", &TfrmBaseRpt::btnWebDesignClick);
            c.Handler("btnPeriodClick", &TfrmBaseRpt::btnPeriodClick);
        });
    return info;
}

TfrmBaseRpt::TfrmBaseRpt(TComponent* owner)
    : TfrmBaseOpt(owner)
{
}

// ---------------------------------------------------------------------------------------------
// Creation, settings and opening

void TfrmBaseRpt::FormCreate(TObject* sender)
{
    TfrmBaseOpt::FormCreate(sender);
    extName_.clear();
    enteredID_.clear();
    if (btnWebDesign && btnPeriod)
        btnWebDesign->SetBounds(btnPeriod->Left() + btnPeriod->Width() + 15, btnPeriod->Top(),
            btnWebDesign->Width(), btnWebDesign->Height());
}

void TfrmBaseRpt::InitFormSettings()
{
    TfrmBaseOpt::InitFormSettings();
    SetHeaderSize(14);
    SetConditionBase(4);
    SetConditionCount(0);
    SetModuleKind("R");
    outputFlags_ = 1;
    if (cboDateType)
        cboDateType->SetItemIndex(DateFormatKind() - 1);
    for (TEdit* e : { edNote1, edNote2, edNote3, edSignIn1, edSignIn2, edSignIn3 })
        if (e)
            e->SetMaxLength(255);
    SetWidth(Width() + 80);
}

bool TfrmBaseRpt::OpenWithContext(const Variant& context)
{
    bool result = TfrmBaseOpt::OpenWithContext(context);
    if (result) {
        const auto failure = TryCall([&] {
            if (!LoadReportDefaults())
                result = false;
            if (GetSetting("SYS026") == "2" && cboDateType) {
                cboDateType->Items()->Delete(4);
                cboDateType->Items()->Delete(3);
                cboDateType->SetItemIndex(DateFormatKind() - 1);
            }
        });
        if (failure) {
            MessageLog().Report(*failure);
            result = false;
        }
    }
    for (TButton* b : { btnQuery, btnDesign })
        if (b)
            b->SetEnabled(LocalServer());
    ApplyRunLimit();
    return result;
}

bool TfrmBaseRpt::LoadReportDefaults()
{
    for (TF2Button* b : { btnNote, btnSignIn })
        if (b)
            b->SetEnabled(true);
    Variant record;
    if (AskValidator("CMSMT", "01", false, record, Variant::ArrayOf({ Variant(ModuleID()) }))
        && RecordHasFields(record)) {
        if (ZrConverter)
            record = ZrConverter->ToDisplay(record);
        const auto set = [&](TEdit* e, int field) {
            if (e)
                e->SetText(RecordField(record, field));
        };
        set(edNoteID, 0);
        set(edNote1, 3);
        set(edNote2, 4);
        set(edNote3, 5);
        set(edSignInID, 6);
        set(edSignIn1, 9);
        set(edSignIn2, 10);
        set(edSignIn3, 11);
        if (btnNote)
            btnNote->SetEnabled(RecordField(record, 1) == "Y");
        if (btnSignIn)
            btnSignIn->SetEnabled(RecordField(record, 7) == "Y");
    }
    ApplyNoteLocks();
    return true;
}

void TfrmBaseRpt::ApplyNoteLocks()
{
    const bool noteLocked = btnNote && !btnNote->Enabled();
    const bool signLocked = btnSignIn && !btnSignIn->Enabled();
    for (TEdit* e : { edNoteID, edNote1, edNote2, edNote3 })
        if (e)
            e->SetReadOnly(noteLocked);
    for (TEdit* e : { edSignInID, edSignIn1, edSignIn2, edSignIn3 })
        if (e)
            e->SetReadOnly(signLocked);
}

void TfrmBaseRpt::ApplyRunLimit()
{
    Variant record;
    if (!btnQuery
        || !AskValidator(
            "ADMMB", "11", false, record, Variant::ArrayOf({ Variant(UpperCase(ModuleID())) })))
        return;
    if (RecordHasFields(record) && RecordField(record, 3) == "Y")
        btnQuery->SetEnabled(false);
}

void TfrmBaseRpt::FitSystemPage()
{
    // The system page's groups are 420 wide: the window grows until they fit beside the scheme
    // pane.
    constexpr int kPageWidth = 444;
    if (pgOption && pgOption->Width() < kPageWidth)
        SetWidth(Width() + kPageWidth - pgOption->Width());
}

void TfrmBaseRpt::FormShow(TObject* sender)
{
    TfrmBaseOpt::FormShow(sender);
    FitSystemPage();
    if (btnNote && edNoteID)
        btnNote->SetF2Control(edNoteID);
    if (btnSignIn && edSignInID)
        btnSignIn->SetF2Control(edSignInID);
    if (btnWebDesign)
        btnWebDesign->SetVisible(GetSetting("SYS181") != "N");
    OrderTabsByPosition(Panel1);
    // The keys that put the report on screen, as ERP users know them.
    ShortcutKeys().Add(btnQuery, VK_F5, 0);
    ShortcutKeys().Add(btnDesign, VK_F9, 0);
}

void TfrmBaseRpt::ArrangeControls()
{
    TfrmBaseOpt::ArrangeControls();
    if (Height() < 460)
        SetHeight(460);
    if (Width() < 585)
        SetWidth(585);
    FitSystemPage();
    const auto place = [](TControl* c, int left, int top, int width = -1, int height = -1) {
        if (c)
            c->SetBounds(
                left, top, width < 0 ? c->Width() : width, height < 0 ? c->Height() : height);
    };
    const auto order = [](TWinControl* c, int n) {
        if (c)
            c->SetTabOrder(n);
    };
    place(lblToday, 8, 9);
    place(edPrintDate, 70, 5, 75);
    order(edPrintDate, 0);
    place(lblDateType, 224, 9);
    place(cboDateType, 280, 5);
    order(cboDateType, 1);
    if (grpGenTime)
        place(grpGenTime, grpGenTime->Left(), 31, 225);
    order(grpGenTime, 2);
    place(grpGenType, 242, 31, 146, 62);
    order(grpGenType, 3);
    place(chkView, 8, 13);
    place(chkHTML, 8, 28);
    place(chkDirectPrint, 8, 43);
    place(chkNotify, 241, 120);
    order(chkNotify, 4);
    place(btnNotify, 350, 116);
    place(grpNote, 8, 152, 420, 99);
    order(grpNote, 5);
    place(lblNoteID, 22, 16);
    place(lblNote1, 10, 39);
    place(lblNote2, 10, 59);
    place(lblNote3, 10, 79);
    place(edNoteID, 53, 12, 65);
    place(edNote1, 53, 34, 365);
    place(edNote2, 53, 54, 365);
    place(edNote3, 53, 74, 365);
    place(chkNoteEPPrint, 148, 15, 261);
    place(grpSignIn, 8, 256, 420, 99);
    order(grpSignIn, 6);
    place(lblSignInID, 22, 16);
    place(lblSignIn1, 9, 38);
    place(lblSignIn2, 9, 58);
    place(lblSignIn3, 9, 78);
    place(edSignInID, 53, 12, 65);
    place(edSignIn1, 53, 34, 365);
    place(edSignIn2, 53, 54, 365);
    place(edSignIn3, 53, 74, 365);
    place(chkSignInEPPrint, 148, 16);
    // The lookup buttons follow their edits.
    for (TF2Button* b : { btnNote, btnSignIn })
        if (b && b->F2Control())
            b->AlignToControl();
}

// The footer and sign-off texts belong to a scheme as well: a user who keeps a report's
// sign-off lines in a scheme gets them back with it.
void TfrmBaseRpt::CollectSchemeFields()
{
    TfrmBaseOpt::CollectSchemeFields();
    const std::string notes = NoteSchemeFields();
    if (notes.empty())
        return;
    SetSchemeFieldList(SchemeFieldList() + notes);
    if (pnlCondition)
        pnlCondition->SetVisible(true);
}

std::string TfrmBaseRpt::NoteSchemeFields() const
{
    std::string fields;
    for (TGroupBox* group : { grpNote, grpSignIn }) {
        if (!group)
            continue;
        for (int i = 0; i < group->ControlCount(); ++i) {
            TControl* c = group->Controls(i);
            if (dynamic_cast<TEdit*>(c))
                fields += c->Name() + ".text;";
            else if (dynamic_cast<TBitCheckBox*>(c) || dynamic_cast<TCheckBox*>(c))
                fields += c->Name() + ".checked;";
        }
    }
    return fields;
}

// ---------------------------------------------------------------------------------------------
// The request

Variant TfrmBaseRpt::FillRequestHeader(Variant header, int count)
{
    header = TfrmBaseOpt::FillRequestHeader(std::move(header), count);
    if (header.IsEmpty())
        return header;
    header[13] = Variant(int32_t(outputFlags_ & 7));
    header[14] = Variant(extName_);
    return header;
}

Variant TfrmBaseRpt::FillConditionLabels(Variant labels, int count)
{
    labels = TfrmBaseOpt::FillConditionLabels(std::move(labels), count);
    if (labels.IsEmpty())
        return labels;
    const auto failure = TryCall([&] {
        labels[count + 1] = Variant::ArrayOf(
            { Variant(grpSignIn ? grpSignIn->Caption() : std::string()), Variant("grpSignIn") });
        labels[count + 2] = Variant::ArrayOf(
            { Variant(grpNote ? grpNote->Caption() : std::string()), Variant("grpNote") });
        labels[count + 3]
            = Variant::ArrayOf({ Variant(lblDateType ? lblDateType->Caption() : std::string()),
                Variant("cboDateType") });
    });
    if (failure) {
        MessageLog().Report(*failure);
        return Variant();
    }
    return labels;
}

Variant TfrmBaseRpt::FillConditionValues(Variant values, int count)
{
    values = TfrmBaseOpt::FillConditionValues(std::move(values), count);
    if (values.IsEmpty())
        return values;
    const auto text = [](TEdit* e) { return Variant(e ? e->Text() : std::string()); };
    const auto failure = TryCall([&] {
        values[count + 1] = Variant::ArrayOf(
            { Variant(chkSignInEPPrint ? chkSignInEPPrint->Caption() : std::string()),
                Variant(chkSignInEPPrint && chkSignInEPPrint->Checked()), text(edSignInID),
                text(edSignIn1), text(edSignIn2), text(edSignIn3) });
        values[count + 2] = Variant::ArrayOf(
            { Variant(chkNoteEPPrint ? chkNoteEPPrint->Caption() : std::string()),
                Variant(chkNoteEPPrint && chkNoteEPPrint->Checked()), text(edNoteID), text(edNote1),
                text(edNote2), text(edNote3) });
        const int index = cboDateType ? cboDateType->ItemIndex() : -1;
        values[count + 3] = Variant::ArrayOf({ Variant(index + 1),
            Variant(
                cboDateType && index >= 0 ? cboDateType->Items()->Get(index) : std::string()) });
    });
    if (failure) {
        MessageLog().Report(*failure);
        return Variant();
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// Output options, footer and sign-off

void TfrmBaseRpt::chkViewClick(TObject* sender)
{
    if (checking_)
        return;
    const bool view = chkView && chkView->Checked();
    const bool html = chkHTML && chkHTML->Checked();
    const bool print = chkDirectPrint && chkDirectPrint->Checked();
    if (view || html || print) {
        outputFlags_ = static_cast<uint8_t>((view ? 1 : 0) | (html ? 2 : 0) | (print ? 4 : 0));
        return;
    }
    ShowTypedMessage("I", "000005", { "" });
    // At least one output stays chosen: the box just cleared is checked again, matching the
    // flags that were kept.
    checking_ = true;
    if (auto* box = dynamic_cast<TBitCheckBox*>(sender))
        box->SetChecked(true);
    checking_ = false;
}

void TfrmBaseRpt::edNoteIDEnter(TObject* sender)
{
    if (auto* e = dynamic_cast<TEdit*>(sender))
        enteredID_ = e->Text();
}

std::string TfrmBaseRpt::WaitingText()
{
    return LookupText("TfrmRunningWinC", "Label1", true, "报表开启中，请稍候...");
}

void TfrmBaseRpt::edNoteIDExit(TObject*)
{
    ExitCheck(edNoteID,
        [this] { return NumberExit(edNoteID, "1", "100235", edNote1, edNote2, edNote3); });
}

void TfrmBaseRpt::edSignInIDExit(TObject*)
{
    ExitCheck(edSignInID,
        [this] { return NumberExit(edSignInID, "2", "100236", edSignIn1, edSignIn2, edSignIn3); });
}

bool TfrmBaseRpt::NumberExit(TEdit* number, const char* kind, const char* missingText, TEdit* line1,
    TEdit* line2, TEdit* line3)
{
    if (!number)
        return true;
    const std::string n = number->Text();
    if (n == enteredID_)
        return true;
    number->SetText("");
    for (TEdit* e : { line1, line2, line3 })
        if (e)
            e->SetText("");
    if (n.empty())
        return true;
    Variant record;
    if (AskValidator("CMSMS", "01", false, record, Variant::ArrayOf({ Variant(kind), Variant(n) }))
        && RecordHasFields(record)) {
        if (ZrConverter)
            record = ZrConverter->ToDisplay(record);
        number->SetText(n);
        int field = 1;
        for (TEdit* e : { line1, line2, line3 })
            if (e)
                e->SetText(RecordField(record, field++));
        return true;
    }
    ShowTypedMessage("W", "000004", { GetMessageText("R", missingText) });
    if (number->CanFocus())
        number->SetFocus();
    return false;
}

void TfrmBaseRpt::F2Pressed(uint16_t key, TWinControl* control)
{
    TEdit* number = nullptr;
    const char* kind = "";
    TEdit* lines[3] = {};
    if (control && control == edNoteID) {
        number = edNoteID;
        kind = "1";
        lines[0] = edNote1, lines[1] = edNote2, lines[2] = edNote3;
    } else if (control && control == edSignInID) {
        number = edSignInID;
        kind = "2";
        lines[0] = edSignIn1, lines[1] = edSignIn2, lines[2] = edSignIn3;
    }
    if (!number) {
        TfrmBaseOpt::F2Pressed(key, control);
        return;
    }
    if (number->CanFocus())
        number->SetFocus();
    if (number->ReadOnly())
        return;
    Variant answer;
    LookupWindow("CMSMS", "01", Variant::ArrayOf({ Variant(kind) }), "", false, answer);
    if (answer.IsEmpty() || answer.IsNull())
        return;
    const std::string id = RecordField(answer, 0);
    number->SetText(id);
    enteredID_ = id;
    for (int i = 0; i < 3; ++i)
        if (lines[i])
            lines[i]->SetText(RecordField(answer, i + 2));
}

// ---------------------------------------------------------------------------------------------
// Run buttons

void TfrmBaseRpt::btnPeriodClick(TObject* sender)
{
    TfrmBaseOpt::btnPeriodClick(sender);
    const bool down = btnPeriod && btnPeriod->Down();
    if (down) {
        for (TButton* b : { btnQuery, btnDesign, btnWebDesign })
            if (b)
                b->SetEnabled(false);
        return;
    }
    for (TButton* b : { btnQuery, btnDesign })
        if (b)
            b->SetEnabled(LocalServer());
    if (btnWebDesign)
        btnWebDesign->SetEnabled(true);
    ApplyRunLimit();
}

void TfrmBaseRpt::RunByMode(int mode)
{
    if (mode == 3 && btnDesign)
        btnDesign->Click();
    else if (mode == 4 && btnQuery)
        btnQuery->Click();
    PostClose();
}

std::string TfrmBaseRpt::RegisterJob()
{
    Variant reply;
    registerCallFailure_.clear();
    if (const auto failure = TryCall([&] {
            reply = ServerCalls::Request1(AppServer(),
                WithRequestKey(RequestForServer(RequestArray()), NewRequestKey()),
                ComputerNameOrUnknown());
        })) {
        registerCallFailure_ = failure->text;
        return "ERROR";
    }
    return IsJobIdentifier(reply) ? reply.ToString() : std::string("ERROR");
}

std::string TfrmBaseRpt::RegisterFailureText()
{
    const std::string described = ServerFailureText(AppServer());
    return !Trim(described).empty() ? described : registerCallFailure_;
}

void TfrmBaseRpt::ShowFailedReason(const std::string& defaultText)
{
    std::string log = MessageTextLog();
    if (ZrConverter)
        log = ZrConverter->ToDisplay(Variant(log)).ToString();
    if (Trim(log).empty())
        log = LookupText(kClass, "sNoReason", true, "未知原因");
    ShowDialogBox(LookupText(kClass, "sFailedReason", true, defaultText) + "\n" + log,
        TMsgDlgType::mtError, mbOKOnly);
}

bool TfrmBaseRpt::ProduceRegistered(std::string& job)
{
    job = RegisterJob();
    if (UpperCase(job) == "ERROR") {
        std::string why = RegisterFailureText();
        if (ZrConverter)
            why = ZrConverter->ToDisplay(Variant(why)).ToString();
        ShowMessageCode("E;000013;" + why);
        return false;
    }
    SetResult(1, Variant(job));
    SetDirectView(false);
    const Variant& request = RequestArray();
    const bool produced = RunWithServerLibrary(job, ModuleID(), JobKeyOf(job), 1, request[2],
        DbName(), ModuleKind(), UserID(), CompanyID(), extName_);
    if (!produced) {
        // The server keeps the job it registered: its record says the run failed, and why.
        NoteStatus(job);
        ShowFailedReason("产生报表失败! 原因: ");
    }
    return produced;
}

void TfrmBaseRpt::NoteStatus(std::string& job)
{
    Variant id(job);
    if (!TryCall(
            [&] { ServerCalls::UpdateStatus1(AppServer(), id, MessageTextLog(), NowAsDate()); }))
        job = id.ToString();
}

void TfrmBaseRpt::btnDesignClick(TObject*)
{
    TButtonHold hold(btnDesign);
    if (!BuildRequest())
        return;
    std::string job;
    if (!ProduceRegistered(job))
        return;
    NoteStatus(job);
    TfrmRunningWinC waiting(this, WaitingText());
    waiting.Show();
    waiting.Repaint();
    waiting.StartAnimation();
    const TQueueOpen shown = OpenWithQueueManager(job, JobKeyOf(job), UserID(), ProductID());
    waiting.Close();
    if (!shown.error.empty())
        RecordError(shown.error);
    if (!shown.created)
        ShowDialogBox(LookupText(kClass, "sFailedRunJobQ", true, "启动队列管理员失败! "),
            TMsgDlgType::mtError, mbOKOnly);
    else if (!shown.opened)
        ShowDialogBox(LookupText(kClass, "sFailedOpenRep", true, "开启报表失败! "),
            TMsgDlgType::mtError, mbOKOnly);
}

std::string TfrmBaseRpt::WebReportSite(bool& configured)
{
    Variant answer;
    configured = CheckCode("CMSMA", "02", Variant::ArrayOf({ Variant("") }), "N", -1, answer);
    if (!configured)
        return {};
    const std::string site = Trim(RecordField(answer, 0));
    configured = !site.empty();
    return site;
}

void TfrmBaseRpt::btnWebDesignClick(TObject*)
{
    TButtonHold hold(btnWebDesign);
    struct TKindBack {
        TfrmBaseRpt* form;
        ~TKindBack() { form->SetModuleKind("R"); }
    } kindBack { this };
    if (!BuildRequest())
        return;
    SetModuleKind("CR");
    std::string job;
    const bool produced = ProduceRegistered(job);
    SetModuleKind("R");
    if (!produced)
        return;
    NoteStatus(job);
    TfrmRunningWinC waiting(this, WaitingText());
    waiting.Show();
    waiting.Repaint();
    waiting.StartAnimation();
    bool configured = false;
    const std::string site = WebReportSite(configured);
    bool opened = false;
    bool handled = false;
    if (!configured) {
        waiting.Close();
        ShowDialogBox("WebReportSiteUrl not Exists, Please Check the table WebReportConfig",
            TMsgDlgType::mtError, mbOKOnly);
    } else {
        TWebReportQuery q;
        q.site = site;
        q.userID = UserID();
        q.companyID = CompanyID();
        q.dbName = DbName();
        q.uiCodePage = UICodePage();
        q.moduleID = ModuleID();
        q.extName = extName_;
        q.jobID = job;
        q.jobKey = JobKeyOf(job);
        q.sendKey = SendKeyNow();
        const std::string address = WebReportAddress(q);
        const THttpAnswer fetched = HttpGet(address);
        waiting.Close();
        if (!fetched.ok) {
            RecordError(address + ": " + fetched.error);
            ShowFailedReason("web报表网址配置不正确或无法访问！");
            handled = true;
        } else {
            opened = OpenInBrowser(address);
        }
    }
    if (!opened && !handled)
        ShowDialogBox(LookupText(kClass, "sFailedOpenRep", true, "开启报表失败! "),
            TMsgDlgType::mtError, mbOKOnly);
}

bool TfrmBaseRpt::OpenInBrowser(const std::string& address) { return OpenInBrowserWindow(address); }

void TfrmBaseRpt::btnQueryClick(TObject*)
{
    TButtonHold hold(btnQuery);
    if (!BuildRequest())
        return;
    std::string job;
    if (RequestIn936()) {
        job = RegisterJob();
        if (UpperCase(job) == "ERROR") {
            std::string why = RegisterFailureText();
            if (ZrConverter)
                why = ZrConverter->ToDisplay(Variant(why)).ToString();
            ShowMessageCode("E;000013;" + why);
            return;
        }
    }
    const Variant& request = RequestArray();
    if (!RunWithServerLibrary(job, ModuleID(), JobKeyOf(job), 1, request[2], DbName(), ModuleKind(),
            UserID(), CompanyID(), extName_)) {
        ShowFailedReason("产生报表失败! 原因: ");
        return;
    }
    if (!Trim(GetField(MessageTextLog(), ";", 1)).empty()) {
        std::string log = MessageTextLog();
        if (ZrConverter)
            log = ZrConverter->ToDisplay(Variant(log)).ToString();
        ShowDialogBox(log, TMsgDlgType::mtInformation, mbOKOnly);
    }
}

// ---------------------------------------------------------------------------------------------
// The server library

bool TfrmBaseRpt::RunWithServerLibrary(const std::string& jobID, const std::string& module,
    const std::string& jobKey, int count, const Variant& conditions, const std::string& database,
    const std::string& kind, const std::string& user, const std::string& company,
    const std::string& extName)
{
    Application().ProcessMessages();
    std::vector<std::string> folders;
    {
        TOrvaneIniS profile;
        profile.CopyWorkDLLPaths(folders);
        if (!profile.ErrorCode.empty())
            folders.clear();
    }
    TLibraryFetch fetch;
    fetch.fileList = [this](const std::string& name) {
        Variant answer;
        if (const auto failure
            = TryCall([&] { answer = HostCalls::GetFileList(HostObject(), name); }))
            answer = Variant();
        return answer;
    };
    fetch.download = [](const Variant& descriptor, const std::string& file) {
        std::string message;
        const std::string text = descriptor.IsArray() || descriptor.IsEmpty() || descriptor.IsNull()
            ? std::string()
            : descriptor.ToString();
        return DownloadNewFile(text, file, true, message);
    };
    const std::string library = FindServerLibrary(folders, module, fetch);
    TServerLibraryJob job;
    job.jobID = jobID;
    job.extName = extName;
    job.company = company;
    job.user = user;
    job.database = database;
    job.conditions = conditions;
    job.count = count;
    job.kind = kind;
    job.jobKey = jobKey;
    job.productID = ProductID();
    job.directView = DirectView();
    job.codePage = UICodePage();
    TServerLibraryOutcome outcome = RunServerLibraryFile(library, ServerLibraryArgs(job));
    if (library.empty())
        outcome.library
            = ServerLibraryFile(folders.empty() ? std::string() : folders.front(), module);
    if (!outcome.ok())
        RecordError(ServerLibraryFailureText(outcome));
    // The release answers the controller's last failure; an empty answer says nothing and
    // must not clear what the run recorded.
    if (!Trim(outcome.releaseText).empty())
        RecordError(outcome.releaseText);
    WriteAlertLog("BaseRpt",
        "server library " + outcome.library + " job '" + jobID + "' kind " + UpperCase(kind)
            + (outcome.ok() ? ": done" : ": failed"),
        "D");
    Application().ProcessMessages();
    return outcome.ok();
}

} // namespace zrv
