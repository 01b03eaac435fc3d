/*
 * Exercises the host's lookup service and the windows behind it. Requests go as F2GetData calls to
 * the fixture's Com_F2Window service. The host turns each into a LookupQuestion for the fixture's
 * answerer, which records it and picks the codes queued beforehand, and the service returns the
 * chosen rows with the code in column 0. The same service carries the date quick-pick and phrase
 * calls. LookupDialog, LookupSearch and DatePickDialog are also driven directly, and the interface
 * language is switched per code page and checked in both questions and windows.
 */
#include "DatePickDialog.h"
#include "HostTestSupport.h"
#include "LookupDialog.h"
#include "LookupSearch.h"
#include "platform/Clock.h"
#include "support/LanguageInstallation.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QItemSelectionModel>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace zrv;
using zrv::test::HostFixture;

namespace {

// The 19-element request the module builds for F2GetData.
Variant LookupRequest(const char* table, const char* kind, const Variant& conditions, bool multiple,
    const char* extra)
{
    // Bounds 0 to 18 give 19 elements. Element 0 names the table, 1 the kind, 2 the conditions, 3
    // whether several rows may be chosen, and 4 the text the question carries as its filter; the
    // rest are fixed.
    Variant r = Variant::Array(0, 18);
    r[0] = Variant::Wide(table);
    r[1] = Variant::Wide(kind);
    r[2] = conditions;
    r[3] = multiple;
    r[4] = Variant::Wide(extra);
    r[5] = Variant::Wide("DEMO");
    r[6] = Variant::Wide("DEMODB");
    r[7] = 0;
    r[8] = 1;
    r[9] = false;
    r[10] = 1;
    r[11] = r[12] = r[13] = Variant::Wide("");
    r[14] = Variant::Wide("");
    r[15] = true;
    r[16] = true;
    r[17] = Variant(); // the host object itself in the module's request
    r[18] = Variant::Wide("DS");
    return r;
}

// Collects column 0 of each answer row, where the code sits.
std::vector<std::string> Codes(const Variant& answer)
{
    std::vector<std::string> codes;
    for (const Variant& row : answer.Items())
        codes.push_back(row[0].ToString());
    return codes;
}

// Four rows at indices 0 to 3, so the dialog tests can name rows by index.
LookupQuestion Suppliers(bool multiple)
{
    LookupQuestion q;
    q.title = "供应商信息查询";
    q.captions = { "供应商编号", "简称" };
    q.rows = { { "V0001", "恒达电子" }, { "V0002", "宏远五金" }, { "V0003", "华美塑胶" },
        { "V0004", "联丰包装" } };
    q.multiple = multiple;
    return q;
}

} // namespace

class HostLookup : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        lookup = Service("Com_F2Window");
    }
    Variant F2(const Variant& request) { return lookup->Call("F2GetData", { request }); }
    DispatchPtr lookup;
};

TEST_F(HostLookup, ALookupReturnsTheChosenRowsOfTheMasterTable)
{
    // The answerer is told which codes to pick before the call is made.
    answerer->ChooseCodes({ "V0003" });
    const Variant one = F2(LookupRequest("PURMA", "01", Variant::Wide(""), false, "V000"));
    ASSERT_TRUE(one.IsArray());
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(one[0][0].ToString(), "V0003");
    EXPECT_EQ(one[0][1].ToString(), "华美塑胶");
    ASSERT_EQ(answerer->questions.size(), 1u);
    const LookupQuestion& q = answerer->questions[0];
    EXPECT_EQ(q.title, "供应商信息查询");
    EXPECT_EQ(q.captions.front(), "供应商编号");
    EXPECT_EQ(q.rows.size(), 12u);
    // The extra text from element 4 of the request arrives as the question's filter.
    EXPECT_EQ(q.filter, "V000");
    EXPECT_FALSE(q.multiple);

    // The conditions choose which part of a table is offered: CMSMR with "4" lists five two-letter
    // codes, and with "9" five numbered ones.
    struct Case {
        const char* table;
        const char* kind;
        Variant conditions;
        bool multiple;
        std::vector<std::string> choose;
        std::vector<std::string> offered; // every code the lookup lists
    } cases[] = {
        { "CMSMR", "01", Variant::ArrayOf({ Variant::Wide("4") }), true, { "JP", "CN" },
            { "CN", "JP", "KR", "TW", "US" } },
        { "CMSMR", "01", Variant::ArrayOf({ Variant::Wide("9") }), true, {},
            { "01", "02", "03", "04", "05" } },
        { "INVMA", "02", Variant::ArrayOf({ 3 }), true, { "B" }, { "A", "B", "C", "D" } },
        { "CMSMK", "01", Variant::ArrayOf({ Variant::Wide("4"), Variant::Wide("4") }), false,
            { "E0103" }, { "E0102", "E0103", "E0105", "E0108" } },
        { "CMSMF", "01", Variant::ArrayOf({ Variant::Wide("") }), false, { "EUR" },
            { "EUR", "HKD", "JPY", "NTD", "RMB", "USD" } },
        { "CMSMS", "01", Variant::ArrayOf({ Variant::Wide("1") }), false, { "02" },
            { "01", "02" } },
        { "ZRVMA", "04", Variant::Wide(""), false, { "E0105" },
            { "DS", "E0102", "E0105", "E0108", "F0201" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "/" + c.kind);
        answerer->ChooseCodes(c.choose);
        const Variant answer = F2(LookupRequest(c.table, c.kind, c.conditions, c.multiple, ""));
        std::vector<std::string> offered;
        // The offered rows come from the newest question; sorting both lists makes the check
        // independent of row order.
        for (const auto& row : answerer->questions.back().rows)
            offered.push_back(row[0]);
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, c.offered);
        if (c.choose.empty()) {
            // Choosing nothing answers an empty Variant, not an empty array.
            EXPECT_TRUE(answer.IsEmpty());
        } else {
            std::vector<std::string> expected = c.choose;
            std::vector<std::string> got = Codes(answer);
            std::sort(expected.begin(), expected.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected);
        }
    }

    // A footer row carries its three lines in columns 2 to 4, as the report form reads them.
    answerer->ChooseCodes({ "02" });
    const Variant footer
        = F2(LookupRequest("CMSMS", "01", Variant::ArrayOf({ Variant::Wide("1") }), false, ""));
    EXPECT_EQ(footer[0][2].ToString(), "请供应商于收到后七日内核对");
    EXPECT_EQ(footer[0][4].ToString(), "逾期视同确认");

    // An unknown table throws instead of answering empty. With no codes queued, the answerer picks
    // nothing and the answer is empty.
    EXPECT_THROW(F2(LookupRequest("NOSUCH", "01", Variant(), false, "")), AutomationError);
    EXPECT_TRUE(F2(LookupRequest("PURMA", "01", Variant(), false, "")).IsEmpty()); // nothing queued
}

TEST_F(HostLookup, DateQuickPickAndPhrasesGoToTheAnswerer)
{
    // The queued date becomes the call's answer. The answerer also records the start date and the
    // era flag, which is the first element of the request array.
    answerer->AnswerDate("20240510");
    EXPECT_EQ(
        lookup
            ->Call("ShowInputDay",
                { Variant::ArrayOf({ true, Variant::Wide("20240506"), Variant::Wide("DEMODB") }) })
            .ToString(),
        "20240510");
    EXPECT_EQ(answerer->dateStarts.back(), "20240506");
    EXPECT_TRUE(answerer->dateEras.back());
    // With no date queued, the call answers an empty string, and the false flag still reaches the
    // answerer.
    const Variant none = lookup->Call("ShowInputDay",
        { Variant::ArrayOf({ false, Variant::Wide("20240506"), Variant::Wide("DEMODB") }) });
    EXPECT_EQ(none.ToString(), "");
    EXPECT_FALSE(answerer->dateEras.back());

    answerer->AnswerPhrase("急件，请优先处理");
    // GetPhrase goes through CallRef with the user, the database and 0; the answerer records the
    // phrase list it was offered.
    std::vector<Variant> args { Variant::Wide("DS"), Variant::Wide("DEMODB"), 0 };
    EXPECT_EQ(lookup->CallRef("GetPhrase", args).ToString(), "急件，请优先处理");
    EXPECT_EQ(answerer->phraseLists.back(),
        (std::vector<std::string> {
            "系统测试用", "请于本周五前回复", "本月对账资料", "急件，请优先处理" }));
}

TEST(LookupDialogs, TheLookupWindowFiltersAndReturnsTheSelectedRows)
{
    LookupQuestion q = Suppliers(false);
    q.filter = "宏远";
    // The filter given in the question is applied when the window opens: row 0 is hidden and row 1
    // shown.
    LookupDialog single(q);
    EXPECT_EQ(single.FilterEdit()->text(), "宏远");
    EXPECT_FALSE(single.Table()->isRowHidden(1));
    EXPECT_TRUE(single.Table()->isRowHidden(0));
    // The one row the filter leaves is ready to be taken with Enter.
    EXPECT_EQ(single.ChosenRows(), std::vector<size_t> { 1 });

    // Matching ignores ASCII case, so v000 shows all four rows, and the selected row 3 is the
    // choice.
    single.FilterEdit()->setText("v000");
    single.Table()->selectRow(3);
    EXPECT_EQ(single.ChosenRows(), std::vector<size_t> { 3 });
    single.FilterEdit()->setText("恒达"); // the selected row is filtered away
    // The selected row 3 is hidden, so the choice falls to row 0, the only visible row.
    EXPECT_EQ(single.ChosenRows(), std::vector<size_t> { 0 });
    single.FilterEdit()->setText("nothing matches");
    EXPECT_TRUE(single.ChosenRows().empty());

    LookupDialog many(Suppliers(true));
    auto* model = many.Table()->selectionModel();
    model->clearSelection();
    // Rows selected in the order 2 then 0 come back in ascending order.
    for (int r : { 2, 0 })
        model->select(many.Table()->model()->index(r, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(many.ChosenRows(), (std::vector<size_t> { 0, 2 }));
}

// Keyboard only: the cursor is in the search box, what is typed filters at once, the arrows
// move through the rows from the box, Enter takes the row.
TEST(LookupDialogs, TheSearchBoxHasTheCursorAndEnterTakesTheRow)
{
    LookupDialog dialog(Suppliers(false));
    // The window is shown and made active so that it really has focus; the key events below go to
    // whichever widget holds it.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), dialog.FilterEdit());
    const auto press = [](int key, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    // Key 0 with text types the characters as a user would; each one filters at once, and row 0 is
    // chosen first.
    for (const QChar c : QStringLiteral("v000"))
        press(0, c);
    EXPECT_EQ(dialog.FilterEdit()->text(), "v000");
    EXPECT_EQ(dialog.ChosenRows(), std::vector<size_t> { 0 });
    // Two Down presses in the box move the choice from row 0 to row 2, while the cursor stays in
    // the box.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), dialog.FilterEdit());
    EXPECT_EQ(dialog.ChosenRows(), std::vector<size_t> { 2 });
    press(Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenRows(), std::vector<size_t> { 2 });
}

TEST(LookupDialogs, TheSearchFindsSimplifiedAndTraditionalCharactersAlike)
{
    struct Case {
        const char* search;
        const char* cell;
        bool found;
    } cases[] = {
        { "華美", "华美塑胶", true },
        { "华美", "華美塑膠", true },
        { "塑膠", "华美塑胶", true },
        { "聯豐", "联丰包装", true },
        { "v000", "V0001", true },
        { "  宏远 ", "宁波宏远五金制品有限公司", true },
        { "", "anything", true },
        { "恒達電子", "恒达电子", true },
        { "宏远", "恒达电子", false },
        { "V0002", "V0001", false },
    };
    // Simplified and traditional forms match each other both ways, ASCII case is ignored, and the
    // search is trimmed and found anywhere in the cell. An empty search matches everything.
    for (const Case& c : cases)
        EXPECT_EQ(LookupSearch(c.search).Matches(std::string(c.cell)), c.found)
            << c.search << " in " << c.cell;
    // A list of cells matches when any one cell does; an empty list matches nothing.
    EXPECT_TRUE(LookupSearch("宏遠").Matches(std::vector<std::string> { "V0002", "宏远五金" }));
    EXPECT_FALSE(LookupSearch("宏遠").Matches(std::vector<std::string> {}));

    LookupQuestion q = Suppliers(true);
    q.filter = "華美";
    LookupDialog dialog(q);
    // The traditional 華美 in the filter hides row 0 and leaves row 2, 华美塑胶, as the choice.
    EXPECT_TRUE(dialog.Table()->isRowHidden(0));
    EXPECT_FALSE(dialog.Table()->isRowHidden(2));
    EXPECT_EQ(dialog.ChosenRows(), std::vector<size_t> { 2 });
    dialog.FilterEdit()->setText("聯豐包裝");
    EXPECT_EQ(dialog.ChosenRows(), std::vector<size_t> { 3 });
}

TEST_F(HostLookup, AnAnswererThatSearchesTakesWhatTheSearchFinds)
{
    // ChooseFound makes the answerer pick the rows a search finds in the question, so the
    // traditional 華美 takes V0003.
    answerer->ChooseFound("華美");
    const Variant one = F2(LookupRequest("PURMA", "01", Variant::Wide(""), false, ""));
    EXPECT_EQ(Codes(one), (std::vector<std::string> { "V0003" }));
    answerer->ChooseFound("電子");
    const Variant many = F2(LookupRequest("PURMA", "01", Variant::Wide(""), true, ""));
    const std::vector<std::string> codes = Codes(many);
    // 電子 may match more than one supplier in the host's table, so only V0001's presence is
    // required.
    EXPECT_GE(codes.size(), 1u);
    EXPECT_NE(std::find(codes.begin(), codes.end(), "V0001"), codes.end());
    answerer->ChooseFound("no such supplier");
    EXPECT_TRUE(F2(LookupRequest("PURMA", "01", Variant::Wide(""), true, "")).IsEmpty());
}

TEST(LookupDialogs, TheDatePickerShowsTheLocalEraWhenAsked)
{
    DatePickDialog plain(QDate(2024, 5, 6), false);
    EXPECT_EQ(plain.Chosen(), QDate(2024, 5, 6));
    EXPECT_EQ(plain.ChosenText(), "2024 年 05 月 06 日");
    plain.Calendar()->setSelectedDate(QDate(2024, 2, 29));
    EXPECT_EQ(plain.Chosen(), QDate(2024, 2, 29));

    DatePickDialog era(QDate(2024, 5, 6), true);
    // With the era shown, 2024 reads as year 113, which is 2024 minus 1911.
    EXPECT_EQ(era.ChosenText(), "民国 113 年 05 月 06 日");
    // The clock is fixed one second before midnight, so an invalid start falls back to the program
    // clock's date, 2023-07-08.
    TScopedClock clock(FixedClock(LocalClockTime(2023, 7, 8, 23, 59, 59)));
    DatePickDialog invalid(QDate(), false);
    EXPECT_EQ(invalid.Chosen(), QDate(2023, 7, 8)) << "today by the program's clock";
}

// The host's windows speak the installation's interface language: the lookup's title and column
// captions, the lookup window's own texts and the date quick-pick.
TEST_F(HostLookup, TheLookupWindowsSpeakTheInterfaceLanguage)
{
    struct Case {
        const char* codePage;
        const char* title;
        const char* firstCaption;
        const char* ok;
        const char* count;
        const char* dateTitle;
    } cases[] = {
        { "936", "币种信息查询", "币种", "确定", "共 6 笔", "日期快手" },
        { "437", "Currencies", "Currency", "OK", "6 rows", "Pick a date" },
        { "950", "幣別資訊查詢", "幣別", "確定", "共 6 筆", "日期快手" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // The installation's code page sets the language: 936 gives simplified Chinese, 950
        // traditional Chinese and 437 English.
        zrv::test::TLanguageInstallation installation(c.codePage);
        // Cleared so that questions[0] is this round's question.
        answerer->questions.clear();
        F2(LookupRequest("CMSMF", "01", Variant::ArrayOf({ Variant::Wide("") }), false, ""));
        ASSERT_EQ(answerer->questions.size(), 1u);
        const LookupQuestion& q = answerer->questions[0];
        EXPECT_EQ(q.title, c.title);
        EXPECT_EQ(q.captions.front(), c.firstCaption);

        LookupDialog dialog(q);
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.title);
        EXPECT_EQ(dialog.Table()->horizontalHeaderItem(0)->text().toStdString(), c.firstCaption);
        std::vector<std::string> texts;
        for (const QPushButton* b : dialog.findChildren<QPushButton*>())
            texts.push_back(b->text().toStdString());
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            texts.push_back(l->text().toStdString());
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.ok), texts.end());
        // "6 rows" matches the six currencies CMSMF offered in the earlier test.
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.count), texts.end());
        // In UTF-8, every character from U+3000 up, which covers the Chinese characters, starts
        // with a byte of 0xe3 or more; so for the English installation every byte must stay below
        // that.
        if (std::string(c.codePage) == "437") {
            for (const std::string& t : texts)
                for (unsigned char ch : t)
                    EXPECT_LT(ch, 0xe3) << "Chinese left in " << t;
        }

        DatePickDialog date(QDate(2024, 5, 6), false);
        EXPECT_EQ(date.windowTitle().toStdString(), c.dateTitle);
    }
}
