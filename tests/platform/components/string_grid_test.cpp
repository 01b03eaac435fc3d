// The string grid on real widgets: cells and titles, column editors, the keys it handles itself
// (Enter, Esc, Down on the last row, Ctrl+Del) and the keys it leaves to the form (F2).

#include "TestSupport.h"

#include "platform/components/Form.h"
#include "platform/components/Keys.h"
#include "platform/components/StringGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zrv;
using namespace zrv::test;

namespace {

class GridForm : public TForm {
public:
    explicit GridForm(TComponent* owner)
        : TForm(owner)
    {
        SetBounds(0, 0, 400, 240);
        grid = new TStringGrid(this);
        grid->SetName("grid");
        grid->SetParent(this);
        grid->SetFixedCols(0);
        grid->SetColCount(3);
        grid->SetRowCount(2);
        grid->SetOptions(grid->Options() | GridOptionBit(goEditing));
        grid->SetAutoAppend(true);
        grid->SetRowDeleting(true);
        TColumnEditor check;
        check.Kind = TCellEditorKind::ceCheckBox;
        check.SetCheckValues("Y;N");
        grid->SetColumnEditor(2, check);
        SetKeyPreview(true);
        OnKeyDown = TKeyEvent([this](TObject*, uint16_t& key, TShiftState) {
            if (key == VK_F2) {
                f2From.push_back(ActiveControl() ? ActiveControl()->Name() : "-");
                key = 0;
            }
        });
    }
    TStringGrid* grid;
    std::vector<std::string> f2From;
};

struct GridFixture : ::testing::Test {
    void SetUp() override
    {
        EnsureApplication();
        form.reset(CreateForm<GridForm>());
        grid = form->grid;
    }
    void Focus(int col, int row)
    {
        ShowAndActivate(*form);
        grid->SetFocus();
        grid->SetCurrentCell(col, row);
        ProcessEvents();
    }
    QLineEdit* Editor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
    TOwned<GridForm> form;
    TStringGrid* grid = nullptr;
};

TEST_F(GridFixture, CellsAddressTitlesAndDataAlike)
{
    grid->SetCells(0, 0, "Code");
    grid->SetCells(1, 1, "Name");
    EXPECT_EQ(grid->Cells(0, 0), "Code");
    EXPECT_EQ(grid->TableWidget()->horizontalHeaderItem(0)->text(), "Code");
    EXPECT_EQ(grid->Cells(1, 1), "Name");
    EXPECT_EQ(grid->TableWidget()->rowCount(), 1); // the title row is the header
    // Outside the grid: nothing read, nothing written.
    grid->SetCells(5, 1, "x");
    EXPECT_EQ(grid->Cells(5, 1), "");
    EXPECT_EQ(grid->Cells(-1, 0), "");
    // Widths as the description gives them.
    grid->SetColumnWidths("47,50,80");
    EXPECT_EQ(grid->ColumnWidths(), "47,50,80");
    EXPECT_EQ(grid->TableWidget()->columnWidth(2), 80);
    // A check box column holds its two values; anything else reads as unchecked.
    grid->SetCells(2, 1, "Y");
    EXPECT_EQ(grid->CheckValue(2, 1), "Y");
    EXPECT_EQ(grid->TableWidget()->item(0, 2)->checkState(), Qt::Checked);
    grid->SetCells(2, 1, "?");
    EXPECT_EQ(grid->CheckValue(2, 1), "N");
}

TEST_F(GridFixture, TypingGoesIntoTheCellAtOnceAndEscGivesTheOldTextBack)
{
    grid->SetCells(0, 1, "old");
    Focus(0, 1);
    PressKey(Qt::Key_X, Qt::NoModifier, "x"); // a character opens the editor
    ASSERT_TRUE(grid->EditorMode());
    ASSERT_NE(Editor(), nullptr);
    Editor()->setText("new");
    Q_EMIT Editor()->textEdited("new");
    EXPECT_EQ(grid->Cells(0, 1), "new"); // without closing the editor
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(0, 1), "old");

    PressKey(Qt::Key_Y, Qt::NoModifier, "y");
    ASSERT_TRUE(grid->EditorMode());
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(0, 1), "y");
}

TEST_F(GridFixture, SpaceTogglesACheckBoxCell)
{
    Focus(2, 1);
    PressKey(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(grid->Cells(2, 1), "Y");
    PressKey(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(grid->Cells(2, 1), "N");
}

TEST_F(GridFixture, DownOnTheLastRowAppendsAndCtrlDelDeletes)
{
    grid->SetCells(0, 1, "first");
    Focus(0, 1);
    PressKey(Qt::Key_Down);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Row(), 2);
    grid->SetCells(0, 2, "second");
    PressKey(Qt::Key_Up);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->RowCount(), 3); // Down elsewhere only moves

    PressKey(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), "second");
    // The only data row left is cleared, not removed: the grid keeps a row to type in.
    PressKey(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), "");
    EXPECT_EQ(grid->Cells(2, 1), "");
}

TEST_F(GridFixture, F2ReachesTheFormFromTheGridAndFromItsEditor)
{
    Focus(0, 1);
    PressKey(Qt::Key_F2);
    EXPECT_FALSE(grid->EditorMode()); // the form took it, so the grid did not start editing
    PressKey(Qt::Key_A, Qt::NoModifier, "a");
    ASSERT_TRUE(grid->EditorMode());
    PressKey(Qt::Key_F2);
    EXPECT_EQ(form->f2From, (std::vector<std::string> { "grid", "grid" }));
}

TEST_F(GridFixture, EditButtonColumnRaisesItsEvent)
{
    TColumnEditor button;
    button.Kind = TCellEditorKind::ceEditButton;
    button.Hint = "[F2] pick";
    grid->SetColumnEditor(0, button);
    int clicks = 0;
    grid->OnEditButtonClick = TNotifyEvent([&](TObject*) { ++clicks; });
    Focus(0, 1);
    grid->SetEditorMode(true);
    ProcessEvents();
    ASSERT_TRUE(grid->EditorMode());
    QWidget* editor = QApplication::focusWidget()->parentWidget();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toolTip(), "[F2] pick");
    auto buttons = editor->findChildren<QWidget*>();
    for (QWidget* w : buttons)
        if (w->inherits("QToolButton"))
            ClickWidget(w);
    EXPECT_EQ(clicks, 1);
}

} // namespace
