#pragma once
// TSchemeRestorer: what a module window answers the scheme value reader and writer: its date
// fields, their edit mask and the user's date order, and its hooks around every restored
// control. The options form extends it with the dates the scheme date rules make.

#include "controls/SchemeValues.h"
#include "forms/base/SchemeWindow.h"

namespace zrv {

class TSchemeRestorer : public TSchemeValueHost {
public:
    explicit TSchemeRestorer(TSchemeWindow& form);

    bool IsDateField(TComponent* component) override;
    std::string DateEditMask() override;
    int DateOrder() override;
    std::string DateSeparator() override;
    void BeforeRestoreValue(TComponent* component, const std::string& value) override;
    void AfterRestoreValue(TComponent* component, const std::string& value) override;

    // Reads the value text into the window; false (with the reason) on the first value that
    // cannot be restored.
    bool Restore(const std::string& fieldList, const std::string& valueText, std::string* error);

protected:
    TSchemeWindow& form_;
};

} // namespace zrv
