// zrv-schedule-runs: reads one schedule a line, as the schedule page's controls would hold it,
// and prints the run times the job runner would use.
//
// Input, blank-separated (unused fields "-"):
//   id style N weekday day ordinal hours runtime start range rangevalue generated count
//   style: days | weeks | monthday | monthweekday | hours; runtime "hh:mm"; start "yyyymmdd";
//   range: 0 no end, 1 after rangevalue runs, 2 until the date rangevalue; generated
//   "yyyy-mm-ddThh:mm:ss" (the request's generation time); count: how many runs to print at most
// Output: id followed by the run times "yyyy-mm-ddThh:mm:ss", or id followed by "ERROR" and why.
#include "lib/JobSchedule.h"
#include "lib/ScheduleRequest.h"

#include <iostream>
#include <sstream>
#include <string>

using namespace zrv;

namespace {

std::string IsoText(TRunStamp stamp)
{
    std::string text = StampText(stamp);
    text[10] = 'T';
    return text;
}

bool RunsOf(const std::string& line, std::string& out)
{
    std::istringstream in(line);
    std::string id, style, n, weekday, day, ordinal, hours, runTime, start, range, rangeValue,
        generated;
    int count = 0;
    if (!(in >> id >> style >> n >> weekday >> day >> ordinal >> hours >> runTime >> start >> range
            >> rangeValue >> generated >> count))
        return false;
    out = id;
    TCycleChoice choice;
    if (style == "days") {
        choice.style = TCycleStyle::Days;
        choice.days = n;
    } else if (style == "weeks") {
        choice.style = TCycleStyle::Weeks;
        choice.weeks = n;
        choice.weekday = std::stoi(weekday);
    } else if (style == "monthday") {
        choice.style = TCycleStyle::MonthDay;
        choice.monthsOnDay = n;
        choice.dayOfMonth = day;
    } else if (style == "monthweekday") {
        choice.style = TCycleStyle::MonthWeekday;
        choice.monthsOnWeekday = n;
        choice.ordinal = std::stoi(ordinal);
        choice.monthWeekday = std::stoi(weekday);
    } else if (style == "hours") {
        choice.style = TCycleStyle::Hours;
        choice.hours = hours;
    } else {
        return false;
    }
    std::string error;
    Variant schedule;
    if (!BuildScheduleArray(choice, schedule, error)) {
        out += " ERROR " + error;
        return true;
    }
    TRangeChoice rangeChoice;
    rangeChoice.kind = static_cast<TCycleRange>(std::stoi(range));
    rangeChoice.start = start;
    (rangeChoice.kind == TCycleRange::Times ? rangeChoice.times : rangeChoice.end) = rangeValue;
    const int hour = std::stoi(runTime.substr(0, 2));
    const int minute = std::stoi(runTime.substr(3, 2));
    TRepeatPlan plan;
    TJobSchedule jobSchedule;
    TRunStamp generatedAt = 0;
    std::string generatedText = generated;
    if (generatedText.size() > 10)
        generatedText[10] = ' ';
    if (!StampFromText(generatedText, generatedAt)) {
        out += " ERROR generation time";
        return true;
    }
    if (!ReadRepeatPlan(RepeatSettings(hour, minute, schedule, rangeChoice), plan, error)
        || !TJobSchedule::Repeating(plan, generatedAt, jobSchedule, error)) {
        out += " ERROR " + error;
        return true;
    }
    for (int i = 0; i < count; ++i) {
        const auto at = jobSchedule.RunAt(i);
        if (!at)
            break;
        out += " " + IsoText(*at);
    }
    return true;
}

} // namespace

int main()
{
    std::string line;
    int status = 0;
    while (std::getline(std::cin, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::string out;
        if (!RunsOf(line, out)) {
            std::cerr << "zrv-schedule-runs: cannot read: " << line << "\n";
            status = 2;
            continue;
        }
        std::cout << out << "\n";
    }
    return status;
}
