/*
 * Answers the scheme value reader by forwarding each question to the window. A component is a date
 * field when its name is in the window's date field list. The date format and the restore hooks
 * come straight from the window.
 */
#include "forms/base/SchemeRestorer.h"

#include "forms/base/ValueChecks.h"
#include "platform/components/Form.h"

namespace zrv {

TSchemeRestorer::TSchemeRestorer(TSchemeWindow& form)
    : form_(form)
{
}

bool TSchemeRestorer::IsDateField(TComponent* component)
{
    return component && ListHasName(form_.DateFields(), component->Name());
}

std::string TSchemeRestorer::DateEditMask() { return form_.DateEditMask(); }

int TSchemeRestorer::DateOrder() { return form_.DateFormatKind(); }

std::string TSchemeRestorer::DateSeparator() { return form_.DateSeparator(); }

void TSchemeRestorer::BeforeRestoreValue(TComponent* component, const std::string& value)
{
    form_.BeforeRestoreValue(component, value);
}

void TSchemeRestorer::AfterRestoreValue(TComponent* component, const std::string& value)
{
    form_.AfterRestoreValue(component, value);
}

bool TSchemeRestorer::Restore(
    const std::string& fieldList, const std::string& valueText, std::string* error)
{
    // Reads into the window's form, with this object as the host the reader consults for dates and
    // hooks.
    return ReadSchemeValueText(&form_.SchemeForm(), fieldList, valueText, *this, error);
}

} // namespace zrv
