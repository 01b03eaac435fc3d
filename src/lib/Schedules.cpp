/*
 * Computes schedule dates on compact "yyyymmdd" texts. FirstScheduleDate finds a repeating job's
 * first run date from its start date and ScheduleArray. ShiftDateConditions moves the date
 * conditions of a rule set for a run date, and EmptyMovedDateConditions blanks those same dates.
 * Both walk the rules through WalkDateRules, which copies the condition array and writes each new
 * date at the position named by the rule's index field. Failures inside are raised as
 * UnreadableRule or VariantError and come out as an empty text instead of an array, while
 * ShiftedDate and WeekEdgeDate move a single date by months or weeks.
 */
#include "lib/Schedules.h"

#include "lib/DateTexts.h"
#include "lib/StrFields.h"

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace zrv {

namespace {

    // Raised inside ShiftDateConditions for anything that cannot be read; turned into its empty
    // result there.
    struct UnreadableRule : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    const Variant& Element(const Variant& array, int offset)
    {
        // Counting from the lower bound lets 0-based and 1-based arrays be read alike.
        return array[array.LowBound() + offset];
    }

    std::string FirstOfMonth(double date) { return MonthToCompact(date) + "01"; }

    std::string LastOfMonth(double date)
    {
        // The day is rebuilt from the date's year and month with that month's day count, so a
        // February date in a leap year gives day 29.
        DateParts d = DecodeDate(date);
        char buf[16];
        std::snprintf(
            buf, sizeof buf, "%.4d%.2d%.2d", d.year, d.month, DaysInMonthOf(d.year, d.month));
        return buf;
    }

    std::string WeeklyFirst(double start, const Variant& params)
    {
        int n = Element(params, 0).ToInt();
        int weekday = Element(params, 1).ToInt();
        if (n < 1 || weekday < 0 || weekday > 6)
            return {};
        // weekday + 1 puts the 0-based weekday on DayOfWeek's scale. For a start on week day 4 and
        // a target of 2, the target is smaller, so with N = 1 the date moves 7 days and then back
        // 2, landing 5 days after the start. A target not before the start's day moves N-1 weeks,
        // so N = 1 stays in the start's week.
        int target = weekday + 1;
        int moveDays = target < DayOfWeek(start) ? n * 7 : (n - 1) * 7;
        double moved = start + moveDays;
        return DateToCompact(moved + (target - DayOfWeek(moved)));
    }

    std::string MonthlyOnDay(std::string_view start, double startDate, const Variant& params)
    {
        int n = Element(params, 1).ToInt();
        int day = Element(params, 2).ToInt();
        if (n < 1)
            return {};
        // A day on or after the start's day still falls in the start month's period, so only N-1
        // months are added. With N = 1 and a start on the 20th, day 25 stays in the start month
        // while day 15 moves one month on.
        int months = day >= DecodeDate(startDate).day ? n - 1 : n;
        std::string moved = AddPeriod(Variant(std::string(start)), "M", months);
        if (moved.empty())
            return {};
        char dd[16];
        std::snprintf(dd, sizeof dd, "%.2d", day);
        // The first six characters of the moved date give its year and month, and the requested
        // day replaces its own.
        std::string result = moved.substr(0, 6) + dd;
        // A day the month does not have (31 in April, 30 in February) means its last day.
        if (result.size() != 8 || !IsValidCompactDate(result))
            result = LastOfMonth(CompactToDate(moved));
        return result;
    }

    std::string MonthlyOnWeekday(std::string_view start, const Variant& params)
    {
        int n = Element(params, 1).ToInt();
        int ordinal = Element(params, 2).ToInt();
        int weekday = Element(params, 3).ToInt();
        if (n < 1 || ordinal < 0 || ordinal > 4 || weekday < 0 || weekday > 6)
            return {};
        int target = weekday + 1;
        std::string result;
        // The month N-1 ahead unless its day falls before the start; then the month N ahead,
        // whose days all lie after the start.
        for (int p = n - 1;; p = n) {
            std::string moved = AddPeriod(Variant(std::string(start)), "M", p);
            if (moved.empty())
                return {};
            double first = CompactToDate(moved.substr(0, 6) + "01");
            // c is the offset from the 1st to the month's first target weekday; when negative,
            // that weekday first comes c + 7 days after the 1st.
            int c = target - DayOfWeek(first);
            double date;
            if (ordinal == 4) {
                double last = CompactToDate(LastOfMonth(first));
                int x = DayOfWeek(last) - target;
                // The last target weekday is found by going back from the month's last day. With
                // the last day on week day 2 and a target of 5, x is -3, so the date is the last
                // day minus 4.
                date = x >= 0 ? last - x : last - (x + 7);
            } else {
                // With the 1st on week day 5 and a target of 3, c is -2, so the first such day is
                // the 6th and the third (ordinal 2) is the 20th.
                date = c >= 0 ? first + c + 7 * ordinal : first + c + 7 * (ordinal + 1);
            }
            result = DateToCompact(date);
            // Two "yyyymmdd" texts compare in date order, and the pass with p == n always ends the
            // loop.
            if (result >= start || p == n)
                break;
        }
        return result;
    }

    // A whole-text integer of a rule field (optional sign, decimal digits).
    int ReadCount(const std::string& field)
    {
        // A lone sign is not stripped, so "-" fails the digit check, and an empty field raises at
        // once. More than nine digits are refused so that stoi stays within an int; "+12" reads as
        // 12.
        size_t i = field.size() > 1 && (field[0] == '-' || field[0] == '+') ? 1 : 0;
        if (i == field.size() || field.size() - i > 9)
            throw UnreadableRule("not a number: " + field);
        for (size_t k = i; k < field.size(); ++k) {
            if (field[k] < '0' || field[k] > '9')
                throw UnreadableRule("not a number: " + field);
        }
        return std::stoi(field);
    }

    // One date of a rule: the reference itself when count, anchor and days are all "0", else
    // the reference moved by them.
    std::string MoveOne(const std::string& reference, const std::string& rule, int firstField)
    {
        // The four fields from firstField are the count, the unit, the anchor and the day offset,
        // in that order.
        std::string count = GetField(rule, kFieldSep, firstField);
        std::string unit = GetField(rule, kFieldSep, firstField + 1);
        std::string anchor = GetField(rule, kFieldSep, firstField + 2);
        std::string days = GetField(rule, kFieldSep, firstField + 3);
        if (count == "0" && anchor == "0" && days == "0")
            return reference;
        // A non-numeric count or day offset raises, as does an empty result from ShiftedDate, so
        // one bad rule voids the whole walk.
        std::string moved = ShiftedDate(reference, ReadCount(count), unit, anchor, ReadCount(days));
        if (moved.empty())
            throw UnreadableRule("cannot move " + reference + " by " + rule);
        return moved;
    }

} // namespace

std::string FirstScheduleDate(std::string_view start, const Variant& schedule)
{
    double startDate = CompactToDate(start);
    // A start that CompactToDate cannot read gives an empty result for every kind.
    if (startDate == 0)
        return {};
    try {
        const Variant& params = Element(schedule, 1);
        switch (Element(schedule, 0).ToInt()) {
        case skDays:
            // A day cycle's first run is the start date itself.
            return std::string(start);
        case skWeeks:
            return WeeklyFirst(startDate, params);
        case skMonths:
            return Element(params, 0).ToInt() == 0 ? MonthlyOnDay(start, startDate, params)
                                                   : MonthlyOnWeekday(start, params);
        default:
            // Any kind without a case here gives an empty result.
            return {};
        }
    } catch (const VariantError&) {
        return {}; // a schedule that is not shaped as stored
    }
}

namespace {

    // Walks the rules of `ruleSet` over a copy of its condition array and gives each date a rule
    // moves the text `moved(rule, byDay, firstField)` returns. Raises UnreadableRule.
    Variant WalkDateRules(const Variant& ruleSet,
        const std::function<std::string(const std::string&, bool, int)>& moved)
    {
        // ruleSet[1] is copied, so the caller's conditions stay unchanged. rules[0] holds the rule
        // count in the layout ShiftRuleList writes.
        Variant conditions = ruleSet[1];
        const Variant& rules = ruleSet[3];
        int count = rules[0].ToInt();
        for (int i = 1; i <= count; ++i) {
            std::string rule = rules[i].ToString();
            // A first field of "0" marks a range rule, whose fields run longer: its by-day flag is
            // field 13 and its index field 14, against 8 and 9 for a single date.
            bool range = GetField(rule, kFieldSep, 1) == "0";
            bool byDay = GetField(rule, kFieldSep, range ? 13 : 8) == "D";
            // A rule whose condition is not in the request has no index and moves nothing.
            const std::string indexField = GetField(rule, kFieldSep, range ? 14 : 9);
            if (indexField.empty())
                continue;
            // The index must be whole digits with an optional sign; anything else raises
            // UnreadableRule.
            int index = ReadCount(indexField);
            if (!range) {
                // A third field of "Y" turns on moving the date from fields 4 to 7; a single date
                // without it is left as it stands.
                if (GetField(rule, kFieldSep, 3) == "Y")
                    conditions[index] = Variant(moved(rule, byDay, 4));
                continue;
            }
            Variant& pair = conditions[index];
            if (!pair.IsArray())
                throw UnreadableRule("range condition is not a pair");
            // A selection panel's range is [code 4, begin, end]: the marker stays in front.
            int begin = pair.LowBound();
            if (pair.Count() == 3 && pair[begin].IsText() && pair[begin].ToString() == kRowSep)
                ++begin;
            // After any marker the pair must still hold both a begin and an end slot, otherwise
            // the rule raises.
            if (begin + 1 > pair.HighBound())
                throw UnreadableRule("range condition has no end");
            if (GetField(rule, kFieldSep, 3) == "Y")
                pair[begin] = Variant(moved(rule, byDay, 4));
            // For a range, an eighth field of "Y" moves the end date independently, using fields 9
            // to 12.
            if (GetField(rule, kFieldSep, 8) == "Y")
                pair[begin + 1] = Variant(moved(rule, byDay, 9));
        }
        return conditions;
    }

} // namespace

Variant ShiftDateConditions(const Variant& ruleSet, std::string_view runDate)
{
    try {
        std::string day(runDate);
        // The run date must read as a date; its first six characters then give the month used by
        // rules that are not by day.
        if (CompactToDate(day) == 0)
            throw UnreadableRule("not a run date: " + day);
        std::string month = day.substr(0, 6);
        return WalkDateRules(ruleSet, [&](const std::string& rule, bool byDay, int first) {
            // A by-day rule moves from the run's "yyyymmdd" and any other rule from its "yyyymm",
            // which ShiftedDate treats as a month reference.
            return MoveOne(byDay ? day : month, rule, first);
        });
    } catch (const UnreadableRule&) {
        // Both kinds of failure give an empty text, so callers test the result with IsArray.
        return Variant(std::string());
    } catch (const VariantError&) {
        return Variant(std::string()); // a rule set or condition not shaped as stored
    }
}

Variant EmptyMovedDateConditions(const Variant& ruleSet)
{
    try {
        // The same walk writes an empty text into every slot a rule would move, so the rules are
        // still checked without any run date.
        return WalkDateRules(ruleSet, [](const std::string&, bool, int) { return std::string(); });
    } catch (const UnreadableRule&) {
        return Variant(std::string());
    } catch (const VariantError&) {
        return Variant(std::string()); // a rule set or condition not shaped as stored
    }
}

std::string ShiftedDate(
    std::string_view reference, int n, std::string_view unit, std::string_view anchor, int days)
{
    if (reference.size() < 7) {
        // A reference shorter than seven characters is taken as "yyyymm": it moves n months
        // through its first day and comes back as "yyyymm", ignoring unit, anchor and days.
        std::string moved = AddPeriod(Variant(std::string(reference) + "01"), "M", n);
        return moved.substr(0, 6);
    }
    double ref = CompactToDate(reference);
    if (ref == 0)
        return {};
    // Unit "1" moves by n months. Anchor "0" then adds the day offset, "1" takes the month's first
    // day and "2" its last, and any other anchor gives an empty result.
    if (unit == "1") {
        std::string moved = AddPeriod(Variant(std::string(reference)), "M", n);
        double m = CompactToDate(moved);
        if (m == 0)
            return {};
        if (anchor == "0")
            return DateToCompact(m + days);
        if (anchor == "1")
            return FirstOfMonth(m);
        if (anchor == "2")
            return LastOfMonth(m);
        return {};
    }
    if (unit == "0") {
        if (anchor != "0")
            return WeekEdgeDate(reference, n, anchor);
        // Unit "0" moves by n weeks plus the day offset, so n = -1 with days = 2 lands 5 days
        // before the reference. Any other unit gives an empty result.
        return DateToCompact(ref + 7.0 * n + days);
    }
    return {};
}

std::string WeekEdgeDate(std::string_view reference, int n, std::string_view anchor)
{
    double ref = CompactToDate(reference);
    if (ref == 0)
        return {};
    double x = ref + 7.0 * n;
    // After moving n weeks, anchor "1" takes that week's day 1 and any other anchor its day 7 on
    // DayOfWeek's scale, so an x on week day 4 gives x - 3 or x + 3.
    return DateToCompact(anchor == "1" ? x + 1 - DayOfWeek(x) : x + 7 - DayOfWeek(x));
}

} // namespace zrv
