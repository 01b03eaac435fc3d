#pragma once
// TwwDBCustomComboBoxRead: the reader for the data-aware combo boxes of the component pack
// (classes descending from "TwwDBCustomComboBox"). They are reached through their published
// "ItemIndex" and "Items" only, as the language files reach every control.

#include "lang/ComboBoxRead.h"

namespace zrv {

class TwwDBCustomComboBoxRead : public TCustomComboBoxRead {
public:
    using TCustomComboBoxRead::TCustomComboBoxRead;
    static constexpr const char* kClassName = "TwwDBCustomComboBox";

protected:
    int SelectedIndex() const override;
    int ItemCount() const override;
    void Select(int index) override;
};

} // namespace zrv
