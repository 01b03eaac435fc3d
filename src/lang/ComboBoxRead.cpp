#include "lang/ComboBoxRead.h"

#include "platform/components/ComboBox.h"

namespace zrv {

void TCustomComboBoxRead::ApplyAll()
{
    const int index = SelectedIndex();
    TComponentRead::ApplyAll();
    // A list that got shorter than the choice keeps what it has now.
    if (index >= 0 && index < ItemCount() && SelectedIndex() != index)
        Select(index);
}

int TCustomComboBoxRead::SelectedIndex() const
{
    auto* combo = dynamic_cast<TComboBox*>(GetComponent());
    return combo ? combo->ItemIndex() : -1;
}

int TCustomComboBoxRead::ItemCount() const
{
    auto* combo = dynamic_cast<TComboBox*>(GetComponent());
    return combo ? combo->Items()->Count() : 0;
}

void TCustomComboBoxRead::Select(int index)
{
    if (auto* combo = dynamic_cast<TComboBox*>(GetComponent()))
        combo->SetItemIndex(index);
}

} // namespace zrv
