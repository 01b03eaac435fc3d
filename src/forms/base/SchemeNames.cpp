#include "forms/base/SchemeNames.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace zrv {

bool SchemeNameTooLong(std::string_view serverName)
{
    return ByteLength(serverName, 936) > kSchemeNameBytes;
}

TSchemeNameFault CheckSchemeName(
    std::string_view name, std::string_view serverName, const std::vector<std::string>& others)
{
    if (Trim(name).empty())
        return TSchemeNameFault::Blank;
    if (SchemeNameTooLong(serverName))
        return TSchemeNameFault::TooLong;
    if (std::find(others.begin(), others.end(), name) != others.end())
        return TSchemeNameFault::Taken;
    return TSchemeNameFault::None;
}

} // namespace zrv
