// The rights answer of "GetPower" comes from the server: any elements, of any kind, are read
// into the two right flags and the data limit without harm. Input: the answer's elements
// separated by "\x01"; an element starting with "#" is sent as a number.
#include "forms/base/BaseSession.h"
#include "forms/base/HostServices.h"
#include "forms/base/MessageLog.h"
#include "forms/base/ServerLink.h"
#include "lib/StrFields.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zrv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TBaseSession session;
    static THostServices host(session);
    static TMessageLog log(session, host);
    static TServerLink link(session, log);

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<Variant> items;
    size_t start = 0;
    while (items.size() < 8) {
        const size_t sep = input.find('\x01', start);
        std::string item = input.substr(start, sep == std::string::npos ? sep : sep - start);
        if (item.starts_with("#"))
            items.emplace_back(StrToFloatOr(item.substr(1), 0));
        else
            items.push_back(Variant(item));
        if (sep == std::string::npos)
            break;
        start = sep + 1;
    }
    link.ApplyRights(Variant::ArrayOf(items));
    link.ApplyRights(Variant(input)); // not an array at all
    link.RightFlag7();
    link.RightFlag8();
    return 0;
}
