#pragma once
// The components layer's registration: the standard component classes, entered in the class
// registry so form descriptions can name them, the description reader that forms read their
// descriptions with, and the dialog presenter that runs forms modally. Call it once before the
// first form is created (the framework's controls do it in RegisterControlClasses).

namespace zrv {

void RegisterStandardClasses();

} // namespace zrv
