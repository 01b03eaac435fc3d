/*
 * Implements the base options window of a report module: it takes the shell's context, connects to
 * the application server, checks the conditions the user types and builds the run request.
 * OpenWithContext reads user, company, database and host window, then InitHostServices and
 * InitFormSettings set up host services, date fields and module ID before connecting. Date and
 * required checks take over controls' OnEnter, OnExit and OnClick handlers and call the kept ones
 * only when a check passes. checkFailed_, exitGuard_ and focusAfterError_ are shared by every
 * check and message path. BuildRequest assembles header, condition labels and values; schemes go
 * through pane_.
 */
#include "forms/base/BaseGene.h"

#include "controls/GSpdBtn.h"
#include "controls/SelectPnl.h"
#include "forms/base/BaseGeneU.h"
#include "forms/base/CallErrors.h"
#include "forms/base/FieldChecks.h"
#include "forms/base/HandlerGuard.h"
#include "forms/base/HostCalls.h"
#include "forms/base/KeyboardOrder.h"
#include "forms/base/LookupService.h"
#include "forms/base/ObjBrkr.h"
#include "forms/base/PageEndRule.h"
#include "forms/base/RequestBuilder.h"
#include "forms/base/SConnect.h"
#include "forms/base/SchemeNames.h"
#include "forms/base/SchemeRestorer.h"
#include "lib/DateTexts.h"
#include "lib/LibRTTI.h"
#include "lib/StrFields.h"
#include "platform/CodePage.h"
#include "platform/SystemInfo.h"
#include "platform/components/Application.h"
#include "platform/components/Button.h"
#include "platform/components/ClientDataSet.h"
#include "platform/components/ComboBox.h"
#include "platform/components/ImageList.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/Memo.h"
#include "platform/components/Menus.h"
#include "platform/components/PageControl.h"
#include "platform/components/Panel.h"
#include "platform/components/Properties.h"
#include "platform/components/SpeedButton.h"
#include "platform/components/Splitter.h"
#include "platform/components/ToolBar.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <sys/stat.h>

#include <QFontMetrics>
#include <QTreeWidget>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <stdexcept>

namespace zrv {

namespace {

    const char* const kClass = "TfrmBaseGene";

    // The window's caption: the title and the company in brackets. An English title ends in a
    // letter, and "[" then stands apart from it; a Chinese title runs straight on.
    std::string TitleWithCompany(const std::string& title, const std::string& company)
    {
        // Example: "Stock" with company "Co" gives "Stock [Co]"; a title ending in ")" or in a
        // byte of 0x80 or more gives no space before "["; an empty title gives "[Co]".
        const bool latin = !title.empty() && static_cast<unsigned char>(title.back()) < 0x80
            && std::isalnum(static_cast<unsigned char>(title.back()));
        return title + (latin ? " [" : "[") + company + "]";
    }

    // Posted by the window to itself when it is shown and when another page is chosen: the
    // page, laid out by then, grows with the window from now on.
    constexpr uint32_t WM_GROWPAGE = WM_USER + 20; // 1044

    // The window the shell passes when the module runs as a program of its own.
    Variant StandAloneContext()
    {
        return Variant::ArrayOf({ Variant("796"), Variant("KMTest60"), Variant("KMTest60") });
    }

    // False for a non-array and for an array with no items.
    bool IsArrayWithItems(const Variant& v) { return v.IsArray() && !v.Items().empty(); }

} // namespace

const TClassInfo& TfrmBaseGene::StaticClassInfo()
{
    // Publishes the form's fields, events and handler names so a form description can bind
    // controls and events by these strings; they must match the names that description uses.
    static const TClassInfo& info = TClassInfo::Define<TfrmBaseGene>(
        kClass, TZRForm::StaticClassInfo(), [](TClassBuilder<TfrmBaseGene>& c) {
            c.Field("pgOption", &TfrmBaseGene::pgOption);
            c.Field("tsOption1", &TfrmBaseGene::tsOption1);
            c.Field("tsOption2", &TfrmBaseGene::tsOption2);
            c.Field("lblToday", &TfrmBaseGene::lblToday);
            c.Field("btnPrintDate", &TfrmBaseGene::btnPrintDate);
            c.Field("edPrintDate", &TfrmBaseGene::edPrintDate);
            c.Field("Panel1", &TfrmBaseGene::Panel1);
            c.Field("btnOk", &TfrmBaseGene::btnOk);
            c.Field("btnCancel", &TfrmBaseGene::btnCancel);
            TSchemePaneControls::Publish(c);
            c.Field("ImageList2", &TfrmBaseGene::ImageList2);
            c.Field("MainMidas", &TfrmBaseGene::MainMidas);
            c.Field("ObjBroker", &TfrmBaseGene::ObjBroker);
            c.Event("OnDateFieldEnter", &TfrmBaseGene::OnDateFieldEnter);
            c.Event("OnDateFieldExit", &TfrmBaseGene::OnDateFieldExit);
            c.Event("OnRequiredExit", &TfrmBaseGene::OnRequiredExit);
            c.Handler("FormClose", &TfrmBaseGene::FormClose);
            c.Handler("FormDestroy", &TfrmBaseGene::FormDestroy);
            c.Handler("FormKeyDown", &TfrmBaseGene::FormKeyDown);
            c.Handler("FormKeyPress", &TfrmBaseGene::FormKeyPress);
            c.Handler("FormResize", &TfrmBaseGene::FormResize);
            c.Handler("pgOptionChange", &TfrmBaseGene::pgOptionChange);
            c.Handler("pgOptionChanging", &TfrmBaseGene::pgOptionChanging);
            c.Handler("tsOption2Show", &TfrmBaseGene::tsOption2Show);
            c.Handler("btnOkClick", &TfrmBaseGene::btnOkClick);
            c.Handler("btnCancelClick", &TfrmBaseGene::btnCancelClick);
            c.Handler("muOperationPopup", &TfrmBaseGene::muOperationPopup);
            c.Handler("btnInsertClick", &TfrmBaseGene::btnInsertClick);
            c.Handler("btnOpenClick", &TfrmBaseGene::btnOpenClick);
            c.Handler("btnDeleteClick", &TfrmBaseGene::btnDeleteClick);
            c.Handler("lstConditionEdited", &TfrmBaseGene::lstConditionEdited);
            c.Handler("ToolButton1Click", &TfrmBaseGene::ToolButton1Click);
            c.Handler("ViewIconExecute", &TfrmBaseGene::ViewIconExecute);
            c.Handler("ViewSmallIconExecute", &TfrmBaseGene::ViewSmallIconExecute);
            c.Handler("ViewListExecute", &TfrmBaseGene::ViewListExecute);
            c.Handler("ViewReportExecute", &TfrmBaseGene::ViewReportExecute);
            c.Handler("DateFieldEnter", &TfrmBaseGene::DateFieldEnter);
            c.Handler("DateFieldExit", &TfrmBaseGene::DateFieldExit);
            c.Handler("RequiredExit", &TfrmBaseGene::RequiredExit);
        });
    return info;
}

TfrmBaseGene::TfrmBaseGene(TComponent* owner)
    : TZRForm(owner)
{
    // The control that had the focus last gets it back after an error message.
    QObject::connect(qApp, &QApplication::focusChanged, Handle(), [this](QWidget*, QWidget* now) {
        if (IsDestroying() || !now)
            return;
        TControl* c = TControl::FromWidget(now);
        auto* w = dynamic_cast<TWinControl*>(c);
        if (!w && c)
            w = c->Parent();
        if (w && w != this && GetParentForm(w) == this)
            focusAfterError_ = w;
    });
    // The session, the message log and the dialogs reach the form only through these callbacks:
    // conversion state, muting while Cancel is active, and PresentDialog.
    session_.TextsConverted = [this] { return Converted; };
    log_.SetMutedCheck([this] { return MessagesMuted(); });
    log_.SetPresenter([this](TMessageDialogRequest& r) { return PresentDialog(r); });
}

TfrmBaseGene::~TfrmBaseGene() = default;

// ---------------------------------------------------------------------------------------------
// Creation and destruction

void TfrmBaseGene::Loaded()
{
    TZRForm::Loaded();
    // Lookup buttons are flat on every module window.
    for (int i = 0; i < ComponentCount(); ++i)
        if (Components(i)->InheritsFrom("TF2Button"))
            SetOrdPropOf(Components(i), "Flat", 1);
    session_.Converter = ZrConverter;
    pane_.LoadToolPictures();
}

void TfrmBaseGene::FormCreate(TObject* sender)
{
    TZRForm::FormCreate(sender);
    // Dates on screen take their separator from the company settings (DateSeparator), so a
    // traditional-Chinese system needs no process-wide separator from the user's locale here.
    // Hints stay up as long as the user points at a control.
    Application().SetHintHidePause(500000);
    session_.Converter = ZrConverter;
    moduleVersion_ = "870401-0.00.00";
    session_.CompanyID.clear();
    session_.ModuleID.clear();
    programTitle_.clear();
    infoTitle_.clear();
    dateFields_.clear();
    requiredFields_.clear();
    // These three events must be bound before SetDateFields or SetRequiredFields run, because
    // those install OnDateFieldEnter, OnDateFieldExit and OnRequiredExit on the listed controls.
    OnDateFieldEnter = TNotifyEvent::Bind(this, &TfrmBaseGene::DateFieldEnter, "DateFieldEnter");
    OnDateFieldExit = TNotifyEvent::Bind(this, &TfrmBaseGene::DateFieldExit, "DateFieldExit");
    OnRequiredExit = TNotifyEvent::Bind(this, &TfrmBaseGene::RequiredExit, "RequiredExit");
    checkFailed_ = false;
    systemPageArranged_ = false;
    // Until a field fails a check, an error box gives the focus back to the form itself.
    focusAfterError_ = this;
    log_.SetQuietMessages(false);
    interactive_ = true;
    PrepareDataSets();
    for (int i = 0; i < ComponentCount(); ++i)
        if (HasProp(Components(i), "ImeName"))
            SetStrPropOf(Components(i), "ImeName", "");
}

// Closing frees the window rather than hiding it.
void TfrmBaseGene::FormClose(TObject*, TCloseAction& action) { action = TCloseAction::caFree; }

void TfrmBaseGene::FormDestroy(TObject*)
{
    // Releases everything the form took over: the page-end list, host settings, saved design
    // colours, date and required hooks, then host services. The link is pointed at MainMidas again
    // before Disconnect, as Notification may have cleared it, and the host object is dropped last.
    pageEndControls_.clear();
    host_.ClearSettings();
    DesignColours.Clear();
    DateHandlers.Clear();
    RequiredHandlers.Clear();
    host_.ReleaseServices();
    link_.SetConnection(MainMidas);
    link_.Disconnect();
    host_.SetHostObject(Variant());
}

void TfrmBaseGene::BeforeDestruction()
{
    // A window that goes away while it is on screen is hidden first, so whoever listens to its
    // hide event (the controller tells the shell) hears it before the destruction.
    if (QWidget* h = Handle(); h && h->isVisible()) {
        OnHide(this);
        h->hide();
    }
    TZRForm::BeforeDestruction();
}

void TfrmBaseGene::Notification(TComponent* component, TOperation operation)
{
    TZRForm::Notification(component, operation);
    // Only removals matter: each reference the form keeps to another component (page-end list,
    // error focus, the link's connection, the converter) is dropped so none points at a freed
    // component.
    if (operation != TOperation::opRemove)
        return;
    std::erase(pageEndControls_, component);
    if (focusAfterError_ == component)
        focusAfterError_ = nullptr;
    if (link_.Connection() == component)
        link_.SetConnection(nullptr);
    if (session_.Converter == component)
        session_.Converter = nullptr;
}

void TfrmBaseGene::PrepareDataSets()
{
    // The scheme list's data set: its rows are converted for display where they are read.
    schemes_.SetDataSet(ClientDataSet1);
}

// ---------------------------------------------------------------------------------------------
// Identity

void TfrmBaseGene::SetModulePath(const std::string& path)
{
    modulePath_ = path;
    // A library waits for a context; only a stand-alone program opens here with the fixed context.
    if (RunsAsLibrary())
        return;
    // Started as a program of its own: no shell hands over a context.
    OpenWithContext(StandAloneContext());
}

bool TfrmBaseGene::RunsAsLibrary() const { return IsLibraryFile(modulePath_); }

std::string TfrmBaseGene::ModuleIDFromPath() const
{
    return ModuleIDFromFileName(modulePath_, RunsAsLibrary());
}

void TfrmBaseGene::SetCaptionTitle(const std::string& title)
{
    programTitle_ = title;
    if (!RunsAsLibrary())
        programTitle_ += LookupText(kClass, "sExeVer", true, "[您现在运行的是Exe版本!]");
    SetCaption(TitleWithCompany(programTitle_, companyName_));
}

void TfrmBaseGene::SetConditionCount(int n)
{
    // The base is added only while the count does not exceed it. Example: after OpenWithContext
    // sets conditionBase_ to 1, SetConditionCount(0) gives 1 when the count was 0 or 1; a later
    // SetConditionCount(3) gives 3 + 1 = 4; once the count is 4, SetConditionCount(2) stores 2 as
    // given.
    conditionCount_ = n + (conditionBase_ < conditionCount_ ? 0 : conditionBase_);
}

void TfrmBaseGene::SetModuleID(const std::string& id)
{
    session_.ModuleID = UpperCase(id);
    // Example: id "ab1" becomes ModuleID "AB1" and server class "AB1S.Class1"; the title is then
    // read from the host under the new ID and shown in the caption.
    serverProgID_ = session_.ModuleID + "S.Class1";
    infoTitle_ = ReadProgramTitle();
    SetCaptionTitle(infoTitle_);
}

void TfrmBaseGene::SetDateFields(const std::string& list)
{
    // Example: InitFormSettings sets "edPrintDate"; a later call with "edFrom,edTo" gives back the
    // print date's hooks, appends the old list because edPrintDate is not named, and ends with
    // "edFrom,edTo,edPrintDate", all three hooked again. A call with the same trimmed text changes
    // nothing.
    std::string fields = Trim(list);
    if (fields == dateFields_)
        return;
    if (!dateFields_.empty()) {
        for (const std::string& name : NameList(dateFields_))
            for (const char* event : { "OnEnter", "OnExit" })
                DateHandlers.GiveBack(FindComponent(name), event);
        // The print date of the base stays a date field when a descendant adds its own.
        if (!ListHasName(fields, "edPrintDate"))
            fields += "," + dateFields_;
    }
    const std::vector<std::string> names = NameList(fields);
    // dateFields_ is rebuilt from the parsed names joined by commas; names with no component stay
    // listed but get no hooks.
    dateFields_.clear();
    for (const std::string& name : names)
        dateFields_ += (dateFields_.empty() ? "" : ",") + name;
    const TDateFormat format = DateFormat();
    for (const std::string& name : names) {
        TComponent* c = FindComponent(name);
        if (!c)
            continue;
        // The form's own hooks go on both events; the control's earlier handlers stay with
        // DateHandlers and are called from RunDateHook after a passing check.
        DateHandlers.TakeOver(c, "OnEnter", OnDateFieldEnter.Method(), OwnHooks());
        DateHandlers.TakeOver(c, "OnExit", OnDateFieldExit.Method(), OwnHooks());
        MakeDatePanel(dynamic_cast<TSelectPanel*>(c), format);
    }
}

std::vector<TMethod> TfrmBaseGene::OwnHooks() const
{
    return { OnDateFieldEnter.Method(), OnDateFieldExit.Method(), OnRequiredExit.Method() };
}

void TfrmBaseGene::RecordDesignColours(TWinControl* container) { DesignColours.Record(container); }

void TfrmBaseGene::RestoreDesignColours(TWinControl* container)
{
    DesignColours.Restore(container);
}

Variant TfrmBaseGene::InfoArray() const
{
    // Four wide strings in the order user, company, module, title.
    return Variant::ArrayOf({ Variant::Wide(UserID()), Variant::Wide(CompanyID()),
        Variant::Wide(ModuleID()), Variant::Wide(infoTitle_) });
}

// ---------------------------------------------------------------------------------------------
// Opening

bool TfrmBaseGene::OpenWithContext(const Variant& context)
{
    // A form opens once: with a company already set, the context is ignored and false returned.
    if (!CompanyID().empty())
        return false;
    bool result = true;
    // Any exception inside is reported through the log and makes the result false; the early
    // return below leaves the result true.
    const auto failure = TryCall([&] {
        host_.ClearSettings();
        pageEndControls_.clear();
        host_.ReleaseServices();
        conditionBase_ = 1;
        DesignColours.Clear();
        ShowMessageCode("");
        log_.ClearUnshown();
        edPrintDate->SetText("");
        runParamsStore_ = Variant::Null();
        paramsAreControls_ = true;
        autoRun_ = false;

        // Context layout: [low] user, [low+1] company, [low+2] database, [low+3] host window
        // handle. Example: bounds 0..4 give high - low = 4, so the window comes from item 3 and no
        // error follows; a three-item context (0..2) leaves hostWindow_ at 0.
        const int low = context.LowBound(1);
        const int high = context.HighBound(1);
        hostWindow_ = high - low > 2 ? static_cast<WindowHandle>(context[low + 3].ToInt64()) : 0;
        if (high - low < 4) {
            ShowMessageCode("E;000038");
            // The close is posted, not done here, so the steps below still run before the window
            // closes.
            PostClose();
        }
        SetVisible(false);
        session_.UserID = context[low].ToString();
        session_.CompanyID = context[low + 1].ToString();
        session_.DbName = context[low + 2].ToString();

        InitHostServices();

        if (!WindowNameMatchesModule(Name(), ModuleID())) {
            ShowMessageCode("E;000036");
            PostClose();
            return;
        }

        // The connection is dropped first and rebuilt: SetUpConnection, then a server name, then
        // ConnectServer; an empty server name counts as a failed connection.
        MainMidas->SetConnected(false);
        bool connected = SetUpConnection();
        if (connected) {
            ChooseServerName(MainMidas);
            connected = !MainMidas->ServerName().empty() && ConnectServer();
        }
        if (!connected) {
            ShowMessageCode("E;000006");
            PostClose();
            result = false;
        }
    });
    if (failure) {
        log_.Report(*failure);
        result = false;
    }
    return result;
}

void TfrmBaseGene::InitHostServices()
{
    // Design colours are recorded before anything recolours the form, so RestoreDesignColours in
    // SetRequiredFields returns to them. Host services come before InitFormSettings, which reads
    // the program title through them, and the lookup service last, since it depends on
    // serviceFlags_ set there.
    RecordDesignColours(this);
    CreateHostServices();
    versionType_ = host_.VersionType();
    session_.ProductID = host_.ProductID();
    InitFormSettings();
    CreateLookupService();
}

void TfrmBaseGene::InitFormSettings()
{
    SetDateFields("edPrintDate");
    moduleKind_ = "R";
    // headerSize_ and moduleKind_ end up in the request header built by FillRequestHeader.
    headerSize_ = kBaseHeaderItems;
    serviceFlags_ = 0;
    SetModuleID(ModuleIDFromPath());
    SetConditionCount(0);
}

// Posted so the handler that asks for the close finishes before the window closes.
void TfrmBaseGene::PostClose() { PostMessage(WM_CLOSE); }

// ---------------------------------------------------------------------------------------------
// Showing, pages and keys

void TfrmBaseGene::FormShow(TObject* sender)
{
    TZRForm::FormShow(sender);
    // On show the caption is rebuilt from programTitle_, with an extra suffix text when
    // ProductID() is 5.
    std::string caption = programTitle_;
    if (ProductID() == 5)
        caption += LookupText(kClass, "sPublicVer", true, "-普及版");
    SetCaption(TitleWithCompany(caption, companyName_));
    if (pgOption->PageCount() > 0) {
        pgOption->SetActivePageIndex(0);
        FocusFirstControl();
    }
    ConvertTexts();
    // A failed scheme list load shows an error box, and showing continues.
    Guarded([this] { LoadSchemeList(); });
    ArrangeKeyboard();
    PostMessage(WM_GROWPAGE);
    // Taken last, after every value set while showing, so Esc compares the user's changes against
    // the window as shown.
    MarkConditionsUnchanged();
}

void TfrmBaseGene::ArrangeKeyboard()
{
    // Tab runs through the conditions, then the buttons below them, then the scheme list.
    pgOption->SetTabOrder(0);
    Panel1->SetTabOrder(1);
    OrderTabsByPosition(Panel1);
    shortcuts_.Clear();
    // Ctrl+Enter presses btnOk from anywhere; the scheme pane then adds its own keys to the same
    // table.
    shortcuts_.Add(btnOk, VK_RETURN, ssCtrl);
    pane_.ArrangeKeyboard(shortcuts_);
}

// Here the conditions have no text, so ConditionsChanged stays false and Esc closes without asking
// unless ConditionsText gives text.
std::string TfrmBaseGene::ConditionsText() { return {}; }

void TfrmBaseGene::MarkConditionsUnchanged() { conditionsAtRest_ = ConditionsText(); }

bool TfrmBaseGene::ConditionsChanged() { return ConditionsText() != conditionsAtRest_; }

void TfrmBaseGene::FocusFirstControl()
{
    TTabSheet* page = pgOption->ActivePage();
    if (!page)
        return;
    std::vector<TWinControl*> windowed;
    for (int i = 0; i < page->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(page->Controls(i)))
            windowed.push_back(w);
    // Looks for tab orders 0, 1, 2 ... and focuses the first enabled control; the search ends at
    // the first order that no windowed control on the page has. Example: orders 0 (disabled) and 1
    // give order 1 the focus; orders 0 (disabled) and 2 focus nothing.
    for (int order = 0;; ++order) {
        auto it = std::find_if(windowed.begin(), windowed.end(),
            [order](TWinControl* w) { return w->TabOrder() == order; });
        if (it == windowed.end())
            return;
        if ((*it)->Enabled()) {
            // A selection panel puts the focus on its begin edit or its list itself.
            (*it)->SetFocus();
            return;
        }
    }
}

void TfrmBaseGene::pgOptionChange(TObject*)
{
    // A page shown for the first time is laid out once this has returned.
    PostMessage(WM_GROWPAGE);
    FocusFirstControl();
}

void TfrmBaseGene::pgOptionChanging(TObject*, bool& allowChange)
{
    // The check runs with quiet messages, and the page change is refused when it failed.
    log_.SetQuietMessages(true);
    RunExitCheck(ActiveControl());
    log_.SetQuietMessages(false);
    allowChange = !checkFailed_;
}

void TfrmBaseGene::RunExitCheck(TWinControl* control)
{
    // checkFailed_ is cleared first and then set by the OnExit handler itself (RunDateHook or
    // RequiredExit); a control without a handler passes.
    checkFailed_ = false;
    if (!control)
        return;
    TWinControl* target = control;
    if (TSelectPanel* panel = PanelOf(control))
        target = panel;
    // The handler sees the control it belongs to, so the date hook knows a listed panel.
    TMethod handler = GetEventPropOf(target, "OnExit");
    TNotifyEvent exit;
    if (handler.Assigned() && exit.Assign(handler))
        exit(target);
}

void TfrmBaseGene::tsOption2Show(TObject*)
{
    // The system page is arranged on its first showing only.
    if (systemPageArranged_)
        return;
    ArrangeControls();
    systemPageArranged_ = true;
}

void TfrmBaseGene::ArrangeControls()
{
    TFont font;
    font.Assign(*Font());
    font.SetSize(9);
    tsOption2->SetFont(&font);
    tsOption2->SetParentFont(false);
    // The window is given at least 315 width and 110 height before the row is laid out.
    if (Height() < 110)
        SetHeight(110);
    if (Width() < 315)
        SetWidth(315);
    lblToday->SetAutoSize(true);
    lblToday->SetLeft(8);
    lblToday->SetTop(12);
    edPrintDate->SetBounds(60, 8, 85, edPrintDate->Height());
    btnPrintDate->AlignToControl();
}

void TfrmBaseGene::FormKeyDown(TObject*, uint16_t& key, TShiftState shift)
{
    // Only modifier bits are compared, so mods is 0 for a plain key.
    const TShiftState mods = shift & ssModifiers;
    // Order matters: the scheme pane's keys first, then button shortcuts, then the window's own
    // keys. Delete and a plain Enter never count as shortcuts, so they reach the field or
    // FormKeyPress.
    if (pane_.KeyDown(key, mods, shortcuts_)) {
        key = 0;
        return;
    }
    if (key != VK_DELETE && !(key == VK_RETURN && mods == 0) && shortcuts_.Has(key, mods)) {
        const uint16_t pressed = key;
        key = 0;
        // A button's key leaves the focus in the field being typed in: the field is checked
        // first, as though it were left, and a wrong value stops the button.
        RunExitCheck(ActiveControl());
        if (!checkFailed_)
            shortcuts_.Press(pressed, mods);
        return;
    }
    switch (key) {
    case VK_ESCAPE:
        // A stray Esc must not throw away conditions the user has typed: changed ones are
        // given up only when the user says so.
        key = 0;
        if (ConditionsChanged()
            && !AskBeforeLosing(LookupText(
                kClass, "sDiscardConditions", true, "条件已修改，确定要放弃并关闭窗口吗？")))
            break;
        Close();
        break;
    case VK_F1:
        ShowHelp();
        break;
    case VK_F2:
        // The window answers F2; the key goes no further (a lookup window that was open
        // meanwhile may have moved the focus, and the key must not reach another control).
        F2Pressed(VK_F2, ActiveControl());
        key = 0;
        break;
    case 'V':
        if (mods == (ssCtrl | ssAlt))
            ShowModuleProperties();
        break;
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT: {
        // Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the
        // previous; these keys without the matching modifiers fall through untouched.
        bool back
            = (key == VK_TAB && mods == (ssCtrl | ssShift)) || (key == VK_PRIOR && mods == ssCtrl);
        bool forward = (key == VK_TAB && mods == ssCtrl) || (key == VK_NEXT && mods == ssCtrl);
        if (!back && !forward)
            break;
        pgOption->SelectNextPage(forward);
        key = 0;
        break;
    }
    default:
        break;
    }
}

bool TfrmBaseGene::IsPageEndControl(TWinControl* control) const
{
    return zrv::IsPageEndControl(control, pageEndControls_);
}

void TfrmBaseGene::FormKeyPress(TObject*, TKeyChar& key)
{
    if (key != 13)
        return;
    TWinControl* active = ActiveControl();
    // The first two lines of a memo take Enter as a line break; from the third on Enter moves on.
    if (auto* memo = dynamic_cast<TMemo*>(active); memo && memo->CaretPos().Y < 2)
        return;
    key = 0;
    // Enter on a page-end control moves to the next page, and on the last page only swallows the
    // key; elsewhere it moves to the next control in tab order.
    if (IsPageEndControl(active)) {
        if (pgOption->ActivePageIndex() < pgOption->PageCount() - 1)
            pgOption->SelectNextPage(true);
        return;
    }
    SelectNext(active, true, true);
}

void TfrmBaseGene::ShowHelp()
{
    std::optional<std::string> topic = HelpTopicFor(ModuleID());
    if (!topic)
        return;
    // The help call gets the first three characters of the module ID, e.g. "AB1234" gives "AB1"; a
    // module with no topic shows no help.
    if (const auto failure
        = TryCall([&] { HostCalls::CallHelp(HostObject(), ModuleID().substr(0, 3), *topic); }))
        log_.Report(*failure);
}

void TfrmBaseGene::ShowModuleProperties()
{
    std::string size = "-", modified = "-";
    struct stat st { };
    // When stat fails, size and time stay "-"; the time is the file's modification time in local
    // time.
    if (::stat(modulePath_.c_str(), &st) == 0) {
        size = std::to_string(static_cast<long long>(st.st_size));
        std::tm local {};
        const time_t when = st.st_mtime;
        char buf[32];
        if (localtime_r(&when, &local)
            && std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local))
            modified = buf;
    }
    // The lines are joined with "\r" for the dialog.
    std::string text = LookupText(kClass, "sModuleFile", true, "文件") + ": " + modulePath_ + "\r"
        + LookupText(kClass, "sModuleSize", true, "大小") + ": " + size + "\r"
        + LookupText(kClass, "sModuleTime", true, "修改时间") + ": " + modified + "\r"
        + LookupText(kClass, "sModuleVersion", true, "版本") + ": " + moduleVersion_;
    ShowDialogBox(text, TMsgDlgType::mtInformation, mbOKOnly);
}

void TfrmBaseGene::F2Pressed(uint16_t, TWinControl* control)
{
    // The control gets the focus first; only the print date edit then takes a quick-picked date,
    // others are just focused.
    if (control && control->CanFocus())
        control->SetFocus();
    if (control && control == edPrintDate)
        edPrintDate->SetText(DateQuickPick(edPrintDate->Text()));
}

void TfrmBaseGene::btnOkClick(TObject*) { }

void TfrmBaseGene::btnCancelClick(TObject*) { Close(); }

void TfrmBaseGene::muOperationPopup(TObject*) { pane_.MenuPopup(); }

void TfrmBaseGene::DateFieldEnter(TObject* sender) { RunDateHook(sender, true); }

void TfrmBaseGene::DateFieldExit(TObject* sender)
{
    // Leaving a field towards Cancel checks nothing.
    if (btnCancel && ActiveControl() == btnCancel)
        return;
    RunDateHook(sender, false);
}

void TfrmBaseGene::RunDateHook(TObject* sender, bool entering)
{
    // While a check runs, the focus passes through other fields (to its message and back): their
    // hooks belong to that check and do nothing.
    if (exitGuard_.Busy())
        return;
    auto* control = dynamic_cast<TWinControl*>(sender);
    // Only controls named in dateFields_ are checked; others pass, and their kept handlers still
    // run.
    const bool listed = control && ListHasName(dateFields_, control->Name());
    if (entering) {
        // On entering, a failed check blocks the kept OnEnter handler.
        checkFailed_ = listed && !CheckDate(control, true);
        if (!checkFailed_)
            DateHandlers.CallKept(control, "OnEnter", sender);
        return;
    }
    // On leaving, a listed panel first gets its month range expanded, then the date is checked;
    // the kept OnExit runs only when the check passed or was skipped.
    const bool passed = ExitCheck(control, [&] {
        if (listed)
            ExpandMonthRange(dynamic_cast<TSelectPanel*>(control), DateFormat());
        if (!listed || CheckDate(control, false))
            return true;
        // The edit that failed has the focus now and keeps it after the message.
        focusAfterError_ = ActiveControl();
        ShowMessageCode("E;000005");
        return false;
    });
    if (passed)
        DateHandlers.CallKept(control, "OnExit", sender);
}

bool TfrmBaseGene::ExitCheck(TWinControl* field, const std::function<bool()>& check)
{
    // Inside a running check this returns true without touching checkFailed_; muted messages,
    // destruction or a null field clear it and pass.
    if (exitGuard_.Busy())
        return true;
    checkFailed_ = false;
    // Leaving towards Cancel, or a window on its way out, checks nothing.
    if (MessagesMuted() || IsDestroying() || !field)
        return true;
    // The check runs under exitGuard_, so focus moves it causes do not start nested checks.
    checkFailed_ = !exitGuard_.Run(field, check);
    return !checkFailed_;
}

void TfrmBaseGene::RequiredExit(TObject* sender)
{
    checkFailed_ = false;
    if (exitGuard_.Busy())
        return;
    auto* button = dynamic_cast<TComponent*>(sender);
    // A button pressed by its shortcut leaves the focus in the field being typed in: the field is
    // checked as though it were left, and a wrong value stops the run.
    TWinControl* active = ActiveControl();
    if (active && active != button) {
        RunExitCheck(active);
        if (checkFailed_)
            return;
    }
    TComponent* period = FindComponent("btnPeriod");
    const bool periodDown = period && GetOrdPropOf(period, "Down") != 0;
    // Required fields are checked for btnOk, btnQuery, btnDesign and btnWebDesign, and for any
    // taken-over button while btnPeriod is down; any other click goes straight to its kept
    // handler.
    bool starts = button && (button == btnOk || (period && periodDown));
    for (const char* name : { "btnQuery", "btnDesign", "btnWebDesign" })
        if (button && button == FindComponent(name))
            starts = true;
    if (starts)
        exitGuard_.Run(this, [&] {
            // CheckRequired returns true when an empty field was found, so that is the failure;
            // the guard's own result is ignored.
            checkFailed_ = CheckRequired(requiredFields_);
            return true;
        });
    if (!checkFailed_) {
        RequiredHandlers.CallKept(button, "OnClick", sender);
        return;
    }
    // A schedule switched on by this very click is switched off again while required fields
    // elsewhere are empty; any other button leaves the schedule as the user set it.
    if (period && button == period && pgOption->PageCount() > 0) {
        TTabSheet* last = pgOption->Pages(pgOption->PageCount() - 1);
        if (pgOption->ActivePage() != last) {
            SetOrdPropOf(period, "Down", 0);
            last->SetTabVisible(false);
        }
    }
}

void TfrmBaseGene::FormResize(TObject*) { RepaintHostWindow(); }

// The shell's window is repainted only when its handle belongs to a widget of this application,
// since QWidget::find returns null otherwise.
void TfrmBaseGene::RepaintHostWindow()
{
    if (hostWindow_ == 0)
        return;
    if (QWidget* w = QWidget::find(static_cast<WId>(hostWindow_)))
        w->update();
}

bool TfrmBaseGene::HandleWidgetEvent(QObject* receiver, QEvent* event)
{
    const bool handled = TZRForm::HandleWidgetEvent(receiver, event);
    // Base handling comes first; a move of the form's own widget then repaints the host window
    // too.
    if (receiver == Handle() && event->type() == QEvent::Move && !IsDestroying())
        RepaintHostWindow();
    return handled;
}

void TfrmBaseGene::WndProc(TMessage& message)
{
    if (message.Msg == WM_GROWPAGE) {
        GrowWithPage(pgOption ? pgOption->ActivePage() : nullptr);
        return;
    }
    if (message.Msg == WM_F2CONTROL) {
        // Only a control of this form's own is taken from the number.
        if (TComponent* target = OwnedComponentAt(reinterpret_cast<const void*>(message.LParam)))
            F2Pressed(VK_F2, dynamic_cast<TWinControl*>(target));
        return;
    }
    TZRForm::WndProc(message);
}

// ---------------------------------------------------------------------------------------------
// Run parameters and rights

void TfrmBaseGene::ApplyRunParams(const Variant& params)
{
    // Layout: params[low+1] is the run block x; x[low] is the mode and x[low+1] a pair {controls
    // flag, payload}. Modes 0 and 1 are interactive. Example: x = {2, {true, list}} with an
    // accepted list sets autoRun_ and clicks btnOk; mode 3 with an accepted payload calls
    // RunByMode(3) instead; mode 0 never auto-runs.
    if (!params.IsArray())
        return;
    const Variant x = params[params.LowBound(1) + 1];
    // The run block is kept even when it is empty or malformed.
    runParamsStore_ = x;
    if (!IsArrayWithItems(x))
        return;
    const int low = x.LowBound(1);
    const int mode = x[low].ToInt();
    interactive_ = mode == 0 || mode == 1;
    autoRun_ = false;
    bool ok = false;
    if (x.HighBound(1) > low && IsArrayWithItems(x[low + 1])) {
        const Variant& pair = x[low + 1];
        const int pl = pair.LowBound(1);
        paramsAreControls_ = pair[pl].ToBool();
        const Variant payload = pair.HighBound(1) > pl ? pair[pl + 1] : Variant();
        if (IsArrayWithItems(payload))
            ok = paramsAreControls_ ? ControlListAccepted(payload) : ApplyParamPayload(payload);
        autoRun_ = ok && mode != 0;
    }
    // Texts are converted once; under code page 950 the program title is converted for display and
    // the caption rebuilt with it.
    if (!Converted) {
        ConvertTexts();
        if (SystemCodePage() == "950") {
            if (ZrConverter)
                programTitle_ = ZrConverter->ToDisplay(Variant(programTitle_)).ToString();
            SetCaptionTitle(programTitle_);
        }
    }
    if (mode > 2 && ok)
        RunByMode(mode);
    else if (autoRun_)
        btnOk->Click();
}

bool TfrmBaseGene::ControlListAccepted(const Variant& payload)
{
    bool ok = false;
    const auto unreadable = TryCall([&] {
        const int low = payload.LowBound(1);
        const Variant& items = payload[low];
        const Variant& values = payload[low + 1];
        // Items must be non-empty and values an array of the same length; each item's second
        // element must name an owned component that is a selection panel or a combo box, or has
        // ItemIndex, Checked, Text or Lines. Any exception while reading counts as rejection, and
        // a rejection shows W;000014.
        ok = IsArrayWithItems(items) && values.IsArray()
            && items.Items().size() == values.Items().size();
        for (size_t i = 0; ok && i < items.Items().size(); ++i) {
            const Variant& item = items.Items()[i];
            TComponent* c = FindComponent(item[item.LowBound(1) + 1].ToString());
            ok = c
                && (c->InheritsFrom("TSelectPanel") || dynamic_cast<TComboBox*>(c)
                    || HasProp(c, "ItemIndex") || HasProp(c, "Checked") || HasProp(c, "Text")
                    || HasProp(c, "Lines"));
        }
    });
    if (unreadable)
        ok = false;
    if (!ok)
        ShowMessageCode("W;000014");
    return ok;
}

// Here a payload of values is never accepted, so with the controls flag off no run starts.
bool TfrmBaseGene::ApplyParamPayload(const Variant&) { return false; }

void TfrmBaseGene::RunByMode(int) { }

void TfrmBaseGene::ApplyRights(const Variant& answer)
{
    link_.ApplyRights(answer);
    AfterRightsApplied();
}

void TfrmBaseGene::AfterRightsApplied() { }

void TfrmBaseGene::SetResult(int32_t code, const Variant& value)
{
    resultCode_ = code;
    resultValue_ = value;
}

void TfrmBaseGene::SetPageEndControls(std::vector<TWinControl*> controls)
{
    pageEndControls_ = std::move(controls);
}

// ---------------------------------------------------------------------------------------------
// Request building

bool TfrmBaseGene::BuildRequest()
{
    // The repeating-job extension and the sending belong to the options form.
    TRequestBuilder builder(session_, log_);
    // Example: conditionCount_ 4 and conditionBase_ 1 give count 3; the label and value fillers
    // then write the print date into slot count + conditionBase_ = 4.
    const int h = headerSize_;
    const int n = conditionCount_;
    if (!builder.HasRequest(h, n, autoRun_))
        return false;
    // Every request building asks for the report to be viewed directly; the report form's own
    // buttons say otherwise before they run the server library.
    directView_ = true;
    const int count = n - conditionBase_;
    const Variant request = builder.Build(
        { LookupText(kClass, "sEnvSetting", true, "环境设置"), h,
            [this, h](Variant header) { return FillRequestHeader(std::move(header), h); } },
        { LookupText(kClass, "sOption", true, "选择条件文字"), n,
            [this, count](
                Variant labels) { return FillConditionLabels(std::move(labels), count); } },
        { LookupText(kClass, "sOptionInf", true, "选择条件信息"), n, [this, count](Variant values) {
             return FillConditionValues(std::move(values), count);
         } });
    // An empty request leaves request_ as it was and returns false.
    if (request.IsEmpty())
        return false;
    request_ = TRunRequest::Stored(request);
    return true;
}

Variant TfrmBaseGene::FillRequestHeader(Variant header, int)
{
    // Each header slot is filled at its hi* index; an exception is reported and an empty Variant
    // returned instead of a partial header.
    const auto failure = TryCall([&] {
        header[hiProgramme] = Variant(UpperCase(ModuleID()));
        header[hiHeaderSize] = Variant(headerSize_);
        header[hiConditionCount] = Variant(conditionCount_);
        header[hiCompany] = Variant(CompanyID());
        header[hiUser] = Variant(UserID());
        header[hiDbName] = Variant(DbName());
        header[hiCreatedAt] = Variant::FromDate(NowAsDate());
        header[hiServerClass] = Variant(serverProgID_);
        header[hiFormKind] = Variant(UpperCase(moduleKind_));
    });
    if (failure) {
        log_.Report(*failure);
        return Variant();
    }
    return header;
}

Variant TfrmBaseGene::FillConditionLabels(Variant labels, int count)
{
    const auto failure = TryCall([&] {
        // The print date's caption and control name fill slot count + conditionBase_, which equals
        // n.
        labels[count + conditionBase_]
            = Variant::ArrayOf({ Variant(lblToday->Caption()), Variant("edPrintDate") });
    });
    if (failure) {
        ShowMessageCode("E;000030;" + GetMessageText("I", "000011"));
        return Variant();
    }
    return labels;
}

Variant TfrmBaseGene::FillConditionValues(Variant values, int count)
{
    // The print date as a compact date: empty when nothing or only part of a date was entered.
    const std::string trimmed = Trim(edPrintDate->Text());
    const std::string sep = DateSeparator();
    std::string compact;
    bool readable = true;
    // Text starting or ending with the separator counts as partial and stores an empty value
    // without error. Example with separator "/": "" or "/05" store ""; a full text that does not
    // parse leaves compact empty, so readable is false and E;000030 is shown.
    if (!trimmed.empty() && !trimmed.starts_with(sep) && !trimmed.ends_with(sep)) {
        compact = DateToCompact(OrderedStrToDate(trimmed, DateFormatKind(), sep));
        readable = !compact.empty();
    }
    const auto failure = TryCall([&] {
        if (readable)
            values[count + conditionBase_] = Variant(compact);
    });
    if (!readable || failure) {
        ShowMessageCode("E;000030");
        return Variant();
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// Operations whose work belongs to the lookups, schemes and the report run

void TfrmBaseGene::SetRequiredFields(const std::string& list)
{
    static const char* const kButtons[]
        = { "btnOk", "btnQuery", "btnDesign", "btnPeriod", "btnWebDesign" };
    const std::string fields = Trim(list);
    // A previous list is undone first: design colours restored and the five buttons' OnClick given
    // back.
    if (!requiredFields_.empty()) {
        RestoreDesignColours(this);
        for (const char* name : kButtons)
            RequiredHandlers.GiveBack(FindComponent(name), "OnClick");
    }
    requiredFields_ = fields;
    // When HighlightRequired returns false, no button is taken over and clicks go straight to
    // their own handlers.
    if (!HighlightRequired(this, requiredFields_))
        return;
    for (const char* name : kButtons)
        RequiredHandlers.TakeOver(
            FindComponent(name), "OnClick", OnRequiredExit.Method(), OwnHooks());
}

bool TfrmBaseGene::RunWithServerLibrary(const std::string&, const std::string&, const std::string&,
    int, const Variant&, const std::string&, const std::string&, const std::string&,
    const std::string&, const std::string&)
{
    // Running the module's server library on this computer comes with the report form.
    return false;
}

void TfrmBaseGene::LookupWindow(const std::string& table, const std::string& kind,
    const Variant& conditions, const std::string& extra, bool multiple, Variant& result)
{
    // result is cleared first, so an unavailable or failing lookup leaves it empty; conditions and
    // extra text are converted for the database and the answer for display.
    result = Variant();
    const TLookupService lookups(LookupObject(), LookupIdentity());
    if (!lookups.Available())
        return;
    Variant answer;
    // A lookup window that fails has chosen nothing.
    if (const auto failure = TryCall([&] {
            answer = lookups.Lookup(table, kind, session_.ToDatabase(conditions), multiple,
                session_.ToDatabase(Variant(extra)));
        })) {
        log_.Report(*failure);
        return;
    }
    result = session_.AnswerForDisplay(answer);
}

void TfrmBaseGene::PickPhrase(TWinControl* control)
{
    std::string phrase;
    if (const auto failure = TryCall(
            [&] { phrase = TLookupService(LookupObject(), LookupIdentity()).PickPhrase(); })) {
        log_.Report(*failure);
        return;
    }
    // An empty phrase or a null control leaves the control unchanged; a failure is reported.
    if (phrase.empty() || !control)
        return;
    phrase = session_.AnswerForDisplay(Variant(phrase)).ToString();
    SetStrPropOf(control, "Text", phrase);
}

TLookupIdentity TfrmBaseGene::LookupIdentity() const
{
    TLookupIdentity id;
    id.CompanyID = CompanyID();
    id.DbName = DbName();
    id.UserID = UserID();
    // The native window once it is on screen: the lookup window stays in front of it.
    id.Window = Handle() ? static_cast<int64_t>(Handle()->internalWinId()) : 0;
    id.ProductID = ProductID();
    id.BaseLimited = BaseLimited();
    id.RightFlag8 = RightFlag8();
    id.RightFlag7 = RightFlag7();
    id.HostObject = HostObject();
    return id;
}

void TfrmBaseGene::PanelLookup(TWinControl* control, const std::string& table,
    const std::string& kind, bool allColumns, const std::string& extra, const Variant& conditions)
{
    TSelectPanel* panel = PanelOf(control);
    // The control must be a part of a selection panel, not the panel itself; the panel's list box
    // asks for a multiple choice.
    if (!panel || panel == control) {
        ShowDialogBox(LookupText(kClass, "sBBM", true,
                          "同学, 你吗帮帮忙, 这个 Procedure 是专门给TSelectPanel元件用的!"),
            TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    const bool list = control == panel->ListBox();
    Variant answer;
    LookupWindow(table, kind, conditions, extra, list, answer);
    TLookupService::ApplyToPanel(panel, control, answer, allColumns);
}

std::string TfrmBaseGene::DateQuickPick(const std::string& text)
{
    const TLookupService lookups(LookupObject(), LookupIdentity());
    // Without the lookup service the result is empty; when the lookup throws, the text is returned
    // unchanged after the report. The day picker gets a flag that is true for format kinds 4 and
    // 5.
    if (!lookups.Available())
        return {};
    const TDateFormat format = DateFormat();
    std::string answer;
    if (const auto failure = TryCall([&] {
            answer = lookups.PickDay(QuickPickStart(text, format, DateToCompact(NowAsDate())),
                format.kind == 4 || format.kind == 5);
        })) {
        log_.Report(*failure);
        return text;
    }
    return TLookupService::QuickPickResult(answer, text, format);
}

bool TfrmBaseGene::CheckCode(const std::string& table, const std::string& kind, const Variant& keys,
    const std::string& type, int index, Variant& value)
{
    // Leaving towards Cancel passes with value untouched; empty or null keys pass with value
    // cleared.
    if (btnCancel && ActiveControl() == btnCancel)
        return true;
    value = Variant();
    if (keys.IsEmpty() || keys.IsNull())
        return true;
    Variant answer;
    // index -2 asks in query mode. On a refusal, type "E" shows an error, "W" a warning, any other
    // type nothing, and false is returned.
    if (!AskValidator(table, kind, index == -2, answer, keys)) {
        const std::string what = GetMessageText("I", "000008");
        if (type == "E")
            ShowMessageCode("E;000001;" + what);
        else if (type == "W")
            ShowMessageCode("W;000004;" + what);
        return false;
    }
    // Example: an answer with bounds 0..3 and index 2 gives answer[2]; index 5, a negative index
    // or a non-array answer gives the whole answer.
    const bool inside = answer.IsArray() && answer.DimCount() == 1 && index >= answer.LowBound(1)
        && index <= answer.HighBound(1);
    value = inside ? answer[index] : answer;
    return true;
}

bool TfrmBaseGene::CheckDate(TWinControl* control, bool entering)
{
    // A control of a kind the check does not handle shows a dialog naming the accepted kinds and
    // fails.
    switch (CheckDateControl(control, entering, DateFormat())) {
    case TDateCheckResult::Valid:
        return true;
    case TDateCheckResult::Invalid:
        return false;
    case TDateCheckResult::WrongControl:
        break;
    }
    ShowDialogBox(LookupText(kClass, "sDatePramError", true,
                      "判断日期的函数第一个参数错误, 只能传下列三种物件:")
            + "\rTSelectPanel, TMaskedit, TEdit",
        TMsgDlgType::mtCustom, mbOKOnly);
    return false;
}

TDateFormat TfrmBaseGene::DateFormat() { return { DateFormatKind(), DateSeparator() }; }

std::string TfrmBaseGene::ToCompactDate(const std::string& text)
{
    return zrv::ToCompactDate(text, DateFormat());
}

std::string TfrmBaseGene::DateEditMask() { return zrv::DateEditMask(DateFormat()); }

std::string TfrmBaseGene::BlankDateText() { return zrv::BlankDateText(DateFormat()); }

bool TfrmBaseGene::IsBlank(TComponent* component) { return zrv::IsBlank(component); }

bool TfrmBaseGene::CheckRequired(const std::string& list)
{
    // Returns true when an empty required field was found, that is, when the check failed.
    TComponent* empty = FirstEmptyRequired(this, list);
    if (!empty)
        return false;
    // The field is brought before the user first and keeps the focus after the message, which
    // names it (a ";" would start another parameter).
    RevealField(empty);
    focusAfterError_ = ActiveControl();
    std::string name = FieldCaption(empty);
    // Example: caption "Qty;Unit" gives the code "E;000037;Qty,Unit"; a field without a caption
    // gives "E;000037".
    std::replace(name.begin(), name.end(), ';', ',');
    ShowMessageCode(name.empty() ? "E;000037" : "E;000037;" + name);
    return true;
}

void TfrmBaseGene::ChooseServerName(TSocketConnection*) { }

bool TfrmBaseGene::SaveScheme(const std::string&, const std::string&, bool)
{
    // Condition schemes are stored by the options form.
    return false;
}

bool TfrmBaseGene::RestoreScheme(const std::string& fieldList, const std::string& valueText)
{
    TSchemeRestorer restorer(*this);
    std::string error;
    // A failed restore records the restorer's error text and returns false.
    if (restorer.Restore(fieldList, valueText, &error))
        return true;
    RecordError(error);
    return false;
}

bool TfrmBaseGene::LoadSchemeList() { return pane_.Load(); }

bool TfrmBaseGene::ShowSavedScheme() { return pane_.ShowSaved(); }

bool TfrmBaseGene::AfterSchemeRestored() { return true; }

void TfrmBaseGene::BeforeRestoreValue(TComponent*, const std::string&) { }
void TfrmBaseGene::AfterRestoreValue(TComponent*, const std::string&) { }

// ---------------------------------------------------------------------------------------------
// The scheme pane

bool TfrmBaseGene::Guarded(const std::function<void()>& work)
{
    // Returns GuardHandler's result; an error it catches is shown as an error box with the text it
    // passes.
    return GuardHandler(work,
        [this](const std::string& text) { ShowDialogBox(text, TMsgDlgType::mtError, mbOKOnly); });
}

void TfrmBaseGene::btnInsertClick(TObject*) { }

void TfrmBaseGene::btnOpenClick(TObject*)
{
    Guarded([this] { pane_.RestoreSelected(); });
}

TfrmBaseGene::TNamedSchemeRun TfrmBaseGene::RunNamedScheme(const std::string& name, int mode)
{
    // The list as the server has it now (the one shown may be older); a failure says why.
    bool listed = false;
    Guarded([&] { listed = LoadSchemeList(); });
    if (!listed)
        return TNamedSchemeRun::NoList;
    TSchemeContent scheme;
    if (!schemes_.Find(name, scheme))
        return TNamedSchemeRun::NotFound;
    if (!RestoreScheme(scheme.fieldList, scheme.valueText)) {
        ShowMessageCode("R;200235");
        return TNamedSchemeRun::NotRestored;
    }
    AfterSchemeRestored();
    // Mode 1 is interactive; modes above 2 go to RunByMode, and any other mode clicks btnOk.
    interactive_ = mode == 1;
    if (mode > 2)
        RunByMode(mode);
    else
        btnOk->Click();
    return TNamedSchemeRun::Ran;
}

void TfrmBaseGene::btnDeleteClick(TObject*)
{
    Guarded([this] { pane_.DeleteSelected(); });
}

void TfrmBaseGene::lstConditionEdited(TObject*, TListItem* item, std::string& text)
{
    // The text goes back to the old caption when the new one is refused.
    const std::string old = item ? item->Caption() : std::string();
    if (!item)
        return;
    if (!Guarded([&] { pane_.Rename(item, text); }))
        text = old;
}

void TfrmBaseGene::ToolButton1Click(TObject*) { pane_.NextView(); }

// The views are numbered 0 to 3: icon, small icon, list, report.
void TfrmBaseGene::ViewIconExecute(TObject*) { pane_.SetView(0); }
void TfrmBaseGene::ViewSmallIconExecute(TObject*) { pane_.SetView(1); }
void TfrmBaseGene::ViewListExecute(TObject*) { pane_.SetView(2); }
void TfrmBaseGene::ViewReportExecute(TObject*) { pane_.SetView(3); }

// ---------------------------------------------------------------------------------------------
// Application server and host services

bool TfrmBaseGene::SetUpConnection()
{
    // Each entry point links MainMidas again, as Notification may have cleared the link's
    // connection.
    link_.SetConnection(MainMidas);
    return link_.SetUpConnection();
}

bool TfrmBaseGene::ConnectServer()
{
    link_.SetConnection(MainMidas);
    if (!link_.ConnectServer())
        return false;
    if (link_.LocalServer())
        return true; // the server inside this process takes the window's user as it is
    // The shell's signed-in session goes with the connection, before any other call: the host
    // object's "SessionTicket" (a host without one signs in nobody).
    std::string ticket;
    // A missing host object, one without dispatch, or one that throws while read gives no ticket,
    // and the connection stands without one.
    try {
        if (const DispatchPtr host = HostObject().ToDispatch())
            ticket = host->Get("SessionTicket").ToString();
    } catch (const std::exception&) {
    }
    if (ticket.empty())
        return true;
    try {
        // A refused ticket disconnects MainMidas and records the error, so OpenWithContext treats
        // the connection as failed.
        AppServer().ToDispatch()->Call("UseTicket", { Variant::Wide(ticket) });
    } catch (const std::exception& e) {
        MainMidas->SetConnected(false);
        RecordError(e.what());
        return false;
    }
    return true;
}

void TfrmBaseGene::CreateHostServices()
{
    // Only a stand-alone program creates its own host object; the company name is read only when
    // the counter service was created.
    if (!RunsAsLibrary())
        host_.CreateHostObject();
    if (host_.CreateCounter())
        companyName_ = GetSetting("ZRV002");
    host_.CreateValidator();
}

void TfrmBaseGene::CreateLookupService()
{
    // The lookup service is created only when serviceFlags_ has the 4 bit set; InitFormSettings
    // sets the flags just before this call.
    if (serviceFlags_ & 4)
        host_.CreateLookup();
}

std::string TfrmBaseGene::GetSetting(const std::string& name) { return host_.GetSetting(name); }

int TfrmBaseGene::DateFormatKind() { return host_.DateFormatKind(); }

std::string TfrmBaseGene::DateSeparator() { return host_.DateSeparator(); }

bool TfrmBaseGene::AskValidator(const std::string& table, const std::string& kind, bool query,
    Variant& result, const Variant& conditions)
{
    return host_.AskValidator(table, kind, query, result, conditions);
}

Variant TfrmBaseGene::CallCounter(const std::string& command, Variant& parameters)
{
    return host_.CallCounter(command, parameters);
}

std::string TfrmBaseGene::ReadProgramTitle()
{
    const THostServices::TProgramEntry entry = host_.ReadProgramEntry(ModuleID());
    // Reading the title also records requestIn936_ from the same program entry.
    requestIn936_ = entry.requestIn936;
    return entry.title;
}

// ---------------------------------------------------------------------------------------------
// Messages

bool TfrmBaseGene::MessagesMuted() const
{
    // Leaving a field towards Cancel never produces messages.
    return btnCancel && ActiveControl() == btnCancel;
}

void TfrmBaseGene::ShowMessageCode(const std::string& code) { log_.ShowMessageCode(code); }

void TfrmBaseGene::RecordError(const std::string& text) { log_.RecordError(text); }

bool TfrmBaseGene::AskBeforeLosing(const std::string& text) { return log_.AskBeforeLosing(text); }

std::string TfrmBaseGene::SchemeText(const std::string& key, const std::string& fallback)
{
    return LookupText(kClass, key, true, fallback);
}

std::string TfrmBaseGene::GetMessageText(const std::string& type, const std::string& number)
{
    return log_.GetMessageText(type, number);
}

TModalResult TfrmBaseGene::ShowTypedMessage(const std::string& type, const std::string& number,
    const std::vector<std::string>& arguments, TMsgDlgButtons buttons)
{
    return log_.ShowTypedMessage(type, number, arguments, buttons);
}

TModalResult TfrmBaseGene::ShowDialogBox(
    const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return log_.ShowDialogBox(text, type, buttons);
}

TModalResult TfrmBaseGene::PresentDialog(TMessageDialogRequest& request)
{
    request.Caption = Caption();
    request.Owner = this;
    // While a box is up the focus leaves the window and comes back: no field is being left.
    const TModalResult result = exitGuard_.Hold([&] { return ShowMessageDialog(request); });
    // No mouse capture may stay behind in the control the dialog interrupted.
    if (TWinControl* active = ActiveControl())
        active->PostMessage(WM_LBUTTONUP);
    // Only error boxes move the focus afterwards, to focusAfterError_ when it can take it.
    if (request.Type == TMsgDlgType::mtError && focusAfterError_ && focusAfterError_->CanFocus())
        focusAfterError_->SetFocus();
    return result;
}

} // namespace zrv
