/*
 * Turns a compact date, or a range's two dates, into what a scheme stores for it by applying a
 * rule part through ShiftedDate. It also finds a component's rule by name. RuleOf returns a
 * pointer into the caller's vector, so that pointer is valid only while the vector is unchanged.
 */
#include "forms/options/SchemeDateStep.h"

#include "lib/Schedules.h"
#include "platform/CodePage.h"
#include "platform/RunRequest.h"

#include <charconv>

namespace zrv {

namespace {

    // Parses a trimmed integer and skips a leading '+', which from_chars itself rejects. Text that
    // does not parse, such as "" or "x5", gives 0, and from_chars stops at the first non-digit, so
    // " +3 " gives 3 and "7d" gives 7.
    int Number(const std::string& text)
    {
        const std::string t = Trim(text);
        int value = 0;
        const char* first = t.data();
        if (!t.empty() && *first == '+')
            ++first;
        std::from_chars(first, t.data() + t.size(), value);
        return value;
    }

} // namespace

std::string SchemeDate(const std::string& compact, const TShiftPart& part)
{
    if (compact.empty() || !part.move)
        return compact;
    const int count = Number(part.count);
    const int days = Number(part.days);
    // Count 0, anchor 0 and days 0 leave the date as it is, so ShiftedDate is not called; the unit
    // alone does not count.
    if (count == 0 && part.anchor == 0 && days == 0)
        return compact;
    const std::string shifted
        = ShiftedDate(compact, count, std::to_string(part.unit), std::to_string(part.anchor), days);
    // An empty answer from ShiftedDate keeps the original date rather than storing nothing.
    return shifted.empty() ? compact : shifted;
}

std::string SchemeRange(const std::string& begin, const std::string& end, const TShiftRule& rule)
{
    return SchemeDate(begin, rule.begin) + kFieldSep + SchemeDate(end, rule.end);
}

const TShiftRule* RuleOf(const std::vector<TShiftRule>& rules, const std::string& name)
{
    // With duplicate names the first matching rule wins.
    for (const TShiftRule& rule : rules)
        if (rule.name == name)
            return &rule;
    return nullptr;
}

} // namespace zrv
