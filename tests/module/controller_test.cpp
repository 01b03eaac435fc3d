// The registrations and the report controller linked in directly, with a small window class
// whose initialisation the test decides: the "ZRV DLL Internal Error" failures, the order of the
// window's own handlers and the controller's events, the result captured on destruction, the
// contract guard and the module's runtime.

#include "forms/base/BaseGene.h"
#include "module/ContractGuard.h"
#include "module/DLLFunc.h"
#include "module/DLLRPCtrller.h"
#include "module/ModuleRuntime.h"
#include "platform/CodePage.h"
#include "platform/components/Application.h"
#include "platform/components/Dialogs.h"
#include "platform/components/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zrv;

namespace {

std::vector<std::string> trace;

class TfrmCtlProbe : public TfrmBaseGene {
public:
    explicit TfrmCtlProbe(TComponent* owner)
        : TfrmBaseGene(owner)
    {
    }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo& info
            = TClassInfo::Define<TfrmCtlProbe>("TfrmCtlProbe", TfrmBaseGene::StaticClassInfo());
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void FormCreate(TObject* sender) override
    {
        TfrmBaseGene::FormCreate(sender);
        // The window's own handlers, which the controller must keep calling.
        OnShow = TNotifyEvent([](TObject*) { trace.push_back("own show"); });
        OnHide = TNotifyEvent([](TObject*) { trace.push_back("own hide"); });
        OnDestroy = TNotifyEvent([](TObject*) { trace.push_back("own destroy"); });
    }
    bool OpenWithContext(const Variant& context) override
    {
        trace.push_back("open " + std::to_string(context.Count()));
        return accept;
    }
    static inline bool accept = true;
};

} // namespace

// This program's main block: the probe window is its window class.
void zrv::LibraryMainBlock() { frmBaseGeneClass = &TfrmCtlProbe::StaticClassInfo(); }

namespace {

struct ControllerFixture : ::testing::Test {
    void SetUp() override
    {
        EnsureApplication();
        RegisterModuleClasses();
        trace.clear();
        savedController = DLLControllerClass;
        savedForm = frmBaseGeneClass;
        frmBaseGeneClass = &TfrmCtlProbe::StaticClassInfo();
        TfrmCtlProbe::accept = true;
    }
    void TearDown() override
    {
        DLLControllerClass = savedController;
        frmBaseGeneClass = savedForm;
        test::ProcessEvents();
    }

    std::unique_ptr<TDLLBaseController> NewController()
    {
        std::unique_ptr<TDLLBaseController> c(GetController());
        c->OnEvent = [](int32_t code, TDLLBaseController*) {
            trace.push_back("event " + std::to_string(code));
        };
        return c;
    }

    TDLLControllerClass savedController = nullptr;
    const TClassInfo* savedForm = nullptr;
};

TEST_F(ControllerFixture, MissingRegistrationsAreRecordedAndAnsweredAsFailures)
{
    ASSERT_NE(DLLControllerClass, nullptr) << "the module layer registers the controller";
    auto controller = NewController();
    EXPECT_NE(dynamic_cast<TDLLRPCtrller*>(controller.get()), nullptr);

    frmBaseGeneClass = nullptr;
    Variant context = Variant::ArrayOf(
        { Variant("DS"), Variant("DEMO"), Variant("DEMO"), Variant(0), Variant() });
    EXPECT_EQ(controller->Open(context), -1);
    EXPECT_EQ(LastContractError(),
        "Open: ZRV DLL Internal Error :\rNot Assign \"frmBaseGeneClass\" varible");
    EXPECT_TRUE(controller->IsClosed());
    EXPECT_TRUE(trace.empty());

    // A window class that is not a module window is refused the same way.
    frmBaseGeneClass = &TForm::StaticClassInfo();
    EXPECT_EQ(controller->Open(context), -1);
    EXPECT_NE(LastContractError().find("is not a TfrmBaseGene class"), std::string::npos);
    EXPECT_TRUE(controller->IsClosed());

    DLLControllerClass = nullptr;
    EXPECT_EQ(GetController(), nullptr);
    EXPECT_EQ(LastContractError(),
        "GetController: ZRV DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
}

// A window whose run-parameter handling raises: the contract answers -1 and records why, and a
// shell handler that raises does not disturb the window's events.
TEST_F(ControllerFixture, WhatRaisesInsideStopsAtTheContract)
{
    auto controller = NewController();
    Variant context = Variant::ArrayOf({ Variant("DS") });
    ASSERT_EQ(controller->Open(context), 0);
    Variant unreadable = Variant::ArrayOf({ Variant("fast") });
    EXPECT_EQ(controller->ApplyCommand(5, 0, unreadable), -1);
    EXPECT_EQ(LastContractError().rfind("ApplyCommand: ", 0), 0u) << LastContractError();

    controller->OnEvent = [](int32_t code, TDLLBaseController*) {
        trace.push_back("event " + std::to_string(code));
        throw std::runtime_error("the shell's handler failed");
    };
    controller->SetVisible(true);
    controller->CloseWindow();
    EXPECT_TRUE(controller->IsClosed());
    EXPECT_EQ(LastContractError(), "OnEvent: the shell's handler failed");
    EXPECT_EQ(trace,
        (std::vector<std::string> { "open 3", "event 256", "open 1", "own show", "event 272",
            "own hide", "event 288", "own destroy", "event 304" }));
}

// The shell may free the controller from inside its handler when it hears of the destruction,
// whoever closed the window: the shell (CloseWindow), the window itself (a posted release) or
// the shell freeing the controller.
TEST_F(ControllerFixture, TheShellMayFreeTheControllerWhenTheWindowGoes)
{
    enum class Closer { Shell, Window };
    for (Closer closer : { Closer::Shell, Closer::Window }) {
        SCOPED_TRACE(closer == Closer::Shell ? "CloseWindow" : "the window releases itself");
        auto* controller = GetController();
        ASSERT_NE(controller, nullptr);
        bool freed = false;
        controller->OnEvent = [&freed](int32_t code, TDLLBaseController* sender) {
            if (code == ceDestroyed) {
                delete sender;
                freed = true;
            }
        };
        Variant context = Variant::ArrayOf({ Variant("DS") });
        ASSERT_EQ(controller->Open(context), 0);
        if (closer == Closer::Shell)
            controller->CloseWindow();
        else {
            static_cast<TDLLRPCtrller*>(controller)->Window->Release();
            test::ProcessEvents();
        }
        EXPECT_TRUE(freed);
    }
}

TEST_F(ControllerFixture, OwnHandlersRunBeforeTheShellHearsOfThem)
{
    auto controller = NewController();
    Variant context = Variant::ArrayOf(
        { Variant("DS"), Variant("DEMO"), Variant("DEMO"), Variant(0), Variant() });
    ASSERT_EQ(controller->Open(context), 0);
    controller->SetVisible(true);
    controller->SetVisible(false);
    controller->CloseWindow();
    // This program is not a library, so the window first started on its own with the built-in
    // three-element context, then took the shell's.
    EXPECT_EQ(trace,
        (std::vector<std::string> { "open 3", "event 256", "open 5", "own show", "event 272",
            "own hide", "event 288", "own destroy", "event 304" }));
}

TEST_F(ControllerFixture, OpenAnswersWhetherTheWindowTookTheContext)
{
    auto controller = NewController();
    Variant context = Variant::ArrayOf({ Variant("DS") });
    TfrmCtlProbe::accept = false;
    EXPECT_EQ(controller->Open(context), -1);
    EXPECT_FALSE(controller->IsClosed());
    TfrmCtlProbe::accept = true;
    EXPECT_EQ(controller->Open(context), 0);
}

TEST_F(ControllerFixture, TheResultIsCapturedAsAutomationValuesWhenTheWindowGoes)
{
    auto controller = NewController();
    Variant context = Variant::ArrayOf({ Variant("DS") });
    ASSERT_EQ(controller->Open(context), 0);
    auto* rp = dynamic_cast<TDLLRPCtrller*>(controller.get());
    ASSERT_NE(rp, nullptr);
    ASSERT_NE(rp->Window, nullptr);
    rp->Window->SetResult(1,
        Variant::ArrayOf(
            { Variant("J240506001"), Variant(3), Variant::ArrayOf({ Variant("进货") }) }));
    rp->Window->Release(); // as when the window closes itself
    test::ProcessEvents();
    EXPECT_TRUE(controller->IsClosed());
    EXPECT_EQ(controller->ResultCode, 1);
    EXPECT_EQ(controller->ResultValue,
        Variant::ArrayOf({ Variant::Wide("J240506001"), Variant(3),
            Variant::ArrayOf({ Variant::Wide("进货") }) }));
}

// A run without a person: the window's dialogs reach the shell's handler with their message
// code, are answered with their default button and never reach the presenter that was in force,
// which is back once the controller is gone.
TEST_F(ControllerFixture, RoutedDialogsReachTheShellAndNeverShow)
{
    auto before = std::make_shared<TScriptedDialogPresenter>();
    TScopedDialogPresenter scope(before);
    auto controller = NewController();
    std::string logged;
    EXPECT_EQ(controller->RunScheme("常用", 4, logged), csrNoWindow);
    std::vector<ControllerDialog> heard;
    controller->RouteDialogs([&heard](const ControllerDialog& d) {
        heard.push_back(d);
        throw std::runtime_error("the shell's trouble stays with the shell");
    });
    Variant context = Variant::ArrayOf({ Variant("DS") });
    ASSERT_EQ(controller->Open(context), 0);
    auto* rp = dynamic_cast<TDLLRPCtrller*>(controller.get());
    ASSERT_NE(rp, nullptr);
    rp->Window->ShowMessageCode("W;000014");
    EXPECT_EQ(MessageDlg("继续吗？", TMsgDlgType::mtConfirmation, mbYesNoCancel), mrYes);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].type, 0);
    EXPECT_EQ(heard[0].code, "W;000014");
    EXPECT_FALSE(heard[0].text.empty());
    EXPECT_EQ(heard[1].type, 3);
    EXPECT_EQ(heard[1].code, "");
    EXPECT_EQ(heard[1].text, "继续吗？");
    // The probe window has no application server to list the schemes.
    EXPECT_EQ(controller->RunScheme("常用", 4, logged), csrNoSchemeList);
    controller.reset();
    test::ProcessEvents();
    EXPECT_EQ(&DialogPresenter(), before.get());
    EXPECT_TRUE(before->Records().empty());
}

TEST(ModuleFile, ThePathOfTheLoadedFileIsWhole)
{
    const std::string path = TDLLRPCtrller::ModuleFilePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("test_module"), std::string::npos);
}

} // namespace
