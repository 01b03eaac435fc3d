#pragma once
// The columns of the report's line table, shared by the printed and the web form, and the
// number texts they show.

#include "ReportModel.h"

#include <functional>
#include <string>
#include <vector>

namespace zrv {

struct ReportColumn {
    std::string title;
    double weight; // share of the table's width
    bool numeric; // right-aligned
    std::function<std::string(const ReceiptLine&, int dateKind)> text;
};

// The line table's columns; unit price and amounts only when they are printed.
std::vector<ReportColumn> ReportColumns(bool printPrices);

// A number with `decimals` decimals and thousands separators: 1234.5 -> "1,234.50".
std::string NumberText(double value, int decimals);
// A quantity: whole numbers without decimals, otherwise up to three decimals.
std::string QuantityText(double value);

} // namespace zrv
