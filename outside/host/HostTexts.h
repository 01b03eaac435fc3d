#pragma once
// The host's own texts (the lookup window, the date quick-pick, the lookup titles and column
// captions) in the interface language of the installation's client. The texts are written in
// simplified Chinese in the code; English and traditional-Chinese forms come from one table
// here, so that a text the table lacks stays as it is written rather than half converted.

#include <string>
#include <string_view>

namespace zrv {

// "CHS", "CHT" or "ENG": the client profile's interface code page (UICodePage of OrvaneC.ini in
// the client folder that the machine registry names; 936, 950 or 437), the system code page
// when the profile says nothing.
std::string HostLanguage();

// The text in the language; the simplified text itself for "CHS" or a text the table lacks.
std::string HostText(std::string_view simplified, std::string_view language);
// The same in the installation's language.
std::string HostText(std::string_view simplified);

// A message template of the company database (type letter, six-digit number, its simplified
// text) in the installation's language: the English template for "ENG" (the "%s" parameters in
// the same order), else the text as stored; the module converts a traditional-Chinese
// interface's messages itself.
std::string HostMessage(std::string_view type, std::string_view number, const std::string& text);

} // namespace zrv
