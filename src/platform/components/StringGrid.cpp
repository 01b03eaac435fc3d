/*
 * Presents a grid of ColCount by RowCount text cells on a QTableWidget. At most one fixed row and
 * one fixed column exist; they are kept as title vectors and shown as the Qt headers, so Qt
 * coordinates are grid coordinates minus the fixed counts. Each data cell's text lives in
 * kValueRole, and ApplyColumn derives its display text or check state from the column's editor.
 * ApplyShape rebuilds the structure after any count or option change. Writes made by code set
 * quiet_ or block signals. User edits from the delegate's editors and from check toggles all
 * funnel into CellEditedByUser, which stores the text and raises OnChange.
 */
#include "platform/components/StringGrid.h"

#include "platform/components/ComponentRef.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace zrv {

namespace {

    // Holds the cell's stored text apart from DisplayRole, so a check box column can show no text
    // and still keep its value.
    constexpr int kValueRole = Qt::UserRole;

    QString Q(const std::string& s) { return QString::fromStdString(s); }

    // The view with the parts of its editing that the grid drives itself.
    class GridTable : public QTableWidget {
    public:
        using QTableWidget::QTableWidget;
        // True only while an editor is open on some cell.
        bool Editing() const { return state() == QAbstractItemView::EditingState; }
        // Public entry to the view's protected commitData and closeEditor. With commit false the
        // editor closes and the view's data is left as it is.
        void Close(QWidget* editor, bool commit)
        {
            if (commit)
                commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    };

    // The cell editors: each change of their text goes into the cell at once.
    class GridDelegate : public QStyledItemDelegate {
    public:
        // Keeps a raw grid pointer for its own overrides. The editors' signal lambdas instead hold
        // a TComponentRef and test it first, so nothing is called on a grid that is already gone.
        GridDelegate(TStringGrid* grid, QObject* parent)
            : QStyledItemDelegate(parent)
            , grid_(grid)
        {
        }

        // A QPointer, so it reads null once the editor widget has been deleted.
        QPointer<QWidget> editor; // the open editor, if any
        std::string original; // the cell's text when the editor opened

        // Turns the Qt index into grid coordinates and builds the widget for the column's editor
        // kind. Check box columns get no editor, because their toggles arrive through itemChanged.
        // Pick lists write on each activation, and text editors write on each user keystroke
        // through textEdited, which setText does not emit.
        QWidget* createEditor(
            QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
        {
            const int col = index.column() + grid_->FixedCols();
            const int row = index.row() + grid_->FixedRows();
            const TColumnEditor& ed = grid_->ColumnEditor(col);
            // createEditor is const in Qt, yet it must record which editor is open.
            auto* self = const_cast<GridDelegate*>(this);
            QWidget* result = nullptr;
            TComponentRef<TStringGrid> grid(grid_);
            switch (ed.Kind) {
            case TCellEditorKind::ceCheckBox:
                return nullptr;
            case TCellEditorKind::cePickList: {
                auto* combo = new QComboBox(parent);
                for (const std::string& item : ed.PickList)
                    combo->addItem(Q(item));
                QObject::connect(combo, &QComboBox::activated, combo, [grid, combo, col, row] {
                    if (grid)
                        grid->CellEditedByUser(col, row, combo->currentText().toStdString());
                });
                result = combo;
                break;
            }
            case TCellEditorKind::ceEditButton: {
                auto* frame = new QWidget(parent);
                frame->setAutoFillBackground(true);
                auto* layout = new QHBoxLayout(frame);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->setSpacing(0);
                // Named so that LineOf can find this line inside the frame; the button takes no
                // focus, so clicking it leaves typing in the line.
                auto* line = new QLineEdit(frame);
                line->setObjectName("text");
                line->setFrame(false);
                auto* button = new QToolButton(frame);
                button->setText("...");
                button->setFocusPolicy(Qt::NoFocus);
                button->setFixedWidth(16);
                layout->addWidget(line);
                layout->addWidget(button);
                frame->setFocusProxy(line);
                QObject::connect(
                    line, &QLineEdit::textEdited, line, [grid, col, row](const QString& t) {
                        if (grid)
                            grid->CellEditedByUser(col, row, t.toStdString());
                    });
                QObject::connect(button, &QToolButton::clicked, button, [grid] {
                    if (grid)
                        grid->EditButtonClicked();
                });
                result = frame;
                break;
            }
            case TCellEditorKind::ceText: {
                auto* line = new QLineEdit(parent);
                line->setFrame(false);
                QObject::connect(
                    line, &QLineEdit::textEdited, line, [grid, col, row](const QString& t) {
                        if (grid)
                            grid->CellEditedByUser(col, row, t.toStdString());
                    });
                result = line;
                break;
            }
            }
            // result is never null here, since the check box case has already returned.
            if (!ed.Hint.empty())
                result->setToolTip(Q(ed.Hint));
            self->editor = result;
            // Kept so that Escape in KeyDown can put this text back.
            self->original = grid_->Cells(col, row);
            return result;
        }

        // Returns the editor itself when it is a line edit, the line named "text" inside an
        // edit-button frame, or null, for example for a combo box.
        static QLineEdit* LineOf(QWidget* editor)
        {
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                return line;
            return editor ? editor->findChild<QLineEdit*>("text") : nullptr;
        }

        // A combo box selects the matching item, or none when the value is not in the list. A line
        // is rewritten only when its text differs, so a value that already matches, such as the
        // one just typed, leaves the cursor where it is.
        void setEditorData(QWidget* w, const QModelIndex& index) const override
        {
            const QString value = index.data(kValueRole).toString();
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                combo->setCurrentIndex(combo->findText(value));
            } else if (QLineEdit* line = LineOf(w); line && line->text() != value) {
                line->setText(value);
            }
        }

        // A combo box with no selected item keeps the stored value. Everything goes through
        // CellEditedByUser, which ignores text that has not changed, so committing an editor whose
        // keystrokes have already been written raises no second OnChange.
        void setModelData(QWidget* w, QAbstractItemModel*, const QModelIndex& index) const override
        {
            QString text;
            if (auto* combo = qobject_cast<QComboBox*>(w))
                text = combo->currentIndex() < 0 ? index.data(kValueRole).toString()
                                                 : combo->currentText();
            else if (QLineEdit* line = LineOf(w))
                text = line->text();
            grid_->CellEditedByUser(index.column() + grid_->FixedCols(),
                index.row() + grid_->FixedRows(), text.toStdString());
        }

        // The editor covers exactly the cell's rectangle.
        void updateEditorGeometry(
            QWidget* w, const QStyleOptionViewItem& option, const QModelIndex&) const override
        {
            w->setGeometry(option.rect);
        }

    private:
        TStringGrid* grid_;
    };

    // The casts hold because the constructor creates the handle as a GridTable and installs a
    // GridDelegate as its item delegate.
    GridTable* TableOf(const TStringGrid* grid)
    {
        return static_cast<GridTable*>(grid->TableWidget());
    }
    GridDelegate* DelegateOf(const TStringGrid* grid)
    {
        return static_cast<GridDelegate*>(grid->TableWidget()->itemDelegate());
    }

} // namespace

// Gives the Options property the names it reads and writes the option set with.
const TEnumInfo& GridOptionEnum()
{
    static const TEnumInfo info { "TGridOption",
        { "goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
            "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving",
            "goEditing", "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking" } };
    return info;
}

// "Yes;No" gives Checked "Yes" and Unchecked "No"; with no ';' the whole text becomes Checked and
// Unchecked is empty; ";No" gives an empty Checked.
void TColumnEditor::SetCheckValues(const std::string& pair)
{
    const size_t sep = pair.find(';');
    CheckedValue = pair.substr(0, sep);
    UncheckedValue = sep == std::string::npos ? std::string() : pair.substr(sep + 1);
}

const TClassInfo& TStringGrid::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TStringGrid>(
        "TStringGrid", TWinControl::StaticClassInfo(), [](TClassBuilder<TStringGrid>& c) {
            c.Int("ColCount", &TStringGrid::ColCount, &TStringGrid::SetColCount);
            c.Int("RowCount", &TStringGrid::RowCount, &TStringGrid::SetRowCount);
            c.Int("FixedCols", &TStringGrid::FixedCols, &TStringGrid::SetFixedCols);
            c.Int("FixedRows", &TStringGrid::FixedRows, &TStringGrid::SetFixedRows);
            c.Int(
                "DefaultColWidth", &TStringGrid::DefaultColWidth, &TStringGrid::SetDefaultColWidth);
            c.Int("DefaultRowHeight", &TStringGrid::DefaultRowHeight,
                &TStringGrid::SetDefaultRowHeight);
            c.Set("Options", GridOptionEnum(), &TStringGrid::Options, &TStringGrid::SetOptions);
            c.Text("ColumnWidths", &TStringGrid::ColumnWidths, &TStringGrid::SetColumnWidths);
            c.Bool("AutoAppend", &TStringGrid::AutoAppend, &TStringGrid::SetAutoAppend);
            c.Bool("RowDeleting", &TStringGrid::RowDeleting, &TStringGrid::SetRowDeleting);
            c.Event("OnEditButtonClick", &TStringGrid::OnEditButtonClick);
            c.Event("OnChange", &TStringGrid::OnChange);
        });
    return info;
}

// Starts with the line and range-select options. The delegate is parented to the table, so the
// table owns it. ApplyShape creates the first cells, and ApplyEditTriggers matches editing to the
// options.
TStringGrid::TStringGrid(TComponent* owner)
    : TWinControl(owner, NewHandle<GridTable>())
    , options_(GridOptionBit(goFixedVertLine) | GridOptionBit(goFixedHorzLine)
          | GridOptionBit(goVertLine) | GridOptionBit(goHorzLine) | GridOptionBit(goRangeSelect))
{
    QTableWidget* t = TableWidget();
    t->setItemDelegate(new GridDelegate(this, t));
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setWordWrap(false);
    t->horizontalHeader()->setHighlightSections(false);
    t->verticalHeader()->setHighlightSections(false);
    t->horizontalHeader()->setSectionsClickable(false);
    t->verticalHeader()->setSectionsClickable(false);
    RegisterInnerWidget(t->viewport());
    RegisterInnerWidget(t->horizontalHeader());
    RegisterInnerWidget(t->verticalHeader());
    SetTabStop(true);
    SetBounds(0, 0, 320, 120);
    SetColor(clWindow);
    ApplyShape();
    ApplyEditTriggers();
    // Fires for code writes too; quiet_ filters those out, and only check box columns are handled
    // here, since text editors report through the delegate.
    QObject::connect(t, &QTableWidget::itemChanged, t, [this](QTableWidgetItem* item) {
        if (quiet_ || IsDestroying())
            return;
        // A check box toggled by the user.
        const int col = item->column() + fixedCols_;
        const TColumnEditor& ed = ColumnEditor(col);
        if (ed.Kind != TCellEditorKind::ceCheckBox)
            return;
        const bool checked = item->checkState() == Qt::Checked;
        CellEditedByUser(
            col, item->row() + fixedRows_, checked ? ed.CheckedValue : ed.UncheckedValue);
    });
    QObject::connect(
        t, &QTableWidget::currentCellChanged, t, [this](int row, int col, int oldRow, int oldCol) {
            if (!IsDestroying())
                CurrentChangedByQt(row, col, oldRow, oldCol);
        });
    QObject::connect(
        t->horizontalHeader(), &QHeaderView::sectionResized, t, [this](int section, int, int size) {
            // A column resized by the user is recorded in grid coordinates, so ColumnWidths
            // reflects it; out-of-range sections are ignored.
            const size_t col = static_cast<size_t>(section + fixedCols_);
            if (col < widths_.size())
                widths_[col] = size;
        });
}

TStringGrid::~TStringGrid() = default;

QTableWidget* TStringGrid::TableWidget() const { return static_cast<QTableWidget*>(Handle()); }

bool TStringGrid::IsDataCell(int col, int row) const
{
    return col >= fixedCols_ && col < colCount_ && row >= fixedRows_ && row < rowCount_;
}

// Brings the table in line with the counts and options. The title, width and editor vectors are
// resized to the counts, header items are rebuilt from the titles, and ApplyColumn creates any
// missing items. quiet_ is saved and restored rather than cleared, so a call nested inside another
// quiet section leaves it set.
void TStringGrid::ApplyShape()
{
    QTableWidget* t = TableWidget();
    const bool wasQuiet = quiet_;
    quiet_ = true;
    QSignalBlocker block(t);
    colTitles_.resize(static_cast<size_t>(colCount_));
    rowTitles_.resize(static_cast<size_t>(rowCount_));
    // resize only fills new entries, so existing widths survive and added columns take the default
    // width.
    widths_.resize(static_cast<size_t>(colCount_), defaultColWidth_);
    editors_.resize(static_cast<size_t>(colCount_));
    // For example, 5 columns with 1 fixed give 4 Qt columns; the max keeps the count from going
    // negative.
    t->setColumnCount(std::max(0, colCount_ - fixedCols_));
    t->setRowCount(std::max(0, rowCount_ - fixedRows_));
    // The Qt headers are shown only when there is a fixed row or column for them to show.
    t->horizontalHeader()->setVisible(fixedRows_ > 0);
    t->verticalHeader()->setVisible(fixedCols_ > 0);
    t->verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
    t->verticalHeader()->setSectionResizeMode(
        HasOption(goRowSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
    t->horizontalHeader()->setSectionResizeMode(
        HasOption(goColSizing) ? QHeaderView::Interactive : QHeaderView::Fixed);
    // The title row is as tall as a data row.
    t->horizontalHeader()->setFixedHeight(defaultRowHeight_);
    t->setShowGrid(HasOption(goVertLine) || HasOption(goHorzLine));
    t->setSelectionBehavior(
        HasOption(goRowSelect) ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    for (int c = fixedCols_; c < colCount_; ++c) {
        t->setHorizontalHeaderItem(
            QtCol(c), new QTableWidgetItem(Q(colTitles_[static_cast<size_t>(c)])));
        t->setColumnWidth(QtCol(c), widths_[static_cast<size_t>(c)]);
        ApplyColumn(c);
    }
    for (int r = fixedRows_; r < rowCount_; ++r)
        t->setVerticalHeaderItem(
            QtRow(r), new QTableWidgetItem(Q(rowTitles_[static_cast<size_t>(r)])));
    quiet_ = wasQuiet;
}

// Ensures that every data cell of the column has an item, new ones holding an empty value, then
// sets flags, tooltip and the visible form. A check box cell hides its text and is checked only
// when its value equals CheckedValue; other cells drop any check state and show the value.
void TStringGrid::ApplyColumn(int col)
{
    QTableWidget* t = TableWidget();
    if (col < fixedCols_ || col >= colCount_)
        return;
    const bool wasQuiet = quiet_;
    quiet_ = true;
    QSignalBlocker block(t);
    const TColumnEditor& ed = editors_[static_cast<size_t>(col)];
    // Cells can be edited only with goEditing on and the column not ReadOnly.
    const bool editable = HasOption(goEditing) && !ed.ReadOnly;
    for (int r = fixedRows_; r < rowCount_; ++r) {
        QTableWidgetItem* item = t->item(QtRow(r), QtCol(col));
        if (!item) {
            item = new QTableWidgetItem;
            item->setData(kValueRole, QString());
            t->setItem(QtRow(r), QtCol(col), item);
        }
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const QString value = item->data(kValueRole).toString();
        if (ed.Kind == TCellEditorKind::ceCheckBox) {
            if (editable)
                flags |= Qt::ItemIsUserCheckable;
            item->setData(Qt::DisplayRole, QString());
            item->setCheckState(value == Q(ed.CheckedValue) ? Qt::Checked : Qt::Unchecked);
        } else {
            if (editable)
                flags |= Qt::ItemIsEditable;
            item->setData(Qt::CheckStateRole, QVariant());
            item->setData(Qt::DisplayRole, value);
        }
        item->setFlags(flags);
        item->setToolTip(Q(ed.Hint));
    }
    quiet_ = wasQuiet;
}

// With goEditing, double clicks, clicks on the selected cell and key presses open the editor;
// without it, nothing does.
void TStringGrid::ApplyEditTriggers()
{
    QTableWidget* t = TableWidget();
    if (HasOption(goEditing))
        t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    else
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TStringGrid::ApplyColor()
{
    QTableWidget* t = TableWidget();
    QPalette pal = t->palette();
    pal.setColor(QPalette::Base, ToQColor(Color()));
    t->setPalette(pal);
}

// Keeps at least one data column: with one fixed column, asking for 0 gives 2.
void TStringGrid::SetColCount(int n)
{
    n = std::max(n, fixedCols_ + 1);
    if (n == colCount_)
        return;
    colCount_ = n;
    ApplyShape();
}

void TStringGrid::SetRowCount(int n)
{
    n = std::max(n, fixedRows_ + 1);
    if (n == rowCount_)
        return;
    // Rows are removed from the end, whatever the editor holds.
    if (EditorMode() && Row() >= n)
        SetEditorMode(false);
    rowCount_ = n;
    ApplyShape();
}

// Clamped to 0 or 1. The texts of row 0 are saved and written back after the change, so they move
// between the data row and the titles. Going to 1 removes Qt row 0, and its texts become the
// column titles; going to 0 inserts a Qt row, and the titles become its cells. rowCount_ stays, so
// the number of data rows shifts by one.
void TStringGrid::SetFixedRows(int n)
{
    n = std::clamp(n, 0, 1);
    if (n == fixedRows_)
        return;
    // The texts keep their addresses: the first row becomes (or stops being) the titles.
    std::vector<std::string> first(static_cast<size_t>(colCount_));
    for (int c = 0; c < colCount_; ++c)
        first[static_cast<size_t>(c)] = Cells(c, 0);
    QTableWidget* t = TableWidget();
    QSignalBlocker block(t);
    if (n == 1 && t->rowCount() > 0)
        t->removeRow(0);
    else if (n == 0)
        t->insertRow(0);
    fixedRows_ = n;
    // Guarantees at least one data row after the change.
    rowCount_ = std::max(rowCount_, fixedRows_ + 1);
    ApplyShape();
    for (int c = 0; c < colCount_; ++c)
        SetCells(c, 0, first[static_cast<size_t>(c)]);
}

// The same change for the column, except that the column's texts are not carried over.
void TStringGrid::SetFixedCols(int n)
{
    n = std::clamp(n, 0, 1);
    if (n == fixedCols_)
        return;
    QTableWidget* t = TableWidget();
    QSignalBlocker block(t);
    if (n == 1 && t->columnCount() > 0)
        t->removeColumn(0);
    else if (n == 0)
        t->insertColumn(0);
    fixedCols_ = n;
    colCount_ = std::max(colCount_, fixedCols_ + 1);
    ApplyShape();
}

// Columns still at the old default follow the new one, while resized columns keep their width:
// from 64 to 80, a column at 64 becomes 80 and one at 100 stays 100. The loop runs before
// defaultColWidth_ changes, so it compares against the old value.
void TStringGrid::SetDefaultColWidth(int w)
{
    w = std::max(w, 0);
    for (int& width : widths_)
        if (width == defaultColWidth_)
            width = w;
    defaultColWidth_ = w;
    ApplyShape();
}

void TStringGrid::SetDefaultRowHeight(int h)
{
    // The row height is at least 1 pixel.
    defaultRowHeight_ = std::max(h, 1);
    ApplyShape();
}

void TStringGrid::SetOptions(TGridOptions o)
{
    if (o == options_)
        return;
    options_ = o;
    // With editing turned off, an open editor is committed and closed first.
    if (!HasOption(goEditing))
        SetEditorMode(false);
    ApplyShape();
    ApplyEditTriggers();
}

int TStringGrid::ColWidths(int col) const
{
    // Columns out of range read as 0.
    return col >= 0 && col < colCount_ ? widths_[static_cast<size_t>(col)] : 0;
}

void TStringGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= colCount_)
        return;
    widths_[static_cast<size_t>(col)] = std::max(width, 0);
    // Only column 0 can be fixed, and its width is the width of the vertical header that shows the
    // row titles.
    if (col >= fixedCols_)
        TableWidget()->setColumnWidth(QtCol(col), widths_[static_cast<size_t>(col)]);
    else
        TableWidget()->verticalHeader()->setFixedWidth(widths_[static_cast<size_t>(col)]);
}

// One entry per column, fixed ones included, for example "64,64,80".
std::string TStringGrid::ColumnWidths() const
{
    std::string list;
    for (size_t i = 0; i < widths_.size(); ++i)
        list += (i ? "," : "") + std::to_string(widths_[i]);
    return list;
}

// Each comma-separated entry sets the column at its position. Entries that do not parse, and
// values outside 0..9999, are skipped but still use up their position, and entries beyond ColCount
// are ignored. With 4 columns, "50,,abc,120" sets column 0 to 50 and column 3 to 120.
void TStringGrid::SetColumnWidths(const std::string& list)
{
    int col = 0;
    size_t start = 0;
    while (start <= list.size() && col < colCount_) {
        size_t end = list.find(',', start);
        const std::string part = list.substr(start, end == std::string::npos ? end : end - start);
        char* stop = nullptr;
        const long w = std::strtol(part.c_str(), &stop, 10);
        if (stop != part.c_str() && w >= 0 && w < 10000)
            SetColWidths(col, static_cast<int>(w));
        ++col;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

// Out-of-range cells read as empty. The fixed row reads from the column titles, which includes the
// corner cell when both are fixed. The fixed column reads from the row titles, and data cells read
// their item's stored value.
std::string TStringGrid::Cells(int col, int row) const
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        return {};
    if (row < fixedRows_)
        return colTitles_[static_cast<size_t>(col)];
    if (col < fixedCols_)
        return rowTitles_[static_cast<size_t>(row)];
    const QTableWidgetItem* item = TableWidget()->item(QtRow(row), QtCol(col));
    return item ? item->data(kValueRole).toString().toStdString() : std::string();
}

// Out-of-range writes are ignored. A fixed row stores a column title, and when the column is a
// data column it also gets a header item. For a data cell, quiet_ makes the itemChanged caused by
// a new check state pass as a code write; a data cell without an item is left as it is.
void TStringGrid::SetCells(int col, int row, const std::string& text)
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        return;
    QTableWidget* t = TableWidget();
    if (row < fixedRows_) {
        colTitles_[static_cast<size_t>(col)] = text;
        if (col >= fixedCols_)
            t->setHorizontalHeaderItem(QtCol(col), new QTableWidgetItem(Q(text)));
        return;
    }
    if (col < fixedCols_) {
        rowTitles_[static_cast<size_t>(row)] = text;
        t->setVerticalHeaderItem(QtRow(row), new QTableWidgetItem(Q(text)));
        return;
    }
    QTableWidgetItem* item = t->item(QtRow(row), QtCol(col));
    if (!item)
        return;
    const bool wasQuiet = quiet_;
    quiet_ = true;
    item->setData(kValueRole, Q(text));
    const TColumnEditor& ed = editors_[static_cast<size_t>(col)];
    if (ed.Kind == TCellEditorKind::ceCheckBox)
        item->setCheckState(text == ed.CheckedValue ? Qt::Checked : Qt::Unchecked);
    else
        item->setData(Qt::DisplayRole, Q(text));
    quiet_ = wasQuiet;
}

// Covers every column, fixed ones included.
std::vector<std::string> TStringGrid::Rows(int row) const
{
    std::vector<std::string> cells;
    for (int c = 0; c < colCount_; ++c)
        cells.push_back(Cells(c, row));
    return cells;
}

// In a check box column the cell turns unchecked unless CheckedValue is itself empty.
void TStringGrid::ClearRow(int row)
{
    for (int c = 0; c < colCount_; ++c)
        SetCells(c, row, "");
}

// With no current cell this falls back to the first data column; Row does the same for rows.
int TStringGrid::Col() const
{
    const int c = TableWidget()->currentColumn();
    return c < 0 ? fixedCols_ : c + fixedCols_;
}

int TStringGrid::Row() const
{
    const int r = TableWidget()->currentRow();
    return r < 0 ? fixedRows_ : r + fixedRows_;
}

// Fixed and out-of-range cells are ignored.
void TStringGrid::SetCurrentCell(int col, int row)
{
    if (!IsDataCell(col, row))
        return;
    TableWidget()->setCurrentCell(QtRow(row), QtCol(col));
}

// Scrolls only when the cell has an item; the coordinates are grid coordinates.
void TStringGrid::ShowCell(int col, int row)
{
    if (QTableWidgetItem* item = TableWidget()->item(QtRow(row), QtCol(col)))
        TableWidget()->scrollToItem(item);
}

// Takes Qt coordinates, which are -1 when there is no current cell. With goAlwaysShowEditor and
// goEditing, moving to a cell opens its editor, except in check box or ReadOnly columns or while
// an editor is already open.
void TStringGrid::CurrentChangedByQt(int qtRow, int qtCol, int, int)
{
    if (qtRow < 0 || qtCol < 0 || !HasOption(goAlwaysShowEditor) || !HasOption(goEditing))
        return;
    const TColumnEditor& ed = ColumnEditor(qtCol + fixedCols_);
    if (ed.Kind == TCellEditorKind::ceCheckBox || ed.ReadOnly || EditorMode())
        return;
    TableWidget()->edit(TableWidget()->model()->index(qtRow, qtCol));
}

// Out-of-range columns get one shared default editor, so callers can read Kind without checking
// bounds first.
const TColumnEditor& TStringGrid::ColumnEditor(int col) const
{
    static const TColumnEditor none;
    return col >= 0 && col < colCount_ ? editors_[static_cast<size_t>(col)] : none;
}

void TStringGrid::SetColumnEditor(int col, const TColumnEditor& editor)
{
    if (col < 0 || col >= colCount_)
        return;
    // An editor open in this column is committed before the column's kind changes beneath it.
    if (EditorMode() && Col() == col)
        SetEditorMode(false);
    editors_[static_cast<size_t>(col)] = editor;
    ApplyColumn(col);
}

// Any text other than CheckedValue reads as UncheckedValue: with "Y" and "N", a cell holding
// "maybe" gives "N".
std::string TStringGrid::CheckValue(int col, int row) const
{
    const TColumnEditor& ed = ColumnEditor(col);
    return Cells(col, row) == ed.CheckedValue ? ed.CheckedValue : ed.UncheckedValue;
}

// The new row gets empty cells from ApplyShape; its index is returned and no OnChange is raised.
int TStringGrid::AppendRow()
{
    ++rowCount_;
    ApplyShape();
    return rowCount_ - 1;
}

// Fixed rows are refused, and so is the last data row. The Qt row is removed with signals blocked,
// and rowTitles_ is erased at the same index, so titles stay with their rows. The current cell
// stays at the same index or moves to the new last row: with rows 1..5, deleting 5 leaves 4
// current.
void TStringGrid::DeleteRow(int row)
{
    if (row < fixedRows_ || row >= rowCount_ || rowCount_ - fixedRows_ <= 1)
        return;
    if (EditorMode())
        SetEditorMode(false);
    QTableWidget* t = TableWidget();
    {
        QSignalBlocker block(t);
        t->removeRow(QtRow(row));
    }
    rowTitles_.erase(rowTitles_.begin() + row);
    --rowCount_;
    ApplyShape();
    const int current = std::min(row, rowCount_ - 1);
    SetCurrentCell(Col(), current);
}

void TStringGrid::DeleteCurrentRow()
{
    const int row = Row();
    if (row < fixedRows_ || row >= rowCount_)
        return;
    // Raises OnChange after either branch.
    if (rowCount_ - fixedRows_ <= 1) {
        // The only data row stays, emptied: a grid without data rows has nowhere to type.
        if (EditorMode())
            SetEditorMode(false);
        ClearRow(row);
    } else {
        DeleteRow(row);
    }
    if (EventsEnabled())
        OnChange(this);
}

bool TStringGrid::EditorMode() const { return TableOf(this)->Editing(); }

// Opening needs goEditing and a current cell, and does nothing when an editor is already open;
// closing always commits.
void TStringGrid::SetEditorMode(bool open)
{
    QTableWidget* t = TableWidget();
    if (open) {
        if (!EditorMode() && HasOption(goEditing) && t->currentIndex().isValid())
            t->edit(t->currentIndex());
        return;
    }
    CommitEditor();
}

void TStringGrid::CommitEditor()
{
    // Closing with commit runs setModelData, which writes through CellEditedByUser.
    GridDelegate* d = DelegateOf(this);
    if (EditorMode() && d->editor)
        TableOf(this)->Close(d->editor, true);
}

void TStringGrid::EditButtonClicked()
{
    if (EventsEnabled())
        OnEditButtonClick(this);
}

void TStringGrid::CellEditedByUser(int col, int row, const std::string& text)
{
    // Skips fixed cells and unchanged text, so one edit that is reported several times raises
    // OnChange once.
    if (!IsDataCell(col, row) || Cells(col, row) == text)
        return;
    SetCells(col, row, text);
    if (EventsEnabled())
        OnChange(this);
}

bool TStringGrid::WantsKey(uint16_t key, TShiftState shift) const
{
    // Arrows always stay in the grid; Return and Escape stay only while an editor is open and no
    // modifier is held.
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT:
        return true;
    case VK_RETURN:
    case VK_ESCAPE:
        return EditorMode() && !(shift & ssModifiers);
    default:
        return false;
    }
}

// The base handler runs first, and a key it has zeroed stops here. Return commits the editor.
// Escape puts back the text from when the editor opened: keystrokes were already written to the
// cell, so the editor is closed without committing and the original is written through
// CellEditedByUser, which raises OnChange when it differs. Down on the last row with AutoAppend
// and editing appends a row and moves to it, and Ctrl+Delete with RowDeleting deletes the current
// row. Each handled key is zeroed.
void TStringGrid::KeyDown(uint16_t& key, TShiftState shift)
{
    TWinControl::KeyDown(key, shift);
    if (key == 0 || IsDestroying())
        return;
    const TShiftState mods = shift & ssModifiers;
    if (key == VK_RETURN && !mods && EditorMode()) {
        CommitEditor();
        key = 0;
    } else if (key == VK_ESCAPE && !mods && EditorMode()) {
        // Back to the text the cell had when the editor opened.
        GridDelegate* d = DelegateOf(this);
        // Read before the editor closes, together with the current cell that the text goes back
        // to.
        const std::string original = d->original;
        const int col = Col(), row = Row();
        if (d->editor)
            TableOf(this)->Close(d->editor, false);
        CellEditedByUser(col, row, original);
        key = 0;
    } else if (key == VK_DOWN && !mods && autoAppend_ && HasOption(goEditing)
        && Row() == rowCount_ - 1) {
        const int col = Col();
        // Commits first, so the text typed in the last row is kept before the new row is added.
        CommitEditor();
        const int row = AppendRow();
        SetCurrentCell(col, row);
        ShowCell(col, row);
        key = 0;
    } else if (key == VK_DELETE && mods == ssCtrl && rowDeleting_) {
        DeleteCurrentRow();
        key = 0;
    }
}

} // namespace zrv
