/*
 * Builds the option sets that a job runner and its notifier start with, from environment
 * variables, the server database's stored settings and the server profile. Each lookup that throws
 * is swallowed, so that option keeps its default. The runner options then carry closures that
 * check the program table, write alerts and send notifications through one shared notifier.
 */
#include "JobServices.h"

#include "ProgramAllowList.h"

#include "ReportOutput.h"
#include "ReportStore.h"

#include "config/OrvaneINI.h"
#include "lib/AlertLog.h"
#include "platform/SystemInfo.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace zrv {

namespace {

    std::string Env(const char* name)
    {
        const char* v = std::getenv(name);
        // An unset variable and one set to an empty string both give "", so callers treat the two
        // alike and fall back to their defaults.
        return v && *v ? v : "";
    }

    // A file beside the server's database file; with a database on a PostgreSQL server, beside
    // where this machine would keep the file.
    std::string Beside(const std::string& databasePath, const char* name)
    {
        // A PostgreSQL location is not a file path, so the folder of ReportStore::DefaultPath() is
        // used as the anchor instead.
        const std::string file
            = IsPostgresLocation(databasePath) ? ReportStore::DefaultPath() : databasePath;
        return (std::filesystem::path(file).parent_path() / name).string();
    }

} // namespace

std::string ReportOutputFolder() { return reportout::OutputRoot(); }

TNotifierOptions DefaultNotifierOptions(const std::string& databasePath)
{
    TNotifierOptions n;
    n.demoDatabasePath = Env("ZRV_DEMO_DB");
    if (n.demoDatabasePath.empty())
        n.demoDatabasePath = Beside(databasePath, "demo.db");
    n.maildir = Env("ZRV_MAILDIR");
    if (n.maildir.empty())
        n.maildir = Beside(databasePath, "Maildir");
    n.smtpUrl = Env("ZRV_SMTP_URL");
    // When the store cannot be opened, smtpUrl stays as the environment gave it and mailFrom keeps
    // its default. An environment SMTP URL always wins over the stored SmtpUrl.
    try {
        ReportStore store(databasePath);
        if (n.smtpUrl.empty())
            n.smtpUrl = store.Setting("SmtpUrl");
        n.mailFrom = store.Setting("MailFrom", n.mailFrom);
    } catch (const StoreError&) {
    }
    return n;
}

TJobRunnerOptions DefaultJobRunnerOptions(const std::string& databasePath)
{
    TJobRunnerOptions o;
    o.databasePath = databasePath;
    // The profile's work folders are added first, so they are searched before the executable's
    // folder, which is appended whether or not the profile loaded.
    try {
        TOrvaneIniS profile;
        if (profile.ErrorCode.empty())
            profile.CopyWorkDLLPaths(o.libraryFolders);
    } catch (const std::exception&) {
    }
    o.libraryFolders.push_back(ExecutableFolder());
    // The report workers' settings: a count or limit that is not a positive number keeps the
    // default.
    try {
        ReportStore store(databasePath);
        auto number = [&store](const char* name, int fallback) {
            const std::string text = store.Setting(name);
            char* end = nullptr;
            const long v = std::strtol(text.c_str(), &end, 10);
            // For example, "4" gives 4, while "", "4x", "0", "-2" and "2000000" all give the
            // fallback. The upper bound also keeps the cast to int in range.
            return !text.empty() && *end == 0 && v > 0 && v <= 1000000 ? static_cast<int>(v)
                                                                       : fallback;
        };
        o.workers.maxWorkers = number("ReportWorkers", o.workers.maxWorkers);
        o.workers.timeLimitSeconds = number("ReportTimeLimit", o.workers.timeLimitSeconds);
        o.workers.memoryLimitMB = number("ReportMemoryLimit", o.workers.memoryLimitMB);
    } catch (const StoreError&) {
    }
    // Only the libraries of the modules the program table lists run, whatever reached the store.
    o.programAllowed = [databasePath](const std::string& code, std::string& reason) {
        try {
            reason = TProgramAllowList(databasePath).Refusal(code);
        } catch (const StoreError& e) {
            reason = std::string("服务器的程序表无法读取：") + e.what();
        }
        return reason.empty();
    };
    o.alert = [](const std::string& text) { WriteAlertLog("JobRunner", text, "D"); };
    o.outputFolder = ReportOutputFolder();
    // Without an error_code argument, create_directories throws on failure, so an output folder
    // that cannot be created makes this function throw instead of returning options.
    std::filesystem::create_directories(o.outputFolder);
    // Every copy of the notify closure shares this one notifier through shared_ptr, so it lives as
    // long as any copy of the options.
    auto notifier = std::make_shared<TJobNotifier>(DefaultNotifierOptions(databasePath));
    o.notify = [notifier](const TRunReport& report) { return notifier->Notify(report); };
    return o;
}

} // namespace zrv
