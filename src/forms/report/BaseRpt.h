#pragma once
// TfrmBaseRpt: the report base form. On top of the options form (whose confirmation puts the
// report into the server's job queue) it produces a report three more ways: at once through the
// module's server library loaded into this process (direct query), registered with the server
// and opened through the queue manager (report design), or registered and opened as a page of
// the web report site in a browser (web report). It adds the report's output options, the
// printed date format, the page footer and the sign-off lines with their four request entries.
//
// The output options, date format, footer and sign-off are a page unit of their own (TOutputPage,
// whose controls are published fields of the window). The work that needs no widgets lives in
// small units: finding, fetching and running the server library (ServerLibraryRun) and the web
// report's address (WebReportAddress).

#include "forms/options/BaseOpt.h"
#include "forms/report/OutputPage.h"

#include <cstdint>
#include <string>

namespace zrv {

class TBitCheckBox;
class TButton;
class TComboBox;
class TDBLabel;
class TEdit;
class TF2Button;
class TGroupBox;

class TfrmBaseRpt : public TfrmBaseOpt, public TOutputPageControls {
public:
    explicit TfrmBaseRpt(TComponent* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // ----- Components of the design -----
    TButton* btnQuery = nullptr;
    TButton* btnDesign = nullptr;
    TButton* btnWebDesign = nullptr;

    // ----- State -----
    TOutputPage& OutputPage() { return output_; }
    uint8_t OutputFlags() const { return output_.OutputFlags(); } // 1 view, 2 HTML, 4 print
    const std::string& ExtName() const { return extName_; }

    // ----- Virtual operations -----
    void InitFormSettings() override;
    void CollectSchemeFields() override;
    bool OpenWithContext(const Variant& context) override;
    void ArrangeControls() override;
    Variant FillRequestHeader(Variant header, int count) override;
    Variant FillConditionLabels(Variant labels, int count) override;
    Variant FillConditionValues(Variant values, int count) override;
    void F2Pressed(uint16_t key, TWinControl* control) override;
    void RunByMode(int mode) override;
    bool RunWithServerLibrary(const std::string& jobID, const std::string& module,
        const std::string& jobKey, int count, const Variant& conditions,
        const std::string& database, const std::string& kind, const std::string& user,
        const std::string& company, const std::string& extName) override;

    // ----- Published handlers -----
    void FormCreate(TObject* sender) override;
    void FormShow(TObject* sender) override;
    void chkViewClick(TObject* sender);
    void edNoteIDEnter(TObject* sender);
    void edNoteIDExit(TObject* sender);
    void edSignInIDExit(TObject* sender);
    void btnQueryClick(TObject* sender);
    void btnDesignClick(TObject* sender);
    void btnWebDesignClick(TObject* sender);
    void btnPeriodClick(TObject* sender);

protected:
    // Opens an address in a browser window; false when neither the browser object nor the
    // desktop's default browser took it.
    virtual bool OpenInBrowser(const std::string& address);

private:
    void ApplyRunLimit();
    void FitSystemPage();
    // The waiting window's line, re-worded by the language file of TfrmRunningWinC (Label1).
    std::string WaitingText();
    // "Request1" with the built request: the job identifier, or "ERROR".
    std::string RegisterJob();
    // Why the last registration failed: the server's description, else what the call raised.
    std::string RegisterFailureText();
    // Registers the job and runs the server library for it; false (having said why) when the
    // report was not produced. `job` receives the identifier.
    bool ProduceRegistered(std::string& job);
    void ShowFailedReason(const std::string& defaultText);
    void NoteStatus(std::string& job);
    std::string WebReportSite(bool& configured);

    std::string extName_;
    TOutputPage output_ { *this, *this };
    std::string registerCallFailure_; // what the last "Request1" call raised
};

} // namespace zrv
