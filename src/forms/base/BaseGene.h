#pragma once
// TfrmBaseGene: the base of every module window. The controller creates it invisible, gives it
// the library path and the shell's host object, and initialises it with the shell's context:
// the window takes its identity (user, company, database, module) from the context and its
// file name, obtains the host's service objects, connects to the application server and keeps
// itself hidden until the shell shows it. It composes its caption, handles the keys every module
// window shares, focuses the first control of a page, reports problems through message codes,
// and gives its descendants a fixed set of virtual operations to extend.
//
// The work itself is done by plain units the window owns and delegates to: the host services
// (counter, validator, lookup window, settings), the message log, the server link and the
// request builder. The members below keep the names the rest of the system calls.

#include "controls/DBLabel.h"
#include "controls/ExtPage.h"
#include "controls/F2Button.h"
#include "forms/base/BaseSession.h"
#include "forms/base/DesignColours.h"
#include "forms/base/ExitGuard.h"
#include "forms/base/HandlerStore.h"
#include "forms/base/HostServices.h"
#include "forms/base/KeyboardOrder.h"
#include "forms/base/LookupService.h"
#include "forms/base/MessageLog.h"
#include "forms/base/SchemePane.h"
#include "forms/base/SchemeStore.h"
#include "forms/base/SchemeWindow.h"
#include "forms/base/ServerLink.h"
#include "forms/base/ValueChecks.h"
#include "forms/root/ZRForm.h"
#include "platform/RunRequest.h"
#include "platform/Variant.h"
#include "platform/WindowHandle.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zrv {

class TButton;
class TClientDataSet;
class TLabel;
class TListItem;
class TListView;
class TMaskEdit;
class TMenuItem;
class TPageControl;
class TPanel;
class TPopupMenu;
class TSimpleObjectBroker;
class TSocketConnection;
class TSpeedButton;
class TSplitter;
class TTabSheet;
class TToolBar;
class TToolButton;
class TImageList;

// The private message whose long parameter is a control: the window runs F2 on it.
constexpr uint32_t WM_F2CONTROL = ZM_LOOKUPREQUEST; // 1034, posted by the lookup buttons

// The scheme pane's controls are published fields of the window (TSchemePaneControls); the window
// answers the scheme units as their TSchemeWindow.
class TfrmBaseGene : public TZRForm, public TSchemePaneControls, public TSchemeWindow {
public:
    explicit TfrmBaseGene(TComponent* owner);
    ~TfrmBaseGene() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // ----- Components of the design -----
    TExtPageControl* pgOption = nullptr;
    TTabSheet* tsOption1 = nullptr; // the descendants' condition page
    TTabSheet* tsOption2 = nullptr; // the system page
    TDBLabel* lblToday = nullptr;
    TF2Button* btnPrintDate = nullptr;
    TMaskEdit* edPrintDate = nullptr;
    TPanel* Panel1 = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancel = nullptr;
    TImageList* ImageList2 = nullptr;
    TSocketConnection* MainMidas = nullptr;
    TSimpleObjectBroker* ObjBroker = nullptr;

    // ----- Identity and state (read by descendants, the controller and the tests) -----
    const std::string& UserID() const { return session_.UserID; }
    const std::string& CompanyID() const { return session_.CompanyID; } // empty: not opened yet
    const std::string& DbName() const { return session_.DbName; }
    // The shell window repainted when this one moves or resizes.
    WindowHandle HostWindow() const { return hostWindow_; }
    const Variant& HostObject() const { return host_.HostObject(); }
    void SetHostObject(const Variant& host) { host_.SetHostObject(host); }
    const std::string& ModulePath() const { return modulePath_; } // the library or program file
    const std::string& ModuleID() const { return session_.ModuleID; } // upper case, "KVSR58"
    const std::string& ServerProgID() const { return serverProgID_; } // ModuleID + "S.Class1"
    const std::string& ProgramTitle() const { return programTitle_; } // first part of the caption
    const std::string& InfoTitle() const { return infoTitle_; } // the title the controller reports
    const std::string& CompanyName() const { return companyName_; }
    const std::string& ModuleKind() const { return moduleKind_; } // "R" for a report
    const std::string& ModuleVersion() const { return moduleVersion_; }
    int32_t VersionType() const { return versionType_; }
    int32_t ProductID() const { return session_.ProductID; } // 5: the public edition
    int32_t HeaderSize() const { return headerSize_; }
    int32_t ConditionCount() const { return conditionCount_; }
    int32_t ConditionBase() const { return conditionBase_; }
    const std::string& DateFields() const override { return dateFields_; }
    const std::string& RequiredFields() const { return requiredFields_; }
    uint8_t ServiceFlags() const { return serviceFlags_; } // 4: create the lookup-window object
    bool RequestIn936() const { return requestIn936_; }
    // Enter on these moves to the next page.
    const std::vector<TWinControl*>& PageEndControls() const { return pageEndControls_; }
    bool SystemPageArranged() const { return systemPageArranged_; }
    TWinControl* FocusAfterError() const { return focusAfterError_; }
    void SetFocusAfterError(TWinControl* control) { focusAfterError_ = control; }
    // The window's result, read by the controller when the window goes.
    int32_t ResultCode() const { return resultCode_; }
    const Variant& ResultValue() const { return resultValue_; }
    void SetResult(int32_t code, const Variant& value);
    // The request the last building made, and as it travels ([header, labels, values]).
    const TRunRequest& Request() const { return request_; }
    Variant RequestArray() const { return request_.ToVariant(); }
    // Handed to the server library; every request building sets it.
    bool DirectView() const { return directView_; }

    // Run parameters.
    const Variant& RunParamsStore() const { return runParamsStore_; }
    bool ParamsAreControls() const { return paramsAreControls_; }
    bool AutoRun() const { return autoRun_; }
    bool Interactive() const { return interactive_; } // informational results are shown as dialogs

    // User rights.
    const std::u16string& BaseLimited() const { return session_.BaseLimited; }
    bool RightFlag7() const { return link_.RightFlag7(); }
    bool RightFlag8() const { return link_.RightFlag8(); }

    // Application server and host services.
    const Variant& AppServer() const override { return link_.AppServer(); }
    bool LocalServer() const { return link_.LocalServer(); }
    const Variant& CounterObject() const { return host_.CounterObject(); }
    const Variant& ValidatorObject() const { return host_.ValidatorObject(); }
    const Variant& LookupObject() const { return host_.LookupObject(); }
    const THostServices::TSettings& SettingsCache() const { return host_.SettingsCache(); }

    // Messages.
    const std::string& MessageCodeLog() const { return log_.MessageCodeLog(); }
    const std::string& MessageTextLog() const { return log_.MessageTextLog(); }
    bool QuietMessages() const { return log_.QuietMessages(); } // only error dialogs are shown
    void SetQuietMessages(bool quiet) { log_.SetQuietMessages(quiet); }
    bool CheckFailed() const { return checkFailed_; } // the last field check failed
    void SetCheckFailed(bool failed) { checkFailed_ = failed; }

    // Remembered values: the colours as designed and the handlers the hooks took over.
    TDesignColours DesignColours;
    THandlerStore DateHandlers; // OnEnter and OnExit of the date fields
    THandlerStore RequiredHandlers; // OnClick of the buttons that start work

    // The units the window delegates to.
    THostServices& HostServices() { return host_; }
    TMessageLog& MessageLog() { return log_; }
    TServerLink& ServerLink() { return link_; }
    TSchemeStore& SchemeStore() { return schemes_; }
    TSchemePane& SchemePane() { return pane_; }

    // ----- Operations -----
    // Called by the controller right after creation. A file that is not a library makes the
    // window start on its own with the built-in test context.
    void SetModulePath(const std::string& path);
    bool RunsAsLibrary() const;
    // The module identifier the file name spells (see BaseGeneU).
    std::string ModuleIDFromPath() const;
    void SetCaptionTitle(const std::string& title);
    void SetConditionCount(int n);
    void SetModuleID(const std::string& id);
    void SetDateFields(const std::string& list);
    // The controller's run-parameter handler: uses element 1 of the two-element array.
    void ApplyRunParams(const Variant& params);
    // Restores the user's scheme of that name and runs the window as the run mode says (1 or 2:
    // confirm, 3 report design, 4 direct query). The window's messages are shown as usual.
    enum class TNamedSchemeRun { Ran, NotFound, NotRestored, NoList };
    TNamedSchemeRun RunNamedScheme(const std::string& name, int mode);
    // The answer of the server's "GetPower".
    void ApplyRights(const Variant& answer);
    // F1: asks the shell to show this module's help topic.
    void ShowHelp();
    // Ctrl+Alt+V: the module file's path, size, modification time and version.
    void ShowModuleProperties();
    // Clears CheckFailed and runs the current exit handler of the control (of the selection
    // panel it sits in) as the page change would.
    void RunExitCheck(TWinControl* control);
    void RecordDesignColours(TWinControl* container);
    void RestoreDesignColours(TWinControl* container);
    // Focuses the first enabled control of the active page, in tab order.
    void FocusFirstControl();
    // The information the controller hands the shell: [user, company, module, title].
    Variant InfoArray() const;

    // Application server and host services.
    bool SetUpConnection();
    bool ConnectServer();
    virtual void CreateHostServices();
    virtual void CreateLookupService();
    std::string GetSetting(const std::string& name);
    int DateFormatKind() override;
    std::string DateSeparator() override;
    bool AskValidator(const std::string& table, const std::string& kind, bool query,
        Variant& result, const Variant& conditions);
    Variant CallCounter(const std::string& command, Variant& parameters);
    std::string ReadProgramTitle();

    // Lookups and value checks.
    void PanelLookup(TWinControl* control, const std::string& table, const std::string& kind,
        bool allColumns, const std::string& extra, const Variant& conditions);
    std::string DateQuickPick(const std::string& text);
    bool CheckCode(const std::string& table, const std::string& kind, const Variant& keys,
        const std::string& type, int index, Variant& value);
    bool CheckDate(TWinControl* control, bool entering);
    std::string ToCompactDate(const std::string& text) override;
    std::string DateEditMask() override;
    std::string BlankDateText();
    bool CheckRequired(const std::string& list);
    // Runs the check of a field being left, one at a time (see TExitGuard): `check` shows its
    // message and returns false when the value is wrong, and the focus goes back to the field.
    // Leaving towards Cancel, and exits fired while another check runs, check nothing (true).
    // Sets CheckFailed.
    bool ExitCheck(TWinControl* field, const std::function<bool()>& check);
    const TExitGuard& ExitGuard() const { return exitGuard_; }
    // The shortcut keys of the window's buttons (named in their tooltips).
    TShortcutKeys& ShortcutKeys() { return shortcuts_; }
    bool IsBlank(TComponent* component);
    TDateFormat DateFormat();

    // Messages.
    void ShowMessageCode(const std::string& code) override;
    void RecordError(const std::string& text);
    std::string GetMessageText(const std::string& type, const std::string& number);
    TModalResult ShowTypedMessage(const std::string& type, const std::string& number,
        const std::vector<std::string>& arguments, TMsgDlgButtons buttons = 0);
    TModalResult ShowDialogBox(
        const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) override;
    bool AskBeforeLosing(const std::string& text) override;
    std::string SchemeText(const std::string& key, const std::string& fallback) override;
    TCustomForm& SchemeForm() override { return *this; }
    // Runs a handler's work; what it raises is shown as an error dialog. False when it raised.
    bool Guarded(const std::function<void()>& work);

    // ----- Virtual operations -----
    virtual void ArrangeControls();
    // The conditions as one text that changes whenever one of them does (empty: the window
    // keeps none). Esc asks before closing a window whose conditions differ from the ones it
    // was shown, restored or confirmed with.
    virtual std::string ConditionsText();
    void MarkConditionsUnchanged() override;
    bool ConditionsChanged();
    // Builds RequestArray from the three fillers below and sets DirectView.
    virtual bool BuildRequest();
    virtual void InitFormSettings();
    virtual void PickPhrase(TWinControl* control);
    virtual void SetRequiredFields(const std::string& list);
    virtual bool RunWithServerLibrary(const std::string& jobID, const std::string& module,
        const std::string& jobKey, int count, const Variant& conditions,
        const std::string& database, const std::string& kind, const std::string& user,
        const std::string& company, const std::string& extName);
    virtual void PrepareDataSets();
    virtual void InitHostServices();
    virtual bool OpenWithContext(const Variant& context);
    // The fillers of a run request. Each gets the part's empty 1-based array and returns it
    // filled, or unassigned when it failed (having said why). `count` is the number of
    // conditions the descendants fill (the base forms' own come after them) or the header's
    // size. A descendant calls the inherited filler and adds its own elements.
    virtual Variant FillConditionValues(Variant values, int count);
    virtual bool ApplyParamPayload(const Variant& payload);
    virtual Variant FillRequestHeader(Variant header, int count);
    virtual Variant FillConditionLabels(Variant labels, int count);
    virtual void AfterRightsApplied();
    virtual void LookupWindow(const std::string& table, const std::string& kind,
        const Variant& conditions, const std::string& extra, bool multiple, Variant& result);
    virtual void ChooseServerName(TSocketConnection* connection);
    virtual bool SaveScheme(const std::string& fieldList, const std::string& name, bool replace);
    bool RestoreScheme(const std::string& fieldList, const std::string& valueText) override;
    virtual bool LoadSchemeList();
    // After a save: the list shows the saved scheme in its place, as a reload would, without
    // asking the server for every scheme again (reloads when the list and the data differ).
    bool ShowSavedScheme();
    bool AfterSchemeRestored() override;
    virtual void RunByMode(int mode);
    void BeforeRestoreValue(TComponent* component, const std::string& line) override;
    void AfterRestoreValue(TComponent* component, const std::string& line) override;

    // Dynamically dispatched: F2 on a control (descendants take their own fields).
    virtual void F2Pressed(uint16_t key, TWinControl* control);

    // ----- Published handlers -----
    void FormCreate(TObject* sender) override;
    void FormShow(TObject* sender) override;
    void FormClose(TObject* sender, TCloseAction& action);
    void FormDestroy(TObject* sender);
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void FormKeyPress(TObject* sender, TKeyChar& key);
    void FormResize(TObject* sender);
    void pgOptionChange(TObject* sender);
    void pgOptionChanging(TObject* sender, bool& allowChange);
    void tsOption2Show(TObject* sender);
    virtual void btnOkClick(TObject* sender);
    void btnCancelClick(TObject* sender);
    // The scheme list's pop-up menu offers opening and deleting only with a scheme chosen.
    void muOperationPopup(TObject* sender);
    // The scheme pane: saving belongs to the options form.
    virtual void btnInsertClick(TObject* sender);
    void btnOpenClick(TObject* sender);
    void btnDeleteClick(TObject* sender);
    void lstConditionEdited(TObject* sender, TListItem* item, std::string& text);
    void ToolButton1Click(TObject* sender);
    void ViewIconExecute(TObject* sender);
    void ViewSmallIconExecute(TObject* sender);
    void ViewListExecute(TObject* sender);
    void ViewReportExecute(TObject* sender);
    // The date-field and required-field hooks that take over fields' handlers.
    void DateFieldEnter(TObject* sender);
    void DateFieldExit(TObject* sender);
    void RequiredExit(TObject* sender);

    TNotifyEvent OnDateFieldEnter;
    TNotifyEvent OnDateFieldExit;
    TNotifyEvent OnRequiredExit;

    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    bool HandleWidgetEvent(QObject* receiver, QEvent* event) override;
    void Loaded() override;
    void BeforeDestruction() override;

protected:
    // Repaints the shell window behind this one.
    void RepaintHostWindow();
    // Asks for the window to close once the current work has returned.
    void PostClose();

    // What descendants set while they set themselves up.
    void SetModuleKind(const std::string& kind) { moduleKind_ = kind; }
    void SetModuleVersion(const std::string& version) { moduleVersion_ = version; }
    void SetHeaderSize(int32_t size) { headerSize_ = size; }
    void SetConditionBase(int32_t base) { conditionBase_ = base; }
    void SetServiceFlags(uint8_t flags) { serviceFlags_ = flags; }
    void SetRequestIn936(bool in936) { requestIn936_ = in936; }
    void SetPageEndControls(std::vector<TWinControl*> controls);
    void SetDirectView(bool direct) { directView_ = direct; }
    // Descendants extend the request the base built (the options form's repeat part).
    void SetRequest(TRunRequest request) { request_ = std::move(request); }

private:
    TModalResult PresentDialog(TMessageDialogRequest& request);
    bool MessagesMuted() const;
    bool ControlListAccepted(const Variant& payload);
    bool IsPageEndControl(TWinControl* control) const;
    // Tab order of the window's parts and of the buttons below, and the buttons' shortcuts.
    void ArrangeKeyboard();
    void RunDateHook(TObject* sender, bool entering);
    std::vector<TMethod> OwnHooks() const;
    TLookupIdentity LookupIdentity() const;

    TBaseSession session_;
    THostServices host_ { session_ };
    TMessageLog log_ { session_, host_ };
    TServerLink link_ { session_, log_ };
    TSchemeStore schemes_ { session_ };
    TSchemePane pane_ { *this, *this, schemes_ };

    WindowHandle hostWindow_ = 0;
    std::string modulePath_;
    std::string serverProgID_;
    std::string programTitle_;
    std::string infoTitle_;
    std::string companyName_;
    std::string moduleKind_;
    std::string moduleVersion_;
    int32_t versionType_ = 0;
    int32_t headerSize_ = 0;
    int32_t conditionCount_ = 0;
    int32_t conditionBase_ = 0;
    std::string dateFields_;
    std::string requiredFields_;
    uint8_t serviceFlags_ = 0;
    bool requestIn936_ = false;
    std::vector<TWinControl*> pageEndControls_;
    bool systemPageArranged_ = false;
    TWinControl* focusAfterError_ = nullptr;
    int32_t resultCode_ = 0;
    Variant resultValue_;
    TRunRequest request_;
    bool directView_ = false;
    Variant runParamsStore_;
    bool paramsAreControls_ = true;
    bool autoRun_ = false;
    bool interactive_ = true;
    bool checkFailed_ = false;
    TExitGuard exitGuard_;
    TShortcutKeys shortcuts_;
    std::string conditionsAtRest_;
};

} // namespace zrv
