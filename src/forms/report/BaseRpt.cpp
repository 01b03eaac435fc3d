/*
 * Produces a report three ways on top of the options form's queue run. Opening loads the output
 * page's defaults and sets the run buttons, and the request gets the output flags and extension
 * name in its header, with the output page's labels and values. btnQuery runs the module's server
 * library in this process, registering a job first only when RequestIn936 holds. btnDesign and
 * btnWebDesign always register the job, run the library and note its status. Design then opens the
 * job through the queue manager, while web report runs under kind "CR" and opens an address of the
 * web report site. RegisterJob leaves the last call's failure in registerCallFailure_ for
 * RegisterFailureText.
 */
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

    // The current moment as "yyyymmddhhmmss": the date comes from DecodeDate, the time from the
    // day's fraction rounded to whole seconds. Example: fraction 0.75 gives 64800 seconds, written
    // 180000. The % 86400 turns a fraction that rounds up to a full day into 000000 instead of
    // 240000, while the date stays that of the same day.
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

// Built once, on the first call, on top of TfrmBaseOpt's class info, so the design's components
// and events bind to these fields and handlers by name.
const TClassInfo& TfrmBaseRpt::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TfrmBaseRpt>(
        "TfrmBaseRpt", TfrmBaseOpt::StaticClassInfo(), [](TClassBuilder<TfrmBaseRpt>& c) {
            TOutputPageControls::Publish(c);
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
    // Puts the web report button 15 pixels right of the period button, at the same top.
    btnWebDesign->SetBounds(btnPeriod->Left() + btnPeriod->Width() + 15, btnPeriod->Top(),
        btnWebDesign->Width(), btnWebDesign->Height());
}

void TfrmBaseRpt::InitFormSettings()
{
    TfrmBaseOpt::InitFormSettings();
    SetHeaderSize(kReportHeaderItems);
    SetConditionBase(4);
    SetConditionCount(0);
    SetModuleKind("R");
    output_.Reset();
    SetWidth(Width() + 80);
}

bool TfrmBaseRpt::OpenWithContext(const Variant& context)
{
    // The output page loads its defaults only when the base opened. A failure there is reported
    // and makes the open fail, but the run buttons are set either way: query and design only with
    // a local server, then the run limit.
    bool result = TfrmBaseOpt::OpenWithContext(context);
    if (result) {
        const auto failure = TryCall([&] {
            output_.LoadDefaults();
            if (GetSetting("SYS026") == "2")
                output_.DropLongDateFormats();
        });
        if (failure) {
            MessageLog().Report(*failure);
            result = false;
        }
    }
    for (TButton* b : { btnQuery, btnDesign })
        b->SetEnabled(LocalServer());
    ApplyRunLimit();
    return result;
}

// Asks the ADMMB/11 validator with the module ID in upper case. A failed ask leaves the buttons as
// they are; an answer whose record field 3 is "Y" disables only the query button, and design stays
// as it was.
void TfrmBaseRpt::ApplyRunLimit()
{
    Variant record;
    if (!AskValidator(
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
    // Example: a system page 400 wide makes the window 44 wider; a page already 444 or wider
    // changes nothing.
    if (pgOption->Width() < kPageWidth)
        SetWidth(Width() + kPageWidth - pgOption->Width());
}

void TfrmBaseRpt::FormShow(TObject* sender)
{
    TfrmBaseOpt::FormShow(sender);
    FitSystemPage();
    output_.Shown();
    // Any value of SYS181 other than "N", an empty one too, shows the web report button.
    btnWebDesign->SetVisible(GetSetting("SYS181") != "N");
    OrderTabsByPosition(Panel1);
    // The keys that put the report on screen, as ERP users know them.
    ShortcutKeys().Add(btnQuery, VK_F5, 0);
    ShortcutKeys().Add(btnDesign, VK_F9, 0);
}

void TfrmBaseRpt::ArrangeControls()
{
    // The base arranges first; then the window is kept at least 585 by 460 before the system page
    // is fitted, so the fit starts from the minimum size.
    TfrmBaseOpt::ArrangeControls();
    if (Height() < 460)
        SetHeight(460);
    if (Width() < 585)
        SetWidth(585);
    FitSystemPage();
    lblToday->SetBounds(8, 9, lblToday->Width(), lblToday->Height());
    edPrintDate->SetBounds(70, 5, 75, edPrintDate->Height());
    grpGenTime->SetBounds(grpGenTime->Left(), 31, 225, grpGenTime->Height());
    chkNotify->SetBounds(241, 120, chkNotify->Width(), chkNotify->Height());
    btnNotify->SetBounds(350, 116, btnNotify->Width(), btnNotify->Height());
    output_.Arrange();
    // Tab order of the system page, top to bottom.
    TWinControl* const order[]
        = { edPrintDate, cboDateType, grpGenTime, grpGenType, chkNotify, grpNote, grpSignIn };
    // The count must stay equal to the length of the order array.
    for (int i = 0; i < 7; ++i)
        order[i]->SetTabOrder(i);
}

// The footer and sign-off texts belong to a scheme as well: a user who keeps a report's
// sign-off lines in a scheme gets them back with it.
void TfrmBaseRpt::CollectSchemeFields()
{
    // Empty notes leave the field list and the condition panel untouched; otherwise the notes are
    // appended and the condition panel is shown.
    TfrmBaseOpt::CollectSchemeFields();
    const std::string notes = output_.SchemeFields();
    if (notes.empty())
        return;
    SetSchemeFieldList(SchemeFieldList() + notes);
    pnlCondition->SetVisible(true);
}

// ---------------------------------------------------------------------------------------------
// The request

Variant TfrmBaseRpt::FillRequestHeader(Variant header, int count)
{
    // An empty header from the base is passed on unchanged. Only the low three bits of the output
    // flags go into the request: for example, flags 13 are sent as 5.
    header = TfrmBaseOpt::FillRequestHeader(std::move(header), count);
    if (header.IsEmpty())
        return header;
    header[hiOutputFlags] = Variant(int32_t(output_.OutputFlags() & 7));
    header[hiExtName] = Variant(extName_);
    return header;
}

Variant TfrmBaseRpt::FillConditionLabels(Variant labels, int count)
{
    labels = TfrmBaseOpt::FillConditionLabels(std::move(labels), count);
    if (labels.IsEmpty())
        return labels;
    // The output page fills its labels after the base's. If it raises, the failure is reported and
    // an empty Variant is returned, the same result as an empty one from the base.
    const auto failure = TryCall([&] { output_.FillLabels(labels, count); });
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
    // Same rule as for the labels: the output page's values come after the base's, and a raised
    // failure discards the whole array.
    const auto failure = TryCall([&] { output_.FillValues(values, count); });
    if (failure) {
        MessageLog().Report(*failure);
        return Variant();
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// Output options, footer and sign-off

void TfrmBaseRpt::chkViewClick(TObject* sender) { output_.OutputClicked(sender); }

void TfrmBaseRpt::edNoteIDEnter(TObject* sender) { output_.NumberEntered(sender); }

void TfrmBaseRpt::edNoteIDExit(TObject*) { output_.NumberExit(TOutputPage::TGroup::Note); }

void TfrmBaseRpt::edSignInIDExit(TObject*) { output_.NumberExit(TOutputPage::TGroup::SignIn); }

std::string TfrmBaseRpt::WaitingText()
{
    // The given text is used when the language file has no entry for Label1.
    return LookupText("TfrmRunningWinC", "Label1", true, "报表开启中，请稍候...");
}

void TfrmBaseRpt::F2Pressed(uint16_t key, TWinControl* control)
{
    // The base's F2 handling runs only when the output page did not look the control up.
    if (!output_.LookUp(control))
        TfrmBaseOpt::F2Pressed(key, control);
}

// ---------------------------------------------------------------------------------------------
// Run buttons

void TfrmBaseRpt::btnPeriodClick(TObject* sender)
{
    TfrmBaseOpt::btnPeriodClick(sender);
    // While the period button is down, all three run buttons are disabled. When it comes up, query
    // and design follow LocalServer again, web report is always enabled, and the run limit is
    // applied once more.
    if (btnPeriod->Down()) {
        for (TButton* b : { btnQuery, btnDesign, btnWebDesign })
            b->SetEnabled(false);
        return;
    }
    for (TButton* b : { btnQuery, btnDesign })
        b->SetEnabled(LocalServer());
    btnWebDesign->SetEnabled(true);
    ApplyRunLimit();
}

void TfrmBaseRpt::RunByMode(int mode)
{
    // Mode 3 runs the design, 4 the query, and any other mode runs nothing. The window is closed
    // in every case.
    if (mode == 3)
        btnDesign->Click();
    else if (mode == 4)
        btnQuery->Click();
    PostClose();
}

std::string TfrmBaseRpt::RegisterJob()
{
    Variant reply;
    // The previous failure text is cleared first, so RegisterFailureText never reports an earlier
    // call's failure.
    registerCallFailure_.clear();
    if (const auto failure = TryCall([&] {
            reply = ServerCalls::Request1(AppServer(),
                WithRequestKey(RequestForServer(RequestArray()), NewRequestKey()),
                ComputerNameOrUnknown());
        })) {
        registerCallFailure_ = failure->text;
        return "ERROR";
    }
    // A reply that is not a job identifier also gives "ERROR", but with an empty failure text, so
    // only the server's description can explain it.
    return IsJobIdentifier(reply) ? reply.ToString() : std::string("ERROR");
}

std::string TfrmBaseRpt::RegisterFailureText()
{
    const std::string described = ServerFailureText(AppServer());
    // The server's description wins unless it is blank after trimming.
    return !Trim(described).empty() ? described : registerCallFailure_;
}

void TfrmBaseRpt::ShowFailedReason(const std::string& defaultText)
{
    // The log is converted for display when a converter exists. A log still blank after trimming
    // is replaced by the sNoReason text; the heading comes from sFailedReason, with defaultText as
    // its fallback.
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
    // A failed registration is shown as message code E;000013 with the reason, and job keeps
    // "ERROR". On success the job becomes result 1 and direct view is turned off before the
    // library runs with a count of 1.
    if (UpperCase(job) == "ERROR") {
        std::string why = RegisterFailureText();
        if (ZrConverter)
            why = ZrConverter->ToDisplay(Variant(why)).ToString();
        ShowMessageCode("E;000013;" + why);
        return false;
    }
    SetResult(1, Variant(job));
    SetDirectView(false);
    const bool produced = RunWithServerLibrary(job, ModuleID(), JobKeyOf(job), 1,
        Request().Values(), DbName(), ModuleKind(), UserID(), CompanyID(), extName_);
    if (!produced) {
        // The server keeps the job it registered: its record says the run failed, and why.
        NoteStatus(job);
        ShowFailedReason("产生报表失败! 原因: ");
    }
    return produced;
}

void TfrmBaseRpt::NoteStatus(std::string& job)
{
    // Sends the message log and the current time as the job's status. A call that raises is
    // dropped without a message and leaves job untouched; after a call that returns, job takes the
    // text of id.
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
    // The status is noted here on success; ProduceRegistered notes it only on failure.
    NoteStatus(job);
    TfrmRunningWinC waiting(this, WaitingText());
    waiting.Show();
    waiting.Repaint();
    waiting.StartAnimation();
    // The waiting window stays up only while the queue manager is called and is closed before any
    // message appears. A queue manager that was not created gets its own message, and one created
    // but not opened gets the open-failure message.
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
    // The site is configured only when CMSMA/02 passes with an empty condition and field 0 of its
    // answer is non-blank after trimming.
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
    // Restores module kind "R" on every way out of the handler, exceptions included. Kind "CR"
    // therefore holds only while the job is registered and the library runs.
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
    // With no site, the configuration message is shown and then, since nothing opened or was
    // handled, the open-failure message as well.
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
        // The address is fetched first, and only an address that answers is opened in a browser.
        // handled keeps a failed fetch from getting a second message below.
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
    // Without RequestIn936, job stays empty and the library runs with an empty job and the key
    // JobKeyOf gives for it.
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
    if (!RunWithServerLibrary(job, ModuleID(), JobKeyOf(job), 1, Request().Values(), DbName(),
            ModuleKind(), UserID(), CompanyID(), extName_)) {
        ShowFailedReason("产生报表失败! 原因: ");
        return;
    }
    // After a successful run the log is shown as information only when its field 1, split at ";",
    // is not blank.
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
    // Pending messages are processed before and after the run. The library folders come from the
    // profile, and all of them are dropped when the profile reports an error.
    Application().ProcessMessages();
    std::vector<std::string> folders;
    {
        TOrvaneIniS profile;
        profile.CopyWorkDLLPaths(folders);
        if (!profile.ErrorCode.empty())
            folders.clear();
    }
    TLibraryFetch fetch;
    // A file list call that raises gives an empty Variant instead of a failure.
    fetch.fileList = [this](const std::string& name) {
        Variant answer;
        if (const auto failure
            = TryCall([&] { answer = HostCalls::GetFileList(HostObject(), name); }))
            answer = Variant();
        return answer;
    };
    fetch.download = [](const Variant& descriptor, const std::string& file) {
        std::string message;
        // An array, empty or null descriptor is downloaded with an empty text; any other
        // descriptor is passed as its string.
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
    // When no library was found, the outcome names the file expected in the first folder, or with
    // no folder at all, so the failure text and the log can show it.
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
