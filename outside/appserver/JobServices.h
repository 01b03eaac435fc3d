#pragma once
// Where a job runner of an installation finds its parts, from the environment and the server
// profile:
//   server library  the server profile's work folders (when the profile can be read), then the
//                   folder of the running program (as the report window searches);
//   output          the installation's report folder, where the server library keeps each job's
//                   output (ZRV_REPORT_DIR, else "Report" under the registry's server or client
//                   folder, else the user's data folder; see ReportOutput.h);
//   messages        the host's demo database: ZRV_DEMO_DB, else "demo.db" beside the server
//                   database (both default to the same data folder);
//   mail            ZRV_MAILDIR, else "Maildir" beside the server database; sent over SMTP when
//                   ZRV_SMTP_URL or the server setting "SmtpUrl" names a server ("MailFrom" the
//                   sender's address).
//   workers         server settings ReportWorkers (how many reports run at once; default the
//                   number of cores), ReportTimeLimit (seconds a run may take; default 1800) and
//                   ReportMemoryLimit (MiB of address space per run; default 2048);
//   alerts          the installation's alert log "JobRunner".

#include "JobNotifier.h"
#include "JobRunner.h"

#include <string>

namespace zrv {

// The output folder the server library writes to and the runner looks in.
std::string ReportOutputFolder();

TNotifierOptions DefaultNotifierOptions(const std::string& databasePath);

// Options of a runner on `databasePath` that notifies through DefaultNotifierOptions.
TJobRunnerOptions DefaultJobRunnerOptions(const std::string& databasePath);

} // namespace zrv
