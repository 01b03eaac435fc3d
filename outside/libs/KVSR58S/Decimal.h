#pragma once
// An exact decimal number for money, rates, prices and quantities: a 128-bit count of units of
// 10^-scale. Read from the database's decimal text, multiplied, summed and rounded half-up
// (halves away from zero, so a return rounds as its receipt does) without ever passing through
// a binary double.

#include <optional>
#include <string>
#include <string_view>

namespace zrv {

class Decimal {
public:
    static constexpr int kMaxScale = 18;

    Decimal() = default;
    // units × 10^-scale; scale 0..kMaxScale.
    static Decimal FromUnits(long long units, int scale = 0);
    // "-12.345", "+7", ".5", "1.0e+15", "2E-3" (surrounding blanks allowed). nullopt for
    // anything else, or when the value has more than 30 significant digits or more decimals
    // than kMaxScale.
    static std::optional<Decimal> Parse(std::string_view text);

    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator-() const;
    // The exact product; a product needing more than kMaxScale decimals is rounded to it.
    Decimal operator*(const Decimal& o) const;
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    bool operator==(const Decimal& o) const { return Compare(o) == 0; }
    bool operator<(const Decimal& o) const { return Compare(o) < 0; }
    int Compare(const Decimal& o) const;

    // Rounded half-up to `decimals` places (0..kMaxScale); 18.815 -> 18.82, -18.815 -> -18.82.
    Decimal Rounded(int decimals) const;
    bool IsZero() const { return units_ == 0; }
    bool IsNegative() const { return units_ < 0; }
    bool IsWhole() const;
    int Scale() const { return scale_; }

    // Rounded to `decimals` places and shown with exactly that many, with thousands
    // separators: 1234.5 -> "1,234.50", -0.004 at 2 -> "0.00".
    std::string Text(int decimals) const;
    // Every significant decimal and none more, with thousands separators and no trailing dot:
    // 14137952.000 -> "14,137,952", -2.50 -> "-2.5".
    std::string ShortText() const;
    // As ShortText, without separators: "-2.5". Parse reads it back.
    std::string PlainText() const;
    // For a spreadsheet cell, which stores numbers in binary; never used for a printed figure.
    double ToDouble() const;

private:
    Decimal(__int128 units, int scale)
        : units_(units)
        , scale_(scale)
    {
    }
    Decimal Trimmed() const;
    __int128 units_ = 0;
    int scale_ = 0;
};

} // namespace zrv
