#pragma once
// The small rules of the schedule page's fields: the corrections made when a field is left, the
// keys the hour field accepts, which of the window's date fields are report conditions, and the
// check of the cycle's end date against its start.

#include "platform/components/Keys.h"

#include <string>
#include <string_view>
#include <vector>

namespace zrv {

// The trimmed text read as an integer; a text that is not a whole number counts as 0.
int FieldNumber(std::string_view text);
// A count of days, weeks, months or repetitions: 0 (or nothing readable) becomes "1".
std::string CorrectedCount(std::string_view text);
// A day of the month: 0 becomes "1", 32 or more "31".
std::string CorrectedDayOfMonth(std::string_view text);
// A signed count or time part: nothing readable becomes "0".
std::string CorrectedNumber(std::string_view text);
// The hour interval: a text that is no number, or is 0, becomes "1".
std::string CorrectedHours(std::string_view text);
// Whether the hour interval field, holding `text`, accepts the key: digits, backspace, and one
// "." after at least one character.
bool HourKeyAccepted(std::string_view text, TKeyChar key);

// The framework's own date fields, which are no report conditions.
bool IsFrameworkDateField(std::string_view name);
// The report's date conditions among the window's date fields, in their order.
std::vector<std::string> ConditionDateFields(std::string_view dateFields);

// Whether an end date comes before the start date, both "yyyymmdd" (an empty or unreadable date
// is never earlier).
bool EndBeforeStart(std::string_view startCompact, std::string_view endCompact);

} // namespace zrv
