#pragma once
// TSchemeWindow: what the scheme units (the pane, the value reader and writer) need of the window
// they serve. The base form answers it; a test answers it with a bare form of its own.

#include "platform/Variant.h"
#include "platform/components/Dialogs.h"

#include <string>

namespace zrv {

class TComponent;
class TCustomForm;

class TSchemeWindow {
public:
    virtual ~TSchemeWindow() = default;

    // The form whose controls a scheme names.
    virtual TCustomForm& SchemeForm() = 0;

    // Dates: which controls hold one, and how the user writes them.
    virtual const std::string& DateFields() const = 0;
    virtual std::string DateEditMask() = 0;
    virtual int DateFormatKind() = 0;
    virtual std::string DateSeparator() = 0;
    virtual std::string ToCompactDate(const std::string& text) = 0;
    // Called around every control a scheme restores.
    virtual void BeforeRestoreValue(TComponent* component, const std::string& line) = 0;
    virtual void AfterRestoreValue(TComponent* component, const std::string& line) = 0;

    // The stored schemes and restoring one.
    virtual const Variant& AppServer() const = 0;
    virtual bool RestoreScheme(const std::string& fieldList, const std::string& valueText) = 0;
    virtual bool AfterSchemeRestored() = 0;
    virtual void MarkConditionsUnchanged() = 0;

    // Texts and messages.
    virtual std::string SchemeText(const std::string& key, const std::string& fallback) = 0;
    virtual TModalResult ShowDialogBox(
        const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
        = 0;
    virtual void ShowMessageCode(const std::string& code) = 0;
    // Asks before something the user made is thrown away; true to go on.
    virtual bool AskBeforeLosing(const std::string& text) = 0;
};

} // namespace zrv
