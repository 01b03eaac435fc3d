#pragma once
// The lookup window: the rows of a master table in a grid, a filter above it, and OK and Cancel.
// Double-clicking a row or pressing Enter on it chooses it. Its texts follow the installation's
// interface language (HostTexts.h).

#include "LookupAnswerer.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace zrv {

class LookupDialog : public QDialog {
public:
    explicit LookupDialog(const LookupQuestion& question, QWidget* parent = nullptr);

    // Positions (in the question's rows) of the selected rows the filter shows, in row order.
    std::vector<size_t> ChosenRows() const;
    // Shows only the rows with a cell containing `text` (LookupSearch: without regard to case
    // and to simplified or traditional characters).
    void SetFilter(const QString& text);

    QTableWidget* Table() const { return table_; }
    QLineEdit* FilterEdit() const { return filter_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString Tr(const char* simplified) const; // a text of the dialog in its language

    QTableWidget* table_;
    QLineEdit* filter_;
    QLabel* count_;
    std::vector<std::vector<std::string>> rows_; // the rows' cells folded for the search
    std::string language_; // the interface language (HostTexts.h)
};

} // namespace zrv
