#pragma once
// Which controls end a page: Enter in them moves the window to its next page instead of the next
// control. A control counts when it is listed itself, when it is the end edit or the list of a
// listed selection panel (the begin edit never counts: Enter there moves on to the end edit), or
// when it is a button of a listed radio group. The sub-controls of a panel or group may sit
// deeper than its direct children (a panel keeps its edits on inner pages).

#include <vector>

namespace zrv {

class TWinControl;

bool IsPageEndControl(const TWinControl* control, const std::vector<TWinControl*>& listed);

} // namespace zrv
