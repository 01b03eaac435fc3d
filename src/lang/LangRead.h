#pragma once
// ILangRead: what a per-component reader of the language files offers. A reader pairs one
// component with the element of the file that stands for it and applies the element's
// attributes (property path = value text) to the component. Readers are shared objects: the
// reader of the active file hands them out and drops them when it is done.

#include <libxml/tree.h>

#include <string>

namespace zrv {

class TComponent;

class ILangRead {
public:
    virtual ~ILangRead() = default;
    virtual TComponent* GetComponent() const = 0;
    virtual xmlNodePtr GetElement() const = 0;
    virtual void SetComponent(TComponent* component) = 0;
    virtual void SetElement(xmlNodePtr element) = 0;
    // The attribute at a position of the element (from 0), or by name.
    virtual void ApplyAttribute(int position) = 0;
    virtual void ApplyAttribute(const std::string& name) = 0;
    // Every attribute of the element, in document order.
    virtual void ApplyAll() = 0;
};

} // namespace zrv
