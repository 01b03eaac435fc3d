// The readers of texts that come from outside the window: recipient lists (from the server, or
// restored) and portal replies. Whatever comes in, reading never fails hard, a list read and
// written again reads back the same, and the portal's users survive being listed.
//
// The input's first byte chooses the reader, the rest is the text.
#include "forms/options/PortalUsers.h"
#include "forms/options/RecipientXml.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zrv;

namespace {

const std::vector<std::string> kTypes { kErpUserType, kPortalUserType };

void RecipientList(const std::string& text)
{
    const std::vector<TRecipientRow> rows = ReadRecipients(text, kTypes);
    if (rows.empty())
        std::abort(); // there is always a row to type in
    const std::string xml = WriteRecipients(rows);
    std::vector<TRecipientRow> named;
    for (const TRecipientRow& row : rows)
        if (!row[rcID].empty())
            named.push_back(row);
    if (named.empty()) {
        if (xml != kNoRecipients)
            std::abort();
        return;
    }
    if (ReadRecipients(xml, kTypes) != named)
        std::abort(); // what we write, we read back the same
}

void PortalReply(const std::string& text)
{
    const TPortalReply reply = ReadPortalReply(text);
    if (!reply.Parsed && (reply.HasStatus || !reply.Users.empty()))
        std::abort();
    const TPortalCall call = CallPortalUsers("http://portal/ws", PortalRequest("U", "C", "zh_CN"),
        [&](const std::string&, const std::string&, const std::string&) { return text; });
    if (call.Reply != text || (!text.empty() && reply.Succeeded() != call.Message.empty()))
        std::abort(); // a failure is always said, a success never
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        PortalReply(text);
    else
        RecipientList(text);
    return 0;
}
