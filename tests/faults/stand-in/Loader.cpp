// Loads the library named on the command line as the shell loads a module (now, locally) and
// says what the loader said: "loaded", or the loader's error. Exit code 0 when it loaded.
#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: faults-loader <library>\n");
        return 2;
    }
    void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        std::printf("%s\n", error ? error : "unknown error");
        return 1;
    }
    std::printf("loaded\n");
    dlclose(handle);
    return 0;
}
