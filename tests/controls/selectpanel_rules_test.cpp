// The selection panel applying its rules and encodings: leaving with a mask, the list (adding
// rows, columns, duplicates, order) and the value it gives and takes back.

#include "ControlsTestSupport.h"

#include "controls/SelectPnl.h"
#include "lib/StrFields.h"
#include "platform/CodePage.h"
#include "platform/components/Properties.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <utility>

using namespace zrv;
using namespace zrv::test;

namespace {

// The same separator constants as in the values tests.
const std::string F = kFieldSep; // between fields
const std::string R = kRowSep; // after rows
const std::string C = kColumnSep; // between columns

// Each test gets a new form holding the panel "sp01". panel is a plain pointer into that form, so
// whenever form is reset the panel must be made again.
struct PanelFixture : ::testing::Test {
    void SetUp() override
    {
        EnsureApplication();
        form.reset(CreateForm<TLookupForm>());
        panel = form->Make<TSelectPanel>("sp01", form.get(), 8, 8, 353, 45);
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < panel->Items()->Count(); ++i)
            out.push_back(panel->Items()->Item(i)->Caption());
        return out;
    }
    // Each row is the caption followed by its sub-items in order.
    std::vector<std::vector<std::string>> Rows() const
    {
        std::vector<std::vector<std::string>> out;
        for (int i = 0; i < panel->Items()->Count(); ++i) {
            TListItem* item = panel->Items()->Item(i);
            std::vector<std::string> row { item->Caption() };
            for (int k = 0; k < item->SubItems()->Count(); ++k)
                row.push_back(item->SubItems()->Get(k));
            out.push_back(row);
        }
        return out;
    }
    TOwned<TLookupForm> form;
    TSelectPanel* panel = nullptr;
};

// --- leaving ---------------------------------------------------------------------------------
// The rules themselves are in select_rules_test.cpp; here the panel applies them.

TEST_F(PanelFixture, LeavingAppliesTheRulesOfThePanelsProperties)
{
    // OrderRange applies the leaving rules to the panel's own edits: " 10 " is trimmed and read as
    // 10, which is above 9.
    panel->SetValueType(TValueType::vt_Number);
    panel->SetBeginText(" 10 ");
    panel->SetFinalText("9");
    panel->OrderRange();
    EXPECT_EQ(panel->BeginText(), "9");
    EXPECT_EQ(panel->FinalText(), "10");

    // With a day-first order and a "-" separator, "02-01-2024" reads as 20240102, which is above
    // 20231231, so the two are exchanged.
    panel->SetValueType(TValueType::vt_Date);
    panel->SetDateType(TDateType::dt_DDMMYYYY);
    panel->SetDateSign("-");
    panel->SetBeginText("02-01-2024");
    panel->SetFinalText("31-12-2023");
    panel->OrderRange();
    EXPECT_EQ(panel->BeginText(), "31-12-2023");

    panel->SetValueType(TValueType::vt_String);
    panel->SetUseDiscard(true);
    panel->SetDiscard("*");
    panel->SetBeginText("*");
    panel->SetFinalText("A");
    panel->OrderRange();
    EXPECT_EQ(panel->BeginText(), "*");

    panel->SetValueType(TValueType::vt_Float);
    panel->SetBeginText("12");
    panel->SetFinalText("3");
    panel->OrderRange();
    EXPECT_EQ(panel->BeginText(), "3.0");
    EXPECT_EQ(panel->FinalText(), "12.0");
    // Changing the value type leaves the discard setting in the rules the panel reports.
    EXPECT_EQ(panel->RangeRules().Discard, "*");
}

TEST_F(PanelFixture, AnEmptyMaskTextIsNoValue)
{
    panel->SetEditMask("9999/99/99;1; ");
    EXPECT_EQ(panel->EmptyMaskText(), "    /  /  ");
    panel->SetValueType(TValueType::vt_Date);
    panel->SetDateType(TDateType::dt_YYYYMMDD);
    // An empty begin edit reads back as the mask's blank text, and since that counts as no value,
    // nothing is exchanged.
    panel->SetBeginText("");
    panel->SetFinalText("2000/01/01");
    panel->OrderRange();
    EXPECT_EQ(panel->BeginText(), "    /  /  ");
    EXPECT_EQ(panel->FinalText(), "2000/01/01");

    // As strings too, the blank mask text is not taken as a value.
    panel->SetValueType(TValueType::vt_String);
    panel->OrderRange();
    EXPECT_EQ(panel->FinalText(), "2000/01/01");

    // Once both edits hold dates, the string order "2000/02/01" above "2000/01/01" exchanges them.
    panel->SetBeginText("2000/02/01");
    panel->OrderRange();
    EXPECT_EQ(panel->BeginText(), "2000/01/01");
}

TEST_F(PanelFixture, AMaskStartingWithAnExclamationMarkKeepsBlanks)
{
    for (bool keep : { true, false }) {
        SCOPED_TRACE(keep);
        panel->SetEditMask(keep ? "!;0;_" : ";0;_");
        panel->SetBeginText(" B ");
        panel->SetFinalText("A");
        panel->OrderRange();
        EXPECT_EQ(panel->BeginText(), keep ? " B " : "A");
        EXPECT_EQ(panel->FinalText(), keep ? "A" : "B");
    }
}

// --- the list --------------------------------------------------------------------------------

TEST_F(PanelFixture, AddedRowsGetColumnsAndArePaddedToTheLongest)
{
    // An empty row is refused. Columns are made as rows need them, named "Data" plus their number,
    // and shorter rows are padded with empty cells.
    panel->SetStyle(TSelectStyle::sp_Discrete);
    EXPECT_FALSE(panel->AddListRow({}));
    EXPECT_TRUE(panel->AddListRow({ "A", "x" }));
    EXPECT_TRUE(panel->AddListRow({ "B" }));
    ASSERT_EQ(panel->Columns()->Count(), 2);
    EXPECT_EQ(panel->Columns()->Items(0)->Caption(), "Data1");
    EXPECT_EQ(panel->Columns()->Items(1)->Caption(), "Data2");
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>> { { "A", "x" }, { "B", "" } }));

    EXPECT_TRUE(panel->AddListRow({ "C", "y", "z" }));
    EXPECT_EQ(panel->Columns()->Count(), 3);
    EXPECT_EQ(Rows(),
        (std::vector<std::vector<std::string>> {
            { "A", "x", "" }, { "B", "", "" }, { "C", "y", "z" } }));

    // A row one column over kMaxListColumns is refused and adds nothing.
    std::vector<std::string> tooMany(kMaxListColumns + 1, "v");
    EXPECT_FALSE(panel->AddListRow(tooMany));
    EXPECT_EQ(panel->Items()->Count(), 3);
}

TEST_F(PanelFixture, DuplicatesGoByTheirCaption)
{
    using CD = TCheckDuplicate;
    struct Case {
        CD mode;
        std::vector<std::string> added;
        std::vector<std::string> want;
    };
    // Under cd_CheckCase, {b, a, b, c, a} ends sorted and without repeats as {a, b, c}; under
    // cd_None both the order and the repeats stay.
    const Case cases[] = {
        { CD::cd_CaseInsensitive, { "ABC", "abc" }, { "ABC" } },
        { CD::cd_CheckCase, { "ABC", "abc" }, { "ABC", "abc" } },
        { CD::cd_CheckCase, { "ABC", "abc", "ABC" }, { "ABC", "abc" } },
        { CD::cd_CheckCase, { "b", "a", "b", "c", "a" }, { "a", "b", "c" } },
        { CD::cd_None, { "b", "a", "b" }, { "b", "a", "b" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.added));
        panel->ClearListRows();
        // Sorting is switched off before the mode is set, so the check below shows that the mode
        // itself turns sorting on.
        panel->SetSortListBox(false);
        panel->SetCheckDuplicate(c.mode);
        panel->SetStyle(TSelectStyle::sp_Discrete);
        for (const std::string& v : c.added)
            panel->AddListRow({ v });
        EXPECT_EQ(Captions(), c.want);
        EXPECT_EQ(panel->SortListBox(), c.mode != CD::cd_None) << "checking sorts the list";
    }
}

TEST_F(PanelFixture, CheckingDuplicatesInListModeRemovesThemAtOnce)
{
    panel->SetStyle(TSelectStyle::sp_Discrete);
    for (const char* v : { "x", "X", "y", "x" })
        panel->AddListRow({ v });
    // Turning checking on with rows already present drops "X" and the second "x", which are equal
    // to the first "x" without regard to case.
    panel->SetCheckDuplicate(TCheckDuplicate::cd_CaseInsensitive);
    EXPECT_EQ(Captions(), (std::vector<std::string> { "x", "y" })) << "the first of equals stays";
}

TEST_F(PanelFixture, TheListIsOrderedByTheSortColumn)
{
    panel->SetStyle(TSelectStyle::sp_Discrete);
    panel->SetSortListBox(true);
    panel->AddListRow({ "b", "2" });
    panel->AddListRow({ "C", "1" });
    panel->AddListRow({ "a", "3" });
    EXPECT_EQ(Captions(), (std::vector<std::string> { "a", "b", "C" })) << "without regard to case";

    // By column 1 ascending, the rows are C(1), b(2), a(3). Calling the same column again turns
    // the order to descending, and calling another column makes it ascending again.
    panel->SortByColumn(1);
    EXPECT_EQ(Captions(), (std::vector<std::string> { "C", "b", "a" }));
    panel->SortByColumn(1);
    EXPECT_TRUE(panel->SortDescending());
    EXPECT_EQ(Captions(), (std::vector<std::string> { "a", "b", "C" }));
    panel->SortByColumn(0);
    EXPECT_FALSE(panel->SortDescending());
    EXPECT_EQ(Captions(), (std::vector<std::string> { "a", "b", "C" }));

    // Equal sort values fall back on the caption.
    panel->AddListRow({ "d", "1" });
    // Column 1 is ascending again after the switch to column 0. "C" and "d" both hold "1" and fall
    // back on the caption, where C comes before d without regard to case.
    panel->SortByColumn(1);
    EXPECT_EQ(Captions(), (std::vector<std::string> { "C", "d", "b", "a" }));
}

// Rows added one at a time end as the whole treatment leaves them: in order (equals in the
// order they came), then the later of two neighbours with the same caption dropped.
TEST_F(PanelFixture, RowsAddedOneByOneTakeTheirPlaceAndDropDuplicates)
{
    using CD = TCheckDuplicate;
    using Rows_ = std::vector<std::vector<std::string>>;
    struct Case {
        const char* what;
        CD mode;
        int column; // the sort column; -1 descending by sub-value 1
        Rows_ added;
        Rows_ want;
    };
    // Traced last case: sorted by column 1 and then by caption, the rows are j1, k1, k2. The
    // neighbours k1 and k2 share a caption, so the later one, k2, is dropped.
    const Case cases[] = {
        { "by caption, equals as they came", CD::cd_None, 0,
            { { "b", "1" }, { "a", "2" }, { "c", "3" }, { "a", "4" } },
            { { "a", "2" }, { "a", "4" }, { "b", "1" }, { "c", "3" } } },
        { "by a sub-value, then the caption", CD::cd_None, 1,
            { { "x", "2" }, { "y", "1" }, { "z", "2" }, { "w", "1" } },
            { { "w", "1" }, { "y", "1" }, { "x", "2" }, { "z", "2" } } },
        { "descending", CD::cd_None, -1, { { "p", "1" }, { "q", "3" }, { "r", "2" } },
            { { "q", "3" }, { "r", "2" }, { "p", "1" } } },
        { "duplicates without regard to case", CD::cd_CaseInsensitive, 0,
            { { "b" }, { "A" }, { "a" }, { "B" }, { "c" } }, { { "A" }, { "b" }, { "c" } } },
        { "a duplicate that comes first drops the later neighbour", CD::cd_CheckCase, 1,
            { { "k", "2" }, { "j", "1" }, { "k", "1" } }, { { "j", "1" }, { "k", "1" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new panel, so no sort column or direction is left over from the
        // previous case.
        form.reset(CreateForm<TLookupForm>());
        panel = form->Make<TSelectPanel>("sp01", form.get(), 8, 8, 353, 45);
        panel->SetStyle(TSelectStyle::sp_Discrete);
        panel->SetSortListBox(true);
        panel->SetCheckDuplicate(c.mode);
        // Column 0 needs no call, column 1 needs one call, and -1 needs two calls on column 1.
        for (int k = 0; k < (c.column < 0 ? 2 : c.column); ++k)
            panel->SortByColumn(1); // twice: descending
        for (const auto& row : c.added)
            ASSERT_TRUE(panel->AddListRow(row));
        EXPECT_EQ(Rows(), c.want);
    }
}

// A row added after the list was changed through its items (not through the panel) finds its
// place in the list as it is now.
TEST_F(PanelFixture, ARowAddedAfterTheItemsChangedSeesTheChange)
{
    panel->SetStyle(TSelectStyle::sp_Discrete);
    panel->SetSortListBox(true);
    panel->AddListRow({ "b" });
    panel->AddListRow({ "d" });
    // The first row's caption changes from "b" to "e" behind the panel's back, and the new "c" is
    // still placed before "d" and "e".
    panel->Items()->Item(0)->SetCaption("e");
    panel->AddListRow({ "c" });
    EXPECT_EQ(Captions(), (std::vector<std::string> { "c", "d", "e" }));

    panel->ClearListRows();
    panel->SortByColumn(1);
    panel->AddListRow({ "a", "2" });
    panel->AddListRow({ "b", "3" });
    // Row "a" now holds "9", so "c" with "5" goes between "b" (3) and "a" (9).
    panel->Items()->Item(0)->SubItems()->Put(0, "9");
    panel->AddListRow({ "c", "5" });
    EXPECT_EQ(Captions(), (std::vector<std::string> { "b", "c", "a" }));

    panel->ClearListRows();
    panel->SortByColumn(0);
    panel->AddListRow({ "a" });
    panel->Items()->Item(0)->SubItems()->Add("x");
    panel->AddListRow({ "b" });
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>> { { "a", "x" }, { "b", "" } }))
        << "padded to the longest row as it is now";
}

TEST_F(PanelFixture, ARowWhoseEventChangesTheListIsStillCheckedForDuplicates)
{
    panel->SetStyle(TSelectStyle::sp_Discrete);
    panel->SetCheckDuplicate(TCheckDuplicate::cd_CheckCase);
    for (const char* v : { "a", "c", "d" })
        panel->AddListRow({ v });
    bool once = true;
    // std::exchange lets the deletion happen on the first event only.
    panel->OnItemChange = TLVChangeEvent([&](TObject*, TListItem*, TItemChange) {
        if (std::exchange(once, false))
            panel->Items()->Delete(0); // while the new "c" gets its caption
    });
    panel->AddListRow({ "c" });
    EXPECT_FALSE(once) << "the event came";
    // The deletion removes "a"; the new "c" still meets the old "c" and is dropped.
    EXPECT_EQ(Captions(), (std::vector<std::string> { "c", "d" }));
}

TEST_F(PanelFixture, ColumnsAreSizedByTheLongestTextInBytes)
{
    OverrideSystemCodePage(936);
    panel->SetStyle(TSelectStyle::sp_Discrete);
    // Column widths are expected as a byte count times the width of 'W' in the list's font.
    const int w = QFontMetrics(panel->ListBox()->Font()->ToQFont()).horizontalAdvance('W');
    panel->AddListRow({ "中文", "x" });
    EXPECT_EQ(panel->Columns()->Items(0)->Width(), 5 * w) << "\"Data1\" is the longest";
    panel->AddListRow({ "中文中文", "x" });
    EXPECT_EQ(panel->Columns()->Items(0)->Width(), 8 * w) << "four characters, eight bytes";
    // Column 1 holds "Data2" (5 bytes) against "x", so its width is 5 w.
    EXPECT_EQ(panel->Columns()->Items(1)->Width(), 5 * w);
    // With auto-sizing off, the column keeps 8 w even though the new row's text is longer.
    panel->SetColumnsAutoSize(false);
    panel->AddListRow({ "中文中文中文", "x" });
    EXPECT_EQ(panel->Columns()->Items(0)->Width(), 8 * w);
    OverrideSystemCodePage(0);
}

TEST_F(PanelFixture, ColumnCaptionsReplaceTheColumns)
{
    // The three columns made for the row are replaced by the two captions, and the new columns get
    // a width.
    panel->AddListRow({ "A", "x", "y" });
    TStringList captions({ "Code", "Name" });
    panel->SetColumnCaptions(&captions);
    ASSERT_EQ(panel->Columns()->Count(), 2);
    EXPECT_EQ(panel->Columns()->Items(1)->Caption(), "Name");
    EXPECT_GT(panel->Columns()->Items(1)->Width(), 0);
}

TEST_F(PanelFixture, ClearingRaisesNoEvent)
{
    panel->SetStyle(TSelectStyle::sp_Discrete);
    panel->AddListRow({ "A" });
    // A row is selected before clearing, so a select event could arise if clearing raised one.
    panel->ListBox()->Items()->Item(0)->SetSelected(true);
    int events = 0;
    panel->OnItemChange = TLVChangeEvent([&](TObject*, TListItem*, TItemChange) { ++events; });
    panel->OnItemSelect = TItemSelectEvent([&](TObject*, TListItem*, int, bool) { ++events; });
    panel->ClearListRows();
    EXPECT_EQ(panel->Items()->Count(), 0);
    EXPECT_EQ(events, 0);
}

// --- encodings -------------------------------------------------------------------------------
// The encodings themselves are in select_values_test.cpp; here the panel gives its value.

Variant Row(std::initializer_list<Variant> values) { return Variant::ArrayOf(values); }

TEST_F(PanelFixture, ThePanelsValueIsItsModeEditsAndRows)
{
    using S = TSelectStyle;
    struct Case {
        const char* why;
        S style;
        bool choice;
        bool range;
    };
    const Case cases[] = {
        { "range", S::sp_Range, true, true },
        { "list", S::sp_Discrete, true, false },
        { "choice of range", S::sp_UserChoice, true, true },
        { "choice of list", S::sp_UserChoice, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        panel->ClearListRows();
        panel->SetStyle(c.style);
        panel->SetUserChoice(c.choice);
        panel->AddListRow({ "A", "x" });
        panel->AddListRow({ "B" });
        panel->SetBeginText(" 1");
        panel->SetFinalText("9");
        // Value keeps the edit texts untrimmed and the rows padded, whatever the style; the
        // condition and save values equal the plain functions applied to it.
        const TPanelValue value = panel->Value();
        EXPECT_EQ(value.Style, c.style);
        EXPECT_EQ(value.IsRangeMode(), c.range);
        EXPECT_EQ(value.Begin, " 1");
        EXPECT_EQ(value.End, "9");
        EXPECT_EQ(value.Rows, (TListRows { { "A", "x" }, { "B", "" } }));
        EXPECT_EQ(panel->ConditionValue(), ConditionValueOf(value));
        EXPECT_EQ(panel->SaveValue(), EncodeSaveValue(value));
    }
    panel->SetStyle(S::sp_Range);
    const std::string rule = "20240201" + F + "20240229";
    EXPECT_EQ(panel->SaveValue(&rule), "sp_Range" + F + rule);
    // compact maps "x" to 20240101, which is above 20231231, so the value's begin and end come out
    // exchanged.
    auto compact = [](const std::string& t) { return t == "x" ? std::string("20240101") : t; };
    panel->SetBeginText("x");
    panel->SetFinalText("20231231");
    EXPECT_EQ(panel->DateRangeValue(compact), Row({ Variant(R), "20231231", "20240101" }));
}

TEST_F(PanelFixture, ASavedValueGoesBackIntoTheEditsOrTheList)
{
    panel->SetStyle(TSelectStyle::sp_UserChoice);
    // A user-choice text sets the choice and, for a list choice, fills the rows.
    ASSERT_TRUE(panel->SetSaveValue("sp_UserChoice" + F + "False" + F + "A" + C + "x" + R));
    EXPECT_FALSE(panel->UserChoice());
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>> { { "A", "x" } }));

    // A range text fills the begin edit; since it carries no choice, UserChoice stays false.
    ASSERT_TRUE(panel->SetSaveValue("sp_Range" + F + "1" + F + "9"));
    EXPECT_EQ(panel->BeginText(), "1");
    EXPECT_EQ(panel->Style(), TSelectStyle::sp_UserChoice) << "the style is never read";
    EXPECT_FALSE(panel->UserChoice());

    // Nothing of a text that cannot be read is applied, the choice included.
    panel->SetUserChoice(true);
    panel->SetBeginText("2");
    // The last row has no end, so the text fails, and the choice set just before it stays.
    EXPECT_FALSE(panel->SetSaveValue("sp_UserChoice" + F + "False" + F + "B" + R + "C"));
    EXPECT_TRUE(panel->UserChoice());
    EXPECT_FALSE(panel->SetSaveValue("sp_UserChoice" + F + "Maybe" + F + "3"));
    EXPECT_FALSE(panel->SetSaveValue("sp_Discrete" + F + "B" + R + "C"));
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>> { { "A", "x" } }));
    EXPECT_EQ(panel->BeginText(), "2");

    // Through the published property, as schemes reach it.
    EXPECT_EQ(GetStrProp(panel, "SaveValue"), panel->SaveValue());
    // An unknown style decodes without error, so the property reports success but changes no edit.
    EXPECT_TRUE(SetStrProp(panel, "SaveValue", "sp_Other" + F + "Z"));
    EXPECT_EQ(panel->BeginText(), "2");
}

TEST_F(PanelFixture, AListThatCannotBeReadLeavesTheListAsItWas)
{
    panel->SetStyle(TSelectStyle::sp_Discrete);
    panel->AddListRow({ "keep" });
    // The last row has no ending separator, so nothing is replaced.
    EXPECT_FALSE(panel->FillListFromRows("A" + R + "B"));
    EXPECT_EQ(Captions(), (std::vector<std::string> { "keep" }));
    // Writing and reading give the same rows.
    panel->ClearListRows();
    panel->AddListRow({ "中文", "x", "" });
    panel->AddListRow({ "B" });
    const std::string text = panel->RowsText();
    const auto before = Rows();
    ASSERT_TRUE(panel->FillListFromRows(text));
    EXPECT_EQ(Rows(), before);
}

} // namespace
