// The request builder without a window: the parts filled in their order and checked for size and
// for elements left unassigned, a failing filler stopping the rest, and what is said when.

#include "BaseGeneTestSupport.h"
#include "FakeHost.h"

#include "forms/base/HostServices.h"
#include "forms/base/MessageLog.h"
#include "forms/base/RequestBuilder.h"

using namespace zrv;
using namespace zrv::test;

namespace {

using Strings = std::vector<std::string>;

// The fixture gives the host a FakeHost object and a presenter that always answers OK.
struct RequestBuilderTest : ::testing::Test {
    void SetUp() override
    {
        host.SetHostObject(Variant(std::static_pointer_cast<Dispatch>(FakeHost({}))));
        log.SetPresenter([](TMessageDialogRequest&) { return mrOk; });
    }
    // A part whose filler notes its call and puts `items` from position 1 on.
    TRequestBuilder::TPart Part(const char* name, int size, std::vector<Variant> items)
    {
        // The builder hands each filler an array of the part's declared size. Items go in from
        // index 1 because parts are one-based, and `order` records the call sequence.
        return { name, size, [this, name, items](Variant part) {
                    order.push_back(name);
                    for (size_t i = 0; i < items.size(); ++i)
                        part[static_cast<int>(i) + 1] = items[i];
                    return part;
                } };
    }
    // A part whose filler fails (having said why itself).
    TRequestBuilder::TPart Failing(const char* name)
    {
        // Returning an empty Variant is how a filler fails. The builder then stops without adding
        // a code of its own.
        return { name, 1, [this, name](Variant) {
                    order.push_back(name);
                    return Variant();
                } };
    }
    // A part whose filler hands back an array of another size.
    TRequestBuilder::TPart Resized(const char* name, int high)
    {
        // The array returned runs from 1 to `high` whatever the declared size of 1, so the
        // builder's size check must catch it.
        return { name, 1, [this, name, high](Variant) {
                    order.push_back(name);
                    Variant part = Variant::Array(1, high);
                    for (int i = 1; i <= high; ++i)
                        part[i] = Variant(i);
                    return part;
                } };
    }

    TBaseSession session;
    THostServices host { session };
    TMessageLog log { session, host };
    TRequestBuilder builder { session, log };
    Strings order;
};

TEST_F(RequestBuilderTest, WhetherThereIsAnythingToSend)
{
    struct Case {
        int header, conditions;
        bool autoRun, ok;
    };
    // A request exists only when the header is nonzero and there are conditions or the run is
    // automatic. Every refusal logs "I;000003".
    const Case cases[] = { { 9, 1, false, true }, { 0, 1, false, false }, { 0, 0, true, false },
        { 9, 0, false, false }, { 9, 0, true, true } };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(builder.HasRequest(c.header, c.conditions, c.autoRun), c.ok)
            << c.header << " " << c.conditions << " " << c.autoRun;
        EXPECT_EQ(log.MessageCodeLog(), c.ok ? "" : "I;000003; ");
    }
}

TEST_F(RequestBuilderTest, ThePartsInTheirOrder)
{
    const Variant pair = Variant::ArrayOf({ Variant("日期"), Variant("ed01") });
    const Variant request = builder.Build(Part("header", 2, { Variant("KVSR58"), Variant(2) }),
        Part("labels", 2, { pair, pair }), Part("values", 2, { Variant(""), Variant("x") }));
    // The labels and values are filled before the header, even though the header is passed first.
    EXPECT_EQ(order, (Strings { "labels", "values", "header" }));
    ASSERT_TRUE(request.IsArray());
    ASSERT_EQ(request.Count(), 3);
    // Each part's lower bound is 1.
    EXPECT_EQ(request[0].LowBound(1), 1) << "each part counts from 1";
    EXPECT_EQ(request[0][1], Variant("KVSR58"));
    EXPECT_EQ(request[1][2], pair);
    // Empty text counts as an assigned element, so it passes the check for unassigned elements.
    EXPECT_EQ(request[2][1], Variant("")) << "an empty text is a value";
    EXPECT_EQ(log.MessageCodeLog(), "");

    // Nothing but the header: an automatic run without conditions.
    const Variant bare = builder.Build(
        Part("header", 1, { Variant("KVSR58") }), Part("labels", 0, {}), Part("values", 0, {}));
    // Zero-sized label and value parts still give an array, and the labels part has no elements.
    ASSERT_TRUE(bare.IsArray());
    EXPECT_EQ(bare[1].Count(), 0);
}

TEST_F(RequestBuilderTest, AWrongPartStopsTheBuilding)
{
    const Variant v("v");
    struct Case {
        const char* name;
        TRequestBuilder::TPart header, labels, values;
        Strings order;
        const char* codes;
    };
    // A failing filler stops the fillers after it and logs nothing of the builder's own. A size
    // mismatch logs "W;000002" with the part's name, its declared size and the size it came back
    // with. An element left unassigned or set to null logs "W;000003" with the part's name.
    const Case cases[] = {
        { "labels fail", Part("header", 1, { v }), Failing("labels"), Part("values", 1, { v }),
            { "labels" }, "" },
        { "values fail", Part("header", 1, { v }), Part("labels", 1, { v }), Failing("values"),
            { "labels", "values" }, "" },
        { "header fails", Failing("header"), Part("labels", 1, { v }), Part("values", 1, { v }),
            { "labels", "values", "header" }, "" },
        { "values grown", Part("header", 1, { v }), Part("labels", 1, { v }), Resized("values", 3),
            { "labels", "values" }, "W;000002;values;1;3; " },
        { "labels shrunk", Part("header", 1, { v }), Resized("labels", 0), Part("values", 1, { v }),
            { "labels" }, "W;000002;labels;1;0; " },
        { "a label left out", Part("header", 1, { v }), Part("labels", 1, {}),
            Part("values", 1, { v }), { "labels" }, "W;000003;labels;1;1; " },
        { "a null in the header", Part("header", 2, { v, Variant::Null() }),
            Part("labels", 1, { v }), Part("values", 1, { v }), { "labels", "values", "header" },
            "W;000003;header;2;2; " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        order.clear();
        log.Clear();
        // Every wrong part makes Build return an empty Variant.
        EXPECT_TRUE(builder.Build(c.header, c.labels, c.values).IsEmpty());
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(log.MessageCodeLog(), c.codes);
    }
}

} // namespace
