// The receipt and return report's server library, end to end on a test copy of the demo
// database: what it selects, what the printed and the web form show, and how it fails.
#include "ReportTestSupport.h"

#include "platform/SystemInfo.h"

#include <functional>
#include <regex>

namespace zrv::test {

namespace {

    // Collects "document line" pairs from pdftotext output: 3401- or 3501- and nine digits,
    // whitespace, then a four-digit line number followed by whitespace. So "3401-240203001   0001
    // " gives "3401-240203001 0001". A set makes order and repeats irrelevant.
    std::set<std::string> PdfLines(const std::string& text)
    {
        std::set<std::string> lines;
        static const std::regex row("(3[45]01-[0-9]{9})\\s+([0-9]{4})\\s");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), row);
             it != std::sregex_iterator(); ++it)
            lines.insert((*it)[1].str() + " " + (*it)[2].str());
        return lines;
    }

    // Counts occurrences that do not overlap, stepping past each match, so "aaaa" holds "aa"
    // twice.
    size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (auto pos = text.find(what); pos != std::string::npos;
             pos = text.find(what, pos + what.size()))
            ++n;
        return n;
    }

} // namespace

using KVSR58SReport = ReportFixture;

TEST_F(KVSR58SReport, SupplierAndDateRangesGiveExactlyTheirReceiptsAndReturnsInThePdf)
{
    Variant c = DefaultConditions();
    c[1] = Range("V0001", "v0003"); // codes compare without regard to case
    c[6] = Range("20240203", "20240318"); // both ends fall on documents: inclusive
    std::string error;
    // The default kind "R" makes the printed report.
    ASSERT_TRUE(Run(RunArgs("20240630101500", c), error)) << error;

    // ReportFile builds "KVSR58" + job + the job's first eight characters + "0001" + ext in the
    // job's folder. Here that is KVSR58202406301015002024063000001.pdf.
    const auto pdf = ReportFile("20240630101500", ".pdf");
    ASSERT_TRUE(fs::exists(pdf));
    const std::string text = PdfText(pdf);
    // An empty text means pdftotext did not run or could not read the file.
    ASSERT_FALSE(text.empty()) << "pdftotext (poppler-utils) is needed";
    const std::set<std::string> expected { "3401-240203001 0001", "3401-240214001 0001",
        "3401-240216001 0001", "3401-240216001 0002", "3501-240220001 0001", "3501-240315001 0001",
        "3401-240318001 0001", "3401-240318001 0002", "3401-240318001 0003" };
    EXPECT_EQ(PdfLines(text), expected);
    // The hand-written list must also match the independent query, so a change to the demo data
    // shows up here before it looks like a report fault.
    EXPECT_EQ(expected,
        Expected("UPPER(g.TG005) BETWEEN 'V0001' AND 'V0003' AND g.TG004 BETWEEN '20240203' AND "
                 "'20240318'"));

    // A report a reader understands: the company, the title, the printed date, the conditions,
    // returns negative, the groups and totals, sign-off and footer.
    for (const char* shown :
        { "华东示范贸易股份有限公司", "进退货明细表(依供应商)", "打印日期：2024/06/30",
            "V0001 ~ v0003", "2024/02/03 ~ 2024/03/18", "恒达电子", "宏远五金", "华美塑胶", "退货",
            "供应商小计", "总计（进货单 4 张，退货单 2 张，共 9 行）", "制表：",
            "本报表仅供内部参考", "第 1 页，共 1 页", "本币金额" })
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
    // The return of V0003 (3501-240315001, 2 KG of ABS) prints as -2.
    EXPECT_TRUE(std::regex_search(text, std::regex("3501-240315001\\s+0001\\s+.*\\s-2\\s+KG")));
    // No ".pdf.part" file is left beside the finished report.
    EXPECT_FALSE(fs::exists(ReportFile("20240630101500", ".pdf.part")));
}

TEST_F(KVSR58SReport, EveryConditionChangesTheSelection)
{
    struct Case {
        const char* name;
        std::function<void(Variant&)> set;
        const char* where;
    };
    // Each case changes one condition (two in the last) from the defaults. It names the WHERE
    // clause that selects the same lines directly from the demo database.
    const Case cases[] = {
        { "suppliers (list)",
            [](Variant& c) {
                c[1] = List({ "V0004", "v0011" });
            },
            "g.TG005 IN ('V0004', 'V0011')" },
        { "category, method 1", [](Variant& c) { c[3] = List({ "10" }); }, "b.MB005 = '10'" },
        { "category, method 3",
            [](Variant& c) {
                c[2] = Choice(3, "材质");
                c[3] = List({ "B", "C" });
            },
            "b.MB007 IN ('B', 'C')" },
        { "items (range)", [](Variant& c) { c[4] = Range("2010-0001", "3010-0002"); },
            "h.TH004 BETWEEN '2010-0001' AND '3010-0002'" },
        { "receipts only", [](Variant& c) { c[5] = Choice(1, "进货"); }, "g.TG003 = '1'" },
        { "returns only", [](Variant& c) { c[5] = Choice(2, "退货"); }, "g.TG003 = '2'" },
        { "dates from", [](Variant& c) { c[6] = Range("20240515", ""); }, "g.TG004 >= '20240515'" },
        { "dates (given reversed)", [](Variant& c) { c[6] = Range("20240131", "20240101"); },
            "g.TG004 BETWEEN '20240101' AND '20240131'" },
        { "currency", [](Variant& c) { c[7] = Variant::Wide("usd"); }, "g.TG006 = 'USD'" },
        { "only inventory items", [](Variant& c) { c[10] = Variant("Y"); }, "b.MB034 = 'Y'" },
        { "only inventory warehouses", [](Variant& c) { c[11] = Variant("Y"); }, "w.MC003 = 'Y'" },
        { "supplier class", [](Variant& c) { c[12] = List({ "02" }); }, "a.MA004 = '02'" },
        { "buyer", [](Variant& c) { c[13] = List({ "E0108" }); }, "g.TG008 = 'E0108'" },
        { "buyer (range)", [](Variant& c) { c[13] = Range("E0103", "E0106"); },
            "g.TG008 = 'E0105'" },
        { "country",
            [](Variant& c) {
                c[14] = List({ "JP", "US" });
            },
            "a.MA005 IN ('JP', 'US')" },
        { "region", [](Variant& c) { c[15] = List({ "SC" }); }, "a.MA006 = 'SC'" },
        { "engineering items", [](Variant& c) { c[16] = Choice(1, "1.工程品号"); },
            "b.MB025 = '1'" },
        { "formal items", [](Variant& c) { c[16] = Choice(2, "2.正式品号"); }, "b.MB025 = '2'" },
        { "two conditions together",
            [](Variant& c) {
                c[5] = Choice(1, "进货");
                c[7] = Variant::Wide("RMB");
            },
            "g.TG003 = '1' AND g.TG006 = 'RMB'" },
    };
    // Every line in the data. The check for more than 50 lines makes sure the restricting cases
    // have something to cut.
    const auto all = Expected("1 = 1");
    ASSERT_GT(all.size(), 50u);
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Variant c = DefaultConditions();
        k.set(c);
        // Job ids run 20240630111000, 20240630111001 and so on, so each case gets its own folder
        // and files.
        const std::string job = "2024063011" + std::to_string(1000 + n++);
        std::string error;
        // Kind "CR" writes only the web page, so the lines are read through HtmlLines.
        ASSERT_TRUE(Run(RunArgs(job, c, "CR"), error)) << error;
        const auto expected = Expected(k.where);
        EXPECT_FALSE(expected.empty());
        // Fails a case whose condition matches everything, since that case would pass without
        // testing the condition.
        EXPECT_NE(expected, all) << "the case does not restrict anything";
        EXPECT_EQ(HtmlLines(ReadFile(ReportFile(job, ".html"))), expected);
        // The web form is only the page.
        EXPECT_FALSE(fs::exists(ReportFile(job, ".pdf")));
    }
}

TEST_F(KVSR58SReport, PrintingOptionsShapeTheReport)
{
    Variant c = DefaultConditions();
    c[8] = Variant("Y"); // a new page for every supplier
    c[9] = Variant("N"); // no unit prices and amounts
    c[17] = Variant::ArrayOf({ Variant::Wide("每页打印签核"), Variant(true), Variant::Wide("02"),
        Variant::Wide("会计："), Variant::Wide("主管："), Variant::Wide("") });
    c[18] = Variant::ArrayOf({ Variant::Wide("每页打印页脚"), Variant(false), Variant::Wide("02"),
        Variant::Wide("请供应商于收到后七日内核对"), Variant::Wide(""), Variant::Wide("") });
    // Date form 4 with printed date 20240105. The checks below expect two-digit era years in the
    // printed date and in document dates.
    c[19] = Choice(4, "民国年 YYMMDD");
    c[20] = Variant("20240105");
    c[6] = Range("20240101", "20240331");
    std::string error;
    ASSERT_TRUE(Run(RunArgs("20240701080000", c), error)) << error;
    const std::string text = PdfText(ReportFile("20240701080000", ".pdf"));
    ASSERT_FALSE(text.empty());

    // One page per supplier: as many pages as suppliers in the quarter.
    const auto suppliers = DemoDatabase(dbPath_)
                               .Query("SELECT COUNT(DISTINCT TG005) FROM PURTG WHERE TG004 BETWEEN "
                                      "'20240101' AND '20240331'")[0][0]
                               .ToInt();
    // Pages are counted as form feeds plus one for a last page not ended by one. So "a\fb\f" gives
    // 2 + 0, and "a\fb" gives 1 + 1.
    const size_t pages = Count(text, "\f") + (text.empty() || text.back() == '\f' ? 0 : 1);
    // With c[8] set to Y, each supplier that has documents in the quarter starts its own page.
    EXPECT_EQ(pages, static_cast<size_t>(suppliers));
    EXPECT_EQ(Count(text, "会计："), pages); // sign-off on every page
    EXPECT_EQ(Count(text, "请供应商于收到后七日内核对"), 1u); // footer on the last page only
    EXPECT_NE(text.rfind("请供应商于收到后七日内核对"), std::string::npos);
    // Searching back from size-2 skips a trailing form feed and finds the break before the last
    // page, so the footer must lie on that last page.
    EXPECT_GT(text.rfind("请供应商于收到后七日内核对"), text.rfind("\f", text.size() - 2));
    EXPECT_NE(text.find("打印日期：13/01/05"), std::string::npos); // local era, two digits
    EXPECT_NE(text.find("13/01/08"), std::string::npos); // document dates in the same form
    // With c[9] set to N, neither the unit price nor the amount heading appears anywhere.
    for (const char* hidden : { "单价", "本币金额" })
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
}

TEST_F(KVSR58SReport, ThePageForBrowsingHoldsTheSameReport)
{
    Variant c = DefaultConditions();
    // One supplier, and the default kind writes both the PDF and the page for comparison.
    c[1] = List({ "V0009" });
    std::string error;
    ASSERT_TRUE(Run(RunArgs("20240702090000", c), error)) << error;
    const std::string html = ReadFile(ReportFile("20240702090000", ".html"));
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("三星物产"), std::string::npos);
    EXPECT_EQ(HtmlLines(html), Expected("g.TG005 = 'V0009'"));
    // The page and the PDF list exactly the same document lines.
    EXPECT_EQ(HtmlLines(html), PdfLines(PdfText(ReportFile("20240702090000", ".pdf"))));
    // Return lines are marked in the page with class "return".
    EXPECT_NE(html.find("class=\"return\""), std::string::npos);
}

TEST_F(KVSR58SReport, ThePrintedConditionsNameEveryValueTheyCover)
{
    Variant c = DefaultConditions();
    // Twenty-eight supplier codes and eight buyer codes. The first page must name the first, a
    // middle and the last of them, and no ellipsis may appear, so the lists are printed in full.
    c[1] = List({ "V0001", "V0002", "V0003", "V0004", "V0005", "V0006", "V0007", "V0008", "V0009",
        "V0010", "V0011", "V0012", "V0013", "V0014", "V0015", "V0016", "V0017", "V0018", "V0019",
        "V0020", "V0021", "V0022", "V0023", "V0024", "V0025", "V0026", "V0027", "V0028" });
    c[13] = List({ "E0101", "E0102", "E0103", "E0104", "E0105", "E0106", "E0107", "E0108" });
    std::string error;
    ASSERT_TRUE(Run(RunArgs("20240704090000", c), error)) << error;
    const std::string text = PdfText(ReportFile("20240704090000", ".pdf"));
    // Text up to the first form feed, or the whole text when there is only one page.
    const std::string firstPage = text.substr(0, text.find('\f'));
    for (const char* code : { "V0001", "V0014", "V0028", "E0101", "E0108" })
        EXPECT_NE(firstPage.find(code), std::string::npos) << code;
    EXPECT_EQ(text.find("…"), std::string::npos);
}

TEST_F(KVSR58SReport, TheSpreadsheetLiesBesideThePdfAndThePageLinksToIt)
{
    std::string error, released;
    Variant args = RunArgs("20240705090000", DefaultConditions());
    args[10] = Variant(1); // shown directly: nothing to show without a display
    ASSERT_TRUE(Run(args, error, &released)) << error;
    // After a successful run, Release gives back an empty text.
    EXPECT_EQ(released, "");
    const auto xlsx = ReportFile("20240705090000", ".xlsx");
    ASSERT_TRUE(fs::exists(xlsx));
    // Every zip file, and so an xlsx package, begins with "PK".
    EXPECT_EQ(ReadFile(xlsx).substr(0, 2), "PK"); // a zip package
    EXPECT_FALSE(fs::exists(ReportFile("20240705090000", ".xlsx.part")));
    // The link uses the bare file name, so it resolves inside the page's own folder.
    EXPECT_NE(
        ReadFile(ReportFile("20240705090000", ".html"))
            .find("href=\"" + ReportFile("20240705090000", ".xlsx").filename().string() + "\""),
        std::string::npos);
    // The web form is the page alone, without a spreadsheet to offer.
    ASSERT_TRUE(Run(RunArgs("20240705100000", DefaultConditions(), "CR"), error)) << error;
    EXPECT_FALSE(fs::exists(ReportFile("20240705100000", ".xlsx")));
    EXPECT_EQ(ReadFile(ReportFile("20240705100000", ".html")).find(".xlsx"), std::string::npos);
}

TEST_F(KVSR58SReport, NothingSelectedStillGivesAReportThatSaysSo)
{
    Variant c = DefaultConditions();
    // No documents fall in 2030, yet the run succeeds and prints the empty report with zero
    // totals.
    c[6] = Range("20300101", "20301231");
    std::string error;
    ASSERT_TRUE(Run(RunArgs("20240703090000", c), error)) << error;
    const std::string text = PdfText(ReportFile("20240703090000", ".pdf"));
    EXPECT_NE(text.find("没有符合条件的进货或退货资料"), std::string::npos);
    EXPECT_NE(text.find("总计（进货单 0 张，退货单 0 张，共 0 行）"), std::string::npos);
}

TEST_F(KVSR58SReport, ADirectQueryWithoutAJobIsKeptForItsUser)
{
    std::string error;
    // With an empty job id, ReportFile's pattern gives "KVSR58" + "" + "" + "0001". The file is
    // therefore KVSR580001.pdf, in the folder found by the user "DS", the fourth run argument.
    Variant args = RunArgs("", DefaultConditions());
    ASSERT_TRUE(Run(args, error)) << error;
    const auto folder = reportout::FindJobFolder((root_ / "reports").string(), "", "DS");
    ASSERT_TRUE(folder);
    EXPECT_TRUE(fs::exists(fs::path(*folder) / "KVSR580001.pdf"));
}

TEST_F(KVSR58SReport, JobFoldersCannotBeFoundFromTheJobIdAndOlderOnesStillOpen)
{
    std::string error;
    Variant args = RunArgs("20240707090000", DefaultConditions());
    ASSERT_TRUE(Run(args, error)) << error;
    const std::string reports = (root_ / "reports").string();
    const auto folder = reportout::FindJobFolder(reports, "20240707090000", "");
    ASSERT_TRUE(folder);
    const std::string name = fs::path(*folder).filename().string();
    // The folder name is the job id, a dash, then 32 lowercase hex digits.
    EXPECT_TRUE(std::regex_match(name, std::regex("20240707090000-[0-9a-f]{32}"))) << name;
    // A second run of the job writes into the same folder; another job gets another random part.
    ASSERT_TRUE(Run(args, error)) << error;
    // A second run of the same arguments finds the same folder, not a new one.
    EXPECT_EQ(reportout::FindJobFolder(reports, "20240707090000", ""), folder);
    Variant other = RunArgs("20240707100000", DefaultConditions());
    ASSERT_TRUE(Run(other, error)) << error;
    const auto otherFolder = reportout::FindJobFolder(reports, "20240707100000", "");
    ASSERT_TRUE(otherFolder);
    // substr(15) skips the 14-digit job id and the dash, so only the random parts are compared.
    EXPECT_NE(fs::path(*otherFolder).filename().string().substr(15), name.substr(15));

    // A folder named after its job alone, as older installations made them, is still found.
    const fs::path older = root_ / "reports" / "20240101080000";
    fs::create_directories(older);
    // A file named in the older layout: KVSR58 + job + the 12-character run code.
    std::ofstream(older / "KVSR5820240101080000202401010001.pdf") << "%PDF";
    EXPECT_EQ(reportout::FindReportPdf(reports, "20240101080000", "202401010001", ""),
        (older / "KVSR5820240101080000202401010001.pdf").string());
    // This 13-digit id is a prefix of the older folder's name and must not match it.
    EXPECT_EQ(reportout::FindReportPdf(reports, "2024010108000", "202401010001", ""), std::nullopt)
        << "a job id that is a prefix of another finds nothing";
}

TEST_F(KVSR58SReport, FailuresAreReportedInTheErrorText)
{
    struct Case {
        const char* name;
        std::function<Variant()> args;
        const char* says;
    };
    // Each case breaks one part of the run arguments. The error must contain the given text.
    const Case cases[] = {
        { "not an array", [] { return Variant::Wide("KVSR58"); }, "12 个元素" },
        { "eleven elements",
            [] {
                Variant a = RunArgs("J1", DefaultConditions());
                // Shrinks the twelve run arguments so the count check refuses them.
                a.Redim(10);
                return a;
            },
            "12 个元素" },
        { "conditions not an array", [] { return RunArgs("J1", Variant::Wide("x")); },
            "条件数组不正确" },
        { "too few conditions",
            [] {
                Variant c = DefaultConditions();
                // Cuts the conditions short of the twenty the library demands.
                c.Redim(16);
                return RunArgs("J1", c);
            },
            "应有 20 个条件" },
        { "panel without marker",
            [] {
                Variant c = DefaultConditions();
                c[1] = Variant::ArrayOf({ Variant("V0001") });
                return RunArgs("J1", c);
            },
            "条件 1（供应商编号）" },
        { "bad date",
            [] {
                Variant c = DefaultConditions();
                c[6] = Range("2024/01/01", "");
                return RunArgs("J1", c);
            },
            "条件 6（收/退日期）" },
        { "category method out of range",
            [] {
                Variant c = DefaultConditions();
                c[2] = Choice(7, "?");
                return RunArgs("J1", c);
            },
            "条件 2（分类方式）" },
        { "flag not Y or N",
            [] {
                Variant c = DefaultConditions();
                c[9] = Variant("YES");
                return RunArgs("J1", c);
            },
            "条件 9（打印单价金额）" },
        { "unknown kind", [] { return RunArgs("J1", DefaultConditions(), "X"); }, "报表种类" },
        { "job ERROR", [] { return RunArgs("ERROR", DefaultConditions()); }, "ERROR" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string error, released;
        EXPECT_FALSE(Run(k.args(), error, &released));
        EXPECT_NE(error.find(k.says), std::string::npos) << error;
        // rfind with position 0 only tests the start, so the error must begin with "KVSR58S: ".
        EXPECT_EQ(error.rfind("KVSR58S: ", 0), 0u) << error;
        // Release returns the same text as the failed run's error.
        EXPECT_EQ(released, error); // the release text carries the run's failure
    }
    // None of the failed J1 runs left a folder named J1.
    EXPECT_FALSE(fs::exists(root_ / "reports" / "J1"));
}

TEST_F(KVSR58SReport, AMissingOrForeignDatabaseIsNamedInTheError)
{
    std::string error, released;
    {
        // The variable goes back to the fixture's database when none leaves its block.
        TScopedEnv none("ZRV_DEMO_DB", (root_ / "nowhere" / "demo.db").string());
        EXPECT_FALSE(Run(RunArgs("J2", DefaultConditions()), error, &released));
        EXPECT_NE(error.find("找不到公司数据库"), std::string::npos) << error;
        EXPECT_NE(error.find("nowhere/demo.db"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(root_ / "nowhere" / "demo.db")); // never created by the library
    }
    {
        // A database of another kind (newer than the seed, so it is not rebuilt).
        const std::string foreign = (root_ / "foreign.db").string();
        // A seed that sets user_version 999 and creates a table unrelated to the report's tables.
        std::ofstream(root_ / "foreign.sql")
            << "PRAGMA user_version = 999; CREATE TABLE X (A TEXT);";
        // ZRV_DEMO_SEED makes DemoDatabase build foreign.db from that seed.
        TScopedEnv seed("ZRV_DEMO_SEED", (root_ / "foreign.sql").string());
        {
            DemoDatabase make(foreign);
        }
        TScopedEnv db("ZRV_DEMO_DB", foreign);
        // Opening succeeds, but reading the receipt and return data fails.
        EXPECT_FALSE(Run(RunArgs("J3", DefaultConditions()), error));
        EXPECT_NE(error.find("读取进退货资料失败"), std::string::npos) << error;
    }
    {
        // A figure that is not a number stops the report instead of printing as zero.
        DemoDatabase(dbPath_).Query("UPDATE PURTH SET TH008 = '12,5' WHERE TH001 = '3401' AND "
                                    "TH002 = '240101001' AND TH003 = '0001'");
        // The text "12,5" in an amount column stops the run. The error names the document, the
        // line and the value.
        EXPECT_FALSE(Run(RunArgs("J5", DefaultConditions()), error));
        EXPECT_NE(error.find("3401-240101001 第 0001 行的金额不是数值：12,5"), std::string::npos)
            << error;
        // The stopped run leaves no J5 folder.
        EXPECT_FALSE(fs::exists(root_ / "reports" / "J5"));
        // Puts a numeric amount back so that the final run can succeed.
        DemoDatabase(dbPath_).Query("UPDATE PURTH SET TH008 = 40.8 WHERE TH001 = '3401' AND "
                                    "TH002 = '240101001' AND TH003 = '0001'");
    }
    // A run that succeeds releases with no failure.
    EXPECT_TRUE(Run(RunArgs("J4", DefaultConditions()), error, &released)) << error;
    // Release gives an empty text once a run has succeeded.
    EXPECT_EQ(released, "");
}

} // namespace zrv::test

namespace zrv::test {

// The job runner of the application server has no Qt application: the library draws offscreen
// on its own, run after run.
TEST_F(KVSR58SReport, RunsInAProcessWithoutAnyQtApplication)
{
    // The probe program is built beside the test executable.
    const std::string probe = (fs::path(ExecutableFolder()) / "kvsr58s_probe").string();
    ASSERT_TRUE(fs::exists(probe));
    // env -u strips the three display variables for the probe only. It still inherits ZRV_DEMO_DB
    // and ZRV_REPORT_DIR from SetUp, so its reports land where ReportFile looks. std::system
    // returns 0 when the probe exits with 0.
    const int rc = std::system(
        ("env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY '" + probe + "' 20240710").c_str());
    EXPECT_EQ(rc, 0);
    // The two jobs the test expects the probe to have run for the argument 20240710, each with a
    // readable PDF.
    for (const char* job : { "202407101", "202407102" }) {
        const auto pdf = ReportFile(job, ".pdf");
        EXPECT_TRUE(fs::exists(pdf)) << pdf;
        EXPECT_NE(PdfText(pdf).find("进退货明细表"), std::string::npos);
    }
}

} // namespace zrv::test
