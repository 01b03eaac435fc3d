#pragma once
// The controller a module's server library hands out. A report window (direct query, report
// design, web report) and the application server's job runner load "<module>S.dll" by name, take
// its export "GetSvrController" and drive the controller through these operations, in this order
// of the interface: Version, Release, Run.
//
// Run takes the twelve-element argument array (bounds 0..11):
//   [job id, extension name, company, user, database, condition array, condition count (integer),
//    kind in upper case ("R" report, "CR" web form), J8, product id, direct view (0 or 1),
//    interface code page text]
// Release ends the controller's work and returns the text of its last failure ("" when none);
// the caller deletes nothing: the controller frees itself in Release.
//
// Neither operation may let an exception out of the library: Run reports a failure through its
// result and `error`.

#include "platform/Variant.h"

#include <string>

namespace zrv {

class ISvrController {
public:
    virtual int Version() const noexcept = 0;
    virtual std::string Release() noexcept = 0;
    virtual bool Run(const Variant& args, std::string& error) noexcept = 0;

protected:
    virtual ~ISvrController() = default;
};

inline constexpr int kSvrControllerVersion = 1;

} // namespace zrv

// The export's type; nullptr when the library cannot make a controller.
extern "C" {
typedef zrv::ISvrController* (*TGetSvrController)();
}
