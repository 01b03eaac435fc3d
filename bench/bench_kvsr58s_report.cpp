// A direct query of the receipt and return report: the server library, loaded by name as the
// report window loads it, runs over a demo database holding 10,000 receipt and return lines of
// one year and writes the PDF and the web page. Reported as the median of several runs.
#include "DemoDatabase.h"
#include "platform/Library.h"
#include "platform/SvrController.h"
#include "platform/Variant.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

// The seed's documents plus 2,500 documents of 2025 with four lines each.
void MakeDatabase(const std::string& path)
{
    fs::remove(path);
    zrv::DemoDatabase db(path);
    db.Query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500)"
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

void BM_DirectQueryToPdf(benchmark::State& state)
{
    const fs::path root = fs::temp_directory_path() / "bench_kvsr58s";
    fs::create_directories(root);
    const std::string dbPath = (root / "demo.db").string();
    MakeDatabase(dbPath);
    setenv("ZRV_DEMO_DB", dbPath.c_str(), 1);
    setenv("ZRV_REPORT_DIR", (root / "reports").string().c_str(), 1);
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
    state.counters["lines"] = 10000;
    fs::remove_all(root);
}
BENCHMARK(BM_DirectQueryToPdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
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
