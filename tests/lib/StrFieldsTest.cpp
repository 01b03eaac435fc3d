/*
 * Tests the text helpers: splitting and counting fields on a whole separator, cutting off a
 * leading token, repeated replacement, strict number parsing, the loopback check, the long form of
 * the temporary folder, and the captions of standard dialog buttons. Each helper has its own table
 * of cases, with odd inputs such as empty texts and separators, trailing separators and multi-byte
 * separators next to the plain ones.
 */
#include "lib/StrFields.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace zrv {
namespace {

    TEST(GetFieldTest, SplitsAtWholeSeparator)
    {
        // Fields count from 1; an n of 0 or less, or beyond the last field, gives an empty text. A
        // trailing separator makes an empty last field, and a single colon does not split on "::".
        // An empty separator leaves the whole text as field 1.
        struct Case {
            const char* text;
            const char* sep;
            int n;
            const char* expected;
        } cases[] = {
            { "a\003b", "\003", 1, "a" },
            { "a\003b", "\003", 2, "b" },
            { "a\003b", "\003", 3, "" },
            { "a\003b\003", "\003", 2, "b" },
            { "a\003b\003", "\003", 3, "" },
            { "a\003b\003", "\003", 4, "" },
            { "\003a", "\003", 1, "" },
            { "\003a", "\003", 2, "a" },
            { "a\003\003c", "\003", 3, "c" },
            { "abc", "\003", 1, "abc" },
            { "abc", "\003", 0, "" },
            { "abc", "\003", -1, "" },
            { "", "\003", 1, "" },
            { "a::b::c", "::", 2, "b" },
            { "a::b::c", "::", 3, "c" },
            { "a:b::c", "::", 1, "a:b" },
            { "甲，乙，丙", "，", 2, "乙" },
            { "abc", "", 1, "abc" },
            { "abc", "", 2, "" },
        };
        for (const auto& c : cases)
            EXPECT_EQ(GetField(c.text, c.sep, c.n), c.expected) << c.text << " #" << c.n;
    }

    TEST(CountFieldsTest, CountsSeparatorsPlusOne)
    {
        // An empty text has no fields, not one. Separators are found without overlap, so ":::"
        // holds one "::" and two fields.
        struct Case {
            const char* text;
            const char* sep;
            int expected;
        } cases[] = {
            { "a,b,c", ",", 3 },
            { "", ",", 0 },
            { "abc", ",", 1 },
            { "a,,", ",", 3 },
            { ",", ",", 2 },
            { "a::b::c", "::", 3 },
            { ":::", "::", 2 },
            { "abc", "", 1 },
        };
        for (const auto& c : cases)
            EXPECT_EQ(CountFields(c.text, c.sep), c.expected) << c.text;
    }

    TEST(CutTokenTest, TakesTextBeforeFirstSeparator)
    {
        struct Case {
            const char* text;
            const char* sep;
            const char* token;
            const char* rest;
        } cases[] = {
            { "2024/03/05", "/", "2024", "03/05" },
            { "05", "/", "05", "" },
            { "/x", "/", "", "x" },
            { "x/", "/", "x", "" },
            { "", "/", "", "" },
            { "a--b--c", "--", "a", "b--c" },
            { "abc", "", "abc", "" },
        };
        for (const auto& c : cases) {
            std::string text = c.text;
            // Starting from a stale token shows that the token is overwritten even when it comes
            // out empty. The rest after the separator goes back into text, and with no separator
            // the token takes the whole text.
            std::string token = "stale";
            CutToken(text, c.sep, token);
            EXPECT_EQ(token, c.token) << c.text;
            EXPECT_EQ(text, c.rest) << c.text;
        }
    }

    TEST(ReplaceAllTextTest, ReplacesUntilNoneIsLeft)
    {
        struct Case {
            const char* text;
            const char* oldText;
            const char* newText;
            bool trim;
            const char* expected;
        } cases[] = {
            { "aXbX", "X", "", false, "ab" },
            { "aBc", "B", "b", false, "aBc" }, // equal without regard to case: nothing changes
            { "a\r\nb\r\n", "\r\n", "", false, "ab" },
            { "a;b;c", ";", ",", false, "a,b,c" },
            // Searching again from the start catches occurrences a replacement forms.
            { "aabb", "ab", "", false, "" },
            { "xaabby", "ab", "", false, "xy" },
            { "  a;b; ", ";", "", true, "ab" },
            { "  a;b; ", ";", "", false, "  ab " },
            { "abc", "", "x", false, "abc" },
            { "", "a", "b", false, "" },
        };
        // With trim set, spaces around the result are removed as well. An empty search text leaves
        // the input as it is.
        for (const auto& c : cases)
            EXPECT_EQ(ReplaceAllText(c.text, c.oldText, c.newText, c.trim), c.expected) << c.text;
    }

    TEST(ReplaceAllTextTest, TerminatesWhenReplacementContainsTheSearchedText)
    {
        // Each occurrence is replaced once, from left to right.
        struct Case {
            const char* text;
            const char* oldText;
            const char* newText;
            const char* expected;
        } cases[] = {
            { "a;b", ";", ";;", "a;;b" },
            { "xx", "x", "xy", "xyxy" },
            { "abc", "b", "[b]", "a[b]c" },
            { "aa", "a", "Aa", "AaAa" },
        };
        // Unlike "aabb" above, an occurrence brought in by the new text is not replaced again:
        // "xx" with x changed to xy ends as "xyxy".
        for (const auto& c : cases)
            EXPECT_EQ(ReplaceAllText(c.text, c.oldText, c.newText, false), c.expected) << c.text;
    }

    TEST(StrToFloatOrTest, ReadsWholeDecimalNumbersOnly)
    {
        struct Case {
            const char* text;
            double expected;
        } cases[] = {
            { "3.5", 3.5 },
            { " 2 ", 2 },
            { "-1e3", -1000 },
            { "+4", 4 },
            { ".5", 0.5 },
            { "5.", 5 },
            { "0", 0 },
            { "abc", -9 },
            { "", -9 },
            { " ", -9 },
            { "1.2.3", -9 },
            { "12abc", -9 },
            { "inf", -9 },
            { "nan", -9 },
            { "0x10", -9 },
            { "1e", -9 },
            { "1e999", -9 },
            { "-", -9 },
            { ".", -9 },
        };
        // Only the whole text, spaces around it allowed, may form a decimal number. Trailing
        // letters, a second point, hex, inf, nan, a bare sign or point, an exponent without digits
        // and a value too large for a double all give the fallback -9.
        for (const auto& c : cases)
            EXPECT_DOUBLE_EQ(StrToFloatOr(c.text, -9), c.expected) << c.text;
    }

    TEST(IsLocalHostAddressTest, OnlyTheLoopbackAddressItself)
    {
        // The match is exact: no name lookup, no other 127 address, no surrounding spaces and no
        // IPv6 loopback.
        EXPECT_TRUE(IsLocalHostAddress("127.0.0.1"));
        for (const char* other :
            { "localhost", "127.0.0.2", " 127.0.0.1", "127.0.0.1 ", "", "::1" })
            EXPECT_FALSE(IsLocalHostAddress(other)) << other;
    }

    TEST(LongTempPathTest, ResolvesTheTemporaryFolder)
    {
        // TMPDIR starts unset, so temp_directory_path gives the system default folder for the
        // base; the process id keeps parallel runs apart.
        test::TScopedEnv tmpdir("TMPDIR", std::nullopt);
        namespace fs = std::filesystem;
        fs::path base = fs::temp_directory_path() / ("kv_longtemp_" + std::to_string(getpid()));
        fs::create_directories(base / "real");
        fs::create_directory_symlink(base / "real", base / "link");

        tmpdir.Set((base / "link").string());
        // A path through a symlink resolves to the real folder with a trailing slash; a folder
        // that does not exist gives an empty text.
        EXPECT_EQ(LongTempPath(), fs::canonical(base / "real").string() + "/");

        tmpdir.Set((base / "missing").string());
        EXPECT_EQ(LongTempPath(), "");
        fs::remove_all(base);
    }

    TEST(DialogButtonCaptionTest, StandardButtonsGetChineseCaptions)
    {
        struct Case {
            const char* name;
            const char* caption;
        } cases[] = {
            { "Yes", "是(&Y)" },
            { "No", "否(&N)" },
            { "OK", "确定" },
            { "Cancel", "取消" },
            { "Abort", "中断(&A)" },
            { "Retry", "重试(&R)" },
            { "Ignore", "忽略(&I)" },
            { "All", "全部(&A)" },
            { "NoToAll", "全否(&o)" },
            { "YesToAll", "全是(&A)" },
            { "Help", "帮助(&H)" },
            // Names compare with case; others come back unchanged.
            { "yes", "yes" },
            { "Ok", "Ok" },
            { "Close", "Close" },
            { "", "" },
        };
        // Captions with an accelerator mark it with &, as in 是(&Y); OK and Cancel have none.
        for (const auto& c : cases)
            EXPECT_EQ(DialogButtonCaption(c.name), c.caption) << c.name;
    }

} // namespace
} // namespace zrv
