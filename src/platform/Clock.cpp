/*
 * Holds the replaceable clock source behind a mutex, in heap state that is never freed. ClockNow
 * copies the source under the lock and calls it outside it. SetClock swaps the source and returns
 * the old function. The helpers build sources and convert local calendar times to instants.
 */
#include "platform/Clock.h"

#include <memory>
#include <mutex>

namespace zrv {

namespace {

    struct ClockState {
        std::mutex lock;
        std::shared_ptr<const TClockSource> source; // nullptr: the system clock
    };

    ClockState& State()
    {
        // Never destroyed: the clock stays readable while other objects are torn down at exit.
        static ClockState* state = new ClockState;
        return *state;
    }

} // namespace

TClockTime ClockNow()
{
    std::shared_ptr<const TClockSource> source;
    {
        ClockState& s = State();
        std::lock_guard guard(s.lock);
        source = s.source;
    }
    // The source runs outside the lock: it may be slow, or read another clock.
    return source ? (*source)() : std::chrono::system_clock::now();
}

std::tm LocalTimeOf(TClockTime when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local {};
    localtime_r(&seconds, &local);
    return local;
}

TClockSource SetClock(TClockSource source)
{
    // A shared_ptr lets a reader that already copied the source keep it alive while another thread
    // replaces it.
    auto next = source ? std::make_shared<const TClockSource>(std::move(source)) : nullptr;
    ClockState& s = State();
    std::lock_guard guard(s.lock);
    std::shared_ptr<const TClockSource> previous = std::move(s.source);
    s.source = std::move(next);
    return previous ? *previous : TClockSource {};
}

TClockSource RunningClockFrom(TClockTime start)
{
    // The steady clock measures the elapsed part, so later changes to the system clock do not
    // shift the reading.
    const auto origin = std::chrono::steady_clock::now();
    return [start, origin] {
        return start
            + std::chrono::duration_cast<TClockTime::duration>(
                std::chrono::steady_clock::now() - origin);
    };
}

TClockSource FixedClock(TClockTime at)
{
    return [at] { return at; };
}

TClockTime LocalClockTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // With -1, mktime decides whether daylight saving applies; it also normalises out-of-range
    // fields, so day 32 rolls into the next month.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

} // namespace zrv
