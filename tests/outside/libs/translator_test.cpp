/*
 * Checks the Zrlanguage conversion library through its two exported C functions and through
 * TTranslator, which loads it. The C functions take and return UTF-8, hand back invalid UTF-8
 * unchanged, give an empty string for null, and keep separate result buffers, so one function's
 * result survives a call to the other. One test gathers every quoted Chinese text from the
 * module's sources and demo seed and checks its conversion. The TTranslator tests cover round
 * trips, a library shared between instances, and the errors raised when the library or an entry
 * point is missing.
 */
#include "Zrlanguage/Zrlanguage.h"
#include "lang/Translator.h"
#include "platform/Library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

using namespace zrv;

namespace {

struct Pair {
    const char* simplified;
    const char* traditional;
};
// Each pair must convert exactly in both directions; empty text and ASCII pass through unchanged,
// and the thread test uses the first three.
const Pair kPairs[] = {
    { "简体中文", "簡體中文" },
    { "采购入库及退货明细表", "採購入庫及退貨明細表" },
    { "供应商: ABC-123 (台湾)", "供應商: ABC-123 (台灣)" },
    { "", "" },
    { "plain ASCII 0-9", "plain ASCII 0-9" },
};

} // namespace

TEST(Zrlanguage, ConvertsBothWaysThroughItsCContract)
{
    auto library = Library::Load("Zrlanguage.dll");
    ASSERT_NE(library, nullptr);
    auto toBig5 = library->Function<decltype(&GBtoBIG5)>("GBtoBIG5");
    auto toGB = library->Function<decltype(&BIG5toGB)>("BIG5toGB");
    ASSERT_TRUE(toBig5 && toGB);
    for (const auto& p : kPairs) {
        EXPECT_STREQ(toBig5(p.simplified), p.traditional);
        EXPECT_STREQ(toGB(p.traditional), p.simplified);
    }
    // A null argument gives an empty string, not a null pointer.
    EXPECT_STREQ(toBig5(nullptr), "");
    EXPECT_STREQ(toGB(nullptr), "");
    // Not UTF-8: handed back unchanged rather than mangled.
    EXPECT_STREQ(toBig5("\xBC\xF2\xCC\xE5\xFF"), "\xBC\xF2\xCC\xE5\xFF");
    EXPECT_STREQ(toGB("a\xC0\x80"), "a\xC0\x80"); // overlong form

    // Each function keeps its own result buffer: one call does not spoil the other's text.
    const char* traditional = toBig5("简体");
    const char* simplified = toGB("繁體");
    EXPECT_STREQ(traditional, "簡體");
    EXPECT_STREQ(simplified, "繁体");
}

// Every quoted text with Chinese characters in the module's sources, its form descriptions and the
// demo company's data (report defaults, sign-off lines, names): what a traditional-Chinese
// interface may show converted.
std::set<std::string> ModuleTexts()
{
    namespace fs = std::filesystem;
    std::set<std::string> texts;
    const auto gather = [&texts](const fs::path& file) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            // Finds the next quote of either kind and takes the text up to the next quote of the
            // same kind; quotes pair within one line only, so an unmatched quote ends that line's
            // scan.
            for (size_t at = 0; at < line.size();) {
                const size_t open = line.find_first_of("\"'", at);
                if (open == std::string::npos)
                    break;
                const size_t close = line.find(line[open], open + 1);
                if (close == std::string::npos)
                    break;
                const std::string text = line.substr(open + 1, close - open - 1);
                for (unsigned char c : text)
                    if (c >= 0xe4) {
                        texts.insert(text);
                        break;
                    }
                at = close + 1;
            }
        }
    };
    // Only .zfm, .cpp and .h files under src are read, plus the demo seed; KV_SOURCE_DIR is joined
    // to the path literal at compile time.
    for (const auto& e : fs::recursive_directory_iterator(KV_SOURCE_DIR "/src")) {
        const std::string ext = e.path().extension().string();
        if (ext == ".zfm" || ext == ".cpp" || ext == ".h")
            gather(e.path());
    }
    gather(KV_SOURCE_DIR "/outside/demo-data/demo_seed.sql");
    return texts;
}

TEST(Zrlanguage, TheModulesTextsTakeTheFormsInCommonUseInTaiwan)
{
    auto library = Library::Load("Zrlanguage.dll");
    ASSERT_NE(library, nullptr);
    auto toBig5 = library->Function<decltype(&GBtoBIG5)>("GBtoBIG5");
    ASSERT_TRUE(toBig5);
    const std::set<std::string> texts = ModuleTexts();
    // A count over 300 guards against scanning the wrong folder and passing with nothing checked.
    ASSERT_GT(texts.size(), 300u) << "the sources were not found under " KV_SOURCE_DIR;

    // Words of the module and their expected conversion; each must still occur in the module.
    const Pair words[] = {
        { "审核：", "審核：" },
        { "核准：", "核准：" },
        { "签核", "簽核" },
        { "每页打印签核", "每頁打印簽核" },
        { "签核编号不存在", "簽核編號不存在" },
        { "后台处理", "後台處理" },
        { "台湾示范实业股份有限公司", "台灣示範實業股份有限公司" },
        { "新台币", "新台幣" },
        { "对账用注脚", "對帳用註腳" },
        { "周期性设置", "週期性設置" },
        { "制表：", "製表：" },
        { "注脚编号不存在", "註腳編號不存在" },
        { "开启报表失败! ", "開啟報表失敗! " },
    };
    // Joining all texts lets a word match whether it is a whole text or part of one; a word gone
    // from the module fails rather than checking a conversion nothing uses.
    std::string all;
    for (const std::string& text : texts)
        all += text + "\n";
    for (const Pair& w : words) {
        EXPECT_NE(all.find(w.simplified), std::string::npos) << w.simplified << " left the module";
        EXPECT_STREQ(toBig5(w.simplified), w.traditional);
    }

    // No converted text of the module holds a historical variant where Taiwan writes another.
    const char* const variants[] = { "覈", "籤核", "臺", "後臺", "開啓" };
    for (const std::string& text : texts) {
        const std::string converted = toBig5(text.c_str());
        for (const char* v : variants)
            EXPECT_EQ(converted.find(v), std::string::npos) << text << " -> " << converted;
    }
}

TEST(Zrlanguage, ThreadsKeepTheirOwnResults)
{
    auto library = Library::Load("Zrlanguage.dll");
    ASSERT_NE(library, nullptr);
    auto toBig5 = library->Function<decltype(&GBtoBIG5)>("GBtoBIG5");
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Threads 0 to 3 take pairs 0, 1, 2 and 0, so two threads convert the same text while
            // the others convert different ones.
            const Pair& p = kPairs[t % 3];
            for (int i = 0; i < 200; ++i)
                if (std::string(toBig5(p.simplified)) != p.traditional)
                    ++wrong;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}

TEST(Translator, RoundTripThroughTheLibrary)
{
    TTranslator translator;
    for (const auto& p : kPairs) {
        EXPECT_EQ(translator.GBtoBIG5(p.simplified), p.traditional);
        EXPECT_EQ(translator.BIG5toGB(p.traditional), p.simplified);
        // Converting there and back must give the starting text for each pair.
        EXPECT_EQ(translator.BIG5toGB(translator.GBtoBIG5(p.simplified)), p.simplified);
    }
    // Two translators share the loaded library; freeing one leaves the other working.
    auto second = std::make_unique<TTranslator>();
    second.reset();
    EXPECT_EQ(translator.GBtoBIG5("简体中文"), "簡體中文");
}

TEST(Translator, MissingLibraryOrEntryPointRaisesNamingIt)
{
    struct Case {
        const char* library;
        const char* message;
    };
    // A missing file fails at load with a message naming it; a library that loads but lacks the
    // entry points fails with a fixed message naming no function.
    const Case cases[] = {
        { "NoSuchZrlanguage.dll", "Load Library NoSuchZrlanguage.dll Error!" },
        { "libm.so.6", "Get Library Procedure Address Error!" },
        { "CallWebService.dll", "Get Library Procedure Address Error!" },
    };
    for (const auto& c : cases) {
        try {
            TTranslator translator(c.library);
            ADD_FAILURE() << c.library << " loaded";
        } catch (const TranslatorError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
