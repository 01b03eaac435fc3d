#pragma once
// The controller of the receipt and return report's server library: Run reads the twelve-element
// argument array, selects the documents from the company database and writes the report into
// the job's output folder (ReportOutput.h):
//   kind "R"  -> <name>.pdf (the printable report), <name>.xlsx (the spreadsheet) and
//                <name>.html (the page for browsing);
//   kind "CR" -> <name>.html (the web report's page).
// The output options of the report window travel in the request's header, which the library
// is not given, so a report run always leaves both forms. With DirectView 1 in a process a
// person works in (a widgets application on a display), the library opens the PDF in the queue
// manager's viewer; when it cannot, the release text says where the report is. Processes
// without a display (the job runner, zrv-run) show nothing.
//
// The company database is the host's demo database: the file named by ZRV_DEMO_DB, else
// zrv/demo.db under the user's data folder ($XDG_DATA_HOME, else ~/.local/share): the same rule
// the host follows, so the library reads what the host's lookups show. The library never
// creates it; a database built from an older seed is brought up to date as the host does.

#include "platform/SvrController.h"

#include <string>

namespace zrv {

class TKvsr58SvrController final : public ISvrController {
public:
    static constexpr const char* kModule = "KVSR58";

    int Version() const noexcept override;
    std::string Release() noexcept override;
    bool Run(const Variant& args, std::string& error) noexcept override;

    // The database file the library reads.
    static std::string DatabasePath();

private:
    bool DoRun(const Variant& args, std::string& error);
    std::string lastError_;
    std::string notice_; // what a successful run still has to tell (a report not shown)
};

} // namespace zrv
