/*
 * Builds a modal lookup window from a LookupQuestion and reports which of its rows the user took.
 * The constructor folds every row once into rows_ and fills a read-only grid from the question.
 * Each edit of the filter box runs SetFilter, which hides the rows that do not match, keeps one
 * visible row selected and updates the count label. OK, a double-click or Enter accepts the
 * dialog, and the caller then reads ChosenRows. The event filter passes the navigation keys from
 * the search box to the grid.
 */
#include "LookupDialog.h"

#include "HostTexts.h"
#include "LookupSearch.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zrv {

QString LookupDialog::Tr(const char* simplified) const
{
    return QString::fromStdString(HostText(simplified, language_));
}

LookupDialog::LookupDialog(const LookupQuestion& question, QWidget* parent)
    : QDialog(parent)
    , table_(new QTableWidget(this))
    , filter_(new QLineEdit(this))
    , count_(new QLabel(this))
    , language_(HostLanguage())
{
    // rows_ stays parallel to question.rows by index, and SetFilter relies on row r of the grid
    // matching rows_[r].
    rows_.reserve(question.rows.size());
    for (const auto& row : question.rows)
        rows_.push_back(LookupSearch::Fold(row));
    // The title and the captions come translated with the question.
    setWindowTitle(
        QString::fromStdString(question.title.empty() ? question.table : question.title));
    resize(560, 380);

    auto* top = new QHBoxLayout;
    auto* filterLabel = new QLabel(Tr("查询(&F)："), this);
    filterLabel->setBuddy(filter_);
    filter_->setPlaceholderText(Tr("输入编号或名称的一部分"));
    top->addWidget(filterLabel);
    top->addWidget(filter_, 1);

    // The grid gets as many columns as the longest row or the caption list, whichever is larger.
    // For example, two captions and a row of three cells give three columns, and the third header
    // is the number "3".
    size_t columns = question.captions.size();
    for (const auto& row : question.rows)
        columns = std::max(columns, row.size());
    table_->setColumnCount(static_cast<int>(columns));
    table_->setRowCount(static_cast<int>(question.rows.size()));
    QStringList headers;
    for (size_t c = 0; c < columns; ++c)
        headers << (c < question.captions.size() ? QString::fromStdString(question.captions[c])
                                                 : QString::number(c + 1));
    table_->setHorizontalHeaderLabels(headers);
    // A row shorter than the column count leaves its trailing cells without an item.
    for (size_t r = 0; r < question.rows.size(); ++r)
        for (size_t c = 0; c < question.rows[r].size(); ++c)
            table_->setItem(static_cast<int>(r), static_cast<int>(c),
                new QTableWidgetItem(QString::fromStdString(question.rows[r][c])));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A multiple question lets the user extend the selection with Shift and Ctrl. Otherwise only
    // one row can be selected.
    table_->setSelectionMode(question.multiple ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->resizeColumnsToContents();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Tr("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Tr("取消"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(count_, 1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The click that precedes the double-click has already selected the row, so accepting takes
    // that row.
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { accept(); });
    connect(
        filter_, &QLineEdit::textChanged, this, [this](const QString& text) { SetFilter(text); });
    // Enter in the search box takes the row the filter has ready; Up, Down and the page keys
    // move through the rows without leaving the box.
    connect(filter_, &QLineEdit::returnPressed, this, [this] {
        // When every row is filtered out, ChosenRows is empty and Enter leaves the dialog open.
        if (!ChosenRows().empty())
            accept();
    });
    // Lets eventFilter see the search box's key presses before the box handles them.
    filter_->installEventFilter(this);

    filter_->setText(QString::fromStdString(question.filter));
    // Runs the filter once so that the count label and the first-row selection are set before any
    // typing.
    SetFilter(filter_->text());
    // The cursor waits in the search box: what is typed first narrows the list at once.
    filter_->selectAll();
    filter_->setFocus();
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        // The cast is valid because the event type was checked to be KeyPress.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp
            || key == Qt::Key_PageDown) {
            // The grid handles the key itself and moves its current row. Returning true keeps the
            // line edit from also acting on the key.
            QCoreApplication::sendEvent(table_, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LookupDialog::SetFilter(const QString& text)
{
    // The search is rebuilt on every keystroke. Its constructor trims and folds the text once, and
    // the rows compare against the folded copies made in the constructor.
    const LookupSearch search(text.toStdString());
    int shown = 0;
    int first = -1;
    for (int r = 0; r < table_->rowCount(); ++r) {
        const bool match = static_cast<size_t>(r) >= rows_.size()
            || search.MatchesFolded(rows_[static_cast<size_t>(r)]);
        table_->setRowHidden(r, !match);
        if (match) {
            ++shown;
            if (first < 0)
                first = r;
        }
    }
    // The first row that remains is ready to be taken with Enter.
    if (first >= 0
        && (table_->selectedItems().isEmpty() || table_->isRowHidden(table_->currentRow())))
        table_->selectRow(first);
    // %1 receives the number of rows the filter left visible.
    count_->setText(Tr("共 %1 笔").arg(shown));
}

std::vector<size_t> LookupDialog::ChosenRows() const
{
    std::vector<size_t> rows;
    // selectedRows yields one index per fully selected row. Hidden rows are skipped, and the sort
    // restores row order, because the selection follows the order of the clicks.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        if (!table_->isRowHidden(index.row()))
            rows.push_back(static_cast<size_t>(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace zrv
