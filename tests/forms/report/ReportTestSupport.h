#pragma once
// The module's window on a fresh installation: the host stand-in and the application server in
// this process, a server profile whose work folder holds a fake server library (or none, or one
// without its export), and fake queue-manager and browser objects that record their calls.

#include "../base/BaseGeneTestSupport.h"
#include "ReportStore.h"
#include "controls/BtChkBox.h"
#include "controls/SelectPnl.h"
#include "controls/ZrcEdit.h"
#include "forms/report/Kvsr58CF.h"
#include "platform/Automation.h"
#include "platform/VariantStream.h"
#include "platform/components/Button.h"
#include "platform/components/GroupBox.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/SpeedButton.h"
#include "platform/components/ToggleButton.h"

#include <QApplication>
#include <QWidget>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace zrv {
inline void PrintTo(const Variant& v, std::ostream* os) { *os << v.Debug(); }
} // namespace zrv

namespace zrv::test {

// Calls the fake automation objects received.
struct TFakeCalls {
    std::vector<Variant> openReport; // the argument of each "OpenReport"
    bool waitingShown = false; // the waiting window was on screen while the report opened
    int openAnswer = 0;
    std::vector<std::string> navigated; // addresses given to the browser
    std::map<std::string, Variant> browserProps;
};

inline TFakeCalls& FakeCalls()
{
    static TFakeCalls calls;
    return calls;
}

class TFakeQueueManager : public DispatchObject {
public:
    TFakeQueueManager()
    {
        AddMethod("OpenReport", [](std::span<Variant> a) {
            NeedArgs("OpenReport", a, 1);
            FakeCalls().openReport.push_back(a[0]);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmRunningWinC" && w->isVisible())
                    FakeCalls().waitingShown = true;
            return Variant(FakeCalls().openAnswer);
        });
    }
};

class TFakeBrowser : public DispatchObject {
public:
    TFakeBrowser()
    {
        for (const char* p :
            { "Visible", "Left", "Top", "Height", "Width", "MenuBar", "AddressBar", "ToolBar" })
            AddProperty(
                p, [p] { return FakeCalls().browserProps[p]; },
                [p](const Variant& v) { FakeCalls().browserProps[p] = v; });
        AddMethod("Navigate", [](std::span<Variant> a) {
            NeedArgs("Navigate", a, 1);
            FakeCalls().navigated.push_back(a[0].ToString());
            return Variant();
        });
    }
};

// Runs SQL on the host's demo database.
inline void DemoSql(const std::string& sql)
{
    sqlite3* db = nullptr;
    const std::string path = (Installation::Get().folder / "demo.db").string();
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

struct ReportFixture : WindowFixture<TfrmKvsr58> {
    enum class TLibrary { Fake, NoExport, Missing, Demo };

    void SetUp() override
    {
        WindowFixture::SetUp();
        Installation& inst = Installation::Get();
        store = std::make_unique<ReportStore>(inst.ServerDatabase());
        store->SetSetting("RequestFailure", "");
        store->SetRights("DS", "KVSR58", { "Y,Y,Y,YYYYYYYY", "" });
        record = inst.folder / "svrlib-args.bin";
        std::filesystem::remove(record);
        ::setenv("ZRV_FAKE_SVR_RECORD", record.c_str(), 1);
        ::unsetenv("ZRV_FAKE_SVR_FAIL");
        ::unsetenv("ZRV_FAKE_SVR_RELEASE");
        UseLibrary(TLibrary::Fake);
        FakeCalls() = {};
        RegisterClassFactory("QueueManagerC.Class1",
            []() -> DispatchPtr { return std::make_shared<TFakeQueueManager>(); });
        RegisterClassFactory("InternetExplorer.Application",
            []() -> DispatchPtr { return std::make_shared<TFakeBrowser>(); });
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        UnregisterClassFactory("QueueManagerC.Class1");
        UnregisterClassFactory("InternetExplorer.Application");
        DemoSql("DELETE FROM SYSSET WHERE COMPANY = 'DEMO' AND NAME IN ('SYS181', 'SYS026', "
                "'SYS007', 'SYS008', 'SYS009', 'SYS010'); UPDATE ADMMB SET MB010 = "
                "'N' WHERE MB001 = 'KVSR58';");
    }

    // The server profile's one work folder: the fake library's, the one without the export,
    // or an empty folder.
    void UseLibrary(TLibrary library)
    {
        Installation& inst = Installation::Get();
        const auto server = inst.folder / "server";
        std::filesystem::create_directories(server / "empty");
        const std::string base = KV_FAKE_SVRLIB_DIR;
        const std::string folder = library == TLibrary::Fake ? base + "/export"
            : library == TLibrary::NoExport                  ? base + "/noexport"
            : library == TLibrary::Demo                      ? std::string(KV_BIN_DIR)
                                                             : (server / "empty").string();
        std::ofstream(server / "OrvaneS.ini") << "[WorkDLLPath]\nPath1=" << folder << "\n";
        std::ofstream(inst.folder / "registry.ini")
            << "[Software\\ZRV\\Orvane]\nClientPath=" << (inst.folder / "client").string()
            << "\nServerPath=" << server.string() << "\n";
    }

    TfrmKvsr58* Open() { return OpenShown(Context()); }

    // The argument array the fake library was run with; empty when it was not run.
    Variant LibraryArgs() const
    {
        std::ifstream in(record, std::ios::binary);
        if (!in)
            return Variant();
        const std::string bytes(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return DecodeValue(bytes);
    }

    // Whether the waiting window is on screen.
    static bool WaitingVisible()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmRunningWinC" && w->isVisible())
                return true;
        return false;
    }

    std::unique_ptr<ReportStore> store;
    std::filesystem::path record;
};

} // namespace zrv::test
