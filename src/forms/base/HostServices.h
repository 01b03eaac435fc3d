#pragma once
// THostServices: the shell's host object and the three service objects it hands out, the counter
// (system settings and counter commands), the validator (table queries and code checks) and the
// lookup window, with the company's settings read once from the counter. A failed call on any of
// them never reaches the window: a service that cannot be had stays unassigned and the questions
// put to it get neutral answers.

#include "forms/base/BaseSession.h"
#include "platform/Variant.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zrv {

class THostServices {
public:
    using TSettings = std::vector<std::pair<std::string, std::string>>; // name, value

    // The session gives the company, database, edition, rights and converter of each call.
    explicit THostServices(const TBaseSession& session);

    const Variant& HostObject() const { return host_; }
    void SetHostObject(const Variant& host) { host_ = host; }
    const Variant& CounterObject() const { return counter_; }
    const Variant& ValidatorObject() const { return validator_; }
    const Variant& LookupObject() const { return lookup_; }
    const TSettings& SettingsCache() const { return settings_; }

    // The shell's manager object made by its automation name, as a window that runs as a
    // program of its own needs; unassigned when that fails.
    void CreateHostObject();
    // The counter object and the company's settings from it; false (the counter unassigned, the
    // settings as far as they got) when that fails.
    bool CreateCounter();
    void CreateValidator();
    void CreateLookup();
    // Lets go of the three service objects (the host object stays).
    void ReleaseServices();
    void ClearSettings() { settings_.clear(); }

    // The host's answers about the installation: the version type raises AutomationError when
    // the host cannot answer; the edition is 3 (the standard one) then.
    int32_t VersionType() const;
    int32_t ProductID() const;

    // A system setting, empty when absent; the four item-category names have default captions
    // in the interface's language. Converted for display once the window's texts are.
    std::string GetSetting(const std::string& name) const;
    // The user's date order ("Sys001", 1 unless a whole number) and separator ("Sys002", "/").
    int DateFormatKind() const;
    std::string DateSeparator() const;

    // QueryData (query) or CheckValue on the validator, told the edition and the user's data
    // limit first; false when there is no validator or the call fails.
    bool AskValidator(const std::string& table, const std::string& kind, bool query,
        Variant& result, const Variant& conditions) const;
    // A counter command in upper case for the session's company and database; unassigned when
    // there is no counter or the call fails.
    Variant CallCounter(const std::string& command, Variant& parameters) const;

    // The module's row of the program table: its title (the English one for an English
    // interface when the row has it) and whether run requests go in code page 936. An empty
    // title when the table has no row; the module identifier when the answer is unreadable.
    struct TProgramEntry {
        std::string title;
        bool requestIn936 = false;
    };
    TProgramEntry ReadProgramEntry(const std::string& moduleID) const;

    // The host's message template of a type and number; a placeholder naming both without a
    // host or when it cannot answer. Converted from the database's code page.
    std::string GetMessageText(const std::string& type, const std::string& number) const;

private:
    const TBaseSession& session_;
    Variant host_;
    Variant counter_;
    Variant validator_;
    Variant lookup_;
    TSettings settings_;
};

} // namespace zrv
