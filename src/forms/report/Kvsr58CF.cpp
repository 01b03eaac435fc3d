#include "forms/report/Kvsr58CF.h"

namespace zrv {

const TClassInfo& TfrmKvsr58::StaticClassInfo()
{
    static const TClassInfo& info
        = TClassInfo::Define<TfrmKvsr58>("TfrmKvsr58", TfrmBaseOpt::StaticClassInfo());
    return info;
}

TfrmKvsr58::TfrmKvsr58(TComponent* owner)
    : TfrmBaseOpt(owner)
{
}

void TfrmKvsr58::FormCreate(TObject* sender)
{
    TfrmBaseOpt::FormCreate(sender);
    SetModuleVersion("890619");
}

} // namespace zrv
