#pragma once
// The two encodings of a selection panel's value, as plain functions of its texts and rows:
// the condition value sent to the server inside the condition array, and the spSaveValue text
// that keeps the panel in a condition scheme (fields separated by code 3, rows ended by code 4,
// columns by code 1). The panel builds them from its edits and list; the scheme reader decodes
// a saved text here before anything is applied to the panel.

#include "controls/SelectTypes.h"
#include "platform/Variant.h"

#include <functional>
#include <string>
#include <vector>

namespace zrv {

// The text "parse spSaveValue error" names a selection panel list that cannot be read.
inline constexpr char kParseSaveValueError[] = "parse spSaveValue error";

// The most columns a list row may have; a longer row cannot be added.
constexpr int kMaxListColumns = 64;

// A list row: its caption, then its sub-values.
using TListRow = std::vector<std::string>;
using TListRows = std::vector<TListRow>;

// A panel's value: its style and choice, the range edits and the list rows.
struct TPanelValue {
    TSelectStyle Style = TSelectStyle::sp_Range;
    bool UserChoice = true;
    std::string Begin, End;
    TListRows Rows;

    // sp_Range, or sp_UserChoice with the range chosen; list mode otherwise.
    bool IsRangeMode() const;
};

// Condition values.
//   [code 4, begin, end]: the range as shown, untrimmed.
Variant RangeConditionValue(const std::string& begin, const std::string& end);
//   [code 5, row 1, ..., row N], each row [caption, sub-values...].
Variant ListConditionValue(const TListRows& rows);
//   The one of the two the value's mode gives.
Variant ConditionValueOf(const TPanelValue& value);
//   [code 4, begin, end] with both texts made yyyymmdd by `toCompact` and put in order (when
//   both are given and the begin compares greater without regard to case).
Variant DateRangeConditionValue(const std::string& begin, const std::string& end,
    const std::function<std::string(const std::string&)>& toCompact);

// The rows of a scheme text: each row's columns joined by code 1, each row ended by code 4.
std::string RowsText(const TListRows& rows);
// Reads rows back; empty rows are skipped. False when the text cannot be read (not UTF-8, cut
// short before a row's end, a row wider than kMaxListColumns).
bool ParseRowsText(const std::string& text, TListRows& rows);

// The spSaveValue text. `dateRuleText`, when given, stands for the range of an sp_Range panel
// that is a date field (begin, code 3, end as the scheme's date-rule step made them).
std::string EncodeSaveValue(const TPanelValue& value, const std::string* dateRuleText = nullptr);

// A saved text, decoded. The style a text names is never applied to a panel: a range goes into
// the edits and a list into the list, whatever the panel's style.
struct TSavedPanelValue {
    enum class TKind {
        Unknown, // names no style: the panel stays as it is
        Range,
        List,
    };
    TKind Kind = TKind::Unknown;
    bool HasChoice = false; // sp_UserChoice: UserChoice is to be set
    bool UserChoice = true;
    std::string Begin, End;
    TListRows Rows;
};
// False when the text names a list (or a choice) that cannot be read.
bool DecodeSaveValue(const std::string& text, TSavedPanelValue& saved);
// An sp_Range text with its two dates (yyyymmdd) rewritten by `showDate`; false for any other
// text, which holds no dates.
bool ShowSavedRangeDates(
    std::string& text, const std::function<std::string(const std::string&)>& showDate);

} // namespace zrv
