// Runs the report's server library twice in a process without any Qt application object, as
// the application server's job runner does. Exit code 0 when both runs produced their report.
//   kvsr58s_probe JOB
#include "../ReportTestSupport.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::string why;
    auto library = zrv::Library::Load("KVSR58S.so", &why);
    if (!library) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 3;
    }
    auto get = library->Function<TGetSvrController>("GetSvrController");
    for (const char* suffix : { "1", "2" }) {
        zrv::ISvrController* c = get();
        std::string error;
        const bool ok = c->Run(
            zrv::test::RunArgs(std::string(argv[1]) + suffix, zrv::test::DefaultConditions()),
            error);
        c->Release();
        if (!ok) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
