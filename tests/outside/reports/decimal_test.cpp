// Exact decimals of the report: what is read from the database, multiplied, rounded and shown.
#include "Decimal.h"

#include <gtest/gtest.h>

namespace zrv::test {

namespace {

    // Parses text and fails the current test if it is refused. A refusal returns a default
    // Decimal, which the sum test below shows is zero.
    Decimal D(const char* text)
    {
        const auto d = Decimal::Parse(text);
        EXPECT_TRUE(d) << text;
        return d.value_or(Decimal());
    }

} // namespace

TEST(Decimal, ReadsTheDatabasesDecimalTextAndRefusesAnythingElse)
{
    // Each text either parses and prints through PlainText as plain, or is refused when plain is
    // nullptr. PlainText drops a leading plus, trailing fractional zeros and the sign of zero.
    const struct {
        const char* text;
        const char* plain; // nullptr: refused
    } cases[] = {
        { "2.65", "2.65" }, { " -18.8150 ", "-18.815" }, { "+7", "7" }, { ".5", "0.5" },
        { "3656.0", "3656" }, { "1.0e+15", "1000000000000000" },
        { "1000000000000.01", "1000000000000.01" }, { "2E-3", "0.002" }, { "-0.0", "0" },
        { "", nullptr }, { "-", nullptr }, { "1.2.3", nullptr }, { "12abc", nullptr },
        { "1e", nullptr }, { "1e999", nullptr },
        { "0.0000000000000000001", nullptr }, // more decimals than kept
        { "1234567890123456789012345678901", nullptr }, // 31 digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = Decimal::Parse(c.text);
        // A mismatch ends the whole test, so PlainText is never reached for a value that should
        // have been refused.
        ASSERT_EQ(d.has_value(), c.plain != nullptr);
        if (d) {
            EXPECT_EQ(d->PlainText(), c.plain);
        }
    }
}

TEST(Decimal, ProductsRoundHalfUpToTheCurrencysDecimals)
{
    // Text rounds halves away from zero, the same for both signs, and adds thousands separators.
    // For example, 0.048 × 3656 = 175.488 gives 175 at 0 decimals, and 999999999999.995 carries
    // through every digit to 1,000,000,000,000.00.
    const struct {
        const char* a;
        const char* b;
        int decimals;
        const char* text;
    } cases[] = {
        { "2.65", "7.1", 2, "18.82" }, // 18.815 exactly: a binary double gives 18.81
        { "-2.65", "7.1", 2, "-18.82" }, // a return rounds as its receipt
        { "489.8665", "1", 3, "489.867" }, // a price with more decimals than the currency
        { "1.005", "1", 2, "1.01" },
        { "1.0049", "1", 2, "1.00" },
        { "0.22", "879", 2, "193.38" },
        { "0.048", "3656", 0, "175" },
        { "-0.004", "1", 2, "0.00" }, // no negative zero
        { "1000000000000", "7.1", 2, "7,100,000,000,000.00" },
        { "999999999999.995", "1", 2, "1,000,000,000,000.00" },
        { "12303456.789", "1", 2, "12,303,456.79" },
        { "0.5", "1", 0, "1" },
        { "-0.5", "1", 0, "-1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " x " + c.b);
        EXPECT_EQ((D(c.a) * D(c.b)).Text(c.decimals), c.text);
    }
}

TEST(Decimal, SumsAreExactAndShownWithoutATrailingDot)
{
    // Ten thousand exact additions of 0.1 land on 1000 with no drift.
    Decimal sum;
    for (int i = 0; i < 10000; ++i)
        sum += D("0.1");
    EXPECT_EQ(sum.Text(2), "1,000.00");
    EXPECT_EQ(sum, D("1000"));

    // ShortText drops trailing fractional zeros and a bare dot but keeps separators, so
    // 14137952.000 gives 14,137,952.
    const struct {
        const char* value;
        const char* shortText;
    } cases[] = {
        { "2", "2" },
        { "14137952.000", "14,137,952" },
        { "-2.50", "-2.5" },
        { "0.125", "0.125" },
        { "-1000000", "-1,000,000" },
        { "0", "0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(D(c.value).ShortText(), c.shortText) << c.value;

    EXPECT_EQ((D("1.5") - D("2")).PlainText(), "-0.5");
    EXPECT_TRUE(D("-1") < D("0.5"));
    EXPECT_TRUE(D("3.10") == D("3.1"));
    EXPECT_DOUBLE_EQ(D("18.82").ToDouble(), 18.82);
}

TEST(Decimal, AFigureBeyondItsRangeStopsTheReportInsteadOfWrapping)
{
    // Thirty nines still parse. Squaring gives about sixty digits, and keeping 18 decimals beside
    // thirty integer digits is also out of range, so both throw overflow_error.
    const Decimal big = D("999999999999999999999999999999");
    EXPECT_THROW(big * big, std::overflow_error);
    EXPECT_THROW(big.Rounded(18), std::overflow_error);
}

} // namespace zrv::test
