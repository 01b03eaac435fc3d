/*
 * Computes run times of a scheduled job as whole-second stamps: the days of the date serial times
 * 86400, plus the seconds of the local day. ReadRepeatPlan checks the page's settings array and
 * fills a TRepeatPlan. TJobSchedule::Once or Repeating builds a schedule from it. RunAt gives the
 * run of an index, and NextFrom gives the first run at or after a stamp. Day, week and hour runs
 * step a fixed number of seconds from the first run, while a month run is found anew in each month
 * through FirstScheduleDate.
 */
#include "lib/JobSchedule.h"

#include "lib/DateTexts.h"
#include "lib/Schedules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zrv {

namespace {

    // Division rounded toward minus infinity: FloorDiv(-7, 2) is -4 where plain division gives -3.
    // CeilDiv(7, 2) is -FloorDiv(-7, 2) = 4.
    int64_t FloorDiv(int64_t a, int64_t b)
    {
        return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
    }

    int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

    const Variant& Element(const Variant& array, int offset)
    {
        return array[array.LowBound() + offset];
    }

    bool IsList(const Variant& v, int least)
    {
        return v.IsArray() && v.DimCount() == 1 && v.Count() >= least;
    }

    // A count as the page sends it: an integer, or a text of one.
    int CountOf(const Variant& v) { return v.IsArray() ? 0 : v.ToInt(); }

    // A compact day becomes the stamp of its midnight. Text that CompactToDate rejects gives 0,
    // and so stamp 0.
    TRunStamp DayStamp(const std::string& compact)
    {
        const double d = CompactToDate(compact);
        return static_cast<TRunStamp>(std::llround(d)) * kSecondsPerDay;
    }

    // The schedule of one month (N = 1) from its first day: the module's own rule for the day of
    // month or the k-th weekday, applied to that month alone.
    std::string DayInMonth(int year, int month, const TRepeatPlan& plan)
    {
        char first[16];
        std::snprintf(first, sizeof first, "%.4d%.2d01", year, month);
        // The parameters copy the skMonths shape [mode, every, ...] with every fixed at 1.
        Variant params = plan.monthMode == 0
            ? Variant::ArrayOf({ Variant(0), Variant(1), Variant(plan.dayOfMonth) })
            : Variant::ArrayOf(
                { Variant(1), Variant(1), Variant(plan.ordinal), Variant(plan.weekday) });
        return FirstScheduleDate(first, Variant::ArrayOf({ Variant(int(skMonths)), params }));
    }

} // namespace

TRunStamp StampOf(int year, int month, int day, int hour, int minute, int second)
{
    // The day serial is rounded to a whole day before scaling, so the stamp counts seconds from
    // midnight of day 0.
    const auto days = static_cast<TRunStamp>(std::llround(EncodeDate(year, month, day)));
    return days * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

TRunStamp StampOfDate(double date)
{
    const DateParts p = DecodeDate(date);
    // Milliseconds of 500 or more round up one second, e.g. 12:00:00.600 gives 12:00:01.
    return StampOf(p.year, p.month, p.day, p.hour, p.minute, p.second) + (p.msec >= 500 ? 1 : 0);
}

TRunStamp ClockStamp(TClockTime when)
{
    const std::tm t = LocalTimeOf(when);
    return StampOf(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

double StampDate(TRunStamp stamp)
{
    // The day is floored so that negative stamps split correctly: -3600 gives day -1 plus 82800
    // seconds, i.e. about -1 + 0.958.
    const int64_t days = FloorDiv(stamp, kSecondsPerDay);
    const int64_t seconds = stamp - days * kSecondsPerDay;
    return static_cast<double>(days) + static_cast<double>(seconds) / kSecondsPerDay;
}

std::string StampText(TRunStamp stamp)
{
    const int64_t days = FloorDiv(stamp, kSecondsPerDay);
    const int64_t seconds = stamp - days * kSecondsPerDay;
    const DateParts p = DecodeDate(static_cast<double>(days));
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", p.year, p.month, p.day,
        static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
        static_cast<int>(seconds % 60));
    return buf;
}

bool StampFromText(std::string_view text, TRunStamp& stamp)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const std::string t(text);
    const int got = std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s);
    // Accepted forms are a date alone (3 fields), a date with hh:mm (5) or a full time (6).
    // "yyyy-mm-dd hh", with 4 fields, is rejected.
    if (got != 3 && got != 5 && got != 6)
        return false;
    double date = 0;
    if (!TryEncodeDate(y, mo, d, date) || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return false;
    stamp = StampOf(y, mo, d, h, mi, s);
    return true;
}

std::string StampCompactDay(TRunStamp stamp)
{
    return DateToCompact(static_cast<double>(FloorDiv(stamp, kSecondsPerDay)));
}

bool ReadRepeatPlan(const Variant& settings, TRepeatPlan& plan, std::string& error)
{
    // The plan is built in a local copy and moved out only on success, so a failed read leaves
    // `plan` as it was.
    TRepeatPlan p;
    try {
        if (!IsList(settings, 4)) {
            error = "周期设置应为 4 项的数组";
            return false;
        }
        // Element 0 of the settings is not read; element 1 is the "hh:mm" run time.
        const std::string runTime = Element(settings, 1).ToString();
        if (std::sscanf(runTime.c_str(), "%d:%d", &p.hour, &p.minute) != 2 || p.hour < 0
            || p.hour > 23 || p.minute < 0 || p.minute > 59) {
            error = "运行时间 \"" + runTime + "\" 无法读取";
            return false;
        }
        p.schedule = Element(settings, 2);
        const Variant& range = Element(settings, 3);
        if (!IsList(p.schedule, 2) || !IsList(range, 2)) {
            error = "周期设置的循环模式或循环范围无法读取";
            return false;
        }
        // The kinds take these parameters: skDays a count; skWeeks [every, weekday 0..6]; skMonths
        // [0, every, day 1..31] or [1, every, ordinal 0..4, weekday 0..6]; skHours a number of
        // hours. A count sent as an array reads 0 and fails its range check.
        p.kind = Element(p.schedule, 0).ToInt();
        const Variant& params = Element(p.schedule, 1);
        bool fits = true;
        switch (p.kind) {
        case skDays:
            p.every = CountOf(params);
            fits = p.every >= 1;
            break;
        case skWeeks:
            fits = IsList(params, 2);
            if (fits) {
                p.every = CountOf(Element(params, 0));
                p.weekday = CountOf(Element(params, 1));
                fits = p.every >= 1 && p.weekday >= 0 && p.weekday <= 6;
            }
            break;
        case skMonths:
            fits = IsList(params, 3);
            if (fits) {
                p.monthMode = CountOf(Element(params, 0));
                p.every = CountOf(Element(params, 1));
                if (p.monthMode == 0) {
                    p.dayOfMonth = CountOf(Element(params, 2));
                    fits = p.dayOfMonth >= 1 && p.dayOfMonth <= 31;
                } else {
                    // A month mode other than 0 or 1 fails here.
                    fits = p.monthMode == 1 && IsList(params, 4);
                    if (fits) {
                        p.ordinal = CountOf(Element(params, 2));
                        p.weekday = CountOf(Element(params, 3));
                        fits = p.ordinal >= 0 && p.ordinal <= 4 && p.weekday >= 0 && p.weekday <= 6;
                    }
                }
                fits = fits && p.every >= 1;
            }
            break;
        case skHours: {
            const double hours = params.ToDouble();
            // Whole minutes: the finest step the page's field can mean in practice, and a floor
            // that keeps a mistyped interval from running the job every few seconds.
            const double minutes = std::round(hours * 60);
            fits = std::isfinite(hours) && hours > 0 && minutes <= 999999 * 60.0;
            // Example: 0.25 hours gives 15 minutes, and 0.001 hours rounds to 0 and is raised to 1
            // minute. More than 999999 hours fails.
            p.stepMinutes = fits ? std::max(1, static_cast<int>(minutes)) : 0;
            break;
        }
        default:
            error = "未知的循环模式 " + std::to_string(p.kind);
            return false;
        }
        if (!fits) {
            error = "循环模式的参数超出范围";
            return false;
        }
        p.start = Element(range, 0).ToString();
        if (CompactToDate(p.start) == 0) {
            error = "开始日期 \"" + p.start + "\" 无法读取";
            return false;
        }
        p.rangeKind = Element(range, 1).ToInt();
        // Range kind 0 runs without end, 1 stops after a count of runs and 2 stops after an end
        // date. Kinds 1 and 2 need a third element.
        if (p.rangeKind == 1 || p.rangeKind == 2) {
            if (!IsList(range, 3)) {
                error = "循环范围缺少结束条件";
                return false;
            }
            if (p.rangeKind == 1) {
                p.times = CountOf(Element(range, 2));
                if (p.times < 1) {
                    error = "重复次数应至少为 1";
                    return false;
                }
            } else {
                p.end = Element(range, 2).ToString();
                if (CompactToDate(p.end) == 0) {
                    error = "退出日期 \"" + p.end + "\" 无法读取";
                    return false;
                }
            }
        } else if (p.rangeKind != 0) {
            error = "未知的循环范围 " + std::to_string(p.rangeKind);
            return false;
        }
    } catch (const VariantError& e) {
        error = std::string("周期设置无法读取：") + e.what();
        return false;
    }
    plan = std::move(p);
    return true;
}

TJobSchedule TJobSchedule::Once(TRunStamp at)
{
    TJobSchedule s;
    s.first_ = at;
    return s;
}

bool TJobSchedule::Repeating(
    const TRepeatPlan& plan, TRunStamp generated, TJobSchedule& schedule, std::string& error)
{
    TJobSchedule s;
    s.repeats_ = true;
    s.plan_ = plan;
    // An hourly plan starts at the later of the generation time and midnight of its start day, and
    // its run time is not used. Other kinds start on the first schedule date at hh:mm.
    if (plan.kind == skHours) {
        const TRunStamp start = DayStamp(plan.start);
        s.first_ = std::max(generated, start);
    } else {
        const std::string firstDay = FirstScheduleDate(plan.start, plan.schedule);
        if (firstDay.empty()) {
            error = "无法计算开始日期 " + plan.start + " 之后的首次运行日期";
            return false;
        }
        s.first_ = DayStamp(firstDay) + plan.hour * 3600 + plan.minute * 60;
        // The first run's year and month anchor the month arithmetic of Unbounded and NextFrom.
        s.firstYear_ = std::stoi(firstDay.substr(0, 4));
        s.firstMonth_ = std::stoi(firstDay.substr(4, 2));
    }
    // The limit is midnight after the end day, so runs on the end day itself still count.
    if (plan.rangeKind == 2)
        s.endLimit_ = DayStamp(plan.end) + kSecondsPerDay;
    schedule = std::move(s);
    return true;
}

TRunStamp TJobSchedule::Unbounded(int64_t index) const
{
    if (!repeats_)
        return first_;
    switch (plan_.kind) {
    case skDays:
        // Example: index 3 of a plan every 2 days lies 6 days after the first run.
        return first_ + index * plan_.every * kSecondsPerDay;
    case skWeeks:
        return first_ + index * plan_.every * 7 * kSecondsPerDay;
    case skHours:
        return first_ + index * plan_.stepMinutes * 60;
    default: {
        // Months are counted as year*12 + month-1. Example: first month 11, every 3 and index 1
        // add 3 to month index 10, giving month 2 of the next year.
        const int64_t t = int64_t(firstYear_) * 12 + (firstMonth_ - 1) + index * plan_.every;
        const std::string day
            = DayInMonth(static_cast<int>(t / 12), static_cast<int>(t % 12) + 1, plan_);
        return DayStamp(day) + plan_.hour * 3600 + plan_.minute * 60;
    }
    }
}

std::optional<TRunStamp> TJobSchedule::RunAt(int64_t index) const
{
    // A single run has only index 0.
    if (index < 0 || (!repeats_ && index > 0))
        return std::nullopt;
    // With a run count, only indexes 0 to times-1 exist; times 3 allows 0, 1 and 2.
    if (repeats_ && plan_.rangeKind == 1 && index >= plan_.times)
        return std::nullopt;
    // Far beyond any calendar the date routines know.
    if (repeats_ && index > 4000000)
        return std::nullopt;
    const TRunStamp at = Unbounded(index);
    if (repeats_ && plan_.rangeKind == 2 && at >= endLimit_)
        return std::nullopt;
    if (repeats_ && at >= StampOf(9999, 12, 1))
        return std::nullopt;
    return at;
}

std::optional<TJobSchedule::TNextRun> TJobSchedule::NextFrom(TRunStamp from) const
{
    int64_t index = 0;
    // For a single run, or for a `from` not after the first run, the index stays 0.
    if (repeats_ && from > first_) {
        switch (plan_.kind) {
        case skDays:
            // Ceiling division gives the first step at or after `from`. For example, every 2 days
            // with `from` 3 days plus 1 second after the first run gives index 2, 4 days after it.
            index = CeilDiv(from - first_, int64_t(plan_.every) * kSecondsPerDay);
            break;
        case skWeeks:
            index = CeilDiv(from - first_, int64_t(plan_.every) * 7 * kSecondsPerDay);
            break;
        case skHours:
            index = CeilDiv(from - first_, int64_t(plan_.stepMinutes) * 60);
            break;
        default: {
            // Only the month of `from` is used here; its day and time are handled by the loop
            // below.
            const DateParts p = DecodeDate(static_cast<double>(FloorDiv(from, kSecondsPerDay)));
            const int64_t months
                = (int64_t(p.year) * 12 + p.month) - (int64_t(firstYear_) * 12 + firstMonth_);
            // The run of that many whole periods lies in the month of `from` or before it; at
            // most two steps on reach the first run at or after it.
            index = std::max<int64_t>(0, FloorDiv(months, plan_.every));
            while (index <= 4000000 && Unbounded(index) < from)
                ++index;
            break;
        }
        }
    }
    // RunAt applies the count, end-date and index limits, so a `from` past the last run gives no
    // run.
    const auto at = RunAt(index);
    if (!at)
        return std::nullopt;
    return TNextRun { index, *at };
}

} // namespace zrv
