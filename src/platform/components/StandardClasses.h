#pragma once
// The components layer's registration: the standard component classes, entered in the class
// registry so form descriptions can name them, the description reader that forms read their
// descriptions with, and the dialog presenter that runs forms modally. The module's runtime calls
// it first of the layers' registrations (test programs, when they make their application);
// calling it again does nothing.

namespace zrv {

void RegisterStandardClasses();

} // namespace zrv
