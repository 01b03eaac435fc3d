#pragma once
// The standard component classes, entered in the class registry so form descriptions can name
// them. The module's runtime calls this first of the layers' registrations (test programs, when
// they make their application); calling it again does nothing.

namespace zrv {

void RegisterStandardClasses();

} // namespace zrv
