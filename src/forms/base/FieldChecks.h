#pragma once
// The checks the base form runs on its fields, on the controls themselves: whether a field is
// blank, whether date fields hold real dates, which required field is empty, and the highlight
// of required fields. They read and change controls only; messages are the form's business.

#include "forms/base/ValueChecks.h"
#include "platform/components/Graphics.h"

#include <string>
#include <string_view>

namespace zrv {

class TComponent;
class TControl;
class TSelectPanel;
class TWinControl;
enum class TDateType;

// The colour of a required field: light yellow (red 255, green 255, blue 175).
inline constexpr TColor kRequiredColour = 11534335;

// Whether the component's text is empty. A component without a published "Text" is not blank;
// with a published "EditMask" the text counts as blank when it shows only the mask's literals.
bool IsBlank(TComponent* component);

enum class TDateCheckResult {
    Valid,
    Invalid, // an edit holds a text that is not a date; it has the focus now
    WrongControl, // neither a selection panel nor an edit
};
// Entering: a selection panel takes the date mask, a masked edit the date mask, an empty plain
// edit the blank date text. Leaving: the panel's begin and end edits or the edit itself must be
// blank or hold a date in the format; the first one that does not gets the focus.
TDateCheckResult CheckDateControl(TWinControl* control, bool entering, const TDateFormat& format);

// A date range panel whose begin holds a year and month without a day ("2024/05/  ") means that
// month: the begin becomes its first day and a blank end its last. True when it did so.
bool ExpandMonthRange(TSelectPanel* panel, const TDateFormat& format);

// The selection panel a control belongs to (the control itself when it is one); nullptr when
// it lies in none.
TSelectPanel* PanelOf(TControl* control);

// The date type of a selection panel for the company's date order code.
TDateType DateTypeForKind(int kind);
// Makes a selection panel a date field: date values in the company's format.
void MakeDatePanel(TSelectPanel* panel, const TDateFormat& format);

// The first component of the list that is reported and empty (a selection panel: an empty begin
// or end edit in range mode, no rows in list mode); nullptr when none.
TComponent* FirstEmptyRequired(TComponent* root, std::string_view list);
// Brings an empty required field before the user: the page it lies on becomes the active page,
// and the field (a selection panel: its begin edit in range mode, else its list) gets the focus.
void RevealField(TComponent* component);
// What the user knows a field by: a selection panel's or check box's caption, else the caption
// of the label that focuses it; without the "&" marks. Empty when it has none.
std::string FieldCaption(TComponent* component);
// Gives every listed component that exists the highlight colour (the part of a selection panel
// the entry names). True when at least one listed component exists.
bool HighlightRequired(TComponent* root, std::string_view list, TColor colour = kRequiredColour);

} // namespace zrv
