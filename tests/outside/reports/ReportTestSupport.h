#pragma once
// Runs the receipt and return report's server library as its callers do (loaded by name, the
// export, Run, Release) on a test copy of the demo database, and reads back what it produced.

#include "DemoDatabase.h"
#include "ReportOutput.h"
#include "platform/Library.h"
#include "platform/SvrController.h"
#include "platform/Variant.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace zrv::test {

namespace fs = std::filesystem;

inline const std::string kRange(1, '\x04');
inline const std::string kList(1, '\x05');

inline Variant Range(const std::string& begin, const std::string& end)
{
    return Variant::ArrayOf({ Variant(kRange), Variant::Wide(begin), Variant::Wide(end) });
}

inline Variant List(std::initializer_list<std::string> codes)
{
    std::vector<Variant> items { Variant(kList) };
    for (const auto& c : codes)
        items.push_back(Variant::ArrayOf({ Variant::Wide(c), Variant::Wide("name") }));
    return Variant::ArrayOf(items);
}

inline Variant Choice(int index, const std::string& text)
{
    return Variant::ArrayOf({ Variant(index), Variant::Wide(text) });
}

// The twenty conditions as the report window sends them with nothing restricted.
inline Variant DefaultConditions()
{
    Variant c = Variant::Array(1, 20);
    c[1] = Range("", "");
    c[2] = Choice(1, "分类方式一");
    c[3] = List({});
    c[4] = Range("", "");
    c[5] = Choice(3, "全部");
    c[6] = Range("", "");
    c[7] = Variant::Wide("");
    c[8] = Variant("N");
    c[9] = Variant("Y");
    c[10] = Variant("N");
    c[11] = Variant("N");
    c[12] = List({});
    c[13] = List({});
    c[14] = List({});
    c[15] = List({});
    c[16] = Choice(3, "3.全部");
    c[17] = Variant::ArrayOf({ Variant::Wide("每页打印签核"), Variant(false), Variant::Wide("01"),
        Variant::Wide("制表："), Variant::Wide("审核："), Variant::Wide("核准：") });
    c[18] = Variant::ArrayOf({ Variant::Wide("每页打印页脚"), Variant(true), Variant::Wide("01"),
        Variant::Wide("本报表仅供内部参考"), Variant::Wide("金额单位：元"), Variant::Wide("") });
    c[19] = Choice(1, "公历 YYYYMMDD");
    c[20] = Variant("20240630");
    return c;
}

inline Variant RunArgs(
    const std::string& job, const Variant& conditions, const std::string& kind = "R")
{
    const std::string j8 = job.substr(0, 8) + "0001";
    return Variant::ArrayOf({ Variant::Wide(job), Variant::Wide(""), Variant::Wide("DEMO"),
        Variant::Wide("DS"), Variant::Wide("DEMO"), conditions, Variant(20), Variant::Wide(kind),
        Variant::Wide(j8), Variant::Wide("ZRV"), Variant(0), Variant::Wide("936") });
}

// A demo installation of the test's own: the database built from the seed and an output folder.
class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test runs of other build trees on this machine apart.
        root_ = fs::path(::testing::TempDir())
            / (std::string("kvsr58s_") + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        dbPath_ = (root_ / "demo.db").string();
        {
            DemoDatabase build(dbPath_);
        }
        db_.emplace("ZRV_DEMO_DB", dbPath_);
        out_.emplace("ZRV_REPORT_DIR", (root_ / "reports").string());
        std::string why;
        library_ = Library::Load("KVSR58S.so", &why);
        ASSERT_TRUE(library_) << why;
        get_ = library_->Function<TGetSvrController>("GetSvrController");
        ASSERT_TRUE(get_);
    }
    void TearDown() override
    {
        db_.reset();
        out_.reset();
        // KV_KEEP_REPORTS=1 keeps the produced reports for a look.
        if (!std::getenv("KV_KEEP_REPORTS"))
            fs::remove_all(root_);
    }

    // One run as the window makes it: a new controller, Run, Release.
    bool Run(const Variant& args, std::string& error, std::string* released = nullptr)
    {
        ISvrController* c = get_();
        EXPECT_TRUE(c);
        if (!c)
            return false;
        EXPECT_EQ(c->Version(), kSvrControllerVersion);
        const bool ok = c->Run(args, error);
        const std::string last = c->Release();
        if (released)
            *released = last;
        return ok;
    }

    // The job's folder (its name carries a random part), or where an older one would be.
    fs::path JobFolder(const std::string& job) const
    {
        const auto found = reportout::FindJobFolder((root_ / "reports").string(), job, "");
        return found ? fs::path(*found) : root_ / "reports" / job;
    }
    fs::path ReportFile(const std::string& job, const std::string& ext) const
    {
        return JobFolder(job) / ("KVSR58" + job + job.substr(0, 8) + "0001" + ext);
    }

    static std::string ReadFile(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The report lines ("document line") of an HTML report.
    static std::set<std::string> HtmlLines(const std::string& html)
    {
        std::set<std::string> lines;
        static const std::regex row("<td>(3[45]01-[0-9]{9})</td><td>([0-9]{4})</td>");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), row);
             it != std::sregex_iterator(); ++it)
            lines.insert((*it)[1].str() + " " + (*it)[2].str());
        return lines;
    }

    // The text of a PDF through pdftotext (kept in its layout).
    static std::string PdfText(const fs::path& pdf)
    {
        const std::string cmd = "pdftotext -layout '" + pdf.string() + "' - 2>/dev/null";
        std::string text;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                text.append(buf, n);
            pclose(p);
        }
        return text;
    }

    // Lines selected by a WHERE clause over the documents (g header, h line, a supplier,
    // b item, w warehouse), written independently of the library's own query.
    std::set<std::string> Expected(const std::string& where) const
    {
        const DemoDatabase db(dbPath_);
        const auto rows
            = db.Query("SELECT g.TG001 || '-' || g.TG002 || ' ' || h.TH003 FROM PURTH h"
                       " JOIN PURTG g ON g.TG001 = h.TH001 AND g.TG002 = h.TH002"
                       " JOIN PURMA a ON a.MA001 = g.TG005 JOIN INVMB b ON b.MB001 = h.TH004"
                       " JOIN CMSMC w ON w.MC001 = h.TH005 WHERE "
                + where);
        std::set<std::string> lines;
        for (const auto& r : rows)
            lines.insert(r[0].ToString());
        return lines;
    }

    fs::path root_;
    std::string dbPath_;
    std::optional<TScopedEnv> db_, out_;
    std::unique_ptr<Library> library_;
    TGetSvrController get_ = nullptr;
};

// For the probe programs: runs the server library in this process once for each set of run
// arguments, as its callers do. 0 when every run produced its report; else 1 with the run's
// reason on stderr, or 3 with why the library cannot be loaded.
inline int RunServerLibrary(const std::vector<Variant>& runs)
{
    std::string why;
    auto library = Library::Load("KVSR58S.so", &why);
    if (!library) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 3;
    }
    auto get = library->Function<TGetSvrController>("GetSvrController");
    for (const Variant& args : runs) {
        ISvrController* c = get();
        std::string error;
        const bool ok = c->Run(args, error);
        c->Release();
        if (!ok) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace zrv::test
