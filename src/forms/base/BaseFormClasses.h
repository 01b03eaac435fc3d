#pragma once
// The base form's classes (the form, its server connection and object broker), entered in the
// class registry so that form descriptions can name them. The module's runtime calls this once,
// in layer order; calling it again does nothing.

namespace zrv {

void RegisterBaseFormClasses();

} // namespace zrv
