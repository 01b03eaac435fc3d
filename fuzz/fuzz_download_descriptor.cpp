// The host's descriptor of a newer file: any text gives a stamp and a folder, and the folder is
// empty or ends with a separator, so the archive name built on it stays inside it.
#include "config/ZRDownLoadNewFileU.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const zrv::TFileDescriptor d = zrv::ParseFileDescriptor(input);
    if (!d.Folder.empty() && d.Folder.back() != '/' && d.Folder.back() != '\\')
        std::abort();
    if (d.Stamp.size() > input.size() || d.Folder.size() > input.size())
        std::abort();
    const std::string remote = zrv::RemoteArchiveName(d.Folder, "/opt/zrv/C_PKG/KVSR58S.dll");
    if (remote.rfind(d.Folder, 0) != 0 && !d.Folder.empty())
        std::abort();
    zrv::IsNetworkPath(d.Folder);
    return 0;
}
