#include "dmReportCounter.h"

#include "AuditTrail.h"
#include "JobStore.h"
#include "PasswordHash.h"
#include "ProgramAllowList.h"
#include "RequestAcceptance.h"
#include "SignInService.h"

#include "lib/JobSchedule.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace zrv {

namespace {

    const char* const kProvider = "pvdConSave";
    // NCONDITION holds 20 bytes of GBK text.
    constexpr size_t kNameBytes = 20;
    bool NameTooLong(const std::string& name) { return ByteLength(name, 936) > kNameBytes; }

    Variant Wide(const std::string& text) { return Variant::Wide(text); }

    // A call with more arguments than the member takes is refused rather than half read.
    void NoMoreThan(const std::string& member, std::span<Variant> args, size_t count)
    {
        if (args.size() > count)
            throw AutomationError(member + " takes at most " + std::to_string(count)
                + " arguments, not " + std::to_string(args.size()));
    }

    // The elements of an argument that must be a one-dimensional array of at least `count`
    // elements, as texts.
    std::vector<std::string> Texts(const Variant& arg, size_t count, const std::string& member)
    {
        if (!arg.IsArray() || arg.DimCount() != 1 || arg.Items().size() < count)
            throw AutomationError(member + ": the argument must be an array of at least "
                + std::to_string(count) + " elements");
        std::vector<std::string> texts;
        try {
            for (const Variant& v : arg.Items())
                texts.push_back(v.IsArray() ? std::string() : v.ToString());
        } catch (const VariantError& e) {
            throw AutomationError(member + ": " + e.what());
        }
        return texts;
    }

    const Variant& Item(const Variant& array, int offset)
    {
        return array[array.LowBound() + offset];
    }

    bool IsList(const Variant& v, int least)
    {
        return v.IsArray() && v.DimCount() == 1 && v.Count() >= least;
    }

    // The repeat part of a repeating request (RepeatSettings and ShiftRuleList) in the store's
    // columns; `problem` says why it cannot be read.
    RepeatRecord RepeatOf(const Variant& settings, const Variant& ruleList, std::string& problem)
    {
        RepeatRecord r;
        try {
            if (!IsList(settings, 4)) {
                problem = "周期设置应为 4 项的数组";
                return r;
            }
            r.flag = Item(settings, 0).ToString();
            r.runTime = Item(settings, 1).ToString();
            r.schedule = Item(settings, 2);
            const Variant& range = Item(settings, 3);
            if (!IsList(r.schedule, 2) || !IsList(range, 2)) {
                problem = "周期设置的循环模式或循环范围无法读取";
                return r;
            }
            r.scheduleKind = Item(r.schedule, 0).ToInt();
            const Variant& params = Item(r.schedule, 1);
            switch (r.scheduleKind) {
            case 0:
            case 3:
                r.every = params.ToString();
                break;
            case 1:
                if (!IsList(params, 2))
                    throw VariantError("weekly parameters");
                r.every = Item(params, 0).ToString();
                r.weekday = Item(params, 1).ToInt();
                break;
            case 2:
                if (!IsList(params, 3))
                    throw VariantError("monthly parameters");
                r.monthMode = Item(params, 0).ToInt();
                r.every = Item(params, 1).ToString();
                if (r.monthMode == 0) {
                    r.dayOfMonth = Item(params, 2).ToString();
                } else {
                    if (!IsList(params, 4))
                        throw VariantError("monthly weekday parameters");
                    r.ordinal = Item(params, 2).ToInt();
                    r.weekday = Item(params, 3).ToInt();
                }
                break;
            default:
                problem = "未知的循环模式 " + std::to_string(r.scheduleKind);
                return r;
            }
            r.startDate = Item(range, 0).ToString();
            r.rangeKind = Item(range, 1).ToInt();
            if (r.rangeKind == 1 || r.rangeKind == 2) {
                if (!IsList(range, 3))
                    throw VariantError("range end");
                (r.rangeKind == 1 ? r.times : r.endDate) = Item(range, 2).ToString();
            }
            if (!IsList(ruleList, 1)) {
                problem = "变动字段规则应为数组";
                return r;
            }
            const int count = Item(ruleList, 0).ToInt();
            if (count < 0 || count + 1 > ruleList.Count()) {
                problem = "变动字段规则的个数 " + std::to_string(count) + " 与数组不符";
                return r;
            }
            for (int i = 1; i <= count; ++i)
                r.rules.push_back(Item(ruleList, i).ToString());
        } catch (const VariantError& e) {
            problem = std::string("周期设置无法读取：") + e.what();
        }
        return r;
    }

} // namespace

TdmReportCounter::TdmReportCounter(
    const std::string& databasePath, std::shared_ptr<TConnectionCaller> caller)
    : caller_(std::move(caller))
{
    try {
        pool_ = ReportStorePool::For(
            databasePath.empty() ? ReportStore::DefaultPath() : databasePath);
        pool_->Acquire(); // a database that cannot be opened is known from the start
    } catch (const StoreError& e) {
        pool_.reset();
        openError_ = e.what();
    }

    AddMethod("Request", [this](std::span<Variant> a) { return Request(a, false); });
    AddMethod("Request1", [this](std::span<Variant> a) { return Request(a, true); });
    AddMethod("UpdateStatus1", [this](std::span<Variant> a) { return UpdateStatus(a); });
    AddProperty("ErrorDescript", [this] { return Wide(errorDescript_); });
    AddProperty("SQLType", [this] {
        try {
            return Variant(std::stoi(Store()->Setting("SQLType", "1")));
        } catch (const std::logic_error&) {
            return Variant(1);
        }
    });
    AddMethod("GetPower", [this](std::span<Variant> a) { return GetPower(a); });
    AddMethod("InsertConTable", [this](std::span<Variant> a) { return InsertConTable(a); });
    AddMethod("DeleteConTable", [this](std::span<Variant> a) { return DeleteConTable(a); });
    AddMethod("ChangeConName", [this](std::span<Variant> a) { return ChangeConName(a); });
    AddMethod("LoadTable", [this](std::span<Variant> a) { return LoadTable(a); });
    AddMethod("AS_GetProviderNames", [](std::span<Variant> a) {
        NoMoreThan("AS_GetProviderNames", a, 0);
        return Variant::ArrayOf({ Wide(kProvider) });
    });
    AddMethod("AS_GetRecords", [this](std::span<Variant> a) { return GetRecords(a); });
    AddMethod("SignIn", [this](std::span<Variant> a) { return SignIn(a); });
    AddMethod("UseTicket", [this](std::span<Variant> a) { return UseTicket(a); });
    AddMethod("GetJobs", [this](std::span<Variant> a) { return GetJobs(a); });
    AddMethod("GetJobHistory", [this](std::span<Variant> a) { return GetJobHistory(a); });
    AddMethod("SignOut", [this](std::span<Variant> a) {
        NoMoreThan("SignOut", a, 0);
        if (caller_) {
            const auto session = caller_->Current();
            caller_->SignOut();
            if (!session.ticketHash.empty())
                TSignInService::SignOut(*Store(), session.ticketHash);
        }
        return Variant();
    });
}

std::string TdmReportCounter::SessionUser(const std::string& member)
{
    if (!caller_)
        return {};
    const auto session = caller_->Current();
    if (session.user.empty())
        throw AutomationError(member + ": 尚未登录应用服务器，请先登录 (SignIn)");
    try {
        TSignInService::Check(*Store(), session.ticketHash);
    } catch (const SignInError& e) {
        caller_->SignOut();
        throw AutomationError(member + ": " + e.what());
    } catch (const StoreError& e) {
        throw AutomationError(member + ": " + e.what());
    }
    return session.user;
}

std::string TdmReportCounter::SchemeRefusal(const std::string& member, const std::string& creator)
{
    try {
        if (!ActsFor(SessionUser(member), creator))
            return "只能存取登录用户自己的方案";
    } catch (const AutomationError& e) {
        return e.what();
    }
    return {};
}

bool TdmReportCounter::ActsFor(const std::string& sessionUser, const std::string& user) const
{
    return !caller_ || sessionUser == Trim(user);
}

void TdmReportCounter::Audit(const std::string& user, const std::string& action,
    const std::string& object, const std::string& detail, ReportStore* store)
{
    try {
        const std::string address = caller_ ? caller_->Address() : "local";
        if (store)
            TAuditTrail::Record(*store, user, address, action, object, detail);
        else
            TAuditTrail::Record(*Store(), user, address, action, object, detail);
    } catch (const std::exception&) {
        // The change itself is done; a trail that cannot be written is no reason to undo it.
    }
}

Variant TdmReportCounter::SignIn(std::span<Variant> args)
{
    NeedArgs("SignIn", args, 2);
    NoMoreThan("SignIn", args, 2);
    if (!caller_)
        throw AutomationError("SignIn: 本机的应用服务器无需登录");
    try {
        const std::string user = Trim(args[0].ToString());
        std::string password = args[1].ToString();
        const std::string ticket
            = TSignInService::SignIn(*Store(), user, password, caller_->Address());
        std::fill(password.begin(), password.end(), '\0');
        caller_->SignIn(user, TicketHash(ticket));
        return Wide(ticket);
    } catch (const SignInError& e) {
        caller_->SignOut();
        throw AutomationError(std::string("SignIn: ") + e.what());
    } catch (const std::exception& e) {
        throw AutomationError(std::string("SignIn: ") + e.what());
    }
}

Variant TdmReportCounter::UseTicket(std::span<Variant> args)
{
    NeedArgs("UseTicket", args, 1);
    NoMoreThan("UseTicket", args, 1);
    if (!caller_)
        throw AutomationError("UseTicket: 本机的应用服务器无需登录");
    try {
        std::string hash;
        const std::string user
            = TSignInService::Resume(*Store(), args[0].ToString(), caller_->Address(), hash);
        caller_->SignIn(user, hash);
        return Wide(user);
    } catch (const SignInError& e) {
        caller_->SignOut();
        throw AutomationError(std::string("UseTicket: ") + e.what());
    } catch (const std::exception& e) {
        throw AutomationError(std::string("UseTicket: ") + e.what());
    }
}

TdmReportCounter::~TdmReportCounter() = default;

JobStore& TdmReportCounter::Jobs()
{
    if (!jobs_)
        jobs_ = std::make_unique<JobStore>(Store()->Path());
    return *jobs_;
}

Variant TdmReportCounter::GetJobs(std::span<Variant> args)
{
    NoMoreThan("GetJobs", args, 1);
    const std::string named = args.empty() ? std::string() : Trim(args[0].ToString());
    std::string user = SessionUser("GetJobs");
    if (!caller_)
        user = named;
    else if (!named.empty() && !ActsFor(user, named))
        throw AutomationError("GetJobs: 只能查询登录用户 " + user + " 自己的工作");
    // In the client's own process a call must still name whose jobs it wants: an empty name
    // would select everybody's.
    if (user.empty())
        throw AutomationError("GetJobs: 未指定用户");
    std::vector<Variant> answer;
    try {
        JobStore& jobs = Jobs();
        auto rows = jobs.JobsOf(user);
        if (rows.size() > kMaxJobsAnswered)
            rows.resize(kMaxJobsAnswered);
        for (const JobListRow& j : rows) {
            const auto last = jobs.LastRun(j.jobId);
            const bool waiting = j.state.state == "W";
            answer.push_back(Variant::ArrayOf({ Wide(j.jobId), Wide(j.programme), Wide(j.mode),
                Wide(j.kind), Wide(j.status), Wide(j.state.state),
                Wide(waiting && j.state.nextRun > 0 ? StampText(j.state.nextRun) : ""),
                Wide(j.state.note), Wide(j.created),
                Variant(static_cast<int>(last ? last->runNo + 1 : 0)),
                Wide(last ? last->started : ""), Wide(last ? last->ended : ""),
                Wide(last ? last->status : ""), Wide(last ? last->output : ""),
                Wide(last ? last->errorText : "") }));
        }
    } catch (const StoreError& e) {
        jobs_.reset();
        throw AutomationError(std::string("GetJobs: ") + e.what());
    }
    return Variant::ArrayOf(std::move(answer));
}

Variant TdmReportCounter::GetJobHistory(std::span<Variant> args)
{
    NeedArgs("GetJobHistory", args, 1);
    NoMoreThan("GetJobHistory", args, 1);
    const std::string user = SessionUser("GetJobHistory");
    const std::string jobId = Trim(args[0].ToString());
    std::vector<Variant> runs, notes;
    try {
        // Another user's job is answered as one that does not exist.
        const auto job = Store()->Job(jobId);
        if (!job || !ActsFor(user, job->creator))
            throw AutomationError("GetJobHistory: 没有此工作：" + jobId);
        JobStore& jobs = Jobs();
        auto runRows = jobs.Runs(jobId);
        if (runRows.size() > kMaxHistoryAnswered)
            runRows.erase(runRows.begin(), runRows.end() - kMaxHistoryAnswered);
        for (const JobRunRow& r : runRows)
            runs.push_back(Variant::ArrayOf({ Variant(static_cast<int>(r.runNo + 1)),
                Variant(r.attempt), Wide(r.dueAt), Wide(r.started), Wide(r.ended), Wide(r.status),
                Wide(r.output), Wide(r.errorText), Wide(r.note) }));
        auto noteRows = jobs.Notes(jobId);
        if (noteRows.size() > kMaxHistoryAnswered)
            noteRows.erase(noteRows.begin(), noteRows.end() - kMaxHistoryAnswered);
        for (const JobNoteRow& n : noteRows)
            notes.push_back(Variant::ArrayOf(
                { Variant(static_cast<int>(n.runNo + 1)), Wide(n.channel), Wide(n.recipient),
                    Wide(n.address), Wide(n.status), Wide(n.detail), Wide(n.sent) }));
    } catch (const StoreError& e) {
        jobs_.reset();
        throw AutomationError(std::string("GetJobHistory: ") + e.what());
    }
    return Variant::ArrayOf(
        { Variant::ArrayOf(std::move(runs)), Variant::ArrayOf(std::move(notes)) });
}

ReportStorePool::Lease TdmReportCounter::Store()
{
    if (!pool_)
        throw AutomationError(openError_);
    return pool_->Acquire();
}

Variant TdmReportCounter::Request(std::span<Variant> args, bool withComputer)
{
    const char* member = withComputer ? "Request1" : "Request";
    const size_t expected = withComputer ? 2 : 1;
    NeedArgs(member, args, expected);
    errorDescript_.clear();
    auto refuse = [this](std::string why) {
        errorDescript_ = std::move(why);
        return Wide("ERROR");
    };
    if (args.size() > expected)
        return refuse(std::string(member) + " 只接受 " + std::to_string(expected)
            + " 个参数，实际为 " + std::to_string(args.size()) + " 个");
    std::string user;
    try {
        user = SessionUser(member);
    } catch (const AutomationError& e) {
        return refuse(e.what());
    }
    TRunRequest request;
    if (auto problem = AcceptRequest(args[0], ClockStamp(ClockNow()), request); !problem.empty())
        return refuse(problem);
    if (caller_)
        if (auto problem = RequestUserProblem(request, user); !problem.empty()) {
            Audit(user, "job refused", "", problem);
            return refuse(problem);
        }
    if (withComputer)
        if (auto problem = ComputerNameProblem(args[1]); !problem.empty())
            return refuse(problem);
    try {
        const auto store = Store();
        const std::string refusal = store->Setting("RequestFailure");
        if (!Trim(refusal).empty())
            return refuse(refusal);
        if (auto why = TProgramAllowList::RefusalIn(*store, request.Programme()); !why.empty())
            return refuse(why);
        JobRecord job;
        job.programme = UpperCase(request.Programme());
        job.company = request.Company();
        job.creator = request.User();
        job.dbName = request.DbName();
        job.kind = request.FormKind();
        job.mode = request.Mode();
        job.runAt = request.Has(hiGenerateAt)
            ? ReportStore::DateTimeText(request.Item(hiGenerateAt))
            : std::string();
        job.computer = withComputer ? args[1].ToString() : std::string();
        // The key is kept beside the job; the stored request has the window's layout.
        job.requestKey = request.Key();
        request.SetKey({});
        static const std::string kStatus[] = { "Q", "R", "S", "P" };
        job.status = kStatus[request.Repeats() ? 3 : job.mode];
        if (request.Repeats()) {
            std::string why;
            job.repeat = RepeatOf(request.RepeatSettings(), request.RepeatRules(), why);
            if (!why.empty())
                return refuse(why);
        }
        job.request = request.ToVariant();
        const std::string creator = job.creator, programme = job.programme;
        const std::string id = store->AddJob(std::move(job));
        Audit(creator, "job stored", id, programme, &*store);
        return Wide(id);
    } catch (const std::exception& e) {
        return refuse(std::string("服务器无法登记此工作：") + e.what());
    }
}

Variant TdmReportCounter::UpdateStatus(std::span<Variant> args)
{
    NeedArgs("UpdateStatus1", args, 2);
    NoMoreThan("UpdateStatus1", args, 3);
    const std::string user = SessionUser("UpdateStatus1");
    try {
        const std::string jobId = Trim(args[0].ToString());
        const std::string error = Trim(args[1].ToString());
        const std::string when
            = args.size() > 2 ? ReportStore::DateTimeText(args[2]) : std::string();
        const auto store = Store();
        // Another user's job is answered as one that does not exist.
        const auto job = store->Job(jobId);
        if (!job || !ActsFor(user, job->creator))
            throw AutomationError("没有此工作：" + jobId);
        if (!store->UpdateJobStatus(jobId, error.empty() ? "D" : "E", error, when))
            throw AutomationError("没有此工作：" + jobId);
        Audit(caller_ ? user : job->creator, "job status changed", jobId,
            error.empty() ? "done" : "failed: " + error, &*store);
    } catch (const std::exception& e) {
        throw AutomationError(std::string("UpdateStatus1: ") + e.what());
    }
    return {};
}

Variant TdmReportCounter::GetPower(std::span<Variant> args)
{
    NeedArgs("GetPower", args, 1);
    NoMoreThan("GetPower", args, args[0].IsArray() ? 1 : 4);
    // [DbName, UserID, ModuleID, ""]; the parts as separate arguments are taken as well.
    std::vector<std::string> t;
    if (args[0].IsArray())
        t = Texts(args[0], 3, "GetPower");
    else
        for (const Variant& v : args)
            t.push_back(v.ToString());
    t.resize(std::max<size_t>(t.size(), 3));
    const std::string user = SessionUser("GetPower");
    if (!ActsFor(user, t[1]))
        throw AutomationError("GetPower: 只能查询登录用户 " + user + " 自己的权限");
    try {
        const RightsRow rights = Store()->Rights(t[1], UpperCase(t[2]));
        return Variant::ArrayOf({ Wide(t[1]), Wide(rights.power), Wide(t[2]), Wide(t[0]),
            Wide(rights.baseLimited), Wide("936") });
    } catch (const StoreError& e) {
        throw AutomationError(e.what());
    }
}

Variant TdmReportCounter::InsertConTable(std::span<Variant> args)
{
    NeedArgs("InsertConTable", args, 1);
    NoMoreThan("InsertConTable", args, 1);
    const auto t = Texts(args[0], 7, "InsertConTable");
    if (auto refusal = SchemeRefusal("InsertConTable", t[1]); !refusal.empty())
        return Wide(refusal);
    bool replace = false;
    try {
        replace = args[0].Items()[6].ToBool();
    } catch (const VariantError&) {
        return Wide("替换标志无法读取");
    }
    if (Trim(t[0]).empty())
        return Wide("方案名不可空白!");
    if (NameTooLong(t[0]))
        return Wide("方案名长度不可大于20!");
    try {
        const SchemeRow row { t[0], t[1], UpperCase(t[3]), t[2], t[4], t[5] };
        if (!Store()->SaveScheme(row, replace))
            return Wide("此方案名已存在！");
        Audit(t[1], "scheme stored", UpperCase(t[3]) + "/" + t[0], replace ? "replace" : "");
    } catch (const StoreError& e) {
        return Wide(e.what());
    }
    return Wide("");
}

Variant TdmReportCounter::DeleteConTable(std::span<Variant> args)
{
    NeedArgs("DeleteConTable", args, 1);
    NoMoreThan("DeleteConTable", args, 1);
    const auto t = Texts(args[0], 3, "DeleteConTable");
    if (auto refusal = SchemeRefusal("DeleteConTable", t[1]); !refusal.empty())
        return Wide(refusal);
    try {
        if (!Store()->DeleteScheme(t[0], t[1], UpperCase(t[2])))
            return Wide("方案不存在：" + t[0]);
        Audit(t[1], "scheme deleted", UpperCase(t[2]) + "/" + t[0]);
    } catch (const StoreError& e) {
        return Wide(e.what());
    }
    return Wide("");
}

Variant TdmReportCounter::ChangeConName(std::span<Variant> args)
{
    NeedArgs("ChangeConName", args, 2);
    NoMoreThan("ChangeConName", args, 2);
    const auto from = Texts(args[0], 3, "ChangeConName");
    const auto to = Texts(args[1], 3, "ChangeConName");
    if (from[1] != to[1] || !SameText(from[2], to[2]))
        return Wide("只能在同一用户和程序的方案之间更名");
    if (auto refusal = SchemeRefusal("ChangeConName", from[1]); !refusal.empty())
        return Wide(refusal);
    if (Trim(to[0]).empty())
        return Wide("方案名不可空白!");
    if (NameTooLong(to[0]))
        return Wide("方案名长度不可大于20!");
    try {
        switch (Store()->RenameScheme(from[0], to[0], from[1], UpperCase(from[2]))) {
        case ReportStore::Rename::Done:
            Audit(from[1], "scheme renamed", UpperCase(from[2]) + "/" + from[0], to[0]);
            return Wide("");
        case ReportStore::Rename::Missing:
            return Wide("方案不存在：" + from[0]);
        case ReportStore::Rename::Taken:
            return Wide("此方案名称已经存在！");
        }
    } catch (const StoreError& e) {
        return Wide(e.what());
    }
    return Wide("");
}

Variant TdmReportCounter::LoadTable(std::span<Variant> args)
{
    NeedArgs("LoadTable", args, 1);
    NoMoreThan("LoadTable", args, 1);
    const auto t = Texts(args[0], 2, "LoadTable");
    const std::string user = SessionUser("LoadTable");
    if (!ActsFor(user, t[0]))
        throw AutomationError("LoadTable: 只能读取登录用户 " + user + " 自己的方案");
    Store(); // a database that cannot be opened fails here, where the caller expects the load
    loaded_ = true;
    loadedCreator_ = t[0];
    loadedProgramme_ = UpperCase(t[1]);
    return {};
}

Variant TdmReportCounter::GetRecords(std::span<Variant> args)
{
    NeedArgs("AS_GetRecords", args, 1);
    NoMoreThan("AS_GetRecords", args, 1);
    if (!SameText(args[0].ToString(), kProvider))
        throw AutomationError("Provider not found: " + args[0].ToString());
    Variant names = Variant::ArrayOf({ Wide("NCONDITION"), Wide("CREATOR"), Wide("PROGRAMME"),
        Wide("CREATE_DATE"), Wide("SCONDITION"), Wide("VCONDITION") });
    std::vector<Variant> rows;
    if (loaded_ && caller_)
        SessionUser("AS_GetRecords");
    if (loaded_) {
        try {
            for (const SchemeRow& r : Store()->Schemes(loadedCreator_, loadedProgramme_))
                rows.push_back(Variant::ArrayOf({ Wide(r.name), Wide(r.creator), Wide(r.programme),
                    Wide(r.createDate), Wide(r.fields), Wide(r.values) }));
        } catch (const StoreError& e) {
            throw AutomationError(e.what());
        }
    }
    return Variant::ArrayOf({ names, Variant::ArrayOf(rows) });
}

} // namespace zrv
