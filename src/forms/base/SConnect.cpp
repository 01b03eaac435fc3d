/*
 * Registers the connection's published properties and keeps two sources for the server object. A
 * handed-over local object takes precedence over the socket's remote one. Address, port and server
 * name are stored in the socket itself. The object broker is tracked through free notifications,
 * so a destroyed broker is cleared.
 */
#include "forms/base/SConnect.h"

#include "forms/base/ObjBrkr.h"

namespace zrv {

const TClassInfo& TSocketConnection::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TSocketConnection>("TSocketConnection",
        TCustomRemoteServer::StaticClassInfo(), [](TClassBuilder<TSocketConnection>& c) {
            c.Text("Address", &TSocketConnection::Address, &TSocketConnection::SetAddress);
            c.Int("Port", &TSocketConnection::Port, &TSocketConnection::SetPort);
            c.Text("ServerName", &TSocketConnection::ServerName, &TSocketConnection::SetServerName);
            c.Bool("SupportCallbacks", &TSocketConnection::SupportCallbacks,
                &TSocketConnection::SetSupportCallbacks);
            c.Reference<TSimpleObjectBroker>("ObjectBroker", &TSocketConnection::ObjectBroker,
                &TSocketConnection::SetObjectBroker);
        });
    return info;
}

TSocketConnection::TSocketConnection(TComponent* owner)
    : TCustomRemoteServer(owner)
    , socket_(std::make_unique<SocketConnection>())
{
}

TSocketConnection::~TSocketConnection()
{
    localServer_ = Variant();
    socket_->Close();
}

void TSocketConnection::SetObjectBroker(TSimpleObjectBroker* broker)
{
    // Setting the same broker again returns early, so its notification is not registered twice.
    if (broker_ == broker)
        return;
    if (broker_)
        broker_->RemoveFreeNotification(this);
    broker_ = broker;
    if (broker_)
        broker_->FreeNotification(this);
}

bool TSocketConnection::Connected() const
{
    // A handed-over object counts as connected even while the socket is closed.
    return !localServer_.IsEmpty() || socket_->Connected();
}

void TSocketConnection::SetConnected(bool connected)
{
    if (connected) {
        // When already connected, including through a handed-over object, the socket is not opened
        // again.
        if (!Connected())
            socket_->Open();
        return;
    }
    localServer_ = Variant();
    socket_->Close();
}

Variant TSocketConnection::AppServer() const
{
    if (!localServer_.IsEmpty())
        return localServer_;
    DispatchPtr remote = socket_->AppServer();
    return remote ? Variant(remote) : Variant();
}

void TSocketConnection::SetLocalAppServer(const Variant& server)
{
    // The socket is closed first, so Connected and AppServer answer from the handed-over object
    // alone. Handing over an empty Variant leaves the connection disconnected.
    socket_->Close();
    localServer_ = server;
}

void TSocketConnection::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // Clears the pointer when the broker is destroyed, so ObjectBroker does not hand out a freed
    // broker.
    if (operation == TOperation::opRemove && component == broker_)
        broker_ = nullptr;
}

} // namespace zrv
