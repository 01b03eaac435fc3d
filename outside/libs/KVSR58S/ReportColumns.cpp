/*
 * Defines the line table's columns once, each with a title, a kind, a wrap flag and a function
 * giving a line's cell text, and derives the totals rows from the same list so that totals land
 * under the matching columns. TotalsRow switches on the column kind: quantity and unit cells take
 * the row's unit sum, currency and amount cells take the row's currency sum, and the local amount
 * appears on the first row only. TotalsRows sizes a block by the longer of the unit list and, when
 * prices print, the currency list, and never returns fewer than one row.
 */
#include "ReportColumns.h"

namespace zrv {

// The list order is the printed order. Price columns sit between currency and buyer only when
// printPrices is set, so column indexes differ between the two layouts; ColumnOf finds a column by
// its kind.
std::vector<ReportColumn> ReportColumns(const ReportModel& m)
{
    using K = ColumnKind;
    std::vector<ReportColumn> cols {
        { "日期", K::Date, false,
            [](const ReceiptLine& l, int k) { return FormatCompactDate(l.date, k); } },
        { "单号", K::Text, false, [](const ReceiptLine& l, int) { return l.DocumentText(); } },
        { "序号", K::Text, false, [](const ReceiptLine& l, int) { return l.seq; } },
        { "进/退", K::Text, false,
            [](const ReceiptLine& l, int) { return std::string(l.isReturn ? "退货" : "进货"); } },
        { "品号", K::Text, false, [](const ReceiptLine& l, int) { return l.item; } },
        { "品名", K::Text, true, [](const ReceiptLine& l, int) { return l.itemName; } },
        { "规格", K::Text, true, [](const ReceiptLine& l, int) { return l.model; } },
        { "仓库", K::Text, true,
            [](const ReceiptLine& l, int) {
                // When the warehouse has no name, its code is shown.
                return l.warehouseName.empty() ? l.warehouse : l.warehouseName;
            } },
        { "数量", K::Quantity, false,
            [](const ReceiptLine& l, int) { return l.quantity.ShortText(); } },
        { "单位", K::Unit, false, [](const ReceiptLine& l, int) { return l.unit; } },
        { "币种", K::Currency, false, [](const ReceiptLine& l, int) { return l.currency; } },
    };
    if (m.printPrices) {
        cols.push_back({ "单价", K::Price, false,
            [](const ReceiptLine& l, int) { return l.unitPrice.Text(l.priceDecimals); } });
        cols.push_back({ "原币金额", K::Amount, false,
            [](const ReceiptLine& l, int) { return l.amount.Text(l.amountDecimals); } });
        cols.push_back({ "本币金额(" + m.localCurrency + ")", K::LocalAmount, false,
            [d = m.localDecimals](const ReceiptLine& l, int) { return l.localAmount.Text(d); } });
    }
    cols.push_back({ "采购人员", K::Text, true,
        [](const ReceiptLine& l, int) { return l.buyerName.empty() ? l.buyer : l.buyerName; } });
    return cols;
}

int ColumnOf(const std::vector<ReportColumn>& cols, ColumnKind kind)
{
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].kind == kind)
            return static_cast<int>(i);
    return -1;
}

size_t TotalsRows(const ReportModel& m, const ReportTotals& t)
{
    // For example, two units and three currencies give 3 rows; without prices the currency count
    // is ignored, and empty totals still get one row for the local amount.
    return std::max<size_t>({ t.quantities.size(), m.printPrices ? t.amounts.size() : 0, 1 });
}

std::vector<TotalsCell> TotalsRow(
    const std::vector<ReportColumn>& cols, const ReportModel& m, const ReportTotals& t, size_t row)
{
    std::vector<TotalsCell> cells(cols.size());
    // Rows past the end of a list leave that list's cells empty, so with 2 units and 3 currencies
    // the third row has blank quantity and unit cells.
    const KeyedSum* qty = row < t.quantities.size() ? &t.quantities[row] : nullptr;
    const KeyedSum* amount = m.printPrices && row < t.amounts.size() ? &t.amounts[row] : nullptr;
    for (size_t i = 0; i < cols.size(); ++i) {
        TotalsCell& c = cells[i];
        switch (cols[i].kind) {
        case ColumnKind::Quantity:
            // A decimals value of -1 means the quantity keeps as many digits as it has.
            if (qty)
                c = { qty->sum.ShortText(), qty->sum, -1 };
            break;
        case ColumnKind::Unit:
            if (qty)
                c.text = qty->key;
            break;
        case ColumnKind::Currency:
            if (amount)
                c.text = amount->key;
            break;
        case ColumnKind::Amount:
            if (amount)
                c = { amount->sum.Text(amount->decimals), amount->sum, amount->decimals };
            break;
        case ColumnKind::LocalAmount:
            // The local amount is a single sum in one currency, so only row 0 shows it.
            if (row == 0)
                c = { t.localAmount.Text(m.localDecimals), t.localAmount, m.localDecimals };
            break;
        default:
            break;
        }
    }
    return cells;
}

std::string TotalsLabel(const char* what, const ReportTotals& t)
{
    return std::string(what) + "（进货单 " + std::to_string(t.receiptDocuments) + " 张，退货单 "
        + std::to_string(t.returnDocuments) + " 张，共 " + std::to_string(t.lines) + " 行）";
}

} // namespace zrv
