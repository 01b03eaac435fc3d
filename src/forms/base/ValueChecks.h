#pragma once
// The text rules behind the checks of the base form: date masks and blank date texts in the
// company's date format, reading a typed date as "yyyymmdd", the start date of the date
// quick-pick, the blank text of an edit mask, and the lists of date and required fields.
// Nothing here touches a control.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zrv {

// The company's date format: the order code (1 y/m/d, 2 m/d/y, 3 d/m/y, 4 and 5 y/m/d with the
// local era year in two or three digits) and the separator.
struct TDateFormat {
    int kind = 1;
    std::string separator = "/";
};

// The edit mask of a date field, for example "9999/99/99;1; " (kind 1) or "99/99/9999;1; ".
std::string DateEditMask(const TDateFormat& format);
// The text of an empty date field: the separators among blanks, "    /  /  " for kind 1.
std::string BlankDateText(const TDateFormat& format);

// A date typed in the window's format as "yyyymmdd". Empty for an empty or blank text; the text
// unchanged when it cannot be read (a part that is not a number, or a year that does not make
// eight digits), so that the date check rejects it.
std::string ToCompactDate(std::string_view text, const TDateFormat& format);
// A date typed without its day in a year-first format ("2024/05/  "): the first and last day of
// that month as "yyyymmdd"; nothing for anything else (a whole date, a blank, a day-first
// format, a month that does not exist).
std::optional<std::pair<std::string, std::string>> MonthOfText(
    std::string_view text, const TDateFormat& format);

// Whether the text is acceptable in a date field: blank, or a real date in the format.
bool IsValidDateText(std::string_view text, const TDateFormat& format);
// Where the date quick-pick starts: the date the text holds, else `today` ("yyyymmdd").
std::string QuickPickStart(
    std::string_view text, const TDateFormat& format, std::string_view today);

// What a control with this edit mask holds when nothing has been typed: the literal characters
// among blanks when the mask keeps its literals in the text (its second field is not "0"), else
// empty. Derived from the mask alone; no control is touched.
std::string BlankTextOfMask(std::string_view mask);
// A text counts as blank when, trimmed, it equals the trimmed blank text of its mask.
bool IsBlankText(std::string_view text, std::string_view mask);

// The names of a comma-separated list, trimmed, without empty and repeated names (the first
// occurrence keeps its place; names compare without regard to case).
std::vector<std::string> NameList(std::string_view list);
// Whether `name` is one of the list's names (without regard to case).
bool ListHasName(std::string_view list, std::string_view name);

// One entry of a required-field list "name[;mark[;part]]".
struct TRequiredEntry {
    std::string name;
    std::string mark;
    int part = 0; // selection panels: 1 begin edit, 2 end edit, 3 list, anything else all three
    // An entry marked "N" (any case) or with a number is highlighted but never reported empty.
    bool reported = true;
};
std::vector<TRequiredEntry> ParseRequiredList(std::string_view list);

} // namespace zrv
