#pragma once
// Shared pieces of the application server tests: a fresh database per test and a run request
// shaped as the report window sends it.

#include "platform/SystemInfo.h"
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace zrv::test {

// A database path in a folder of its own, removed with the fixture.
class TempDatabase {
public:
    TempDatabase()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test programs that run at the same time on one machine (the same
        // test in two build trees) out of each other's folders.
        folder_ = std::filesystem::path(::testing::TempDir())
            / ("appserver_" + std::string(info->test_suite_name()) + "_" + info->name() + "_"
                + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    // ZRV_KEEP_TEST_DATABASE keeps the folder, to look at what a test left (the demo shell's job
    // list can be pointed at it).
    ~TempDatabase()
    {
        if (!std::getenv("ZRV_KEEP_TEST_DATABASE"))
            std::filesystem::remove_all(folder_);
    }
    std::string Path() const { return (folder_ / "appserver.db").string(); }
    std::string Folder() const { return folder_.string(); }

private:
    std::filesystem::path folder_;
};

// A request of `n` conditions: header 1..14, labels and values 1..n, and for a repeating job the
// schedule parts. Texts are wide, as the window sends them.
inline Variant RunRequest(const std::string& user, int n = 20, int mode = 0, bool repeating = false)
{
    Variant header = Variant::Array(1, 14);
    header[1] = Variant::Wide("KVSR58");
    header[2] = 14;
    header[3] = n;
    header[4] = Variant::Wide("DEMO");
    header[5] = Variant::Wide(user);
    header[6] = Variant::Wide("DEMODB");
    header[7] = Variant::FromDate(45418.5);
    header[8] = Variant::Wide("KVSR58S.Class1");
    header[9] = Variant::Wide(repeating ? "r" : "R");
    header[10] = mode;
    header[11] = Variant::FromDate(45419.354166666664); // 2024-05-07 08:30:00
    header[12] = Variant::Wide("");
    header[13] = Variant::Wide("Y");
    header[14] = 1;
    Variant labels = Variant::Array(1, n);
    Variant values = Variant::Array(1, n);
    for (int i = 1; i <= n; ++i) {
        labels[i] = Variant::ArrayOf(
            { Variant::Wide("条件" + std::to_string(i)), Variant::Wide("sp" + std::to_string(i)) });
        values[i] = Variant::ArrayOf(
            { Variant::Wide("\x04"), Variant::Wide("A001"), Variant::Wide("Z999") });
    }
    std::vector<Variant> parts { header, labels, values };
    if (repeating) {
        // Every second week on Monday from 2024-05-07 at 08:30, five times; the date range of
        // condition 6 moves to the week of each run.
        parts.push_back(Variant::ArrayOf({ Variant::Wide("Y"), Variant::Wide("08:30"),
            Variant::ArrayOf({ 1, Variant::ArrayOf({ Variant::Wide("2"), 1 }) }),
            Variant::ArrayOf({ Variant::Wide("20240507"), 1, Variant::Wide("5") }) }));
        parts.push_back(Variant::ArrayOf({ 1,
            Variant::Wide(
                "0\003sp06\003Y\0030\0030\0031\0030\003Y\0030\0030\0032\0030\003D\0036") }));
    }
    return Variant::ArrayOf(parts);
}

// The twenty conditions of the receipt and return report with nothing restricted, as the
// report window sends them.
inline Variant ReportConditions()
{
    const std::string range(1, '\x04');
    const std::string list(1, '\x05');
    auto r = [&] {
        return Variant::ArrayOf({ Variant(range), Variant::Wide(""), Variant::Wide("") });
    };
    auto l = [&] { return Variant::ArrayOf({ Variant(list) }); };
    auto choice = [](int i, const char* t) {
        return Variant::ArrayOf({ Variant(i), Variant::Wide(t) });
    };
    Variant c = Variant::Array(1, 20);
    c[1] = r();
    c[2] = choice(1, "分类方式一");
    c[3] = l();
    c[4] = r();
    c[5] = choice(3, "全部");
    c[6] = Variant::ArrayOf(
        { Variant(range), Variant::Wide("20240101"), Variant::Wide("20241231") });
    c[7] = Variant::Wide("");
    c[8] = Variant("N");
    c[9] = Variant("Y");
    c[10] = Variant("N");
    c[11] = Variant("N");
    for (int i = 12; i <= 15; ++i)
        c[i] = l();
    c[16] = choice(3, "3.全部");
    c[17] = Variant::ArrayOf({ Variant::Wide("每页打印签核"), Variant(false), Variant::Wide("01"),
        Variant::Wide("制表："), Variant::Wide("审核："), Variant::Wide("核准：") });
    c[18] = Variant::ArrayOf({ Variant::Wide("每页打印页脚"), Variant(true), Variant::Wide("01"),
        Variant::Wide("本报表仅供内部参考"), Variant::Wide("金额单位：元"), Variant::Wide("") });
    c[19] = choice(1, "公历 YYYYMMDD");
    c[20] = Variant("20240630");
    return c;
}

} // namespace zrv::test
