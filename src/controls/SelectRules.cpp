/*
 * Text rules behind a selection panel: comparing texts in the system code page's byte order,
 * reading integers, floats and dates typed into range edits, putting a range's begin and end in
 * order when the panel is left, and ordering and matching list rows. The anonymous helpers do the
 * parsing and the byte comparison. LeaveRange trims the texts and calls OrderRangeTexts, which
 * chooses a comparison by value type. ByteWiseGreater and the row comparers all go through
 * OrderBytes, so both texts of a pair are always compared in the same encoding.
 */
#include "controls/SelectRules.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace zrv {

namespace {

    // True when no byte has its high bit set; an empty text counts as ASCII.
    bool IsAscii(const std::string& s)
    {
        return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
    }

    // The bytes texts are ordered by: the system code page's, unless that would turn characters
    // of either text into "?" (then the order of UTF-8 bytes, which is the order of characters).
    // ASCII is the same in every code page the system knows.
    std::pair<std::string, std::string> OrderBytes(const std::string& a, const std::string& b)
    {
        // Both texts are returned unchanged here, so the common case skips both encodings.
        if (IsAscii(a) && IsAscii(b))
            return { a, b };
        int cp = SystemCodePage();
        bool lossyA = false, lossyB = false;
        std::string ea = EncodeToCodePage(a, cp, &lossyA);
        std::string eb = EncodeToCodePage(b, cp, &lossyB);
        // If either text would lose characters, both stay UTF-8, so a pair is never compared with
        // one side encoded and the other not.
        if (lossyA || lossyB)
            return { a, b };
        return { ea, eb };
    }

    int CompareBytes(const std::string& a, const std::string& b)
    {
        int r = a.compare(b); // char_traits<char> compares as unsigned bytes
        // Reduces compare's result, whose size is unspecified, to -1, 0 or 1 for the callers.
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }

    // Accepts one optional sign followed by decimal digits filling the whole view, with no blanks.
    // The digits are read as unsigned so the negative limit fits: "-9223372036854775808" gives v =
    // INT64_MAX + 1, which passes the range check only because the text is negative.
    bool ParseInt(std::string_view text, int64_t& out)
    {
        if (text.empty())
            return false;
        size_t i = 0;
        bool negative = false;
        if (text[0] == '+' || text[0] == '-') {
            negative = text[0] == '-';
            i = 1;
        }
        // A lone sign is not a number.
        if (i >= text.size())
            return false;
        uint64_t v = 0;
        // from_chars on an unsigned type takes no sign of its own, so "+-5" fails here.
        auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size())
            return false;
        if (v > static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0))
            return false;
        // Negating in unsigned arithmetic keeps INT64_MIN from overflowing int64.
        out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
        return true;
    }

    // Part of a date: the trimmed text as a number, -1 when it is not one.
    int DatePart(const std::string& text)
    {
        int64_t v = 0;
        // Rejects negatives and values above five digits; ValidDate then narrows the year to
        // 1..9999.
        if (!ParseInt(Trim(text), v) || v < 0 || v > 99999)
            return -1;
        return static_cast<int>(v);
    }

    bool ValidDate(int y, int m, int d)
    {
        if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1)
            return false;
        static const int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        int dim = days[m - 1];
        // Gregorian leap rule: 2024 and 2000 get 29 days, 1900 gets 28.
        if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
            dim = 29;
        return d <= dim;
    }

    // Counts matches without overlap, resuming after each one: "aaa" with "aa" gives 1. An empty
    // separator counts 0, which makes ReadPanelDate reject the text.
    size_t CountOccurrences(const std::string& text, const std::string& sep)
    {
        if (sep.empty())
            return 0;
        size_t n = 0;
        for (size_t p = text.find(sep); p != std::string::npos; p = text.find(sep, p + sep.size()))
            ++n;
        return n;
    }

} // namespace

bool ByteWiseGreater(const std::string& a, const std::string& b)
{
    auto [ea, eb] = OrderBytes(a, b);
    return CompareBytes(ea, eb) > 0;
}

int64_t IntegerOrZero(const std::string& text)
{
    int64_t v = 0;
    // Surrounding blanks are ignored; any other text, including "1.5", gives 0.
    return ParseInt(Trim(text), v) ? v : 0;
}

std::string FloatOrderText(const std::string& text)
{
    std::string t = Trim(text);
    // Only the first dot splits the text; a second dot ends the fraction scan as a non-digit.
    size_t dot = t.find('.');
    std::string whole = dot == std::string::npos ? t : t.substr(0, dot);
    std::string rest = dot == std::string::npos ? std::string() : t.substr(dot + 1);
    // The sign is read from the text because IntegerOrZero("-0") is 0 and would lose it.
    bool negative = !Trim(whole).empty() && Trim(whole)[0] == '-';
    int64_t w = IntegerOrZero(whole);
    // The fractional digits as typed (leading zeros matter: 1.05 is not 1.5), up to the first
    // character that is not a digit.
    std::string fraction;
    for (char c : rest) {
        if (c < '0' || c > '9')
            break;
        fraction += c;
    }
    if (fraction.empty())
        fraction = "0";
    // The sign is kept apart, so that "-0.5" stays below zero.
    uint64_t magnitude = w < 0 ? static_cast<uint64_t>(-(w + 1)) + 1 : static_cast<uint64_t>(w);
    return (negative || w < 0 ? "-" : "") + std::to_string(magnitude) + "." + fraction;
}

int ReadPanelDate(
    const std::string& text, TDateType type, const std::string& sign, const std::string& emptyMask)
{
    std::string t = Trim(text);
    // An empty text, the mask's blank text or an empty separator all read as 0, the same as an
    // unreadable date.
    if (t.empty() || t == Trim(emptyMask) || sign.empty())
        return 0;
    size_t separators = CountOccurrences(t, sign);
    // Example with dt_MMDDYYYY and "/": "05/2024" becomes "05" + "/01" + "/2024" = "05/01/2024";
    // dt_DDMMYYYY puts "01/" in front, and the other types append "/01".
    if (separators == 1) {
        // The day is missing: the first of the month.
        switch (type) {
        case TDateType::dt_MMDDYYYY:
            t = t.substr(0, std::min<size_t>(2, t.size())) + sign + "01"
                + (t.size() > 2 ? t.substr(2) : std::string());
            break;
        case TDateType::dt_DDMMYYYY:
            t = "01" + sign + t;
            break;
        default:
            t = t + sign + "01";
            break;
        }
    } else if (separators != 2)
        return 0;
    std::vector<int> parts;
    size_t start = 0;
    // The first two parts end at a separator and the third takes the rest: "2024/05/07" gives
    // 2024, 5, 7.
    for (int i = 0; i < 3; ++i) {
        size_t p = i < 2 ? t.find(sign, start) : std::string::npos;
        std::string part = p == std::string::npos ? t.substr(std::min(start, t.size()))
                                                  : t.substr(start, p - start);
        parts.push_back(DatePart(part));
        start = p == std::string::npos ? t.size() : p + sign.size();
    }
    if (std::find(parts.begin(), parts.end(), -1) != parts.end())
        return 0;
    int y = 0, m = 0, d = 0;
    switch (type) {
    case TDateType::dt_YYYYMMDD:
        y = parts[0], m = parts[1], d = parts[2];
        break;
    case TDateType::dt_MMDDYYYY:
        m = parts[0], d = parts[1], y = parts[2];
        break;
    case TDateType::dt_DDMMYYYY:
        d = parts[0], m = parts[1], y = parts[2];
        break;
    case TDateType::dt_YYMMDD:
    case TDateType::dt_YYYMMDD:
        // The local era counts its years from 1912.
        y = parts[0] + 1911, m = parts[1], d = parts[2];
        break;
    default:
        return 0;
    }
    // Packed so that integer order is date order. Invalid dates such as February 30 give 0, which
    // sorts before every valid date.
    return ValidDate(y, m, d) ? y * 10000 + m * 100 + d : 0;
}

// --- leaving ---------------------------------------------------------------------------------

bool MaskKeepsBlanks(const std::string& editMask)
{
    return !editMask.empty() && editMask[0] == '!';
}

TRangeTexts OrderRangeTexts(TRangeTexts range, const TRangeRules& rules)
{
    std::string& b = range.Begin;
    std::string& e = range.End;
    // When either side is empty the range is returned as is, without even the float rewrite.
    if (b.empty() || e.empty())
        return range;
    // A blank text must equal the mask text exactly, while a discarded one is compared trimmed and
    // only when UseDiscard is set.
    auto blank = [&rules](const std::string& t) { return t == rules.EmptyMaskText; };
    auto discarded = [&rules](const std::string& t) {
        return rules.UseDiscard && Trim(t) == Trim(rules.Discard);
    };
    bool exchange = false;
    switch (rules.ValueType) {
    case TValueType::vt_String:
    case TValueType::vt_Time:
        if (blank(b) || blank(e) || discarded(b) || discarded(e))
            break;
        exchange = ByteWiseGreater(b, e);
        break;
    case TValueType::vt_Number:
        // Texts that are not whole integers count as 0, so "1.5" against "-2" exchanges and "abc"
        // against "5" does not.
        exchange = IntegerOrZero(b) > IntegerOrZero(e);
        break;
    case TValueType::vt_Date:
        if (!rules.AutoChangeDateSite || blank(b) || blank(e) || discarded(b) || discarded(e))
            break;
        if (rules.DateType == TDateType::dt_NoneCare)
            exchange = ByteWiseGreater(b, e);
        else
            exchange = ReadPanelDate(b, rules.DateType, rules.DateSign, rules.EmptyMaskText)
                > ReadPanelDate(e, rules.DateType, rules.DateSign, rules.EmptyMaskText);
        break;
    case TValueType::vt_Float:
        // The rewritten texts are returned even when nothing is exchanged: a begin of "12" leaves
        // as "12.0".
        b = FloatOrderText(b);
        e = FloatOrderText(e);
        exchange = std::strtod(b.c_str(), nullptr) > std::strtod(e.c_str(), nullptr);
        break;
    case TValueType::vt_OtherMask:
        break;
    }
    if (exchange)
        std::swap(b, e);
    return range;
}

TRangeTexts LeaveRange(TRangeTexts range, const TRangeRules& rules)
{
    // With a "!" mask, blanks stay, so string and time ranges are compared with their blanks.
    if (!MaskKeepsBlanks(rules.EditMask)) {
        range.Begin = Trim(range.Begin);
        range.End = Trim(range.End);
    }
    return OrderRangeTexts(std::move(range), rules);
}

// --- list rows -------------------------------------------------------------------------------

int CompareCodePageBytes(const std::string& a, const std::string& b)
{
    auto [ea, eb] = OrderBytes(a, b);
    return CompareBytes(ea, eb);
}

int CompareRowTexts(const std::string& a, const std::string& b)
{
    auto [ea, eb] = OrderBytes(a, b);
    // Case is ignored: "abc" and "ABC" compare as 0.
    return CompareBytes(UpperCase(ea), UpperCase(eb));
}

int CompareListRows(const TRowCells& a, const TRowCells& b, int sortColumn, bool descending,
    TCheckDuplicate checkDuplicate)
{
    // Ties fall through to the caption, then to column 1. A tie-break is skipped when it is the
    // sort column itself.
    int r = CompareRowTexts(a(sortColumn), b(sortColumn));
    if (r == 0 && sortColumn != 0)
        r = CompareRowTexts(a(0), b(0));
    if (r == 0 && sortColumn != 1)
        r = CompareRowTexts(a(1), b(1));
    // Only cd_CheckCase breaks the last tie by exact bytes, which gives rows differing only in
    // case a fixed order next to each other.
    if (r == 0 && checkDuplicate == TCheckDuplicate::cd_CheckCase)
        r = CompareCodePageBytes(a(sortColumn), b(sortColumn));
    // Negating flips the whole chain, tie-breaks included.
    return descending ? -r : r;
}

bool SameCaption(const std::string& a, const std::string& b, TCheckDuplicate mode)
{
    switch (mode) {
    case TCheckDuplicate::cd_None:
        return false;
    case TCheckDuplicate::cd_CheckCase:
        return a == b;
    case TCheckDuplicate::cd_CaseInsensitive:
        return UpperCase(a) == UpperCase(b);
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

size_t CodePageByteLength(const std::string& text)
{
    if (IsAscii(text))
        return text.size();
    const int cp = SystemCodePage();
    // When the system code page cannot hold the text, its length is taken in cpGB.
    return FitsCodePage(text, cp) ? ByteLength(text, cp) : ByteLength(text, cpGB);
}

} // namespace zrv
