#pragma once
// TLangReader: applies an active language file to a component tree. The document element
// stands for a form (or data module); any other element stands for the component whose Name is
// its tag (the first such element in the file). Components named in the exclusion list keep
// their texts, but the components they own are still read.

#include "platform/components/Event.h"
#include "platform/components/Strings.h"

#include <libxml/tree.h>

namespace zrv {

class TComponent;
class TLangDocument;

// Told before and after a component is read, with the element that stands for it.
using TLoadComponentEvent = TEvent<TObject*, TComponent*, xmlNodePtr>;

class TLangReader {
public:
    // `sender` is passed to the load hooks (the controller that made the reader).
    TLangReader(const TLangDocument& document, TObject* sender);
    virtual ~TLangReader() = default;
    TLangReader(const TLangReader&) = delete;
    TLangReader& operator=(const TLangReader&) = delete;

    // Reads `component` and, recursively, every component it owns, in ownership order.
    virtual void LoadComponent(TComponent* component);

    // Replaced whole by the controller.
    void SetExcludeControls(const TStrings& names);
    bool IsExcluded(const std::string& name) const;

    TLoadComponentEvent BeforeLoadComponent;
    TLoadComponentEvent AfterLoadComponent;

private:
    void Load(TComponent* component, xmlNodePtr element);

    const TLangDocument& document_;
    TObject* sender_;
    TStringList exclude_;
};

} // namespace zrv
