/*
 * Implements lookups over class descriptions, converts enumeration and set values to and from
 * text, and keeps the process-wide class registry. TClassInfo::Define allocates a description and
 * hands it to Adopt, which keeps it alive. RegisterClass is a separate step that makes the
 * description findable by name. All name comparisons ignore ASCII case, and lookups walk the
 * parent_ chain from a class to its root, so the most derived match wins.
 */
#include "platform/components/TypeInfo.h"

#include <algorithm>
#include <map>
#include <memory>

namespace zrv {

namespace {

    // Lowers ASCII letters only; every other byte, including UTF-8 bytes, is left as it is.
    char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    std::string_view TrimView(std::string_view s)
    {
        size_t b = 0, e = s.size();
        // Any byte at or below space counts as blank, so control characters are trimmed as well.
        while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
            ++b;
        while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
            --e;
        return s.substr(b, e - b);
    }

    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const
        {
            // Gives the same ordering as SameName, so names that differ only in case share one map
            // key.
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                [](char x, char y) { return Lower(x) < Lower(y); });
        }
    };

    struct Registry {
        std::map<std::string, const TClassInfo*, NameLess> byName;
        std::vector<std::unique_ptr<TClassInfo>> owned;
    };

    Registry& TheRegistry()
    {
        // Created on first use, so StaticClassInfo statics in other translation units can register
        // during their own initialisation.
        static Registry r;
        return r;
    }

} // namespace

const char* TypeKindName(TTypeKind kind)
{
    switch (kind) {
    case TTypeKind::Integer:
        return "integer";
    case TTypeKind::Enumeration:
        return "enumeration";
    case TTypeKind::Set:
        return "set";
    case TTypeKind::Float:
        return "float";
    case TTypeKind::String:
        // Reports the String kind as "text" and Method as "event"; "?" covers values outside the
        // enumerators.
        return "text";
    case TTypeKind::Class:
        return "class";
    case TTypeKind::Method:
        return "event";
    }
    return "?";
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool operator==(const TMethod& a, const TMethod& b)
{
    // Two unassigned methods are equal; an assigned one never equals an unassigned one.
    if (!a.Assigned() || !b.Assigned())
        return a.Assigned() == b.Assigned();
    if (a.Data != b.Data || a.Signature != b.Signature)
        return false;
    // When either side has a name, the names decide, ignoring case. A named method never equals an
    // unnamed one, because the names differ. Code pointers are compared only when both are
    // unnamed.
    if (!a.Name.empty() || !b.Name.empty())
        return SameName(a.Name, b.Name);
    return a.Code == b.Code;
}

int TEnumInfo::ValueOf(std::string_view name) const
{
    for (size_t i = 0; i < Names.size(); ++i)
        if (SameName(Names[i], name))
            return static_cast<int>(i);
    return -1;
}

std::string TEnumInfo::NameOf(int64_t value) const
{
    // Negative or too-large ordinals give an empty string rather than failing.
    if (value < 0 || value >= static_cast<int64_t>(Names.size()))
        return {};
    return Names[static_cast<size_t>(value)];
}

std::string TEnumInfo::SetToText(int64_t set) const
{
    std::string out = "[";
    bool first = true;
    // Only bits 0 to 62 are read, which keeps the shift below the sign bit. With Names {a, b, c},
    // a set of 5 gives "[a,c]".
    for (size_t i = 0; i < Names.size() && i < 63; ++i) {
        if (set & (int64_t(1) << i)) {
            if (!first)
                out += ",";
            out += Names[i];
            first = false;
        }
    }
    return out + "]";
}

bool TEnumInfo::SetFromText(std::string_view text, int64_t& set) const
{
    std::string_view t = TrimView(text);
    // Brackets are optional but must be paired: "[a" fails. Both "[]" and "" give an empty set.
    if (!t.empty() && t.front() == '[') {
        if (t.back() != ']')
            return false;
        t = t.substr(1, t.size() - 2);
    }
    int64_t result = 0;
    t = TrimView(t);
    while (!t.empty()) {
        size_t comma = t.find(',');
        std::string_view item = TrimView(t.substr(0, comma));
        int v = ValueOf(item);
        // An unknown name fails the whole parse and leaves `set` unchanged.
        if (v < 0)
            return false;
        result |= int64_t(1) << v;
        if (comma == std::string_view::npos)
            break;
        t = t.substr(comma + 1);
        // A trailing comma, as in "a, ", is rejected. Repeated names are OR'd in harmlessly, so
        // "a, a" gives 1.
        if (TrimView(t).empty())
            return false;
    }
    set = result;
    return true;
}

bool TIdentMap::ToInt(std::string_view name, int64_t& value) const
{
    // If several entries share a name or a value, the first in Entries wins.
    for (const auto& [n, v] : Entries)
        if (SameName(n, name)) {
            value = v;
            return true;
        }
    return false;
}

bool TIdentMap::ToIdent(int64_t value, std::string& name) const
{
    for (const auto& [n, v] : Entries)
        if (v == value) {
            name = n;
            return true;
        }
    return false;
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
    // The walk starts at this class, so a class inherits from itself.
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == &other)
            return true;
    return false;
}

bool TClassInfo::InheritsFrom(std::string_view className) const
{
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (SameName(c->name_, className))
            return true;
    return false;
}

const TPropInfo* TClassInfo::FindProp(std::string_view name) const
{
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TPropInfo& p : c->props_)
            if (SameName(p.Name, name))
                return &p;
    return nullptr;
}

std::vector<const TPropInfo*> TClassInfo::Properties() const
{
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = this; c; c = c->parent_)
        chain.push_back(c);
    std::vector<const TPropInfo*> out;
    // Walks from the root down, so each name takes the position of its earliest declaration but
    // resolves through FindProp to the most derived one. If a base has Color and a derived class
    // redeclares Color and adds Caption, the result is the derived Color, then Caption.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const TPropInfo& p : (*it)->props_) {
            bool seen = std::any_of(out.begin(), out.end(),
                [&](const TPropInfo* q) { return SameName(q->Name, p.Name); });
            if (!seen)
                out.push_back(FindProp(p.Name)); // the most derived declaration
        }
    return out;
}

const THandlerInfo* TClassInfo::FindHandler(std::string_view name) const
{
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const THandlerInfo& h : c->handlers_)
            if (SameName(h.Name, name))
                return &h;
    return nullptr;
}

const TFieldInfo* TClassInfo::FindField(std::string_view name) const
{
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TFieldInfo& f : c->fields_)
            if (SameName(f.Name, name))
                return &f;
    return nullptr;
}

TComponent* TClassInfo::Create(TComponent* owner) const
{
    // Classes without a factory give nullptr; Define adds a factory only for non-abstract classes
    // that can be constructed from an owner.
    return factory_ ? factory_(owner) : nullptr;
}

const TClassInfo& TClassInfo::Adopt(TClassInfo* info)
{
    // Kept for the life of the program; found by name only once it is registered.
    TheRegistry().owned.emplace_back(info);
    return *info;
}

void RegisterClass(const TClassInfo& info)
{
    // emplace leaves an existing entry in place, so registering the same name again has no effect.
    TheRegistry().byName.emplace(info.Name(), &info); // the first class of a name keeps it
}

const TClassInfo* FindClass(std::string_view name)
{
    Registry& r = TheRegistry();
    // The comparator takes only std::string, so the view is copied into a key.
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<std::string> RegisteredClassNames()
{
    std::vector<std::string> out;
    // Names come out sorted without regard to case, because of NameLess.
    for (const auto& [name, info] : TheRegistry().byName)
        out.push_back(name);
    return out;
}

const TEnumInfo& BooleanEnum()
{
    // Ordinal 0 is False and 1 is True, which matches the 0 and 1 that TClassBuilder::Bool stores.
    static const TEnumInfo info { "Boolean", { "False", "True" } };
    return info;
}

} // namespace zrv
