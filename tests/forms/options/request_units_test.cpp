// The request's JSON form and its readable lines, from hand-made requests.

#include "forms/options/RequestJson.h"
#include "forms/options/RequestReadable.h"
#include "lib/DateTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zrv::test {
namespace {

    // Each case pairs one request value with the exact JSON text expected for it. A null, a plain
    // integer, a double and a wide text stay bare. Other kinds are wrapped in an object keyed by
    // their kind, so reading the JSON back cannot confuse them: bytes, smallint, byte, int64,
    // single, currency and date. A double keeps a ".0" when it is whole. NaN and infinities become
    // quoted words because JSON has no number for them.
    TEST(RequestJson, EveryKindKeepsItsIdentity)
    {
        const struct Case {
            const char* name;
            Variant value;
            const char* json;
        } cases[] = {
            { "empty", Variant(), R"({"empty": true})" },
            { "null", Variant::Null(), "null" },
            { "booleans", Variant::ArrayOf({ Variant(true), Variant(false) }),
                R"({"bounds": [[0, 1]], "items": [true, false]})" },
            { "integer", Variant(-12), "-12" },
            { "smallint", Variant::OfType(varSmallint, 7), R"({"smallint": 7})" },
            { "byte", Variant::OfType(varByte, 255), R"({"byte": 255})" },
            { "int64", Variant(int64_t { 1 } << 40), R"({"int64": 1099511627776})" },
            { "a whole double is no integer", Variant(2.0), "2.0" },
            { "double, shortest text", Variant(0.1), "0.1" },
            { "large double", Variant(1e300), "1e+300" },
            { "not a number", Variant(std::numeric_limits<double>::quiet_NaN()),
                R"({"double": "NaN"})" },
            { "minus infinity", Variant(-std::numeric_limits<double>::infinity()),
                R"({"double": "-Infinity"})" },
            { "single", Variant::Single(1.5f), R"({"single": 1.5})" },
            { "currency", Variant(Currency { 123400 }), R"({"currency": "12.3400"})" },
            { "negative currency", Variant(Currency { -5 }), R"({"currency": "-0.0005"})" },
            { "smallest currency", Variant(Currency { std::numeric_limits<int64_t>::min() }),
                R"({"currency": "-922337203685477.5808"})" },
            { "date and time",
                Variant::FromDate(EncodeDate(2024, 5, 6) + (13 * 3600 + 45 * 60) / 86400.0),
                R"({"date": "2024-05-06T13:45:00.000", "days": 45418.572916666664})" },
            { "date before day 0", Variant::FromDate(-1.25),
                R"({"date": "1899-12-29T06:00:00.000", "days": -1.25})" },
            { "wide text with quotes, controls and Chinese", Variant::Wide("说\"明\"\\\n\003后台"),
                R"("说\"明\"\\\n\u0003后台")" },
            { "byte text", Variant("選擇"), R"({"bytes": "選擇"})" },
            { "byte text that is not UTF-8", Variant(std::string("a\xff")),
                R"({"bytes": "a\u00FF"})" },
            { "wide text beyond the basic plane and a lone surrogate",
                Variant(std::u16string { u'x', 0xD83D, 0xDE00, 0xDC00 }),
                "\"x\xF0\x9F\x98\x80\\uDC00\"" },
            { "empty wide text", Variant::Wide(""), "\"\"" },
        };
        // Worked numbers behind the cases. 1 << 40 is 1099511627776. Currency is an integer scaled
        // by 10000: 123400 is 12.3400, -5 is -0.0005, and the int64 minimum keeps every digit,
        // which a double could not hold exactly. For the date, 13 h 45 min is 49500 s, and 49500 /
        // 86400 = 0.5729166…, which is added to day 45418. For -1.25, the whole part counts one
        // day back from 1899-12-30 and the fraction .25 is 06:00. The pair D83D DE00 becomes four
        // UTF-8 bytes, while the lone DC00 stays escaped.
        for (const Case& c : cases)
            EXPECT_EQ(RequestToJson(c.value), c.json) << c.name;
    }

    TEST(RequestJson, ArraysKeepTheirBoundsAndShape)
    {
        // The bounds 1..3 appear as [[1, 3]]. Because of that, this array never matches the
        // zero-based ArrayOf of the same three items (checked below).
        Variant oneBased = Variant::Array(1, 3);
        oneBased[1] = Variant::Wide("KVSR58");
        oneBased[2] = Variant(14);
        // An empty byte text still gets its kind wrapper, {"bytes": ""}.
        oneBased[3] = Variant("");
        // The first dimension runs -1..0 and the second runs 2..3. At(row, column) addresses them,
        // and the JSON prints one indented line per first index.
        Variant grid = Variant::Array2(-1, 0, 2, 3);
        grid.At(-1, 2) = Variant(1);
        grid.At(-1, 3) = Variant::Wide("a");
        grid.At(0, 2) = Variant::Null();
        grid.At(0, 3) = Variant(true);
        // Holding an array, even an empty one, makes the outer items go on separate lines.
        // ArrayOf({}) gets the bounds [0, -1], with the upper bound below the lower one, in the
        // same way that Array(5, 4) is empty.
        Variant nested = Variant::ArrayOf({ Variant::Wide("\004"), Variant::ArrayOf({}) });
        const struct Case {
            const char* name;
            Variant value;
            const char* json;
        } cases[] = {
            { "bounds from 1", oneBased,
                R"({"bounds": [[1, 3]], "items": ["KVSR58", 14, {"bytes": ""}]})" },
            { "empty array", Variant::Array(5, 4), R"({"bounds": [[5, 4]], "items": []})" },
            { "two dimensions, a row per first index", grid,
                "{\"bounds\": [[-1, 0], [2, 3]], \"items\": [\n  [1, \"a\"],\n  [null, true]\n]}" },
            { "nested arrays break lines", nested,
                "{\"bounds\": [[0, 1]], \"items\": [\n  \"\\u0004\",\n  {\"bounds\": [[0, -1]], "
                "\"items\": []}\n]}" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(RequestToJson(c.value), c.json) << c.name;
        // Requests that differ only in a kind or a bound differ in JSON.
        Variant zeroBased = Variant::ArrayOf({ Variant::Wide("KVSR58"), Variant(14), Variant("") });
        EXPECT_NE(RequestToJson(zeroBased), RequestToJson(oneBased));
        EXPECT_NE(RequestToJson(Variant::Wide("x")), RequestToJson(Variant("x")));
        // Currency 10000 is 1.0000, numerically equal to the double 1.0.
        EXPECT_NE(RequestToJson(Variant(Currency { 10000 })), RequestToJson(Variant(1.0)));
    }

    // A request as the module's window sends it: header, labels, values.
    Variant Pair(const char* label, const char* name)
    {
        // A label entry is a zero-based pair of the caption shown to the user and the field name.
        // The name is what dateFields and flagFields are matched against.
        return Variant::ArrayOf({ Variant::Wide(label), Variant::Wide(name) });
    }

    // Every test here reads the request with these options unless it changes them itself.
    struct Readable : ::testing::Test {
        TReadableOptions options;
        void SetUp() override
        {
            // With these options, dates print day first with "-", for example 20000601 as
            // 01-06-2000. Only sp06 and edPrintDate are read as dates, and only chk09 is read as a
            // Y/N flag.
            options.dateOrder = 3;
            options.dateSeparator = "-";
            options.dateFields = { "sp06", "edPrintDate" };
            options.flagFields = { "chk09" };
        }
        // rfind at position 0 is a prefix test for "label: ", and the text after it is returned. A
        // missing line yields a text that no expectation equals, so the failure names the label.
        std::string Line(const std::vector<std::string>& lines, const std::string& label)
        {
            for (const std::string& l : lines)
                if (l.rfind(label + ": ", 0) == 0)
                    return l.substr(label.size() + 2);
            return "(no line " + label + ")";
        }
    };

    TEST_F(Readable, ConditionsShowTheirLabelsBesideTheirValues)
    {
        // The header is one-based with 14 slots. The loop fills slots 1 to 9 with texts; slots 2,
        // 3 and 7 are then overwritten with numbers and a date, and slots 10 to 14 are set one by
        // one.
        Variant header = Variant::Array(1, 14);
        const char* texts[] = { "KVSR58", "", "", "DEMO", "DS", "DEMO", "", "KVSR58S.Class1", "R" };
        for (int i = 1; i <= 9; ++i)
            header[i] = Variant::Wide(texts[i - 1]);
        header[2] = Variant(14);
        header[3] = Variant(7);
        // 0.375 of a day is 9 h, shown as 建立时间 08-05-2024 09:00:00. Slot 11's 0.5 likewise shows
        // as 12:00:00.
        header[7] = Variant::FromDate(EncodeDate(2024, 5, 8) + 0.375);
        header[10] = Variant(2);
        header[11] = Variant::FromDate(EncodeDate(2024, 5, 9) + 0.5);
        header[12] = Variant::Wide("");
        header[13] = Variant(3);
        header[14] = Variant::Wide("");
        // labels and values are parallel one-based arrays: values[i] belongs to the field named in
        // labels[i].
        Variant labels = Variant::Array(1, 7);
        Variant values = Variant::Array(1, 7);
        labels[1] = Pair("选择供应商编号", "sp01");
        // A value opening with \004 reads as a range of its next two texts. An empty bound shows
        // as (不限), and when both bounds are empty it shows as (全部).
        values[1]
            = Variant::ArrayOf({ Variant::Wide("\004"), Variant::Wide("S001"), Variant::Wide("") });
        labels[2] = Pair("类别", "sp03");
        // A value opening with \005 reads as a list of its later items. The \001 inside an item
        // shows as a space, giving "01 原料, 02".
        values[2] = Variant::ArrayOf(
            { Variant::Wide("\005"), Variant::Wide("01\001原料"), Variant::Wide("02") });
        labels[3] = Pair("选择进/退打印", "cbo05");
        // A number paired with a text reads as the text followed by the number in brackets.
        values[3] = Variant::ArrayOf({ Variant(3), Variant::Wide("全部") });
        labels[4] = Pair("供应商不同自动分页", "chk09");
        values[4] = Variant::Wide("Y");
        labels[5] = Pair("选择收/退日期", "sp06");
        values[5] = Variant::ArrayOf(
            { Variant::Wide("\004"), Variant::Wide("20000601"), Variant::Wide("20000630") });
        labels[6] = Pair("签核", "grpSignIn");
        // The first text and the boolean print together as "每页打印签核 否". The remaining texts follow,
        // joined by "; " with the empty ones kept.
        values[6] = Variant::ArrayOf({ Variant::Wide("每页打印签核"), Variant(false),
            Variant::Wide("S1"), Variant::Wide("甲"), Variant::Wide(""), Variant::Wide("") });
        labels[7] = Pair("制表日期", "edPrintDate");
        values[7] = Variant::Wide("20240506");
        const Variant request = Variant::ArrayOf({ header, labels, values });

        // The lines open with the section header, then give one "label: value" line per header
        // item and condition.
        const auto lines = ReadableRequest(request, options);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "[环境设置]");
        EXPECT_EQ(Line(lines, "程序代号"), "KVSR58");
        EXPECT_EQ(Line(lines, "建立时间"), "08-05-2024 09:00:00");
        EXPECT_EQ(Line(lines, "生成方式"), "在下列时间生成信息");
        EXPECT_EQ(Line(lines, "生成时间"), "09-05-2024 12:00:00");
        EXPECT_EQ(Line(lines, "通知对象"), "(无)");
        EXPECT_EQ(Line(lines, "报表输出"), "生成报表, 可供网页浏览");
        EXPECT_EQ(Line(lines, "选择供应商编号"), "S001 ~ (不限)");
        EXPECT_EQ(Line(lines, "类别"), "01 原料, 02");
        EXPECT_EQ(Line(lines, "选择进/退打印"), "全部 (3)");
        EXPECT_EQ(Line(lines, "供应商不同自动分页"), "是");
        EXPECT_EQ(Line(lines, "选择收/退日期"), "01-06-2000 ~ 30-06-2000");
        EXPECT_EQ(Line(lines, "签核"), "每页打印签核 否; S1; 甲; ; ");
        EXPECT_EQ(Line(lines, "制表日期"), "06-05-2024");
        // A request of only three parts has no periodic section.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "[周期性设置]"), 0);
        EXPECT_EQ(Line(lines, "作业类型"), "报表");

        // A repeating job says so in words, and is produced on its schedule, not "at a time".
        header[9] = Variant::Wide("r");
        // Changing slot 9 from "R" to "r" changes both the job type and the generation mode, even
        // though slot 10 still holds 2.
        const auto repeating
            = ReadableRequest(Variant::ArrayOf({ header, labels, values }), options);
        EXPECT_EQ(Line(repeating, "作业类型"), "周期性报表");
        EXPECT_EQ(Line(repeating, "生成方式"), "按周期生成信息");
    }

    TEST_F(Readable, ValuesThatAreNotWhatTheirFieldSuggestStayAsTheyAre)
    {
        // A value is translated only when both its field and its shape fit. "20241345" has month
        // 13 and is left as typed. The unknown field "x" still turns a boolean into 是, while a
        // plain array falls back to a bracketed listing.
        const struct Case {
            const char* name;
            Variant value;
            const char* field;
            const char* shown;
        } cases[] = {
            { "a flag field holding another text", Variant::Wide("X"), "chk09", "X" },
            { "a flag text outside a flag field", Variant::Wide("Y"), "ed07", "Y" },
            { "a date field with no date", Variant::Wide(""), "edPrintDate", "" },
            { "a date field with a wrong date", Variant::Wide("20241345"), "sp06", "20241345" },
            { "an empty list", Variant::ArrayOf({ Variant::Wide("\005") }), "sp03", "(无)" },
            { "an open range",
                Variant::ArrayOf({ Variant::Wide("\004"), Variant::Wide(""), Variant::Wide("") }),
                "sp01", "(全部)" },
            { "a boolean", Variant(true), "x", "是" },
            { "something else", Variant::ArrayOf({ Variant(1), Variant(2), Variant(3) }), "x",
                "[1, 2, 3]" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(ReadableCondition(c.value, c.field, options), c.shown) << c.name;
    }

    TEST_F(Readable, ARepeatingJobShowsItsScheduleAndRules)
    {
        // The header can be the empty Array(1, 0) because the schedule lines read only the parts
        // at indexes 3 and 4.
        Variant labels = Variant::Array(1, 2);
        labels[1] = Pair("选择收/退日期", "sp06");
        labels[2] = Pair("单据日期", "ed02");
        Variant values = Variant::Array(1, 2);
        values[1] = Variant::ArrayOf(
            { Variant::Wide("\004"), Variant::Wide("20240501"), Variant::Wide("20240531") });
        values[2] = Variant::Wide("20240519");
        // This settings part reads as run time 08:30, a cycle of every 2 weeks on Monday, a start
        // of 08-05-2024 and an end by the date 20241231.
        const Variant settings = Variant::ArrayOf({ Variant::Wide("Y"), Variant::Wide("08:30"),
            Variant::ArrayOf({ Variant(1), Variant::ArrayOf({ Variant::Wide("2"), Variant(1) }) }),
            Variant::ArrayOf(
                { Variant::Wide("20240508"), Variant(2), Variant::Wide("20241231") }) });
        // The rules part opens with the number of rules, then holds one \003-separated text per
        // rule.
        const Variant rules = Variant::ArrayOf({ Variant(2),
            Variant::Wide("0\003sp06\003Y\0030\0031\0031\0030\003Y\0030\0031\0032\0030\003D\0031"),
            Variant::Wide("1\003ed02\003Y\0030\0030\0030\003-1\003D\0032") });
        const Variant request
            = Variant::ArrayOf({ Variant::Array(1, 0), labels, values, settings, rules });
        const auto lines = ReadableRequest(request, options);
        EXPECT_EQ(Line(lines, "运行时间"), "08:30");
        EXPECT_EQ(Line(lines, "周期"), "每 2 周, 星期一");
        EXPECT_EQ(Line(lines, "开始日期"), "08-05-2024");
        EXPECT_EQ(Line(lines, "结束"), "退出日期 31-12-2024");
        EXPECT_EQ(Line(lines, "选择收/退日期"), "01-05-2024 ~ 31-05-2024");
        // The rules name their conditions by the labels at their positions.
        const auto rulesAt = std::find(lines.begin(), lines.end(), "[变动日期规则]");
        ASSERT_NE(rulesAt, lines.end());
        // The rule's start moves to the first day and its end to the last day of the run's month;
        // zero months are shown as +0月.
        EXPECT_EQ(*(rulesAt + 1),
            "选择收/退日期: 起: 预定运行日 +0月, 第一天; 止: 预定运行日 +0月, 最后一天");
        EXPECT_EQ(*(rulesAt + 2), "单据日期: 预定运行日 +0周 -1天");

        // Each case swaps in a schedule and an end range. The expected cycle text traces their
        // codes: 0 is days and 3 is hours with a double count. For 2, monthly, a {0, count, day}
        // is read as a day of the month and a {1, count, 4, 5} as the last Friday. A range of 0
        // has no end, and 1 ends after the given count.
        const struct Case {
            const char* name;
            Variant schedule;
            Variant range;
            const char* cycle;
            const char* ends;
        } cases[] = {
            { "every 3 days, endless", Variant::ArrayOf({ Variant(0), Variant::Wide("3") }),
                Variant::ArrayOf({ Variant::Wide("20240508"), Variant(0) }), "每 3 天",
                "无结束日期" },
            { "monthly on day 31, five times",
                Variant::ArrayOf({ Variant(2),
                    Variant::ArrayOf({ Variant(0), Variant::Wide("1"), Variant::Wide("31") }) }),
                Variant::ArrayOf({ Variant::Wide("20240508"), Variant(1), Variant::Wide("5") }),
                "每 1 月, 第 31 天", "反复 5 次后退出" },
            { "monthly on the last Friday",
                Variant::ArrayOf({ Variant(2),
                    Variant::ArrayOf({ Variant(1), Variant::Wide("1"), Variant(4), Variant(5) }) }),
                Variant::ArrayOf({ Variant::Wide("20240508"), Variant(0) }),
                "每 1 月, 最后一个 星期五", "无结束日期" },
            { "every one and a half hours", Variant::ArrayOf({ Variant(3), Variant(1.5) }),
                Variant::ArrayOf({ Variant::Wide("20240508"), Variant(0) }), "每 1.5 小时",
                "无结束日期" },
        };
        for (const Case& c : cases) {
            // Settings slot 2 is the schedule and slot 3 the range. A rules part of just {0} means
            // no rules and shows as (无).
            Variant r = request;
            r[3][2] = c.schedule;
            r[3][3] = c.range;
            r[4] = Variant::ArrayOf({ Variant(0) });
            const auto l = ReadableRequest(r, options);
            EXPECT_EQ(Line(l, "周期"), c.cycle) << c.name;
            EXPECT_EQ(Line(l, "结束"), c.ends) << c.name;
            const auto at = std::find(l.begin(), l.end(), "[变动日期规则]");
            ASSERT_NE(at, l.end());
            // Both checks come before dereferencing, so a missing section or an empty one stops
            // the case rather than reading past the end.
            ASSERT_NE(at + 1, l.end());
            EXPECT_EQ(*(at + 1), "(无)") << c.name;
        }
    }

    TEST_F(Readable, TextsComeFromTheUsersLanguage)
    {
        // The text hook gets a key and the built-in text. Returning the fallback keeps the
        // built-in wording, so only sYes and sHead1 change here.
        options.text = [](const std::string& key, const std::string& fallback) {
            return key == "sYes" ? std::string("Y") : key == "sHead1" ? "Program" : fallback;
        };
        Variant header = Variant::Array(1, 1);
        header[1] = Variant::Wide("KVSR58");
        const auto lines = ReadableRequest(
            Variant::ArrayOf({ header, Variant::Array(1, 0), Variant::Array(1, 0) }), options);
        EXPECT_EQ(lines.at(1), "Program: KVSR58");
        EXPECT_EQ(ReadableCondition(Variant::Wide("Y"), "chk09", options), "Y");
        // No override exists for the no text, so it keeps 否 while yes has become "Y".
        EXPECT_EQ(ReadableCondition(Variant::Wide("N"), "chk09", options), "否");
    }

} // namespace
} // namespace zrv::test
