/*
 * Works directly on form controls: blank tests, date entry and leave checks, month expansion of
 * range panels, and required-field lookup, reveal and highlight. Selection panels are handled part
 * by part: begin edit, end edit and list. Required fields come from a list parsed by
 * ParseRequiredList and are looked up by name under a root component. FirstEmptyRequired finds a
 * field, and RevealField and FieldCaption act on that result.
 */
#include "forms/base/FieldChecks.h"

#include "controls/SelectPnl.h"
#include "lib/DateTexts.h"
#include "lib/LibRTTI.h"
#include "platform/CodePage.h"
#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/PageControl.h"

#include <vector>

namespace zrv {

bool IsBlank(TComponent* component)
{
    if (!component || !HasProp(component, "Text"))
        return false;
    const std::string text = GetStrPropOf(component, "Text");
    // Without an EditMask an empty mask is passed, so the text alone decides.
    const std::string mask
        = HasProp(component, "EditMask") ? GetStrPropOf(component, "EditMask") : std::string();
    return IsBlankText(text, mask);
}

TDateCheckResult CheckDateControl(TWinControl* control, bool entering, const TDateFormat& format)
{
    auto* panel = dynamic_cast<TSelectPanel*>(control);
    auto* edit = dynamic_cast<TCustomEdit*>(control);
    // Any other control is left untouched, both on entering and on leaving.
    if (!panel && !edit)
        return TDateCheckResult::WrongControl;
    if (entering) {
        const std::string mask = DateEditMask(format);
        if (panel) {
            if (panel->EditMask() != mask)
                panel->SetEditMask(mask);
        } else if (auto* masked = dynamic_cast<TCustomMaskEdit*>(edit)) {
            if (masked->EditMask() != mask)
                masked->SetEditMask(mask);
        } else if (Trim(edit->Text()).empty()) {
            // Only an empty edit is given the pattern; a date already typed stays.
            edit->SetText(BlankDateText(format));
        }
        return TDateCheckResult::Valid;
    }
    // On leaving, a panel checks its begin edit before its end edit, so the begin edit gets the
    // focus when both are wrong.
    std::vector<TCustomEdit*> edits;
    if (panel)
        edits = { panel->edBegin(), panel->edFinal() };
    else
        edits = { edit };
    for (TCustomEdit* e : edits)
        if (e && !IsValidDateText(e->Text(), format)) {
            if (e->CanFocus())
                e->SetFocus();
            return TDateCheckResult::Invalid;
        }
    return TDateCheckResult::Valid;
}

bool ExpandMonthRange(TSelectPanel* panel, const TDateFormat& format)
{
    // A list-mode panel, or a begin that MonthOfText rejects, returns false with the texts
    // unchanged.
    if (!panel || !panel->IsRangeMode())
        return false;
    const auto month = MonthOfText(panel->BeginText(), format);
    if (!month)
        return false;
    // The month's first and last days arrive as compact texts, which are turned into dates and
    // written in the company's order and separator.
    const auto shown = [&format](const std::string& compact) {
        return DateToOrderedStr(format.kind, format.separator, CompactToDate(compact));
    };
    panel->SetBeginText(shown(month->first));
    // An end the user already typed is kept; only an end showing nothing but the mask's literals
    // is filled.
    if (IsBlankText(panel->FinalText(), panel->EditMask()))
        panel->SetFinalText(shown(month->second));
    return true;
}

TSelectPanel* PanelOf(TControl* control)
{
    if (!control)
        return nullptr;
    if (auto* panel = dynamic_cast<TSelectPanel*>(control))
        return panel;
    // Climbing the parents finds the panel for its inner edits and list at any depth.
    for (TWinControl* p = control->Parent(); p; p = p->Parent())
        if (auto* panel = dynamic_cast<TSelectPanel*>(p))
            return panel;
    return nullptr;
}

TDateType DateTypeForKind(int kind)
{
    switch (kind) {
    case 1:
        return TDateType::dt_YYYYMMDD;
    case 2:
        return TDateType::dt_MMDDYYYY;
    case 3:
        return TDateType::dt_DDMMYYYY;
    case 4:
        return TDateType::dt_YYMMDD;
    case 5:
        return TDateType::dt_YYYMMDD;
    default:
        // Any code outside 1 to 5, including 0, gives the type that ignores the format.
        return TDateType::dt_NoneCare;
    }
}

void MakeDatePanel(TSelectPanel* panel, const TDateFormat& format)
{
    if (!panel)
        return;
    panel->SetValueType(TValueType::vt_Date);
    panel->SetDateSign(format.separator);
    panel->SetDateType(DateTypeForKind(format.kind));
}

TComponent* FirstEmptyRequired(TComponent* root, std::string_view list)
{
    if (!root)
        return nullptr;
    // Entries are taken in list order, so the first empty entry in the list wins, not the first on
    // screen.
    for (const TRequiredEntry& entry : ParseRequiredList(list)) {
        TComponent* c = root->FindComponent(entry.name);
        // Names the root does not own, and entries not marked reported, are skipped, so they never
        // block.
        if (!c || !entry.reported)
            continue;
        bool empty = false;
        if (auto* panel = dynamic_cast<TSelectPanel*>(c))
            empty = panel->IsRangeMode() ? IsBlank(panel->edBegin()) || IsBlank(panel->edFinal())
                                         : panel->Items()->Count() == 0;
        else
            empty = IsBlank(c);
        if (empty)
            return c;
    }
    return nullptr;
}

void RevealField(TComponent* component)
{
    auto* control = dynamic_cast<TControl*>(component);
    if (!control)
        return;
    // The walk stops at the nearest tab sheet or at a form, so only the innermost page is made
    // active; an outer page holding that sheet is not switched.
    for (TWinControl* p = control->Parent(); p; p = p->Parent()) {
        if (auto* page = dynamic_cast<TTabSheet*>(p)) {
            if (TPageControl* pages = page->PageControl())
                pages->SetActivePage(page);
            break;
        }
        if (dynamic_cast<TCustomForm*>(p))
            break;
    }
    // A control that is not windowed has no focus target, so only its page is shown.
    TWinControl* target = dynamic_cast<TWinControl*>(control);
    if (auto* panel = dynamic_cast<TSelectPanel*>(control))
        target = panel->IsRangeMode() ? static_cast<TWinControl*>(panel->edBegin())
                                      : static_cast<TWinControl*>(panel->ListBox());
    if (target && target->CanFocus())
        target->SetFocus();
}

std::string FieldCaption(TComponent* component)
{
    if (!component)
        return {};
    std::string caption;
    if (auto* panel = dynamic_cast<TSelectPanel*>(component))
        caption = panel->Caption();
    else if (HasProp(component, "Caption"))
        caption = GetStrPropOf(component, "Caption");
    // Only a component with no caption of its own searches the owner's labels, taking the first
    // whose FocusControl is this component.
    if (caption.empty())
        if (TComponent* owner = component->Owner())
            for (int i = 0; i < owner->ComponentCount(); ++i)
                if (auto* label = dynamic_cast<TLabel*>(owner->Components(i));
                    label && label->FocusControl() == component) {
                    caption = label->Caption();
                    break;
                }
    std::string out;
    // An "&" followed by another character is dropped unless that character is also "&": "Sa&ve"
    // gives "Save" and "A&&B" gives "A&B"; a trailing "&" stays.
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&')
            continue;
        out += caption[i];
    }
    return Trim(out);
}

bool HighlightRequired(TComponent* root, std::string_view list, TColor colour)
{
    if (!root)
        return false;
    bool any = false;
    for (const TRequiredEntry& entry : ParseRequiredList(list)) {
        TComponent* c = root->FindComponent(entry.name);
        if (!c)
            continue;
        // A component counts as found even when it has no Color property to set.
        any = true;
        if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
            // Part 1, 2 or 3 colours only the begin edit, the end edit or the list; part 0 or any
            // part above 3 colours all three.
            if (entry.part == 1 || entry.part == 0 || entry.part > 3)
                panel->edBegin()->SetColor(colour);
            if (entry.part == 2 || entry.part == 0 || entry.part > 3)
                panel->edFinal()->SetColor(colour);
            if (entry.part == 3 || entry.part == 0 || entry.part > 3)
                panel->ListBox()->SetColor(colour);
        } else if (HasProp(c, "Color")) {
            // Other components are coloured through their published Color property; those without
            // one are left as they are.
            SetOrdPropOf(c, "Color", colour);
        }
    }
    return any;
}

} // namespace zrv
