#pragma once
// The module's runtime: what the library sets up in the shell's process while the shell holds a
// controller, and takes down when it holds none, so that the shell can unload the library.
// The first reference (the first GetController) enters every layer's classes in the class
// registry, in layer order, and starts the component model on the shell's Qt application (its
// event router, application and screen objects and dialog presenter). Dropping the last
// reference (freeing the last controller) takes the component model down again and restores what
// it changed in the application; when that happens from inside module code (the shell frees the
// controller while it is told of the window's destruction) it waits until that code is left.
// The library never makes the Qt application: without one, no reference can be taken.

namespace zrv {

class TModuleRuntime {
public:
    // A counted reference; test it before use.
    class Reference {
    public:
        Reference();
        ~Reference();
        Reference(const Reference&) = delete;
        Reference& operator=(const Reference&) = delete;
        explicit operator bool() const { return held_; }

    private:
        bool held_ = false;
    };

    static bool Running();
    static int References();

private:
    static bool Acquire();
    static void Release();
};

// The registrations of the module layer: the controller class GetController makes.
void RegisterModuleClasses();
// The library's main block, which the library's own source defines (the module's enters its
// window class; a test program that links the module layer defines its own). The runtime runs it
// once, after every layer has entered its classes.
void LibraryMainBlock();

} // namespace zrv
