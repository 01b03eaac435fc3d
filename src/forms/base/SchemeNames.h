#pragma once
// The rules a condition scheme's name keeps, when the save dialog takes it and when a scheme is
// renamed in place: not blank, at most 20 bytes in the server's code page (GBK: ten Chinese
// characters are twenty bytes), and, on renaming, not another scheme's name.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv {

constexpr size_t kSchemeNameBytes = 20;

enum class TSchemeNameFault { None, Blank, TooLong, Taken };

// The longest beginning of `name`, in whole characters, whose server form (`serverName` makes
// it) the server keeps: what is left of a name typed or pasted past the limit.
std::string FitSchemeName(
    std::string_view name, const std::function<std::string(const std::string&)>& serverName);
// The limit in characters as a user counts them: Chinese characters and letters or digits.
inline constexpr size_t kSchemeNameChinese = kSchemeNameBytes / 2;

// Whether the name (in the server's text form) is longer than the server keeps.
bool SchemeNameTooLong(std::string_view serverName);
// The first rule `name` breaks. `serverName` is the name as the server will store it; `others`
// are the captions of the other schemes (compared exactly).
TSchemeNameFault CheckSchemeName(std::string_view name, std::string_view serverName,
    const std::vector<std::string>& others = {});

} // namespace zrv
