#pragma once
// TCustomComboBoxRead: the reader for standard combo boxes. Replacing a combo box's items
// clears its choice, so the reader remembers the chosen item before applying the element and
// chooses it again afterwards, when the list still has that many items.

#include "lang/ComponentRead.h"

namespace zrv {

class TCustomComboBoxRead : public TComponentRead {
public:
    using TComponentRead::TComponentRead;
    void ApplyAll() override;

protected:
    // The chosen item (-1: none), and choosing it again.
    virtual int SelectedIndex() const;
    virtual int ItemCount() const;
    virtual void Select(int index);
};

} // namespace zrv
