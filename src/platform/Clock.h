#pragma once
// The one clock the program reads "now" from. Everything that stamps, names or dates by the
// current time (job ids, log files, temporary files, request headers, "today" in a lookup)
// asks here, so that tests can say what time it is and the job runner can be driven by a
// clock the tests move.
//
// By default the clock is the system's. A source set with SetClock replaces it for the whole
// process (all threads) until it is set back; TScopedClock does both for a scope.

#include <chrono>
#include <ctime>
#include <functional>

namespace zrv {

using TClockTime = std::chrono::system_clock::time_point;
using TClockSource = std::function<TClockTime()>;

// The current time.
TClockTime ClockNow();
// A time broken down in the local time zone (TZ).
std::tm LocalTimeOf(TClockTime when);
// The current time broken down in the local time zone.
inline std::tm LocalNowTm() { return LocalTimeOf(ClockNow()); }

// Replaces the clock; an empty source puts the system clock back. Returns the source that was
// in place (empty for the system clock).
TClockSource SetClock(TClockSource source);

// A clock that reads `start` now and then runs on with the real time elapsed since it was made.
TClockSource RunningClockFrom(TClockTime start);
// A clock that always reads `at`.
TClockSource FixedClock(TClockTime at);
// The instant of a local calendar time (TZ).
TClockTime LocalClockTime(
    int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// Sets a clock for the life of the object and puts the previous one back.
class TScopedClock {
public:
    explicit TScopedClock(TClockSource source)
        : previous_(SetClock(std::move(source)))
    {
    }
    ~TScopedClock() { SetClock(std::move(previous_)); }
    TScopedClock(const TScopedClock&) = delete;
    TScopedClock& operator=(const TScopedClock&) = delete;

private:
    TClockSource previous_;
};

} // namespace zrv
