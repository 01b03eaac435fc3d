// The selection panel's encodings as plain values: the condition value, the date-range value,
// the rows text and the spSaveValue text, written and decoded. No control is built here.

#include "controls/SelectValues.h"
#include "lib/StrFields.h"

#include <gtest/gtest.h>

using namespace zrv;

namespace {

// The expected texts are built from the library's separator constants, so they follow whatever
// bytes those constants hold.
const std::string F = kFieldSep; // between fields
const std::string R = kRowSep; // after rows
const std::string C = kColumnSep; // between columns

// Builds an array Variant; nesting Row calls gives the nested arrays that a list's condition value
// holds, one per row.
Variant Row(std::initializer_list<Variant> values) { return Variant::ArrayOf(values); }

TEST(PanelValues, EveryModeEncodesItsPart)
{
    using S = TSelectStyle;
    struct Case {
        const char* why;
        S style;
        bool choice;
        TListRows rows;
        std::string begin, end;
        Variant value;
        std::string save;
    };
    // The first element of a condition value tells range from list: code4 (the row separator)
    // opens a range value and code5 (kListMark) opens a list value.
    const Variant code4 { R }, code5 { std::string(kListMark) };
    // Range texts are kept as shown, untrimmed, and an empty end still leaves its field separator.
    // A list writes each row as its cells joined by C and ended by R, and ignores the edits. A
    // user choice writes "True" or "False" before only the part it chose.
    const Case cases[] = {
        { "range", S::sp_Range, true, {}, "A", "B", Row({ code4, "A", "B" }),
            "sp_Range" + F + "A" + F + "B" },
        { "range as shown", S::sp_Range, true, {}, " A", "", Row({ code4, " A", "" }),
            "sp_Range" + F + " A" + F },
        { "list", S::sp_Discrete, true, { { "A", "x" }, { "B", "" } }, "q", "r",
            Row({ code5, Row({ "A", "x" }), Row({ "B", "" }) }),
            "sp_Discrete" + F + "A" + C + "x" + R + "B" + C + R },
        { "empty list", S::sp_Discrete, true, {}, "q", "r", Row({ code5 }), "sp_Discrete" + F },
        { "an empty caption without sub-values", S::sp_Discrete, true, { { "" } }, "", "",
            Row({ code5, Row({ "" }) }), "sp_Discrete" + F + R },
        { "choice of range", S::sp_UserChoice, true, { { "X" } }, "1", "9",
            Row({ code4, "1", "9" }), "sp_UserChoice" + F + "True" + F + "1" + F + "9" },
        { "choice of list", S::sp_UserChoice, false, { { "X" } }, "1", "9",
            Row({ code5, Row({ "X" }) }), "sp_UserChoice" + F + "False" + F + "X" + R },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The aggregate order is style, choice, begin, end, rows.
        TPanelValue value { c.style, c.choice, c.begin, c.end, c.rows };
        EXPECT_EQ(ConditionValueOf(value), c.value)
            << ConditionValueOf(value).Debug() << " / " << c.value.Debug();
        EXPECT_EQ(EncodeSaveValue(value), c.save);
    }
}

TEST(PanelValues, ADateFieldRangeIsSavedAsItsDateRule)
{
    // A non-empty rule given by pointer takes the place of the edit texts in the saved text, and
    // an empty rule leaves nothing after the separator.
    TPanelValue range { TSelectStyle::sp_Range, true, "2024/02/10", "", {} };
    const std::string rule = "20240201" + F + "20240229";
    EXPECT_EQ(EncodeSaveValue(range, &rule), "sp_Range" + F + rule);
    const std::string none;
    EXPECT_EQ(EncodeSaveValue(range, &none), "sp_Range" + F);
}

TEST(PanelValues, DateRangeValueIsCompactAndOrdered)
{
    // Strips every '/' and keeps the result only when exactly eight characters remain; otherwise
    // the text is returned unchanged.
    auto compact = [](const std::string& text) {
        std::string digits;
        for (char ch : text)
            if (ch != '/')
                digits += ch;
        return digits.size() == 8 ? digits : text;
    };
    struct Case {
        std::string begin, end, wantBegin, wantEnd;
    };
    // Traced: "abc" stays "abc" and "2000/06/01" becomes "20000601", which sorts first, so the two
    // are exchanged. An empty begin stays where it is.
    const Case cases[] = {
        { "2000/06/30", "2000/06/01", "20000601", "20000630" },
        { "2000/06/01", "2000/06/30", "20000601", "20000630" },
        { "", "2000/06/01", "", "20000601" }, { "abc", "2000/06/01", "20000601", "abc" },
        { "b", "A", "A", "b" }, // without regard to case
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateRangeConditionValue(c.begin, c.end, compact),
            Row({ Variant(R), c.wantBegin, c.wantEnd }))
            << c.begin << " .. " << c.end;
}

TEST(PanelValues, RowsTextReadsBack)
{
    struct Case {
        std::string text;
        bool ok;
        TListRows rows;
    };
    // The rows are filled in beforehand, so a failed parse can be seen to leave them untouched.
    const TListRows keep { { "keep" } };
    // kMaxListColumns minus one column separators make kMaxListColumns empty cells and are
    // accepted; one separator more is rejected. A row holding "\xff" is rejected as well.
    const Case cases[] = {
        { "", true, {} },
        { "A" + R + "B" + C + "x" + R, true, { { "A" }, { "B", "x" } } },
        { R + "A" + R, true, { { "A" } } }, // an empty row is skipped
        { "A" + C + R, true, { { "A", "" } } },
        { "A", false, keep }, // cut short: the last row has no end
        { "A" + R + "\xff" + R, false, keep },
        { std::string(kMaxListColumns - 1, '\001') + R, true,
            { TListRows::value_type(kMaxListColumns) } },
        { std::string(kMaxListColumns, '\001') + R, false, keep },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        TListRows rows = keep;
        EXPECT_EQ(ParseRowsText(c.text, rows), c.ok);
        EXPECT_EQ(rows, c.rows);
    }
    // The round trip covers multi-byte text and an empty last cell.
    const TListRows rows { { "中文", "x", "" }, { "B" } };
    TListRows back;
    ASSERT_TRUE(ParseRowsText(RowsText(rows), back));
    EXPECT_EQ(back, rows);
}

TEST(PanelValues, SavedTextsDecode)
{
    using K = TSavedPanelValue::TKind;
    struct Case {
        const char* why;
        std::string text;
        bool ok;
        K kind;
        bool hasChoice;
        bool choice;
        std::string begin, end;
        TListRows rows;
    };
    // Fields after a range's end are ignored, and "sp_Range" alone gives empty texts. The choice
    // field is trimmed before it is read, and a value other than True or False fails. An unknown
    // style or an empty text still succeeds, with the kind Unknown. HasChoice is set only for
    // sp_UserChoice.
    const Case cases[] = {
        { "range", "sp_Range" + F + "A" + F + "B" + F + "more", true, K::Range, false, true, "A",
            "B", {} },
        { "a range without texts", "sp_Range", true, K::Range, false, true, "", "", {} },
        { "list", "sp_Discrete" + F + "A" + C + "x" + R + R, true, K::List, false, true, "", "",
            { { "A", "x" } } },
        { "an unreadable list", "sp_Discrete" + F + "A", false, K::List, false, true, "", "", {} },
        { "choice of range", "sp_UserChoice" + F + "True" + F + "1" + F + "9", true, K::Range, true,
            true, "1", "9", {} },
        { "choice of list", "sp_UserChoice" + F + " False " + F + "X" + R, true, K::List, true,
            false, "", "", { { "X" } } },
        { "no choice", "sp_UserChoice" + F + "Yes" + F + "1", false, K::Unknown, false, true, "",
            "", {} },
        { "another style", "sp_Other" + F + "A" + F + "B", true, K::Unknown, false, true, "", "",
            {} },
        { "nothing", "", true, K::Unknown, false, true, "", "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TSavedPanelValue saved;
        ASSERT_EQ(DecodeSaveValue(c.text, saved), c.ok);
        // For a text that fails, only the return value is checked.
        if (!c.ok)
            continue;
        EXPECT_EQ(saved.Kind, c.kind);
        EXPECT_EQ(saved.HasChoice, c.hasChoice);
        EXPECT_EQ(saved.UserChoice, c.choice);
        EXPECT_EQ(saved.Begin, c.begin);
        EXPECT_EQ(saved.End, c.end);
        EXPECT_EQ(saved.Rows, c.rows);
    }
    // Every encoded value decodes to what it was.
    for (bool choice : { true, false }) {
        TPanelValue value { TSelectStyle::sp_UserChoice, choice, "b", "e", { { "r", "s" } } };
        TSavedPanelValue saved;
        ASSERT_TRUE(DecodeSaveValue(EncodeSaveValue(value), saved));
        EXPECT_EQ(saved.UserChoice, choice);
        EXPECT_EQ(saved.Begin, choice ? "b" : "");
        EXPECT_EQ(saved.Rows, choice ? TListRows {} : value.Rows);
    }
}

// ShowSavedRangeDates rewrites each of the two date fields of a range in place through the
// callback. For any other style it returns false and leaves the text as it was.
TEST(PanelValues, OnlyARangeShowsItsDates)
{
    auto show = [](const std::string& d) { return d.empty() ? d : "<" + d + ">"; };
    std::string range = "sp_Range" + F + "20240201" + F + "20240229";
    ASSERT_TRUE(ShowSavedRangeDates(range, show));
    EXPECT_EQ(range, "sp_Range" + F + "<20240201>" + F + "<20240229>");
    std::string noRule = "sp_Range" + F;
    ASSERT_TRUE(ShowSavedRangeDates(noRule, show));
    // Both fields are written even when the rule was empty, so a second separator appears.
    EXPECT_EQ(noRule, "sp_Range" + F + F);
    std::string list = "sp_Discrete" + F + "20240201" + R;
    EXPECT_FALSE(ShowSavedRangeDates(list, show));
    EXPECT_EQ(list, "sp_Discrete" + F + "20240201" + R);
}

} // namespace
