/*
 * Reads a component tree against one language document. A form or data module is read from the
 * document element, and then any component from the element named after it, unless that name is
 * excluded. Each read uses a factory-made reader between the two load hooks. Owned components
 * follow, depth first.
 */
#include "lang/LangReader.h"

#include "lang/LangDocument.h"
#include "lang/ReaderFactory.h"
#include "platform/CodePage.h"
#include "platform/components/Form.h"

namespace zrv {

TLangReader::TLangReader(const TLangDocument& document, TObject* sender)
    : document_(document)
    , sender_(sender)
{
}

void TLangReader::SetExcludeControls(const TStrings& names)
{
    exclude_.Clear();
    // Names are stored trimmed, and IsExcluded trims its argument too, so blanks around a name
    // never matter.
    for (int i = 0; i < names.Count(); ++i)
        exclude_.Add(Trim(names.Get(i)));
}

bool TLangReader::IsExcluded(const std::string& name) const
{
    const std::string n = Trim(name);
    for (int i = 0; i < exclude_.Count(); ++i)
        if (SameName(exclude_.Get(i), n))
            return true;
    return false;
}

void TLangReader::Load(TComponent* component, xmlNodePtr element)
{
    BeforeLoadComponent(sender_, component, element);
    TReaderFactory::CreateReader(component, element)->ApplyAll();
    AfterLoadComponent(sender_, component, element);
}

void TLangReader::LoadComponent(TComponent* component)
{
    if (!component)
        return;
    // A form or data module can be read twice: from the document element, even when its name is
    // excluded, and again from an element carrying its name.
    if (dynamic_cast<TCustomForm*>(component) || component->InheritsFrom("TDataModule"))
        if (xmlNodePtr root = document_.DocumentElement())
            Load(component, root);
    if (!component->Name().empty() && !IsExcluded(component->Name()))
        if (xmlNodePtr element = document_.FindElement(component->Name()))
            Load(component, element);
    // By position, re-checked each time: reading may add or drop owned components.
    for (int i = 0; i < component->ComponentCount(); ++i)
        LoadComponent(component->Components(i));
}

} // namespace zrv
