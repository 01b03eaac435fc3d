// The recipient dialog through the options window: the default list, ERP users picked with the
// host's lookup, portal users picked from the portal stand-in over HTTP (and what the user sees
// when the portal fails), the grid's keys, and the list the window keeps.

#include "OptionsTestSupport.h"
#include "PortalServer.h"
#include "forms/options/PortalUser.h"
#include "forms/options/ZrNotify.h"
#include "forms/root/ZRDialogCF.h"
#include "platform/components/StringGrid.h"
#include "support/LanguageInstallation.h"

#include <QApplication>

namespace zrv::test {
namespace {

    using portal::FailureMode;
    using portal::PortalServer;

    struct NotifyDialog : OptionsFixture {
        void SetUp() override
        {
            OptionsFixture::SetUp();
            // Each test starts with the portal switched off ("N"), so the dialog offers ERP users
            // and the default list's portal type reads as no type; StartPortal turns it on.
            SetPortal("N", "http://127.0.0.1:8766/PortalService.asmx");
        }
        void TearDown() override
        {
            // The base teardown runs first. The server exists only in tests that called
            // StartPortal.
            OptionsFixture::TearDown();
            if (server)
                server->Stop();
        }

        // The two portal settings in the host's parameter table.
        static void SetPortal(const std::string& startup, const std::string& address)
        {
            // Opens the installation's demo database directly. A failed open makes the ASSERT
            // leave SetPortal early.
            sqlite3* db = nullptr;
            ASSERT_EQ(
                sqlite3_open((Installation::Get().folder / "demo.db").c_str(), &db), SQLITE_OK);
            // One UPDATE per setting writes the value into MA003 of the ZRVINTMA row whose MA001
            // holds the setting's name.
            for (auto [name, value] :
                { std::pair { "StartupPortal", startup }, std::pair { "Portal WS", address } }) {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(
                    db, "UPDATE ZRVINTMA SET MA003 = ?1 WHERE MA001 = ?2", -1, &st, nullptr);
                // SQLITE_TRANSIENT makes SQLite copy the text, so the loop's values may go out of
                // scope before the step.
                sqlite3_bind_text(st, 1, value.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, name, -1, SQLITE_TRANSIENT);
                // A failed prepare leaves the statement null, and the step then fails this
                // expectation instead of passing silently.
                EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
                sqlite3_finalize(st);
            }
            sqlite3_close(db);
        }

        // The portal stand-in on a free loopback port, switched on in the installation.
        void StartPortal(FailureMode failure = FailureMode::None)
        {
            // The failure mode picks how the portal misbehaves. The 300 ms delay applies to every
            // reply, so even the Slow case is exercised against a real wait.
            portal::PortalOptions options;
            options.failure = failure;
            options.delay = std::chrono::milliseconds(300);
            server = std::make_unique<PortalServer>(options);
            ASSERT_TRUE(server->Start());
            // The portal is switched on with the address the server reports. StartPortal must
            // therefore come before Open, so that the form reads the new settings.
            SetPortal("Y", server->Address());
        }

        // The dialog shown, its grid focused on a cell, as the user would have it.
        static TStringGrid& Focus(TfrmNotify& n, int col, int row)
        {
            // Key presses go to the focused widget of the active window, so the dialog is made
            // active before the grid takes the focus.
            QApplication::setActiveWindow(n.Handle());
            n.grReceive->SetFocus();
            // Row 0 holds the column titles, so row 1 is the first recipient row.
            n.grReceive->SetCurrentCell(col, row);
            // Lets the focus change settle before the script sends any keys.
            ProcessAll();
            return *n.grReceive;
        }

        // Presses the notify button; `script` works the recipient dialog, whose answer is
        // `answer`. The rows the dialog showed first are kept in `shown`.
        void EditInDialog(std::function<void(TfrmNotify&)> script, TModalResult answer = mrOk)
        {
            // The handler is queued for the next modal form, which the notify button opens. It
            // records the rows and caption before the script changes anything, then closes the
            // dialog with the chosen answer.
            dialogs->QueueForm([this, script, answer](TCustomForm& f) {
                auto& n = dynamic_cast<TfrmNotify&>(f);
                shown = n.GridRows();
                caption = n.Caption();
                if (script)
                    script(n);
                f.SetModalResult(answer);
            });
            // The click runs the modal dialog. Processing events afterwards lets the form take in
            // the dialog's answer before the test looks at RecipientXml.
            form->btnNotify->Click();
            ProcessAll();
        }

        // Collects the texts of every message box the scripted presenter received, in order.
        std::vector<std::string> MessageTexts() const
        {
            std::vector<std::string> texts;
            for (const auto& m : dialogs->Messages())
                texts.push_back(m.text);
            return texts;
        }

        std::unique_ptr<PortalServer> server;
        // The rows the dialog was opened with, read back from the form's recipient list.
        std::vector<TRecipientRow> shown;
        std::string caption;
    };

    TEST_F(NotifyDialog, CheckingNotifyStartsWithTheUserAlone)
    {
        Open();
        // While notify is unchecked the recipient button is disabled.
        EXPECT_FALSE(form->btnNotify->Enabled());
        form->chkNotify->Click();
        EXPECT_TRUE(form->btnNotify->Enabled());
        // The first check fills the list with the signed-in user "DS" alone.
        EXPECT_EQ(form->RecipientXml(), DefaultRecipients("DS"));
        // Unchecking keeps the list; checking again does not replace it.
        form->SetRecipientXml(DefaultRecipients("E0105"));
        form->chkNotify->Click();
        EXPECT_FALSE(form->btnNotify->Enabled());
        form->chkNotify->Click();
        EXPECT_EQ(form->RecipientXml(), DefaultRecipients("E0105"));
    }

    TEST_F(NotifyDialog, AnErpUserIsPickedWithF2AndWrittenOnConfirm)
    {
        Open();
        form->chkNotify->Click();
        // The host's lookup will answer with this one user code when F2 asks for it.
        Installation::Get().answerer->ChooseCodes({ "E0102" });
        EditInDialog([&](TfrmNotify& n) {
            TStringGrid& grid = Focus(n, 0, 1);
            EXPECT_EQ(grid.Cells(0, 0), "收件人");
            EXPECT_EQ(grid.Cells(7, 0), "邮件");
            // F2 in the ID column asks the host's lookup and fills the row from its answer; column
            // 1 is the name.
            PressKey(Qt::Key_F2);
            EXPECT_EQ(grid.Cells(1, 1), "钱晓东");
            // The channels are clicked by the user: short message on.
            grid.SetCurrentCell(6, 1);
            PressKey(Qt::Key_Space, Qt::NoModifier, " ");
        });
        EXPECT_EQ(caption, "被通知人");
        // The default list's portal type is no type without the portal.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0][rcID], "DS");
        EXPECT_EQ(shown[0][rcType], "");
        EXPECT_EQ(form->RecipientXml(),
            "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"E0102\" Name=\"钱晓东\" "
            "Mob=\"13900001102\" Mail=\"qian.xd@demo.example\" Type=\"1\" Msg=\"YYN\"/></Root>");
        // The lookup was asked against the ZRVMA table.
        ASSERT_FALSE(Installation::Get().answerer->questions.empty());
        EXPECT_EQ(Installation::Get().answerer->questions.back().table, "ZRVMA");
    }

    TEST_F(NotifyDialog, CancellingKeepsTheListAndAnEmptyGridWritesN)
    {
        Open();
        form->chkNotify->Click();
        const std::string before = form->RecipientXml();
        // The row cleared in a cancelled dialog must not reach the form's list.
        EditInDialog([](TfrmNotify& n) { n.grReceive->ClearRow(1); }, mrCancel);
        EXPECT_EQ(form->RecipientXml(), before);
        // Ctrl+Del on the only row clears it; confirming an empty grid gives "N".
        EditInDialog([](TfrmNotify& n) {
            TStringGrid& grid = Focus(n, 1, 1);
            PressKey(Qt::Key_Delete, Qt::ControlModifier);
            // Ctrl+Del on the only recipient row leaves the title row and one empty row, so the
            // count stays 2.
            EXPECT_EQ(grid.RowCount(), 2);
        });
        // Confirming a grid without any recipient writes "N" rather than an empty Root.
        EXPECT_EQ(form->RecipientXml(), "N");
        EditInDialog(nullptr, mrCancel);
        ASSERT_EQ(shown.size(), 1u);
        // Reading "N" back gives exactly one empty row.
        EXPECT_EQ(shown[0], EmptyRecipientRow());
    }

    TEST_F(NotifyDialog, RowsAddedWithDownKeepTheirNumbers)
    {
        Open();
        form->chkNotify->Click();
        EditInDialog([](TfrmNotify& n) {
            TStringGrid& grid = Focus(n, 0, 1);
            // Down on the last row appends an empty row. Two presses give rows 2 and 3, so with
            // the title row the count is 4.
            PressKey(Qt::Key_Down); // an empty row 2
            PressKey(Qt::Key_Down); // row 3
            EXPECT_EQ(grid.RowCount(), 4);
            grid.SetCells(0, 3, "E0108");
            grid.SetCells(1, 3, "周伟");
        });
        // The empty row 2 is left out and the new recipient keeps its number R3. The DS row has no
        // Type, because the portal is off.
        EXPECT_EQ(form->RecipientXml(),
            "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"DS\" Name=\"\" Msg=\"YNN\"/>"
            "<R3 ID=\"E0108\" Name=\"周伟\" Msg=\"NNN\"/></Root>");
        // Both come back, one after the other.
        EditInDialog(nullptr, mrCancel);
        ASSERT_EQ(shown.size(), 2u);
        // Read back, the recipients fill consecutive rows, so R3 comes second.
        EXPECT_EQ(shown[1][rcID], "E0108");
    }

    TEST_F(NotifyDialog, PortalUsersAreListedAndPicked)
    {
        StartPortal();
        Open();
        form->chkNotify->Click();
        std::vector<std::string> listed;
        EditInDialog([&](TfrmNotify& n) {
            // With the portal on and an address set, the dialog offers portal users.
            EXPECT_EQ(n.RecipientType(), kPortalUserType);
            Focus(n, 0, 1);
            // The portal user picker opens from inside the recipient dialog when F2 is pressed, so
            // its handler is queued there. It copies every listed user and picks data row 5.
            dialogs->QueueForm([&](TCustomForm& f) {
                auto& p = dynamic_cast<TfrmPortalUser&>(f);
                EXPECT_EQ(p.Caption(), "Portal 用户信息查询");
                EXPECT_EQ(p.grUser->Cells(0, 0), "用户编号");
                for (int r = 1; r < p.grUser->RowCount(); ++r)
                    listed.push_back(p.grUser->Cells(0, r) + " " + p.grUser->Cells(1, r));
                p.grUser->SetRow(5);
                f.SetModalResult(mrOk);
            });
            PressKey(Qt::Key_F2);
        });
        // Names with quotes, an ampersand and angle brackets come through the HTTP reply
        // unchanged.
        EXPECT_EQ(listed,
            (std::vector<std::string> { "P0001 王建国", "P0002 陈美玲", "P0003 林志明",
                "P0004 黄淑芬", "P0005 研发部 \"R&D\" <公共邮箱>" }));
        EXPECT_TRUE(MessageTexts().empty());
        // The user and company went to the portal; the picked user is a portal user.
        EXPECT_NE(server->LastRequest().find("<Authentication user=\"DS\""), std::string::npos);
        EXPECT_NE(server->LastRequest().find("<Locale language=\"zh_CN\"/>"), std::string::npos);
        // The picked name is escaped in the XML, and the row carries the portal type 5.
        EXPECT_EQ(form->RecipientXml(),
            "<?xml version=\"1.0\" encoding=\"GB2312\"?><Root><R1 ID=\"P0005\" Name=\"研发部 "
            "&quot;R&amp;D&quot; &lt;公共邮箱&gt;\" Type=\"5\" Msg=\"YNN\"/></Root>");
    }

    TEST_F(NotifyDialog, PortalFailuresAreShownAsMessages)
    {
        struct Case {
            FailureMode failure;
            // An empty text means no message box at all; otherwise only the message's start is
            // compared.
            std::string message; // the start of the one message shown ("" none)
            bool offered; // the user dialog came up
        };
        // Status shows the portal's own description, and HttpError shows the HTTP status; neither
        // offers the picker. A reply without a status still shows a message but lists users. A
        // slow reply shows nothing.
        const Case cases[] = {
            { FailureMode::Status, "Call portal webservice error! \n\r门户服务维护中，请稍后再试",
                false },
            { FailureMode::HttpError,
                "Call portal webservice error! Web service call failed: HTTP status 500", false },
            { FailureMode::NoStatus,
                "Call portal webservice error! \n\rThe portal's reply has no status.", true },
            { FailureMode::Slow, "", true },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.failure));
            // Each case gets its own server and form. Clear drops the messages of earlier cases,
            // so the count below is per case.
            StartPortal(c.failure);
            Open();
            dialogs->Clear();
            bool offered = false;
            // OnForm answers every picker that opens, not only the next one: it notes that the
            // picker came up and cancels it.
            dialogs->OnForm("TfrmPortalUser", [&](TCustomForm& f) {
                offered = true;
                f.SetModalResult(mrCancel);
            });
            EditInDialog([](TfrmNotify& n) {
                Focus(n, 0, 1);
                PressKey(Qt::Key_F2);
                // Whether the picker was cancelled or never offered, the ID cell stays empty.
                EXPECT_EQ(n.grReceive->Cells(0, 1), ""); // nothing picked
            });
            const auto texts = MessageTexts();
            if (c.message.empty()) {
                EXPECT_TRUE(texts.empty());
            } else {
                ASSERT_EQ(texts.size(), 1u);
                EXPECT_EQ(texts[0].substr(0, c.message.size()), c.message);
            }
            EXPECT_EQ(offered, c.offered);
            if (c.failure == FailureMode::HttpError) {
                ASSERT_FALSE(texts.empty());
                // An HTTP failure also carries the reply body after "Result:".
                EXPECT_NE(texts[0].find("Result:Portal service failure"), std::string::npos);
            }
            // The form is freed and its events processed before the server stops, so the next case
            // opens a fresh form against a new server.
            form->Free();
            form = nullptr;
            ProcessAll();
            server->Stop();
        }
    }

    TEST_F(NotifyDialog, AnUnreachablePortalIsSaidAndOffersNobody)
    {
        StartPortal();
        // The installation still points at the address, but no connection is accepted there.
        server->Stop(); // the address stays in the installation, nobody answers there
        Open();
        EditInDialog([](TfrmNotify& n) {
            Focus(n, 0, 1);
            PressKey(Qt::Key_F2);
        });
        const auto texts = MessageTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].rfind("Call portal webservice error! ", 0), 0u);
        // The error message of a failed call carries its "Result:" part after a line break.
        EXPECT_NE(texts[0].find("\n\rResult:"), std::string::npos);
    }

    TEST_F(NotifyDialog, PortalSwitchedOnWithoutAddressOffersErpTypesAndNoLookup)
    {
        // Switched on but without an address, the portal is not in use: ERP types are offered, and
        // F2 neither asks the host's lookup nor shows a message.
        SetPortal("Y", "");
        Open();
        const size_t questions = Installation::Get().answerer->questions.size();
        EditInDialog([](TfrmNotify& n) {
            EXPECT_EQ(n.RecipientType(), kErpUserType);
            Focus(n, 0, 1);
            PressKey(Qt::Key_F2);
        });
        EXPECT_EQ(Installation::Get().answerer->questions.size(), questions);
        EXPECT_TRUE(dialogs->Messages().empty());
        // The startup setting is still read as "Y", even though the portal is not used.
        EXPECT_EQ(form->PortalStartup(), "Y");
    }

    TEST_F(NotifyDialog, ATraditionalChineseSystemAsksInZhTw)
    {
        StartPortal();
        Open();
        // Setting the system code page to 950 makes the request ask for the zh_TW locale.
        form->ZrConverter->SetCodePages("950", "936", "936");
        // The picker is cancelled, because only the request sent matters here.
        dialogs->OnForm("TfrmPortalUser", [](TCustomForm& f) { f.SetModalResult(mrCancel); });
        EditInDialog([](TfrmNotify& n) {
            Focus(n, 0, 1);
            PressKey(Qt::Key_F2);
        });
        EXPECT_NE(server->LastRequest().find("<Locale language=\"zh_TW\"/>"), std::string::npos);
    }

    TEST_F(NotifyDialog, AnErrorInAHandlerBecomesAnErrorDialog)
    {
        Open();
        // RunGuarded returns false when the handler throws. The exception's text then opens one
        // error dialog.
        EXPECT_FALSE(RunGuarded(*form, [] { throw std::runtime_error("lookup failed"); }));
        const auto messages = dialogs->Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].type, TMsgDlgType::mtError);
        EXPECT_EQ(messages[0].text.rfind("lookup failed", 0), 0u);
    }

    // Runs without the options form. The scoped presenter catches the forms' dialogs for the
    // length of this test.
    TEST(RecipientDialogs, TitlesComeFromTheLanguageFiles)
    {
        Installation::Get();
        auto dialogs = std::make_shared<TScriptedDialogPresenter>();
        TScopedDialogPresenter scope(dialogs);
        struct Case {
            const char* codePage;
            const char* notifyCaption;
            const char* mobileTitle;
            const char* portalCaption;
            const char* idTitle;
        };
        const Case cases[] = {
            { "936", "被通知人", "手机号码", "Portal 用户信息查询", "用户编号" },
            { "437", "Recipients", "Mobile", "Portal users", "User ID" },
            { "950", "被通知人", "手機號碼", "Portal 用戶資訊查詢", "用戶編號" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.codePage);
            // Installs the language files shipped for this code page, from which the captions and
            // column titles are read; 437 gives the English texts.
            TLanguageInstallation lang(c.codePage);
            lang.CopyShippedFiles();
            TfrmNotify* notify = CreateForm<TfrmNotify>(nullptr);
            notify->ShowForm();
            ProcessAll();
            EXPECT_EQ(notify->Caption(), c.notifyCaption);
            EXPECT_EQ(notify->grReceive->Cells(2, 0), c.mobileTitle);
            // The picker is created with the recipient dialog as its owner, and only the recipient
            // dialog is freed at the end of each case.
            TfrmPortalUser* users = CreateForm<TfrmPortalUser>(notify);
            users->ShowForm();
            ProcessAll();
            EXPECT_EQ(users->Caption(), c.portalCaption);
            EXPECT_EQ(users->grUser->Cells(0, 0), c.idTitle);
            notify->Free();
            ProcessAll();
        }
    }

    TEST(PortalUserDialog, NoUsersIsNoChoice)
    {
        Installation::Get();
        auto dialogs = std::make_shared<TScriptedDialogPresenter>();
        TScopedDialogPresenter scope(dialogs);
        dialogs->OnForm("TfrmPortalUser", [](TCustomForm& f) { f.SetModalResult(mrOk); });
        // An empty user list gives no choice even though the picker would answer OK. With one
        // user, OK returns that user and Cancel returns none.
        EXPECT_EQ(PickPortalUser(nullptr, {}), std::nullopt);
        EXPECT_EQ(PickPortalUser(nullptr, { { "P1", "甲" } }), (TPortalUser { "P1", "甲" }));
        dialogs->OnForm("TfrmPortalUser", [](TCustomForm& f) { f.SetModalResult(mrCancel); });
        EXPECT_EQ(PickPortalUser(nullptr, { { "P1", "甲" } }), std::nullopt);
    }

} // namespace
} // namespace zrv::test
