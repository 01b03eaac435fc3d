#pragma once
// The window's keyboard: the tab order of a row of buttons as they read, and the shortcut keys of
// buttons, which are also named in the buttons' tooltips so that a user finds them.

#include "platform/components/ComponentRef.h"
#include "platform/components/Control.h"
#include "platform/components/Keys.h"

#include <string>
#include <vector>

namespace zrv {

class TWinControl;

// Gives the windowed controls of `container` tab orders by their place: top to bottom, then left
// to right (controls whose tops differ by less than half a button's height share a row).
void OrderTabsByPosition(TWinControl* container);

// Lets the framed parts of a page (selection panels, group boxes) that fit in it grow to the
// right with it from now on: called when the page is shown, at the size it is laid out for.
void GrowWithPage(TWinControl* page);

// The text of a shortcut, as a tooltip shows it: "F5", "Ctrl+Enter", "Ctrl+S".
std::string ShortcutText(uint16_t key, TShiftState modifiers);

class TShortcutKeys {
public:
    // `control` is clicked by the key; its tooltip names the key after its hint (its caption
    // without "&" marks when it has none). Adding the same key again replaces the old target.
    void Add(TControl* control, uint16_t key, TShiftState modifiers);
    void Clear() { keys_.clear(); }
    // Whether the key belongs to a control.
    bool Has(uint16_t key, TShiftState modifiers) const;
    // Clicks the control of the key when it is visible and enabled; true when it was clicked.
    bool Press(uint16_t key, TShiftState modifiers);

private:
    struct TEntry {
        uint16_t key;
        TShiftState modifiers;
        TComponentRef<TControl> control;
    };
    std::vector<TEntry> keys_;
};

} // namespace zrv
