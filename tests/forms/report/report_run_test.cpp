// End to end on the demo data: the window's direct query runs the module's real server library,
// and the printed report lists exactly the receipt and return lines its conditions select.

#include "ReportTestSupport.h"
#include "support/RunCommand.h"

#include <fstream>
#include <regex>
#include <set>

namespace zrv::test {
namespace {

    using TLines = std::set<std::string>; // "3401-240216001 0001"

    // The document lines the conditions select, read from the demo database.
    TLines Selected(const std::string& where)
    {
        TLines lines;
        sqlite3* db = nullptr;
        const std::string path = (Installation::Get().folder / "demo.db").string();
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string sql
            = "SELECT TG001 || '-' || TG002 || ' ' || TH003 FROM PURTG JOIN PURTH "
              "ON TH001 = TG001 AND TH002 = TG002 WHERE "
            + where;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (st && sqlite3_step(st) == SQLITE_ROW)
            lines.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return lines;
    }

    // The document lines printed in a PDF, as its text shows them.
    TLines Printed(const std::string& pdf)
    {
        TLines lines;
        const std::string all = RunCommand("pdftotext -layout '" + pdf + "' -").output;
        const std::regex line(R"((3[45]01-\d{9})\s+(\d{4}))");
        for (auto it = std::sregex_iterator(all.begin(), all.end(), line);
             it != std::sregex_iterator(); ++it)
            lines.insert((*it)[1].str() + " " + (*it)[2].str());
        return lines;
    }

    std::vector<std::string> Pdfs(const std::filesystem::path& root)
    {
        std::vector<std::string> files;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".pdf")
                files.push_back(it->path().string());
        return files;
    }

    // Every line of a PDF's text as pdftotext lays it out.
    std::vector<std::string> TextLines(const std::string& pdf)
    {
        std::vector<std::string> lines;
        std::string line;
        for (const char c : RunCommand("pdftotext -layout '" + pdf + "' -").output) {
            if (c != '\n') {
                line += c;
                continue;
            }
            lines.push_back(line);
            line.clear();
        }
        return lines;
    }

    using ReportRun = ReportFixture;

    TEST_F(ReportRun, DirectQueryPrintsExactlyTheSelectedLines)
    {
        const auto reports = Installation::Get().folder / "reports";
        ::setenv("ZRV_REPORT_DIR", reports.c_str(), 1);
        ::setenv("ZRV_DEMO_DB", (Installation::Get().folder / "demo.db").c_str(), 1);
        UseLibrary(TLibrary::Demo);
        const struct {
            const char* name;
            int kind; // cbo05: 0 receipts, 1 returns, 2 both
            const char* where;
        } cases[] = {
            { "receipts and returns", 2,
                "TG005 BETWEEN 'V0001' AND 'V0002' AND TG004 BETWEEN '20240201' AND '20240331'" },
            { "returns only", 1,
                "TG005 BETWEEN 'V0001' AND 'V0002' AND TG004 BETWEEN '20240201' AND '20240331' "
                "AND TG003 = '2'" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::filesystem::remove_all(reports);
            if (!form)
                Open();
            dialogs->Clear();
            form->sp01->SetBeginText("V0001");
            form->sp01->SetFinalText("V0002");
            // The range typed backwards: the window puts it in order.
            form->sp06->SetBeginText("2024/03/31");
            form->sp06->SetFinalText("2024/02/01");
            form->cbo05->SetItemIndex(c.kind);
            form->btnQuery->Click();
            ProcessAll();
            ASSERT_TRUE(Errors().empty()) << Errors().front();
            const auto pdfs = Pdfs(reports);
            ASSERT_EQ(pdfs.size(), 1u) << "log: " << form->MessageTextLog();
            const TLines expected = Selected(c.where);
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(Printed(pdfs[0]), expected);
        }
        ::unsetenv("ZRV_REPORT_DIR");
        ::unsetenv("ZRV_DEMO_DB");
    }

    // zrv-run restores a scheme the window saved and runs its direct query in a window of its own:
    // the report it writes reads line for line as the window's.
    TEST_F(ReportRun, ZrvRunQueriesASavedSchemeAsTheWindowDoes)
    {
        Installation& inst = Installation::Get();
        const auto reports = inst.folder / "reports";
        ::setenv("ZRV_REPORT_DIR", reports.c_str(), 1);
        ::setenv("ZRV_DEMO_DB", (inst.folder / "demo.db").c_str(), 1);
        std::filesystem::remove_all(reports);
        UseLibrary(TLibrary::Demo);
        Open();
        form->sp01->SetBeginText("V0001");
        form->sp01->SetFinalText("V0003");
        form->sp06->SetBeginText("2024/02/01");
        form->sp06->SetFinalText("2024/05/31");
        form->cbo05->SetItemIndex(2);
        form->edNote3->SetText("仅供采购部");
        ASSERT_TRUE(form->SaveScheme(form->SchemeFieldList(), "常用", true));
        const auto row = store->Scheme("常用", "DS", "KVSR58");
        ASSERT_TRUE(row);
        form->sp01->SetBeginText("");
        form->sp06->SetFinalText("");
        ASSERT_TRUE(form->RestoreScheme(row->fields, row->values));
        form->btnQuery->Click();
        ProcessAll();
        ASSERT_TRUE(Errors().empty()) << Errors().front();
        const auto pdfs = Pdfs(reports);
        ASSERT_EQ(pdfs.size(), 1u) << "log: " << form->MessageTextLog();
        const auto windows = TextLines(pdfs[0]);
        ASSERT_GT(windows.size(), 5u);

        // zrv-run on the same installation, the application server's library named by the
        // registry as an installation names it.
        const auto registry = inst.folder / "registry-zrv-run.ini";
        std::ofstream(registry) << "[Software\\ZRV\\Orvane]\nClientPath="
                                << (inst.folder / "client").string()
                                << "\nServerPath=" << (inst.folder / "server").string()
                                << "\n\n[Software\\Classes\\ReportCounterS.dmReportCounter]\n"
                                   "Library=" KV_BIN_DIR "/ReportCounterS.so\n";
        const auto pdf = inst.folder / "常用.pdf";
        const std::string command = "env -u DISPLAY -u QT_QPA_PLATFORM ZRV_REGISTRY_FILE='"
            + registry.string() + "' ZRV_APPSERVER_DB='" + inst.ServerDatabase()
            + "' " KV_BIN_DIR "/zrv-run --user DS --scheme 常用 --query --pdf '" + pdf.string()
            + "' 2>&1";
        const auto [exitCode, said] = RunCommand(command);
        ASSERT_EQ(exitCode, 0) << said;
        EXPECT_EQ(TextLines(pdf.string()), windows) << said;
        ::unsetenv("ZRV_REPORT_DIR");
        ::unsetenv("ZRV_DEMO_DB");
    }

} // namespace
} // namespace zrv::test
