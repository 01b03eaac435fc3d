// The first line a trusted proxy sends: any bytes give a header or a reason, never more than the
// protocol's line, and what is read back names an address that reads again as itself.
#include "ProxyHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto header = zrv::ProxyHeader::Parse(line, error);
    if (!header) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (line.size() > zrv::ProxyHeader::kMaxLength || !zrv::ProxyHeader::MayStart(line))
        std::abort();
    if (header->known) {
        std::string again;
        const std::string v = header->address.find(':') != std::string::npos ? "TCP6 " : "TCP4 ";
        const auto reread = zrv::ProxyHeader::Parse("PROXY " + v + header->address + " "
                + header->address + " " + std::to_string(header->port) + " 1\r\n",
            again);
        if (!reread || reread->address != header->address || reread->port != header->port)
            std::abort();
    }
    return 0;
}
