#pragma once
// A run request as a person reads it: one line per header item with the item's name, one line
// per condition with its label beside its value, and, for a repeating job, the repeat settings
// and the moving-date rules. Values are shown in the user's terms: a range as "begin ~ end", a
// list as its rows, a choice as its item text, a flag as yes or no, a compact date (of a date
// field) and a date value in the user's date order and separator.
//
// Nothing here touches a control: the window says which conditions are dates and flags, how the
// user writes dates and where the texts of the user's language come from.

#include "lib/ConditionText.h"
#include "platform/Variant.h"

#include <string>
#include <vector>

namespace zrv {

// The lines of a request [header, labels, values (, repeat settings, rule list)]. A section
// begins with its title in brackets; every other line is "name: value".
std::vector<std::string> ReadableRequest(const Variant& request, const TReadableOptions& options);

} // namespace zrv
