/*
 * Finds, loads and runs the module's server library. ServerLibraryArgs builds the argument array,
 * and FindServerLibrary picks a file and brings it up to date through the host's fetch callbacks.
 * RunServerLibraryFile goes through load, export, controller and run, and records the last step it
 * reached. ServerLibraryFailureText turns that step into a message. Callers find the file, run it,
 * and then ask for the text when the outcome is not ok.
 */
#include "forms/report/ServerLibraryRun.h"

#include "platform/CodePage.h"
#include "platform/Library.h"
#include "platform/SvrController.h"

#include <filesystem>

namespace zrv {

// For example, "ABCDEFGHIJ" gives "ABCDEFGH0001", and because substr stops at the end of the
// string, "ABC" gives "ABC0001".
std::string JobKeyOf(const std::string& jobID) { return jobID.substr(0, 8) + "0001"; }

Variant ServerLibraryArgs(const TServerLibraryJob& job)
{
    // count and directView are passed as 32-bit integers, and kind is upper-cased, so "cr" becomes
    // "CR".
    return Variant::ArrayOf({ Variant(job.jobID), Variant(job.extName), Variant(job.company),
        Variant(job.user), Variant(job.database), job.conditions, Variant(int32_t(job.count)),
        Variant(UpperCase(job.kind)), Variant(job.jobKey), Variant(job.productID),
        Variant(int32_t(job.directView ? 1 : 0)), Variant(job.codePage) });
}

std::string ServerLibraryFile(const std::string& folder, const std::string& module)
{
    return Library::PlatformName(folder + module + "S.DLL");
}

namespace {

    bool Fetched(const std::string& file, const std::string& module, const TLibraryFetch& fetch)
    {
        // The host knows the file by its name in the installation's own notation.
        const Variant descriptor
            = fetch.fileList ? fetch.fileList(LowerCase(module + "S.DLL")) : Variant();
        // A missing download callback counts as fetched, and a missing fileList passes an empty
        // descriptor to the download.
        return !fetch.download || fetch.download(descriptor, file);
    }

} // namespace

std::string FindServerLibrary(
    const std::vector<std::string>& folders, const std::string& module, const TLibraryFetch& fetch)
{
    std::string packageFolder;
    for (const std::string& folder : folders) {
        const std::string file = ServerLibraryFile(folder, module);
        std::error_code ec;
        // The error code keeps is_regular_file from throwing, and an error reads as the file being
        // absent. A file that is present but fails its fetch is skipped in favour of the next
        // folder.
        if (std::filesystem::is_regular_file(file, ec) && Fetched(file, module, fetch))
            return file;
        // The first folder whose upper-cased name contains "S_PKG" is remembered, for example
        // "c:\app\s_pkg\".
        if (packageFolder.empty() && UpperCase(folder).find("S_PKG") != std::string::npos)
            packageFolder = folder;
    }
    if (folders.empty())
        return {};
    // When no folder held a usable copy, the fetch into the package folder (or else the first
    // folder) decides the result; a failed fetch gives an empty name.
    const std::string folder = packageFolder.empty() ? folders.front() : packageFolder;
    const std::string file = ServerLibraryFile(folder, module);
    return Fetched(file, module, fetch) ? file : std::string();
}

TServerLibraryOutcome RunServerLibraryFile(const std::string& library, const Variant& args)
{
    using TStep = TServerLibraryOutcome::TStep;
    TServerLibraryOutcome outcome;
    outcome.library = library;
    // An empty name leaves the step at NoLibrary, which is the step that matches FindServerLibrary
    // finding nothing.
    if (library.empty())
        return outcome;
    std::string loadError;
    std::unique_ptr<Library> lib = Library::Load(library, &loadError);
    if (!lib) {
        outcome.step = TStep::NotLoadable;
        outcome.error = loadError;
        return outcome;
    }
    const auto get = lib->Function<TGetSvrController>("GetSvrController");
    if (!get) {
        outcome.step = TStep::NoExport;
        return outcome;
    }
    ISvrController* controller = nullptr;
    try {
        // An exception from the export is treated the same as a missing controller.
        controller = get();
    } catch (...) {
        controller = nullptr;
    }
    if (!controller) {
        outcome.step = TStep::NoController;
        return outcome;
    }
    std::string error;
    bool ran = false;
    try {
        // A throw from Run becomes RunFailed, with whatever error text Run had set by then.
        ran = controller->Run(args, error);
    } catch (...) {
        ran = false;
    }
    outcome.step = ran ? TStep::Done : TStep::RunFailed;
    if (!ran)
        outcome.error = error;
    // Release is called after both success and failure, once the error has been recorded.
    outcome.releaseText = controller->Release();
    // The controller is gone with its release; the library goes when `lib` does.
    return outcome;
}

std::string ServerLibraryFailureText(const TServerLibraryOutcome& outcome)
{
    using TStep = TServerLibraryOutcome::TStep;
    // The shorter messages use only the file name; NoLibrary and NotLoadable show the full path.
    const std::string name = outcome.library.empty()
        ? std::string("server library")
        : std::filesystem::path(outcome.library).filename().string();
    switch (outcome.step) {
    case TStep::NoLibrary:
        return "Server library not found or could not be fetched: "
            + (outcome.library.empty() ? name : outcome.library);
    case TStep::NotLoadable:
        return "Server library cannot be loaded: " + outcome.library
            + (outcome.error.empty() ? std::string() : " (" + outcome.error + ")");
    case TStep::NoExport:
        return "Function GetSvrController not found in " + name;
    case TStep::NoController:
        return "GetSvrController of " + name + " gave no controller";
    case TStep::RunFailed:
        // The library's own words are preferred when it gave any.
        return outcome.error.empty() ? "The server library could not produce the report"
                                     : outcome.error;
    case TStep::Done:
        break;
    }
    // Done gives an empty text.
    return {};
}

} // namespace zrv
