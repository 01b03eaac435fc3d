// Runs the report's server library twice in a process without any Qt application object, as
// the application server's job runner does. Exit code 0 when both runs produced their report.
//   kvsr58s_probe JOB
#include "../ReportTestSupport.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    return zrv::test::RunServerLibrary(
        { zrv::test::RunArgs(std::string(argv[1]) + "1", zrv::test::DefaultConditions()),
            zrv::test::RunArgs(std::string(argv[1]) + "2", zrv::test::DefaultConditions()) });
}
