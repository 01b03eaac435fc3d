/*
 * Replays queued answers in place of dialogs, each kind of answer taken from its own queue in
 * first-in, first-out order. Each call first records its question in the public vectors and then
 * pops the next answer. An empty queue gives an empty result. ChooseRows turns a queued Choice
 * into row positions, by search, by code, or both.
 */
#include "ScriptedLookupAnswerer.h"

#include "LookupSearch.h"

namespace zrv {

void ScriptedLookupAnswerer::ChooseCodes(std::vector<std::string> codes)
{
    // The aggregate fills Choice in the order codes, bySearch, search.
    rows_.push_back({ std::move(codes), false, {} });
}

// A default Choice has no codes and no search, so that lookup returns no rows.
void ScriptedLookupAnswerer::ChooseNothing() { rows_.emplace_back(); }

void ScriptedLookupAnswerer::ChooseFound(std::string text)
{
    rows_.push_back({ {}, true, std::move(text) });
}

void ScriptedLookupAnswerer::AnswerDate(std::string date) { dates_.push_back(std::move(date)); }

void ScriptedLookupAnswerer::AnswerPhrase(std::string phrase)
{
    phrases_.push_back(std::move(phrase));
}

std::vector<size_t> ScriptedLookupAnswerer::ChooseRows(const LookupQuestion& question)
{
    // The question is recorded before the queue is checked, so even an unanswered question is
    // recorded.
    questions.push_back(question);
    if (rows_.empty())
        return {};
    const Choice choice = std::move(rows_.front());
    rows_.pop_front();
    std::vector<size_t> chosen;
    // Search matches come first, in row order. Code matches follow, in the order of codes.
    if (choice.bySearch) {
        const LookupSearch search(choice.search);
        for (size_t i = 0; i < question.rows.size(); ++i)
            if (search.Matches(question.rows[i]))
                chosen.push_back(i);
    }
    // A code must equal cell 0 exactly, and a row with no cells never matches a code.
    for (const std::string& code : choice.codes)
        for (size_t i = 0; i < question.rows.size(); ++i)
            if (!question.rows[i].empty() && question.rows[i][0] == code)
                chosen.push_back(i);
    // A single choice keeps only the first position. For example, found rows 2 and 5 give {2}.
    if (!question.multiple && chosen.size() > 1)
        chosen.resize(1);
    return chosen;
}

std::string ScriptedLookupAnswerer::ChooseDate(const std::string& start, bool localEra, int64_t)
{
    // The start and the era are recorded for every date question, whether or not an answer is
    // queued.
    dateStarts.push_back(start);
    dateEras.push_back(localEra);
    if (dates_.empty())
        return {};
    std::string date = std::move(dates_.front());
    dates_.pop_front();
    return date;
}

std::string ScriptedLookupAnswerer::ChoosePhrase(const std::vector<std::string>& phrases, int64_t)
{
    phraseLists.push_back(phrases);
    if (phrases_.empty())
        return {};
    std::string phrase = std::move(phrases_.front());
    phrases_.pop_front();
    return phrase;
}

} // namespace zrv
