// The component model's hold on the program's Qt application: work that waits for the
// outermost frame, nested starts, and what the last stop takes down and gives back.

#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/components/TestSupport.h"
#include "platform/components/UiRuntime.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zrv;

namespace {

TEST(UiRuntime, WorkWaitsUntilTheOutermostFrameIsLeft)
{
    std::vector<std::string> log;
    {
        const UiRuntime::Frame outer;
        {
            const UiRuntime::Frame inner;
            UiRuntime::WhenOutside([&] { log.push_back("first"); });
        }
        UiRuntime::WhenOutside([&] {
            log.push_back("second");
            // Work queued by waiting work, outside every frame, runs at once.
            UiRuntime::WhenOutside([&] { log.push_back("third"); });
        });
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(UiRuntime::InsideFrame());
    }
    EXPECT_EQ(log, (std::vector<std::string> { "first", "second", "third" }));
    EXPECT_FALSE(UiRuntime::InsideFrame());
    UiRuntime::WhenOutside([&] { log.push_back("now"); });
    EXPECT_EQ(log.back(), "now");
}

// The program's own start (EnsureApplication) is given back for the test, so that the test's
// start is the only one, and taken again at the end.
TEST(UiRuntime, TheLastStopTakesDownWhatTheComponentsSetUp)
{
    EnsureApplication();
    UiRuntime::Stop();
    ASSERT_FALSE(UiRuntime::Running());
    QApplication::setEffectEnabled(Qt::UI_General, true);
    QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, true);

    ASSERT_TRUE(UiRuntime::Start());
    ASSERT_TRUE(UiRuntime::Start()); // nested
    Application().SetHintHidePause(500000);
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateTooltip));
    TForm* form = CreateForm<TForm>();
    form->Release(); // queued for the router
    UiRuntime::Stop();
    EXPECT_TRUE(UiRuntime::Running()) << "one start is still held";
    UiRuntime::Stop();
    EXPECT_FALSE(UiRuntime::Running());
    EXPECT_TRUE(QApplication::isEffectEnabled(Qt::UI_AnimateTooltip));
    EXPECT_EQ(Application().HintHidePause(), 2500) << "a new application object";

    // The release went with the router: nothing reaches the form's code any more.
    ASSERT_TRUE(UiRuntime::Start());
    test::ProcessEvents();
    ASSERT_NE(QApplication::topLevelWidgets().indexOf(form->Handle()), -1);
    form->Free();
}

} // namespace
