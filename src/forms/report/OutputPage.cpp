/*
 * Manages the output page of the report window: it keeps the chosen output flags and the number a
 * footer or sign-off edit held when it was entered, and relies on the window for validation,
 * lookups and messages. Reset sets the first state, and LoadDefaults fills both groups from the
 * module's record and then locks each group whose lookup button ended up disabled. NumberEntered
 * records a number before it is edited, so that NumberExit and CheckNumber look it up only when it
 * has changed. LookUp fills a group from the lookup window and records the chosen number as
 * entered. FillLabels and FillValues write three entries after the window's own conditions.
 */
#include "forms/report/OutputPage.h"

#include "controls/BtChkBox.h"
#include "controls/DBLabel.h"
#include "controls/F2Button.h"
#include "forms/base/BaseGene.h"
#include "forms/report/RecordFields.h"
#include "lang/CodeConverter.h"
#include "platform/components/CheckBox.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/GroupBox.h"

namespace zrv {

// Only references are kept, so the controls and the window must outlive the page.
TOutputPage::TOutputPage(TOutputPageControls& controls, TfrmBaseGene& window)
    : c_(controls)
    , window_(window)
{
}

TOutputPage::TGroupControls TOutputPage::Group(TGroup group) const
{
    // Any value other than Note selects the sign-off group.
    if (group == TGroup::Note)
        return { c_.edNoteID, { c_.edNote1, c_.edNote2, c_.edNote3 }, "1", "100235" };
    return { c_.edSignInID, { c_.edSignIn1, c_.edSignIn2, c_.edSignIn3 }, "2", "100236" };
}

void TOutputPage::Reset()
{
    outputFlags_ = 1;
    enteredID_.clear();
    // DateFormatKind counts from 1 and the item index from 0, so kind 2 selects the second item.
    c_.cboDateType->SetItemIndex(window_.DateFormatKind() - 1);
    for (TEdit* e :
        { c_.edNote1, c_.edNote2, c_.edNote3, c_.edSignIn1, c_.edSignIn2, c_.edSignIn3 })
        e->SetMaxLength(255);
}

void TOutputPage::LoadDefaults()
{
    // Both buttons are enabled first, so that when the validator gives no record both groups stay
    // editable; ApplyLocks runs in either case.
    c_.btnNote->SetEnabled(true);
    c_.btnSignIn->SetEnabled(true);
    Variant record;
    if (window_.AskValidator(
            "CMSMT", "01", false, record, Variant::ArrayOf({ Variant(window_.ModuleID()) }))
        && RecordHasFields(record)) {
        if (window_.ZrConverter)
            record = window_.ZrConverter->ToDisplay(record);
        // Record positions 0 and 3..5 fill the footer and 6 and 9..11 fill the sign-off; positions
        // 1 and 7 hold the "Y" that keeps each button enabled. For example, "N" at position 1
        // disables btnNote, which makes the four footer edits read-only.
        const std::pair<TEdit*, int> fields[] = { { c_.edNoteID, 0 }, { c_.edNote1, 3 },
            { c_.edNote2, 4 }, { c_.edNote3, 5 }, { c_.edSignInID, 6 }, { c_.edSignIn1, 9 },
            { c_.edSignIn2, 10 }, { c_.edSignIn3, 11 } };
        for (const auto& [edit, field] : fields)
            edit->SetText(RecordField(record, field));
        c_.btnNote->SetEnabled(RecordField(record, 1) == "Y");
        c_.btnSignIn->SetEnabled(RecordField(record, 7) == "Y");
    }
    ApplyLocks();
}

void TOutputPage::ApplyLocks()
{
    // The lock follows the buttons' enabled state, so the buttons must be set before this runs.
    const bool noteLocked = !c_.btnNote->Enabled();
    const bool signLocked = !c_.btnSignIn->Enabled();
    for (TEdit* e : { c_.edNoteID, c_.edNote1, c_.edNote2, c_.edNote3 })
        e->SetReadOnly(noteLocked);
    for (TEdit* e : { c_.edSignInID, c_.edSignIn1, c_.edSignIn2, c_.edSignIn3 })
        e->SetReadOnly(signLocked);
}

void TOutputPage::DropLongDateFormats()
{
    // Item 4 is deleted before item 3, because deleting 3 first would move the old item 4 down to
    // index 3 and the second delete would then miss it.
    c_.cboDateType->Items()->Delete(4);
    c_.cboDateType->Items()->Delete(3);
    c_.cboDateType->SetItemIndex(window_.DateFormatKind() - 1);
}

void TOutputPage::Shown()
{
    // Arrange aligns only buttons that have an F2 control, so this must run before Arrange for the
    // buttons to follow their edits.
    c_.btnNote->SetF2Control(c_.edNoteID);
    c_.btnSignIn->SetF2Control(c_.edSignInID);
}

void TOutputPage::Arrange()
{
    // A negative width or height keeps the control's current size.
    const auto place = [](TControl* c, int left, int top, int width = -1, int height = -1) {
        c->SetBounds(left, top, width < 0 ? c->Width() : width, height < 0 ? c->Height() : height);
    };
    place(c_.lblDateType, 224, 9);
    place(c_.cboDateType, 280, 5);
    place(c_.grpGenType, 242, 31, 146, 62);
    place(c_.chkView, 8, 13);
    place(c_.chkHTML, 8, 28);
    place(c_.chkDirectPrint, 8, 43);
    // The footer and the sign-off group, one below the other, laid out alike: the number, then
    // three lines.
    const auto placeGroup = [&](TGroupBox* group, int top, TDBLabel* const(&labels)[4],
                                TEdit* const(&edits)[4], int linesLeft, int linesTop) {
        place(group, 8, top, 420, 99);
        place(labels[0], 22, 16);
        place(edits[0], 53, 12, 65);
        for (int i = 1; i < 4; ++i) {
            // The lines step down by 20: the edits sit at tops 34, 54 and 74, and the footer
            // labels at 39, 59 and 79.
            place(labels[i], linesLeft, linesTop + 20 * (i - 1));
            place(edits[i], 53, 34 + 20 * (i - 1), 365);
        }
    };
    placeGroup(c_.grpNote, 152, { c_.lblNoteID, c_.lblNote1, c_.lblNote2, c_.lblNote3 },
        { c_.edNoteID, c_.edNote1, c_.edNote2, c_.edNote3 }, 10, 39);
    place(c_.chkNoteEPPrint, 148, 15, 261);
    placeGroup(c_.grpSignIn, 256, { c_.lblSignInID, c_.lblSignIn1, c_.lblSignIn2, c_.lblSignIn3 },
        { c_.edSignInID, c_.edSignIn1, c_.edSignIn2, c_.edSignIn3 }, 9, 38);
    place(c_.chkSignInEPPrint, 148, 16);
    // The lookup buttons follow their edits.
    for (TF2Button* b : { c_.btnNote, c_.btnSignIn })
        if (b->F2Control())
            b->AlignToControl();
}

std::string TOutputPage::SchemeFields() const
{
    std::string fields;
    for (TGroupBox* group : { c_.grpNote, c_.grpSignIn }) {
        // Only direct children of each group are read, footer group first and in control order,
        // and other control types are skipped; an edit named edNote1 adds "edNote1.text;".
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

void TOutputPage::FillLabels(Variant& labels, int count) const
{
    // The labels array is written in place, so it must already reach index count + 3.
    labels[count + 1]
        = Variant::ArrayOf({ Variant(c_.grpSignIn->Caption()), Variant("grpSignIn") });
    labels[count + 2] = Variant::ArrayOf({ Variant(c_.grpNote->Caption()), Variant("grpNote") });
    labels[count + 3]
        = Variant::ArrayOf({ Variant(c_.lblDateType->Caption()), Variant("cboDateType") });
}

void TOutputPage::FillValues(Variant& values, int count) const
{
    const auto text = [](TEdit* e) { return Variant(e->Text()); };
    const auto entry = [&](TBitCheckBox* print, TEdit* number, TEdit* l1, TEdit* l2, TEdit* l3) {
        // Each group's value holds the print box's caption, its check state, the number and the
        // three lines.
        return Variant::ArrayOf({ Variant(print->Caption()), Variant(print->Checked()),
            text(number), text(l1), text(l2), text(l3) });
    };
    values[count + 1]
        = entry(c_.chkSignInEPPrint, c_.edSignInID, c_.edSignIn1, c_.edSignIn2, c_.edSignIn3);
    values[count + 2] = entry(c_.chkNoteEPPrint, c_.edNoteID, c_.edNote1, c_.edNote2, c_.edNote3);
    const int index = c_.cboDateType->ItemIndex();
    // With nothing selected, the index of -1 gives the entry [0, ""].
    values[count + 3] = Variant::ArrayOf({ Variant(index + 1),
        Variant(index >= 0 ? c_.cboDateType->Items()->Get(index) : std::string()) });
}

void TOutputPage::OutputClicked(TObject* box)
{
    // Calls that arrive while a cleared box is being checked again return here without touching
    // the flags.
    if (checking_)
        return;
    const bool view = c_.chkView->Checked();
    const bool html = c_.chkHTML->Checked();
    const bool print = c_.chkDirectPrint->Checked();
    if (view || html || print) {
        // For example, view and direct print checked give 1 | 4 = 5.
        outputFlags_ = static_cast<uint8_t>((view ? 1 : 0) | (html ? 2 : 0) | (print ? 4 : 0));
        return;
    }
    // All three boxes are clear here; the flags keep their last value.
    window_.ShowTypedMessage("I", "000005", { "" });
    // At least one output stays chosen: the box just cleared is checked again, matching the
    // flags that were kept.
    checking_ = true;
    if (auto* cleared = dynamic_cast<TBitCheckBox*>(box))
        cleared->SetChecked(true);
    checking_ = false;
}

void TOutputPage::NumberEntered(TObject* sender)
{
    if (auto* e = dynamic_cast<TEdit*>(sender))
        enteredID_ = e->Text();
}

void TOutputPage::NumberExit(TGroup group)
{
    const TGroupControls g = Group(group);
    window_.ExitCheck(g.number, [&] { return CheckNumber(g); });
}

bool TOutputPage::CheckNumber(const TGroupControls& g)
{
    const std::string n = g.number->Text();
    // A number unchanged since it was entered is accepted without a lookup, and its lines are
    // kept.
    if (n == enteredID_)
        return true;
    // The group is cleared first, so an unknown number leaves it empty.
    g.number->SetText("");
    for (TEdit* e : g.lines)
        e->SetText("");
    // An empty number is accepted, and it leaves the group cleared.
    if (n.empty())
        return true;
    Variant record;
    if (window_.AskValidator(
            "CMSMS", "01", false, record, Variant::ArrayOf({ Variant(g.kind), Variant(n) }))
        && RecordHasFields(record)) {
        if (window_.ZrConverter)
            record = window_.ZrConverter->ToDisplay(record);
        g.number->SetText(n);
        // The validator's fields 1..3 hold the three lines.
        for (int i = 0; i < 3; ++i)
            g.lines[i]->SetText(RecordField(record, i + 1));
        return true;
    }
    // The warning names the group through its message text, and focus returns to the number so it
    // can be corrected.
    window_.ShowTypedMessage("W", "000004", { window_.GetMessageText("R", g.missingText) });
    if (g.number->CanFocus())
        g.number->SetFocus();
    return false;
}

bool TOutputPage::LookUp(TWinControl* control)
{
    if (!control || (control != c_.edNoteID && control != c_.edSignInID))
        return false;
    const TGroupControls g = Group(control == c_.edNoteID ? TGroup::Note : TGroup::SignIn);
    if (g.number->CanFocus())
        g.number->SetFocus();
    // A read-only number still counts as handled, but no lookup is opened.
    if (g.number->ReadOnly())
        return true;
    Variant answer;
    window_.LookupWindow("CMSMS", "01", Variant::ArrayOf({ Variant(g.kind) }), "", false, answer);
    // A cancelled lookup leaves the number and the lines as they were.
    if (answer.IsEmpty() || answer.IsNull())
        return true;
    // In a lookup answer, column 0 is the number and columns 2..4 are the lines. Recording the
    // number as entered means that leaving the edit afterwards skips the check.
    const std::string id = RecordField(answer, 0);
    g.number->SetText(id);
    enteredID_ = id;
    for (int i = 0; i < 3; ++i)
        g.lines[i]->SetText(RecordField(answer, i + 2));
    return true;
}

} // namespace zrv
