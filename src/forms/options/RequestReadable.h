#pragma once
// A run request as a person reads it: one line per header item with the item's name, one line
// per condition with its label beside its value, and, for a repeating job, the repeat settings
// and the moving-date rules. Values are shown in the user's terms: a range as "begin ~ end", a
// list as its rows, a choice as its item text, a flag as yes or no, a compact date (of a date
// field) and a date value in the user's date order and separator.
//
// Nothing here touches a control: the window says which conditions are dates and flags, how the
// user writes dates and where the texts of the user's language come from.

#include "platform/Variant.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zrv {

struct TReadableOptions {
    int dateOrder = 1; // the date order code of lib/DateTexts.h
    std::string dateSeparator = "/";
    std::set<std::string> dateFields; // components whose texts are compact dates
    std::set<std::string> flagFields; // components whose "Y"/"N" say checked or not
    // The text for a key in the user's language; the fallback (the simplified-Chinese text) when
    // none is given.
    std::function<std::string(const std::string& key, const std::string& fallback)> text;
};

// The lines of a request [header, labels, values (, repeat settings, rule list)]. A section
// begins with its title in brackets; every other line is "name: value".
std::vector<std::string> ReadableRequest(const Variant& request, const TReadableOptions& options);

// One condition value as shown beside its label (`name` is the component that holds it).
std::string ReadableCondition(
    const Variant& value, const std::string& name, const TReadableOptions& options);

} // namespace zrv
