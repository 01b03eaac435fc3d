/*
 * Fits and checks scheme names against the byte limit. The limit is measured in code page 936 on
 * the server form of the name, not on the typed text.
 */
#include "forms/base/SchemeNames.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace zrv {

std::string FitSchemeName(
    std::string_view name, const std::function<std::string(const std::string&)>& serverName)
{
    std::string fitted;
    size_t i = 0;
    // Characters are added one at a time, and the loop stops at the first one that makes the
    // server form too long. For example, with ten two-byte characters fitted, an eleventh gives 22
    // bytes, so ten are kept.
    while (i < name.size()) {
        // One whole UTF-8 character: the lead byte and its continuation bytes.
        size_t next = i + 1;
        while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80)
            ++next;
        const std::string longer = fitted + std::string(name.substr(i, next - i));
        if (SchemeNameTooLong(serverName(longer)))
            break;
        fitted = longer;
        i = next;
    }
    return fitted;
}

bool SchemeNameTooLong(std::string_view serverName)
{
    return ByteLength(serverName, 936) > kSchemeNameBytes;
}

TSchemeNameFault CheckSchemeName(
    std::string_view name, std::string_view serverName, const std::vector<std::string>& others)
{
    // The checks run as blank, then length, then taken, so only the first fault in that order is
    // reported.
    if (Trim(name).empty())
        return TSchemeNameFault::Blank;
    if (SchemeNameTooLong(serverName))
        return TSchemeNameFault::TooLong;
    if (std::find(others.begin(), others.end(), name) != others.end())
        return TSchemeNameFault::Taken;
    return TSchemeNameFault::None;
}

} // namespace zrv
