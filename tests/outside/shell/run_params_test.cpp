// The run parameters the demo shell builds from its command line, in the layout the controller's
// ApplyParams hands to the window.

#include "RunParams.h"

#include <gtest/gtest.h>

namespace zrv {
namespace {

    TEST(ShellRunParams, ModeAndControlListAsTheHostSendsThem)
    {
        const Variant p = RunParamsFromArgs(2, { "edPrintDate=2024/05/06", "ed03=a=b", "chk" });
        ASSERT_TRUE(p.IsArray());
        const Variant& x = p[1];
        EXPECT_EQ(x[0], Variant(2));
        EXPECT_EQ(x[1][0], Variant(true));
        const Variant& items = x[1][1][0];
        const Variant& values = x[1][1][1];
        ASSERT_EQ(items.Count(), 3);
        ASSERT_EQ(values.Count(), 3);
        EXPECT_EQ(items[0][1], Variant("edPrintDate"));
        EXPECT_EQ(values[0], Variant("2024/05/06"));
        EXPECT_EQ(items[1][1], Variant("ed03"));
        EXPECT_EQ(values[1], Variant("a=b")) << "only the first = separates";
        EXPECT_EQ(items[2][1], Variant("chk"));
        EXPECT_EQ(values[2], Variant(""));
    }

    TEST(ShellRunParams, WithoutPairsOnlyTheModeGoes)
    {
        EXPECT_EQ(RunParamsFromArgs(1, {}),
            Variant::ArrayOf({ Variant(), Variant::ArrayOf({ Variant(1) }) }));
    }

} // namespace
} // namespace zrv
