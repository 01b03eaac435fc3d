/*
 * Implements the browser automation object. The constructor registers each window setting as a
 * property read from and written to its own member, plus a "Navigate" method. Navigate checks the
 * address, then starts the browser as a detached process. It records the address only after the
 * browser starts.
 */
#include "TWebBrowserObject.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdlib>

namespace zrv {

namespace {

    // The getter captures the field by reference, so each read returns the member's current value.
    // The field must outlive the getter, which holds for the object's own members.
    template <typename T> DispatchObject::Getter Value(const T& field)
    {
        return [&field] { return Variant(field); };
    }

} // namespace

TWebBrowserObject::TWebBrowserObject()
{
    // Each setter converts the incoming Variant to the member's type before storing it.
    AddProperty("Visible", Value(visible_), [this](const Variant& v) { visible_ = v.ToBool(); });
    AddProperty("MenuBar", Value(menuBar_), [this](const Variant& v) { menuBar_ = v.ToBool(); });
    AddProperty(
        "AddressBar", Value(addressBar_), [this](const Variant& v) { addressBar_ = v.ToBool(); });
    AddProperty("ToolBar", Value(toolBar_), [this](const Variant& v) { toolBar_ = v.ToBool(); });
    AddProperty("Left", Value(left_), [this](const Variant& v) { left_ = v.ToInt(); });
    AddProperty("Top", Value(top_), [this](const Variant& v) { top_ = v.ToInt(); });
    AddProperty("Width", Value(width_), [this](const Variant& v) { width_ = v.ToInt(); });
    AddProperty("Height", Value(height_), [this](const Variant& v) { height_ = v.ToInt(); });
    // LocationURL is registered with a getter only and answered as wide text. Only a successful
    // Navigate changes it.
    AddProperty("LocationURL", [this] { return Variant::Wide(location_); });
    AddMethod("Navigate", [this](std::span<Variant> args) {
        NeedArgs("Navigate", args, 1);
        Navigate(args[0].ToString());
        return Variant();
    });
}

void TWebBrowserObject::Navigate(const std::string& address)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty())
        throw AutomationError("Navigate: not a web address: " + address);
    // An empty ZRV_BROWSER counts as unset and falls back to xdg-open.
    const char* chosen = std::getenv("ZRV_BROWSER");
    const QString program = QString::fromUtf8(chosen && *chosen ? chosen : "xdg-open");
    // The address goes to the browser as one argument; no shell sees it.
    if (!QProcess::startDetached(program, QStringList { QString::fromStdString(address) }))
        throw AutomationError(
            "Navigate: the browser " + program.toStdString() + " cannot be started");
    // Set last, so a refused address or a failed start leaves LocationURL at the previous address.
    location_ = address;
}

} // namespace zrv
