/*
 * Text rules for the schedule page's fields that touch no control. Each correction reads a field
 * with FieldNumber and returns either a default or the text unchanged, so an accepted entry keeps
 * its own spelling.
 */
#include "forms/options/ScheduleInputs.h"

#include "forms/base/ValueChecks.h"
#include "lib/DateTexts.h"
#include "lib/StrFields.h"
#include "platform/CodePage.h"

#include <cmath>
#include <limits>

namespace zrv {

int FieldNumber(std::string_view text)
{
    const std::string t = Trim(std::string(text));
    size_t i = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // At most nine digits after an optional sign, so stoi cannot overflow an int; "", "-" or "+"
    // alone gives 0, and so does "12a".
    if (i == t.size() || t.size() - i > 9)
        return 0;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9')
            return 0;
    return std::stoi(t);
}

std::string CorrectedCount(std::string_view text)
{
    return FieldNumber(text) == 0 ? "1" : std::string(text);
}

std::string CorrectedDayOfMonth(std::string_view text)
{
    const int day = FieldNumber(text);
    if (day == 0)
        return "1";
    // Only values from 32 up are clamped: "45" becomes "31".
    if (day >= 32)
        return "31";
    return std::string(text);
}

std::string CorrectedNumber(std::string_view text)
{
    return FieldNumber(text) == 0 ? "0" : std::string(text);
}

std::string CorrectedHours(std::string_view text)
{
    const double hours = StrToFloatOr(text, std::numeric_limits<double>::quiet_NaN());
    // The NaN fallback makes unreadable text fail isfinite just as 0 fails its test; "0.5" is
    // kept.
    return !std::isfinite(hours) || hours == 0 ? "1" : std::string(text);
}

bool HourKeyAccepted(std::string_view text, TKeyChar key)
{
    // Key 8 is backspace.
    if ((key >= u'0' && key <= u'9') || key == 8)
        return true;
    // A point needs at least one character before it and may appear only once, so ".5" cannot be
    // typed but "0.5" can.
    if (key == u'.')
        return !text.empty() && text.find('.') == std::string_view::npos;
    return false;
}

bool IsFrameworkDateField(std::string_view name)
{
    for (const char* own : { "edDate", "meStartDate", "meEndDate", "edPrintDate" })
        if (SameText(std::string(name), own))
            return true;
    return false;
}

std::vector<std::string> ConditionDateFields(std::string_view dateFields)
{
    std::vector<std::string> names;
    for (const std::string& name : NameList(dateFields))
        if (!IsFrameworkDateField(name))
            names.push_back(name);
    return names;
}

bool EndBeforeStart(std::string_view startCompact, std::string_view endCompact)
{
    if (CompactToDate(startCompact) == 0 || CompactToDate(endCompact) == 0)
        return false;
    // With both dates readable, plain string order of "yyyymmdd" texts is date order.
    return endCompact < startCompact;
}

} // namespace zrv
