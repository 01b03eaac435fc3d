// End to end on the demo data: the window's direct query runs the module's real server library,
// and the printed report lists exactly the receipt and return lines its conditions select.

#include "ReportTestSupport.h"

#include <cstdio>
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
        const std::string command = "pdftotext -layout '" + pdf + "' -";
        FILE* text = ::popen(command.c_str(), "r");
        if (!text)
            return lines;
        std::string all;
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, text))
            all.append(buffer, n);
        ::pclose(text);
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

} // namespace
} // namespace zrv::test
