#pragma once
// The moving-date rule of one date condition as the schedule page edits it, and its text form
// (fields joined by "\003", see lib/Schedules.h): a single date has one part, a range a begin
// part and an end part. The page loads a rule into its editors and stores the editors back
// through these structures; the component name and the day/month flag stay with the rule.

#include <string>

namespace zrv {

// One moving part: whether the date moves, the count N, the unit (0 weeks, 1 months), the
// anchor (0 plus/minus days, 1 first day, 2 last day) and the days D. Counts and days are kept
// as the editors show them.
struct TShiftPart {
    bool move = false;
    std::string count = "0";
    int unit = 0;
    int anchor = 0;
    std::string days = "0";

    bool operator==(const TShiftPart&) const = default;
};

struct TShiftRule {
    bool range = false; // field 1 "0"
    std::string name; // field 2, the condition's component
    TShiftPart begin; // the single date's part, or the range's begin
    TShiftPart end; // the range's end
    std::string granularity = "D"; // "D" a day, else a month

    bool operator==(const TShiftRule&) const = default;
};

// A new rule for a condition, with the editors' starting values.
TShiftRule NewShiftRule(const std::string& name, bool range);
// The stored text (without the index field the request appends).
std::string ShiftRuleToText(const TShiftRule& rule);
// Reads a stored text back; missing or unreadable fields keep the starting values.
TShiftRule ShiftRuleFromText(const std::string& text);
// The rule the editors show, keeping the stored rule's name, kind and granularity.
TShiftRule EditedShiftRule(
    const TShiftRule& stored, const TShiftPart& begin, const TShiftPart& end = {});

} // namespace zrv
