/*
 * Checks that TRunRequest reads a request built item by item, writes it back to the same encoded
 * bytes, names the header items by position, refuses malformed requests with a message saying what
 * is wrong, and reads stored requests of any shape without raising. WindowRequest builds each
 * variant of the wire shape; every test starts from it and changes only what that test is about.
 * Byte equality goes through EncodeValue, so element types and array bounds must survive the round
 * trip, not just the values.
 */
#include "platform/RunRequest.h"
#include "platform/VariantStream.h"

#include <gtest/gtest.h>

using namespace zrv;

namespace {

const char* const kKey = "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}";

// A request spelled out item by item as the report window has always built it, so that the
// wire format is pinned here rather than derived from the class under test: byte texts of the
// window next to wide texts, integers of two sizes, a range, a list and a plain value.
Variant WindowRequest(bool repeating, bool keyed)
{
    // The header carries its own length at item 2, so a keyed header says 15 and an unkeyed one
    // says 14.
    const int items = keyed ? 15 : 14;
    // Bounds run from 1, so the header is addressed header[1] up to header[items], unlike the
    // outer parts array built by ArrayOf.
    Variant header = Variant::Array(1, items);
    header[1] = Variant("KVSR58");
    header[2] = items;
    header[3] = 3;
    header[4] = Variant::Wide("DEMO");
    header[5] = Variant::Wide("王小明");
    header[6] = Variant("DEMODB");
    header[7] = Variant::FromDate(45418.5);
    header[8] = Variant("KVSR58S.Class1");
    // Item 9 follows the repeating flag, and the tests expect Repeats() and FormKind() to agree
    // with it.
    header[9] = Variant(repeating ? "r" : "R");
    header[10] = 2;
    header[11] = Variant::FromDate(45419.354166666664);
    header[12] = Variant::Wide("<Recipients/>");
    // The small integer type is kept explicitly, so writing back must keep varSmallint rather than
    // widen it.
    header[13] = Variant::OfType(varSmallint, 5);
    header[14] = Variant("ext");
    if (keyed)
        header[15] = Variant::Wide(kKey);
    Variant labels = Variant::Array(1, 3);
    labels[1] = Variant::ArrayOf({ Variant::Wide("供应商"), Variant("sp01") });
    labels[2] = Variant::ArrayOf({ Variant::Wide("物料"), Variant("sp03") });
    labels[3] = Variant::ArrayOf({ Variant("Print date"), Variant("edPrintDate") });
    Variant values = Variant::Array(1, 3);
    values[1] = Variant::ArrayOf({ Variant("\004"), Variant("A001"), Variant::Wide("Z999") });
    values[2] = Variant::ArrayOf({ Variant("\005"), Variant("01\001原料"), Variant::Wide("02") });
    values[3] = Variant("20240507");
    // A once request has three parts; a repeating one adds two more, which makes five.
    std::vector<Variant> parts { header, labels, values };
    if (repeating) {
        parts.push_back(Variant::ArrayOf({ Variant::Wide("Y"), Variant::Wide("08:30"),
            Variant::ArrayOf({ 1, Variant::ArrayOf({ Variant::Wide("2"), 1 }) }),
            Variant::ArrayOf({ Variant::Wide("20240507"), 1, Variant::Wide("5") }) }));
        parts.push_back(Variant::ArrayOf({ 1, Variant::Wide("0\003sp01\003Y\0030\0030\0031") }));
    }
    return Variant::ArrayOf(parts);
}

TEST(RunRequest, ARequestBuiltTheOldWayReadsAndWritesBackByteForByte)
{
    for (const bool repeating : { false, true })
        for (const bool keyed : { false, true }) {
            SCOPED_TRACE(std::string(repeating ? "repeating" : "once") + (keyed ? ", keyed" : ""));
            const Variant wire = WindowRequest(repeating, keyed);
            std::string error;
            const TRunRequest request = TRunRequest::FromVariant(wire, error);
            ASSERT_EQ(error, "");
            // Comparing encodings rather than values catches a byte text written back as wide
            // text, a changed integer size or a shifted lower bound.
            EXPECT_EQ(EncodeValue(request.ToVariant()), EncodeValue(wire));
            // Stored reports no error, but for a well-formed request it must produce the same
            // request as FromVariant.
            EXPECT_EQ(EncodeValue(TRunRequest::Stored(wire).ToVariant()), EncodeValue(wire));
            EXPECT_EQ(request.Repeats(), repeating);
            // The key is not one of the window's items.
            EXPECT_EQ(request.HeaderSize(), 14);
            EXPECT_EQ(request.Key(), keyed ? kKey : "");

            // Parts counted from 1 stay so.
            Variant fromOne = Variant::Array(1, wire.Count());
            for (int i = 0; i < wire.Count(); ++i)
                fromOne[i + 1] = wire[i];
            EXPECT_EQ(EncodeValue(TRunRequest::FromVariant(fromOne, error).ToVariant()),
                EncodeValue(fromOne));
        }
}

TEST(RunRequest, NamedItemsReadTheirPositions)
{
    std::string error;
    TRunRequest request = TRunRequest::FromVariant(WindowRequest(true, true), error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(request.Programme(), "KVSR58");
    EXPECT_EQ(request.Conditions(), 3);
    EXPECT_EQ(request.Company(), "DEMO");
    EXPECT_EQ(request.User(), "王小明");
    EXPECT_EQ(request.DbName(), "DEMODB");
    EXPECT_EQ(request.FormKind(), "r");
    EXPECT_EQ(request.Mode(), 2);
    EXPECT_EQ(request.Recipients(), "<Recipients/>");
    EXPECT_EQ(request.Item(hiServerClass).ToString(), "KVSR58S.Class1");
    EXPECT_EQ(request.Item(hiOutputFlags).ToInt(), 5);
    EXPECT_EQ(request.Item(hiExtName).ToString(), "ext");
    EXPECT_EQ(request.LabelText(1), "供应商");
    EXPECT_EQ(request.ComponentName(3), "edPrintDate");
    EXPECT_EQ(request.ComponentName(4), "");
    EXPECT_TRUE(TRunRequest::IsRangeValue(request.Values()[1]));
    EXPECT_TRUE(TRunRequest::IsListValue(request.Values()[2]));
    EXPECT_FALSE(TRunRequest::IsListValue(request.Values()[3]));

    // Without a key the header is written with the window's layout; the repeat parts stay.
    request.SetKey({});
    const Variant stored = request.ToVariant();
    EXPECT_EQ(stored[0].Count(), 14);
    EXPECT_EQ(stored[0][2].ToInt(), 14);
    EXPECT_EQ(stored.Count(), 5);

    // A base window's header is nine items; what it does not carry reads as empty.
    TRunRequest base;
    base.SetItem(hiFormKind, Variant("R"));
    EXPECT_EQ(base.HeaderSize(), 9);
    EXPECT_FALSE(base.Has(hiMode));
    EXPECT_EQ(base.Mode(), 0);
    EXPECT_EQ(base.Recipients(), "");
}

TEST(RunRequest, RefusalsSayWhatIsWrong)
{
    // Copies an unkeyed once request and replaces one header item; r[0] is the header, whose items
    // count from 1.
    auto with = [](int item, const Variant& value) {
        Variant r = WindowRequest(false, false);
        r[0][item] = value;
        return r;
    };
    Variant shortLabels = WindowRequest(false, false);
    // Cuts the labels to two entries while values still holds three, so the counts no longer
    // match.
    shortLabels[1].Redim(2);
    Variant badKey = WindowRequest(false, true);
    // A malformed text in the key position is kept as an ordinary fifteenth item and is not
    // refused.
    badKey[0][15] = Variant::Wide("{not-a-key}");
    struct Case {
        const char* name;
        Variant request;
        const char* says;
    } cases[] = {
        { "not an array", Variant::Wide("KVSR58"), "请求不是一维数组" },
        { "four parts", Variant::ArrayOf({ 1, 2, 3, 4 }), "3 或 5 个元素，实际为 4 个" },
        { "header from 0", Variant::ArrayOf({ Variant::ArrayOf({ 1, 2 }), 1, 2 }), "从 1 起算" },
        { "count differs", with(2, 13), "项数 13 与实际的 14 不符" },
        { "mode 3", with(10, 3), "生成方式应为 0" },
        { "user as a number", with(5, 42), "第 5 项（用户代号应为文字）" },
        { "no program", with(1, Variant::Wide(" ")), "请求未指明程序代号" },
        { "labels short", shortLabels, "条件文字数组应为 1..3" },
        { "an item that is not a key stays an item", badKey, "" },
        { "null size", with(2, Variant::Null()), "第 2、3 项无法读取为整数" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const TRunRequest request = TRunRequest::FromVariant(c.request, error);
        // An empty expected text marks the one case that must load: no error, no key, and a header
        // of 15 items.
        if (*c.says == '\0') {
            EXPECT_EQ(error, "");
            EXPECT_EQ(request.Key(), "");
            EXPECT_EQ(request.HeaderSize(), 15);
            continue;
        }
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // A refusal also leaves the request empty, so a failed read cannot be used by mistake.
        EXPECT_TRUE(request.IsEmpty());
    }
}

TEST(RunRequest, AStoredRequestOfAnyShapeReadsWithoutRaising)
{
    // The shapes are null, a wide text, a one-part array, and three parts whose header counts from
    // 0 and whose labels and values are null.
    for (const Variant& odd : { Variant(), Variant::Wide("x"), Variant::ArrayOf({ 1 }),
             Variant::ArrayOf({ Variant::ArrayOf({ 1, 2 }), Variant(), Variant() }) }) {
        SCOPED_TRACE(odd.Debug());
        const TRunRequest request = TRunRequest::Stored(odd);
        EXPECT_FALSE(request.Repeats());
        EXPECT_TRUE(request.Values().IsEmpty());
        EXPECT_EQ(request.ComponentName(1), "");
    }
}

} // namespace
