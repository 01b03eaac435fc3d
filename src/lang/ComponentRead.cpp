/*
 * Applies one language-file element to one component. Each attribute name goes to ApplyPath, which
 * walks its dotted path with IndexedStep from the component to the object that owns the last name.
 * It then sets the value there, through a string list, a list item, a tree node or SetPropByPath.
 * ApplyAll and both ApplyAttribute overloads pass through ApplyAttributeNode, which swallows
 * exceptions, so a failing attribute leaves the others applied.
 */
#include "lang/ComponentRead.h"

#include "lang/LangSupport.h"
#include "platform/components/Collection.h"
#include "platform/components/Component.h"
#include "platform/components/ListView.h"
#include "platform/components/Properties.h"
#include "platform/components/Strings.h"
#include "platform/components/TreeView.h"

#include <exception>

namespace zrv {

namespace {

    std::string_view Trim(std::string_view s)
    {
        // Every byte up to the space character counts as a blank. The unsigned cast keeps bytes of
        // 0x80 and above, as in UTF-8 text, from being cut.
        while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
            s.remove_prefix(1);
        while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
            s.remove_suffix(1);
        return s;
    }

    // One inner name with an index: the object it leads to, or nullptr to stop the walk.
    TObject* IndexedStep(TObject* obj, const std::string& name, int index)
    {
        // Only Items and Columns lead to indexed objects, and SameName lets "items_2" count like
        // "Items_2".
        const bool items = SameName(name, "Items");
        const bool columns = SameName(name, "Columns");
        if (!items && !columns)
            return nullptr;
        if (auto* collection = dynamic_cast<TCollection*>(obj))
            return index < collection->Count() ? collection->Items(index) : nullptr;
        if (auto* list = dynamic_cast<TListView*>(obj)) {
            if (columns)
                return index < list->Columns()->Count() ? list->Columns()->Items(index) : nullptr;
            return index < list->Items()->Count() ? list->Items()->Item(index) : nullptr;
        }
        // A tree view reached with "Columns_n" falls through to the property lookup at the end.
        if (auto* tree = dynamic_cast<TTreeView*>(obj); tree && items)
            return index < tree->Items()->Count() ? tree->Items()->Item(index) : nullptr;
        // A list of list items is returned as it is, so the next name applies to the list itself.
        if (dynamic_cast<TListItems*>(obj))
            return obj;
        // Reached only by Items or Columns on an object none of the cases above match. The index
        // is dropped and the property of that name is followed.
        return GetObjectProp(obj, name);
    }

} // namespace

TComponentRead::TComponentRead(TComponent* component, xmlNodePtr element)
    : component_(component)
    , element_(element)
{
}

bool TComponentRead::ApplyPath(
    TComponent* component, std::string_view path, const std::string& value)
{
    if (!component)
        return false;
    TObject* obj = component;
    // Without dots, the whole trimmed path is the leaf and obj stays the component.
    std::string_view leaf = Trim(path);
    if (path.find('.') != std::string_view::npos) {
        std::string_view rest = path;
        while (true) {
            const size_t dot = rest.find('.');
            std::string_view segment = Trim(rest.substr(0, dot));
            // The last segment is the leaf, and so is one followed only by blanks after its dot:
            // "Font.Color." ends at Color just as "Font.Color" does.
            if (dot == std::string_view::npos || Trim(rest.substr(dot + 1)).empty()) {
                leaf = segment;
                break;
            }
            rest = rest.substr(dot + 1);
            if (segment.find('_') == std::string_view::npos) {
                // A nullptr from GetObjectProp ends the walk with false below.
                obj = GetObjectProp(obj, segment);
            } else {
                std::string name;
                int index = -1;
                // A segment with an underscore that does not split into a name and an index fails
                // the whole path.
                if (!SplitIndexSuffix(segment, name, index))
                    return false;
                obj = IndexedStep(obj, name, index);
            }
            if (!obj)
                return false;
        }
    }

    std::string name;
    int index = -1;
    SplitIndexSuffix(leaf, name, index);
    if (obj == component && index >= 0) {
        obj = GetObjectProp(obj, name);
        if (!obj)
            return false;
    }

    if (auto* lines = dynamic_cast<TStrings*>(obj)) {
        // A line past the end is added with the empty lines before it, but only just past the
        // end: a file cannot make a list grow without bound.
        if (index < 0 || index > lines->Count() + 1)
            return false;
        lines->BeginUpdate();
        // A list that does not grow (a memo drops a last empty line) ends the filling.
        for (int count = lines->Count(); count < index; count = lines->Count())
            if (lines->Add(""), lines->Count() <= count)
                break;
        if (index < lines->Count())
            lines->Put(index, value);
        else if (index == lines->Count())
            lines->Add(value);
        lines->EndUpdate();
        // True only when the line now reads back exactly as the value given.
        return lines->Get(index) == value;
    }
    if (auto* item = dynamic_cast<TListItem*>(obj)) {
        // A list item's caption is set through the item's own setter; any other leaf goes through
        // SetPropByPath on the item.
        if (SameName(leaf, "Caption")) {
            item->SetCaption(value);
            return true;
        }
        return SetPropByPath(item, leaf, value);
    }
    if (auto* node = dynamic_cast<TTreeNode*>(obj)) {
        if (SameName(leaf, "Text")) {
            node->SetText(value);
            return true;
        }
        return SetPropByPath(node, leaf, value);
    }
    // A refused or unknown property gives false here, from SetPropByPath's result.
    return SetPropByPath(obj, leaf, value);
}

void TComponentRead::ApplyAttributeNode(xmlAttrPtr attr)
{
    if (!attr || !attr->name)
        return;
    try {
        // ApplyPath's result is ignored, so an attribute that set nothing is passed over like one
        // that did.
        ApplyPath(component_, reinterpret_cast<const char*>(attr->name), AttributeText(attr));
    } catch (const std::exception&) {
        // One attribute the component cannot take does not stop the others.
    }
}

void TComponentRead::ApplyAttribute(int position)
{
    if (!element_ || position < 0)
        return;
    xmlAttrPtr a = element_->properties;
    // Positions count from the element's first attribute. A position past the last one leaves a
    // null node, which ApplyAttributeNode ignores.
    for (int i = 0; a && i < position; ++i)
        a = a->next;
    ApplyAttributeNode(a);
}

void TComponentRead::ApplyAttribute(const std::string& name)
{
    if (!element_)
        return;
    // Names compare exactly, with case, and only the first attribute of that name is applied.
    for (xmlAttrPtr a = element_->properties; a; a = a->next)
        if (a->name && name == reinterpret_cast<const char*>(a->name)) {
            ApplyAttributeNode(a);
            return;
        }
}

void TComponentRead::ApplyAll()
{
    // A reader without an element or without a component applies nothing.
    if (!element_ || !component_)
        return;
    for (xmlAttrPtr a = element_->properties; a; a = a->next)
        ApplyAttributeNode(a);
}

} // namespace zrv
