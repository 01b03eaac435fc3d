#include "ReportColumns.h"

#include <cmath>
#include <cstdio>

namespace zrv {

std::string NumberText(double value, int decimals)
{
    if (decimals < 0 || decimals > 6)
        decimals = 2;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    std::string digits(buf);
    const auto dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    const std::string rest = dot == std::string::npos ? "" : digits.substr(dot);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    const bool negative = value < 0 && std::stod(digits) != 0.0;
    return (negative ? "-" : "") + grouped + rest;
}

std::string QuantityText(double value)
{
    if (std::fabs(value - std::round(value)) < 1e-9)
        return NumberText(value, 0);
    std::string text = NumberText(value, 3);
    while (text.back() == '0')
        text.pop_back();
    return text;
}

std::vector<ReportColumn> ReportColumns(bool printPrices)
{
    std::vector<ReportColumn> cols {
        { "日期", 9, false,
            [](const ReceiptLine& l, int k) { return FormatCompactDate(l.date, k); } },
        { "单号", 11, false, [](const ReceiptLine& l, int) { return l.DocumentText(); } },
        { "序号", 4.2, false, [](const ReceiptLine& l, int) { return l.seq; } },
        { "进/退", 4.2, false,
            [](const ReceiptLine& l, int) { return std::string(l.isReturn ? "退货" : "进货"); } },
        { "品号", 8.5, false, [](const ReceiptLine& l, int) { return l.item; } },
        { "品名", 10, false, [](const ReceiptLine& l, int) { return l.itemName; } },
        { "规格", 11, false, [](const ReceiptLine& l, int) { return l.model; } },
        { "仓库", 7, false,
            [](const ReceiptLine& l, int) {
                return l.warehouseName.empty() ? l.warehouse : l.warehouseName;
            } },
        { "数量", 7, true, [](const ReceiptLine& l, int) { return QuantityText(l.quantity); } },
        { "单位", 4, false, [](const ReceiptLine& l, int) { return l.unit; } },
        { "币种", 4, false, [](const ReceiptLine& l, int) { return l.currency; } },
    };
    if (printPrices) {
        cols.push_back({ "单价", 7, true,
            [](const ReceiptLine& l, int) { return NumberText(l.unitPrice, l.priceDecimals); } });
        cols.push_back({ "金额", 8.5, true,
            [](const ReceiptLine& l, int) { return NumberText(l.amount, l.amountDecimals); } });
        cols.push_back({ "本币金额", 8.5, true,
            [](const ReceiptLine& l, int) { return NumberText(l.localAmount, 2); } });
    }
    cols.push_back({ "采购人员", 6.5, false,
        [](const ReceiptLine& l, int) { return l.buyerName.empty() ? l.buyer : l.buyerName; } });
    return cols;
}

} // namespace zrv
