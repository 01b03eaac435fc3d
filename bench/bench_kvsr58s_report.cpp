// A direct query of the receipt and return report: the server library, loaded by name as the
// report window loads it, runs over a demo database holding 10,000 receipt and return lines of
// one year and writes the PDF and the web page. Reported as the median of several runs.
//
// Beside it, where the time goes (the library's parts linked in: the database and the report
// model, the web page, the PDF's pagination, drawing and finishing), and the reference: the same
// lines from the same database laid out by reportlab with the same page furniture
// (reportlab_table.py, run with the system's Python), its CPU time from the child's resource
// usage. The same direct query on ten times the lines shows how it grows.
#include "DemoDatabase.h"
#include "HostDatabaseReader.h"
#include "HtmlReportWriter.h"
#include "PdfReportWriter.h"
#include "ReceiptQuery.h"
#include "ReportConditions.h"
#include "platform/Library.h"
#include "platform/SvrController.h"
#include "platform/Variant.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zrv::Variant;

const std::string kRange(1, '\x04');
const std::string kList(1, '\x05');

Variant Conditions()
{
    auto range = [](const std::string& b, const std::string& e) {
        return Variant::ArrayOf({ Variant(kRange), Variant::Wide(b), Variant::Wide(e) });
    };
    auto list = [] { return Variant::ArrayOf({ Variant(kList) }); };
    Variant c = Variant::Array(1, 20);
    c[1] = range("", "");
    c[2] = Variant::ArrayOf({ Variant(1), Variant::Wide("分类方式一") });
    c[3] = list();
    c[4] = range("", "");
    c[5] = Variant::ArrayOf({ Variant(3), Variant::Wide("全部") });
    c[6] = range("20250101", "20251231");
    c[7] = Variant::Wide("");
    c[8] = Variant("N");
    c[9] = Variant("Y");
    c[10] = Variant("N");
    c[11] = Variant("N");
    for (int i : { 12, 13, 14, 15 })
        c[i] = list();
    c[16] = Variant::ArrayOf({ Variant(3), Variant::Wide("3.全部") });
    c[17] = Variant::ArrayOf({ Variant::Wide("每页打印签核"), Variant(false), Variant::Wide("01"),
        Variant::Wide("制表："), Variant::Wide("审核："), Variant::Wide("核准：") });
    c[18] = Variant::ArrayOf({ Variant::Wide("每页打印页脚"), Variant(true), Variant::Wide("01"),
        Variant::Wide("本报表仅供内部参考"), Variant::Wide(""), Variant::Wide("") });
    c[19] = Variant::ArrayOf({ Variant(1), Variant::Wide("公历 YYYYMMDD") });
    c[20] = Variant("20251231");
    return c;
}

// The seed's documents plus `documents` documents of 2025 with four lines each.
void MakeDatabase(const std::string& path, int documents)
{
    fs::remove(path);
    zrv::DemoDatabase db(path);
    db.Query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
        + std::to_string(documents)
        + ")"
          " INSERT INTO PURTG SELECT '3402', printf('25%07d', i), CASE WHEN i % 10 = 0 THEN '2' "
          "ELSE '1' END,"
          " printf('2025%02d%02d', 1 + i % 12, 1 + i % 28),"
          " printf('V%04d', 1 + i % 11), 'RMB', 1.0,"
          " CASE WHEN i % 3 = 0 THEN 'E0105' ELSE 'E0102' END, '' FROM n");
    db.Query("WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 4)"
             " INSERT INTO PURTH SELECT g.TG001, g.TG002, printf('%04d', k.j),"
             " (SELECT b.MB001 FROM INVMB b WHERE (SELECT COUNT(*) FROM INVMB c"
             " WHERE c.MB001 < b.MB001) = (CAST(g.TG002 AS INTEGER) + k.j) % 15),"
             " CASE WHEN k.j = 4 THEN 'W02' ELSE 'W01' END, 10 * k.j, 1.25 + k.j, 10 * k.j * (1.25 "
             "+ k.j)"
             " FROM PURTG g, k WHERE g.TG001 = '3402'");
}

// The databases, made when first asked for and removed at the program's end: 10,000 lines of
// 2025 (2,500 documents), and ten times as many.
struct Data {
    fs::path root = fs::temp_directory_path() / ("bench_kvsr58s_" + std::to_string(::getpid()));
    std::string dbPath = (root / "demo.db").string();
    Data()
    {
        fs::create_directories(root);
        MakeDatabase(dbPath, 2500);
        setenv("ZRV_DEMO_DB", dbPath.c_str(), 1);
        setenv("ZRV_REPORT_DIR", (root / "reports").string().c_str(), 1);
    }
    const std::string& Database(int lines)
    {
        if (lines == 10000)
            return dbPath;
        const std::string path = (root / ("demo" + std::to_string(lines) + ".db")).string();
        if (!fs::exists(path))
            MakeDatabase(path, lines / 4);
        return more.emplace_back(path);
    }
    std::vector<std::string> more;
    ~Data()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Data& Files()
{
    static Data data;
    return data;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The report's model of the lines, built as the library builds it.
zrv::ReportModel Model(const std::string& database)
{
    zrv::ReportConditions conditions;
    std::string error;
    zrv::ReportConditions::Decode(Conditions(), conditions, error);
    const zrv::HostDatabaseReader db(database);
    return zrv::TReceiptQuery::Build(db, conditions, "DEMO", "936", "20251231");
}

void BM_DirectQueryToPdf(benchmark::State& state)
{
    const std::string database = Files().Database(static_cast<int>(state.range(0)));
    setenv("ZRV_DEMO_DB", database.c_str(), 1);
    std::string why;
    auto library = zrv::Library::Load("KVSR58S.so", &why);
    if (!library) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto get = library->Function<TGetSvrController>("GetSvrController");
    const Variant args = Variant::ArrayOf({ Variant::Wide("20251231235959"), Variant::Wide(""),
        Variant::Wide("DEMO"), Variant::Wide("DS"), Variant::Wide("DEMO"), Conditions(),
        Variant(20), Variant::Wide("R"), Variant::Wide("202512310001"), Variant::Wide("ZRV"),
        Variant(1), Variant::Wide("936") });
    for (auto _ : state) {
        zrv::ISvrController* c = get();
        std::string error;
        const bool ok = c->Run(args, error);
        c->Release();
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    setenv("ZRV_DEMO_DB", Files().dbPath.c_str(), 1);
    state.counters["lines"] = static_cast<double>(Model(database).totals.lines);
}
BENCHMARK(BM_DirectQueryToPdf)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Ten times the lines, once: the run takes ten times as long.
BENCHMARK(BM_DirectQueryToPdf)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

// The library's run taken apart: the database (opening it, the query and the report model), the
// web page, and the PDF's pagination, drawing and finishing. Each share is a fraction of the
// whole; the parts' own times are in milliseconds.
void BM_DirectQueryShares(benchmark::State& state)
{
    const Data& data = Files();
    zrv::ReportConditions conditions;
    std::string error;
    if (!zrv::ReportConditions::Decode(Conditions(), conditions, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string pdf = (data.root / "shares.pdf").string();
    double database = 0, html = 0;
    zrv::PdfWriteTimes pdfTimes;
    size_t lines = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        zrv::ReportModel model;
        {
            const zrv::HostDatabaseReader db(data.dbPath);
            model = zrv::TReceiptQuery::Build(db, conditions, "DEMO", "936", "20251231");
        }
        database = Seconds(start);
        start = std::chrono::steady_clock::now();
        std::ofstream(data.root / "shares.html") << zrv::RenderReportHtml(model);
        html = Seconds(start);
        if (!zrv::WriteReportPdf(model, pdf, error, &pdfTimes)) {
            state.SkipWithError(error.c_str());
            break;
        }
        lines = model.totals.lines;
        const double total
            = database + html + pdfTimes.layout + pdfTimes.drawing + pdfTimes.finishing;
        state.SetIterationTime(total);
        state.counters["share_database"] = database / total;
        state.counters["share_html"] = html / total;
        state.counters["share_pdf_layout"] = pdfTimes.layout / total;
        state.counters["share_pdf_drawing"] = pdfTimes.drawing / total;
        state.counters["share_pdf_finishing"] = pdfTimes.finishing / total;
        state.counters["pages"] = pdfTimes.pages;
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_DirectQueryShares)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A JSON string of UTF-8 text; control characters are left out.
std::string Json(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out + "\"";
}

// What the report shows around its table, for the reference to show the same.
void WriteFurniture(const zrv::ReportModel& m, const fs::path& path)
{
    std::string conditions, footer;
    for (const auto& [label, value] : m.conditions)
        conditions += (conditions.empty() ? "" : ", ") + std::string("[") + Json(label) + ", "
            + Json(value) + "]";
    for (const auto& line : m.footer.lines)
        footer += (footer.empty() ? "" : ", ") + Json(line);
    std::ofstream(path) << "{\"company\": " << Json(m.company) << ", \"title\": " << Json(m.title)
                        << ", \"printDate\": " << Json(m.printDate) << ", \"conditions\": ["
                        << conditions << "], \"footer\": [" << footer << "], \"pixels\": 12}";
}

double ChildrenCpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// reportlab on the same lines with the same furniture. The time is the script's own measure of
// reading the lines, building the table, laying it out and writing the PDF (Python's start and
// imports left out); its CPU time is the child's resource usage less what the start and the
// imports took.
void BM_ReportlabReference(benchmark::State& state)
{
    const Data& data = Files();
    const fs::path furniture = data.root / "furniture.json";
    WriteFurniture(Model(data.dbPath), furniture);
    const std::string python
        = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : std::string("python3");
    const std::string command = python + " " + KV_BENCH_DIR + "/reportlab_table.py '" + data.dbPath
        + "' '" + (data.root / "reportlab.pdf").string() + "' '" + furniture.string() + "' 2>&1";
    auto number = [](const std::string& json, const char* key) {
        std::smatch m;
        const std::regex re(std::string("\"") + key + "\": ([0-9.eE+-]+)");
        return std::regex_search(json, m, re) ? std::stod(m[1]) : -1.0;
    };
    for (auto _ : state) {
        std::string out;
        const double cpuBefore = ChildrenCpuSeconds();
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buf[4096];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
                out.append(buf, n);
            if (::pclose(pipe) != 0)
                out = "reportlab_table.py failed: "
                    + out.substr(out.size() > 300 ? out.size() - 300 : 0);
        }
        const double table = number(out, "table"), layout = number(out, "layout_and_pdf");
        if (table < 0 || layout < 0) {
            state.SkipWithError(out.empty() ? "reportlab_table.py did not run" : out.c_str());
            break;
        }
        const double database = number(out, "database");
        state.SetIterationTime(database + table + layout);
        state.counters["cpu_ms"]
            = 1000 * (ChildrenCpuSeconds() - cpuBefore - number(out, "startup_cpu"));
        state.counters["database_ms"] = 1000 * database;
        state.counters["table_ms"] = 1000 * table;
        state.counters["layout_and_pdf_ms"] = 1000 * layout;
        state.counters["lines"] = number(out, "lines");
        state.counters["pages"] = number(out, "pages");
    }
}
BENCHMARK(BM_ReportlabReference)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
