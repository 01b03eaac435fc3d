/*
 * Registers the remote server component's class info under TComponent, with no properties of its
 * own added.
 */
#include "platform/components/RemoteServer.h"

namespace zrv {

const TClassInfo& TCustomRemoteServer::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TCustomRemoteServer>(
        "TCustomRemoteServer", TComponent::StaticClassInfo());
    return info;
}

TCustomRemoteServer::TCustomRemoteServer(TComponent* owner)
    : TComponent(owner)
{
}

} // namespace zrv
