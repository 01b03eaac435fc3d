#pragma once
// What every test program is pinned to before main, however it is started (ctest, by hand, a
// debugger): a simplified-Chinese workstation (system code page 936), offscreen, in the time
// zone of Beijing, on a fixed day, with a home folder, a machine registry and a working folder
// of its own in a temporary folder that goes away when the program ends. Nothing of the
// machine the tests run on (its /etc registry, the user's home and data, a language file
// lying in the folder the program was started from, the day it is) reaches a test.

#include "platform/Clock.h"

#include <string>

namespace zrv::test {

// The day and time every test program starts at (the clock then runs on): a Friday morning.
inline constexpr int kPinnedYear = 2024, kPinnedMonth = 3, kPinnedDay = 15, kPinnedHour = 10;
inline TClockTime PinnedStart()
{
    return LocalClockTime(kPinnedYear, kPinnedMonth, kPinnedDay, kPinnedHour);
}

// The program's own temporary folder, and what lies in it (paths end without "/").
const std::string& TestRootFolder();
const std::string& TestHomeFolder(); // HOME
const std::string& TestWorkingFolder(); // the working folder, empty: no language files
const std::string& TestRegistryFile(); // ZRV_REGISTRY_FILE, an empty registry

} // namespace zrv::test
