// The machine registry file is written by installers and people: any contents are read, and a
// lookup always sees the file as it is now, even when it was rewritten a moment ago with the same
// length.
#include "FuzzFiles.h"
#include "platform/IniFile.h"
#include "platform/MachineRegistry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zrv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static const std::string path = fuzzfiles::Write("registry.ini", "");
    ::setenv("ZRV_REGISTRY_FILE", path.c_str(), 1);
    fuzzfiles::Write("registry.ini", bytes);
    const IniFile expected = IniFile::FromBytes(bytes);
    for (const std::string& section : expected.ReadSections()) {
        // A section whose name is only blanks, control characters and backslashes names no key.
        if (std::all_of(section.begin(), section.end(),
                [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\\'; }))
            continue;
        if (!MachineRegistry::KeyExists(section) || !MachineRegistry::KeyExists("\\" + section))
            std::abort();
        const auto names = MachineRegistry::ValueNames(section);
        for (const std::string& name : names) {
            const auto value = MachineRegistry::ReadString(section, name);
            if (!value)
                std::abort(); // a listed value can be read
        }
    }
    // The values a profile reader asks for agree with the file's own reading.
    for (const char* name : { "ClientPath", "ServerPath", "ProfileType" }) {
        const auto value = MachineRegistry::ReadString("Software\\ZRV\\Orvane", name);
        const bool inFile = expected.SectionExists("Software\\ZRV\\Orvane")
            && expected.ValueExists("Software\\ZRV\\Orvane", name);
        if (inFile && (!value || *value != expected.ReadString("Software\\ZRV\\Orvane", name, "")))
            std::abort();
    }
    return 0;
}
