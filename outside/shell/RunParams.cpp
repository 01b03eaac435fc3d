/*
 * Builds the nested run-parameter variant from a run mode and name=value strings.
 */
#include "RunParams.h"

namespace zrv {

Variant RunParamsFromArgs(int runMode, const std::vector<std::string>& pairs)
{
    std::vector<Variant> items;
    std::vector<Variant> values;
    for (const std::string& pair : pairs) {
        const size_t eq = pair.find('=');
        // Splits at the first "=", so "a=b=c" gives name "a" and value "b=c"; without "=",
        // substr(0, npos) keeps the whole text as the name.
        items.push_back(Variant::ArrayOf({ Variant(""), Variant(pair.substr(0, eq)) }));
        values.emplace_back(eq == std::string::npos ? std::string() : pair.substr(eq + 1));
    }
    std::vector<Variant> x { Variant(runMode) };
    if (!items.empty())
        x.push_back(Variant::ArrayOf({ Variant(true),
            Variant::ArrayOf({ Variant::ArrayOf(items), Variant::ArrayOf(values) }) }));
    return Variant::ArrayOf({ Variant(), Variant::ArrayOf(x) });
}

} // namespace zrv
