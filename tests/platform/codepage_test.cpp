/*
 * Checks the code page conversions against UTF-8 text: cutting a string down to what a code page
 * can hold, its encoded byte length, encoding and decoding, conversion to and from UTF-16 with
 * invalid input, how the system code page is chosen from the locale variables, and small text and
 * markup helpers. The tests call free functions with tables of cases. The only state they share is
 * the locale environment, which the scoped guards restore, and the code page override, which the
 * locale test clears again with zero.
 */
#include "platform/CodePage.h"
#include "platform/Markup.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zrv;

TEST(CodePage, EncodesRepertoiresWithQuestionMarks)
{
    // Each row gives the input, a code page constant, what survives restriction (each character
    // outside the page becomes one '?') and the encoded length, which counts the '?' of an
    // unencodable character as one byte: "😀x" in GB gives "?x" and 2.
    struct Case {
        std::string text;
        int cp;
        std::string restricted;
        size_t bytes;
    };
    const Case cases[] = {
        { "abc", cpGB, "abc", 3 },
        { "简体", cpGB, "简体", 4 },
        { "簡體", cpBig5, "簡體", 4 },
        { "简", cpBig5, "?", 1 }, // simplified form is not in Big5
        { "中文", cpEnglish, "??", 2 },
        { "€", cpGB, "€", 1 }, // CP936 has the euro sign as one byte
        { "😀x", cpGB, "?x", 2 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RestrictToCodePage(c.text, c.cp), c.restricted) << c.text << " in " << c.cp;
        EXPECT_EQ(ByteLength(c.text, c.cp), c.bytes) << c.text << " in " << c.cp;
        // A text fits exactly when restriction leaves it unchanged, so the table needs no separate
        // column for it.
        EXPECT_EQ(FitsCodePage(c.text, c.cp), c.text == c.restricted);
    }
    EXPECT_EQ(EncodeToCodePage("中", cpGB), "\xD6\xD0");
    EXPECT_EQ(DecodeFromCodePage("\xD6\xD0", cpGB), "中");
    EXPECT_EQ(DecodeFromCodePage("\xA4\xA4", cpBig5), "中");
    // The ASCII before the undecodable byte passes through unchanged, and the byte itself becomes
    // replacement bytes.
    EXPECT_EQ(DecodeFromCodePage("a\xFF", cpGB), "a\xEF\xBF\xBD");
}

TEST(CodePage, Utf16RoundTripAndInvalidInput)
{
    const std::string text = "a中😀";
    EXPECT_EQ(Utf8ToUtf16(text), u"a中😀");
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
    // Each byte of the overlong pair is replaced on its own, so the result has two replacement
    // units, not one.
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD"); // overlong
    // A lone high surrogate with no low surrogate after it still converts, to replacement bytes.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));
    // The GB bytes of 中 are not valid UTF-8.
    EXPECT_FALSE(IsValidUtf8("\xD6\xD0"));
    // Wherever a character falls among plain ASCII (which is checked eight bytes at a time).
    for (size_t at = 0; at <= 17; ++at) {
        // With at from 0 to 17 and 17 ASCII bytes, the multibyte character falls before, inside
        // and after every eight-byte block, and also at the very end.
        SCOPED_TRACE(at);
        const std::string ascii(17, 'a');
        EXPECT_TRUE(IsValidUtf8(ascii.substr(0, at) + "中" + ascii.substr(at)));
        EXPECT_FALSE(IsValidUtf8(ascii.substr(0, at) + "\xD6\xD0" + ascii.substr(at)));
        // A three-byte lead with only one continuation byte at the end of the input must fail,
        // however much ASCII comes before it.
        EXPECT_FALSE(IsValidUtf8(ascii.substr(0, at) + "\xE4\xB8")) << "cut short at the end";
    }
}

TEST(CodePage, SystemCodePageFollowsTheLocale)
{
    struct Case {
        const char* lang;
        int cp;
    };
    const Case cases[] = { { "zh_CN.UTF-8", 936 }, { "zh_SG", 936 }, { "zh_TW.UTF-8", 950 },
        { "zh_HK", 950 }, { "zh_MO", 950 }, { "en_US.UTF-8", 437 }, { "C", 437 } };
    // All three variables start unset, so only the one each step sets decides. The guards put the
    // old values back when the test ends.
    test::TScopedEnv all("LC_ALL", std::nullopt);
    test::TScopedEnv ctype("LC_CTYPE", std::nullopt);
    test::TScopedEnv lang("LANG", std::nullopt);
    for (const auto& c : cases) {
        lang.Set(c.lang);
        // Mainland China and Singapore give 936. Taiwan, Hong Kong and Macau give 950. Any other
        // locale, "C" included, gives 437.
        EXPECT_EQ(SystemCodePage(), c.cp) << c.lang;
    }
    lang.Set("zh_TW");
    // Legacy decoding follows the system code page, here 950 from LANG=zh_TW, so the Big5 bytes of
    // 中 come back as UTF-8.
    EXPECT_EQ(DecodeLegacyText("\xA4\xA4"), "中"); // legacy Big5 file
    EXPECT_EQ(DecodeLegacyText("中"), "中"); // valid UTF-8 stays
    OverrideSystemCodePage(936);
    EXPECT_EQ(SystemCodePage(), 936);
    // Zero clears the override, so the locale decides again.
    OverrideSystemCodePage(0);
    all.Set("C.UTF-8");
    // LANG still holds zh_TW, which alone would give 950. LC_ALL is read before it and gives 437.
    EXPECT_EQ(SystemCodePage(), 437) << "LC_ALL comes first";
}

TEST(CodePage, ClassicTextHelpers)
{
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    // Only ASCII letters change case. The Chinese character passes through.
    EXPECT_EQ(UpperCase("aB中"), "AB中");
    EXPECT_TRUE(SameText("Yes", "yES"));
    EXPECT_FALSE(SameText("Yes", "Ye"));
}

TEST(Markup, TextIsSafeInContentAndInEitherQuotes)
{
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        { "研发部 \"R&D\" <公共邮箱>", "研发部 &quot;R&amp;D&quot; &lt;公共邮箱&gt;" },
        { "O'Neil", "O&#39;Neil" },
        { "行一\r\n行二\t", "行一\r\n行二\t" },
        { "a\x01\x1f"
          "b",
            "ab" }, // not allowed in XML at all
        { "", "" },
    };
    // Both quote characters, &, < and > become entities, while CR, LF and tab stay. The empty case
    // shows that empty input comes back empty.
    for (const Case& c : cases)
        EXPECT_EQ(EscapeMarkup(c.text), c.escaped) << c.text;
}
