/*
 * Checks a run request when it arrives. AcceptRequest parses the wire value, checks that a one-off
 * timed job's generation time lies inside the allowed window, and for a repeating job checks that
 * its plan reads, forms a schedule and still has a run ahead. RequestUserProblem and
 * ComputerNameProblem check the header's user and the computer name. Each returns empty text when
 * the request is acceptable and a message otherwise.
 */
#include "RequestAcceptance.h"

#include "platform/CodePage.h"

namespace zrv {

namespace {

    std::string N(size_t n) { return std::to_string(n); }

    TRunStamp StampOf(const Variant& date) { return StampOfDate(date.ToDouble()); }

    std::string TimeProblem(const TRunRequest& r, TRunStamp now)
    {
        using L = TTimedLimits;
        // Only a one-off job in at-time mode that has a generation time is checked here. Repeating
        // requests are checked in RepeatProblem.
        if (!r.Has(hiGenerateAt) || r.Repeats()
            || r.Mode() != static_cast<int>(TGenerationMode::AtTime))
            return {};
        const TRunStamp at = StampOf(r.Item(hiGenerateAt));
        if (at < now - L::kLatePast)
            return "定时生成的时间 " + StampText(at) + " 已经过去";
        // The upper bound counts 366 days per year, so ten years allow 3660 days. The lower bound
        // is one hour (3600 seconds) before now.
        if (at > now + static_cast<TRunStamp>(L::kLatestYears) * 366 * kSecondsPerDay)
            return "定时生成的时间 " + StampText(at) + " 太远（不可超过 " + N(L::kLatestYears)
                + " 年）";
        return {};
    }

    std::string RepeatProblem(const TRunRequest& r, TRunStamp now)
    {
        TRepeatPlan plan;
        std::string error;
        if (!ReadRepeatPlan(r.RepeatSettings(), plan, error))
            return "周期设置无法读取：" + error;
        // Without a generation time, the schedule starts from now.
        const TRunStamp generated = r.Has(hiGenerateAt) ? StampOf(r.Item(hiGenerateAt)) : now;
        TJobSchedule schedule;
        if (!TJobSchedule::Repeating(plan, generated, schedule, error))
            return "周期设置不能接受：" + error;
        if (!schedule.NextFrom(now))
            return "周期设置的循环范围已经结束，不会再运行";
        return {};
    }

} // namespace

std::string AcceptRequest(const Variant& wire, TRunStamp now, TRunRequest& request)
{
    std::string problem;
    request = TRunRequest::FromVariant(wire, problem);
    if (!problem.empty())
        return problem;
    try {
        // A VariantError raised while reading items becomes the returned message instead of
        // escaping to the caller.
        if (problem = TimeProblem(request, now); !problem.empty())
            return problem;
        if (request.Repeats())
            return RepeatProblem(request, now);
    } catch (const VariantError& e) {
        return std::string("请求无法读取：") + e.what();
    }
    return {};
}

std::string RequestUserProblem(const TRunRequest& request, const std::string& user)
{
    try {
        // The header's user name is trimmed and then compared exactly, including case, with the
        // signed-in user.
        const std::string named = Trim(request.User());
        if (named != user)
            return "请求中的用户 " + named + " 不是登录的用户 " + user + "，不能代他人登记工作";
    } catch (const VariantError& e) {
        return std::string("请求表头的用户无法读取：") + e.what();
    }
    return {};
}

std::string ComputerNameProblem(const Variant& name)
{
    return TRunRequest::TextProblem(name, "计算机名称", TRequestLimits::kComputerBytes);
}

} // namespace zrv
