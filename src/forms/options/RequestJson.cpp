/*
 * Writes any Variant as JSON text through one recursive writer whose only state is the output
 * string. Value dispatches on the Variant's type: scalars are written directly or wrapped in a
 * one-key object, and arrays go to Array, which writes the bounds and hands the items to List,
 * which calls Value again one level deeper. Both kinds of text end up in AppendCodePoint: wide
 * text after its surrogate pairs are joined, byte text after NextUtf8 has decoded it. Depth only
 * controls indentation, two spaces per level.
 */
#include "forms/options/RequestJson.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zrv {

namespace {

    void AppendEscaped(std::string& out, char32_t cp)
    {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
        out += buf;
    }

    void AppendCodePoint(std::string& out, char32_t cp)
    {
        switch (cp) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
        }
        if (cp < 0x20 || cp == 0x7F) {
            AppendEscaped(out, cp);
        } else {
            AppendUtf8(out, cp);
        }
    }

    void AppendWide(std::string& out, const std::u16string& text)
    {
        out += '"';
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            // A high surrogate followed by a low one is one code point: 0xD83D 0xDE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra increment skips the low
            // half.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
                && text[i + 1] <= 0xDFFF) {
                AppendCodePoint(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
                ++i;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                AppendEscaped(out, c); // a lone surrogate keeps its code unit
            } else {
                AppendCodePoint(out, c);
            }
        }
        out += '"';
    }

    // Decodes one UTF-8 sequence at `i`; false when the bytes there are not one.
    bool NextUtf8(const std::string& s, size_t& i, char32_t& cp)
    {
        // The lead byte decides the sequence length and the smallest code point that length may
        // carry; a stray continuation byte or a lead of 0xF8 and up fails at once.
        const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
        const unsigned char c = b(i);
        int extra = 0;
        char32_t min = 0;
        if (c < 0x80) {
            cp = c;
            ++i;
            return true;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        // The last continuation byte, at i + extra, must lie inside the string: a three-byte lead
        // on the next-to-last byte fails.
        if (i + extra >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((b(i + k) & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b(i + k) & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values above 0x10FFFF and
        // encoded surrogates; i moves only on success, so a failing caller still points at the bad
        // lead byte.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
        return true;
    }

    void AppendBytes(std::string& out, const std::string& text)
    {
        out += '"';
        size_t i = 0;
        while (i < text.size()) {
            char32_t cp = 0;
            if (NextUtf8(text, i, cp)) {
                AppendCodePoint(out, cp);
            } else {
                // Only the one undecodable byte is escaped; decoding restarts at the next byte, so
                // a valid sequence right after it is still read whole.
                AppendEscaped(out, static_cast<unsigned char>(text[i]));
                ++i;
            }
        }
        out += '"';
    }

    // to_chars without a format gives the shortest text that reads back to the same double; "2"
    // becomes "2.0" so it is not taken for an integer, while "1e+20" already has an exponent and
    // is kept.
    std::string DoubleText(double v)
    {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        std::string text(buf, r.ptr);
        if (text.find_first_of(".e") == std::string::npos)
            text += ".0";
        return text;
    }

    // The scaled value is the amount times 10000, so 123400 gives "12.3400" and -5 gives
    // "-0.0005"; the sign is written separately from the magnitude.
    std::string CurrencyText(Currency c)
    {
        const bool negative = c.scaled < 0;
        // The magnitude as unsigned, so that the smallest value has one too.
        const uint64_t m
            = negative ? 0 - static_cast<uint64_t>(c.scaled) : static_cast<uint64_t>(c.scaled);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s%llu.%04llu", negative ? "-" : "",
            static_cast<unsigned long long>(m / 10000), static_cast<unsigned long long>(m % 10000));
        return buf;
    }

    std::string DateText(double days)
    {
        // Non-finite day counts and magnitudes above 3e6 yield an empty text without reaching
        // DecodeDate; the caller still writes the day count next to it.
        if (!std::isfinite(days) || std::fabs(days) > 3e6)
            return "";
        const DateParts p = DecodeDate(days);
        char buf[40];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", p.year, p.month, p.day,
            p.hour, p.minute, p.second, p.msec);
        return buf;
    }

    // Only these six sized integer kinds have a name; anything else gets null and falls through to
    // the numeric type code in Value.
    const char* IntegerKindName(VarType t)
    {
        switch (t) {
        case varSmallint:
            return "smallint";
        case varShortInt:
            return "shortint";
        case varByte:
            return "byte";
        case varWord:
            return "word";
        case varLongWord:
            return "longword";
        case varInt64:
            return "int64";
        default:
            return nullptr;
        }
    }

    class TJsonWriter {
    public:
        std::string out;

        // Scalar kinds are handled in the switch; whatever it leaves is tried as an array, then as
        // a sized integer, and last written as {"kind": <type code>}.
        void Value(const Variant& v, int depth)
        {
            switch (v.Type()) {
            case varEmpty:
                out += "{\"empty\": true}";
                return;
            case varNull:
                out += "null";
                return;
            case varBoolean:
                out += v.ToBool() ? "true" : "false";
                return;
            case varInteger:
                out += std::to_string(v.ToInt64());
                return;
            case varDouble: {
                const double d = v.ToDouble();
                // JSON has no NaN or infinity, so those become a tagged object with the name as a
                // string.
                if (std::isfinite(d))
                    out += DoubleText(d);
                else
                    out += std::string("{\"double\": \"")
                        + (std::isnan(d) ? "NaN"
                                : d > 0  ? "Infinity"
                                         : "-Infinity")
                        + "\"}";
                return;
            }
            case varSingle: {
                const double d = v.ToDouble();
                out += "{\"single\": ";
                if (std::isfinite(d)) {
                    char buf[64];
                    // Converting to float first gives the float's own shortest text, e.g. "0.1"
                    // instead of the double expansion "0.10000000149011612".
                    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(d));
                    out.append(buf, r.ptr);
                } else {
                    out += std::isnan(d) ? "\"NaN\"" : d > 0 ? "\"Infinity\"" : "\"-Infinity\"";
                }
                out += "}";
                return;
            }
            case varCurrency:
                out += "{\"currency\": \"" + CurrencyText(v.ToCurrency()) + "\"}";
                return;
            case varDate: {
                const double days = v.AsDate();
                out += "{\"date\": \"" + DateText(days) + "\", \"days\": ";
                // The day count is null only when it is not finite; a finite but out-of-range
                // count still appears even though the date text is empty.
                out += std::isfinite(days) ? DoubleText(days) : std::string("null");
                out += "}";
                return;
            }
            case varOleStr:
                AppendWide(out, v.AsWideText());
                return;
            case varString:
                out += "{\"bytes\": ";
                AppendBytes(out, v.AsByteText());
                out += "}";
                return;
            case varDispatch:
                out += "{\"dispatch\": true}";
                return;
            case varError:
                out += "{\"error\": " + std::to_string(v.ToInt64()) + "}";
                return;
            default:
                break;
            }
            if (v.IsArray()) {
                Array(v, depth);
                return;
            }
            if (const char* name = IntegerKindName(v.Type())) {
                out += std::string("{\"") + name + "\": " + std::to_string(v.ToInt64()) + "}";
                return;
            }
            out += "{\"kind\": " + std::to_string(static_cast<int>(v.Type())) + "}";
        }

    private:
        void Indent(int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

        // One nested array among the items is enough to switch the whole list to the multi-line
        // layout.
        static bool AllPlain(const std::vector<Variant>& items, size_t from, size_t count)
        {
            for (size_t k = from; k < from + count; ++k)
                if (items[k].IsArray())
                    return false;
            return true;
        }

        // The items [from, from + count) as a JSON list.
        void List(const std::vector<Variant>& items, size_t from, size_t count, int depth)
        {
            if (count == 0) {
                out += "[]";
                return;
            }
            const bool flat = AllPlain(items, from, count);
            out += "[";
            for (size_t k = from; k < from + count; ++k) {
                if (k > from)
                    out += flat ? ", " : ",";
                if (!flat) {
                    out += "\n";
                    Indent(depth + 1);
                }
                Value(items[k], depth + 1);
            }
            if (!flat) {
                out += "\n";
                Indent(depth);
            }
            out += "]";
        }

        // Writes [low, high] for each dimension from 1 to DimCount, then the items.
        void Array(const Variant& v, int depth)
        {
            const int dims = v.DimCount();
            const std::vector<Variant>& items = v.Items();
            out += "{\"bounds\": [";
            for (int d = 1; d <= dims; ++d) {
                if (d > 1)
                    out += ", ";
                out += "[" + std::to_string(v.LowBound(d)) + ", " + std::to_string(v.HighBound(d))
                    + "]";
            }
            out += "], \"items\": ";
            // For two dimensions the flat item list is cut into Count(1) rows of Count(2) items,
            // row r starting at r * cols: bounds [0, 1] and [0, 2] give two rows of three, the
            // second from item 3. Negative counts are clamped to zero; every other dimension count
            // lists all items in one list.
            if (dims == 2) {
                const size_t rows = static_cast<size_t>(std::max(0, v.Count(1)));
                const size_t cols = static_cast<size_t>(std::max(0, v.Count(2)));
                if (rows == 0) {
                    out += "[]";
                } else {
                    out += "[";
                    for (size_t r = 0; r < rows; ++r) {
                        out += r ? ",\n" : "\n";
                        Indent(depth + 1);
                        List(items, r * cols, cols, depth + 1);
                    }
                    out += "\n";
                    Indent(depth);
                    out += "]";
                }
            } else {
                List(items, 0, items.size(), depth);
            }
            out += "}";
        }
    };

} // namespace

// The top-level value starts at depth 0, so nested arrays are indented from the left margin.
std::string RequestToJson(const Variant& value)
{
    TJsonWriter writer;
    writer.Value(value, 0);
    return writer.out;
}

} // namespace zrv
