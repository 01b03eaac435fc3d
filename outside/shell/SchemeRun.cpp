/*
 * Runs a saved condition scheme in a report module's window with no one watching, and turns what
 * the window said into an exit code and one line. RunSavedScheme loads the module library, makes
 * its controller, gives it a host object carrying the ticket, and collects every dialog into a
 * list. It then opens the window, runs the scheme and closes it. RefusalOf and QueryOutcome read
 * the collected dialogs and the window's log to choose the code, and WithReasons and OneLine shape
 * the message.
 */
#include "SchemeRun.h"

#include "ReportOutputs.h"

#include "HostStandIn.h"
#include "module/DLLBaseCtrller.h"
#include "platform/Automation.h"
#include "platform/Library.h"

#include <QCoreApplication>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace zrv {

namespace {

    // The message codes by which the window says the application server failed it: no
    // connection, and a request the server refused.
    bool IsServerFailure(const std::string& code)
    {
        return code == "E;000006" || code == "E;000013";
    }

    // A text and, when they add something, the other texts the window logged.
    std::string WithReasons(const std::string& text, const std::string& logged)
    {
        const std::string line = OneLine(text);
        std::string reasons;
        size_t from = 0;
        // The log is split at each "; " and entries already inside the text are dropped. E.g. text
        // "No data" with log "No data; Timeout; " gives "No data (Timeout)".
        while (from < logged.size()) {
            size_t end = logged.find("; ", from);
            if (end == std::string::npos)
                end = logged.size();
            const std::string entry = OneLine(logged.substr(from, end - from));
            from = end + 2;
            if (entry.empty() || line.find(entry) != std::string::npos)
                continue;
            reasons += (reasons.empty() ? "" : "; ") + entry;
        }
        std::string out = reasons.empty() ? line
            : line.empty()                ? reasons
                                          : line + " (" + reasons + ")";
        // The window's log ends each text with "; ".
        while (!out.empty() && (out.back() == ';' || out.back() == ' '))
            out.pop_back();
        return out;
    }

    // The PDF the server library wrote for the run: the newest under the report folder.
    std::string ReportPdfSince(std::filesystem::file_time_type started)
    {
        const auto files = ReportOutputsSince(ReportOutputRoot(), started);
        // Walks from the newest file back, since the list is oldest first; a run that wrote no PDF
        // yields "".
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            if (std::filesystem::path(*it).extension() == ".pdf")
                return *it;
        return {};
    }

    // Lets the window's posted work (a close it asked for) run while its code is loaded.
    void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

} // namespace

std::string OneLine(const std::string& text)
{
    std::string out;
    bool blank = false;
    // blank is set only once something has been written and emits a space only before the next
    // visible character. So runs of whitespace collapse to one space and leading or trailing ones
    // vanish: " a\n\n b " becomes "a b".
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\t' || c == ' ') {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

SchemeRunResult RefusalOf(const std::vector<SchemeRunDialog>& dialogs, const std::string& logged)
{
    // A server failure anywhere in the list wins over every other dialog, even one shown after it.
    for (const SchemeRunDialog& d : dialogs)
        if (IsServerFailure(d.code))
            return { srServerError, WithReasons(d.text, logged) };
    // The window's own word: its last warning or error, else whatever it said last.
    auto it = std::find_if(dialogs.rbegin(), dialogs.rend(),
        [](const SchemeRunDialog& d) { return d.type == 0 || d.type == 1; });
    // With no dialogs at all the text is empty, and only the logged reasons or the fixed sentence
    // remain.
    if (it == dialogs.rend() && !dialogs.empty())
        it = dialogs.rbegin();
    const std::string line = WithReasons(it == dialogs.rend() ? std::string() : it->text, logged);
    return { srRefused, line.empty() ? "the report window refused without saying why" : line };
}

SchemeRunResult QueryOutcome(const std::vector<SchemeRunDialog>& dialogs, const std::string& logged,
    const std::string& producedPdf, const std::string& pdf)
{
    if (!producedPdf.empty()) {
        std::error_code ec;
        // overwrite_existing lets repeated runs replace the file at pdf; a failed copy reports as
        // not produced, naming the target and the system error.
        if (!std::filesystem::copy_file(
                producedPdf, pdf, std::filesystem::copy_options::overwrite_existing, ec))
            return { srNotProduced, "cannot write the report to " + pdf + ": " + ec.message() };
        return { srDone, "report written to " + pdf };
    }
    // No report: the window's checks and the server speak in message codes; what the server
    // library says of its failure comes without one.
    const bool coded = std::any_of(
        dialogs.begin(), dialogs.end(), [](const SchemeRunDialog& d) { return !d.code.empty(); });
    if (coded)
        return RefusalOf(dialogs, logged);
    const std::string why
        = dialogs.empty() ? std::string() : WithReasons(dialogs.back().text, logged);
    return { srNotProduced, why.empty() ? "the server library produced no report" : why };
}

SchemeRunResult RunSavedScheme(const SchemeRunOptions& options)
{
    std::string error;
    // Every return before the window opens reports srNotProduced.
    std::unique_ptr<Library> library = Library::Load(options.modulePath, &error);
    if (!library)
        return { srNotProduced,
            "cannot load the report module " + options.modulePath + ": " + OneLine(error) };
    const auto getController = library->Function<GetControllerFn>("GetController");
    if (!getController)
        return { srNotProduced, options.modulePath + " is not a report module (no GetController)" };

    std::vector<SchemeRunDialog> dialogs;
    SchemeRunResult result;
    {
        std::unique_ptr<TDLLBaseController> controller(getController());
        if (!controller)
            return { srNotProduced, "the report module could not make its window controller" };
        try {
            const DispatchPtr host = CreateObject(kHostProgId);
            if (!options.ticket.empty())
                host->Put("SessionTicket", Variant::Wide(options.ticket));
            controller->HostObject = Variant(host);
        } catch (const std::exception& e) {
            return { srNotProduced, std::string("the host object is not available: ") + e.what() };
        }
        // Routing is set before Open so that messages raised while opening land in dialogs, which
        // RefusalOf reads if Open fails.
        controller->RouteDialogs([&dialogs](const ControllerDialog& d) {
            dialogs.push_back({ d.type, d.code, d.text });
        });
        Variant context = Variant::ArrayOf({ Variant(options.user), Variant(options.company),
            Variant(options.database), Variant(static_cast<int64_t>(0)), Variant() });
        if (controller->Open(context) != 0) {
            result = RefusalOf(dialogs, {});
            controller->CloseWindow();
        } else {
            controller->SetVisible(true);
            Settle();
            const bool query = options.action == SchemeRunAction::Query;
            std::string logged;
            // The clock is read just before the run, so ReportPdfSince considers only files
            // written from then on.
            const auto started = std::filesystem::file_time_type::clock::now();
            const int32_t ran = controller->RunScheme(options.scheme, query ? 4 : 2, logged);
            Settle();
            controller->CloseWindow();
            // Checked in order: missing scheme, no scheme list, any other failure, then success. A
            // confirm succeeds with ResultCode 1 and reports ResultValue as the job; a query
            // succeeds with a new PDF.
            if (ran == csrNotFound) {
                result = { srNoScheme,
                    "user " + options.user + " has no condition scheme named \"" + options.scheme
                        + "\" for this report" };
            } else if (ran == csrNoSchemeList) {
                const std::string why
                    = WithReasons(dialogs.empty() ? std::string() : dialogs.back().text, logged);
                result = { srServerError,
                    "the application server did not list the user's condition schemes"
                        + (why.empty() ? std::string() : ": " + why) };
            } else if (ran != csrRan) {
                result = RefusalOf(dialogs, logged);
            } else if (!query) {
                result = controller->ResultCode == 1 ? SchemeRunResult { srDone,
                    "job " + controller->ResultValue.ToString() + " confirmed" }
                                                     : RefusalOf(dialogs, logged);
            } else {
                result = QueryOutcome(dialogs, logged, ReportPdfSince(started), options.pdf);
            }
        }
        // Posted events run while the controller still exists, and again after the block destroys
        // it, before library unloads on return.
        Settle();
        // The controller goes (and with the last one the module's runtime) before its library.
    }
    Settle();
    return result;
}

} // namespace zrv
