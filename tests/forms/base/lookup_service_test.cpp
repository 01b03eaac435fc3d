// The lookup-window requests and the reading of their answers, without a window: the request's
// layout, answers of every shape the lookup window may give, and the date quick-pick's result.

#include "forms/base/LookupService.h"
#include "platform/Automation.h"

#include <gtest/gtest.h>

using namespace zrv;

namespace {

// A lookup-window object that records what it is asked and answers as told.
class RecordingLookup : public DispatchObject {
public:
    RecordingLookup()
    {
        AddMethod("F2GetData", [this](std::span<Variant> args) {
            requests.push_back(args[0]);
            return answer;
        });
        // ShowInputDay keeps its first argument, which the test reads as an array of three: the
        // flag, the starting day and the database name.
        AddMethod("ShowInputDay", [this](std::span<Variant> args) {
            days.push_back(args[0]);
            return day;
        });
        // GetPhrase keeps every argument so the test can check their count and order: user,
        // database, then window.
        AddMethod("GetPhrase", [this](std::span<Variant> args) {
            phraseArgs.assign(args.begin(), args.end());
            return Variant::Wide("急件");
        });
    }
    Variant answer;
    // The day answer is padded with spaces on both sides. PickDay returning "20240229" shows that
    // the service trims what the window gives back.
    Variant day = Variant::Wide(" 20240229 ");
    std::vector<Variant> requests, days, phraseArgs;
};

// Every field gets a distinct value so each slot of the request can be traced to exactly one
// field. RightFlag8 true and RightFlag7 false make their order in the request visible.
TLookupIdentity Identity()
{
    TLookupIdentity id;
    id.CompanyID = "DEMO";
    id.DbName = "DEMODB";
    id.UserID = "DS";
    id.Window = 4711;
    id.ProductID = 5;
    id.BaseLimited.assign(1, u'限');
    id.RightFlag8 = true;
    id.RightFlag7 = false;
    id.HostObject = Variant("host");
    return id;
}

TEST(LookupService, TheRequestHasItsNineteenElementsInOrder)
{
    auto object = std::make_shared<RecordingLookup>();
    // The service holds the recording object inside a Variant, and Available reports whether one
    // was given.
    const TLookupService lookups(Variant(DispatchPtr(object)), Identity());
    ASSERT_TRUE(lookups.Available());
    lookups.Lookup("INVMA", "02", Variant::ArrayOf({ Variant(2) }), true, Variant("A"));
    ASSERT_EQ(object->requests.size(), 1u);
    const Variant& r = object->requests[0];
    // The request is a zero-based array of nineteen elements: 0 to 18.
    ASSERT_EQ(r.LowBound(1), 0);
    ASSERT_EQ(r.HighBound(1), 18);
    EXPECT_EQ(r[0].ToString(), "INVMA");
    EXPECT_EQ(r[1].ToString(), "02");
    EXPECT_EQ(r[2][0].ToInt(), 2);
    EXPECT_TRUE(r[3].ToBool());
    EXPECT_EQ(r[4].ToString(), "A");
    EXPECT_EQ(r[5].ToString(), "DEMO");
    EXPECT_EQ(r[6].ToString(), "DEMODB");
    EXPECT_EQ(r[7].ToInt64(), 4711);
    EXPECT_EQ(r[8].ToInt(), 1);
    EXPECT_FALSE(r[9].ToBool());
    EXPECT_EQ(r[10].ToInt(), 5);
    // Slots 11 to 13 hold empty text whatever the identity holds.
    for (int i : { 11, 12, 13 })
        EXPECT_EQ(r[i].ToString(), "") << i;
    EXPECT_EQ(r[14].ToString(), "限");
    EXPECT_TRUE(r[15].ToBool()) << "flag 8 before flag 7";
    EXPECT_FALSE(r[16].ToBool());
    EXPECT_EQ(r[17].ToString(), "host");
    EXPECT_EQ(r[18].ToString(), "DS");

    // The day, the flag and the database name go out as one array, and the padded answer comes
    // back trimmed.
    EXPECT_EQ(lookups.PickDay("20240201", true), "20240229");
    ASSERT_EQ(object->days.size(), 1u);
    EXPECT_TRUE(object->days[0][0].ToBool());
    EXPECT_EQ(object->days[0][1].ToString(), "20240201");
    EXPECT_EQ(object->days[0][2].ToString(), "DEMODB");

    EXPECT_EQ(lookups.PickPhrase(), "急件");
    ASSERT_EQ(object->phraseArgs.size(), 3u);
    EXPECT_EQ(object->phraseArgs[0].ToString(), "DS");
    EXPECT_EQ(object->phraseArgs[1].ToString(), "DEMODB");
    EXPECT_EQ(object->phraseArgs[2].ToInt64(), 4711);

    // Without the object nothing is asked and nothing comes back.
    const TLookupService none(Variant(), Identity());
    EXPECT_FALSE(none.Available());
    // With an empty object Variant, Lookup returns an empty Variant and PickDay an empty string,
    // so callers need no separate check.
    EXPECT_TRUE(none.Lookup("PURMA", "01", Variant(), false, Variant("")).IsEmpty());
    EXPECT_EQ(none.PickDay("20240201", false), "");
}

TEST(LookupService, AnswersOfEveryShapeReadAsRowsWithoutReadingPastThem)
{
    using Rows = std::vector<TLookupRow>;
    // The grid is two by two with bounds 0 to 1 in both dimensions, and the first index is the
    // row: At(0, 1) is the second value of row A.
    Variant grid = Variant::Array2(0, 1, 0, 1);
    grid.At(0, 0) = Variant("A");
    grid.At(0, 1) = Variant("甲");
    grid.At(1, 0) = Variant("B");
    grid.At(1, 1) = Variant("乙");
    struct Case {
        const char* what;
        Variant answer;
        Rows rows;
    } cases[] = {
        { "unassigned", Variant(), {} },
        { "null", Variant::Null(), {} },
        { "empty text", Variant(""), {} },
        { "scalar", Variant("V0001"), { { "V0001" } } },
        { "number", Variant(7), { { "7" } } },
        { "rows",
            Variant::ArrayOf({ Variant::ArrayOf({ Variant("V1"), Variant("恒达") }),
                Variant::ArrayOf({ Variant("V2") }) }),
            { { "V1", "恒达" }, { "V2" } } },
        { "flat array: one row", Variant::ArrayOf({ Variant("V1"), Variant("恒达") }),
            { { "V1", "恒达" } } },
        { "empty array", Variant::Array(0, -1), {} },
        { "empty row", Variant::ArrayOf({ Variant::Array(0, -1) }), { {} } },
        { "a row with a nested array",
            Variant::ArrayOf({ Variant::ArrayOf({ Variant("V1"), Variant::ArrayOf({ 1 }) }) }),
            { { "V1", "" } } },
        { "rows and a stray value",
            Variant::ArrayOf({ Variant::ArrayOf({ Variant("V1") }), Variant("V2") }),
            { { "V1" }, { "V2" } } },
        { "two dimensions", grid, { { "A", "甲" }, { "B", "乙" } } },
    };
    // Unassigned, null, empty text and an empty array all give no rows. A scalar gives one row of
    // its text, so 7 reads as "7". An array of arrays gives one row per inner array, while a flat
    // array of scalars is a single row. A nested array inside a row reads as empty text and is not
    // descended into. A stray scalar among rows becomes a row of its own.
    for (const Case& c : cases)
        EXPECT_EQ(TLookupService::Rows(c.answer), c.rows) << c.what;
}

TEST(LookupService, AnEditTakesTheCodeOrTheJoinedValues)
{
    // One chosen row of six values.
    const Variant six = Variant::ArrayOf({ Variant::ArrayOf(
        { Variant("1"), Variant("2"), Variant("3"), Variant("4"), Variant("5"), Variant("6") }) });
    // Without joining, only the first value, the code, is taken.
    EXPECT_EQ(TLookupService::EditText(six, false, "", false), "1");
    // Joined with "~", a false last argument stops after four values ("1~2~3~4"), while true takes
    // all six.
    EXPECT_EQ(TLookupService::EditText(six, true, "~", false), "1~2~3~4");
    EXPECT_EQ(TLookupService::EditText(six, true, "~", true), "1~2~3~4~5~6");
    EXPECT_EQ(TLookupService::EditText(Variant("X9"), false, "", false), "X9");
    // Unassigned and null answers give no text at all (nullopt), unlike an empty row, which gives
    // "".
    EXPECT_EQ(TLookupService::EditText(Variant(), false, "", false), std::nullopt);
    EXPECT_EQ(TLookupService::EditText(Variant::Null(), true, "~", false), std::nullopt);
    EXPECT_EQ(
        TLookupService::EditText(Variant::ArrayOf({ Variant::Array(0, -1) }), false, "", false), "")
        << "a chosen row without values gives an empty code, not a crash";
    // Columns with false returns the names unchanged.
    EXPECT_EQ(TLookupService::Columns({ "a", "b" }, false), (TLookupRow { "a", "b" }));
}

TEST(LookupService, TheQuickPickAnswerIsWrittenInTheUsersDateOrder)
{
    struct Case {
        int kind;
        const char* answer;
        const char* text;
    } cases[] = {
        { 1, "20240305", "2024/03/05" },
        { 2, "20240305", "03/05/2024" },
        { 3, " 20240305 ", "05/03/2024" },
        { 4, "20240305", "113/03/05" },
        { 5, "20240305", "113/03/05" },
        { 4, "19240305", "13/03/05" },
        { 1, "", "2000/01/01" }, // nothing chosen: the text stays
        { 1, "2024030", "2000/01/01" }, // not a day: the text stays
        { 1, "20240230", "2000/01/01" },
    };
    // The kind picks the date order, written with the "/" separator: 1 is year/month/day, 2 is
    // month/day/year, 3 is day/month/year. Kinds 4 and 5 write the year less 1911, so 2024 gives
    // 113 and 1924 gives 13. An empty answer, a seven-digit answer or an impossible day such as
    // 20240230 leaves the current text "2000/01/01" as it was.
    for (const Case& c : cases)
        EXPECT_EQ(TLookupService::QuickPickResult(c.answer, "2000/01/01", { c.kind, "/" }), c.text)
            << c.kind << " " << c.answer;
}

} // namespace
