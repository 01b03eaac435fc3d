#pragma once
// TStringGrid: a grid of texts addressed as Cells(column, row), with at most one fixed row (the
// column titles) and one fixed column (the row titles); RowCount and ColCount include them.
// Cells are edited in place (goEditing); each column may have its own editor: a plain text, a
// text with an edit button (OnEditButtonClick), a drop-down list of PickList, or a yes/no check
// box whose cell holds CheckedValue or UncheckedValue (drawn as a box, toggled by a click or the
// space bar). The cell always holds what its editor shows, also while the editor is open.
//
// Keys: Enter closes an open editor and keeps its text (without an editor Enter is the form's);
// with AutoAppend, Down on the last row adds an empty row and moves there; with RowDeleting,
// Ctrl+Del deletes the current data row (the only one left is cleared instead). Every key
// reaches the form's key preview and OnKeyDown first, also from the cell editor, so F2 there is
// the form's.

#include "platform/components/WinControl.h"

#include <string>
#include <vector>

class QTableWidget;

namespace zrv {

enum TGridOption : uint16_t {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking,
};
using TGridOptions = uint16_t;
constexpr TGridOptions GridOptionBit(TGridOption o) { return static_cast<TGridOptions>(1u << o); }
const TEnumInfo& GridOptionEnum();

enum class TCellEditorKind { ceText, ceEditButton, cePickList, ceCheckBox };

// How the cells of a column are edited and shown.
struct TColumnEditor {
    TCellEditorKind Kind = TCellEditorKind::ceText;
    std::vector<std::string> PickList; // cePickList: the choices
    std::string CheckedValue = "Y"; // ceCheckBox: the texts of a checked and an unchecked cell
    std::string UncheckedValue = "N";
    bool ReadOnly = false;
    std::string Hint; // shown over the column's data cells
    // "Y;N": the checked and the unchecked value of a check box column.
    void SetCheckValues(const std::string& pair);
};

using TSelectCellEvent = TEvent<TObject*, int, int, bool&>;

class TStringGrid : public TWinControl {
public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    QTableWidget* TableWidget() const;

    int ColCount() const { return colCount_; }
    void SetColCount(int n);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int n);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int n); // 0 or 1
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int n); // 0 or 1
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int w);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int h);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions o);
    bool HasOption(TGridOption o) const { return (options_ & GridOptionBit(o)) != 0; }
    bool AutoAppend() const { return autoAppend_; }
    void SetAutoAppend(bool v) { autoAppend_ = v; }
    bool RowDeleting() const { return rowDeleting_; }
    void SetRowDeleting(bool v) { rowDeleting_ = v; }

    // Column widths; "ColumnWidths" in descriptions is the list "47,50,80".
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    std::string ColumnWidths() const;
    void SetColumnWidths(const std::string& list);

    // Texts; out-of-range addresses read empty and ignore writes.
    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& text);
    // A whole row, and clearing one.
    std::vector<std::string> Rows(int row) const;
    void ClearRow(int row);

    // The current cell (Col, Row), a data cell while there is one.
    int Col() const;
    int Row() const;
    void SetCol(int col) { SetCurrentCell(col, Row()); }
    void SetRow(int row) { SetCurrentCell(Col(), row); }
    void SetCurrentCell(int col, int row);

    const TColumnEditor& ColumnEditor(int col) const;
    void SetColumnEditor(int col, const TColumnEditor& editor);
    // Reading a check box column: the checked value when the cell holds it, else the unchecked.
    std::string CheckValue(int col, int row) const;

    // Rows: appends an empty row, deletes one (the rows below move up).
    int AppendRow();
    void DeleteRow(int row);
    // Ctrl+Del: deletes the current data row, or clears it when it is the only one.
    void DeleteCurrentRow();

    // The cell editor.
    bool EditorMode() const;
    void SetEditorMode(bool open);
    // Closes an open editor and keeps its text.
    void CommitEditor();

    bool WantsKey(uint16_t key, TShiftState shift) const override;

    TNotifyEvent OnEditButtonClick;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnChange; // a cell was changed by the user

    // Called by the cell editors.
    void EditButtonClicked();
    void CellEditedByUser(int col, int row, const std::string& text);

protected:
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void ApplyColor() override;

private:
    int QtRow(int row) const { return row - fixedRows_; }
    int QtCol(int col) const { return col - fixedCols_; }
    bool IsDataCell(int col, int row) const;
    void ApplyShape();
    void ApplyEditTriggers();
    void ApplyColumn(int col);
    void ShowCell(int col, int row);
    void CurrentChangedByQt(int qtRow, int qtCol, int oldRow, int oldCol);

    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    TGridOptions options_;
    bool autoAppend_ = false;
    bool rowDeleting_ = false;
    std::vector<int> widths_;
    std::vector<TColumnEditor> editors_;
    std::vector<std::string> colTitles_; // the fixed row
    std::vector<std::string> rowTitles_; // the fixed column
    bool quiet_ = false; // changes from code raise no events
};

} // namespace zrv
