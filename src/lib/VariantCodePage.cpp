/*
 * Converts Variant texts, and the texts inside Variant arrays, between wide text and byte text in
 * a given code page, using the system code page when the given one has no known encoding.
 * VariantToCodePage and VariantFromCodePage share one path: Convert picks text or array,
 * ConvertArray walks the items, and ConvertText converts each text. A std::exception thrown during
 * conversion is logged and leaves the value as it was. PackCountedList flattens a counted list
 * into one field-separated wide text.
 */
#include "lib/VariantCodePage.h"

#include "lib/AlertLog.h"
#include "platform/CodePage.h"
#include "platform/RunRequest.h"

#include <exception>

namespace zrv {

namespace {

    // A code page whose encoding name is empty is replaced by the system code page, so every
    // conversion below gets a code page it can use.
    int UsableCodePage(int codePage)
    {
        return CodePageEncoding(codePage).empty() ? SystemCodePage() : codePage;
    }

    enum class Direction { ToCodePage, FromCodePage };

    // Toward the code page every text goes through its wide form. Back from it, a wide text is
    // first turned into UTF-8 bytes and then read as code-page bytes, while any other text is read
    // as its bytes.
    Variant ConvertText(const Variant& text, Direction direction, int codePage)
    {
        if (direction == Direction::ToCodePage)
            return Variant(WideToCodePage(text.ToWide(), codePage));
        if (text.Type() == varOleStr)
            return Variant(CodePageToWide(Utf16ToUtf8(text.AsWideText()), codePage));
        return Variant(CodePageToWide(text.AsByteText(), codePage));
    }

    bool ConvertsInArray(const Variant& item, Direction direction)
    {
        // Byte texts already are what the first direction makes; the second turns every text
        // into wide text, as the server expects.
        return item.Type() == varOleStr
            || (direction == Direction::FromCodePage && item.Type() == varString);
    }

    void ConvertArray(Variant& array, Direction direction, int codePage)
    {
        // Only the items of a one-dimensional array are recursed into; array items inside a
        // multi-dimensional array stay as they are.
        bool nested = array.DimCount() == 1;
        for (Variant& item : array.Items()) {
            if (item.IsArray()) {
                if (nested)
                    ConvertArray(item, direction, codePage);
            } else if (ConvertsInArray(item, direction)) {
                // Items are replaced in place, which is why Convert hands this function a copy.
                item = ConvertText(item, direction, codePage);
            }
        }
    }

    Variant Convert(const Variant& value, Direction direction, int codePage)
    {
        Variant result = value;
        // Empty and Null values come back unchanged without any conversion being tried.
        if (VarIsBlank(value))
            return result;
        try {
            if (value.IsText())
                return ConvertText(value, direction, codePage);
            if (value.IsArray()) {
                Variant converted = value;
                ConvertArray(converted, direction, codePage);
                return converted;
            }
        } catch (const std::exception& e) {
            WriteAlertLog("libstrs",
                std::string(direction == Direction::ToCodePage ? "LINE[2735] " : "LINE[115] ")
                    + e.what(),
                "D");
        }
        // A value that is neither text nor array, or whose conversion threw, comes back as the
        // unchanged copy.
        return result;
    }

} // namespace

Variant VarChoose(bool flag, const Variant& a, const Variant& b) { return flag ? a : b; }

bool VarIsBlank(const Variant& value) { return value.IsEmpty() || value.IsNull(); }

std::string WideToCodePage(std::u16string_view wide, int codePage)
{
    if (wide.empty())
        return {};
    return RestrictToCodePage(Utf16ToUtf8(wide), UsableCodePage(codePage));
}

std::u16string CodePageToWide(std::string_view text, int codePage)
{
    if (text.empty())
        return {};
    int cp = UsableCodePage(codePage);
    // Bytes that are not valid UTF-8 are decoded as code-page text; valid UTF-8 stays UTF-8 and is
    // passed through RestrictToCodePage for that code page.
    if (!IsValidUtf8(text))
        return Utf8ToUtf16(DecodeFromCodePage(text, cp));
    return Utf8ToUtf16(RestrictToCodePage(text, cp));
}

Variant VariantToCodePage(const Variant& value, int codePage)
{
    return Convert(value, Direction::ToCodePage, codePage);
}

Variant VariantFromCodePage(const Variant& value, int codePage)
{
    return Convert(value, Direction::FromCodePage, codePage);
}

// Item 0 is read as the count. For example, prefix "P" and list [2, "a", "b"] give "P", separator,
// "2", separator, "a", separator, "b", separator. A count of 0 or below yields only the prefix,
// separator, count and separator.
std::u16string PackCountedList(std::string_view prefix, const Variant& list)
{
    try {
        std::string packed(prefix);
        int count = list[0].ToInt();
        packed += kFieldSep;
        packed += std::to_string(count);
        packed += kFieldSep;
        for (int i = 1; i <= count; ++i) {
            packed += list[i].ToString();
            packed += kFieldSep;
        }
        return Utf8ToUtf16(packed);
    } catch (const std::exception&) {
        // A list that does not hold as many texts as it says packs to nothing rather than to a
        // list the server would read wrongly.
        return {};
    }
}

} // namespace zrv
