/*
 * Opens finished reports through automation objects: the queue manager receives a key made of the
 * job ID, job key, user and product, and a browser object is sent to an address, with Qt's desktop
 * services as the fallback. Failures are reported in the returned values.
 */
#include "forms/report/ReportViewers.h"

#include "forms/base/CallErrors.h"
#include "platform/Automation.h"
#include "platform/Variant.h"

#include <QDesktopServices>
#include <QUrl>

namespace zrv {

TQueueOpen OpenWithQueueManager(
    const std::string& jobID, const std::string& jobKey, const std::string& user, int32_t productID)
{
    TQueueOpen result;
    DispatchPtr queue;
    // When creation fails, the error text is kept and created stays false.
    if (const auto failure = TryCall([&] { queue = CreateObject("QueueManagerC.Class1"); }))
        result.error = failure->text;
    if (!queue)
        return result;
    result.created = true;
    const Variant key
        = Variant::ArrayOf({ Variant(jobID), Variant(jobKey), Variant(user), Variant(productID) });
    try {
        const Variant answer = queue->Call(
            "OpenReport", { Variant::ArrayOf({ key, Variant(user), Variant(true) }) });
        // A non-zero answer leaves opened false without any error text.
        result.opened = answer.ToInt() == 0;
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

bool OpenInBrowserWindow(const std::string& address)
{
    bool navigated = false;
    const auto failure = TryCall([&] {
        if (DispatchPtr browser = CreateObject("InternetExplorer.Application")) {
            browser->Put("Visible", Variant(true));
            browser->Put("Left", Variant(0));
            browser->Put("Top", Variant(0));
            browser->Put("Height", Variant(720));
            browser->Put("Width", Variant(1024));
            browser->Put("MenuBar", Variant(false));
            browser->Put("AddressBar", Variant(false));
            browser->Put("ToolBar", Variant(false));
            browser->Call("Navigate", { Variant(address) });
            navigated = true;
        }
    });
    // If there was no object, or any call failed before navigation, the address goes to the
    // desktop's default browser.
    if (navigated && !failure)
        return true;
    // No browser object on this desktop: its default browser shows the page.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

} // namespace zrv
