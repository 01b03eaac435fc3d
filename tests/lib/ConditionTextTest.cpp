// Condition values read for a notification: ranges with "至", dates by their shape, choices by
// their text, and conditions that restrict nothing left out.

#include "lib/ConditionText.h"

#include <gtest/gtest.h>

namespace zrv::test {
namespace {

    // Builds the three-element array that the cases below expect to read as a range: a fixed
    // leading element, then the begin and end texts, where an empty text leaves that side open.
    Variant Range(const char* begin, const char* end)
    {
        return Variant::ArrayOf(
            { Variant::Wide("\004"), Variant::Wide(begin), Variant::Wide(end) });
    }

    // Builds one labels entry: the label shown for a condition, then the field name, which is used
    // instead when the label is blank.
    Variant Pair(const char* label, const char* name)
    {
        return Variant::ArrayOf({ Variant::Wide(label), Variant::Wide(name) });
    }

    TEST(BriefConditions, ReadAsAPersonWritesThem)
    {
        // One set of options serves every case; with these settings the cases expect yyyymmdd
        // digits as day-month-year joined by the separator, so 20240102 reads 02-01-2024.
        TReadableOptions options;
        options.brief = true;
        options.datesByShape = true;
        options.dateOrder = 3;
        options.dateSeparator = "-";
        // Listed fields are read by their field kind: edPrintDate turns 20240506 into 06-05-2024,
        // and chk09 turns N into the flag text the case expects.
        options.dateFields = { "edPrintDate" };
        options.flagFields = { "chk09" };
        // Each case pairs a value and its field with the expected text. A printing-option array
        // holds a label, an on/off flag and texts. When it is off, the non-empty texts join with "
        // / ". When it is on, the texts come first and the label follows. When it is off with only
        // empty texts, it gives nothing.
        const struct Case {
            const char* name;
            Variant value;
            const char* field;
            const char* shown;
        } cases[] = {
            { "a code range", Range("V0001", "V0009"), "sp01", "V0001 至 V0009" },
            { "a range open at its end", Range("V0001", ""), "sp01", "V0001 至 (不限)" },
            { "an open range says nothing", Range("", ""), "sp01", "" },
            { "a date range by its shape", Range("20240102", "20240630"), "sp06",
                "02-01-2024 至 30-06-2024" },
            { "a date range open at its start", Range("", "20240630"), "sp06",
                "(不限) 至 30-06-2024" },
            { "digits that are no date stay as they are", Range("20241345", "20240630"), "sp01",
                "20241345 至 20240630" },
            { "a list",
                Variant::ArrayOf(
                    { Variant::Wide("\005"), Variant::Wide("01\001原料"), Variant::Wide("02") }),
                "sp03", "01 原料, 02" },
            { "an empty list says nothing", Variant::ArrayOf({ Variant::Wide("\005") }), "sp03",
                "" },
            { "a choice is its text", Variant::ArrayOf({ Variant(1), Variant::Wide("产品大类") }),
                "cbo02", "产品大类" },
            { "a flag", Variant::Wide("N"), "chk09", "否" },
            { "a date field", Variant::Wide("20240506"), "edPrintDate", "06-05-2024" },
            { "an empty text says nothing", Variant::Wide(""), "ed07", "" },
            { "an unassigned value says nothing", Variant(), "ed07", "" },
            { "a printing option that is off: its texts",
                Variant::ArrayOf(
                    { Variant::Wide("每页打印签核"), Variant(false), Variant::Wide("01"),
                        Variant::Wide("制表："), Variant::Wide(""), Variant::Wide("核准：") }),
                "grpSignIn", "01 / 制表： / 核准：" },
            { "a printing option that is on says so",
                Variant::ArrayOf({ Variant::Wide("每页打印页脚"), Variant(true), Variant::Wide(""),
                    Variant::Wide("本报表仅供内部参考") }),
                "grpNote", "本报表仅供内部参考，每页打印页脚" },
            { "a printing option off and empty says nothing",
                Variant::ArrayOf({ Variant::Wide("每页打印签核"), Variant(false), Variant::Wide(""),
                    Variant::Wide("") }),
                "grpSignIn", "" },
        };
        // The case name goes into the failure message. In the digits case, month 13 means 20241345
        // is no date, so both bounds stay as given, even the valid 20240630.
        for (const Case& c : cases)
            EXPECT_EQ(ReadableCondition(c.value, c.field, options), c.shown) << c.name;

        // Without the brief reading the same values read as the request inspector shows them.
        options.brief = false;
        // With both switches off, dates keep their digits, the range joins with a tilde, and a
        // fully open range gives a fixed text instead of nothing.
        options.datesByShape = false;
        EXPECT_EQ(ReadableCondition(Range("20240102", "20240630"), "sp06", options),
            "20240102 ~ 20240630");
        EXPECT_EQ(ReadableCondition(Range("", ""), "sp01", options), "(全部)");
    }

    TEST(BriefConditions, TheListLeavesOutWhatSaysNothingAndNamesWhatHasNoLabel)
    {
        TReadableOptions options;
        options.brief = true;
        // Labels run from index 1 to 4 and values from 1 to 5, as the assignments use them; a
        // value takes the label at its own position.
        Variant labels = Variant::Array(1, 4);
        labels[1] = Pair("选择供应商编号", "sp01");
        // The blank label falls back to the field name, so position 2 reads as ed07.
        labels[2] = Pair("  ", "ed07");
        labels[3] = Pair("选择品号", "sp04");
        // An entry that is no pair is used whole as the label.
        labels[4] = Variant::Wide("no pair");
        Variant values = Variant::Array(1, 5);
        values[1] = Range("V0001", "V0009");
        values[2] = Variant::Wide("USD");
        // An open range says nothing, so position 3 is left out even though sp04 has a label.
        values[3] = Range("", "");
        values[4] = Variant::Wide("x");
        // Position 5 has no label at all and is named by its number.
        values[5] = Variant::Wide("beyond the labels");
        const std::vector<std::pair<std::string, std::string>> expected { { "选择供应商编号",
                                                                              "V0001 至 V0009" },
            { "ed07", "USD" }, { "no pair", "x" }, { "5", "beyond the labels" } };
        EXPECT_EQ(ReadableConditions(labels, values, options), expected);
        // Values that are not an array give an empty result.
        EXPECT_TRUE(ReadableConditions(labels, Variant::Wide("not an array"), options).empty());
    }

} // namespace
} // namespace zrv::test
