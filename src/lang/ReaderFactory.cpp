/*
 * Picks the reader for a component by testing three cases in order. The pack's data-aware combo
 * boxes are matched by class name first, so they never get the standard combo box reader.
 */
#include "lang/ReaderFactory.h"

#include "lang/WwDBComboBoxRead.h"
#include "platform/components/ComboBox.h"

namespace zrv {

std::shared_ptr<ILangRead> TReaderFactory::CreateReader(TComponent* component, xmlNodePtr element)
{
    if (component && component->InheritsFrom(TwwDBCustomComboBoxRead::kClassName))
        return std::make_shared<TwwDBCustomComboBoxRead>(component, element);
    if (dynamic_cast<TComboBox*>(component))
        return std::make_shared<TCustomComboBoxRead>(component, element);
    return std::make_shared<TComponentRead>(component, element);
}

} // namespace zrv
