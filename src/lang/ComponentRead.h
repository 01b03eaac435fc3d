#pragma once
// TComponentRead: the reader that applies a language-file element to any component.
//
// An attribute's name is a property path: names separated by ".", each of which may end in
// "_n" (n from 0). Inner names move from object to object: a plain name to the object its
// class property holds; "Items_n" and "Columns_n" (any case) to item n of a collection, to
// column n or list item n of a list view, to node n (in tree order) of a tree view; a list of
// list items is stayed on; on anything else the name moves to the property without the index.
// Any other inner name with an index, an index out of range or a missing object ends the walk
// and the attribute does nothing. The last name sets the value: line n of a string list (empty
// lines added up to n, but never more than one line past its end), the caption of a list item,
// the text of a tree node, or the property (SetPropByPath). A property that refuses its value
// is skipped; the next attribute is applied as usual.

#include "lang/LangRead.h"

#include <string_view>

namespace zrv {

class TObject;

class TComponentRead : public ILangRead {
public:
    TComponentRead(TComponent* component, xmlNodePtr element);

    TComponent* GetComponent() const override { return component_; }
    xmlNodePtr GetElement() const override { return element_; }
    void SetComponent(TComponent* component) override { component_ = component; }
    void SetElement(xmlNodePtr element) override { element_ = element; }
    void ApplyAttribute(int position) override;
    void ApplyAttribute(const std::string& name) override;
    void ApplyAll() override;

    // One property path and its value, on `component`; true when a property took the value.
    static bool ApplyPath(TComponent* component, std::string_view path, const std::string& value);

protected:
    // Applies one attribute node of the element.
    virtual void ApplyAttributeNode(xmlAttrPtr attr);

private:
    TComponent* component_;
    xmlNodePtr element_;
};

} // namespace zrv
