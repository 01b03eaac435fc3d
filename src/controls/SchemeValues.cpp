#include "controls/SchemeValues.h"

#include "controls/ValueProperty.h"
#include "lib/DateTexts.h"
#include "lib/StrFields.h"
#include "platform/CodePage.h"
#include "platform/components/Component.h"
#include "platform/components/Properties.h"
#include "platform/components/Strings.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace zrv {

namespace {

    struct Entry {
        std::string component;
        std::string property;
    };

    // "name.property", both parts trimmed; false when either is missing.
    bool SplitEntry(const std::string& entry, Entry& out)
    {
        size_t dot = entry.find('.');
        if (dot == std::string::npos)
            return false;
        out.component = Trim(entry.substr(0, dot));
        out.property = Trim(entry.substr(dot + 1));
        return !out.component.empty() && !out.property.empty();
    }

    bool ParseInteger(const std::string& text, int64_t& value)
    {
        std::string t = Trim(text);
        const char* first = t.data();
        const char* last = t.data() + t.size();
        if (first != last && *first == '+')
            ++first;
        if (first == last)
            return false;
        auto r = std::from_chars(first, last, value);
        return r.ec == std::errc() && r.ptr == last;
    }

    bool ParseFloat(const std::string& text, double& value)
    {
        std::string t = Trim(text);
        if (t.empty())
            return false;
        char* end = nullptr;
        value = std::strtod(t.c_str(), &end);
        return end == t.c_str() + t.size();
    }

    std::string DateText(const std::string& compact, TSchemeValueHost& host)
    {
        return DateToOrderedStr(host.DateOrder(), host.DateSeparator(), CompactToDate(compact));
    }

    // The property an entry reaches on a component: the class's value property where it takes
    // the place of the named one (always, or for a property the component does not have),
    // otherwise the property the entry names, as a path.
    struct Reached {
        TPropertyTarget target;
        const TValueProperty* value = nullptr; // set when the value property is used
    };

    bool Reach(TComponent* c, const std::string& property, Reached& out)
    {
        const TValueProperty* vp = FindValueProperty(c->ClassInfo());
        if (vp && vp->Use == TValueUse::Always) {
            out.value = vp;
            return ResolvePropertyPath(c, vp->Name, out.target);
        }
        if (ResolvePropertyPath(c, property, out.target))
            return true;
        if (vp && vp->Use == TValueUse::InPlaceOfMissing) {
            out.value = vp;
            return ResolvePropertyPath(c, vp->Name, out.target);
        }
        return false;
    }

    // Where a string list line is reached ("Items_2").
    TStrings* LineList(const Reached& r)
    {
        return r.target.lineIndex >= 0 ? static_cast<TStrings*>(r.target.object) : nullptr;
    }

    std::string ValueOf(TComponent* form, const std::string& entryText, TSchemeValueHost& host)
    {
        Entry entry;
        if (!form || !SplitEntry(entryText, entry))
            return {};
        TComponent* c = form->FindComponent(entry.component);
        Reached r;
        if (!c || !Reach(c, entry.property, r))
            return {};
        if (TStrings* list = LineList(r))
            return r.target.lineIndex < list->Count() ? list->Get(r.target.lineIndex) : "";
        TObject* object = r.target.object;
        const TPropInfo& prop = *r.target.prop;
        switch (prop.Kind) {
        case TTypeKind::Integer:
        case TTypeKind::Set:
            return std::to_string(std::get<int64_t>(prop.Get(object)));
        case TTypeKind::Enumeration:
            return prop.Enum->NameOf(std::get<int64_t>(prop.Get(object)));
        case TTypeKind::Float:
            return PropertyToText(object, prop);
        case TTypeKind::String:
            if (host.IsDateField(c)) {
                if (!r.value || !r.value->FromDateRule)
                    return host.DateFieldValue(c);
                if (auto v = r.value->FromDateRule(c, [&] { return host.DateFieldValue(c); }))
                    return *v;
            }
            return std::get<std::string>(prop.Get(object));
        default:
            return {};
        }
    }

    [[noreturn]] void Refuse(const Entry& entry, const std::string& value, const Reached& r)
    {
        if (r.value && !r.value->Refusal.empty())
            throw std::runtime_error(r.value->Refusal);
        throw std::runtime_error(
            "'" + value + "' cannot be restored into " + entry.component + "." + entry.property);
    }

    // The text a date field takes: its yyyymmdd dates shown in the user's order, after the
    // field has been given the date mask. Other fields take the line as it is.
    std::string DateFieldText(
        TComponent* c, const Reached& r, const std::string& line, TSchemeValueHost& host)
    {
        if (!host.IsDateField(c))
            return line;
        const auto show = [&host](const std::string& compact) { return DateText(compact, host); };
        std::optional<std::string> shown;
        if (r.value && r.value->ShowDates)
            shown = r.value->ShowDates(line, show);
        else
            shown = show(line);
        if (!shown)
            return line;
        if (IsPublishedProp(c, "EditMask"))
            SetStrProp(c, "EditMask", host.DateEditMask());
        return *shown;
    }

    // Applies one line; false when the property is of a kind schemes do not hold (the entry is
    // skipped).
    bool Restore(TComponent* c, const Entry& entry, const std::string& line, TSchemeValueHost& host)
    {
        host.BeforeRestoreValue(c, line);
        Reached r;
        if (!Reach(c, entry.property, r)) {
            host.AfterRestoreValue(c, line);
            return true;
        }
        bool applied = false;
        if (LineList(r)) {
            applied = SetPropertyPathText(c, entry.property, line);
        } else {
            TObject* object = r.target.object;
            const TPropInfo& prop = *r.target.prop;
            switch (prop.Kind) {
            case TTypeKind::Integer:
            case TTypeKind::Set: {
                int64_t v = 0;
                applied = ParseInteger(line, v) && prop.Writable() && prop.Set(object, v);
                break;
            }
            case TTypeKind::Enumeration: {
                const int v = prop.Enum->ValueOf(Trim(line));
                applied = v >= 0 && prop.Writable() && prop.Set(object, int64_t(v));
                break;
            }
            case TTypeKind::Float: {
                double v = 0;
                applied = ParseFloat(line, v) && prop.Writable() && prop.Set(object, v);
                break;
            }
            case TTypeKind::String:
                applied = prop.Writable() && prop.Set(object, DateFieldText(c, r, line, host));
                break;
            default:
                return false; // a kind of value schemes do not hold: nothing to apply
            }
        }
        if (!applied)
            Refuse(entry, line, r);
        // A control kept whole in its value property (a selection panel) has no after hook.
        if (!r.value || r.value->Use != TValueUse::Always)
            host.AfterRestoreValue(c, line);
        return true;
    }

} // namespace

std::string WriteSchemeValueText(
    TComponent* form, std::string_view fieldList, TSchemeValueHost& host)
{
    std::string entries(fieldList);
    std::string text;
    while (!entries.empty()) {
        std::string entry;
        CutToken(entries, ";", entry);
        text += ValueOf(form, entry, host) + "\r\n";
    }
    return text;
}

bool ReadSchemeValueText(TComponent* form, std::string_view fieldList, std::string_view valueText,
    TSchemeValueHost& host, std::string* error)
{
    std::string entries(fieldList);
    std::string lines(valueText);
    try {
        while (!entries.empty()) {
            std::string entryText, line;
            CutToken(entries, ";", entryText);
            CutToken(lines, "\r\n", line);
            Entry entry;
            if (!form || !SplitEntry(Trim(entryText), entry))
                continue;
            TComponent* c = form->FindComponent(entry.component);
            if (!c)
                continue;
            // An entry of a kind schemes do not hold is skipped; the rest is still restored.
            Restore(c, entry, line, host);
        }
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
    return true;
}

} // namespace zrv
