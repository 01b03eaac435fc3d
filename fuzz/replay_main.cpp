// Replays fuzz inputs through a target's entry function: fuzz_replay <target> <folder|file>...
// A missing folder counts as empty; an entry that aborts or trips a check fails the test.
#include "FuzzEntries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

// The process exits with 2 on a usage error or an unknown target, and with 0 after every input has
// run; a failing input ends it inside the entry's run.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <folder|file>...\n");
        return 2;
    }
    const FuzzEntry* entry = nullptr;
    // There is no break, so if two entries share a name the last one is used.
    for (const FuzzEntry& e : kFuzzEntries)
        if (std::strcmp(e.name, argv[1]) == 0)
            entry = &e;
    if (!entry) {
        std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        fs::path p(argv[i]);
        std::error_code ec;
        // Errors are read into ec rather than thrown, so a path that does not exist adds nothing
        // and counts as an empty folder.
        if (fs::is_directory(p, ec)) {
            // Only regular files count; names that begin with '.' are skipped.
            for (const auto& f : fs::recursive_directory_iterator(p))
                if (f.is_regular_file() && f.path().filename().string()[0] != '.')
                    inputs.push_back(f.path());
        } else if (fs::is_regular_file(p, ec)) {
            inputs.push_back(p);
        }
    }
    // Sorting makes the replay order the same on every run and every file system.
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        std::vector<char> bytes(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The name is printed and flushed before the run, so if the entry aborts, the last line
        // shown names the input that did it.
        std::printf("%s\n", p.string().c_str());
        std::fflush(stdout);
        entry->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%s: %zu inputs replayed\n", entry->name, inputs.size());
    return 0;
}
