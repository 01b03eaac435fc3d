/*
 * Turns a repeating job's settings into preview rows with the runner's own routines.
 * ComputeNextRuns reads the plan, builds the schedule from the confirmation time, and applies the
 * moving-date rules for each listed run's day to a fresh copy of the request's conditions.
 * NextRunsRows formats those runs with the chosen date conditions, using PreviewDateText for each
 * value, which recurses into arrays. Any failure, whether a bad plan, a rule that cannot be
 * applied or an exception, empties the runs and keeps only the error text.
 */
#include "lib/NextRunsPreview.h"

#include "lib/DateTexts.h"
#include "lib/ScheduleRequest.h"
#include "platform/RunRequest.h"

#include <exception>

namespace zrv {

namespace {

    // Searching resumes after the inserted text, so text in the replacement that matches `what` is
    // not replaced again; replacing "%1" with "10" in "共 %1 次" gives "共 10 次".
    std::string ReplaceAll(std::string text, const std::string& what, const std::string& with)
    {
        for (size_t p = text.find(what); p != std::string::npos;
             p = text.find(what, p + with.size()))
            text.replace(p, what.size(), with);
        return text;
    }

    // Takes the stamp's day through its compact "yyyymmdd" form, then formats it in the page's
    // date order and separator.
    std::string ShownDay(TRunStamp at, int order, const std::string& separator)
    {
        return DateToOrderedStr(order, separator, CompactToDate(StampCompactDay(at)));
    }

} // namespace

TNextRuns ComputeNextRuns(const TNextRunsInput& input)
{
    TNextRuns result;
    try {
        TRepeatPlan plan;
        TJobSchedule schedule;
        // ReadRepeatPlan and Repeating write their reason straight into result.error, so an early
        // return hands it on with no runs.
        if (!ReadRepeatPlan(input.settings, plan, result.error)
            || !TJobSchedule::Repeating(plan, input.now, schedule, result.error))
            return result;
        for (int i = 0; i < input.count; ++i) {
            const auto at = schedule.RunAt(i);
            // RunAt gives nothing past the range's end, so reaching here means the range ended
            // after fewer than `count` runs.
            if (!at) {
                result.ended = true;
                break;
            }
            TPreviewRun run;
            run.at = *at;
            // Each run starts from the request's own conditions rather than the previous run's, so
            // the rules always move dates from the original values.
            run.conditions = input.conditions;
            std::string error;
            if (!FirstRunConditions(
                    run.conditions, input.settings, input.ruleList, StampCompactDay(*at), error)) {
                // One failing run voids the whole preview, so earlier runs are dropped and only
                // the reason is kept.
                result.runs.clear();
                result.error = error;
                return result;
            }
            result.runs.push_back(std::move(run));
        }
        // The tenth run may be the range's last.
        if (!result.ended && !schedule.RunAt(input.count))
            result.ended = true;
    } catch (const std::exception& e) {
        // Exceptions from any routine end the same way, keeping runs empty whenever error is set.
        result.runs.clear();
        result.error = e.what();
    }
    return result;
}

std::string PreviewDateText(const Variant& value, int order, const std::string& separator)
{
    if (value.IsArray()) {
        std::vector<std::string> parts;
        for (int i = value.LowBound(); i <= value.HighBound(); ++i) {
            // A selection panel's range starts with its marker.
            if (i == value.LowBound() && TRunRequest::IsRangeValue(value))
                continue;
            parts.push_back(PreviewDateText(value[i], order, separator));
        }
        // The parts are joined with " ~ ", so a [begin, end] pair shows as "begin ~ end".
        std::string text;
        for (const auto& p : parts)
            text += (text.empty() ? "" : " ~ ") + p;
        return text;
    }
    const std::string text = value.ToString();
    // Eight characters that read as a date are shown as a day, and six that read as a date once
    // "01" is added are shown as a month. Any other text, such as an empty moved date, is shown
    // unchanged.
    if (text.size() == 8 && CompactToDate(text) != 0)
        return DateToOrderedStr(order, separator, CompactToDate(text));
    if (text.size() == 6 && CompactToDate(text + "01") != 0)
        return MonthToOrderedStr(order, separator, CompactToDate(text + "01"));
    return text;
}

std::vector<std::string> NextRunsRows(const TNextRunsInput& input, const TNextRunsTexts& texts)
{
    const TNextRuns next = ComputeNextRuns(input);
    // A count of zero or less, or a range with no run at all, also yields the single invalid row,
    // with "-" as its reason.
    if (!next.error.empty() || next.runs.empty())
        return { texts.invalid + (next.error.empty() ? std::string("-") : next.error) };
    std::vector<std::string> rows;
    for (const TPreviewRun& run : next.runs) {
        // substr(11, 5) cuts "hh:mm" out of "yyyy-mm-dd hh:mm:ss".
        std::string row = ShownDay(run.at, input.dateOrder, input.dateSeparator) + " "
            + StampText(run.at).substr(11, 5);
        std::string dates;
        for (const TPreviewDate& d : input.dates) {
            // A label whose index lies outside the run's condition array, or a run without an
            // array, is left out rather than shown empty.
            if (!run.conditions.IsArray() || d.index < run.conditions.LowBound()
                || d.index > run.conditions.HighBound())
                continue;
            dates += (dates.empty() ? "" : "; ") + d.label + ": "
                + PreviewDateText(run.conditions[d.index], input.dateOrder, input.dateSeparator);
        }
        if (!dates.empty())
            row += "  " + dates;
        rows.push_back(std::move(row));
    }
    // %1 becomes the number of runs listed, for example "3", and %2 becomes the last listed run's
    // day in the page's date order.
    if (next.ended) {
        const std::string last
            = ShownDay(next.runs.back().at, input.dateOrder, input.dateSeparator);
        rows.push_back(ReplaceAll(
            ReplaceAll(texts.ended, "%1", std::to_string(next.runs.size())), "%2", last));
    }
    return rows;
}

} // namespace zrv
