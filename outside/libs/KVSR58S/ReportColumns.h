#pragma once
// The columns of the report's line table, shared by the printed and the web form, and the
// number texts they show.

#include "ReportModel.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zrv {

// What a column shows, for the forms that treat columns apart (totals, spreadsheet formats).
enum class ColumnKind { Text, Date, Quantity, Unit, Currency, Price, Amount, LocalAmount };

struct ReportColumn {
    std::string title;
    ColumnKind kind;
    bool wraps; // long names and models (规格) take a second line rather than being cut
    std::function<std::string(const ReceiptLine&, int dateKind)> text;

    bool Numeric() const // right-aligned
    {
        return kind == ColumnKind::Quantity || kind == ColumnKind::Price
            || kind == ColumnKind::Amount || kind == ColumnKind::LocalAmount;
    }
};

// The line table's columns; unit price and amounts only when they are printed. The local
// amount's title names the local currency.
std::vector<ReportColumn> ReportColumns(const ReportModel& m);

// The index of the first column of `kind`, or -1.
int ColumnOf(const std::vector<ReportColumn>& cols, ColumnKind kind);

// A cell of a totals row: its text, and the figure behind it where it is one.
struct TotalsCell {
    std::string text;
    std::optional<Decimal> number;
    int decimals = -1; // -1: as many as the figure has
};

// How many rows a totals block takes: one per unit of measure and (with prices) per currency.
size_t TotalsRows(const ReportModel& m, const ReportTotals& t);
// The cells of one row of a totals block, one per column: quantity and unit of the row's unit,
// amount and currency of the row's currency, the local amount on the first row.
std::vector<TotalsCell> TotalsRow(
    const std::vector<ReportColumn>& cols, const ReportModel& m, const ReportTotals& t, size_t row);

// The label of a subtotal or the grand total: "供应商小计（进货单 2 张，退货单 1 张，共 5 行）".
std::string TotalsLabel(const char* what, const ReportTotals& t);

} // namespace zrv
