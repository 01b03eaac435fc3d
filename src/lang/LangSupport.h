#pragma once
// Support routines of the language files: setting a published property by a dotted path from
// the text a file gives, and the text of an attribute node.

#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace zrv {

class TObject;

// Sets the property `path` ("Caption", "Font.Color") of `object` from `value`: every name but
// the last moves to the object held by that class property; at the last name an integer with
// value names (colours, character sets, cursors) takes the name's value, an enumeration or set
// is read from the trimmed text ("fsBold", "[fsBold, fsItalic]"), anything else from the text
// as it stands. False on any failure (no object, no such property, a value it refuses); never
// raises.
bool SetPropByPath(TObject* object, std::string_view path, const std::string& value);

// The text of an attribute node; empty for anything else (nullptr included).
std::string AttributeText(xmlNodePtr node);
inline std::string AttributeText(xmlAttrPtr attr)
{
    return AttributeText(reinterpret_cast<xmlNodePtr>(attr));
}

} // namespace zrv
