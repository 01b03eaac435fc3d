/*
 * Drives the ReportCounterS automation object end to end against a temporary database. Each
 * fixture test registers the class for that file, creates objects by ProgID and calls them by
 * name, then checks the effects through ReportStore and TProgramAllowList opened directly on the
 * same file. Accepted requests become jobs whose identifiers count up per day. Malformed or
 * refused requests answer "ERROR" and leave a description in ErrorDescript, while wrong argument
 * lists and unknown providers raise AutomationError instead. Saved schemes are read back by
 * calling LoadTable and then AS_GetRecords, and a fixed clock anchors every timed and repeating
 * check.
 */
#include "AppServerTestSupport.h"
#include "ProgramAllowList.h"
#include "ReportCounterS.h"
#include "ReportStore.h"

#include "platform/Automation.h"
#include "platform/Clock.h"
#include "platform/VariantStream.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>

using namespace zrv;
using zrv::test::RunRequest;
using zrv::test::TempDatabase;

namespace {

// ProgID that SetUp registers. Every Create call uses it, and so does the registry test, which
// loads it through an INI file instead.
const char* const kProgId = "ReportCounterS.dmReportCounter";

class ReportCounter : public ::testing::Test {
protected:
    // Binds the class to this test's database path, so every object created during the test reads
    // and writes that file. A test that needs another path unregisters and registers again itself.
    void SetUp() override { RegisterReportCounterS(db.Path()); }
    void TearDown() override { UnregisterReportCounterS(); }

    DispatchPtr Create() { return CreateObject(kProgId); }

    // Declared before the clock and used by SetUp. Each test gets a fresh file, so job counters,
    // schemes and rights start empty.
    TempDatabase db;
    // Timed and repeating requests are checked against "now": the morning before their runs.
    TScopedClock clock { FixedClock(LocalClockTime(2024, 5, 7, 8, 0, 0)) };
};

// The three-item key [name, user, module] taken by LoadTable, ChangeConName and DeleteConTable.
// The defaults match the user and module the schemes below are saved under.
Variant Key(
    const std::string& name, const std::string& user = "DS", const std::string& module = "KVSR58")
{
    return Variant::ArrayOf({ Variant::Wide(name), Variant::Wide(user), Variant::Wide(module) });
}

// The seven items InsertConTable takes, in order: name, user, a fixed date, module, a control
// list, the values text and the replace flag. Rows checks the date and module on every row it
// reads back.
Variant Scheme(const std::string& name, const std::string& values, bool replace,
    const std::string& user = "DS")
{
    return Variant::ArrayOf({ Variant::Wide(name), Variant::Wide(user), Variant::Wide("20240506"),
        Variant::Wide("KVSR58"), Variant::Wide("sp01.style;cbo02.itemindex;"),
        Variant::Wide(values), replace });
}

// The rows "pvdConSave" delivers, as [name, values] pairs.
std::vector<std::pair<std::string, std::string>> Rows(
    const DispatchPtr& app, const std::string& user = "DS")
{
    // LoadTable selects the user and module whose schemes the provider delivers. A fresh object
    // that never called it delivers no rows.
    app->Call("LoadTable", { Variant::ArrayOf({ Variant::Wide(user), Variant::Wide("KVSR58") }) });
    // The reply is a pair: item 0 names the columns and item 1 holds the rows. Columns 0 and 5
    // therefore carry a scheme's name and its values.
    const Variant records = app->Call("AS_GetRecords", { Variant("pvdConSave") });
    EXPECT_EQ(records[0][0].ToString(), "NCONDITION");
    EXPECT_EQ(records[0][5].ToString(), "VCONDITION");
    std::vector<std::pair<std::string, std::string>> rows;
    // Every delivered row must belong to the loaded user and module, which shows LoadTable filters
    // on both.
    for (const Variant& r : records[1].Items()) {
        EXPECT_EQ(r[1].ToString(), user);
        EXPECT_EQ(r[2].ToString(), "KVSR58");
        EXPECT_EQ(r[3].ToString(), "20240506");
        rows.emplace_back(r[0].ToString(), r[5].ToString());
    }
    return rows;
}

} // namespace

TEST_F(ReportCounter, AcceptedRequestsBecomeJobsKeepingTheWholeRequest)
{
    DispatchPtr app = Create();
    const Variant request = RunRequest("DS", 20, 2);
    // The same request is sent twice without a request key, and the second call still yields a
    // text identifier. It is a second job, which is why the next identifier below is two ahead
    // rather than one.
    const std::string first = app->Call("Request", { request }).ToString();
    EXPECT_EQ(app->Call("Request", { request }).Type(), varOleStr);
    // Fourteen characters: the eight-character day followed by six characters of counter.
    ASSERT_EQ(first.size(), 14u);
    EXPECT_EQ(app->Get("ErrorDescript").ToString(), "");

    // Identifiers count up within the day; J8 (the first eight characters) is the day.
    const std::string second
        = app->Call("Request1", { RunRequest("DS", 3, 0, true), Variant::Wide("PC-17") })
              .ToString();
    // Request1 also takes a computer name, which is stored on the job.
    EXPECT_EQ(second.substr(0, 8), first.substr(0, 8));
    // Worked example: if the first identifier ends in 000005, the duplicate took 000006 and this
    // request 000007, hence plus 2.
    EXPECT_EQ(std::stoll(second.substr(8)), std::stoll(first.substr(8)) + 2);

    ReportStore store(db.Path());
    const auto job = store.Job(first);
    ASSERT_TRUE(job);
    // The stored request equals the whole Variant that was sent.
    EXPECT_TRUE(job->request == request);
    EXPECT_EQ(job->programme, "KVSR58");
    EXPECT_EQ(job->creator, "DS");
    EXPECT_EQ(job->mode, 2);
    EXPECT_EQ(job->status, "S");
    // The timed mode-2 job is stored as "S" with a run time half an hour after the fixed clock's
    // 08:00.
    EXPECT_EQ(job->runAt, "2024-05-07 08:30:00");
    const auto repeating = store.Job(second);
    ASSERT_TRUE(repeating);
    // A repeating request is stored as status "P" and kind "r", with the computer name that
    // Request1 passed.
    EXPECT_EQ(repeating->status, "P");
    EXPECT_EQ(repeating->kind, "r");
    EXPECT_EQ(repeating->computer, "PC-17");
    // A repeat record exists only for repeating jobs.
    EXPECT_FALSE(store.Repeat(first)) << "a single job has no repeat part";

    // The report form records how its run ended; the identifier comes back unchanged.
    std::vector<Variant> args { Variant::Wide(second), Variant::Wide("打印机未就绪; "),
        Variant::FromDate(45419.75) };
    // CallRef passes the arguments by reference, so the server could write back into them. The
    // identifier in args[0] must come back as sent.
    app->CallRef("UpdateStatus1", args);
    EXPECT_EQ(args[0].ToString(), second);
    EXPECT_EQ(store.Job(second)->status, "E");
    // The date serial 45419.75 is 2024-05-07 plus three quarters of a day, which stores as 18:00.
    EXPECT_EQ(store.Job(second)->updated, "2024-05-07 18:00:00");
    // A job the server never registered cannot end: the caller hears so.
    std::vector<Variant> unknown { Variant::Wide("ERROR"), Variant::Wide(""),
        Variant::FromDate(45419.75) };
    // An unknown identifier raises AutomationError rather than answering a text.
    EXPECT_THROW(app->CallRef("UpdateStatus1", unknown), AutomationError);
}

TEST_F(ReportCounter, ARepeatingJobKeepsItsScheduleAndRulesAsSent)
{
    DispatchPtr app = Create();
    // Each case pairs the schedule and range items sent with the RepeatRecord expected back. Parts
    // that a schedule kind does not use are expected as -1 or empty.
    struct Case {
        const char* name;
        Variant schedule;
        Variant range;
        RepeatRecord expected;
    } cases[] = {
        { "every 3 days, no end", Variant::ArrayOf({ 0, Variant::Wide("3") }),
            Variant::ArrayOf({ Variant::Wide("20240507"), 0 }),
            { "Y", "06:05", 0, "3", -1, -1, "", -1, {}, 0, "20240507", "", "", {} } },
        { "every 2 weeks on Monday, five times",
            Variant::ArrayOf({ 1, Variant::ArrayOf({ Variant::Wide("2"), 1 }) }),
            Variant::ArrayOf({ Variant::Wide("20240507"), 1, Variant::Wide("5") }),
            { "Y", "06:05", 1, "2", 1, -1, "", -1, {}, 1, "20240507", "5", "", {} } },
        { "every month on day 31, until the year's end",
            Variant::ArrayOf(
                { 2, Variant::ArrayOf({ 0, Variant::Wide("1"), Variant::Wide("31") }) }),
            Variant::ArrayOf({ Variant::Wide("20240507"), 2, Variant::Wide("20241231") }),
            { "Y", "06:05", 2, "1", -1, 0, "31", -1, {}, 2, "20240507", "", "20241231", {} } },
        { "every 2 months on the last Friday",
            Variant::ArrayOf({ 2, Variant::ArrayOf({ 1, Variant::Wide("2"), 4, 5 }) }),
            Variant::ArrayOf({ Variant::Wide("20240507"), 0 }),
            { "Y", "06:05", 2, "2", 5, 1, "", 4, {}, 0, "20240507", "", "", {} } },
        { "every one and a half hours", Variant::ArrayOf({ 3, 1.5 }),
            Variant::ArrayOf({ Variant::Wide("20240507"), 0 }),
            { "Y", "06:05", 3, "1.5", -1, -1, "", -1, {}, 0, "20240507", "", "", {} } },
    };
    ReportStore store(db.Path());
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A repeating timed request. Its settings item 3 becomes [flag, start time, schedule,
        // range] for the case.
        Variant request = RunRequest("DS", 6, 2, true);
        request[3]
            = Variant::ArrayOf({ Variant::Wide("Y"), Variant::Wide("06:05"), c.schedule, c.range });
        // A second rule text with \003 between fields, added next to the one RunRequest already
        // carries.
        const std::string rule = "1\003ed02\003Y\0030\0030\0030\003-1\003D\0032";
        // Item 4 becomes [count, existing rule, new rule]. The count of 2 must match the rules
        // actually sent; compare the "more rules counted than sent" refusal.
        request[4] = Variant::ArrayOf({ 2, request[4][1], Variant::Wide(rule) });
        const std::string id = app->Call("Request", { request }).ToString();
        // On refusal, the description is printed to explain the failure.
        ASSERT_NE(id, "ERROR") << app->Get("ErrorDescript").ToString();
        const auto job = store.Job(id);
        ASSERT_TRUE(job);
        EXPECT_TRUE(job->request == request);
        const auto repeat = store.Repeat(id);
        ASSERT_TRUE(repeat);
        // Filled in per case: the stored repeat keeps the schedule Variant exactly as sent and
        // both rule texts in the order they were sent.
        c.expected.schedule = c.schedule;
        c.expected.rules
            = { "0\003sp06\003Y\0030\0030\0031\0030\003Y\0030\0030\0032\0030\003D\0036", rule };
        // On a mismatch, the message shows the stored interval text and the stored schedule.
        EXPECT_TRUE(*repeat == c.expected) << repeat->every << " " << repeat->schedule.Debug();
    }
}

TEST_F(ReportCounter, MalformedOrRefusedRequestsAnswerErrorWithADescription)
{
    DispatchPtr app = Create();
    // The header's item 3 no longer agrees with the number of condition texts sent.
    Variant wrongCount = RunRequest("DS");
    wrongCount[0][3] = 19;
    Variant zeroBased = RunRequest("DS");
    // A header indexed from 0, refused because the header must start at index 1.
    zeroBased[0] = Variant::ArrayOf({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 });
    Variant noUser = RunRequest("DS");
    noUser[0][5] = Variant::Wide(" ");
    Variant unreadable = RunRequest("DS");
    // The header size item sent as text instead of a number.
    unreadable[0][2] = Variant::Wide("fourteen");
    // Each helper builds a valid repeating request and replaces one item, so only that item can
    // cause the refusal.
    auto withSettings = [](const Variant& settings) {
        Variant r = RunRequest("DS", 3, 0, true);
        r[3] = settings;
        return r;
    };
    auto withRules = [](const Variant& rules) {
        Variant r = RunRequest("DS", 3, 0, true);
        r[4] = rules;
        return r;
    };

    struct Case {
        const char* name;
        Variant request;
        const char* says;
    } cases[] = {
        { "not an array", Variant::Wide("KVSR58"), "一维数组" },
        { "four parts", Variant::ArrayOf({ 1, 2, 3, 4 }), "3 或 5" },
        { "header from 0", zeroBased, "从 1 起算" },
        { "condition count differs", wrongCount, "条件文字数组" },
        { "header size unreadable", unreadable, "无法读取" },
        { "no user", noUser, "未指明用户" },
        { "repeat settings too short", withSettings(Variant::ArrayOf({ Variant::Wide("Y") })),
            "4 项" },
        { "unknown schedule kind",
            withSettings(Variant::ArrayOf({ Variant::Wide("Y"), Variant::Wide("08:30"),
                Variant::ArrayOf({ 7, 1 }), Variant::ArrayOf({ Variant::Wide("20240507"), 0 }) })),
            "循环模式 7" },
        { "weekly without a weekday",
            withSettings(Variant::ArrayOf({ Variant::Wide("Y"), Variant::Wide("08:30"),
                Variant::ArrayOf({ 1, Variant::Wide("2") }),
                Variant::ArrayOf({ Variant::Wide("20240507"), 0 }) })),
            "无法读取" },
        { "more rules counted than sent", withRules(Variant::ArrayOf({ 3, Variant::Wide("r") })),
            "个数 3" },
    };
    // Every case must answer "ERROR" and leave a description containing the case's fragment.
    // Matching a fragment keeps the cases independent of the surrounding wording.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app->Call("Request", { c.request }).ToString(), "ERROR");
        EXPECT_NE(app->Get("ErrorDescript").ToString().find(c.says), std::string::npos)
            << app->Get("ErrorDescript").ToString();
    }

    // The operator can make the server refuse every request with a text of their choosing.
    ReportStore(db.Path()).SetSetting("RequestFailure", "报表服务器维护中");
    // The setting is read as each request arrives, so an object created earlier still refuses. The
    // description is then exactly the operator's text.
    EXPECT_EQ(app->Call("Request1", { RunRequest("DS"), Variant::Wide("PC") }).ToString(), "ERROR");
    EXPECT_EQ(app->Get("ErrorDescript").ToString(), "报表服务器维护中");
    // No job was stored, neither by this refusal nor by any of the malformed requests above.
    EXPECT_TRUE(ReportStore(db.Path()).JobIds().empty());
}

TEST_F(ReportCounter, RequestsAreCheckedWhenTheyArriveAndRefusalsSayWhy)
{
    DispatchPtr app = Create();
    // Replaces one header item of a three-condition request. From the cases, item 1 is the
    // program, 4 the company, 5 the user, 7 the generation time, 10 the mode and 11 the run time.
    auto with = [](int item, const Variant& value, int mode = 0) {
        Variant r = RunRequest("DS", 3, mode);
        r[0][item] = value;
        return r;
    };
    // Replaces one entry of the condition labels (item 1) or of the condition values (item 2).
    auto conditions = [](int index, const Variant& value, bool label) {
        Variant r = RunRequest("DS", 3);
        r[label ? 1 : 2][index] = value;
        return r;
    };
    Variant tooMany = RunRequest("DS", 300);
    Variant ended = RunRequest("DS", 3, 2, true);
    // A range that ended on 2024-03-01, before the fixed clock's 2024-05-07.
    ended[3][3] = Variant::ArrayOf({ Variant::Wide("20240101"), 2, Variant::Wide("20240301") });
    Variant badSchedule = RunRequest("DS", 3, 2, true);
    // A weekly schedule naming weekday 9.
    badSchedule[3][2] = Variant::ArrayOf({ 1, Variant::ArrayOf({ Variant::Wide("2"), 9 }) });
    const Variant nested = Variant::ArrayOf({ Variant::ArrayOf({ Variant::Wide("x") }) });

    struct Case {
        const char* name;
        std::vector<Variant> args;
        const char* says;
    } cases[] = {
        { "mode 7", { with(10, 7) }, "生成方式" },
        { "mode -1", { with(10, -1) }, "生成方式" },
        { "mode as text", { with(10, Variant::Wide("1")) }, "生成方式" },
        { "mode as a boolean", { with(10, true) }, "生成方式" },
        { "timed at \"tomorrow\"", { with(11, Variant::Wide("tomorrow"), 2) }, "生成时间" },
        { "timed yesterday", { with(11, Variant::FromDate(45418.3), 2) }, "已经过去" },
        { "timed in 20 years", { with(11, Variant::FromDate(45419.0 + 20 * 366), 2) }, "太远" },
        { "user of 100,000 characters", { with(5, Variant::Wide(std::string(100000, 'u'))) },
            "用户代号长度为 100000" },
        { "user of 16 Chinese characters",
            { with(5, Variant::Wide("用户名称用户名称用户名称用户名称")) }, "32 字节" },
        { "company too long", { with(4, Variant::Wide(std::string(31, 'c'))) }, "公司代号" },
        { "user as a number", { with(5, 42) }, "用户代号应为文字" },
        { "generation time as text", { with(7, Variant::Wide("now")) }, "第 7 项" },
        { "300 conditions", { tooMany }, "条件个数 300" },
        { "label not a pair", { conditions(2, Variant::Wide("x"), true) }, "条件 2 的文字" },
        { "value nested twice", { conditions(3, nested, false) }, "条件 3 的值" },
        { "repeat range already over", { ended }, "已经结束" },
        { "weekday 9", { badSchedule }, "周期设置无法读取" },
        { "extra argument", { RunRequest("DS"), Variant::Wide("PC") }, "只接受 1 个参数" },
        { "program not on the list", { with(1, Variant::Wide("KVSR99")) }, "不在服务器的程序表中" },
        { "program code a path", { with(1, Variant::Wide("../x/KVSR58")) }, "不是合法的程序代号" },
    };
    // The mode must be the integer 0, 1 or 2; text and a boolean are refused even when their value
    // would fit. The date serial 45418.3 falls on the day before the fixed clock, and 45419 + 7320
    // days lies about twenty years ahead. Sixteen Chinese characters in the user field count as 32
    // bytes, two per character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app->Call("Request", c.args).ToString(), "ERROR");
        EXPECT_NE(app->Get("ErrorDescript").ToString().find(c.says), std::string::npos)
            << app->Get("ErrorDescript").ToString();
    }
    // Request1 takes exactly two arguments, so a third is refused. A 64-character computer name is
    // refused as well, with a description naming it.
    EXPECT_EQ(app->Call("Request1",
                     { RunRequest("DS"), Variant::Wide(std::string(64, 'p')), Variant::Wide("") })
                  .ToString(),
        "ERROR");
    EXPECT_EQ(
        app->Call("Request1", { RunRequest("DS"), Variant::Wide(std::string(64, 'p')) }).ToString(),
        "ERROR");
    EXPECT_NE(app->Get("ErrorDescript").ToString().find("计算机名称"), std::string::npos);
    // None of the refusals in this test stored a job.
    EXPECT_TRUE(ReportStore(db.Path()).JobIds().empty());

    // What the window sends is taken: every mode, a timed job later today, a 9-item header.
    Variant shortHeader = RunRequest("DS", 2);
    // A nine-item header bounded 1..9. Item 2 holds the header's own size, so it is set to 9 here,
    // just as the keyed header below sets it to 15.
    Variant nine = Variant::Array(1, 9);
    for (int i = 1; i <= 9; ++i)
        nine[i] = shortHeader[0][i];
    nine[2] = 9;
    shortHeader[0] = nine;
    // These are accepted: each mode, a Chinese user name and the shorter header.
    for (const Variant& r : { RunRequest("DS", 3, 0), RunRequest("DS", 3, 1),
             RunRequest("DS", 3, 2), with(5, Variant::Wide("王小明")), shortHeader })
        EXPECT_NE(app->Call("Request", { r }).ToString(), "ERROR")
            << app->Get("ErrorDescript").ToString();

    // Other calls refuse arguments they do not take, as failed calls.
    EXPECT_THROW(app->Call("LoadTable", { Key("x"), Key("y") }), AutomationError);
    // Calls other than Request reject extra arguments by raising AutomationError, not by answering
    // "ERROR".
    EXPECT_THROW(app->Call("AS_GetProviderNames", { Variant(1) }), AutomationError);
    EXPECT_THROW(app->Call("GetPower",
                     { Variant::ArrayOf({ Variant::Wide("DB"), Variant::Wide("DS"),
                           Variant::Wide("KVSR58"), Variant::Wide("") }),
                         Variant(1) }),
        AutomationError);
}

TEST_F(ReportCounter, ARepeatedRequestKeyAnswersTheSameJobForTheSameUserOnly)
{
    DispatchPtr app = Create();
    // Copies the 14-item header into one bounded 1..15, sets the size item to 15 and puts the key
    // in item 15.
    auto keyed = [](const std::string& user, const std::string& key) {
        Variant r = RunRequest(user, 3);
        Variant header = Variant::Array(1, 15);
        for (int i = 1; i <= 14; ++i)
            header[i] = r[0][i];
        header[2] = 15;
        header[15] = Variant::Wide(key);
        r[0] = header;
        return r;
    };
    const std::string key = "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}";
    const std::string first = app->Call("Request", { keyed("DS", key) }).ToString();
    ASSERT_NE(first, "ERROR") << app->Get("ErrorDescript").ToString();
    // The reply was lost; the client sends the same request again, on another connection too.
    EXPECT_EQ(app->Call("Request", { keyed("DS", key) }).ToString(), first);
    // A second object on the same database answers the same identifier, so the key is matched
    // through the database rather than held per object.
    EXPECT_EQ(
        Create()->Call("Request1", { keyed("DS", key), Variant::Wide("PC") }).ToString(), first);
    // The key counts only together with the user: WL sending DS's key gets a new job.
    const std::string other = app->Call("Request", { keyed("WL", key) }).ToString();
    EXPECT_NE(other, first);
    const std::string fresh
        = app->Call("Request", { keyed("DS", "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f1}") })
              .ToString();
    EXPECT_NE(fresh, first);

    ReportStore store(db.Path());
    // Three jobs exist: first, WL's and fresh. The two repeats added none.
    EXPECT_EQ(store.JobIds().size(), 3u);
    // The job keeps the request in the window's layout, without the key.
    EXPECT_TRUE(store.Job(first)->request == RunRequest("DS", 3));
    // A last item that is no key is an item of the layout: the header stays as sent.
    Variant plain = keyed("DS", "not a key");
    // This last item lacks the braced form of the key above, so the 15-item header is stored
    // unchanged.
    const std::string kept = app->Call("Request", { plain }).ToString();
    ASSERT_NE(kept, "ERROR") << app->Get("ErrorDescript").ToString();
    EXPECT_TRUE(store.Job(kept)->request == plain);
}

TEST_F(ReportCounter, TheProgramTableNamesTheModulesThatMayRun)
{
    // A table opened on the test's database lists only KVSR58.
    TProgramAllowList list(db.Path());
    EXPECT_EQ(list.Modules(), std::vector<std::string> { "KVSR58" });
    struct Case {
        const char* code;
        bool allowed;
    } cases[]
        = { { "KVSR58", true }, { "kvsr58", true }, { "KVSR59", false }, { "../KVSR58", false },
              { "/tmp/KVSR58", false }, { "KVSR58 ", false }, { "", false }, { "KV.SR58", false } };
    // Matching ignores letter case and nothing else. Paths, a trailing space, an empty code and a
    // dot are all refused.
    for (const auto& c : cases)
        EXPECT_EQ(list.Allows(c.code), c.allowed) << c.code;

    // A code added in lower case is then allowed in upper case. A code containing a slash throws
    // invalid_argument instead of being stored.
    list.Add("kvsr59");
    EXPECT_TRUE(list.Allows("KVSR59"));
    EXPECT_THROW(list.Add("KV/59"), std::invalid_argument);
    DispatchPtr app = Create();
    Variant r = RunRequest("DS");
    r[0][1] = Variant::Wide("KVSR59");
    // The object existed before Remove, yet its next request is refused. The table is therefore
    // consulted on each request.
    EXPECT_NE(app->Call("Request", { r }).ToString(), "ERROR");
    EXPECT_TRUE(list.Remove("KVSR59"));
    EXPECT_EQ(app->Call("Request", { r }).ToString(), "ERROR");
    EXPECT_FALSE(list.Allows("KVSR59"));
}

TEST_F(ReportCounter, RightsComeFromTheMostSpecificRow)
{
    {
        ReportStore store(db.Path());
        // Rights rows are keyed by user and program, with "*" matching any. This row gives every
        // user rights on KVSR58.
        store.SetRights("*", "KVSR58", { "Y,Y,Y,YYYYYYYN", "" });
        store.SetRights("LI", "*", { "Y,N,N,NNNNNNNN", "供应商='V001'" });
        // This setting is exposed as the object's SQLType property.
        store.SetSetting("SQLType", "3");
    }
    DispatchPtr app = Create();
    // GetPower takes one four-item array: a database name, the user, the module and an empty text.
    auto power = [&](const std::string& user, const std::string& module) {
        return app->Call("GetPower",
            { Variant::ArrayOf({ Variant::Wide("DEMODB"), Variant::Wide(user),
                Variant::Wide(module), Variant::Wide("") }) });
    };
    // The module is given in lower case and still matches the KVSR58 row. The six-item reply is
    // all wide strings.
    const Variant ds = power("DS", "kvsr58");
    ASSERT_EQ(ds.Count(), 6);
    EXPECT_EQ(ds[0].ToString(), "DS");
    EXPECT_EQ(ds[1].ToString(), "Y,Y,Y,YYYYYYYN");
    EXPECT_EQ(ds[5].ToString(), "936");
    for (const Variant& v : ds.Items())
        EXPECT_EQ(v.Type(), varOleStr) << "the server's texts are wide";
    EXPECT_EQ(power("LI", "KVSR58")[1].ToString(), "Y,N,N,NNNNNNNN");
    EXPECT_EQ(power("LI", "KVSR58")[4].ToString(), "供应商='V001'");
    // When no row matches, every right is N.
    EXPECT_EQ(power("DS", "INVR05")[1].ToString(), "N,N,N,NNNNNNNN") << "no row, no rights";
    EXPECT_EQ(app->Get("SQLType").ToInt(), 3);
    ReportStore(db.Path()).SetRights("LI", "KVSR58", { "N,N,N,YNNNNNNN", "" });
    // A row naming both the user and the program outranks both wildcard rows.
    EXPECT_EQ(power("LI", "KVSR58")[1].ToString(), "N,N,N,YNNNNNNN") << "the row for both first";
    EXPECT_EQ(power("LI", "INVR05")[1].ToString(), "Y,N,N,NNNNNNNN");
}

// A database of the first version was seeded with full rights for any user on any program; it
// loses that row (and only that) when opened, an administrator's rows stay.
TEST(ReportStoreRights, TheSeededFullRightsRowForAnyUserGoesOnUpgrade)
{
    TempDatabase db;
    {
        // Builds a first-version database directly with SQLite. It holds the seeded '*','*'
        // full-rights row, an administrator's '*','KVSR58' row and user_version 1.
        sqlite3* old = nullptr;
        ASSERT_EQ(sqlite3_open(db.Path().c_str(), &old), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(old,
                      "CREATE TABLE RIGHTS (CREATOR TEXT NOT NULL, PROGRAMME TEXT NOT NULL,"
                      " POWER TEXT NOT NULL, BASELIMITED TEXT NOT NULL DEFAULT '',"
                      " PRIMARY KEY (CREATOR, PROGRAMME));"
                      "INSERT INTO RIGHTS VALUES ('*', '*', 'Y,Y,Y,YYYYYYYY', '');"
                      "INSERT INTO RIGHTS VALUES ('*', 'KVSR58', 'Y,N,N,NNNNNNNN', '');"
                      "PRAGMA user_version = 1;",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(old);
    }
    // Opening the file upgrades it: the seeded row is gone, so INVR05 gets no rights, while the
    // KVSR58 row stays.
    ReportStore store(db.Path());
    EXPECT_EQ(store.Rights("DS", "INVR05").power, "N,N,N,NNNNNNNN");
    EXPECT_EQ(store.Rights("DS", "KVSR58").power, "Y,N,N,NNNNNNNN");
    // The same row stored after the upgrade survives a reopen, so the removal does not repeat on
    // later opens.
    store.SetRights("*", "*", { "Y,Y,Y,YYYYYYYY", "" });
    EXPECT_EQ(ReportStore(db.Path()).Rights("DS", "INVR05").power, "Y,Y,Y,YYYYYYYY")
        << "a row an administrator stores is kept";
}

TEST_F(ReportCounter, SchemesAreSavedListedRenamedAndDeletedPerUserAndProgram)
{
    DispatchPtr app = Create();
    // Schemes are separate per user, so LI saving 月报 does not clash with DS's scheme of that name.
    EXPECT_EQ(app->Call("InsertConTable", { Scheme("月报", "1\r\n2\r\n", false) }).ToString(), "");
    EXPECT_EQ(app->Call("InsertConTable", { Scheme("周报", "3\r\n4\r\n", false) }).ToString(), "");
    EXPECT_EQ(app->Call("InsertConTable", { Scheme("月报", "x", false, "LI") }).ToString(), "");

    // Saving under a taken name needs the replace flag.
    EXPECT_EQ(app->Call("InsertConTable", { Scheme("月报", "9\r\n", false) }).ToString(),
        "此方案名已存在！");
    EXPECT_EQ(Rows(app),
        (std::vector<std::pair<std::string, std::string>> {
            { "周报", "3\r\n4\r\n" }, { "月报", "1\r\n2\r\n" } }));
    EXPECT_EQ(app->Call("InsertConTable", { Scheme("月报", "9\r\n", true) }).ToString(), "");
    // After a save with the replace flag, the 月报 row carries the new values.
    EXPECT_EQ(Rows(app)[1].second, "9\r\n");
    // A name made only of spaces counts as blank.
    EXPECT_EQ(
        app->Call("InsertConTable", { Scheme("  ", "9", true) }).ToString(), "方案名不可空白!");
    // Names are kept in 20 bytes of GBK: ten Chinese characters fit, eleven do not.
    EXPECT_EQ(
        app->Call("InsertConTable", { Scheme("一二三四五六七八九十一", "9", true) }).ToString(),
        "方案名长度不可大于20!");
    // Renaming applies the same 20-byte limit as saving.
    EXPECT_EQ(app->Call("ChangeConName", { Key("周报"), Key("一二三四五六七八九十一") }).ToString(),
        "方案名长度不可大于20!");

    // A rename onto a taken name is refused, and an unknown old name is reported by its name.
    EXPECT_EQ(app->Call("ChangeConName", { Key("周报"), Key("月报") }).ToString(),
        "此方案名称已经存在！");
    EXPECT_EQ(
        app->Call("ChangeConName", { Key("季报"), Key("年报") }).ToString(), "方案不存在：季报");
    EXPECT_EQ(app->Call("ChangeConName", { Key("周报"), Key("周报二") }).ToString(), "");
    EXPECT_EQ(app->Call("DeleteConTable", { Key("月报") }).ToString(), "");
    // The second delete of the same name finds nothing and says so.
    EXPECT_EQ(app->Call("DeleteConTable", { Key("月报") }).ToString(), "方案不存在：月报");
    EXPECT_EQ(Rows(app),
        (std::vector<std::pair<std::string, std::string>> { { "周报二", "3\r\n4\r\n" } }));
    // LI's scheme is untouched by DS's renames and deletes.
    EXPECT_EQ(Rows(app, "LI").size(), 1u);

    // Before any LoadTable the provider delivers nothing; unknown providers are refused.
    DispatchPtr fresh = Create();
    // Provider names match regardless of case. Before any LoadTable, the rows item is empty.
    EXPECT_EQ(fresh->Call("AS_GetRecords", { Variant("PVDCONSAVE") })[1].Count(), 0);
    EXPECT_THROW(fresh->Call("AS_GetRecords", { Variant("pvdOther") }), AutomationError);
    // A non-array argument raises AutomationError rather than answering a message.
    EXPECT_THROW(fresh->Call("InsertConTable", { Variant::Wide("not an array") }), AutomationError);
}

TEST_F(ReportCounter, JobsAndSchemesSurviveANewObjectOnTheSameDatabase)
{
    std::string job;
    {
        // The block releases this object before a new one opens the same database.
        DispatchPtr app = Create();
        job = app->Call("Request", { RunRequest("DS") }).ToString();
        app->Call("InsertConTable", { Scheme("常用", "A\r\n", false) });
    }
    DispatchPtr again = Create();
    EXPECT_EQ(
        Rows(again), (std::vector<std::pair<std::string, std::string>> { { "常用", "A\r\n" } }));
    EXPECT_EQ(ReportStore(db.Path()).JobIds(), std::vector<std::string> { job });
    const std::string next = again->Call("Request", { RunRequest("DS") }).ToString();
    // The counter continues from the database: one job existed before, so the next identifier is
    // one ahead.
    EXPECT_EQ(std::stoll(next.substr(8)), std::stoll(job.substr(8)) + 1);
}

TEST_F(ReportCounter, ADatabaseThatCannotBeOpenedIsReportedByTheCalls)
{
    // Rebinds the class to a path under a folder that cannot exist. Creating the object still
    // succeeds, and the calls report the failure.
    UnregisterReportCounterS();
    RegisterReportCounterS("/proc/no/such/folder/appserver.db");
    DispatchPtr app = Create();
    // Request answers "ERROR" with the path in its description, while LoadTable raises
    // AutomationError.
    EXPECT_EQ(app->Call("Request", { RunRequest("DS") }).ToString(), "ERROR");
    EXPECT_NE(app->Get("ErrorDescript").ToString().find("/proc/no/such/folder"), std::string::npos);
    EXPECT_THROW(app->Call("LoadTable", { Key("x") }), AutomationError);
}

TEST(ReportCounterLibrary, TheClassRegistryLoadsTheInProcessLibrary)
{
    TempDatabase db;
    // An INI registry maps the ProgID to the shared library. The environment variables point
    // object creation at it and at the database, without RegisterReportCounterS.
    const std::string registry = db.Folder() + "/registry.ini";
    std::ofstream(registry)
        << "[Software\\Classes\\ReportCounterS.dmReportCounter]\nLibrary=ReportCounterS.so\n";
    test::TScopedEnv registryFile("ZRV_REGISTRY_FILE", registry);
    test::TScopedEnv database("ZRV_APPSERVER_DB", db.Path());
    DispatchPtr app = CreateObject("ReportCounterS.dmReportCounter");
    const std::string job = app->Call("Request", { RunRequest("DS") }).ToString();
    EXPECT_NE(job, "ERROR") << app->Get("ErrorDescript").ToString();
    // The object is released before the job is read back from the store.
    app.reset();
    EXPECT_TRUE(ReportStore(db.Path()).Job(job));
}
