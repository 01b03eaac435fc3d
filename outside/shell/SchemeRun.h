#pragma once
// A run of a saved condition scheme without a person: the module's window is opened for a user,
// the scheme of that name is restored in it, and the window either confirms it as a job for the
// application server or runs the direct query through the server library, whose PDF is copied
// where the caller asked. The window's dialogs never show: they are routed to the run, which
// turns them into one exit code and one line for the user.

#include <string>
#include <vector>

namespace zrv {

enum class SchemeRunAction { Confirm, Query };

// The program's exit codes.
enum SchemeRunExit : int {
    srDone = 0,
    srUsage = 2,
    srNoScheme = 3, // the user has no scheme of that name
    srRefused = 4, // the window refused (its message says why)
    srServerError = 5, // the application server refused or failed
    srNotProduced = 6, // no report: the server library (or the module library) failed
};

struct SchemeRunOptions {
    std::string modulePath; // the module library
    std::string user;
    std::string company = "DEMO";
    std::string database = "DEMO";
    std::string scheme;
    SchemeRunAction action = SchemeRunAction::Query;
    std::string pdf; // where the direct query's PDF goes
    std::string ticket; // the session with the application server, handed to the host object
};

struct SchemeRunResult {
    int exitCode = srDone;
    std::string message; // one line: what was done, or why not
};

// A dialog of the window, as the run heard of it.
struct SchemeRunDialog {
    int type = 4; // 0 warning, 1 error, 2 information, 3 confirmation, 4 other
    std::string code;
    std::string text;
};

// Runs it; needs the Qt application and the host object's class registered.
SchemeRunResult RunSavedScheme(const SchemeRunOptions& options);

// The exit code and line for a run that went no further than the window, from the dialogs it
// showed (in order) and the texts it logged (each followed by "; ").
SchemeRunResult RefusalOf(const std::vector<SchemeRunDialog>& dialogs, const std::string& logged);
// The outcome of a direct query: the PDF the server library produced (empty: none) is copied to
// `pdf`; without one, the dialogs say whether the window, the server or the library failed.
SchemeRunResult QueryOutcome(const std::vector<SchemeRunDialog>& dialogs, const std::string& logged,
    const std::string& producedPdf, const std::string& pdf);

// One line: line breaks and runs of blanks become one blank, ends trimmed.
std::string OneLine(const std::string& text);

} // namespace zrv
