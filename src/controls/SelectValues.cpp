/*
 * Builds and reads the two encodings of a panel value: condition Variants, which hold a marker
 * string in slot 0 followed by the range texts or one array per row, and the spSaveValue text of
 * separated fields. SplitAll and Field do the splitting. RowsText writes rows that ParseRowsText
 * reads back, except empty rows, which are skipped. EncodeSaveValue and DecodeSaveValue use the
 * two for the list fields of sp_Discrete values and unchosen sp_UserChoice values.
 */
#include "controls/SelectValues.h"

#include "lib/StrFields.h"
#include "platform/CodePage.h"

#include <utility>

namespace zrv {

namespace {

    // Splits at every occurrence of a one-character separator, in one pass.
    std::vector<std::string> SplitAll(const std::string& text, char separator)
    {
        // n separators give n+1 parts, and empty parts are kept; an empty text gives a single
        // empty part.
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t p = text.find(separator); p != std::string::npos;
             p = text.find(separator, start)) {
            parts.push_back(text.substr(start, p - start));
            start = p + 1;
        }
        parts.push_back(text.substr(start));
        return parts;
    }

    std::string Field(const std::string& text, int n) { return GetField(text, kFieldSep, n); }

} // namespace

bool TPanelValue::IsRangeMode() const
{
    return Style == TSelectStyle::sp_Range || (Style == TSelectStyle::sp_UserChoice && UserChoice);
}

Variant RangeConditionValue(const std::string& begin, const std::string& end)
{
    return Variant::ArrayOf({ Variant(std::string(kRowSep)), Variant(begin), Variant(end) });
}

Variant ListConditionValue(const TListRows& rows)
{
    Variant value = Variant::Array(0, static_cast<int>(rows.size()));
    value[0] = Variant(std::string(kListMark));
    // Slot 0 holds the list mark and slots 1..N hold the rows, each as its own array of cells.
    for (size_t i = 0; i < rows.size(); ++i) {
        std::vector<Variant> row;
        row.reserve(rows[i].size());
        for (const std::string& cell : rows[i])
            row.emplace_back(cell);
        value[static_cast<int>(i) + 1] = Variant::ArrayOf(row);
    }
    return value;
}

Variant ConditionValueOf(const TPanelValue& value)
{
    return value.IsRangeMode() ? RangeConditionValue(value.Begin, value.End)
                               : ListConditionValue(value.Rows);
}

Variant DateRangeConditionValue(const std::string& begin, const std::string& end,
    const std::function<std::string(const std::string&)>& toCompact)
{
    // Without a converter the texts are used as given.
    std::string b = toCompact ? toCompact(begin) : begin;
    std::string e = toCompact ? toCompact(end) : end;
    // Compact dates compare as texts; a text that was no date keeps its place by the same rule.
    if (!b.empty() && !e.empty() && UpperCase(b).compare(UpperCase(e)) > 0)
        std::swap(b, e);
    return RangeConditionValue(b, e);
}

std::string RowsText(const TListRows& rows)
{
    std::string text;
    for (const TListRow& row : rows) {
        for (size_t k = 0; k < row.size(); ++k) {
            // Columns are separated only between each other and every row ends with kRowSep:
            // [["a","b"],["c"]] gives a, code 1, b, code 4, c, code 4.
            if (k > 0)
                text += kColumnSep;
            text += row[k];
        }
        text += kRowSep;
    }
    return text;
}

bool ParseRowsText(const std::string& text, TListRows& rows)
{
    // Every row is closed by code 4, so a text that does not end with one was cut short.
    if (!IsValidUtf8(text))
        return false;
    if (!text.empty() && text.back() != kRowSep[0])
        return false;
    TListRows parsed;
    // Example: "a" code 4 "b" code 4 splits into "a", "b" and an empty last part, which is
    // dropped. An empty text leaves no rows and reads as true.
    std::vector<std::string> lines = SplitAll(text, kRowSep[0]);
    lines.pop_back(); // what follows the last row's end: nothing
    for (const std::string& line : lines) {
        // Consecutive row ends, or a row holding a single empty cell, give an empty line.
        if (line.empty())
            continue;
        TListRow row = SplitAll(line, kColumnSep[0]);
        if (row.size() > static_cast<size_t>(kMaxListColumns))
            return false;
        parsed.push_back(std::move(row));
    }
    // Rows are assigned only on success, so a failed read leaves the caller's rows as they were.
    rows = std::move(parsed);
    return true;
}

std::string EncodeSaveValue(const TPanelValue& value, const std::string* dateRuleText)
{
    const std::string sep = kFieldSep;
    switch (value.Style) {
    case TSelectStyle::sp_Range:
        // The rule text already holds begin, separator and end, so it replaces both edits.
        if (dateRuleText)
            return "sp_Range" + sep + *dateRuleText;
        return "sp_Range" + sep + value.Begin + sep + value.End;
    case TSelectStyle::sp_Discrete:
        return "sp_Discrete" + sep + RowsText(value.Rows);
    case TSelectStyle::sp_UserChoice:
        if (value.UserChoice)
            return "sp_UserChoice" + sep + "True" + sep + value.Begin + sep + value.End;
        return "sp_UserChoice" + sep + "False" + sep + RowsText(value.Rows);
    }
    return {};
}

bool DecodeSaveValue(const std::string& text, TSavedPanelValue& saved)
{
    using K = TSavedPanelValue::TKind;
    // Reset so that nothing from an earlier decode stays in an Unknown result.
    saved = {};
    const std::string style = Field(text, 1);
    if (style == "sp_Range") {
        saved.Kind = K::Range;
        saved.Begin = Field(text, 2);
        saved.End = Field(text, 3);
        return true;
    }
    if (style == "sp_Discrete") {
        saved.Kind = K::List;
        return ParseRowsText(Field(text, 2), saved.Rows);
    }
    if (style == "sp_UserChoice") {
        // A negative result counts as unreadable, and only the value 1 selects the range.
        const int choice = BooleanEnum().ValueOf(Trim(Field(text, 2)));
        if (choice < 0)
            return false;
        saved.HasChoice = true;
        saved.UserChoice = choice == 1;
        if (saved.UserChoice) {
            saved.Kind = K::Range;
            saved.Begin = Field(text, 3);
            saved.End = Field(text, 4);
            return true;
        }
        saved.Kind = K::List;
        return ParseRowsText(Field(text, 3), saved.Rows);
    }
    return true; // any other text names no style a panel knows
}

bool ShowSavedRangeDates(
    std::string& text, const std::function<std::string(const std::string&)>& showDate)
{
    if (Field(text, 1) != "sp_Range")
        return false;
    const std::string sep = kFieldSep;
    // Only fields 2 and 3 are carried over, with any later fields dropped.
    text = "sp_Range" + sep + showDate(Field(text, 2)) + sep + showDate(Field(text, 3));
    return true;
}

} // namespace zrv
