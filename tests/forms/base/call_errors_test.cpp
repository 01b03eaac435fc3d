// The one catch of the framework: automation and Variant errors become failures with a message
// code or the error's text; every other exception goes on to the module's boundary.

#include "forms/base/CallErrors.h"

#include "platform/Automation.h"
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace zrv;

namespace {

TEST(CallErrors, AutomationAndVariantErrorsBecomeFailures)
{
    EXPECT_FALSE(TryCall([] {}));

    const auto automation = TryCall([] { throw AutomationError("Unknown name: Foo"); });
    ASSERT_TRUE(automation);
    EXPECT_EQ(automation->code, "") << "no code: the text is recorded";
    EXPECT_EQ(automation->text, "Unknown name: Foo");

    // A malformed answer, as reading past an array's end raises it.
    const auto variant = TryCall([] { (void)Variant::ArrayOf({ Variant(1) })[3]; }, "E;000030");
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->code, "E;000030");
    EXPECT_FALSE(variant->text.empty());
}

TEST(CallErrors, OtherExceptionsAreFaultsAndPropagate)
{
    EXPECT_THROW(TryCall([] { throw std::runtime_error("a fault"); }), std::runtime_error);
    EXPECT_THROW(TryCall([] { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_THROW(TryCall([] { throw 42; }), int);
    EXPECT_THROW(CallOr(0, []() -> int { throw std::logic_error("a fault"); }), std::logic_error);
}

TEST(CallErrors, CallOrGivesTheFallbackOnlyForAFailedCall)
{
    EXPECT_EQ(CallOr(3, [] { return 5; }), 5);
    EXPECT_EQ(CallOr(3, []() -> int { throw AutomationError("no edition"); }), 3);
    EXPECT_EQ(CallOr(std::string("-"), [] { return Variant().ToString(); }), "")
        << "an empty Variant reads as an empty text";
    EXPECT_EQ(CallOr(std::string("-"), [] { return Variant::Null().ToString(); }), "-")
        << "null cannot be read as text";
}

} // namespace
