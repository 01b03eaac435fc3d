/*
 * Turns the company's date format into edit masks and blank texts and reads dates typed in it, all
 * as string work with no control involved. ToCompactDate is the core: it splits the text at the
 * separator, places year, month and day by the format kind and writes them as eight digits.
 * IsValidDateText and QuickPickStart build on it, and MonthOfText reads a year-first text that
 * stops at the month. BlankTextOfMask derives an empty control's text from an edit mask so that
 * IsBlankText can compare against it. The list helpers split comma lists into trimmed names
 * without case-insensitive repeats, and read required-field entries with their optional mark and
 * part.
 */
#include "forms/base/ValueChecks.h"

#include "lib/DateTexts.h"
#include "lib/StrFields.h"
#include "platform/CodePage.h"
#include "platform/components/MaskEdit.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zrv {

namespace {

    // The characters an edit mask reads as input positions: BlankTextOfMask turns each into a
    // blank and MaskLiteral escapes each.
    bool IsMaskCharacter(char c)
    {
        switch (c) {
        case '0':
        case '9':
        case '#':
        case 'L':
        case 'l':
        case 'A':
        case 'a':
        case 'C':
        case 'c':
            return true;
        default:
            return false;
        }
    }

    // Characters that steer the mask without taking a position, so they appear neither in a blank
    // text nor, unescaped, in a separator.
    bool IsMaskDirective(char c) { return c == '!' || c == '<' || c == '>' || c == ';'; }

    // The separator as literal mask characters: anything the mask would read otherwise is
    // escaped.
    std::string MaskLiteral(std::string_view text)
    {
        std::string out;
        for (char c : text) {
            // Example: a separator ";" becomes "\;", so the mask does not read it as the end of
            // its first field.
            if (IsMaskCharacter(c) || IsMaskDirective(c) || c == '\\')
                out += '\\';
            out += c;
        }
        return out;
    }

    // The year digits of the format: four, two (kind 4) or three (kind 5).
    int YearDigits(int kind) { return kind == 4 ? 2 : kind == 5 ? 3 : 4; }

    // The whole trimmed text read as an integer; -1 when it is not one.
    long PartValue(std::string_view text)
    {
        // Example: " 07 " gives 7, while "7a" gives -1 because the parse stops before the end, and
        // a number too large for long sets errno and gives -1.
        const std::string t = Trim(text);
        if (t.empty())
            return -1;
        errno = 0;
        char* end = nullptr;
        const long n = std::strtol(t.c_str(), &end, 10);
        if (errno != 0 || !end || *end != '\0')
            return -1;
        return n;
    }

    bool IsEightDigits(std::string_view text)
    {
        return text.size() == 8
            && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

} // namespace

std::string DateEditMask(const TDateFormat& format)
{
    // Example: kind 2 with "/" gives "99/99/9999;1; ", kind 4 with "-" gives "99-99-99;1; "; the
    // ";1; " ending keeps the literals in the text, which BlankTextOfMask relies on.
    const std::string year(static_cast<size_t>(YearDigits(format.kind)), '9');
    const std::string sep = MaskLiteral(format.separator);
    if (format.kind == 2 || format.kind == 3)
        return "99" + sep + "99" + sep + year + ";1; ";
    return year + sep + "99" + sep + "99" + ";1; ";
}

std::string BlankDateText(const TDateFormat& format)
{
    // The same layout as the mask, with blanks for the digits and the separator left unescaped,
    // since this is a text and not a mask.
    const std::string year(static_cast<size_t>(YearDigits(format.kind)), ' ');
    const std::string& sep = format.separator;
    if (format.kind == 2 || format.kind == 3)
        return "  " + sep + "  " + sep + year;
    return year + sep + "  " + sep + "  ";
}

std::string ToCompactDate(std::string_view text, const TDateFormat& format)
{
    std::string rest = Trim(text);
    // A text of nothing but blanks and separators counts as empty, so an untouched date field
    // passes the date check.
    if (rest.empty() || rest == Trim(BlankDateText(format)))
        return {};
    // Without a separator the parts cannot be told apart, so the text comes back unchanged.
    if (format.separator.empty())
        return std::string(text);
    long parts[3];
    for (long& part : parts) {
        std::string token;
        CutToken(rest, format.separator, token);
        // Each of the three parts must read as a number; a blank or non-numeric part sends the
        // text back unchanged.
        part = PartValue(token);
        if (part == -1)
            return std::string(text);
    }
    long year = 0, month = 0, day = 0;
    // Example: kind 3 with "07/05/2024" takes day 7, month 5, year 2024 and writes "20240507";
    // kind 4 with "13/05/07" takes year 13 + 1911 = 1924 and writes "19240507".
    switch (format.kind) {
    case 1:
        year = parts[0], month = parts[1], day = parts[2];
        break;
    case 2:
        year = parts[2], month = parts[0], day = parts[1];
        break;
    case 3:
        year = parts[2], month = parts[1], day = parts[0];
        break;
    case 4:
    case 5:
        year = parts[0] + 1911, month = parts[1], day = parts[2];
        break;
    // An unknown kind gives an empty result, the same as a blank text.
    default:
        return {};
    }
    char buf[64];
    // Month and day are padded to two digits but the year is written as it is, so "24/5/7" in kind
    // 1 makes "240507", which fails the eight-digit test below.
    std::snprintf(buf, sizeof buf, "%ld%.2ld%.2ld", year, month, day);
    // A year of fewer or more than four digits, or a month or day of three, does not make a
    // date; such a text must not pass for one.
    if (!IsEightDigits(buf))
        return std::string(text);
    return buf;
}

std::optional<std::pair<std::string, std::string>> MonthOfText(
    std::string_view text, const TDateFormat& format)
{
    // Only the year-first kinds can leave the day off the end of the text.
    if (format.separator.empty() || (format.kind != 1 && format.kind != 4 && format.kind != 5))
        return std::nullopt;
    std::string rest = Trim(text);
    std::string parts[3];
    for (std::string& part : parts)
        CutToken(rest, format.separator, part);
    const long year = PartValue(parts[0]), month = PartValue(parts[1]);
    // The third part must be blank: a text with a day is a whole date, not a month.
    if (year < 0 || month < 1 || month > 12 || !Trim(parts[2]).empty())
        return std::nullopt;
    const long fullYear = format.kind == 1 ? year : year + 1911;
    // The year must be typed with exactly the format's number of digits and make a year of four
    // digits. Example: kind 1 with "2024/05/  " gives the first day "20240501", and the last day
    // comes from DaysInMonthOf.
    if (static_cast<size_t>(Trim(parts[0]).size()) != static_cast<size_t>(YearDigits(format.kind))
        || fullYear < 1000 || fullYear > 9999)
        return std::nullopt;
    char first[16], last[16];
    std::snprintf(first, sizeof first, "%04ld%02ld01", fullYear, month);
    std::snprintf(last, sizeof last, "%04ld%02ld%02d", fullYear, month,
        DaysInMonthOf(static_cast<int>(fullYear), static_cast<int>(month)));
    return std::make_pair(std::string(first), std::string(last));
}

bool IsValidDateText(std::string_view text, const TDateFormat& format)
{
    const std::string compact = ToCompactDate(text, format);
    // A blank text passes at once; any other result, including text ToCompactDate could not read,
    // is judged by IsValidCompactDate.
    return compact.empty() || IsValidCompactDate(compact);
}

std::string QuickPickStart(std::string_view text, const TDateFormat& format, std::string_view today)
{
    const std::string compact = ToCompactDate(text, format);
    // The eight-digit test is needed because ToCompactDate hands unreadable text back unchanged;
    // an empty, unreadable or invalid date all fall back to today.
    if (IsEightDigits(compact) && IsValidCompactDate(compact))
        return compact;
    return std::string(today);
}

std::string BlankTextOfMask(std::string_view mask)
{
    // What the control's text is when nothing was typed: the literals stay when the mask keeps
    // them in the text, every input position reads as a blank.
    const TEditMaskParts parts = SplitEditMask(mask);
    // A mask that does not keep its literals in the text has an empty blank text.
    if (!parts.saveLiterals)
        return {};
    std::string out;
    const std::string& body = parts.body;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        // A backslash makes the next character a literal even when it is a mask character; a
        // backslash at the very end adds nothing.
        if (c == '\\') {
            if (i + 1 < body.size())
                out += body[++i];
        } else if (IsMaskCharacter(c)) {
            out += ' ';
        } else if (!IsMaskDirective(c)) {
            out += c;
        }
    }
    return out;
}

bool IsBlankText(std::string_view text, std::string_view mask)
{
    // Example: the mask "9999/99/99;1; " gives "    /  /  ", so after trimming the text "    /  /"
    // counts as blank.
    return Trim(text) == Trim(BlankTextOfMask(mask));
}

std::vector<std::string> NameList(std::string_view list)
{
    std::vector<std::string> names;
    std::string rest(list);
    // Example: " a, B ,,A,b" gives "a" and "B": the empty item is skipped, and "A" and "b" repeat
    // earlier names when case is ignored.
    while (!rest.empty()) {
        std::string token;
        CutToken(rest, ",", token);
        token = Trim(token);
        if (token.empty())
            continue;
        if (std::none_of(names.begin(), names.end(),
                [&token](const std::string& n) { return SameText(n, token); }))
            names.push_back(token);
    }
    return names;
}

bool ListHasName(std::string_view list, std::string_view name)
{
    const std::vector<std::string> names = NameList(list);
    // The name is trimmed for each comparison, so " edDate " finds "edDate".
    return std::any_of(names.begin(), names.end(),
        [name](const std::string& n) { return SameText(n, Trim(name)); });
}

std::vector<TRequiredEntry> ParseRequiredList(std::string_view list)
{
    std::vector<TRequiredEntry> entries;
    std::string rest(list);
    while (!rest.empty()) {
        std::string item;
        // Entries are split at commas, then each at semicolons: "edDate;N;2" gives name edDate,
        // mark N and part 2, and it is not reported.
        CutToken(rest, ",", item);
        TRequiredEntry e;
        e.name = Trim(GetField(item, ";", 1));
        // An item without a name is dropped with whatever mark and part it had.
        if (e.name.empty())
            continue;
        e.mark = Trim(GetField(item, ";", 2));
        const double part = StrToFloatOr(Trim(GetField(item, ";", 3)), 0);
        // The part must be a whole number from 0 to 3; "2.5", "-1" or "7" all become 0, which
        // stands for all three parts.
        e.part = part == std::floor(part) && part >= 0 && part <= 3 ? static_cast<int>(part) : 0;
        // NaN as the fallback tells a mark that is not a number apart from one that reads as 0, so
        // only "N" or a numeric mark clears reported.
        e.reported = !(SameText(e.mark, "N") || !std::isnan(StrToFloatOr(e.mark, NAN)));
        entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace zrv
