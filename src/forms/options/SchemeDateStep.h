#pragma once
// The scheme date-rule step: what a scheme keeps for a date condition. A date whose rule part
// is checked, and does more than keep the date (not all of count, anchor and days are 0), is
// kept as the date the rule makes of it; any other date as it is. An empty date stays empty.

#include "forms/options/ShiftRuleText.h"

#include <string>
#include <vector>

namespace zrv {

// One "yyyymmdd" date under one rule part.
std::string SchemeDate(const std::string& compact, const TShiftPart& part);
// A range's dates under its rule: begin, code 3, end.
std::string SchemeRange(const std::string& begin, const std::string& end, const TShiftRule& rule);
// The rule of a component among `rules` (by its name); nullptr when none is.
const TShiftRule* RuleOf(const std::vector<TShiftRule>& rules, const std::string& name);

} // namespace zrv
