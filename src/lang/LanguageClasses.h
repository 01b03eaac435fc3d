#pragma once
// The language layer's component classes (the code converter, the language controller), entered
// in the class registry so that form descriptions can name them. The module's runtime calls this
// once, in layer order; calling it again does nothing.

namespace zrv {

void RegisterLanguageClasses();

} // namespace zrv
