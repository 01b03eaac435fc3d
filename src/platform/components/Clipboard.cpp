/*
 * Reads and writes the clipboard's text through Qt's application clipboard, doing nothing or
 * yielding an empty string when there is no clipboard.
 */
#include "platform/components/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zrv {

void SetClipboardText(const std::string& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(text));
}

std::string ClipboardText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().toStdString() : std::string();
}

} // namespace zrv
