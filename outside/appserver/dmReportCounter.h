#pragma once
// The remote module "ReportCounterS.dmReportCounter": takes report run requests and keeps them
// as jobs, answers user rights, and stores condition schemes, whose rows it delivers through the
// provider "pvdConSave".
//
// Members (late-bound, names without regard to case; texts answered as wide texts):
//   Request(RequestArray)                  -> job identifier, or "ERROR" (see ErrorDescript)
//   Request1(RequestArray, computer name)  -> the same, remembering the computer
//                                          (both check the whole request first,
//                                          RequestAcceptance.h, and take only program codes of the
//                                          program table)
//   UpdateStatus1(job id (by ref), error text, date and time)   records how a run ended
//   ErrorDescript (property)               -> the description of the last failure
//   SQLType (property)                     -> integer setting "SQLType"
//   GetPower([DbName, UserID, ModuleID, ""]) -> [UserID, rights text, ModuleID, DbName,
//                                              base-limited text, "936"]
//   InsertConTable([name, UserID, "yyyymmdd", ModuleID, field list, value text, replace])
//   DeleteConTable([name, UserID, ModuleID])
//   ChangeConName([old name, UserID, ModuleID], [new name, UserID, ModuleID])
//                                          -> "" on success, else the reason
//   LoadTable([UserID, ModuleID])          selects the rows "pvdConSave" delivers
//   AS_GetProviderNames                    -> ["pvdConSave"]
//   AS_GetRecords(provider name)           -> [[column names], [[row values], ...]]
//   SignIn(UserID, password)               -> a session ticket (SignInService.h); the
//                                          connection runs as UserID from then on
//   UseTicket(ticket)                      -> the ticket's UserID; the same without a password
//   SignOut()                              ends the connection's session
//   GetJobs(UserID)                        -> the user's jobs, newest first, each with its state
//                                          and last run (docs/protocol.md has the shapes)
//   GetJobHistory(job id)                  -> [runs, notifications] of one of the user's jobs
// A call with more arguments than its member takes fails (Request and Request1: "ERROR").
//
// Over a socket connection (an object with a TConnectionCaller) every call that reads or writes
// a user's data needs a signed-in session, checked at each call, and acts only for its user: a
// request naming another user is refused, a job's status is changed only by its creator,
// schemes and rights are read and changed only for the session's user. An object made in the
// client's own process has no caller: there the user the client names is the user. Stored,
// changed and deleted jobs and schemes go into the audit trail either way.

#include "ConnectionCaller.h"
#include "ReportStorePool.h"

#include "platform/Automation.h"

#include <memory>
#include <string>

namespace zrv {

class JobStore;

class TdmReportCounter : public DispatchObject {
public:
    static constexpr const char* kProgId = "ReportCounterS.dmReportCounter";

    // Works on the database at `databasePath` (empty: ReportStore::DefaultPath()) through the
    // connections every object of the process shares on that file. When it cannot be opened the
    // object still exists and every call reports the reason (requests answer "ERROR" with it as
    // the description).
    explicit TdmReportCounter(
        const std::string& databasePath, std::shared_ptr<TConnectionCaller> caller = nullptr);
    ~TdmReportCounter() override;

    // The most jobs GetJobs answers (the newest), and the most runs and notifications
    // GetJobHistory answers (the latest): an answer stays one bounded frame.
    static constexpr size_t kMaxJobsAnswered = 500;
    static constexpr size_t kMaxHistoryAnswered = 500;

private:
    // A connection of the shared pool for one call; raises AutomationError with the reason
    // when the database could not be opened.
    ReportStorePool::Lease Store();
    Variant Request(std::span<Variant> args, bool withComputer);
    Variant UpdateStatus(std::span<Variant> args);
    Variant GetPower(std::span<Variant> args);
    Variant InsertConTable(std::span<Variant> args);
    Variant DeleteConTable(std::span<Variant> args);
    Variant ChangeConName(std::span<Variant> args);
    Variant LoadTable(std::span<Variant> args);
    Variant GetRecords(std::span<Variant> args);
    Variant SignIn(std::span<Variant> args);
    Variant UseTicket(std::span<Variant> args);
    Variant GetJobs(std::span<Variant> args);
    Variant GetJobHistory(std::span<Variant> args);
    // The jobs' view of the database, opened on first use.
    JobStore& Jobs();
    // The signed-in user a call of `member` acts for; empty in the client's own process, where
    // the user named in the call is taken. Raises AutomationError when nobody is signed in or
    // the session has ended.
    std::string SessionUser(const std::string& member);
    // Why a scheme call of `member` may not touch the schemes of `creator`; empty when it may.
    std::string SchemeRefusal(const std::string& member, const std::string& creator);
    // Whether a call naming `user` may act for that user.
    bool ActsFor(const std::string& sessionUser, const std::string& user) const;
    // Records an event in the audit trail, on `store` when the call holds one.
    void Audit(const std::string& user, const std::string& action, const std::string& object,
        const std::string& detail = "", ReportStore* store = nullptr);

    std::shared_ptr<TConnectionCaller> caller_;

    std::shared_ptr<ReportStorePool> pool_;
    std::unique_ptr<JobStore> jobs_;
    std::string openError_;
    std::string errorDescript_;
    bool loaded_ = false;
    std::string loadedCreator_;
    std::string loadedProgramme_;
};

} // namespace zrv
