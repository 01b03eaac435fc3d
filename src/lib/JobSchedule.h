#pragma once
// When a stored job runs. A job sent for the queue (generation mode 0) or for real time (1) runs
// once as soon as it can; a timed job (2) once at its generation time; a repeating job at the
// times its RepeatSettings give:
//   every N days from the first run date, every N weeks on the weekday, every N months on a day
//   (a day the month does not have gives its last day) or on the k-th / last weekday, each at the
//   daily run time; or every H hours from the generation time.
// The first run date is the one the window computed and showed (FirstScheduleDate); later runs
// count whole periods from it. The range ends the runs: never, after a count of runs, or after
// the end date (runs on the end date still happen).
//
// Times are wall-clock times of the server's local calendar, in seconds from 1899-12-30 00:00,
// so that a daily 08:00 run stays at 08:00 across a change of the clocks. Nothing here reads the
// clock: callers pass "now" (ClockStamp turns the program clock into a stamp).

#include "platform/Clock.h"
#include "platform/Variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zrv {

using TRunStamp = int64_t;

inline constexpr TRunStamp kSecondsPerDay = 86400;

// The stamp of a calendar time; the date must be valid.
TRunStamp StampOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The stamp of an automation date (rounded to the second).
TRunStamp StampOfDate(double date);
// The stamp of a clock reading in the local time zone.
TRunStamp ClockStamp(TClockTime when);
// The automation date of a stamp.
double StampDate(TRunStamp stamp);
// "yyyy-mm-dd hh:mm:ss".
std::string StampText(TRunStamp stamp);
// Reads "yyyy-mm-dd hh:mm:ss" (or "yyyy-mm-dd hh:mm", or a date alone); false when unreadable.
bool StampFromText(std::string_view text, TRunStamp& stamp);
// "yyyymmdd" of the stamp's day.
std::string StampCompactDay(TRunStamp stamp);

// RepeatSettings read into plain values.
struct TRepeatPlan {
    int kind = 0; // ScheduleKind: 0 days, 1 weeks, 2 months, 3 hours
    int every = 1; // N of days, weeks, months
    int stepMinutes = 60; // hours, as whole minutes
    int weekday = 0; // 0 Sunday .. 6 Saturday (weeks; months on a weekday)
    int monthMode = 0; // months: 0 on a day, 1 on the k-th weekday
    int dayOfMonth = 1; // months on a day
    int ordinal = 0; // months on a weekday: 0 first .. 3 fourth, 4 last
    int hour = 0, minute = 0; // the daily run time
    int rangeKind = 0; // 0 no end, 1 after `times` runs, 2 until `end`
    std::string start; // "yyyymmdd"
    int times = 0;
    std::string end; // "yyyymmdd"
    Variant schedule; // the ScheduleArray as sent
};

// Reads [ "Y", "hh:mm", ScheduleArray, range ]. False, with `error` saying why, when a part is
// missing or outside what the schedule page produces (counts below 1, a weekday outside 0..6, an
// ordinal outside 0..4, a day of month outside 1..31, an hour count that is not positive, an
// unreadable start or end date).
bool ReadRepeatPlan(const Variant& settings, TRepeatPlan& plan, std::string& error);

class TJobSchedule {
public:
    // One run at `at`.
    static TJobSchedule Once(TRunStamp at);
    // The runs of a repeating job. `generated` is the request's generation time, where the
    // hourly runs begin (at the start date's midnight when that is later). False, with `error`,
    // when the first run date cannot be computed.
    static bool Repeating(
        const TRepeatPlan& plan, TRunStamp generated, TJobSchedule& schedule, std::string& error);

    bool Repeats() const { return repeats_; }
    const TRepeatPlan& Plan() const { return plan_; }

    // The run number `index` (from 0); nothing past the end of the range.
    std::optional<TRunStamp> RunAt(int64_t index) const;

    struct TNextRun {
        int64_t index;
        TRunStamp at;
    };
    // The first run at or after `from`; nothing when the range has ended by then.
    std::optional<TNextRun> NextFrom(TRunStamp from) const;

private:
    // The run number `index` without the range's end.
    TRunStamp Unbounded(int64_t index) const;

    bool repeats_ = false;
    TRepeatPlan plan_;
    TRunStamp first_ = 0;
    int firstYear_ = 0, firstMonth_ = 0; // months: the first run's month
    TRunStamp endLimit_ = 0; // end date: the first moment after it
};

} // namespace zrv
