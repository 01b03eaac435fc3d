/*
 * Writes timestamped alert lines to log files under the product's "Log" folder, with one file per
 * period. WriteAlertLog finds the installation root, and WriteAlertLogIn creates the folder. Each
 * call reads the local time once, so the file name and the line stamp agree. Every call opens the
 * file, appends one line and closes it.
 */
#include "lib/AlertLog.h"

#include "platform/Clock.h"
#include "platform/MachineRegistry.h"
#include "platform/SystemInfo.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>

namespace zrv {

namespace {
    const char kProductKey[] = "Software\\ZRV\\Orvane";
}

std::string ProductRootPath()
{
    // The client path is tried before the server path, and an empty value counts as absent. An
    // empty result makes WriteAlertLog fall back to the executable's folder.
    for (const char* name : { "ClientPath", "ServerPath" }) {
        auto value = MachineRegistry::ReadString(kProductKey, name);
        if (value && !value->empty())
            return *value;
    }
    return {};
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    // A separator is added unless the folder already ends in '/', so an empty folder gives
    // "/name".
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

DateParts LocalNow()
{
    const auto now = ClockNow();
    auto msec
        = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    const std::tm tm = LocalTimeOf(now);
    DateParts parts;
    parts.year = tm.tm_year + 1900;
    parts.month = tm.tm_mon + 1;
    parts.day = tm.tm_mday;
    parts.hour = tm.tm_hour;
    parts.minute = tm.tm_min;
    parts.second = tm.tm_sec;
    // The remainder keeps the sign of the count, so a clock before the epoch can give -250 here,
    // which becomes 750.
    parts.msec = static_cast<int>(msec.count() < 0 ? msec.count() + 1000 : msec.count());
    return parts;
}

std::string AlertLogFileName(std::string_view folder, std::string_view prefix,
    std::string_view period, const DateParts& when)
{
    // Period "M" gives yyyymm and "Y" gives yyyy. Any other text, the empty one included, gives
    // yyyymmdd.
    char date[16];
    if (period == "M")
        std::snprintf(date, sizeof date, "%.4d%.2d", when.year, when.month);
    else if (period == "Y")
        std::snprintf(date, sizeof date, "%.4d", when.year);
    else
        std::snprintf(date, sizeof date, "%.4d%.2d%.2d", when.year, when.month, when.day);
    std::string name = "Alert_" + std::string(prefix) + "_" + date;
    // A prefix that already names its extension keeps it.
    if (prefix.find('.') == std::string_view::npos)
        name += ".log";
    return JoinPath(folder, name);
}

std::string AlertLogLine(const DateParts& when, std::string_view text)
{
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "[%.4d/%.2d/%.2d %.2d:%.2d:%.2d:%.3d] ", when.year,
        when.month, when.day, when.hour, when.minute, when.second, when.msec);
    return stamp + std::string(text);
}

bool AppendLogLine(const std::string& file, std::string_view line)
{
    // Binary mode keeps the '\n' as written. The state is checked after close, so a failed flush
    // also returns false.
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out)
        return false;
    out << line << '\n';
    out.close();
    return !out.fail();
}

bool WriteAlertLogIn(std::string_view folder, std::string_view prefix, std::string_view text,
    std::string_view period)
{
    std::string logFolder(folder);
    if (!ForceDirectories(logFolder))
        return false;
    DateParts now = LocalNow();
    return AppendLogLine(AlertLogFileName(logFolder, prefix, period, now), AlertLogLine(now, text));
}

bool WriteAlertLog(std::string_view prefix, std::string_view text, std::string_view period)
{
    std::string root = ProductRootPath();
    if (root.empty())
        root = ExecutableFolder();
    return WriteAlertLogIn(JoinPath(root, "Log"), prefix, text, period);
}

} // namespace zrv
