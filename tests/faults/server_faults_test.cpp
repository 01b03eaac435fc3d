// The application server failing the window: unreachable when the window opens, the
// connection dropped in the middle of a run request, a scheme save and the scheme list's lookup,
// before the server had the call and after it carried it out, and the signed-in session ending
// while the window is open.

#include "CuttingProxy.h"
#include "FaultsSupport.h"
#include "support/Ports.h"

#include "AppServerListener.h"
#include "ReportCounterS.h"
#include "SignInService.h"
#include "forms/options/GeneConditionCF.h"
#include "platform/CodePage.h"
#include "platform/components/ToolBar.h"

#include <sqlite3.h>

namespace zrv::test {
namespace {

    constexpr const char* kUnreachable
        = "无法连接应用服务器，请检查客户端配置文件中的服务器地址与端口！";

    // The window reaching a real socket server through the cutting proxy.
    struct ServerFaults : FaultFixture {
        void SetUp() override
        {
            FaultFixture::SetUp();
            const std::string db = Installation::Get().ServerDatabase();
            listener = signedIn
                ? std::make_unique<AppServerListener>(AppServerListener::CallerFactory(
                    [db](const std::string& progId,
                        const std::shared_ptr<TConnectionCaller>& caller) {
                        return CreateServedObject(progId, db, caller);
                    }))
                : std::make_unique<AppServerListener>(
                    [db](const std::string& progId) -> DispatchPtr {
                        if (!SameText(progId, TdmReportCounter::kProgId))
                            return nullptr;
                        return std::make_shared<TdmReportCounter>(db);
                    });
            proxy = std::make_unique<TCuttingProxy>(listener->Start("127.0.0.1", 0));
            Installation::Get().UseServer("localhost", proxy->Port());
        }
        void TearDown() override
        {
            FaultFixture::TearDown();
            proxy.reset();
            listener.reset();
            Installation::Get().WriteProfile("");
        }
        bool OpenWindow()
        {
            form = CreateForm<TfrmKvsr58>();
            form->SetModulePath((Installation::Get().folder / "KVSR58C.so").string());
            form->SetHostObject(host);
            opened = form->OpenWithContext(Variant::ArrayOf(
                { Variant("DS"), Variant("DEMO"), Variant("DEMO"), Variant(0), Variant() }));
            if (opened) {
                ShowAndActivate(*form);
                ProcessAll();
            }
            return opened;
        }
        void FillConditions()
        {
            form->sp01->SetBeginText("S001");
            form->sp01->SetFinalText("S003");
            form->sp06->SetBeginText("2000/06/01");
            form->sp06->SetFinalText("2000/06/30");
        }
        std::unique_ptr<AppServerListener> listener;
        std::unique_ptr<TCuttingProxy> proxy;
        bool signedIn = false;
    };

    // A server that serves only signed-in users; the host holds the shell's session ticket.
    struct SignedInServerFaults : ServerFaults {
        void SetUp() override
        {
            signedIn = true;
            ServerFaults::SetUp();
            if (!store->PasswordHash("DS"))
                TSignInService::AddUser(*store, "DS", "secret-DS");
            SocketConnection c;
            c.SetAddress("127.0.0.1");
            c.SetPort(listener->Port());
            c.SetServerName(TdmReportCounter::kProgId);
            c.Open();
            const Variant ticket = c.AppServer()->Call(
                "SignIn", { Variant::Wide("DS"), Variant::Wide("secret-DS") });
            host.ToDispatch()->Put("SessionTicket", ticket);
        }
        void TearDown() override
        {
            host.ToDispatch()->Put("SessionTicket", Variant::Wide(""));
            ServerFaults::TearDown();
        }
        // Every session of the server reaches its expiry now.
        void ExpireSessions()
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(Installation::Get().ServerDatabase().c_str(), &db), SQLITE_OK);
            sqlite3_busy_timeout(db, 5000);
            EXPECT_EQ(
                sqlite3_exec(db, "UPDATE SESSIONS SET EXPIRES = 0", nullptr, nullptr, nullptr),
                SQLITE_OK);
            sqlite3_close(db);
        }
    };

    TEST_F(ServerFaults, UnreachableAtOpeningRefusesTheWindow)
    {
        struct Case {
            const char* name;
            std::string profile;
        } cases[] = {
            { "a closed port",
                "[Server Information]\nComputerName=localhost\nServerPort="
                    + std::to_string(ClosedPort()) + "\n" },
            { "an unknown host", "[Server Information]\nComputerName=no-such-host.invalid\n" },
            { "no server listed", "[Server Information]\nComputerName= ; \n" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Installation::Get().WriteProfile(c.profile);
            const TKeptState before = Kept();
            dialogs->Clear();
            EXPECT_FALSE(OpenWindow());
            EXPECT_EQ(Shown(), std::vector<std::string> { kUnreachable });
            EXPECT_NE(form->MessageCodeLog().find("E;000006"), std::string::npos);
            ProcessAll();
            EXPECT_EQ(form.Get(), nullptr) << "the window closes itself";
            ExpectKept(before, Kept());
        }
    }

    // Each call cut before the server had it and after it answered: the user is told, the window
    // stays and keeps its conditions, and what the server held before is still there.
    TEST_F(ServerFaults, AConnectionDroppedMidCallIsSaidAndLosesNothing)
    {
        using TCut = TCuttingProxy::TCut;
        struct Case {
            const char* member;
            TCut cut;
            const char* shown; // the start of the first error dialog's text
            int newJobs; // jobs the server holds afterwards beyond those of before
            int newSchemes;
        } cases[] = {
            { "Request", TCut::BeforeTheServer, "报表作业送出失败：Application server at ", 0, 0 },
            // The server took the job; the window cannot know it and says the sending failed.
            { "Request", TCut::AfterTheServer, "报表作业送出失败：Application server at ", 1, 0 },
            { "InsertConTable", TCut::BeforeTheServer, "Application server at ", 0, 0 },
            { "InsertConTable", TCut::AfterTheServer, "Application server at ", 0, 1 },
            // The scheme list looked up when the window is shown.
            { "LoadTable", TCut::BeforeTheServer, "Application server at ", 0, 0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.member)
                + (c.cut == TCut::BeforeTheServer ? " before the server" : " after the server"));
            const TKeptState before = Kept();
            const int cuts = proxy->Cuts();
            const bool atShowing = std::string(c.member) == "LoadTable";
            if (atShowing)
                proxy->CutAt(c.member, c.cut);
            ASSERT_TRUE(OpenWindow()) << form->MessageTextLog();
            FillConditions();
            if (!atShowing) {
                dialogs->Clear();
                proxy->CutAt(c.member, c.cut);
            }
            if (std::string(c.member) == "Request") {
                form->btnOk->Click();
            } else if (std::string(c.member) == "InsertConTable") {
                dialogs->QueueForm([](TCustomForm& f) {
                    auto& d = dynamic_cast<TfrmGeneCondition&>(f);
                    d.edConName->SetText("新方案");
                    d.btnOk->Click();
                });
                form->btnInsert->Click();
            }
            ProcessAll();
            EXPECT_EQ(proxy->Cuts(), cuts + 1);
            const auto errors = Errors();
            ASSERT_FALSE(errors.empty()) << "the failure is said";
            EXPECT_EQ(errors[0].rfind(c.shown, 0), 0u) << errors[0];
            EXPECT_NE(errors[0].find("the server closed the connection"), std::string::npos)
                << errors[0];
            ASSERT_NE(form.Get(), nullptr) << "the window stays";
            EXPECT_EQ(form->ResultCode(), 0) << "no job is reported as sent";
            EXPECT_EQ(form->sp01->BeginText(), "S001") << "the conditions stay as typed";
            const TKeptState after = Kept();
            ExpectKept(before, after);
            EXPECT_EQ(after.jobs.size(), before.jobs.size() + c.newJobs);
            EXPECT_EQ(after.schemes.size(), before.schemes.size() + c.newSchemes);
            form->Free();
            form = nullptr;
            ProcessAll();
            store->DeleteScheme("新方案", "DS", "KVSR58");
        }
    }

    // The window opened signed in; the session ends before the user confirms. The user is told
    // to sign in again, nothing is stored, the window and its conditions stay.
    TEST_F(SignedInServerFaults, TheTicketExpiringDuringACallIsSaidAndStoresNothing)
    {
        ASSERT_TRUE(OpenWindow()) << form->MessageTextLog();
        FillConditions();
        const TKeptState before = Kept();
        dialogs->Clear();
        ExpireSessions();
        form->btnOk->Click();
        ProcessAll();
        const auto errors = Errors();
        ASSERT_FALSE(errors.empty()) << "the failure is said";
        EXPECT_NE(errors[0].find("会话已结束"), std::string::npos) << errors[0];
        ASSERT_NE(form.Get(), nullptr) << "the window stays";
        EXPECT_EQ(form->ResultCode(), 0);
        EXPECT_EQ(form->sp01->BeginText(), "S001");
        const TKeptState after = Kept();
        ExpectKept(before, after);
        EXPECT_EQ(after.jobs.size(), before.jobs.size());
    }

} // namespace
} // namespace zrv::test
