/*
 * Exact decimal arithmetic on a 128-bit unit count and a scale. Parse reads text into units and
 * scale, and the operators align scales by multiplying with powers of ten. Every checked multiply
 * or add throws std::overflow_error rather than wrap. Trimmed drops trailing zero decimals before
 * products, wholeness tests and text output, so scales stay small. All rounding goes through
 * DivideRounded, which rounds halves away from zero, and Format renders units and scale as text,
 * with or without thousands separators.
 */
#include "Decimal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace zrv {

namespace {

    using Units = __int128;

    // Unchecked: callers keep n at most 30, well inside the 38 digits __int128 holds.
    Units Pow10(int n)
    {
        Units p = 1;
        for (int i = 0; i < n; ++i)
            p *= 10;
        return p;
    }

    Units Mul(Units a, Units b)
    {
        Units r;
        if (__builtin_mul_overflow(a, b, &r))
            throw std::overflow_error("数值超出范围");
        return r;
    }

    Units Add(Units a, Units b)
    {
        Units r;
        if (__builtin_add_overflow(a, b, &r))
            throw std::overflow_error("数值超出范围");
        return r;
    }

    // a / 10^n rounded half away from zero.
    Units DivideRounded(Units a, int n)
    {
        if (n <= 0)
            return a;
        const Units p = Pow10(n);
        Units q = a / p;
        const Units r = a % p;
        // Compares the remainder's magnitude because C++ division truncates toward zero. With a =
        // -18815 and n = 1, q = -1881 and r = -5; |r|·2 = 10 ≥ 10, so q becomes -1882. With a =
        // 18815, q goes from 1881 to 1882.
        if ((r < 0 ? -r : r) * 2 >= p)
            q += a < 0 ? -1 : 1;
        return q;
    }

    std::string Digits(Units v)
    {
        if (v == 0)
            return "0";
        std::string s;
        // Callers pass a non-negative value; digits come out lowest first and are then reversed.
        for (; v > 0; v /= 10)
            s += static_cast<char>('0' + static_cast<int>(v % 10));
        std::reverse(s.begin(), s.end());
        return s;
    }

    std::string Grouped(const std::string& whole)
    {
        std::string out;
        for (size_t i = 0; i < whole.size(); ++i) {
            // A comma goes before each position whose count of remaining digits is a multiple of
            // three: "1234567" gets commas before index 1 and 4, giving "1,234,567".
            if (i > 0 && (whole.size() - i) % 3 == 0)
                out += ',';
            out += whole[i];
        }
        return out;
    }

    // units × 10^-scale as text, every decimal of the scale shown.
    std::string Format(Units units, int scale, bool grouped)
    {
        // The sign comes from units, so a value that rounded to zero prints without a minus.
        const bool negative = units < 0;
        std::string digits = Digits(negative ? -units : units);
        // Left-pads with zeros so at least one whole digit remains: units 5 at scale 3 becomes
        // "0005", split into "0" and "005", giving "0.005".
        if (static_cast<int>(digits.size()) <= scale)
            digits.insert(0, static_cast<size_t>(scale + 1) - digits.size(), '0');
        const std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(scale));
        const std::string frac = digits.substr(digits.size() - static_cast<size_t>(scale));
        return (negative ? "-" : "") + (grouped ? Grouped(whole) : whole)
            + (scale > 0 ? "." + frac : "");
    }

} // namespace

// Scales outside 0..kMaxScale are clamped into that range while units stay as given.
Decimal Decimal::FromUnits(long long units, int scale)
{
    return Decimal(units, std::clamp(scale, 0, kMaxScale));
}

std::optional<Decimal> Decimal::Parse(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    Units units = 0;
    int scale = 0, digits = 0, significant = 0;
    bool dot = false;
    // Only one dot is taken; a second dot ends the digits and is refused below as a non-exponent
    // character. Leading zeros are not significant, so units never exceeds 30 digits: "-0012.3400"
    // gives units 123400 at scale 4.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !dot) {
            dot = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        ++digits;
        if (significant > 0 || c != '0')
            ++significant;
        if (significant > 30)
            return std::nullopt;
        units = units * 10 + (c - '0');
        if (dot)
            ++scale;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return std::nullopt;
        ++i;
        bool negExp = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negExp = text[i++] == '-';
        int exponent = 0, expDigits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits) {
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > 60)
                return std::nullopt;
        }
        if (expDigits == 0 || i != text.size())
            return std::nullopt;
        // A negative exponent adds decimals and a positive one removes them: "1.5e3" gives units
        // 15 at scale 1 - 3 = -2.
        scale += negExp ? exponent : -exponent;
    }
    // A positive exponent larger than the decimals given moves digits into the whole part.
    if (scale < 0) {
        if (significant - scale > 30)
            return std::nullopt;
        // Continuing "1.5e3": units 15 × 10^2 = 1500 at scale 0; the check above keeps this
        // product within 30 digits.
        units *= Pow10(-scale);
        scale = 0;
    }
    Decimal d(negative ? -units : units, scale);
    // Trimming before the scale check accepts trailing zeros beyond kMaxScale decimals; "2E-3"
    // stays units 2 at scale 3.
    d = d.Trimmed();
    if (d.scale_ > kMaxScale)
        return std::nullopt;
    return d;
}

Decimal Decimal::Trimmed() const
{
    Decimal d = *this;
    // Only decimals are dropped, never whole digits: 14137952000 at scale 3 becomes 14137952 at
    // scale 0.
    while (d.scale_ > 0 && d.units_ % 10 == 0) {
        d.units_ /= 10;
        --d.scale_;
    }
    return d;
}

Decimal Decimal::operator+(const Decimal& o) const
{
    // Both operands are scaled up to the larger scale: 1.5 + 0.25 becomes 150 + 25 = 175 at scale
    // 2. The factors stay at most 10^18.
    const int scale = std::max(scale_, o.scale_);
    return Decimal(
        Add(Mul(units_, Pow10(scale - scale_)), Mul(o.units_, Pow10(scale - o.scale_))), scale);
}

Decimal Decimal::operator-() const { return Decimal(-units_, scale_); }

Decimal Decimal::operator-(const Decimal& o) const { return *this + -o; }

Decimal Decimal::operator*(const Decimal& o) const
{
    // Trimming first keeps the sum of scales as small as possible, so fewer products need
    // rounding: 1.50 × 2.0 becomes 15 × 2 = 30 at scale 1.
    const Decimal a = Trimmed(), b = o.Trimmed();
    const int scale = a.scale_ + b.scale_;
    const Units units = Mul(a.units_, b.units_);
    if (scale <= kMaxScale)
        return Decimal(units, scale);
    // Only when the trimmed scales add up past 18 (at most 36) is the product rounded, half away
    // from zero, down to 18 decimals.
    return Decimal(DivideRounded(units, scale - kMaxScale), kMaxScale);
}

int Decimal::Compare(const Decimal& o) const
{
    // Ordering goes through subtraction, so values of different scales compare by value: 1.50
    // equals 1.5.
    const Decimal d = *this - o;
    return d.units_ < 0 ? -1 : d.units_ > 0 ? 1 : 0;
}

Decimal Decimal::Rounded(int decimals) const
{
    decimals = std::clamp(decimals, 0, kMaxScale);
    // Asking for more decimals than are held pads the units exactly; asking for fewer rounds with
    // DivideRounded.
    if (decimals >= scale_)
        return Decimal(Mul(units_, Pow10(decimals - scale_)), decimals);
    return Decimal(DivideRounded(units_, scale_ - decimals), decimals);
}

bool Decimal::IsWhole() const { return Trimmed().scale_ == 0; }

std::string Decimal::Text(int decimals) const
{
    const Decimal r = Rounded(decimals);
    return Format(r.units_, r.scale_, true);
}

std::string Decimal::ShortText() const
{
    const Decimal t = Trimmed();
    return Format(t.units_, t.scale_, true);
}

std::string Decimal::PlainText() const
{
    const Decimal t = Trimmed();
    return Format(t.units_, t.scale_, false);
}

double Decimal::ToDouble() const
{
    // Through the decimal text (whatever the process's locale): the nearest double.
    const std::string text = PlainText();
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace zrv
