/*
 * Keeps its own copy of the date rules and moves them between that vector and the part editors.
 * Load shows the rule at an index; the handlers store edits back into the rule the conditions
 * combo box currently selects. SetEditors must run before Load or any handler, because only the
 * combo box pointer is checked for null. While Load fills the editors, loading_ makes any Store
 * reached return early.
 */
#include "forms/options/ShiftRuleEditor.h"

#include "controls/ZrSpin.h"
#include "platform/components/CheckBox.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Panel.h"

#include <initializer_list>
#include <string>

namespace zrv {

namespace {

    // The combo box's index, 0 when nothing is chosen.
    int IndexOf(const TComboBox* box)
    {
        const int index = box ? box->ItemIndex() : 0;
        // A negative index (nothing chosen) reads as 0, the first unit or anchor.
        return index < 0 ? 0 : index;
    }

} // namespace

void TShiftRuleEditor::SetEditors(TComboBox* conditions, TPanel* rangePanel, TPanel* singlePanel,
    const TPartEditors& single, const TPartEditors& begin, const TPartEditors& end)
{
    conditions_ = conditions;
    rangePanel_ = rangePanel;
    singlePanel_ = singlePanel;
    single_ = single;
    begin_ = begin;
    end_ = end;
}

TShiftPart TShiftRuleEditor::Read(const TPartEditors& part)
{
    TShiftPart value;
    value.move = part.box->Checked();
    // Counts and days are kept as the decimal text of the spin values, not the raw text the edits
    // hold.
    value.count = std::to_string(part.count->Value());
    value.unit = IndexOf(part.unit);
    value.anchor = IndexOf(part.anchor);
    value.days = std::to_string(part.days->Value());
    return value;
}

void TShiftRuleEditor::Show(const TShiftPart& value, const TPartEditors& part)
{
    part.box->SetChecked(value.move);
    part.count->SetText(value.count);
    part.unit->SetItemIndex(value.unit);
    part.anchor->SetItemIndex(value.anchor);
    part.days->SetText(value.days);
    // Enabling follows the check box just shown.
    ApplyEnabling(part);
}

void TShiftRuleEditor::ApplyEnabling(const TPartEditors& part)
{
    const bool on = part.box->Checked();
    for (TWinControl* editor :
        std::initializer_list<TWinControl*> { part.count, part.unit, part.anchor, part.days })
        editor->SetEnabled(on);
    // With the part off all four editors stay disabled; only when it is on does the anchor decide
    // the days.
    if (on)
        ApplyAnchorRule(part);
}

void TShiftRuleEditor::ApplyAnchorRule(const TPartEditors& part)
{
    // Days are enabled only for anchor 0 (plus/minus days) and only while the anchor itself is
    // enabled.
    part.days->SetEnabled(IndexOf(part.anchor) == 0 && part.anchor->Enabled());
}

void TShiftRuleEditor::Load(int index)
{
    if (index < 0 || index >= static_cast<int>(rules_.size()))
        return;
    // Loading resets editing_, so value handlers store nothing until the user starts editing
    // again.
    editing_ = false;
    loading_ = true;
    // Copied, because the Store below may replace rules_[index].
    const TShiftRule rule = rules_[static_cast<size_t>(index)];
    if (!rule.range) {
        rangePanel_->SetVisible(false);
        Show(rule.begin, single_);
    } else {
        rangePanel_->SetVisible(true);
        Show(rule.begin, begin_);
        Show(rule.end, end_);
    }
    // The single panel is always shown exactly when the range panel is hidden.
    singlePanel_->SetVisible(!rangePanel_->Visible());
    loading_ = false;
    // Writes the values as the editors now hold them back into the rule the combo box selects.
    Store();
}

void TShiftRuleEditor::Store()
{
    const int index = conditions_ ? conditions_->ItemIndex() : -1;
    // With no combo box, nothing chosen or an index past the rules, nothing is stored.
    if (loading_ || index < 0 || index >= static_cast<int>(rules_.size()))
        return;
    TShiftRule& stored = rules_[static_cast<size_t>(index)];
    // The stored rule's kind decides which editors are read; EditedShiftRule keeps its name, kind
    // and granularity.
    if (stored.range)
        stored = EditedShiftRule(stored, Read(begin_), Read(end_));
    else
        stored = EditedShiftRule(stored, Read(single_));
}

void TShiftRuleEditor::PartSwitched(const TPartEditors& part)
{
    ApplyEnabling(part);
    // Switching a part stores whether or not editing_ is set.
    Store();
}

void TShiftRuleEditor::AnchorChanged(const TPartEditors& part)
{
    ApplyAnchorRule(part);
    // The days' enabling always follows the anchor, but the rule is stored only while editing.
    if (editing_)
        Store();
}

void TShiftRuleEditor::ValueChanged()
{
    if (editing_)
        Store();
}

} // namespace zrv
