// Runs the report's server library once, as its callers do, with conditions given on the
// command line over the defaults of the report window; for checks written outside C++.
//   kvsr58s_run JOB [N=range:BEGIN:END | N=list:A,B | N=choice:INDEX:TEXT | N=text:VALUE]...
// N is the condition's position (1..20). The database and the output folder come from
// ZRV_DEMO_DB and ZRV_REPORT_DIR. Exit code 0 when the report was produced.
#include "../ReportTestSupport.h"

#include <cstdio>
#include <cstring>

namespace {

std::vector<std::string> Split(const std::string& text, char at)
{
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t to; (to = text.find(at, from)) != std::string::npos; from = to + 1)
        parts.push_back(text.substr(from, to - from));
    parts.push_back(text.substr(from));
    return parts;
}

bool Set(zrv::Variant& conditions, const std::string& arg)
{
    using zrv::Variant;
    const auto eq = arg.find('=');
    const auto colon = arg.find(':', eq);
    if (eq == std::string::npos || colon == std::string::npos)
        return false;
    const int n = std::atoi(arg.substr(0, eq).c_str());
    if (n < 1 || n > 20)
        return false;
    const std::string kind = arg.substr(eq + 1, colon - eq - 1), value = arg.substr(colon + 1);
    if (kind == "range") {
        const auto ends = Split(value, ':');
        if (ends.size() != 2)
            return false;
        conditions[n] = zrv::test::Range(ends[0], ends[1]);
    } else if (kind == "list") {
        std::vector<Variant> items { Variant(zrv::test::kList) };
        for (const auto& code : Split(value, ','))
            if (!code.empty())
                items.push_back(Variant::ArrayOf({ Variant::Wide(code), Variant::Wide("") }));
        conditions[n] = Variant::ArrayOf(items);
    } else if (kind == "choice") {
        const auto parts = Split(value, ':');
        conditions[n] = zrv::test::Choice(std::atoi(parts[0].c_str()), parts.back());
    } else if (kind == "text") {
        conditions[n] = Variant::Wide(value);
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kvsr58s_run JOB [N=kind:value]...\n");
        return 2;
    }
    zrv::Variant conditions = zrv::test::DefaultConditions();
    for (int i = 2; i < argc; ++i)
        if (!Set(conditions, argv[i])) {
            std::fprintf(stderr, "kvsr58s_run: cannot read %s\n", argv[i]);
            return 2;
        }
    return zrv::test::RunServerLibrary({ zrv::test::RunArgs(argv[1], conditions) });
}
