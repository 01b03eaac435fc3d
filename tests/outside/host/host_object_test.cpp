/*
 * Exercises the host automation object built from the fixture's options: the services it hands
 * out, its message templates, the counter's settings and SQL answers, the SQL dialect rewrite and
 * the demo database underneath. Most tests reach the host through HostFixture's host pointer and
 * its Service helper. A fresh object is made with CreateHostObject whenever an option such as the
 * product id or the help callback changes. The database and registration tests build their files
 * under the test temp folder and remove them at the end. The registration test reaches the host
 * only by its class name, first through an in-process registration and then through a registry
 * file named in the environment.
 */
#include "DemoDatabase.h"
#include "HostCounter.h"
#include "HostTestSupport.h"
#include "platform/Clock.h"
#include "support/LanguageInstallation.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <fstream>

using namespace zrv;
using zrv::test::HostFixture;

namespace {

// Counts non-overlapping "%s" occurrences by restarting the search two characters past each hit;
// "%s and %s" finds positions 0 and 7 and gives 2.
int Placeholders(const std::string& text)
{
    int n = 0;
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2))
        ++n;
    return n;
}

// The value of a setting in a GetSysInfo answer; "<missing>" when it is not there.
std::string SettingOf(const Variant& info, const std::string& name)
{
    // Row 0 of the first dimension holds names and row 1 holds values, walked along the second
    // dimension; names compare exactly, so "Sys001" and "SYS001" are different keys.
    for (int i = info.LowBound(2); i <= info.HighBound(2); ++i)
        if (info.At(0, i).ToString() == name)
            return info.At(1, i).ToString();
    return "<missing>";
}

// Opens the file directly with sqlite3, outside DemoDatabase, so a test can change the database
// behind its back before reopening it.
void Exec(const std::string& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

class HostObject : public HostFixture { };

TEST_F(HostObject, AnswersEditionVersionHelpAndFileDescriptors)
{
    EXPECT_EQ(host->Call("VersionType").ToInt(), 9);
    EXPECT_EQ(host->Call("ProductID").ToInt(), 1);
    // Options are read when a host object is created; changing productId leaves host alone, so a
    // new object is needed to see 5.
    options.productId = 5;
    EXPECT_EQ(CreateHostObject(options)->Call("ProductID").ToInt(), 5);

    std::string system, topic;
    // The callback records what CallHelp hands over: its one argument is a two-element array whose
    // items arrive as system and topic.
    options.help = [&](const std::string& s, const std::string& t) {
        system = s;
        topic = t;
    };
    CreateHostObject(options)->Call(
        "CallHelp", { Variant::ArrayOf({ Variant::Wide("KVS"), Variant::Wide("58R00000") }) });
    EXPECT_EQ(system, "KVS");
    EXPECT_EQ(topic, "58R00000");

    // GetFileList takes an array of names, matches the lower-case name to the upper-case package
    // file, and answers one Modify/Path descriptor; an unknown name gives an empty string.
    const std::string descriptor
        = host->Call("GetFileList", { Variant::ArrayOf({ Variant::Wide("kvsr58s.dll") }) })
              .ToString();
    EXPECT_EQ(descriptor,
        "<Modify>2024-05-06 10:20:00</Modify><Path>\\\\APPSRV\\ZRV\\S_PKG\\KVSR58S.DLL</Path>");
    EXPECT_EQ(
        host->Call("GetFileList", { Variant::ArrayOf({ Variant::Wide("other.dll") }) }).ToString(),
        "");

    // One service object of each kind per host object.
    EXPECT_EQ(Service("Com_Counter"), Service("Com_Counter"));
    EXPECT_NE(Service("Com_Validator"), nullptr);
    EXPECT_NE(Service("Com_F2Window"), nullptr);
}

TEST_F(HostObject, HasATemplateForEveryMessageCodeTheModuleUses)
{
    // Each case gives a message type, its number and how many %s slots the template must carry.
    struct Case {
        const char* type;
        const char* number;
        int parameters;
    } cases[] = {
        { "E", "000001", 1 },
        { "E", "000005", 1 },
        { "E", "000006", 0 },
        { "E", "000013", 1 },
        { "E", "000015", 0 },
        { "E", "000016", 0 },
        { "E", "000030", 1 },
        { "E", "000036", 0 },
        { "E", "000037", 0 },
        { "E", "000038", 0 },
        { "E", "100082", 2 },
        { "I", "000003", 0 },
        { "I", "000004", 1 },
        { "I", "000005", 0 },
        { "I", "000008", 0 },
        { "I", "000009", 0 },
        { "I", "000010", 0 },
        { "I", "000011", 0 },
        { "W", "000002", 3 },
        { "W", "000003", 3 },
        { "W", "000004", 1 },
        { "W", "000014", 0 },
        { "R", "100235", 0 },
        { "R", "100236", 0 },
        { "R", "200235", 0 },
    };
    // Each template must be a wide string, must not be the undefined-message fallback and must
    // hold exactly the listed placeholders; SCOPED_TRACE tags failures with type;number.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + ";" + c.number);
        const Variant text
            = host->Call("GetMessage", { Variant::Wide(c.type), Variant::Wide(c.number) });
        EXPECT_EQ(text.Type(), varOleStr);
        EXPECT_EQ(text.ToString().find("未定义"), std::string::npos) << text.ToString();
        EXPECT_EQ(Placeholders(text.ToString()), c.parameters) << text.ToString();
    }
    {
        // An English interface gets English templates with the same parameters.
        zrv::test::TLanguageInstallation english("437");
        // A byte of 0xe3 or more can only lead a UTF-8 sequence for a character at U+3000 or
        // above, which covers the Chinese ones, so any such byte fails an English template.
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.type) + ";" + c.number);
            const std::string text
                = host->Call("GetMessage", { Variant::Wide(c.type), Variant::Wide(c.number) })
                      .ToString();
            EXPECT_EQ(Placeholders(text), c.parameters) << text;
            for (unsigned char ch : text)
                EXPECT_LT(ch, 0xe3) << "Chinese left in " << text;
        }
    }
    // Lookup normalises its arguments: a lower-case type and a number without leading zeros,
    // passed as narrow variants, reach the same template as E;000006.
    EXPECT_EQ(host->Call("GetMessage", { Variant("e"), Variant("6") }).ToString(),
        host->Call("GetMessage", { Variant("E"), Variant("000006") }).ToString());
    // An unknown code is not an error; the fallback text echoes type and number and has no
    // placeholders.
    const std::string unknown
        = host->Call("GetMessage", { Variant("E"), Variant("999999") }).ToString();
    EXPECT_EQ(unknown, "未定义的信息 [E;999999]");
    EXPECT_EQ(Placeholders(unknown), 0);
}

TEST_F(HostObject, CounterGivesTheCompanysSettings)
{
    DispatchPtr counter = Service("Com_Counter");
    std::vector<Variant> company { Variant::Wide("DEMO") };
    // GetSysInfo takes the company code by reference and answers a two-dimensional array: 0..1 for
    // name and value, then one column per setting starting at 0.
    const Variant info = counter->CallRef("GetSysInfo", company);
    ASSERT_EQ(info.DimCount(), 2);
    EXPECT_EQ(info.LowBound(1), 0);
    EXPECT_EQ(info.HighBound(1), 1);
    EXPECT_EQ(info.LowBound(2), 0);
    EXPECT_EQ(SettingOf(info, "Sys001"), "1");
    EXPECT_EQ(SettingOf(info, "Sys002"), "/");
    EXPECT_EQ(SettingOf(info, "ZRV002"), "华东示范贸易股份有限公司");
    EXPECT_EQ(SettingOf(info, "SYS007"), "产品大类");
    // An empty value differs from "<missing>": SYS010 is present but blank.
    EXPECT_EQ(SettingOf(info, "SYS010"), "");
    EXPECT_EQ(SettingOf(info, "SYS026"), "2");
    EXPECT_EQ(SettingOf(info, "SYS181"), "Y");

    // A company's own settings win over the common ones, which fill the rest.
    std::vector<Variant> taiwan { Variant::Wide("TW01") };
    // Sys001 and the company name come from the company's own rows, Sys002 from the common ones;
    // equal counts show the merge adds or drops no names.
    const Variant tw = counter->CallRef("GetSysInfo", taiwan);
    EXPECT_EQ(SettingOf(tw, "Sys001"), "5");
    EXPECT_EQ(SettingOf(tw, "ZRV002"), "台湾示范实业股份有限公司");
    EXPECT_EQ(SettingOf(tw, "Sys002"), "/");
    EXPECT_EQ(tw.Count(2), info.Count(2));
}

TEST_F(HostObject, SimpleSqlAnswersTheFirstRowOfTheModulesQueries)
{
    DispatchPtr counter = Service("Com_Counter");
    // Builds GetCounter's SIMPLESQL call: the query with its column name, then company and
    // database codes; the answer is the first row as a row-by-column array, or empty when nothing
    // matches.
    auto simple = [&](const std::string& sql) {
        std::vector<Variant> args { Variant("SIMPLESQL"),
            Variant::ArrayOf({ Variant::Wide(sql), Variant("MA003") }),
            Variant::ArrayOf({ Variant::Wide("DEMO"), Variant::Wide("DEMODB") }) };
        return counter->CallRef("GetCounter", args);
    };
    // The texts exactly as the module sends them, trailing blank included.
    const Variant startup = simple("SELECT MA003 FROM ZRVINTMA WHERE MA001='StartupPortal' ");
    ASSERT_TRUE(startup.IsArray());
    EXPECT_EQ(startup[0][0].ToString(), "N");
    EXPECT_EQ(simple("SELECT MA003 FROM ZRVINTMA WHERE MA001='Portal WS' ")[0][0].ToString(),
        "http://127.0.0.1:8766/PortalService.asmx");
    EXPECT_TRUE(simple("SELECT MA003 FROM ZRVINTMA WHERE MA001='Nothing' ").IsEmpty());
    // ISNULL and LEN are rewritten before running, so column 1 holds LEN('abc') = 3.
    EXPECT_EQ(simple("SELECT ISNULL(NULL, 'x'), LEN('abc')")[0][1].ToInt(), 3);

    // Only a single SELECT on a known table is run; the other statements raise AutomationError,
    // and the later count of 2 shows the DELETEs changed nothing.
    EXPECT_THROW(simple("DELETE FROM ZRVINTMA"), AutomationError);
    EXPECT_THROW(simple("SELECT 1; DELETE FROM ZRVINTMA"), AutomationError);
    EXPECT_THROW(simple("SELECT * FROM NOSUCHTABLE"), AutomationError);
    EXPECT_EQ(simple("SELECT COUNT(*) FROM ZRVINTMA")[0][0].ToInt(), 2);
    // Another GetCounter kind such as NEXTNO raises AutomationError rather than being answered.
    std::vector<Variant> other { Variant("NEXTNO"), Variant::ArrayOf({ Variant("x") }), Variant() };
    EXPECT_THROW(counter->CallRef("GetCounter", other), AutomationError);
}

TEST(HostCounterDialect, TranslatesOutsideQuotesOnly)
{
    // The fixed clock makes GETDATE() rewrite to a known literal holding the local time as
    // YYYY-MM-DD HH:MM:SS.
    TScopedClock clock(FixedClock(LocalClockTime(2024, 2, 29, 8, 5, 9)));
    // Rewrites apply to whole function names of any case followed by an open bracket, spaces
    // before it dropped; text in single quotes (with '' as an escaped quote), double quotes or
    // square brackets is copied unchanged, as is everything after an unterminated quote.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        { "SELECT ISNULL(A, '') FROM T", "SELECT IFNULL(A, '') FROM T" },
        { "select isnull (a,0), len(b) from t", "select IFNULL(a,0), LENGTH(b) from t" },
        { "SELECT GETDATE( )", "SELECT datetime('2024-02-29 08:05:09')" },
        { "SELECT 'ISNULL(x)', \"LEN(\", [GETDATE()] FROM T",
            "SELECT 'ISNULL(x)', \"LEN(\", [GETDATE()] FROM T" },
        { "SELECT 'it''s ISNULL(' || ISNULL(A,1)", "SELECT 'it''s ISNULL(' || IFNULL(A,1)" },
        { "SELECT MYISNULL(A), LENGTH(B)", "SELECT MYISNULL(A), LENGTH(B)" },
        { "SELECT 'unterminated ISNULL(", "SELECT 'unterminated ISNULL(" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostCounter::ToSQLite(c.in), c.out) << c.in;
}

TEST(DemoDatabaseBuild, IsBuiltFromTheSeedAndRebuiltWhenTheSeedIsNewer)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / "host_demo_build";
    std::filesystem::remove_all(folder);
    // The sub folder does not exist yet, so the constructor must create parent folders.
    const std::string path = (folder / "sub" / "demo.db").string();

    // SeedVersion reads the version the seed text declares; the built-in seed declares at least 2.
    EXPECT_GE(DemoDatabase::SeedVersion(DemoDatabase::SeedText()), 2);
    {
        DemoDatabase db(path);
        EXPECT_EQ(db.Query("SELECT MB002 FROM ADMMB WHERE MB001 = 'KVSR58'")[0][0].ToString(),
            "进退货明细表(依供应商)");
        // Query throws on a missing table, so each listed table must exist after the build.
        for (const char* table : { "PURMA", "INVMA", "INVMB", "CMSMR", "CMSMK", "CMSMF", "CMSMT",
                 "CMSMS", "CMSMA", "GENES", "ZRVMA", "ZRVINTMA", "CMSMC", "PURTG", "PURTH" })
            EXPECT_NO_THROW(db.Query(std::string("SELECT COUNT(*) FROM ") + table)) << table;
    }
    // Local changes survive reopening; a database of an older seed is rebuilt.
    Exec(path, "UPDATE CMSMF SET MF002 = 'changed' WHERE MF001 = 'USD'");
    EXPECT_EQ(
        DemoDatabase(path).Query("SELECT MF002 FROM CMSMF WHERE MF001 = 'USD'")[0][0].ToString(),
        "changed");
    // A user_version of 0 makes the file look built from an older seed, so the next open rebuilds
    // it and the seed's value replaces the local change.
    Exec(path, "PRAGMA user_version = 0");
    EXPECT_EQ(
        DemoDatabase(path).Query("SELECT MF002 FROM CMSMF WHERE MF001 = 'USD'")[0][0].ToString(),
        "美元");

    // Another seed can be given by file.
    const std::string seed = (folder / "seed.sql").string();
    std::ofstream(seed)
        << "PRAGMA user_version = 7;\nCREATE TABLE HOSTSET (NAME TEXT, VALUE TEXT);\n";
    {
        test::TScopedEnv seedFile("ZRV_DEMO_SEED", seed);
        EXPECT_EQ(DemoDatabase::SeedVersion(DemoDatabase::SeedText()), 7);
        EXPECT_EQ(DemoDatabase(":memory:").Query("SELECT COUNT(*) FROM HOSTSET")[0][0].ToInt(), 0);
    }
    // A path whose folder cannot be created raises DemoDatabaseError.
    EXPECT_THROW(DemoDatabase("/proc/no/such/place/demo.db"), DemoDatabaseError);
    std::filesystem::remove_all(folder);
}

TEST(HostRegistration, TheHostIsCreatedByItsName)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / "host_registration";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    HostOptions options;
    options.databasePath = (folder / "demo.db").string();
    // While registered, CreateObject resolves the class name to a host over options.databasePath.
    RegisterHostStandIn(options);
    EXPECT_EQ(CreateObject("HalvorWorkCenter.Manager")->Call("VersionType").ToInt(), 9);
    UnregisterHostStandIn();

    // Through the class registry, as a module running without a shell creates it.
    const std::string registry = (folder / "registry.ini").string();
    // The registry file maps the class name to a library, and ZRV_DEMO_DB gives the database that
    // library's host opens; both are set before CreateObject.
    std::ofstream(registry)
        << "[Software\\Classes\\HalvorWorkCenter.Manager]\nLibrary=HalvorWorkCenter.so\n";
    test::TScopedEnv registryFile("ZRV_REGISTRY_FILE", registry);
    test::TScopedEnv database("ZRV_DEMO_DB", options.databasePath);
    DispatchPtr host = CreateObject("HalvorWorkCenter.Manager");
    EXPECT_EQ(host->Call("GetMessage", { Variant("E"), Variant("000006") }).ToString(),
        "无法连接应用服务器，请检查客户端配置文件中的服务器地址与端口！");
    // Com_Validator is read as a host property returning a dispatch object; CheckValue is true
    // because the demo data has a CMSMF row for USD.
    DispatchPtr validator = host->Call("Com_Validator").ToDispatch();
    std::vector<Variant> args { Variant("CMSMF"), Variant("01"), Variant("DEMODB"),
        Variant::ArrayOf({ Variant("USD") }), Variant() };
    EXPECT_TRUE(validator->CallRef("CheckValue", args).ToBool());
    host.reset();
    std::filesystem::remove_all(folder);
}
