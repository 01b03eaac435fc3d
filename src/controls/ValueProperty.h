#pragma once
// The one published property a control keeps its value in, registered by its class (as a
// configuration manager saves and restores each widget through its one "user" property).
// Condition schemes go through it: a class that registers one needs no code of its own in the
// scheme writer and reader.
//
//   RegisterValueProperty(TSelectPanel::StaticClassInfo(), { "SaveValue", TValueUse::Always });
//
// Derived classes inherit the registration of their nearest registered ancestor.

#include <functional>
#include <optional>
#include <string>

namespace zrv {

class TClassInfo;
class TObject;

enum class TValueUse {
    Always, // the control's value whatever property a scheme entry names
    InPlaceOfMissing, // the value when the entry names a property the control does not have
};

struct TValueProperty {
    std::string Name; // a published property of the class
    TValueUse Use = TValueUse::Always;
    // Why a value the property refuses cannot be restored (empty: the general reason).
    std::string Refusal;
    // Date fields whose value is more than one date: the value standing for the date-rule
    // step's text, asked of `ruleText` when needed (nothing: the value as usual), and the value
    // with its yyyymmdd dates shown by `showDate` (nothing: it holds no dates). Unset for
    // controls whose text is the date.
    std::function<std::optional<std::string>(
        TObject* control, const std::function<std::string()>& ruleText)>
        FromDateRule;
    std::function<std::optional<std::string>(
        const std::string& value, const std::function<std::string(const std::string&)>& showDate)>
        ShowDates;
};

void RegisterValueProperty(const TClassInfo& cls, TValueProperty property);
// The registration of the class or its nearest registered ancestor; nullptr when none.
const TValueProperty* FindValueProperty(const TClassInfo& cls);

} // namespace zrv
