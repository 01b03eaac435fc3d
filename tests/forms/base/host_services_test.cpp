// The host services without a window: the service objects and their fallbacks, the settings and
// their defaults, the validator and counter calls, the program table and message templates, with
// small fake hosts and with the host stand-in on its demo database.

#include "BaseGeneTestSupport.h"
#include "FakeHost.h"

#include "forms/base/HostServices.h"
#include "lang/CodeConverter.h"

using namespace zrv;
using namespace zrv::test;

namespace {

using Strings = std::vector<std::string>;

// session is declared before host, so it is fully built when host is constructed from it.
// converter is declared after host, so it is destroyed first.
struct HostServicesTest : ::testing::Test {
    void SetUp() override
    {
        Installation::Get(); // the registry and client profile the converter reads
        session.UserID = "DS";
        session.CompanyID = "DEMO";
        session.DbName = "DEMO";
        session.ModuleID = "KVSR58";
    }
    // Services of a host made of fakes, with its counter, validator and settings.
    void UseHost(const std::shared_ptr<FakeObject>& fake)
    {
        // Setting a new host object alone keeps old cached settings and services, so the three
        // calls that follow matter.
        host.SetHostObject(Variant(std::static_pointer_cast<Dispatch>(fake)));
        host.ClearSettings(); // the cache takes what it is given; opening empties it
        host.CreateCounter();
        host.CreateValidator();
    }
    // Each call replaces the converter and points the session at the new one. The second code page
    // is the interface page that the setting and title cases switch between.
    void UseConverter(const char* ui, bool converted)
    {
        converter = std::make_unique<TCodeConverter>(nullptr);
        converter->SetCodePages("936", ui, "936");
        session.Converter = converter.get();
        // The lambda captures the flag by value, so later calls cannot change an earlier answer.
        session.TextsConverted = [converted] { return converted; };
    }

    TBaseSession session;
    THostServices host { session };
    std::unique_ptr<TCodeConverter> converter;
};

TEST_F(HostServicesTest, WithoutAHostEverythingIsNeutral)
{
    EXPECT_FALSE(host.CreateCounter());
    host.CreateValidator();
    host.CreateLookup();
    EXPECT_TRUE(host.CounterObject().IsEmpty());
    EXPECT_TRUE(host.ValidatorObject().IsEmpty());
    EXPECT_TRUE(host.LookupObject().IsEmpty());
    EXPECT_TRUE(host.SettingsCache().empty());
    EXPECT_EQ(host.GetSetting("ZRV002"), "");
    // Without any host, "sys010" still yields its built-in default, while an unknown name gives an
    // empty text.
    EXPECT_EQ(host.GetSetting("sys010"), "商品分类方式四");
    EXPECT_EQ(host.DateFormatKind(), 1);
    EXPECT_EQ(host.DateSeparator(), "/");
    Variant result, params;
    EXPECT_FALSE(host.AskValidator("ADMMB", "01", false, result, Variant()));
    EXPECT_TRUE(host.CallCounter("SimpleSQL", params).IsEmpty());
    // A host that cannot answer gives product 3, but VersionType throws instead of defaulting.
    EXPECT_EQ(host.ProductID(), 3) << "the standard edition when the host cannot say";
    EXPECT_THROW(host.VersionType(), AutomationError) << "opening records this one";
    // The placeholder holds the type and ID separated by a carriage return.
    EXPECT_EQ(host.GetMessageText("E", "000038"), "Can not Get Message\rType= E, ID= 000038 ");
    // With no validator, the program entry is empty and not marked for 936.
    const auto entry = host.ReadProgramEntry("KVSR58");
    EXPECT_EQ(entry.title, "");
    EXPECT_FALSE(entry.requestIn936);
}

TEST_F(HostServicesTest, AHostThatFailsPartlyKeepsWhatItGave)
{
    // A counter whose settings cannot be read is no counter; the validator is still had.
    auto counter = std::make_shared<FakeObject>();
    auto validator = std::make_shared<FakeObject>();
    auto fake = FakeHost({ { "ZRV002", "示范公司" } }, validator, counter);
    // Only the counter's settings read fails. The failure makes CreateCounter report false and
    // leaves CounterObject empty.
    counter->AddMethod("GetSysInfo",
        [](std::span<Variant>) -> Variant { throw AutomationError("database gone"); });
    // A text that is not a number for ProductID falls back to 3, as with no host at all.
    fake->AddMethod("ProductID", [](std::span<Variant>) { return Variant("five"); });
    host.SetHostObject(Variant(std::static_pointer_cast<Dispatch>(fake)));
    EXPECT_FALSE(host.CreateCounter());
    EXPECT_TRUE(host.CounterObject().IsEmpty());
    host.CreateValidator();
    EXPECT_EQ(host.ValidatorObject().Type(), varDispatch);
    EXPECT_EQ(host.ProductID(), 3) << "an answer that is not a number";
    EXPECT_EQ(host.VersionType(), 9);

    // A host without a lookup window.
    host.CreateLookup();
    EXPECT_TRUE(host.LookupObject().IsEmpty());

    // Releasing the services empties the validator but leaves the host object in place.
    host.ReleaseServices();
    EXPECT_TRUE(host.ValidatorObject().IsEmpty());
    EXPECT_FALSE(host.HostObject().IsEmpty()) << "the host object is the controller's";
}

TEST_F(HostServicesTest, SettingsWithDefaultsAndConversion)
{
    UseHost(FakeHost({ { "ZRV002", "示范公司" }, { "SYS007", "产品大类" }, { "SYS008", "" },
        { "Sys001", " 3 " }, { "Sys002", "-" } }));
    struct Case {
        const char* name;
        const char* ui;
        const char* value;
    };
    // Names match regardless of case. A non-empty stored value is returned as is, even under 437.
    // An empty stored value takes a default in the language of the interface page. An unknown name
    // with no default is empty.
    const Case cases[] = {
        { "zrv002", "936", "示范公司" },
        { "SYS007", "437", "产品大类" }, // a value of its own has no default
        { "SYS008", "936", "商品分类方式二" },
        { "SYS008", "437", "Inv.Cate.2" },
        { "Sys010", "437", "Inv.Cate.4" },
        { "SYS011", "936", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.ui);
        UseConverter(c.ui, false);
        EXPECT_EQ(host.GetSetting(c.name), c.value);
    }
    // " 3 " is read as kind 3 despite the spaces, and Sys002 gives the separator.
    EXPECT_EQ(host.DateFormatKind(), 3);
    EXPECT_EQ(host.DateSeparator(), "-");

    struct KindCase {
        const char* text;
        int kind;
    };
    // Whole numbers, including "4.0", are taken. A fraction, empty text or letters fall back to
    // kind 1.
    const KindCase kinds[] = { { "5", 5 }, { "2.5", 1 }, { "", 1 }, { "x", 1 }, { "4.0", 4 } };
    for (const KindCase& k : kinds) {
        // UseHost empties the settings cache, so each case reads its own Sys001.
        UseHost(FakeHost({ { "Sys001", k.text } }));
        EXPECT_EQ(host.DateFormatKind(), k.kind) << k.text;
    }
}

TEST_F(HostServicesTest, TheDemoCompaniesOfTheHostStandIn)
{
    struct Case {
        const char* company;
        const char* name;
        int kind;
    };
    const Case cases[]
        = { { "DEMO", "华东示范贸易股份有限公司", 1 }, { "TW01", "台湾示范实业股份有限公司", 5 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        // A new services object per company, with CompanyID set before the host object, so nothing
        // cached from the other company carries over.
        THostServices services(session);
        session.CompanyID = c.company;
        services.SetHostObject(Variant(Installation::Get().Host()));
        ASSERT_TRUE(services.CreateCounter());
        EXPECT_EQ(services.GetSetting("ZRV002"), c.name);
        EXPECT_EQ(services.DateFormatKind(), c.kind);
    }
}

TEST_F(HostServicesTest, TheValidatorIsToldTheEditionAndLimitBeforeEachQuestion)
{
    auto validator = std::make_shared<FakeObject>();
    // Writes [found, value] into the result argument and answers true, as a validator that found
    // the value.
    auto answer = [](std::span<Variant> a) {
        a[4] = Variant::ArrayOf({ Variant("found"), a[3] });
        return Variant(true);
    };
    validator->AddMethod("CheckValue", answer);
    validator->AddMethod("QueryData", answer);
    // The validator has no ProductID or BaseLimited property: it is asked all the same.
    UseHost(FakeHost({}, validator));
    session.ProductID = 5;
    session.BaseLimited = u"部门='01'";
    Variant result;
    EXPECT_TRUE(host.AskValidator("PURMA", "01", true, result, Variant("A01")));
    // ProductID and BaseLimited are set on the validator before the question. With the query flag
    // true, QueryData gets table, code, company, value and an empty result slot.
    EXPECT_EQ(validator->calls,
        (Strings { "ProductID 5", "BaseLimited L\"部门='01'\"",
            "QueryData L\"PURMA\" L\"01\" L\"DEMO\" 'A01' Empty" }));
    EXPECT_EQ(result, Variant::ArrayOf({ Variant("found"), Variant("A01") }));

    // The answer is false when the validator fails or answers something that is no Boolean.
    validator->AddMethod(
        "CheckValue", [](std::span<Variant>) -> Variant { throw AutomationError("gone"); });
    // With the query flag false, CheckValue is asked; a throw there yields false.
    EXPECT_FALSE(host.AskValidator("PURMA", "01", false, result, Variant()));
    validator->AddMethod("QueryData", [](std::span<Variant>) { return Variant("perhaps"); });
    EXPECT_FALSE(host.AskValidator("PURMA", "01", true, result, Variant()));
}

TEST_F(HostServicesTest, CounterCommands)
{
    auto counter = std::make_shared<FakeObject>();
    // Writes back into its second argument and answers, so the test can see both the result and
    // the write-back.
    counter->AddMethod("GetCounter", [](std::span<Variant> a) {
        a[1] = Variant("written back");
        return Variant("answer");
    });
    UseHost(FakeHost({}, nullptr, counter));
    counter->calls.clear();
    Variant params = Variant::ArrayOf({ Variant("SELECT 1") });
    // The command name is sent upper-cased, with the parameters and then company and database.
    EXPECT_EQ(host.CallCounter("SimpleSql", params), Variant("answer"));
    EXPECT_EQ(params, Variant("written back"));
    EXPECT_EQ(counter->calls,
        Strings { "GetCounter L\"SIMPLESQL\" ['SELECT 1'] [L\"DEMO\", L\"DEMO\"]" });

    counter->AddMethod(
        "GetCounter", [](std::span<Variant>) -> Variant { throw AutomationError("bad SQL"); });
    params = Variant("kept");
    // A throwing counter gives an empty answer and leaves params untouched.
    EXPECT_TRUE(host.CallCounter("SimpleSQL", params).IsEmpty());
    EXPECT_EQ(params, Variant("kept")) << "a failed call writes nothing back";
}

TEST_F(HostServicesTest, TheProgramEntry)
{
    const std::vector<Variant> full { Variant("进货表"), Variant("KVS"), Variant("R"),
        Variant("9.0"), Variant("Y"), Variant("進貨表"), Variant("采购"), Variant("Receipts") };
    struct Case {
        const char* name;
        Variant row; // unassigned: not found
        const char* ui;
        const char* title;
        bool in936;
    };
    // Row element 0 is the title, element 4 "Y" marks 936, and element 7 is the English title used
    // under 437. Without element 7 the title is used instead. A null title gives an empty text. A
    // missing row gives an empty title. A non-array or short row falls back to the module ID.
    const Case cases[] = {
        { "found", Variant::ArrayOf(full), "936", "进货表", true },
        { "found, English interface", Variant::ArrayOf(full), "437", "Receipts", true },
        { "without English title",
            Variant::ArrayOf(
                { Variant("进货表"), Variant(""), Variant(""), Variant(""), Variant("N") }),
            "437", "进货表", false },
        { "null title",
            Variant::ArrayOf(
                { Variant::Null(), Variant(""), Variant(""), Variant(""), Variant::Null() }),
            "936", "", false },
        { "not found", Variant(), "936", "", false },
        { "not a row", Variant("garbage"), "936", "KVSR58", false },
        { "a short row", Variant::ArrayOf({ Variant("进货表") }), "936", "KVSR58", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto validator = std::make_shared<FakeObject>();
        const Variant row = c.row;
        // The row is captured by value, and the answer is true only when a row was given.
        validator->AddMethod("CheckValue", [row](std::span<Variant> a) {
            a[4] = row;
            return Variant(!row.IsEmpty());
        });
        UseHost(FakeHost({}, validator));
        UseConverter(c.ui, false);
        const auto entry = host.ReadProgramEntry("KVSR58");
        EXPECT_EQ(entry.title, c.title);
        EXPECT_EQ(entry.requestIn936, c.in936);
        // Each lookup asks CheckValue on ADMMB with the module ID wrapped in an array.
        EXPECT_EQ(
            validator->calls.back(), "CheckValue L\"ADMMB\" L\"01\" L\"DEMO\" ['KVSR58'] Empty");
    }
}

TEST_F(HostServicesTest, MessageTemplates)
{
    auto fake = FakeHost({});
    UseHost(fake);
    EXPECT_EQ(host.GetMessageText("W", "000002"), "[W000002] %s");
    // A null answer to GetMessage is no text, so the placeholder is returned.
    fake->AddMethod("GetMessage", [](std::span<Variant>) { return Variant::Null(); });
    EXPECT_EQ(host.GetMessageText("W", "000002"), "Can not Get Message\rType= W, ID= 000002 ")
        << "an answer that is no text";

    // The stand-in's templates.
    host.SetHostObject(Variant(Installation::Get().Host()));
    EXPECT_EQ(host.GetMessageText("E", "000038"), "传入作业的环境参数不足，无法开启此作业！");
}

} // namespace
