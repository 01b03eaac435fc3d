/*
 * Builds the Variant arrays of a run request's repeat part from the page's plain choices.
 * BuildScheduleArray gives [kind, parameters], RepeatSettings wraps it with the run time and
 * range, and ShiftRuleList appends to each rule the position of its condition. The two condition
 * routines pack conditions, settings and rule list into a 1-based rule set and pass it to the
 * date-moving routines of Schedules. Only the hourly style and the condition routines can fail;
 * they report the reason in `error` and leave their output untouched.
 */
#include "lib/ScheduleRequest.h"

#include "lib/Schedules.h"
#include "lib/StrFields.h"

#include <cmath>
#include <cstdio>

namespace zrv {

bool BuildScheduleArray(const TCycleChoice& choice, Variant& schedule, std::string& error)
{
    // The array is 0-based: element 0 holds the kind and element 1 the parameters.
    Variant result = Variant::Array(0, 1);
    switch (choice.style) {
    case TCycleStyle::Days:
        result[0] = Variant(static_cast<int>(skDays));
        // Counts and days are passed on as the typed text, while combo-box choices go in as
        // integer indexes.
        result[1] = Variant(choice.days);
        break;
    case TCycleStyle::Weeks:
        result[0] = Variant(static_cast<int>(skWeeks));
        result[1] = Variant::ArrayOf({ Variant(choice.weeks), Variant(choice.weekday) });
        break;
    case TCycleStyle::MonthDay:
        result[0] = Variant(static_cast<int>(skMonths));
        // A leading 0 marks the on-a-day month form and a leading 1 the on-a-weekday form;
        // FirstScheduleDate chooses between them on this element.
        result[1] = Variant::ArrayOf(
            { Variant(0), Variant(choice.monthsOnDay), Variant(choice.dayOfMonth) });
        break;
    case TCycleStyle::MonthWeekday:
        result[0] = Variant(static_cast<int>(skMonths));
        result[1] = Variant::ArrayOf({ Variant(1), Variant(choice.monthsOnWeekday),
            Variant(choice.ordinal), Variant(choice.monthWeekday) });
        break;
    case TCycleStyle::Hours: {
        // NAN as the fallback makes unreadable text fail the isfinite test, as infinities do.
        // Fractions such as 1.5 pass and are stored as a number, not as the typed text.
        const double hours = StrToFloatOr(choice.hours, NAN);
        if (!std::isfinite(hours) || hours <= 0) {
            error = "每隔小时数无法读取：" + choice.hours;
            return false;
        }
        result[0] = Variant(static_cast<int>(skHours));
        result[1] = Variant(hours);
        break;
    }
    }
    schedule = result;
    return true;
}

std::string RunTimeText(int hour, int minute)
{
    char text[16];
    // %.2d pads each part to two digits, so hour 8 and minute 5 give "08:05".
    std::snprintf(text, sizeof text, "%.2d:%.2d", hour, minute);
    return text;
}

Variant RepeatSettings(int hour, int minute, const Variant& schedule, const TRangeChoice& range)
{
    Variant span;
    switch (range.kind) {
    case TCycleRange::Endless:
        // Start, count and end are stored as the texts the page holds, and the middle element is
        // the range kind as 0, 1 or 2.
        span = Variant::ArrayOf({ Variant(range.start), Variant(0) });
        break;
    case TCycleRange::Times:
        span = Variant::ArrayOf({ Variant(range.start), Variant(1), Variant(range.times) });
        break;
    case TCycleRange::Until:
        span = Variant::ArrayOf({ Variant(range.start), Variant(2), Variant(range.end) });
        break;
    }
    return Variant::ArrayOf({ Variant("Y"), Variant(RunTimeText(hour, minute)), schedule, span });
}

Variant ShiftRuleList(const std::vector<std::string>& rules, const Variant& labels)
{
    const int count = static_cast<int>(rules.size());
    // Array(0, count) has count + 1 slots: slot 0 holds the count and the rules fill slots 1 to
    // count, the layout WalkDateRules reads.
    Variant list = Variant::Array(0, count);
    list[0] = Variant(count);
    // Only a one-dimensional labels array is searched; otherwise every rule is stored without an
    // index.
    const bool searchable = labels.IsArray() && labels.DimCount() == 1;
    for (int i = 1; i <= count; ++i) {
        const std::string& rule = rules[static_cast<size_t>(i - 1)];
        const std::string name = GetField(rule, kFieldSep, 2);
        std::string text = rule;
        for (int p = searchable ? labels.LowBound() : 0; searchable && p <= labels.HighBound();
             ++p) {
            const Variant& pair = labels[p];
            // Entries that are not pairs, or whose second element is an array, are skipped. The
            // first pair whose second element's text equals the rule's second field wins.
            if (!pair.IsArray() || pair.Count() < 2 || pair[pair.LowBound() + 1].IsArray())
                continue;
            if (pair[pair.LowBound() + 1].ToString() == name) {
                // The appended index is labels' own subscript p, so it counts from labels' lower
                // bound.
                text += kFieldSep + std::to_string(p);
                break;
            }
        }
        list[i] = Variant(text);
    }
    return list;
}

namespace {

    Variant RuleSet(const Variant& conditions, const Variant& settings, const Variant& ruleList)
    {
        // WalkDateRules reads the conditions from slot 1 and the rules from slot 3; the settings
        // ride along in slot 2.
        Variant ruleSet = Variant::Array(1, 3);
        ruleSet[1] = conditions;
        ruleSet[2] = settings;
        ruleSet[3] = ruleList;
        return ruleSet;
    }

} // namespace

bool HourlyConditions(
    Variant& conditions, const Variant& settings, const Variant& ruleList, std::string& error)
{
    Variant emptied = EmptyMovedDateConditions(RuleSet(conditions, settings, ruleList));
    // The date-moving routines report failure by returning an empty text instead of an array,
    // which is why only the result's shape is checked.
    if (!emptied.IsArray()) {
        error = "无法读取变动日期规则";
        return false;
    }
    conditions = std::move(emptied);
    return true;
}

bool FirstRunConditions(Variant& conditions, const Variant& settings, const Variant& ruleList,
    const std::string& runDate, std::string& error)
{
    // runDate must be a compact "yyyymmdd"; ShiftDateConditions rejects anything CompactToDate
    // cannot read.
    Variant moved = ShiftDateConditions(RuleSet(conditions, settings, ruleList), runDate);
    if (!moved.IsArray()) {
        error = "无法计算首次运行 " + runDate + " 的日期条件";
        return false;
    }
    conditions = std::move(moved);
    return true;
}

} // namespace zrv
