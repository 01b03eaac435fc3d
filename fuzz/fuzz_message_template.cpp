// Message codes come from the server and message templates from the host's message table: any
// code gives one to ten parameters, and any template with any parameters gives a text to show.
// Input: the message code, a line break, the template.
#include "forms/base/BaseGeneU.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace zrv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\n');
    const std::string code = input.substr(0, cut);
    const std::string templ = cut == std::string::npos ? std::string() : input.substr(cut + 1);

    const TMessageCode m = ParseMessageCode(code);
    if (m.params.empty() || m.params.size() > 10)
        std::abort();
    const std::string text = MessageTextFor(templ, m.params);
    if (!FormatMessageTemplate(templ, m.params) && text.find('\r') == std::string::npos)
        std::abort(); // a template that cannot be filled is shown with its parameters
    if (templ.find('%') == std::string::npos && text != templ)
        std::abort(); // a template without placeholders is shown as it stands
    DialogTypeForLetter(m.type);
    DefaultButtonsForLetter(m.type);
    return 0;
}
