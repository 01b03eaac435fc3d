/*
 * Registers the socket connection, object broker and base form classes with the class registry;
 * the static initialiser runs this once, so later calls do nothing.
 */
#include "forms/base/BaseFormClasses.h"

#include "forms/base/BaseGene.h"
#include "forms/base/ObjBrkr.h"
#include "forms/base/SConnect.h"

namespace zrv {

void RegisterBaseFormClasses()
{
    static const bool done = [] {
        RegisterClass(TSocketConnection::StaticClassInfo());
        RegisterClass(TSimpleObjectBroker::StaticClassInfo());
        RegisterClass(TfrmBaseGene::StaticClassInfo());
        return true;
    }();
    static_cast<void>(done);
}

} // namespace zrv
