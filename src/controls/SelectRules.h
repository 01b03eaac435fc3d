#pragma once
// The rules a selection panel orders by, as plain functions of texts: the range rules that run
// when the panel is left (trimming, then ordering by value type), reading a date in the
// panel's field order, and the order and equality of list rows. The panel applies them to its
// edits and its list; nothing here needs a control.

#include "controls/SelectTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zrv {

// Byte-wise order of two texts as encoded in the system code page (as UTF-8 bytes when either
// text has characters the code page cannot hold): a > b.
bool ByteWiseGreater(const std::string& a, const std::string& b);
// A text read as a whole integer; 0 when it is not one.
int64_t IntegerOrZero(const std::string& text);
// A number rewritten as whole part, ".", fractional part ("12" -> "12.0", "-0.50" -> "-0.50").
std::string FloatOrderText(const std::string& text);
// A date typed in the panel's field order and separator, as yyyymmdd (0 when unreadable). A
// text with one separator lacks the day, which is taken as the first of the month.
int ReadPanelDate(
    const std::string& text, TDateType type, const std::string& sign, const std::string& emptyMask);

// What the leave rules of a range depend on (the panel's properties of the same names).
struct TRangeRules {
    TValueType ValueType = TValueType::vt_String;
    TDateType DateType = TDateType::dt_NoneCare;
    std::string DateSign = "/";
    bool AutoChangeDateSite = true;
    bool UseDiscard = false;
    std::string Discard;
    std::string EditMask;
    // What an empty edit shows under EditMask: such a text is no value.
    std::string EmptyMaskText;
};

struct TRangeTexts {
    std::string Begin, End;
    friend bool operator==(const TRangeTexts&, const TRangeTexts&) = default;
};

// Whether the edit mask keeps the blanks around a value (a mask starting with "!").
bool MaskKeepsBlanks(const std::string& editMask);
// The ordering step on texts already trimmed: floats are rewritten (FloatOrderText), and the
// texts are exchanged when the value type says the begin comes after the end.
TRangeTexts OrderRangeTexts(TRangeTexts range, const TRangeRules& rules);
// Leaving the panel: trimming (unless the mask keeps blanks), then OrderRangeTexts.
TRangeTexts LeaveRange(TRangeTexts range, const TRangeRules& rules);

// List rows. Texts compare in the byte order of the system code page (as ByteWiseGreater);
// rows without regard to case.
int CompareCodePageBytes(const std::string& a, const std::string& b);
int CompareRowTexts(const std::string& a, const std::string& b);
// The order of two rows given by their cells (0 the caption, k sub-value k; a missing cell is
// empty): by the sort column, then the caption, then column 1, each without regard to case;
// where case matters for duplicates, rows equal but for case are then ordered by case, so
// that equal captions end up side by side.
using TRowCells = std::function<std::string(int column)>;
int CompareListRows(const TRowCells& a, const TRowCells& b, int sortColumn, bool descending,
    TCheckDuplicate checkDuplicate);
// Whether two captions are duplicates under the mode (never under cd_None).
bool SameCaption(const std::string& a, const std::string& b, TCheckDuplicate mode);
// The length of a text in bytes of the system code page; characters it cannot hold count as
// in GBK.
size_t CodePageByteLength(const std::string& text);

} // namespace zrv
