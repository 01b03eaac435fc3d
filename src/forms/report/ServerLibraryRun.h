#pragma once
// Running the module's server library on this computer: the library "<module>S.DLL" is looked
// for in the server profile's work folders (fetched anew when a newer copy is published), loaded,
// asked for its controller through the export "GetSvrController", run once with the twelve-element
// argument array, released and unloaded. Nothing here shows anything: the outcome says what
// happened, and the window records and shows it.

#include "platform/Variant.h"

#include <functional>
#include <string>
#include <vector>

namespace zrv {

// What one run hands the library.
struct TServerLibraryJob {
    std::string jobID; // J
    std::string extName;
    std::string company;
    std::string user;
    std::string database;
    Variant conditions; // the ConditionArray
    int count = 1;
    std::string kind; // "R", or "CR" for the web form
    std::string jobKey; // J8
    int32_t productID = 0;
    bool directView = false;
    std::string codePage; // the interface code page text
};

// J8: the first eight characters of the job identifier (all of a shorter one) + "0001".
std::string JobKeyOf(const std::string& jobID);

// The argument array, bounds 0..11: [J, extension name, company, user, database, conditions,
// count, kind in upper case, J8, product id, direct view 0/1, interface code page].
Variant ServerLibraryArgs(const TServerLibraryJob& job);

// The host's description of the newest copy of a file, and the fetch that brings a local file
// up to it (false when it could not).
struct TLibraryFetch {
    std::function<Variant(const std::string& lowerCaseFileName)> fileList;
    std::function<bool(const Variant& descriptor, const std::string& localFile)> download;
};

// The library's file in a work folder: folder + module + "S.DLL" in the platform's naming.
std::string ServerLibraryFile(const std::string& folder, const std::string& module);

// The library to load: the first work folder that holds it and whose copy is current (or was
// fetched); else the copy fetched into the first folder named like "S_PKG" (else the first
// folder). Empty when there are no folders or the fetch fails.
std::string FindServerLibrary(
    const std::vector<std::string>& folders, const std::string& module, const TLibraryFetch& fetch);

struct TServerLibraryOutcome {
    enum class TStep { NoLibrary, NotLoadable, NoExport, NoController, RunFailed, Done };
    TStep step = TStep::NoLibrary;
    std::string library; // the file loaded (or tried)
    std::string error; // why the step failed, in the library's or the loader's words
    std::string releaseText; // what the controller's release answered
    bool ok() const { return step == TStep::Done; }
};

// Loads the library, runs its controller with the arguments, releases it and unloads the
// library (the controller frees itself in its release). Never raises.
TServerLibraryOutcome RunServerLibraryFile(const std::string& library, const Variant& args);

// A fixed, readable reason for an outcome that failed without words of its own.
std::string ServerLibraryFailureText(const TServerLibraryOutcome& outcome);

} // namespace zrv
