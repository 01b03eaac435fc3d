/*
 * Builds the required-field list to install: the trimmed `list` comes first as given, then each
 * entry of `current` that `list` does not name, kept only when its component is windowed and lies
 * on the side of the split the caller keeps. Names are compared with SameText, and an entry with
 * an empty name is dropped.
 */
#include "forms/options/RequiredFieldMerge.h"

#include "platform/CodePage.h"

#include <vector>

namespace zrv {

namespace {

    std::vector<std::string> Entries(std::string_view list)
    {
        std::vector<std::string> entries;
        std::string rest(list);
        // Splits on commas, trims each piece and drops empty ones, so "a, ,b," gives "a" and "b".
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            std::string entry = Trim(rest.substr(0, comma));
            rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
            if (!entry.empty())
                entries.push_back(entry);
        }
        return entries;
    }

    std::string EntryName(const std::string& entry)
    {
        // The name is the trimmed text before the first ';'; an entry without ';' is its own name.
        return Trim(entry.substr(0, entry.find(';')));
    }

} // namespace

std::string MergeRequiredFields(
    std::string_view current, std::string_view list, bool ownPart, const TRequiredPlaceOf& placeOf)
{
    std::vector<std::string> named;
    for (const std::string& entry : Entries(list))
        named.push_back(EntryName(entry));
    auto listed = [&named](const std::string& name) {
        for (const std::string& n : named)
            if (SameText(n, name))
                return true;
        return false;
    };
    std::string merged = Trim(list);
    for (const std::string& entry : Entries(current)) {
        const std::string name = EntryName(entry);
        if (name.empty() || listed(name))
            continue;
        const TRequiredPlace place = placeOf(name);
        if (!place.windowed)
            continue;
        std::string kept;
        // From the form's own handlers the report form's entries are kept whole, messages
        // included; from elsewhere the form's own entries are kept by name only, so their messages
        // are lost.
        if (ownPart && !place.onOptionPages)
            kept = entry;
        else if (!ownPart && place.onOptionPages)
            kept = name;
        if (!kept.empty())
            merged += (merged.empty() ? "" : ",") + kept;
    }
    return merged;
}

} // namespace zrv
