// The queue manager opens what the server library produced, and the web report site serves it.
#include "ReportTestSupport.h"

#include "ReportStore.h"
#include "SignInService.h"
#include "SqlStatement.h"
#include "TWebReportSite.h"
#include "platform/Automation.h"
#include "platform/SystemInfo.h"

#include <QApplication>
#include <QWidget>

#include <httplib.h>

#include <thread>

namespace zrv::test {

namespace {

    // Collects the visible top-level widgets named "ReportViewer". The tests count them to see how
    // many reports the queue manager has put on screen; a viewer that has been closed or hidden no
    // longer counts.
    std::vector<QWidget*> Viewers()
    {
        std::vector<QWidget*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ReportViewer" && w->isVisible())
                found.push_back(w);
        return found;
    }

    void CloseViewers()
    {
        // Closing each viewer returns it to the hidden state, which Viewers skips.
        for (QWidget* w : Viewers())
            w->close();
        // Lets Qt handle the close events now, so one test's viewers are gone before the next test
        // counts its own.
        QApplication::processEvents();
    }

    // Builds the argument shape OpenReport accepts: an inner array of the two job ids, the user
    // "DS" and "ZRV", followed by the user again and true. The failure test shows that a plain
    // string, or an array missing the job part, is answered with 2.
    Variant OpenRequest(const std::string& j, const std::string& j8)
    {
        return Variant::ArrayOf({ Variant::ArrayOf({ Variant::Wide(j), Variant::Wide(j8),
                                      Variant::Wide("DS"), Variant::Wide("ZRV") }),
            Variant::Wide("DS"), Variant(true) });
    }

} // namespace

// Gives each test a queue manager object created from a private registry file. The file, and the
// variable pointing to it, are both in place before CreateObject is called.
class QueueManagerTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        const fs::path reg = root_ / "registry.ini";
        std::ofstream(reg) << "[Software\\Classes\\QueueManagerC.Class1]\nLibrary="
                           << ExecutableFolder() + "QueueManagerC.so"
                           << "\n";
        registry_.emplace("ZRV_REGISTRY_FILE", reg.string());
        manager_ = CreateObject("QueueManagerC.Class1");
        ASSERT_TRUE(manager_);
    }
    // Undoes SetUp in reverse order: viewers are closed while the manager that opened them still
    // exists, then the object is released, then the registry variable is dropped, and the base
    // fixture is torn down last.
    void TearDown() override
    {
        CloseViewers();
        manager_.reset();
        registry_.reset();
        ReportFixture::TearDown();
    }
    // Optional so that it can be created in SetUp, once root_ exists, and reset in TearDown.
    std::optional<TScopedEnv> registry_;
    DispatchPtr manager_;
};

// A stored report opens in exactly one viewer. The file name is "KVSR58" followed by the job id,
// the second id and ".pdf", as in the title checked below.
TEST_F(QueueManagerTest, OpensTheStoredReportOfAJobInTheViewer)
{
    std::string error;
    ASSERT_TRUE(Run(RunArgs("20240705101010", DefaultConditions()), error)) << error;
    EXPECT_EQ(
        manager_->Call("OpenReport", { OpenRequest("20240705101010", "202407050001") }).ToInt(), 0)
        << manager_->Get("LastError").ToString();
    const auto viewers = Viewers();
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_TRUE(viewers[0]->windowTitle().contains("KVSR5820240705101010202407050001.pdf"));

    // A direct query without a job is found for its user, and any PDF shows in the same viewer.
    ASSERT_TRUE(Run(RunArgs("", DefaultConditions()), error)) << error;
    // A job id of "" with "0001" is the direct query run just above. It opens a second viewer, and
    // ShowFile opens a third; the first viewer is never closed, so the count reaches 3.
    EXPECT_EQ(manager_->Call("OpenReport", { OpenRequest("", "0001") }).ToInt(), 0);
    EXPECT_EQ(
        manager_->Call("ShowFile", { Variant::Wide(ReportFile("20240705101010", ".pdf").string()) })
            .ToInt(),
        0);
    EXPECT_EQ(Viewers().size(), 3u);
}

// Failure answers: 1 for a well-formed request with no report behind it, 2 for a request of the
// wrong shape, 3 from ShowFile for a file it will not show. LastError is expected to be filled in
// every case.
TEST_F(QueueManagerTest, AnswersNonZeroWhenNothingCanBeOpened)
{
    struct Case {
        const char* name;
        Variant request;
        int answer;
    };
    // A file with a .pdf name but plain text inside, so a matching extension alone must not be
    // enough for ShowFile.
    std::ofstream(root_ / "not-a-report.pdf") << "plain text";
    const Case cases[] = {
        { "job that produced nothing", OpenRequest("20240705999999", "202407050001"), 1 },
        { "the failed registration", OpenRequest("ERROR", "ERROR0001"), 1 },
        { "argument not an array", Variant::Wide("20240705999999"), 2 },
        { "job part missing", Variant::ArrayOf({ Variant::Wide("J"), Variant::Wide("DS") }), 2 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(manager_->Call("OpenReport", { k.request }).ToInt(), k.answer);
        EXPECT_FALSE(manager_->Get("LastError").ToString().empty());
    }
    EXPECT_EQ(manager_->Call("ShowFile", { Variant::Wide((root_ / "not-a-report.pdf").string()) })
                  .ToInt(),
        3);
    EXPECT_EQ(
        manager_->Call("ShowFile", { Variant::Wide((root_ / "missing.pdf").string()) }).ToInt(), 3);
    // None of the refused calls may leave a viewer on screen.
    EXPECT_TRUE(Viewers().empty());
}

using WebReportSiteTest = ReportFixture;

namespace {

    // The application server's database with the users DS and LI and DS's jobs of these ids.
    std::string ServerDatabase(const fs::path& folder, std::initializer_list<const char*> jobs)
    {
        // Each user's password is "secret-" plus the user name. AddJob picks its own job id, so
        // each job is then renamed to the wanted id with an UPDATE on a separate connection.
        const std::string path = (folder / "appserver.db").string();
        ReportStore store(path);
        for (const char* user : { "DS", "LI" })
            TSignInService::AddUser(store, user, std::string("secret-") + user);
        for (const char* id : jobs) {
            JobRecord job;
            job.programme = "KVSR58";
            job.creator = "DS";
            job.status = "D";
            job.request = Variant::ArrayOf({ Variant::Wide("") });
            const std::string made = store.AddJob(job);
            const auto db = OpenSqlConnection(path, false);
            SqlStatement(*db, "UPDATE JOBS SET JOBID = ? WHERE JOBID = ?")
                .Bind(id)
                .Bind(made)
                .Step();
        }
        return path;
    }

    // Signs in on the site; the session cookie ("" when refused) and the answer.
    std::pair<std::string, httplib::Result> SignIn(httplib::Client& client, const std::string& user,
        const std::string& password, const std::string& next)
    {
        auto r = client.Post("/ZrvWebReport/Server/SignIn",
            httplib::detail::params_to_query_str(
                { { "user", user }, { "password", password }, { "next", next } }),
            "application/x-www-form-urlencoded");
        std::string cookie;
        if (r && r->has_header("Set-Cookie")) {
            cookie = r->get_header_value("Set-Cookie");
            // Keeps only the name=value part before the first ';', the form a Cookie request
            // header takes.
            cookie = cookie.substr(0, cookie.find(';'));
        }
        return { cookie, std::move(r) };
    }

} // namespace

TEST_F(WebReportSiteTest, ServesTheWebFormOfAStoredReportAndNothingElse)
{
    std::string error;
    // The "CR" run writes an .html report; its bytes are read here so the served body can be
    // compared with them.
    ASSERT_TRUE(Run(RunArgs("20240706111111", DefaultConditions(), "CR"), error)) << error;
    const std::string stored = ReadFile(ReportFile("20240706111111", ".html"));

    TWebReportSite site((root_ / "reports").string(),
        ServerDatabase(root_, { "20240706111111", "20240706121212" }));
    // Port 0 lets the system pick a free port; Bind returns the one it chose, and a value of 0 or
    // less means failure.
    const int port = site.Bind("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    // Serve blocks, so it runs on its own thread. The loop below waits up to 200 × 5 ms = 1 s for
    // the site to report that it is running.
    std::thread serving([&] { site.Serve(); });
    for (int i = 0; i < 200 && !site.IsRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    httplib::Client client("127.0.0.1", port);
    // With timeouts set, a server that hangs fails the test instead of blocking it.
    client.set_connection_timeout(2);
    client.set_read_timeout(5);
    // Not signed in: sent to the sign-in form, which comes back to the report.
    const std::string view
        = "/ZrvWebReport/Server/ReportView.aspx?MainTable=KVSR5820240706111111202407060001";
    auto away = client.Get(view);
    ASSERT_TRUE(away);
    EXPECT_EQ(away->status, 303);
    const std::string signInAt = away->get_header_value("Location");
    // (The client gives the Location header decoded.)
    EXPECT_EQ(signInAt, "/ZrvWebReport/Server/SignIn?next=" + view);
    auto form = client.Get("/ZrvWebReport/Server/SignIn?next=%2F");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    EXPECT_NE(form->body.find("type=\"password\""), std::string::npos);
    // An unknown user gets 401. A next address that points to another host is replaced by "/".
    EXPECT_EQ(SignIn(client, "NOBODY", "wrong", view).second->status, 401);
    EXPECT_EQ(SignIn(client, "DS", "secret-DS", "//elsewhere.example/")
                  .second->get_header_value("Location"),
        "/")
        << "a sign-in never sends the browser to another site";
    // A good sign-in answers 303 back to next, and its cookie must carry HttpOnly and
    // SameSite=Strict.
    auto [cookie, signedIn] = SignIn(client, "DS", "secret-DS", view);
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->status, 303);
    EXPECT_EQ(signedIn->get_header_value("Location"), view);
    const std::string setCookie = signedIn->get_header_value("Set-Cookie");
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos) << setCookie;
    EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos) << setCookie;
    // From here on, every request carries DS's session cookie unless the default headers are
    // replaced.
    client.set_default_headers({ { "Cookie", cookie } });
    // Builds the query string the report window sends. Only the MainTable value and the leading
    // prefix vary between calls.
    auto get = [&](const std::string& mainTable, const std::string& prefix = "/ZrvWebReport") {
        return client.Get(prefix
            + "/Server/ReportView.aspx?UserID=DS&CompanyID=DEMO&DbName=DEMO&Culture=zh-CHS"
              "&ReportID=KVSR58&ExtName=&MainTable="
            + mainTable + "&IsPageBreak='N'&SendKey=20240706111200");
    };
    auto ok = get("KVSR5820240706111111202407060001");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    // The served page must be byte-for-byte the stored file, sent with a utf-8 content type.
    EXPECT_EQ(ok->body, stored);
    EXPECT_NE(ok->get_header_value("Content-Type").find("utf-8"), std::string::npos);
    // Without a prefix, and percent-encoded as the report window sends it.
    auto plain = get("KVSR58%32%30240706111111202407060001", "");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 200);

    struct Case {
        const char* name;
        std::string mainTable;
        int status;
    };
    // Links inside the report folder: to a file outside it, to a folder outside it, and one that
    // stays inside (served).
    const fs::path reports = root_ / "reports";
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside / "job");
    std::ofstream(outside / "secret.html") << "secret";
    std::ofstream(outside / "job" / "Hidden.html") << "secret";
    const fs::path jobFolder = fs::path(ReportFile("20240706111111", ".html")).parent_path();
    // Passwd, Secret and the linked-job folder all lead outside the reports folder. Alias points
    // back to the real report file inside it.
    fs::create_symlink("/etc/passwd", jobFolder / "Passwd.html");
    fs::create_symlink(outside / "secret.html", jobFolder / "Secret.html");
    fs::create_symlink(outside / "job", reports / "linked-job");
    fs::create_symlink(ReportFile("20240706111111", ".html"), jobFolder / "Alias.html");
    // Only an empty name is a malformed request (400). Every name that leads outside the folder
    // answers 404, the same as a report that does not exist.
    const Case cases[] = {
        { "unknown report", "KVSR5820240706999999202407060001", 404 },
        { "a path outside the folder", "..%2F..%2Fetc%2Fpasswd", 404 },
        { "no report name", "", 400 },
        { "a link to /etc/passwd", "Passwd", 404 },
        { "a link to a file outside", "Secret", 404 },
        { "a linked folder outside", "Hidden", 404 },
        { "a link that stays inside", "Alias", 200 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto r = get(k.mainTable);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status);
    }
    // A path outside the report view answers 404.
    auto other = client.Get("/Server/Other.aspx");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);

    // The printed report's page offers its spreadsheet, served beside it.
    ASSERT_TRUE(Run(RunArgs("20240706121212", DefaultConditions()), error)) << error;
    const std::string name = "KVSR5820240706121212202407060001";
    // The page of the second run links to its spreadsheet by a bare relative name, which resolves
    // beside the page under /ZrvWebReport/Server/.
    EXPECT_NE(ReadFile(ReportFile("20240706121212", ".html")).find("href=\"" + name + ".xlsx\""),
        std::string::npos);
    auto sheet = client.Get("/ZrvWebReport/Server/" + name + ".xlsx");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->status, 200);
    // Another user signed in sees neither of DS's reports; a forged cookie signs nobody in.
    const std::string otherCookie = SignIn(client, "LI", "secret-LI", "/").first;
    ASSERT_FALSE(otherCookie.empty());
    // LI is signed in but does not own DS's jobs, so both requests get 404. A forged cookie of 64
    // 'a' characters is treated like no session and gets the 303 to sign-in.
    for (const auto& [who, status] : std::vector<std::pair<std::string, int>> {
             { otherCookie, 404 }, { "ZRVSESSION=" + std::string(64, 'a'), 303 } }) {
        client.set_default_headers({ { "Cookie", who } });
        EXPECT_EQ(get("KVSR5820240706111111202407060001")->status, status);
        EXPECT_EQ(client.Get("/ZrvWebReport/Server/" + name + ".xlsx")->status, status);
    }
    // Restores DS's cookie. The spreadsheet checks below use the response fetched earlier, before
    // the cookie was swapped.
    client.set_default_headers({ { "Cookie", cookie } });
    EXPECT_EQ(sheet->body, ReadFile(ReportFile("20240706121212", ".xlsx")));
    EXPECT_NE(sheet->get_header_value("Content-Type").find("spreadsheetml"), std::string::npos);
    // Without the prefix, an unknown job and an encoded "../" in front of a real name both answer
    // 404.
    const std::string missingPaths[]
        = { "/Server/KVSR5820240706999999202407060001.xlsx", "/Server/..%2F" + name + ".xlsx" };
    for (const std::string& path : missingPaths) {
        auto missing = client.Get(path);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << path;
    }

    // Stop ends Serve, so the serving thread can be joined.
    site.Stop();
    serving.join();
}

} // namespace zrv::test

namespace zrv::test {

// The browser object opens the web report's address in the desktop's browser, as one argument.
TEST(WebBrowserObject, NavigateHandsTheAddressToTheDesktopBrowser)
{
    const fs::path root = fs::path(::testing::TempDir()) / "kvsr58_browser";
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path got = root / "opened.txt";
    const fs::path browser = root / "browser.sh";
    // The script writes its argument count and first argument to a .part file and then renames it.
    // The wait below therefore never reads a half-written file.
    std::ofstream(browser) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << got.string()
                           << ".part' && mv '" << got.string() << ".part' '" << got.string()
                           << "'\n";
    // owner_all includes execute permission, so the script can be started as the browser.
    fs::permissions(browser, fs::perms::owner_all);
    std::ofstream(root / "registry.ini")
        << "[Software\\Classes\\InternetExplorer.Application]\nLibrary="
        << ExecutableFolder() + "WebBrowser.so\n";
    TScopedEnv registry("ZRV_REGISTRY_FILE", (root / "registry.ini").string());
    TScopedEnv chosen("ZRV_BROWSER", browser.string());

    DispatchPtr ie = CreateObject("InternetExplorer.Application");
    ASSERT_TRUE(ie);
    // These properties are only stored and read back; nothing below checks their effect on the
    // browser.
    ie->Put("Visible", Variant(true));
    ie->Put("Width", Variant(1024));
    ie->Put("MenuBar", Variant(false));
    EXPECT_EQ(ie->Get("Width").ToInt(), 1024);
    EXPECT_FALSE(ie->Get("MenuBar").ToBool());
    const std::string address
        = "http://127.0.0.1:8765/ZrvWebReport/Server/ReportView.aspx?UserID=DS"
          "&MainTable=KVSR58J1J10001&IsPageBreak='N'&SendKey=20240706111200";
    ie->Call("Navigate", { Variant::Wide(address) });
    // Waits up to 500 × 10 ms = 5 s for the script to finish.
    for (int i = 0; i < 500 && !fs::exists(got); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream opened(got);
    std::string line;
    std::getline(opened, line);
    // "1|" proves that the address arrived as one argument, even though it contains '&' and quote
    // characters.
    EXPECT_EQ(line, "1|" + address);
    EXPECT_EQ(ie->Get("LocationURL").ToString(), address);

    // Non-web schemes, an empty address and an address without a host must throw rather than reach
    // the browser.
    for (const char* refused : { "file:///etc/passwd", "javascript:alert(1)", "", "http://" })
        EXPECT_THROW(ie->Call("Navigate", { Variant::Wide(refused) }), AutomationError) << refused;
    // A browser path that does not exist must also make Navigate throw.
    TScopedEnv missing("ZRV_BROWSER", (root / "no-such-browser").string());
    EXPECT_THROW(ie->Call("Navigate", { Variant::Wide(address) }), AutomationError);
    fs::remove_all(root);
}

} // namespace zrv::test
