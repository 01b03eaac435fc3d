#pragma once
// The base form as a module window of its own, for the tests of the base form: the report
// counter as its server and the lookup window created, as every report window of the module has
// them, without the options form the module's window derives from.

#include "forms/base/BaseGene.h"
#include "forms/base/SConnect.h"

namespace zrv::test {

class TfrmKvsBase : public TfrmBaseGene {
public:
    explicit TfrmKvsBase(TComponent* owner)
        : TfrmBaseGene(owner)
    {
    }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo& info
            = TClassInfo::Define<TfrmKvsBase>("TfrmKvsBase", TfrmBaseGene::StaticClassInfo());
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void FormCreate(TObject* sender) override
    {
        TfrmBaseGene::FormCreate(sender);
        SetModuleVersion("890619");
    }
    void ChooseServerName(TSocketConnection* connection) override
    {
        TfrmBaseGene::ChooseServerName(connection);
        connection->SetServerName("ReportCounterS.dmReportCounter");
    }
    void InitFormSettings() override
    {
        TfrmBaseGene::InitFormSettings();
        SetServiceFlags(4);
    }
};

} // namespace zrv::test
