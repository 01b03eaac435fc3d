#pragma once
// What the receipt and return report shows, independent of the output form: the heading, the
// conditions a reader needs to know what is covered, the lines grouped by supplier with their
// totals, and the footer and sign-off blocks.

#include "ReportConditions.h"

#include <string>
#include <utility>
#include <vector>

namespace zrv {

struct ReceiptLine {
    std::string docType, docNo, seq; // the document and line number
    bool isReturn = false;
    std::string date; // "yyyymmdd"
    std::string item, itemName, model, unit;
    std::string warehouse, warehouseName;
    std::string currency, buyer, buyerName;
    double quantity = 0; // negative on a return
    double unitPrice = 0; // in the document's currency
    double amount = 0; // in the document's currency; negative on a return
    double localAmount = 0; // in the local currency
    int priceDecimals = 4, amountDecimals = 2;

    std::string DocumentText() const { return docType + "-" + docNo; }
};

struct SupplierGroup {
    std::string supplier, supplierName;
    std::vector<ReceiptLine> lines;
    double quantity = 0, localAmount = 0;
    int receipts = 0, returns = 0;
};

struct ReportModel {
    std::string title, company, printDate; // printDate in the chosen date format
    std::vector<std::pair<std::string, std::string>> conditions; // label, value as shown
    std::vector<SupplierGroup> groups;
    double quantity = 0, localAmount = 0;
    size_t lineCount = 0;
    bool printPrices = false, pagePerSupplier = false;
    int dateKind = 1;
    NoteBlock signOff, footer;
};

} // namespace zrv
