/*
 * Reads and sets a pack combo box's selection through its published "ItemIndex" and "Items"
 * properties, looked up by name. A box with no published "ItemIndex" reads as having no selection
 * (-1).
 */
#include "lang/WwDBComboBoxRead.h"

#include "platform/components/Component.h"
#include "platform/components/Properties.h"
#include "platform/components/Strings.h"

namespace zrv {

int TwwDBCustomComboBoxRead::SelectedIndex() const
{
    if (!IsPublishedProp(GetComponent(), "ItemIndex"))
        return -1;
    return static_cast<int>(GetOrdProp(GetComponent(), "ItemIndex"));
}

int TwwDBCustomComboBoxRead::ItemCount() const
{
    auto* items = dynamic_cast<TStrings*>(GetObjectProp(GetComponent(), "Items"));
    return items ? items->Count() : 0;
}

void TwwDBCustomComboBoxRead::Select(int index) { SetOrdProp(GetComponent(), "ItemIndex", index); }

} // namespace zrv
