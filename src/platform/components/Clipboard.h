#pragma once
// The desktop's clipboard as plain text (UTF-8).

#include <string>

namespace zrv {

void SetClipboardText(const std::string& text);
// Empty when the clipboard holds no text.
std::string ClipboardText();

} // namespace zrv
