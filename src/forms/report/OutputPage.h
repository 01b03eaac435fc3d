#pragma once
// TOutputPage: what the report form adds to the system page — how the report is put out (view,
// HTML, direct print; at least one stays chosen), the printed date format, and the page footer
// and sign-off groups. The footer and sign-off numbers are looked up (F2) and checked when left;
// a known number fills the group's three lines, and the defaults of the module fill and may lock
// both groups. The page gives the request its three entries (sign-off, footer, date format) and
// the scheme the groups' fields.
//
// The page's controls are published fields of the window (TOutputPageControls).

#include "platform/Variant.h"
#include "platform/components/TypeInfo.h"

#include <cstdint>
#include <string>

namespace zrv {

class TBitCheckBox;
class TComboBox;
class TDBLabel;
class TEdit;
class TF2Button;
class TGroupBox;
class TObject;
class TWinControl;
class TfrmBaseGene;

struct TOutputPageControls {
    TDBLabel* lblDateType = nullptr;
    TComboBox* cboDateType = nullptr;
    TGroupBox* grpGenType = nullptr;
    TBitCheckBox* chkView = nullptr;
    TBitCheckBox* chkHTML = nullptr;
    TBitCheckBox* chkDirectPrint = nullptr;
    TGroupBox* grpNote = nullptr;
    TDBLabel* lblNoteID = nullptr;
    TEdit* edNoteID = nullptr;
    TF2Button* btnNote = nullptr;
    TDBLabel* lblNote1 = nullptr;
    TDBLabel* lblNote2 = nullptr;
    TDBLabel* lblNote3 = nullptr;
    TEdit* edNote1 = nullptr;
    TEdit* edNote2 = nullptr;
    TEdit* edNote3 = nullptr;
    TBitCheckBox* chkNoteEPPrint = nullptr;
    TGroupBox* grpSignIn = nullptr;
    TDBLabel* lblSignInID = nullptr;
    TEdit* edSignInID = nullptr;
    TF2Button* btnSignIn = nullptr;
    TDBLabel* lblSignIn1 = nullptr;
    TDBLabel* lblSignIn2 = nullptr;
    TDBLabel* lblSignIn3 = nullptr;
    TEdit* edSignIn1 = nullptr;
    TEdit* edSignIn2 = nullptr;
    TEdit* edSignIn3 = nullptr;
    TBitCheckBox* chkSignInEPPrint = nullptr;

    // Registers the controls as published fields of the window class C.
    template <typename C> static void Publish(TClassBuilder<C>& c);
};

class TOutputPage {
public:
    // The two groups with a number and three lines.
    enum class TGroup { Note, SignIn };

    TOutputPage(TOutputPageControls& controls, TfrmBaseGene& window);

    uint8_t OutputFlags() const { return outputFlags_; } // 1 view, 2 HTML, 4 direct print
    const std::string& EnteredID() const { return enteredID_; }

    // The window's first settings: view only, the user's date order, lines of up to 255.
    void Reset();
    // The module's footer and sign-off defaults (validator "CMSMT"); a group whose default is
    // not to be changed is read-only.
    void LoadDefaults();
    // Without the two longer date formats when the company says so (SYS026 = "2").
    void DropLongDateFormats();
    // The lookup buttons work on the numbers.
    void Shown();
    // Places the page's controls (their tab order is the window's).
    void Arrange();
    // "name.text;" / "name.checked;" of the groups' fields.
    std::string SchemeFields() const;

    // The request's sign-off, footer and date-format entries at count + 1 .. count + 3.
    void FillLabels(Variant& labels, int count) const;
    void FillValues(Variant& values, int count) const;

    // An output box was clicked: the flags follow, and the last one cannot be cleared.
    void OutputClicked(TObject* box);
    void NumberEntered(TObject* sender); // the number as it was when entered
    void NumberExit(TGroup group);
    // F2 on a control of the page; false when it is none of the numbers.
    bool LookUp(TWinControl* control);

private:
    struct TGroupControls {
        TEdit* number;
        TEdit* lines[3];
        const char* kind; // the validator's and lookup's kind: "1" footer, "2" sign-off
        const char* missingText; // the message text naming the group
    };
    TGroupControls Group(TGroup group) const;
    bool CheckNumber(const TGroupControls& g);
    void ApplyLocks();

    TOutputPageControls& c_;
    TfrmBaseGene& window_;
    uint8_t outputFlags_ = 1;
    std::string enteredID_;
    bool checking_ = false; // an output box is being put back
};

template <typename C> void TOutputPageControls::Publish(TClassBuilder<C>& c)
{
    using P = TOutputPageControls;
    c.Field("lblDateType", &P::lblDateType);
    c.Field("cboDateType", &P::cboDateType);
    c.Field("grpGenType", &P::grpGenType);
    c.Field("chkView", &P::chkView);
    c.Field("chkHTML", &P::chkHTML);
    c.Field("chkDirectPrint", &P::chkDirectPrint);
    c.Field("grpNote", &P::grpNote);
    c.Field("lblNoteID", &P::lblNoteID);
    c.Field("edNoteID", &P::edNoteID);
    c.Field("btnNote", &P::btnNote);
    c.Field("lblNote1", &P::lblNote1);
    c.Field("lblNote2", &P::lblNote2);
    c.Field("lblNote3", &P::lblNote3);
    c.Field("edNote1", &P::edNote1);
    c.Field("edNote2", &P::edNote2);
    c.Field("edNote3", &P::edNote3);
    c.Field("chkNoteEPPrint", &P::chkNoteEPPrint);
    c.Field("grpSignIn", &P::grpSignIn);
    c.Field("lblSignInID", &P::lblSignInID);
    c.Field("edSignInID", &P::edSignInID);
    c.Field("btnSignIn", &P::btnSignIn);
    c.Field("lblSignIn1", &P::lblSignIn1);
    c.Field("lblSignIn2", &P::lblSignIn2);
    c.Field("lblSignIn3", &P::lblSignIn3);
    c.Field("edSignIn1", &P::edSignIn1);
    c.Field("edSignIn2", &P::edSignIn2);
    c.Field("edSignIn3", &P::edSignIn3);
    c.Field("chkSignInEPPrint", &P::chkSignInEPPrint);
}

} // namespace zrv
