/*
 * Resolves a dotted property path one name at a time and hands the last name to PropertyFromText.
 * Also reads the text of an attribute node through libxml2.
 */
#include "lang/LangSupport.h"

#include "platform/components/Properties.h"

#include <exception>

namespace zrv {

bool SetPropByPath(TObject* object, std::string_view path, const std::string& value)
{
    try {
        while (object) {
            const size_t dot = path.find('.');
            if (dot == std::string_view::npos) {
                const TPropInfo* prop = GetPropInfo(object, path);
                return prop && PropertyFromText(object, *prop, value);
            }
            // For "Font.Color", object becomes the Font object and path becomes "Color". A nullptr
            // object ends the loop, which returns false.
            object = GetObjectProp(object, path.substr(0, dot));
            path = path.substr(dot + 1);
        }
    } catch (const std::exception&) {
        // A setter that refuses the value by raising: the property is simply not set.
    }
    return false;
}

std::string AttributeText(xmlNodePtr node)
{
    if (!node || node->type != XML_ATTRIBUTE_NODE)
        return {};
    // The caller owns the returned copy; it is freed with xmlFree once copied into the result.
    xmlChar* text = xmlNodeGetContent(node);
    if (!text)
        return {};
    std::string result(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return result;
}

} // namespace zrv
