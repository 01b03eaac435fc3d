#pragma once
// The controls of a window whose values a condition scheme keeps: every named control of the
// option pages, in tab order, except those on the pages the options form owns (the system page
// and the schedule page).

#include <string>
#include <vector>

namespace zrv {

class TPageControl;
class TTabSheet;

// Entries "name.property;" for the pages of `pages` other than `skipped`: an edit or spin edit ".text", a
// combo box ".itemindex", a check box or radio button ".checked", a selection panel ".style",
// a radio group ".itemindex"; memos and other controls give no entry. The parts of a selection
// panel or radio group are no entries of their own.
std::string CollectSchemeFieldList(TPageControl* pages, const std::vector<TTabSheet*>& skipped);

} // namespace zrv
