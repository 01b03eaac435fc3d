/*
 * Converts a date rule to and from its separator-joined text, and builds new or edited rules.
 * Counting fields from 1: field 1 is the kind ("0" for a range) and field 2 the name. The begin
 * part takes fields 3 to 7, a range's end part 8 to 12, and the granularity comes last at 8 or 13.
 * ShiftRuleToText and ShiftRuleFromText must keep these positions in step.
 */
#include "forms/options/ShiftRuleText.h"

#include "lib/StrFields.h"

#include <cstdlib>

namespace zrv {

namespace {

    int IndexField(const std::string& text)
    {
        // Only a single digit is read, so "12", "" or "x" give 0.
        if (text.size() != 1 || text[0] < '0' || text[0] > '9')
            return 0;
        return text[0] - '0';
    }

    std::string PartText(const TShiftPart& part)
    {
        const std::string sep = kFieldSep;
        // Five fields per part: Y/N, count, unit, anchor, days.
        return std::string(part.move ? "Y" : "N") + sep + part.count + sep
            + std::to_string(part.unit) + sep + std::to_string(part.anchor) + sep + part.days;
    }

    TShiftPart ReadPart(const std::string& text, int first)
    {
        TShiftPart part;
        // Any value other than "Y" reads as not moving.
        part.move = GetField(text, kFieldSep, first) == "Y";
        // An empty count keeps the default "0"; any other text is kept as it is, without parsing.
        if (std::string count = GetField(text, kFieldSep, first + 1); !count.empty())
            part.count = count;
        part.unit = IndexField(GetField(text, kFieldSep, first + 2));
        part.anchor = IndexField(GetField(text, kFieldSep, first + 3));
        if (std::string days = GetField(text, kFieldSep, first + 4); !days.empty())
            part.days = days;
        return part;
    }

} // namespace

TShiftRule NewShiftRule(const std::string& name, bool range)
{
    TShiftRule rule;
    rule.range = range;
    rule.name = name;
    return rule;
}

std::string ShiftRuleToText(const TShiftRule& rule)
{
    const std::string sep = kFieldSep;
    std::string text
        = std::string(rule.range ? "0" : "1") + sep + rule.name + sep + PartText(rule.begin) + sep;
    if (rule.range)
        text += PartText(rule.end) + sep;
    return text + rule.granularity;
}

TShiftRule ShiftRuleFromText(const std::string& text)
{
    TShiftRule rule;
    rule.range = GetField(text, kFieldSep, 1) == "0";
    rule.name = GetField(text, kFieldSep, 2);
    rule.begin = ReadPart(text, 3);
    if (rule.range)
        rule.end = ReadPart(text, 8);
    // A single rule has no end part, so its granularity follows the begin part directly at field
    // 8.
    rule.granularity = GetField(text, kFieldSep, rule.range ? 13 : 8);
    return rule;
}

TShiftRule EditedShiftRule(const TShiftRule& stored, const TShiftPart& begin, const TShiftPart& end)
{
    TShiftRule rule = stored;
    rule.begin = begin;
    // A single rule's end is reset to the default, so two single rules compare equal whatever end
    // was passed.
    rule.end = stored.range ? end : TShiftPart {};
    return rule;
}

} // namespace zrv
