// The selection panel's rules as plain functions: leaving a range for every value type,
// reading dates in the panel's field order, rewriting numbers, and the order and equality of
// list rows. No control is built here; selectpanel_rules_test.cpp checks that the panel
// applies the rules to its edits and list.

#include "controls/SelectRules.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zrv;

namespace {

struct LeaveCase {
    const char* why;
    TValueType type;
    TDateType dateType;
    std::string begin, end;
    std::string wantBegin, wantEnd;
    bool useDiscard = false;
    std::string discard;
    bool autoChangeDateSite = true;
    std::string editMask = {};
    std::string emptyMaskText = {};
};
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Each row of the table sets the panel's rules on a fresh TRangeRules and calls LeaveRange on the
// two texts. The expectations show that the texts are exchanged only when both hold a value and
// the begin compares above the end under the value type. Otherwise both texts come back unchanged,
// apart from trimming or float rewriting.
TEST(RangeRules, LeavingOrdersTheRangeByItsValueType)
{
    using V = TValueType;
    using D = TDateType;
    // dt_NoneCare serves the rows that are not dates, and also the "dates as text" row, where it
    // makes dates compare as plain strings: "2000/1/5" is above "2000/01/05" because '1' is above
    // '0' at the sixth byte.
    const D none = D::dt_NoneCare;
    // emptyDate is what an edit with dateMask shows when it is blank; the panel test shows
    // SetEditMask deriving exactly this text from the same mask.
    const std::string dateMask = "9999/99/99;1; ", emptyDate = "    /  /  ";
    // Traced examples: "x" against "5" as numbers reads as 0 against 5, so the two stay; "5"
    // against "x" are exchanged. Under the discard "*", "+" against "*" would be exchanged, since
    // '+' is one byte above '*'. With a discard, the trimmed discard text stops the exchange for
    // strings and dates but not for numbers, where "*" reads as 0.
    const LeaveCase cases[] = {
        { "strings in order", V::vt_String, none, "A", "B", "A", "B" },
        { "strings exchanged", V::vt_String, none, "B", "A", "A", "B" },
        { "byte-wise: a is above B", V::vt_String, none, "a", "B", "B", "a" },
        { "trimmed first", V::vt_String, none, "  B ", " A", "A", "B" },
        { "one edit empty", V::vt_String, none, "B", "", "B", "" },
        { "only the end", V::vt_String, none, "", "A", "", "A" },
        { "blanks only are empty", V::vt_String, none, "B", "  ", "B", "" },
        { "times as strings", V::vt_Time, none, "12:00", "09:30", "09:30", "12:00" },
        { "numbers", V::vt_Number, none, "10", "9", "9", "10" },
        { "negative numbers", V::vt_Number, none, "-3", "-10", "-10", "-3" },
        { "not a number reads 0", V::vt_Number, none, "x", "5", "x", "5" },
        { "not a number above", V::vt_Number, none, "5", "x", "x", "5" },
        { "floats", V::vt_Float, none, "10.5", "9.75", "9.75", "10.5" },
        { "floats keep their fraction", V::vt_Float, none, "1.5", "1.05", "1.05", "1.5" },
        { "whole numbers as floats", V::vt_Float, none, "12", "3", "3.0", "12.0" },
        { "negative fractions", V::vt_Float, none, "-0.25", "-0.5", "-0.5", "-0.25" },
        { "other masks never", V::vt_OtherMask, none, "B", "A", "B", "A" },
        { "dates as text", V::vt_Date, none, "2000/1/5", "2000/01/05", "2000/01/05", "2000/1/5" },
        { "dates in order", V::vt_Date, D::dt_YYYYMMDD, "2000/01/05", "2000/02/01", "2000/01/05",
            "2000/02/01" },
        { "one separator: the first of the month", V::vt_Date, D::dt_YYYYMMDD, "2000/03/15",
            "2000/03", "2000/03", "2000/03/15" },
        { "an impossible end reads as 0", V::vt_Date, D::dt_YYYYMMDD, "2000/01/05", "2000/13/01",
            "2000/13/01", "2000/01/05" },
        { "local era years", V::vt_Date, D::dt_YYMMDD, "89/06/19", "89/06/18", "89/06/18",
            "89/06/19" },
        { "local era, three digits", V::vt_Date, D::dt_YYYMMDD, "113/03/05", "112/12/31",
            "112/12/31", "113/03/05" },
        { "month first", V::vt_Date, D::dt_MMDDYYYY, "02/2025", "01/15/2025", "01/15/2025",
            "02/2025" },
        { "day first", V::vt_Date, D::dt_DDMMYYYY, "15/03/2024", "03/2024", "03/2024",
            "15/03/2024" },
        { "dates not moved", V::vt_Date, D::dt_YYYYMMDD, "2001/01/01", "2000/01/01", "2001/01/01",
            "2000/01/01", false, "", false },
        { "discarded string", V::vt_String, none, "*", "A", "*", "A", true, "*" },
        { "discarded date", V::vt_Date, D::dt_YYYYMMDD, "2001/01/01", "*", "2001/01/01", "*", true,
            "*" },
        { "discard compared trimmed", V::vt_String, none, "B", "*", "B", "*", true, " * " },
        { "discard off", V::vt_String, none, "+", "*", "*", "+", false, "*" },
        { "discard does not stop numbers", V::vt_Number, none, "9", "*", "*", "9", true, "*" },
        { "a mask with ! keeps blanks", V::vt_String, none, " B ", "A", " B ", "A", false, "", true,
            "!;0;_" },
        { "other masks trim", V::vt_String, none, " B ", "A", "A", "B", false, "", true, ";0;_" },
        { "an empty-mask begin is no value", V::vt_String, none, emptyDate, "2000/01/01", emptyDate,
            "2000/01/01", false, "", true, "!" + dateMask, emptyDate },
        { "nor is an empty-mask end", V::vt_Date, D::dt_YYYYMMDD, "2000/01/01", emptyDate,
            "2000/01/01", emptyDate, false, "", true, "!" + dateMask, emptyDate },
    };
    // A new rules object is built for each row, so no setting from an earlier row carries into the
    // next.
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.why);
        TRangeRules rules;
        rules.ValueType = c.type;
        rules.DateType = c.dateType;
        rules.UseDiscard = c.useDiscard;
        rules.Discard = c.discard;
        rules.AutoChangeDateSite = c.autoChangeDateSite;
        rules.EditMask = c.editMask;
        rules.EmptyMaskText = c.emptyMaskText;
        // LeaveRange takes the begin and end texts together with the rules and returns both texts
        // as they end up, possibly trimmed, rewritten or exchanged.
        const TRangeTexts left = LeaveRange({ c.begin, c.end }, rules);
        EXPECT_EQ(left.Begin, c.wantBegin);
        EXPECT_EQ(left.End, c.wantEnd);
    }
}

TEST(RangeRules, ByteOrderIsThatOfTheSystemCodePage)
{
    // In GBK "啊" (B0A1) comes before "中" (D6D0); their UTF-8 bytes order them the other way.
    OverrideSystemCodePage(936);
    // With default-constructed rules the pair is exchanged, so the default compares the texts
    // byte-wise in the overridden code page.
    EXPECT_EQ(LeaveRange({ "中", "啊" }, {}), (TRangeTexts { "啊", "中" }));
    EXPECT_TRUE(ByteWiseGreater("中", "啊"));
    // A character the code page cannot hold: the order of the characters.
    EXPECT_TRUE(ByteWiseGreater("中", "ä"));
    // The remaining checks run with the override set to 0. In plain ASCII, 'a' (0x61) is above 'B'
    // (0x42), and the comparison is strict: a text is not greater than itself.
    OverrideSystemCodePage(0);
    EXPECT_TRUE(ByteWiseGreater("a", "B"));
    EXPECT_FALSE(ByteWiseGreater("B", "a"));
    EXPECT_FALSE(ByteWiseGreater("A", "A"));
}

// ReadPanelDate reads the parts in the order the date type gives and returns the date as a
// yyyymmdd integer, or 0 when no valid date can be made.
TEST(PanelDate, ReadsTheFieldOrderAndTheSeparator)
{
    using D = TDateType;
    struct Case {
        std::string text;
        D type;
        std::string sign;
        int want;
    };
    // Traced: the local era years add 1911, so 89 gives 2000 and 113 gives 2024. A missing day
    // reads as the 1st. Blanks around the parts are ignored. An impossible day or month, a
    // non-digit part, four parts, no separator, a year of 0, dt_NoneCare or an empty separator all
    // give 0.
    const Case cases[] = {
        { "2000/03/05", D::dt_YYYYMMDD, "/", 20000305 },
        { "2000/03", D::dt_YYYYMMDD, "/", 20000301 },
        { " 2000/ 3/ 5 ", D::dt_YYYYMMDD, "/", 20000305 },
        { "89/06/19", D::dt_YYMMDD, "/", 20000619 },
        { "113/03/05", D::dt_YYYMMDD, "/", 20240305 },
        { "113/03", D::dt_YYYMMDD, "/", 20240301 },
        { "12/31/2024", D::dt_MMDDYYYY, "/", 20241231 },
        { "03/2000", D::dt_MMDDYYYY, "/", 20000301 },
        { "31/12/2024", D::dt_DDMMYYYY, "/", 20241231 },
        { "03/2000", D::dt_DDMMYYYY, "/", 20000301 },
        { "2024-02-29", D::dt_YYYYMMDD, "-", 20240229 },
        { "2023-02-29", D::dt_YYYYMMDD, "-", 0 },
        { "2000/13/01", D::dt_YYYYMMDD, "/", 0 },
        { "2000/x/01", D::dt_YYYYMMDD, "/", 0 },
        { "2000/01/01/01", D::dt_YYYYMMDD, "/", 0 },
        { "20000101", D::dt_YYYYMMDD, "/", 0 },
        { "", D::dt_YYYYMMDD, "/", 0 },
        { "0/01/01", D::dt_YYYYMMDD, "/", 0 },
        { "2000/01/01", D::dt_NoneCare, "/", 0 },
        { "2000/01/01", D::dt_YYYYMMDD, "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The fourth argument is left empty, so no text counts as the empty mask.
        EXPECT_EQ(ReadPanelDate(c.text, c.type, c.sign, ""), c.want);
    }
    // A text equal to the empty-mask text passed in reads as no date.
    EXPECT_EQ(ReadPanelDate("    /  /  ", D::dt_YYYYMMDD, "/", "    /  /  "), 0);
}

TEST(PanelNumbers, FloatsAreRewrittenAsWholePartPointFraction)
{
    // FloatOrderText keeps the sign and the fraction digits as written. A missing fraction becomes
    // ".0", a whole part that is not a number becomes 0, and text after the fraction digits is
    // dropped.
    const std::pair<std::string, std::string> cases[] = {
        { "12", "12.0" },
        { "12.5", "12.5" },
        { "1.05", "1.05" },
        { "-0.5", "-0.5" },
        { "-3.25", "-3.25" },
        { "x.5", "0.5" },
        { "7.", "7.0" },
        { "7.5kg", "7.5" },
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(FloatOrderText(text), want) << text;
    // Blanks around the number are ignored, but trailing non-digits or a value that overflows give
    // 0.
    EXPECT_EQ(IntegerOrZero(" 42 "), 42);
    EXPECT_EQ(IntegerOrZero("4x"), 0);
    EXPECT_EQ(IntegerOrZero("99999999999999999999"), 0);
}

TEST(ListRules, RowsCompareByTheSortColumnThenCaptionThenColumnOne)
{
    using CD = TCheckDuplicate;
    using Row = std::vector<std::string>;
    // Turns a row into a lookup by column index. Index 0 is the caption, and any index past the
    // row's end gives an empty cell, which is why a one-cell row equals a row whose second cell is
    // "".
    auto cells = [](const Row& row) {
        return [row](int c) {
            return c >= 0 && static_cast<size_t>(c) < row.size() ? row[static_cast<size_t>(c)]
                                                                 : std::string();
        };
    };
    struct Case {
        const char* why;
        Row a, b;
        int column;
        bool descending;
        CD mode;
        int want; // sign
    };
    // Traced "then on column 1": the sort cells in column 2 are both "x", and the captions "a" and
    // "A" are equal without regard to case. Column 1 then decides: "2" is above "1", so the result
    // is positive. Under cd_CheckCase, "abc" is above "ABC" because lowercase bytes are higher.
    const Case cases[] = {
        { "by caption, without regard to case", { "b" }, { "C" }, 0, false, CD::cd_None, -1 },
        { "descending", { "b" }, { "C" }, 0, true, CD::cd_None, 1 },
        { "by column 1", { "a", "2" }, { "b", "1" }, 1, false, CD::cd_None, 1 },
        { "equal sort cells fall back on the caption", { "d", "1" }, { "C", "1" }, 1, false,
            CD::cd_None, 1 },
        { "then on column 1", { "a", "2", "x" }, { "A", "1", "x" }, 2, false, CD::cd_None, 1 },
        { "a missing cell is empty", { "a" }, { "a", "" }, 1, false, CD::cd_None, 0 },
        { "equal but for case", { "abc" }, { "ABC" }, 0, false, CD::cd_None, 0 },
        { "case orders them where it matters", { "abc" }, { "ABC" }, 0, false, CD::cd_CheckCase,
            1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int r = CompareListRows(cells(c.a), cells(c.b), c.column, c.descending, c.mode);
        // Reduces any result to -1, 0 or 1, so only the sign is compared.
        EXPECT_EQ((r > 0) - (r < 0), c.want);
    }
}

TEST(ListRules, DuplicatesAndColumnWidthsInBytes)
{
    using CD = TCheckDuplicate;
    // Under cd_None not even identical captions count as the same, so nothing is ever a duplicate.
    EXPECT_FALSE(SameCaption("A", "A", CD::cd_None));
    EXPECT_TRUE(SameCaption("A", "A", CD::cd_CheckCase));
    EXPECT_FALSE(SameCaption("abc", "ABC", CD::cd_CheckCase));
    EXPECT_TRUE(SameCaption("abc", "ABC", CD::cd_CaseInsensitive));

    OverrideSystemCodePage(936);
    // ASCII takes one byte per character in code page 936, and the Chinese characters here take
    // two each.
    EXPECT_EQ(CodePageByteLength("Data1"), 5u);
    EXPECT_EQ(CodePageByteLength("中文中文"), 8u) << "four characters, eight bytes";
    OverrideSystemCodePage(0);
}

} // namespace
