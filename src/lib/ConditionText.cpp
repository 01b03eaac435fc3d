/*
 * Turns condition values, held as variants, into readable text. Condition sorts a value by its
 * shape and hands the parts to Plain, Bound, Row and Listing. Plain gives dates, flags and
 * unassigned values their words. Every fixed word goes through Text, so the caller's text function
 * can replace the built-in Chinese fallback. ReadableConditions reads each value beside its label
 * with one shared reader.
 */
#include "lib/ConditionText.h"

#include "lib/DateTexts.h"
#include "platform/CodePage.h"
#include "platform/RunRequest.h"

#include <cmath>
#include <cstdio>

namespace zrv {

namespace {

    bool IsCompactDateText(const Variant& v)
    {
        return v.IsText() && v.ToString().size() == 8 && CompactToDate(v.ToString()) != 0;
    }

    bool IsEmptyText(const Variant& v) { return v.IsText() && v.ToString().empty(); }

} // namespace

std::string TConditionReader::Text(const char* key, const char* fallback) const
{
    return o_.text ? o_.text(key, fallback) : std::string(fallback);
}

std::string TConditionReader::YesNo(bool v) const
{
    return v ? Text("sYes", "是") : Text("sNo", "否");
}

std::string TConditionReader::Date(double days, bool withTime) const
{
    // Zero is treated as no date, so an unset date field reads as empty rather than as day 0.
    if (!std::isfinite(days) || days == 0)
        return {};
    // The whole days give the date part and the fraction gives the time, e.g. 1.75 days reads as
    // day 1 at 18:00:00.
    std::string s = DateToOrderedStr(o_.dateOrder, o_.dateSeparator, std::floor(days));
    if (withTime) {
        const DateParts p = DecodeDate(days);
        char buf[16];
        std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", p.hour, p.minute, p.second);
        s += buf;
    }
    return s;
}

std::string TConditionReader::CompactDate(const std::string& compact) const
{
    const double d = CompactToDate(compact);
    return d != 0 ? Date(d, false) : compact;
}

std::string TConditionReader::Plain(const Variant& v, const std::string& name) const
{
    // A variant that is empty and one that is null both count as unassigned.
    if (v.IsEmpty() || v.IsNull())
        return o_.brief ? std::string() : Text("sUnassigned", "(未指定)");
    if (v.Type() == varBoolean)
        return YesNo(v.ToBool());
    if (v.Type() == varDate)
        return Date(v.AsDate(), true);
    if (v.Type() == varDispatch)
        return "(object)";
    const std::string s = v.ToString();
    if (v.IsText()) {
        // Only text values of the named fields are converted. A date field holding a number, or a
        // flag field holding "y", reads as its plain text.
        if (o_.dateFields.count(name) && s.size() == 8)
            return CompactDate(s);
        if (o_.flagFields.count(name) && (s == "Y" || s == "N"))
            return YesNo(s == "Y");
    }
    return s;
}

// A row of a list: columns (separated by code 1) side by side.
std::string TConditionReader::Row(const Variant& v, const std::string& name) const
{
    std::string s = Plain(v, name);
    // Example: a row "a" code-1 "b" reads "a b".
    for (char& c : s)
        if (c == '\001')
            c = ' ';
    return s;
}

std::string TConditionReader::Bound(const Variant& v, const std::string& name, bool asDate) const
{
    if (IsEmptyText(v))
        return {};
    return asDate ? CompactDate(v.ToString()) : Plain(v, name);
}

std::string TConditionReader::Condition(const Variant& v, const std::string& name) const
{
    // Shapes are tried in this order: not an array; not one-dimensional or empty; range; list;
    // choice; printing option. Anything else goes to Listing.
    if (!v.IsArray())
        return Plain(v, name);
    if (v.DimCount() != 1 || v.Count() == 0)
        return Listing(v, name);
    const int low = v.LowBound();
    const Variant& first = v[low];
    if (first.IsText() && first.ToString() == kRowSep && v.Count() == 3) {
        const Variant& b = v[low + 1];
        const Variant& e = v[low + 2];
        // Dates are read by shape only when the option asks for it and both bounds are empty or
        // compact dates. Otherwise the bounds go through Plain, where a date field's 8-character
        // text still becomes a date.
        const bool asDate = o_.datesByShape && (IsEmptyText(b) || IsCompactDateText(b))
            && (IsEmptyText(e) || IsCompactDateText(e));
        const std::string begin = Bound(b, name, asDate);
        const std::string end = Bound(e, name, asDate);
        // Example: bounds 5 and "" read "5 ~ (不限)" with the fallback texts, or "5 至 (不限)" when
        // brief. Two empty bounds read "(全部)", or nothing when brief.
        if (begin.empty() && end.empty())
            return o_.brief ? std::string() : Text("sAll", "(全部)");
        const std::string open = Text("sOpen", "(不限)");
        const std::string to = o_.brief ? " " + Text("sTo", "至") + " " : std::string(" ~ ");
        return (begin.empty() ? open : begin) + to + (end.empty() ? open : end);
    }
    if (first.IsText() && first.ToString() == kListMark) {
        if (v.Count() == 1)
            return o_.brief ? std::string() : Text("sNone", "(无)");
        std::string s;
        for (int i = low + 1; i <= v.HighBound(); ++i)
            s += (i > low + 1 ? ", " : "") + Row(v[i], name);
        return s;
    }
    // A choice: [item index + 1, item text].
    if (v.Count() == 2 && v[low].IsOrdinal() && v[low].Type() != varBoolean
        && v[low + 1].IsText()) {
        // Example: [3, "Red"] reads "Red (3)", or "Red" when brief. A boolean first element is
        // excluded, so [true, "x"] is not taken for a choice.
        if (o_.brief)
            return v[low + 1].ToString();
        return v[low + 1].ToString() + " (" + std::to_string(v[low].ToInt64()) + ")";
    }
    // A printing option: [caption, checked, values...].
    if (v.Count() >= 2 && first.IsText() && v[low + 1].Type() == varBoolean) {
        if (o_.brief) {
            // The texts filled in, and the caption when the option is on.
            std::string s;
            // Example: ["Copies", true, "2", " "] gives "2，Copies". The blank part is dropped
            // after trimming, and the caption follows a full-width comma.
            for (int i = low + 2; i <= v.HighBound(); ++i)
                if (const std::string part = Trim(Plain(v[i], name)); !part.empty())
                    s += (s.empty() ? "" : " / ") + part;
            if (v[low + 1].ToBool())
                s += (s.empty() ? "" : "，") + first.ToString();
            return s;
        }
        // The full reading lists every value, blank ones included, e.g. ["Copies", false, "2"]
        // reads "Copies 否; 2".
        std::string s = first.ToString() + " " + YesNo(v[low + 1].ToBool());
        for (int i = low + 2; i <= v.HighBound(); ++i)
            s += "; " + Plain(v[i], name);
        return s;
    }
    return Listing(v, name);
}

std::string TConditionReader::Listing(const Variant& v, const std::string& name) const
{
    if (!v.IsArray())
        return Plain(v, name);
    // Nested arrays are bracketed recursively, so [1, [2, 3]] reads "[1, [2, 3]]".
    std::string s = "[";
    const std::vector<Variant>& items = v.Items();
    for (size_t i = 0; i < items.size(); ++i)
        s += (i ? ", " : "") + Listing(items[i], name);
    return s + "]";
}

std::string ReadableCondition(
    const Variant& value, const std::string& name, const TReadableOptions& options)
{
    return TConditionReader(options).Condition(value, name);
}

std::vector<std::pair<std::string, std::string>> ReadableConditions(
    const Variant& labels, const Variant& values, const TReadableOptions& options)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!values.IsArray() || values.DimCount() != 1)
        return pairs;
    const TConditionReader reader(options);
    // Labels are matched to values by the same index, not by position. A label element may be a
    // plain text (the label alone) or an array [label, component]; anything missing reads as
    // empty.
    const auto labelAt = [&](int i, int field) {
        if (!labels.IsArray() || labels.DimCount() != 1 || i < labels.LowBound()
            || i > labels.HighBound())
            return std::string();
        const Variant& pair = labels[i];
        if (!pair.IsArray())
            return field == 0 && !pair.IsNull() && !pair.IsEmpty() ? pair.ToString()
                                                                   : std::string();
        return pair.DimCount() == 1 && pair.Count() > field
                && !pair[pair.LowBound() + field].IsArray()
            ? pair[pair.LowBound() + field].ToString()
            : std::string();
    };
    for (int i = values.LowBound(); i <= values.HighBound(); ++i) {
        std::string label = Trim(labelAt(i, 0));
        const std::string name = labelAt(i, 1);
        if (label.empty())
            label = name.empty() ? std::to_string(i) : name;
        std::string value;
        try {
            value = reader.Condition(values[i], name);
        } catch (const VariantError&) {
            // A value whose parts do not read as its shape expects is shown raw through Listing,
            // so the rest of the set is still read.
            value = reader.Listing(values[i], name);
        }
        if (options.brief && Trim(value).empty())
            continue;
        pairs.emplace_back(label, value);
    }
    return pairs;
}

} // namespace zrv
