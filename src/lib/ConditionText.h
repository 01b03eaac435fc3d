#pragma once
// Condition values as a person reads them: a range as "begin ~ end", a list as its rows, a
// choice as its item text, a flag as yes or no, a compact date (of a date field) and a date value
// in the user's date order and separator. The request inspector and the notifications of the
// application server both read conditions through this unit, so they say the same thing.
//
// Nothing here touches a control: the caller says which conditions are dates and flags, how the
// user writes dates and where the texts of the user's language come from.

#include "platform/Variant.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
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
    // Written for a reader of a notification rather than for checking a request: a range reads
    // "begin 至 end", a choice is its item text alone, a printing option is the texts filled in,
    // and a condition that restricts nothing (an open range, an empty list or text) reads as
    // nothing, so that it can be left out.
    bool brief = false;
    // A range whose bounds are all compact dates is read as dates, whatever its component: for a
    // reader that does not know the window's date fields.
    bool datesByShape = false;
};

// Reads condition values in the words of the options. The request inspector's reader extends it.
class TConditionReader {
public:
    explicit TConditionReader(const TReadableOptions& options)
        : o_(options)
    {
    }

    std::string Text(const char* key, const char* fallback) const;
    std::string YesNo(bool v) const;
    // A date value; 0 and non-finite values give an empty text.
    std::string Date(double days, bool withTime) const;
    // "yyyymmdd" in the user's order; any other text as it is.
    std::string CompactDate(const std::string& compact) const;
    // A plain (not array) value; `name` is the component that holds it.
    std::string Plain(const Variant& v, const std::string& name) const;
    // A condition value of any form.
    std::string Condition(const Variant& v, const std::string& name) const;
    // An array as "[a, b, ...]", for values of no known form.
    std::string Listing(const Variant& v, const std::string& name) const;

protected:
    const TReadableOptions& o_;

private:
    std::string Bound(const Variant& v, const std::string& name, bool asDate) const;
    std::string Row(const Variant& v, const std::string& name) const;
};

// One condition value as shown beside its label (`name` is the component that holds it).
std::string ReadableCondition(
    const Variant& value, const std::string& name, const TReadableOptions& options);

// [label, value] of every condition of a condition-text array (elements [label, component]) and
// the matching condition array, in order. A brief reading leaves out the conditions that read as
// nothing. Arrays of another shape give what can be read of them, never an error.
std::vector<std::pair<std::string, std::string>> ReadableConditions(
    const Variant& labels, const Variant& values, const TReadableOptions& options);

} // namespace zrv
