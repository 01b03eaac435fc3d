// The in-memory data set filled from a provider: fields by name, the cursor in index order,
// finding by key, editing a row, closing and reopening, and the failures of each.

#include "TestSupport.h"

#include "platform/Automation.h"
#include "platform/components/ClientDataSet.h"
#include "platform/components/RemoteServer.h"

#include <gtest/gtest.h>

namespace zrv::test {
namespace {

    // A server object with one provider whose rows the test sets.
    class Provider : public DispatchObject {
    public:
        // The lambda captures this, so it reads packet when it is called. Tests may replace packet
        // after construction, before the data set opens.
        Provider()
        {
            AddMethod("AS_GetRecords", [this](std::span<Variant> args) {
                NeedArgs("AS_GetRecords", args, 1);
                // Every request is counted, rejected ones included, which lets tests show that
                // edits and cancels never go back to the server.
                ++calls;
                // Only pvdConSave is served. Any other name raises AutomationError, which Open
                // lets through as it is (see OpeningFailsWithAReason).
                if (args[0].ToString() != "pvdConSave")
                    throw AutomationError("Provider not found: " + args[0].ToString());
                return packet;
            });
        }
        Variant packet;
        int calls = 0;
    };

    class Server : public TCustomRemoteServer {
    public:
        using TCustomRemoteServer::TCustomRemoteServer;
        // With no object the server answers an empty Variant. The data set reports this as not
        // connected, with EDatabaseError.
        Variant AppServer() const override { return object ? Variant(object) : Variant(); }
        DispatchPtr object;
    };

    // Values go in as wide variants, in the column order of the header that Packet writes: name,
    // creator, program, value.
    Variant Row(const char* name, const char* user, const char* program, const char* value)
    {
        return Variant::ArrayOf({ Variant::Wide(name), Variant::Wide(user), Variant::Wide(program),
            Variant::Wide(value) });
    }

    // A packet is a two-element array: the field names first, then the rows, each one an array in
    // that field order.
    Variant Packet(std::vector<Variant> rows)
    {
        return Variant::ArrayOf({ Variant::ArrayOf({ Variant("NCONDITION"), Variant("CREATOR"),
                                      Variant("PROGRAMME"), Variant("VCONDITION") }),
            Variant::ArrayOf(std::move(rows)) });
    }

    struct DataSetFixture : ::testing::Test {
        // OpeningFailsWithAReason calls SetUp again for each case. It therefore builds a new
        // provider and assigns every setting again, undoing whatever the previous case broke.
        void SetUp() override
        {
            EnsureApplication();
            provider = std::make_shared<Provider>();
            provider->packet = Packet({ Row("周报", "DS", "KVSR58", "b"),
                Row("月报", "DS", "KVSR58", "c"), Row("年报", "DS", "KVSR58", "a") });
            server.object = provider;
            data.SetName("ClientDataSet1");
            data.SetRemoteServer(&server);
            data.SetProviderName("pvdConSave");
            // The index covers the first three fields but not VCONDITION, so editing VCONDITION
            // never moves a row.
            data.IndexDefs()->Add("Index1", "NCONDITION;CREATOR;PROGRAMME");
            data.SetIndexName("Index1");
        }
        // Walks from First until Eof, which leaves the cursor past the last row. The lower-case
        // "ncondition" still finds the upper-case field, so lookup by name ignores case.
        std::vector<std::string> Names()
        {
            std::vector<std::string> names;
            for (data.First(); !data.Eof(); data.Next())
                names.push_back(data.FieldByName("ncondition")->AsString());
            return names;
        }
        std::shared_ptr<Provider> provider;
        // Both are built with a null owner and live inside the fixture, so they go when the
        // fixture goes.
        Server server { nullptr };
        TClientDataSet data { nullptr };
    };

    TEST_F(DataSetFixture, OpensFromTheProviderInIndexOrder)
    {
        data.Open();
        EXPECT_TRUE(data.Active());
        EXPECT_EQ(data.RecordCount(), 3);
        EXPECT_EQ(data.FieldCount(), 4);
        EXPECT_EQ(data.IndexFields(),
            (std::vector<std::string> { "NCONDITION", "CREATOR", "PROGRAMME" }));
        // Texts in index order (the server's byte order of the names).
        std::vector<std::string> expected { "周报", "月报", "年报" };
        // Sorting the expected names reproduces the byte order that the index uses, without
        // writing that order into the test.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(), expected);
        // A missing name gives nullptr from FindField, while FieldByName throws.
        EXPECT_EQ(data.FindField("nothing"), nullptr);
        EXPECT_THROW(data.FieldByName("nothing"), EDatabaseError);

        // Without an index the rows keep the order they came in.
        data.SetIndexName("");
        // Clearing the index name brings back arrival order without reopening.
        EXPECT_EQ(Names(), (std::vector<std::string> { "周报", "月报", "年报" }));
    }

    TEST_F(DataSetFixture, FindsRowsByKey)
    {
        data.Open();
        struct Case {
            std::vector<Variant> key;
            bool found;
            std::string value;
        } cases[] = {
            { { Variant("月报"), Variant("DS"), Variant("KVSR58") }, true, "c" },
            { { Variant("年报") }, true, "a" }, // a partial key matches its first fields
            { { Variant("月报"), Variant("LI"), Variant("KVSR58") }, false, "" },
            { { Variant("月报"), Variant("DS"), Variant("kvsr58") }, false, "" }, // exact
        };
        // Each search starts from the first row, so no case depends on where the previous one left
        // the cursor.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key[0].ToString() + (c.found ? " found" : " missing"));
            data.First();
            EXPECT_EQ(data.FindKey(c.key), c.found);
            if (c.found) {
                // On success the cursor sits on the matching row, so VCONDITION reads that row's
                // value.
                EXPECT_EQ(data.FieldByName("VCONDITION")->AsString(), c.value);
            }
        }
        data.SetIndexName("");
        // With no index there are no key fields, and FindKey throws instead of returning false.
        EXPECT_THROW(data.FindKey({ Variant("月报") }), EDatabaseError);
    }

    TEST_F(DataSetFixture, EditsARowInPlace)
    {
        data.Open();
        ASSERT_TRUE(data.FindKey({ Variant("月报") }));
        TField* name = data.FieldByName("NCONDITION");
        // Writing to a field is refused while the data set is neither editing nor appending.
        EXPECT_THROW(name->SetAsString("x"), EDatabaseError) << "only between Edit and Post";

        data.Edit();
        name->SetAsString("日报");
        // Cancel puts back the value the row held before Edit.
        data.Cancel();
        EXPECT_EQ(name->AsString(), "月报");

        data.Edit();
        name->SetAsString("日报");
        data.Post();
        EXPECT_EQ(name->AsString(), "日报") << "the cursor stays on the row it moved";
        // Posting a change to a key field puts the row back in order: the old key is no longer
        // found, the new one is, and the row keeps its value "c".
        EXPECT_FALSE(data.FindKey({ Variant("月报") }));
        EXPECT_TRUE(data.FindKey({ Variant("日报") }));
        EXPECT_EQ(data.FieldByName("VCONDITION")->AsString(), "c");
        EXPECT_EQ(provider->calls, 1) << "edits stay in memory";
    }

    TEST_F(DataSetFixture, AppendedRowsTakeTheirPlaceInTheIndex)
    {
        // Rows in and out of order, a key shared by two users, and the names the edits below
        // give: the order kept in place must be the one a reopening sorts.
        provider->packet = Packet({ Row("b", "DS", "KVSR58", "1"), Row("d", "LI", "KVSR58", "2"),
            Row("b", "AA", "KVSR58", "3"), Row("a", "DS", "KVSR58", "4") });
        data.Open();
        auto append = [&](const char* name, const char* user, const char* value) {
            data.Append();
            data.FieldByName("NCONDITION")->SetAsString(name);
            data.FieldByName("CREATOR")->SetAsString(user);
            data.FieldByName("PROGRAMME")->SetAsString("KVSR58");
            data.FieldByName("VCONDITION")->SetAsString(value);
            data.Post();
            // After Post the cursor stays on the new row, wherever the index placed it.
            EXPECT_EQ(data.FieldByName("VCONDITION")->AsString(), value) << "the cursor follows";
        };
        append("c", "DS", "5");
        // An empty name is a valid key and sorts ahead of every other name.
        append("", "DS", "6");
        append("b", "BB", "7");
        data.Append();
        data.FieldByName("NCONDITION")->SetAsString("zz");
        data.Cancel();
        // Four loaded rows plus three posted ones make seven. The cancelled append adds none.
        EXPECT_EQ(data.RecordCount(), 7) << "a cancelled row is dropped";
        ASSERT_TRUE(data.FindKey({ Variant("d") }));
        data.Edit();
        data.FieldByName("NCONDITION")->SetAsString("a"); // moves before a/DS
        data.Post();
        ASSERT_TRUE(data.FindKey({ Variant("b"), Variant("AA") }));
        data.Edit();
        data.FieldByName("VCONDITION")->SetAsString("3x"); // not a key: stays
        data.Post();

        std::vector<std::string> kept;
        for (data.First(); !data.Eof(); data.Next())
            kept.push_back(data.FieldByName("NCONDITION")->AsString() + "/"
                + data.FieldByName("CREATOR")->AsString() + "="
                + data.FieldByName("VCONDITION")->AsString());
        // The rows sort by name, then creator: the empty name first, then a/DS before a/LI, then
        // b/AA, b/BB, b/DS. The edited VCONDITION "3x" left b/AA where it was.
        EXPECT_EQ(kept,
            (std::vector<std::string> {
                "/DS=6", "a/DS=4", "a/LI=2", "b/AA=3x", "b/BB=7", "b/DS=1", "c/DS=5" }));
        ASSERT_TRUE(data.FindKey({ Variant("b") }));
        // Three rows share the name b, and a one-field key lands on the first of them in index
        // order.
        EXPECT_EQ(data.FieldByName("CREATOR")->AsString(), "AA") << "the first of equal keys";
        // A key field matches only the whole value, so "bb" finds nothing even though b/BB exists.
        EXPECT_FALSE(data.FindKey({ Variant("bb") }));
        // "zz" existed only in the cancelled append.
        EXPECT_FALSE(data.FindKey({ Variant("zz") }));
        EXPECT_EQ(provider->calls, 1);
    }

    TEST_F(DataSetFixture, ReopeningReadsTheProviderAgain)
    {
        data.Open();
        // Opening while already active fetches nothing, so calls stays at 1.
        data.Open(); // already open: nothing happens
        EXPECT_EQ(provider->calls, 1);
        provider->packet = Packet({ Row("季报", "DS", "KVSR58", "q") });
        data.Close();
        EXPECT_FALSE(data.Active());
        // A closed data set refuses navigation.
        EXPECT_THROW(data.First(), EDatabaseError);
        data.Open();
        EXPECT_EQ(Names(), (std::vector<std::string> { "季报" }));

        // An empty row list still carries the header, so the four fields exist and FieldByName
        // works with no row.
        provider->packet = Packet({});
        data.Close();
        data.Open();
        EXPECT_TRUE(data.IsEmpty());
        EXPECT_TRUE(data.Eof());
        EXPECT_EQ(data.FieldByName("NCONDITION")->AsString(), "") << "no row: an empty value";
        // Edit needs a current row.
        EXPECT_THROW(data.Edit(), EDatabaseError);
    }

    TEST_F(DataSetFixture, OpeningFailsWithAReason)
    {
        struct Case {
            const char* why;
            std::function<void(DataSetFixture&)> arrange;
        } cases[] = {
            { "no remote server", [](DataSetFixture& f) { f.data.SetRemoteServer(nullptr); } },
            { "not connected", [](DataSetFixture& f) { f.server.object = nullptr; } },
            { "no provider name", [](DataSetFixture& f) { f.data.SetProviderName(""); } },
            { "a packet that is no table",
                [](DataSetFixture& f) { f.provider->packet = Variant("rows"); } },
            { "a row that is no array",
                [](DataSetFixture& f) { f.provider->packet = Packet({ Variant("x") }); } },
            { "an index on a missing field",
                [](DataSetFixture& f) {
                    // NONE is not among the packet's fields, so Open fails while it builds the
                    // index.
                    f.data.IndexDefs()->Items(0)->SetFields("NCONDITION;NONE");
                } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why);
            // Each arrangement starts from the working setup and breaks exactly one thing.
            SetUp();
            c.arrange(*this);
            EXPECT_THROW(data.Open(), EDatabaseError);
        }
        SetUp();
        data.SetProviderName("pvdOther");
        // The provider's own error passes through as AutomationError instead of being wrapped as
        // EDatabaseError, and the data set stays closed.
        EXPECT_THROW(data.Open(), AutomationError) << "the server's own failure";
        EXPECT_FALSE(data.Active());
    }

    TEST_F(DataSetFixture, ForgetsARemoteServerThatGoes)
    {
        auto* owned = new Server(nullptr);
        data.SetRemoteServer(owned);
        // The server is freed while the data set still refers to it. RemoteServer then reads
        // nullptr, so the data set hears of the free.
        owned->Free();
        EXPECT_EQ(data.RemoteServer(), nullptr);
    }

} // namespace
} // namespace zrv::test
