#pragma once
// What a notification about an ended run says, written for the person who receives it: the
// report's title, when the run ran, whether it finished and, when not, why in words, the
// conditions as labels and values (dates in the company's date order, a range as "V0001 至
// V0009", conditions that restrict nothing left out) and the outputs as links. The same text
// serves the mail (plain and HTML), the message and, cut short, the short message.

#include "JobRunner.h"

#include <string>
#include <utility>
#include <vector>

namespace zrv {

// What the notification needs beyond the run.
struct TNotificationFacts {
    std::string title; // the report's title; empty: the program code stands for it
    int dateOrder = 1; // the company's date order code (lib/DateTexts.h) and separator
    std::string dateSeparator = "/";
};

// The facts for a report of a company from the company database (the program table and the
// system settings). What cannot be read keeps its default; nothing raises.
TNotificationFacts ReadNotificationFacts(
    const std::string& databasePath, const std::string& programme, const std::string& company);

class TNotificationText {
public:
    TNotificationText(const TRunReport& report, TNotificationFacts facts);

    std::string Subject() const;
    // The text of a mail and of a message: lines ended by "\n".
    std::string Plain() const;
    // The same as an HTML document, every text escaped.
    std::string Html() const;
    // A short message: the subject, a failure's reason and the first output, at most
    // `maxCharacters` characters.
    std::string Short(size_t maxCharacters = 140) const;

    // The parts, as the texts above show them.
    std::string Title() const;
    std::string RunTime() const;
    std::string Reason() const; // empty for a finished run
    std::vector<std::pair<std::string, std::string>> Conditions() const;
    std::vector<std::string> Links() const; // file:// addresses, one per output file
    // The outputs as the run recorded them (paths separated by ";").
    const std::string& Output() const { return report_.run.output; }

private:
    // [label, value] lines of the run's facts, in the order shown.
    std::vector<std::pair<std::string, std::string>> Facts() const;
    std::string Stamp(const std::string& text) const;
    std::vector<std::string> Outputs() const; // the output files' paths
    std::string Closing() const;

    const TRunReport& report_;
    TNotificationFacts facts_;
};

} // namespace zrv
