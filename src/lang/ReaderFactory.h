#pragma once
// TReaderFactory: the reader that fits a component: the data-aware combo box reader for the
// component pack's combo boxes, the combo box reader for any standard combo box, the plain
// component reader for everything else.

#include "lang/LangRead.h"

#include <memory>

namespace zrv {

class TReaderFactory {
public:
    static std::shared_ptr<ILangRead> CreateReader(TComponent* component, xmlNodePtr element);
};

} // namespace zrv
