#pragma once
// TShiftRuleEditor: the editor of moving-date rules that the schedule page and the scheme save
// dialog share. A combo box chooses the date condition; a single date shows one part editor,
// a range a begin and an end part editor (each: a check box, the count, the unit, the anchor and
// the days). Loading a rule shows it; every change the user makes is stored back into the rule
// while the user is editing (a part's check box always stores). A part's editors are enabled
// while its box is checked, and its days only with the anchor "plus/minus".

#include "forms/options/ShiftRuleText.h"

#include <vector>

namespace zrv {

class TCheckBox;
class TComboBox;
class TPanel;
class TZrSpinEdit;

class TShiftRuleEditor {
public:
    struct TPartEditors {
        TCheckBox* box = nullptr;
        TZrSpinEdit* count = nullptr;
        TComboBox* unit = nullptr;
        TComboBox* anchor = nullptr;
        TZrSpinEdit* days = nullptr;
    };

    // The window's controls; set again whenever they may have changed.
    void SetEditors(TComboBox* conditions, TPanel* rangePanel, TPanel* singlePanel,
        const TPartEditors& single, const TPartEditors& begin, const TPartEditors& end);

    std::vector<TShiftRule>& Rules() { return rules_; }
    const std::vector<TShiftRule>& Rules() const { return rules_; }
    // Whether the user has entered the rule's editors since the rule was loaded.
    bool Editing() const { return editing_; }
    void SetEditing(bool editing) { editing_ = editing; }

    // Shows the rule at `index` (nothing for an index without a rule).
    void Load(int index);
    // Stores the editors into the rule the combo box has chosen.
    void Store();

    // What the editors' handlers do.
    void PartSwitched(const TPartEditors& part);
    void AnchorChanged(const TPartEditors& part);
    void ValueChanged();

    const TPartEditors& Single() const { return single_; }
    const TPartEditors& Begin() const { return begin_; }
    const TPartEditors& End() const { return end_; }

    static TShiftPart Read(const TPartEditors& part);
    static void Show(const TShiftPart& value, const TPartEditors& part);
    static void ApplyEnabling(const TPartEditors& part);
    static void ApplyAnchorRule(const TPartEditors& part);

private:
    TComboBox* conditions_ = nullptr;
    TPanel* rangePanel_ = nullptr;
    TPanel* singlePanel_ = nullptr;
    TPartEditors single_, begin_, end_;
    std::vector<TShiftRule> rules_;
    bool editing_ = false;
    bool loading_ = false;
};

} // namespace zrv
