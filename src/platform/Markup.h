#pragma once
// Text placed in markup: element content, or an attribute value between double or single quotes,
// in XML and in HTML alike. & < > " ' become references (' as &#39;, which both read), and the
// control characters XML 1.0 does not allow at all (below 0x20 except tab, line feed and carriage
// return) are left out. Everything else, UTF-8 included, passes unchanged.

#include <string>
#include <string_view>

namespace zrv {

std::string EscapeMarkup(std::string_view text);

} // namespace zrv
