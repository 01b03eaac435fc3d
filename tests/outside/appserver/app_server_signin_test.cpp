// Who may do what on the server program: sign-in, tickets, ownership of jobs and schemes,
// rights, and the audit trail.
#include "AppServerTestSupport.h"
#include "ServerProcess.h"
#include "SignedInConnection.h"

#include "PasswordHash.h"
#include "platform/Clock.h"
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

using namespace zrv;
using zrv::test::AddUsers;
using zrv::test::OpenSignedIn;
using zrv::test::RunRequest;
using zrv::test::ServerProcess;
using zrv::test::TempDatabase;

namespace {

// Runs SQL on the server's database as an administrator (or the passing of time) would.
void Sql(const std::string& database, const char* sql)
{
    // This opens the database file through SQLite itself, so it applies only to the SQLite store.
    // The busy timeout makes it wait for locks held by the running server instead of failing at
    // once. A failed open ends this void function through ASSERT_EQ.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The text of the failure of `call`; empty when it did not fail.
template <typename F> std::string Failure(F call)
{
    // Only AutomationError is caught, so any other exception still ends the test.
    try {
        call();
    } catch (const AutomationError& e) {
        return e.what();
    }
    return {};
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Builds a seven-item scheme row for report KVSR58: name, owner, a fixed text, the report, a field
// list, the stored values and a final true. The values item is what the tests later read back from
// the store.
Variant Scheme(const std::string& name, const std::string& user, const std::string& values)
{
    return Variant::ArrayOf({ Variant::Wide(name), Variant::Wide(user), Variant::Wide("20240506"),
        Variant::Wide("KVSR58"), Variant::Wide("ed07.text;"), Variant::Wide(values), true });
}

// Names a scheme by name, owner and report, which is the form DeleteConTable and ChangeConName
// take.
Variant Key(const std::string& name, const std::string& user)
{
    return Variant::ArrayOf({ Variant::Wide(name), Variant::Wide(user), Variant::Wide("KVSR58") });
}

// The argument GetPower takes. Its second item is the user whose rights to KVSR58 are asked for,
// which is the item the rights checks compare with the signed-in user.
Variant PowerOf(const std::string& user)
{
    return Variant::ArrayOf({ Variant::Wide("DEMODB"), Variant::Wide(user), Variant::Wide("KVSR58"),
        Variant::Wide("") });
}

// Counts only rows recorded from loopback, since every client in these tests connects from there.
bool Audited(const std::string& database, const std::string& user, const std::string& action)
{
    const auto trail = ReportStore(database).AuditTrail();
    return std::any_of(trail.begin(), trail.end(), [&](const AuditRow& r) {
        return r.user == user && r.action == action && r.peer == "127.0.0.1";
    });
}

} // namespace

// The object is opened without SignIn. Every member that touches user data must be refused with
// the same message, while SQLType, which belongs to no user, still answers.
TEST(AppServerSignIn, NothingOfAUsersDataIsServedBeforeSigningIn)
{
    TempDatabase db;
    AddUsers(db.Path(), { "LI" });
    ServerProcess server(db.Path(), { "--no-jobs" });
    SocketConnection c;
    c.SetAddress("127.0.0.1");
    c.SetPort(server.Port());
    c.SetServerName(TdmReportCounter::kProgId);
    c.Open();
    const DispatchPtr app = c.AppServer();
    // Request does not raise on refusal. It answers the text ERROR and leaves its reason in
    // ErrorDescript, while the members in the loop below raise AutomationError, which Failure
    // captures.
    EXPECT_EQ(app->Call("Request", { RunRequest("LI") }).ToString(), "ERROR");
    EXPECT_TRUE(Has(app->Get("ErrorDescript").ToString(), "尚未登录"));
    EXPECT_TRUE(
        Has(app->Call("InsertConTable", { Scheme("常用", "LI", "USD") }).ToString(), "尚未登录"));
    for (const char* member :
        { "LoadTable", "GetPower", "UpdateStatus1", "GetJobs", "GetJobHistory" }) {
        SCOPED_TRACE(member);
        const std::string why = Failure([&] {
            // Each member gets arguments of the shape it accepts. That way the refusal can only
            // come from the missing sign-in, not from a malformed call.
            if (std::string(member) == "GetJobs" || std::string(member) == "GetJobHistory")
                app->Call(member, { Variant::Wide("LI") });
            else if (std::string(member) == "LoadTable")
                app->Call(
                    member, { Variant::ArrayOf({ Variant::Wide("LI"), Variant::Wide("KVSR58") }) });
            else if (std::string(member) == "GetPower")
                app->Call(member, { PowerOf("LI") });
            else
                app->Call(member, { Variant::Wide("20240101000001"), Variant::Wide("") });
        });
        EXPECT_TRUE(Has(why, "尚未登录")) << why;
    }
    EXPECT_EQ(app->Get("SQLType").ToInt(), 1) << "what is no user's data stays open";
    // The refused Request stored no job.
    EXPECT_TRUE(ReportStore(db.Path()).JobIds().empty());
}

TEST(AppServerSignIn, ASecondUserCannotReachTheFirstUsersJobsSchemesOrRights)
{
    TempDatabase db;
    AddUsers(db.Path(), { "LI", "WANG" });
    ServerProcess server(db.Path(), { "--no-jobs" });
    SocketConnection li, wang;
    OpenSignedIn(li, server.Port(), "LI");
    OpenSignedIn(wang, server.Port(), "WANG");
    const DispatchPtr a = li.AppServer(), b = wang.AppServer();

    // LI stores a job and a scheme first, so that WANG's later attempts have real data to reach
    // for.
    const std::string job = a->Call("Request", { RunRequest("LI") }).ToString();
    ASSERT_NE(job, "ERROR") << a->Get("ErrorDescript").ToString();
    ASSERT_EQ(a->Call("InsertConTable", { Scheme("常用", "LI", "USD") }).ToString(), "");

    // A request naming another user is refused; so is every touch of the other's data.
    EXPECT_EQ(b->Call("Request", { RunRequest("LI") }).ToString(), "ERROR");
    EXPECT_TRUE(Has(b->Get("ErrorDescript").ToString(), "不是登录的用户"));
    EXPECT_TRUE(Has(Failure([&] {
        b->Call("UpdateStatus1", { Variant::Wide(job), Variant::Wide("伪造的失败") });
    }),
        "没有此工作"));
    EXPECT_FALSE(Failure([&] {
        b->Call(
            "LoadTable", { Variant::ArrayOf({ Variant::Wide("LI"), Variant::Wide("KVSR58") }) });
    }).empty());
    EXPECT_FALSE(Failure([&] { b->Call("GetPower", { PowerOf("LI") }); }).empty());
    const std::string refused = "只能存取登录用户自己的方案";
    EXPECT_EQ(b->Call("InsertConTable", { Scheme("常用", "LI", "EUR") }).ToString(), refused);
    EXPECT_EQ(b->Call("DeleteConTable", { Key("常用", "LI") }).ToString(), refused);
    EXPECT_EQ(
        b->Call("ChangeConName", { Key("常用", "LI"), Key("改名", "LI") }).ToString(), refused);

    // The store shows WANG changed nothing: there is still one job, in status Q, and the scheme
    // still holds USD rather than EUR.
    ReportStore store(db.Path());
    EXPECT_EQ(store.JobIds(), std::vector<std::string> { job });
    EXPECT_EQ(store.Job(job)->status, "Q");
    ASSERT_TRUE(store.Scheme("常用", "LI", "KVSR58"));
    EXPECT_EQ(store.Scheme("常用", "LI", "KVSR58")->values, "USD");

    // Jobs are listed and their history told only to their creator.
    EXPECT_TRUE(Has(Failure([&] { b->Call("GetJobs", { Variant::Wide("LI") }); }),
        "只能查询登录用户 WANG 自己的工作"));
    // Without an argument, GetJobs lists the signed-in user's own jobs, and WANG has none.
    EXPECT_EQ(b->Call("GetJobs").Items().size(), 0u);
    EXPECT_TRUE(Has(
        Failure([&] { b->Call("GetJobHistory", { Variant::Wide(job) }); }), "没有此工作：" + job));

    // Each acts for themselves.
    EXPECT_EQ(b->Call("GetPower", { PowerOf("WANG") })[1].ToString(), "Y,Y,Y,YYYYYYYY");
    // The owner may change the status. The store shows it moved from Q to D.
    a->Call("UpdateStatus1", { Variant::Wide(job), Variant::Wide("") });
    EXPECT_EQ(store.Job(job)->status, "D");
    // Both forms of GetJobs, with no argument and naming the signed-in user, give the same single
    // row of 15 items. The row holds the job id at index 0, the report at 1 and the status at 4,
    // and the item at index 9 is 0 because the server runs with --no-jobs.
    for (const Variant& named : { Variant(), Variant::Wide("LI") }) {
        const Variant jobs = named.IsEmpty() ? a->Call("GetJobs") : a->Call("GetJobs", { named });
        ASSERT_EQ(jobs.Items().size(), 1u);
        EXPECT_EQ(jobs.Items()[0].Items().size(), 15u);
        EXPECT_EQ(jobs.Items()[0][0].ToString(), job);
        EXPECT_EQ(jobs.Items()[0][1].ToString(), "KVSR58");
        EXPECT_EQ(jobs.Items()[0][4].ToString(), "D");
        EXPECT_EQ(jobs.Items()[0][9].ToInt(), 0) << "the job never ran (no runner here)";
    }
    const Variant history = a->Call("GetJobHistory", { Variant::Wide(job) });
    ASSERT_EQ(history.Items().size(), 2u);
    EXPECT_TRUE(history.Items()[0].Items().empty());

    // Each action is recorded in the store under the user who acted, and that includes WANG's
    // refused Request.
    for (const auto& [user, action] : std::vector<std::pair<std::string, std::string>> {
             { "LI", "signed in" }, { "WANG", "signed in" }, { "LI", "job stored" },
             { "LI", "scheme stored" }, { "WANG", "job refused" }, { "LI", "job status changed" } })
        EXPECT_TRUE(Audited(db.Path(), user, action)) << user << " " << action;
    // The audit is also written to the server's output, and that output is checked after the
    // server stops.
    EXPECT_TRUE(server.Stop());
    const auto lines = server.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return Has(l, "audit: job stored user LI from 127.0.0.1: " + job);
    }));
}

// A wrong password raises the same message that an unknown user gets, checked below. It records
// one failure for that user and address, and it makes the next try wait.
TEST(AppServerSignIn, WrongPasswordsAreRefusedLoggedAndSlowed)
{
    TempDatabase db;
    AddUsers(db.Path(), { "LI" });
    ServerProcess server(db.Path(), { "--no-jobs" });
    SocketConnection c;
    EXPECT_TRUE(
        Has(Failure([&] { OpenSignedIn(c, server.Port(), "LI", "wrong"); }), "用户名或密码错误"));
    // Within the delay a failure set (made long here, so that a slow machine stays within it)
    // even the right password waits its turn ...
    EXPECT_EQ(ReportStore(db.Path()).SignInFailures("LI", "127.0.0.1").failures, 1);
    // Every row of SIGNINFAILS is changed, and here that is only the one failure just recorded.
    Sql(db.Path(), "UPDATE SIGNINFAILS SET NEXTAT = NEXTAT + 3600");
    EXPECT_TRUE(Has(Failure([&] { OpenSignedIn(c, server.Port(), "LI"); }), "登录失败次数过多"));
    // ... from that address, for that user; an unknown user is told no more than a wrong password.
    EXPECT_TRUE(
        Has(Failure([&] { OpenSignedIn(c, server.Port(), "NOBODY", "x"); }), "用户名或密码错误"));
    // Once the delay has passed, the right password signs in and the count starts again.
    Sql(db.Path(), "UPDATE SIGNINFAILS SET NEXTAT = 0");
    // The successful sign-in resets that user's count at that address to 0. The failure and the
    // earlier refusal both stay in the audit trail.
    EXPECT_EQ(Failure([&] { OpenSignedIn(c, server.Port(), "LI"); }), "");
    EXPECT_EQ(ReportStore(db.Path()).SignInFailures("LI", "127.0.0.1").failures, 0);
    EXPECT_TRUE(Audited(db.Path(), "LI", "sign-in failed"));
    EXPECT_TRUE(Audited(db.Path(), "LI", "sign-in refused"));
    EXPECT_TRUE(server.Stop());
    const auto lines = server.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return Has(l, "audit: sign-in failed user LI from 127.0.0.1 (wrong password)");
    }));
}

// SignIn returns a ticket that later connections present with UseTicket in place of a password.
// The session behind it ends at its expiry or after idling too long, for every connection at once.
TEST(AppServerSignIn, ATicketOpensLaterConnectionsUntilItsSessionEnds)
{
    TempDatabase db;
    AddUsers(db.Path(), { "LI" });
    ServerProcess server(db.Path(), { "--no-jobs" });
    SocketConnection first;
    const std::string ticket = OpenSignedIn(first, server.Port(), "LI");
    // The store keeps only a hash of the ticket, so looking up the raw ticket as a session key
    // finds nothing.
    EXPECT_TRUE(IsTicketText(ticket)) << ticket;
    EXPECT_FALSE(ReportStore(db.Path()).Session(ticket)) << "only the ticket's hash is kept";

    // A later connection presents the ticket right after creating its object, as the window does.
    auto connect = [&](SocketConnection& c, const std::string& t) {
        c.SetAddress("127.0.0.1");
        c.SetPort(server.Port());
        c.SetServerName(TdmReportCounter::kProgId);
        c.Open();
        // UseTicket is called on the server object, so it can only come after Open has created
        // that object.
        c.AppServer()->Call("UseTicket", { Variant::Wide(t) });
    };
    SocketConnection later;
    connect(later, ticket);
    EXPECT_NE(later.AppServer()->Call("Request", { RunRequest("LI") }).ToString(), "ERROR");
    SocketConnection forged;
    // A forged ticket of 64 characters is refused. The connection it opened stays signed out, so
    // Request still answers ERROR.
    EXPECT_TRUE(Has(Failure([&] { connect(forged, std::string(64, 'a')); }), "登录凭证无效"));
    EXPECT_EQ(forged.AppServer()->Call("Request", { RunRequest("LI") }).ToString(), "ERROR");

    // Past its expiry the session ends in the middle of its connections' lives.
    Sql(db.Path(), "UPDATE SESSIONS SET EXPIRES = 0");
    // Once EXPIRES is 0, the session has ended for every connection that uses it, whether the
    // connection signed in with the password or with the ticket. The ticket also no longer opens a
    // new connection.
    EXPECT_EQ(later.AppServer()->Call("Request", { RunRequest("LI") }).ToString(), "ERROR");
    EXPECT_TRUE(Has(later.AppServer()->Get("ErrorDescript").ToString(), "会话已结束"));
    EXPECT_TRUE(
        Has(Failure([&] { first.AppServer()->Call("GetPower", { PowerOf("LI") }); }), "会话已结束"))
        << "the session is gone for every connection";
    SocketConnection again;
    EXPECT_FALSE(Failure([&] { connect(again, ticket); }).empty());

    // A session unused beyond the idle limit ends as well.
    SocketConnection idle;
    const std::string other = OpenSignedIn(idle, server.Port(), "LI");
    // Moving LASTUSED three hours back passes the idle limit in force. This ends the second
    // session even though its expiry is still ahead.
    Sql(db.Path(), "UPDATE SESSIONS SET LASTUSED = LASTUSED - 3 * 3600");
    EXPECT_TRUE(
        Has(Failure([&] { idle.AppServer()->Call("GetPower", { PowerOf("LI") }); }), "会话已结束"));
    // Only the Request made through the ticket before expiry stored a job. Every refused Request
    // stored none.
    EXPECT_EQ(ReportStore(db.Path()).JobIds().size(), 1u);
}

// The session's limits by the program clock: the lifetime and the idle limit from the settings.
TEST(SignInService, SessionsEndAtTheirExpiryOrWhenIdleTooLong)
{
    TempDatabase db;
    ReportStore store(db.Path());
    // Both values are in seconds, as the cases below show: the lifetime is 3600 and the idle limit
    // is 600.
    store.SetSetting("SessionLifetime", "3600");
    store.SetSetting("SessionIdleLimit", "600");
    TSignInService::AddUser(store, "LI", "secret-LI");
    const TClockTime start = LocalClockTime(2024, 5, 6, 9, 0, 0);
    struct Step {
        int atSecond;
        bool alive;
    };
    // In the first case, checks at 300, 850 and 1400 each come less than 600 s after the one
    // before, but 2000 comes exactly 600 s after 1400 and the session has ended, so idling for
    // exactly the limit is already too long. In the second case, a check every 500 s keeps the
    // session in use until 3600 s after sign-in, where the lifetime ends it.
    const std::vector<std::vector<Step>> cases {
        { { 300, true }, { 850, true }, { 1400, true }, { 2000, false } }, // idle 600 s at the end
        { { 500, true }, { 1000, true }, { 1500, true }, { 2000, true }, { 2500, true },
            { 3000, true }, { 3599, true }, { 3600, false } }, // used all along, then expired
    };
    for (const auto& steps : cases) {
        // Each case starts a new session with the clock fixed at the start. Resume turns the new
        // ticket into the hash that Check takes.
        TScopedClock clock(FixedClock(start));
        std::string hash;
        TSignInService::Resume(
            store, TSignInService::SignIn(store, "LI", "secret-LI", "10.0.0.1"), "10.0.0.1", hash);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.atSecond);
            // The nested clock moves time for this step only. Each Check that passes counts as a
            // use for the idle limit.
            TScopedClock later(FixedClock(start + std::chrono::seconds(s.atSecond)));
            bool alive = true;
            try {
                TSignInService::Check(store, hash);
            } catch (const SignInError&) {
                alive = false;
            }
            EXPECT_EQ(alive, s.alive);
        }
    }
}

// Each failure in a row doubles the wait before the next try of that user from that address.
TEST(SignInService, FailuresInARowDoubleTheWaitBeforeTheNextTry)
{
    TempDatabase db;
    ReportStore store(db.Path());
    TSignInService::AddUser(store, "LI", "secret-LI");
    const TClockTime start = LocalClockTime(2024, 5, 6, 9, 0, 0);
    // Each try runs with the clock at its own second. On refusal, the lambda returns the error
    // text so it can be compared.
    auto signIn = [&](int atSecond, const std::string& password, const std::string& address) {
        TScopedClock clock(FixedClock(start + std::chrono::seconds(atSecond)));
        try {
            TSignInService::SignIn(store, "LI", password, address);
            return std::string("signed in");
        } catch (const SignInError& e) {
            return std::string(e.what());
        }
    };
    const std::string wrong = "用户名或密码错误", wait = "登录失败次数过多";
    EXPECT_EQ(signIn(0, "x", "10.0.0.1"), wrong); // 1 s
    EXPECT_EQ(signIn(1, "x", "10.0.0.1"), wrong); // 2 s
    // At second 2 the 2 s wait set at second 1 is not over until second 3. The right password is
    // refused, with a message that starts with the wait text.
    EXPECT_EQ(signIn(2, "secret-LI", "10.0.0.1").rfind(wait, 0), 0u);
    EXPECT_EQ(signIn(2, "secret-LI", "10.0.0.2"), "signed in") << "another address";
    EXPECT_EQ(signIn(3, "x", "10.0.0.1"), wrong); // 4 s
    // The third failure, at second 3, sets a 4 s wait, so tries are allowed again from second 7.
    // The try refused at 6 did not lengthen that wait, and the success at 7 resets the count to 0.
    EXPECT_EQ(signIn(6, "secret-LI", "10.0.0.1").rfind(wait, 0), 0u);
    EXPECT_EQ(signIn(7, "secret-LI", "10.0.0.1"), "signed in");
    EXPECT_EQ(store.SignInFailures("LI", "10.0.0.1").failures, 0);
}

// Names tried from many addresses keep the table of failures bounded: the oldest rows go.
TEST(SignInService, TheFailuresKeptAreBounded)
{
    TempDatabase db;
    {
        ReportStore store(db.Path());
    }
    const int64_t cap = ReportStore::kMaxSignInFailureRows;
    // Fills the table with exactly cap rows, U1 to Ucap, where the fourth value grows with i. U1
    // therefore holds the smallest value.
    const std::string fill = "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                             " WHERE i < "
        + std::to_string(cap)
        + ") INSERT INTO SIGNINFAILS SELECT 'U' || i, '10.0.0.1', 1, 4102444800 + i, 0 FROM n;"
          " COMMIT;";
    Sql(db.Path(), fill.c_str());
    ReportStore store(db.Path());
    // One row past the cap drops the row with the smallest value in that column, which is U1. U2
    // is kept.
    store.SetSignInFailures("NEW", "10.0.0.2", { 1, 0 }, 4102444800 + cap + 1);
    EXPECT_EQ(store.SignInFailures("NEW", "10.0.0.2").failures, 1);
    EXPECT_EQ(store.SignInFailures("U1", "10.0.0.1").failures, 0) << "the oldest went";
    EXPECT_EQ(store.SignInFailures("U2", "10.0.0.1").failures, 1);
}

TEST(AppServerSignIn, UsersAndPasswordsComeFromStandardInputNeverTheCommandLine)
{
    TempDatabase db;
    const std::string program = ExecutableFolder() + "zrv-appserver";
    // The password reaches the program through a pipe on standard input, and the command line
    // carries only the option and user name. Exit status 0 means success and 2 means the request
    // was refused.
    auto run = [&](const std::string& input, const std::string& args) {
        const std::string command = "printf '" + input + "\\n' | '" + program + "' --db '"
            + db.Path() + "' " + args + " 2>/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("first-password", "--add-user ZHAO"), 0);
    EXPECT_EQ(run("other", "--add-user ZHAO"), 2) << "an existing user is not overwritten";
    EXPECT_EQ(run("", "--add-user QIAN"), 2) << "no empty password";
    EXPECT_EQ(run("x", "--set-password NOBODY"), 2);
    EXPECT_EQ(run("second-password", "--set-password ZHAO"), 0);
    ReportStore store(db.Path());
    // Only ZHAO exists. Neither the empty-password add of QIAN nor the change for an unknown user
    // wrote anything.
    EXPECT_EQ(store.Users(), std::vector<std::string> { "ZHAO" });
    EXPECT_TRUE(PasswordMatches(*store.PasswordHash("ZHAO"), "second-password"));
    EXPECT_FALSE(PasswordMatches(*store.PasswordHash("ZHAO"), "first-password"));
    // The stored hash is in the Argon2id encoded form, which starts with its algorithm tag.
    EXPECT_EQ(store.PasswordHash("ZHAO")->rfind("$argon2id$", 0), 0u);
}
