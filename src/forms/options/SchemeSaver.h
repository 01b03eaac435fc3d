#pragma once
// TSchemeSaver: what the options form answers the scheme value writer. On top of the restorer's
// answers it gives each date condition's value as the scheme date rules make it: an edit's date,
// or a range panel's begin and end, in compact form.

#include "forms/base/SchemeRestorer.h"
#include "forms/options/ShiftRuleText.h"

#include <vector>

namespace zrv {

class TSchemeSaver : public TSchemeRestorer {
public:
    TSchemeSaver(TSchemeWindow& form, const std::vector<TShiftRule>& rules);

    std::string DateFieldValue(TComponent* component) override;
    // The value text of the entries of `fieldList`.
    std::string ValueText(const std::string& fieldList);

private:
    const std::vector<TShiftRule>& rules_;
};

} // namespace zrv
