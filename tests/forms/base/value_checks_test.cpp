// The text rules of the base form's checks: date masks and blank texts, reading typed dates,
// where the date quick-pick starts, blank texts of edit masks, and the field lists.

#include "forms/base/ValueChecks.h"

#include <gtest/gtest.h>

using namespace zrv;

namespace {

TEST(ValueChecks, DateMasksAndBlankTextsFollowTheDateOrder)
{
    struct Case {
        int kind;
        const char* sep;
        const char* mask;
        const char* blank;
    } cases[] = {
        { 1, "/", "9999/99/99;1; ", "    /  /  " },
        { 2, "/", "99/99/9999;1; ", "  /  /    " },
        { 3, "-", "99-99-9999;1; ", "  -  -    " },
        { 4, "/", "99/99/99;1; ", "  /  /  " },
        { 5, ".", "999.99.99;1; ", "   .  .  " },
        { 7, "/", "9999/99/99;1; ", "    /  /  " }, // an unknown order reads as year first
        // A separator that means something to a mask is kept as a literal.
        { 1, "9", "9999\\999\\999;1; ", "    9  9  " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + c.sep);
        const TDateFormat f { c.kind, c.sep };
        EXPECT_EQ(DateEditMask(f), c.mask);
        EXPECT_EQ(BlankDateText(f), c.blank);
        EXPECT_EQ(BlankTextOfMask(DateEditMask(f)), c.blank) << "the mask shows the blank text";
    }
}

TEST(ValueChecks, TypedDatesReadInTheWindowsFormat)
{
    struct Case {
        int kind;
        const char* text;
        const char* compact;
    } cases[] = {
        { 1, "2024/03/05", "20240305" }, { 1, " 2024/3/5 ", "20240305" },
        { 2, "12/31/2024", "20241231" }, { 3, "31/12/2024", "20241231" },
        { 5, "113/03/05", "20240305" }, { 4, "13/03/05", "19240305" }, { 1, "", "" },
        { 1, "    /  /  ", "" }, // the blank date text
        { 2, "  /  /    ", "" },
        // Unreadable texts come back as they are, so that the date check rejects them.
        { 2, "12/31", "12/31" }, // the missing year reads as -1
        { 1, "2024/ab/05", "2024/ab/05" }, { 1, "2024/  /05", "2024/  /05" },
        // A year that does not make four digits is no date, however it looks.
        { 1, "999/01/01", "999/01/01" }, { 1, "12345/01/01", "12345/01/01" },
        { 1, "2024/123/01", "2024/123/01" }, { 9, "2024/03/05", "" }, // an unknown order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
        EXPECT_EQ(ToCompactDate(c.text, { c.kind, "/" }), c.compact);
    }
}

TEST(ValueChecks, OnlyBlankOrRealDatesAreValid)
{
    const TDateFormat f { 1, "/" };
    for (const char* good : { "", "    /  /  ", "2024/02/29", "1753/01/01" })
        EXPECT_TRUE(IsValidDateText(good, f)) << good;
    for (const char* bad : { "2023/02/29", "2024/13/01", "999/01/01", "12/31", "abc" })
        EXPECT_FALSE(IsValidDateText(bad, f)) << bad;
    EXPECT_FALSE(IsValidDateText("12/31", { 2, "/" }));
    EXPECT_TRUE(IsValidDateText("12/31/2024", { 2, "/" }));
}

TEST(ValueChecks, AYearAndMonthWithoutTheDayMeanTheWholeMonth)
{
    struct Case {
        int kind;
        const char* text;
        const char* first; // "" : not a month
        const char* last;
    } cases[] = {
        { 1, "2024/05/  ", "20240501", "20240531" }, { 1, "2024/02/  ", "20240201", "20240229" },
        { 1, "2023/02", "20230201", "20230228" },
        { 4, "99/04/  ", "20100401", "20100430" }, // two-digit era year
        { 5, "113/12/  ", "20241201", "20241231" }, // three-digit era year
        { 1, "2024/05/01", "", "" }, // a whole date is a date
        { 1, "2024/13/  ", "", "" }, { 1, "2024/  /  ", "", "" }, { 1, "    /  /  ", "", "" },
        { 1, "24/05/  ", "", "" }, // the year is short
        { 3, "  /05/2024", "", "" }, // day-first formats have no such shorthand
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto month = MonthOfText(c.text, { c.kind, "/" });
        EXPECT_EQ(month.has_value(), *c.first != '\0');
        if (month) {
            EXPECT_EQ(month->first, c.first);
            EXPECT_EQ(month->second, c.last);
        }
    }
}

TEST(ValueChecks, TheQuickPickStartsFromTheDateShownElseToday)
{
    struct Case {
        int kind;
        const char* text;
        const char* start;
    } cases[] = {
        { 1, "2024/03/05", "20240305" },
        { 4, "13/03/05", "19240305" }, // eight characters, but not "YYYYMMDD"
        { 5, "113/03/05", "20240305" },
        { 2, "03/05/2024", "20240305" },
        { 1, "    /  /  ", "20991231" }, // the blank date text is eight characters or more too
        { 4, "  /  /  ", "20991231" },
        { 1, "2024/02/30", "20991231" },
        { 1, "", "20991231" },
        { 1, "garbage!", "20991231" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickPickStart(c.text, { c.kind, "/" }, "20991231"), c.start)
            << c.kind << " " << c.text;
}

TEST(ValueChecks, TheBlankTextOfAMaskComesFromTheMaskAlone)
{
    struct Case {
        const char* mask;
        const char* blank;
    } cases[] = {
        { "9999/99/99;1; ", "    /  /  " },
        { "9999/99/99;1;_", "    /  /  " }, // blanks read as spaces whatever is shown
        { "9999/99/99;0; ", "" }, // literals not kept: the text is only blanks
        { "!99:99;1; ", "  :  " },
        { ">LL-000;1;_", "  -   " },
        { "\\(999\\) 999;1; ", "(   )    " },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlankTextOfMask(c.mask), c.blank) << c.mask;

    EXPECT_TRUE(IsBlankText("    /  /  ", "9999/99/99;1; "));
    EXPECT_TRUE(IsBlankText("   ", ""));
    EXPECT_FALSE(IsBlankText("2024/  /  ", "9999/99/99;1; "));
    EXPECT_FALSE(IsBlankText("    /  /  ", "")) << "without the mask the separators are text";
}

TEST(ValueChecks, NameListsAreTrimmedAndHoldEachNameOnce)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(NameList(" sp06 , edDate,,meStartDate, EDDATE ,edPrintDate"),
        (Names { "sp06", "edDate", "meStartDate", "edPrintDate" }));
    EXPECT_TRUE(NameList(" , ").empty());
    EXPECT_TRUE(ListHasName("edDate,edPrintDate", "EDPRINTDATE"));
    EXPECT_FALSE(ListHasName("edDate,edPrintDate", "edPrint")) << "whole names only";
    EXPECT_FALSE(ListHasName("edDateX", "edDate"));
}

TEST(ValueChecks, RequiredEntriesCarryMarkAndPart)
{
    const auto entries
        = ParseRequiredList(" sp01 ; ; 1 ,edDate;N, ed02;n;2,ed03;3,sp02;msg;9,,ed04");
    ASSERT_EQ(entries.size(), 6u);
    struct Expect {
        const char* name;
        int part;
        bool reported;
    } expected[] = { { "sp01", 1, true }, { "edDate", 0, false }, { "ed02", 2, false },
        { "ed03", 0, false }, { "sp02", 0, true }, { "ed04", 0, true } };
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].part, expected[i].part) << entries[i].name;
        EXPECT_EQ(entries[i].reported, expected[i].reported) << entries[i].name;
    }
}

} // namespace
