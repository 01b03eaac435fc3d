// Client and server profiles are edited by hand at every installation: any profile text gives
// readers whose folders are normalised, whose server list holds only usable names, and whose
// failure is always named by an error code.
#include "FuzzFiles.h"
#include "config/OrvaneINI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zrv;

namespace {

void CheckFolder(const std::string& folder)
{
    if (folder.empty() || folder.back() != '/' || folder.find('\\') != std::string::npos)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string registry = fuzzfiles::Write("registry.ini",
        "[Software\\ZRV\\Orvane]\nClientPath=" + fuzzfiles::Folder()
            + "\nServerPath=" + fuzzfiles::Folder() + "\nProfileType=0\n");
    ::setenv("ZRV_REGISTRY_FILE", registry.c_str(), 1);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzzfiles::Write("OrvaneC.ini", bytes);
    fuzzfiles::Write("OrvaneS.ini", bytes);

    TOrvaneIniC client;
    if (client.ClientPath != fuzzfiles::Folder())
        std::abort();
    for (const std::string& folder : client.WorkDLLPaths)
        CheckFolder(folder);
    if (client.UIConvertMode != 0 && client.UIConvertMode != 2 && client.UIConvertMode != 4)
        std::abort();
    if (client.DBConvertMode > 2)
        std::abort();
    if (client.ErrorCode.empty()) {
        // A server list with at least one trimmed name, each with its port.
        if (client.Servers.LowBound(1) != 0 || client.Servers.HighBound(1) != 1
            || client.Servers.Count(2) < 1)
            std::abort();
        for (int i = client.Servers.LowBound(2); i <= client.Servers.HighBound(2); ++i) {
            const std::string name = client.Servers.At(0, i).ToString();
            if (name.empty() || name.find(';') != std::string::npos || name.front() == ' '
                || name.back() == ' ')
                std::abort();
            client.Servers.At(1, i).ToString();
        }
    } else if (client.ErrorCode != "E;000016") {
        std::abort();
    }

    TOrvaneIniS server;
    if (server.ServerPath != fuzzfiles::Folder())
        std::abort();
    for (const std::string& folder : server.WorkDLLPaths)
        CheckFolder(folder);
    if (server.Databases.Count(1) != 4 || server.Databases.Count(2) != 8)
        std::abort();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
            server.Databases.At(i, j).ToString();
    return 0;
}
