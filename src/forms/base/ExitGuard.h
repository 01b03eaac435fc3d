#pragma once
// TExitGuard: one field check at a time. A check that fails shows a message and puts the focus
// back in its field; both move the focus (to the message box and back, to the field from
// wherever Tab had taken it), and every move fires the exit of some field. Those exits belong to
// the check that is running and must not check again, or each message raises the next one.

#include "platform/components/WinControl.h"

#include <functional>

namespace zrv {

class TExitGuard {
public:
    // Whether a check is running (its message may be up).
    bool Busy() const { return busy_; }
    // Runs `check` for `field` unless a check is running (then the exit is not a check of its own:
    // true). `check` returns whether the field passed; a field that did not pass gets the focus
    // back (unless it or a control inside it already has it) before the guard lets go.
    bool Run(TWinControl* field, const std::function<bool()>& check);
    // Runs `work` (a message box of the window, say) as a check: the exits its focus moves fire
    // check nothing.
    template <typename F> auto Hold(F&& work)
    {
        const bool was = busy_;
        busy_ = true;
        struct TRestore {
            bool& flag;
            bool value;
            ~TRestore() { flag = value; }
        } restore { busy_, was };
        return work();
    }

private:
    bool busy_ = false;
};

} // namespace zrv
