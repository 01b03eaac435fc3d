/*
 * Keyboard helpers for a module window: tab orders by on-screen position, right anchoring for
 * group boxes that fit their page, and a table of shortcut keys that click controls. TShortcutKeys
 * keeps at most one entry per key and modifier pair; Add registers a control and names the key in
 * its tooltip, and Press is what key handling calls. Only the bits in ssModifiers take part in
 * matching, so Add, Has and Press mask them the same way.
 */
#include "forms/base/KeyboardOrder.h"

#include "platform/components/GroupBox.h"
#include "platform/components/WinControl.h"

#include <algorithm>

namespace zrv {

void OrderTabsByPosition(TWinControl* container)
{
    if (!container)
        return;
    std::vector<TWinControl*> controls;
    // Only windowed controls take part; others keep their place out of the ordering.
    for (int i = 0; i < container->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(container->Controls(i)))
            controls.push_back(w);
    // Two controls share a row when their tops differ by less than half the smaller height (at
    // least 1): heights 25 and 30 give a gap of 12, so tops 100 and 108 sort by Left, while tops
    // 100 and 130 sort by Top. The stable sort keeps the existing order for ties.
    std::stable_sort(controls.begin(), controls.end(), [](TWinControl* a, TWinControl* b) {
        const int rowGap = std::max(1, std::min(a->Height(), b->Height()) / 2);
        if (std::abs(a->Top() - b->Top()) >= rowGap)
            return a->Top() < b->Top();
        return a->Left() < b->Left();
    });
    for (size_t i = 0; i < controls.size(); ++i)
        controls[i]->SetTabOrder(static_cast<int>(i));
}

void GrowWithPage(TWinControl* page)
{
    // A page that has no size yet is done when it is first shown.
    if (!page || page->ClientWidth() <= 0)
        return;
    for (int i = 0; i < page->ControlCount(); ++i) {
        auto* box = dynamic_cast<TGroupBox*>(page->Controls(i));
        // Only unaligned group boxes lying fully inside the client width gain the right anchor;
        // existing anchors are kept by or-ing the bit in.
        if (!box || box->Align() != TAlign::alNone
            || box->Left() + box->Width() > page->ClientWidth())
            continue;
        box->SetAnchors(static_cast<TAnchors>(box->Anchors() | AnchorBit(akRight)));
    }
}

std::string ShortcutText(uint16_t key, TShiftState modifiers)
{
    std::string text;
    if (modifiers & ssCtrl)
        text += "Ctrl+";
    if (modifiers & ssAlt)
        text += "Alt+";
    if (modifiers & ssShift)
        text += "Shift+";
    // Twelve function keys map to F1 to F12, so VK_F1+4 gives "F5"; any other key not named here
    // is written as the character of its code.
    if (key >= VK_F1 && key <= VK_F1 + 11)
        text += "F" + std::to_string(key - VK_F1 + 1);
    else if (key == VK_RETURN)
        text += "Enter";
    else if (key == VK_DELETE)
        text += "Del";
    else if (key == VK_ESCAPE)
        text += "Esc";
    else
        text += static_cast<char>(key);
    return text;
}

void TShortcutKeys::Add(TControl* control, uint16_t key, TShiftState modifiers)
{
    if (!control)
        return;
    modifiers &= ssModifiers;
    // Dropping the earlier entry for the same combination keeps one target per key, so Press never
    // has to choose.
    keys_.erase(std::remove_if(keys_.begin(), keys_.end(),
                    [&](const TEntry& e) { return e.key == key && e.modifiers == modifiers; }),
        keys_.end());
    keys_.push_back({ key, modifiers, TComponentRef<TControl>(control) });
    std::string hint = control->Hint();
    if (hint.empty())
        for (char c : control->Caption())
            if (c != '&')
                hint += c;
    const std::string tag = "(" + ShortcutText(key, modifiers) + ")";
    // The tag is added only when absent, so adding the same key twice does not repeat it: caption
    // "&Save" with F5 gives "Save (F5)".
    if (hint.find(tag) == std::string::npos)
        hint += " " + tag;
    control->SetHint(hint);
    control->SetShowHint(true);
}

bool TShortcutKeys::Has(uint16_t key, TShiftState modifiers) const
{
    modifiers &= ssModifiers;
    return std::any_of(keys_.begin(), keys_.end(),
        [&](const TEntry& e) { return e.key == key && e.modifiers == modifiers; });
}

bool TShortcutKeys::Press(uint16_t key, TShiftState modifiers)
{
    modifiers &= ssModifiers;
    for (const TEntry& e : keys_)
        if (e.key == key && e.modifiers == modifiers) {
            TControl* c = e.control.Get();
            // A target that is gone, hidden or disabled ends the search with false; no other entry
            // is tried.
            if (!c || !c->Visible() || !c->Enabled())
                return false;
            c->Click();
            return true;
        }
    return false;
}

} // namespace zrv
