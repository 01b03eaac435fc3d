#pragma once
// TCustomRemoteServer: a component that reaches an application server and hands out its server
// object. Data sets that are filled from a provider of that server name it as their
// RemoteServer; the connection components derive from it.

#include "platform/Variant.h"
#include "platform/components/Component.h"

namespace zrv {

class TCustomRemoteServer : public TComponent {
public:
    explicit TCustomRemoteServer(TComponent* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // The server object; empty while there is none (not connected).
    virtual Variant AppServer() const { return {}; }
};

} // namespace zrv
