#pragma once
// What the receipt and return report shows, independent of the output form: the heading, the
// conditions a reader needs to know what is covered, the lines grouped by supplier with their
// totals, and the footer and sign-off blocks.

#include "Decimal.h"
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
    Decimal quantity; // negative on a return
    Decimal unitPrice; // in the document's currency, rounded to its price decimals
    Decimal
        amount; // in the document's currency, rounded to its amount decimals; negative on a return
    Decimal localAmount; // amount × rate rounded to the local currency's amount decimals
    int priceDecimals = 4, amountDecimals = 2;

    std::string DocumentText() const { return docType + "-" + docNo; }
};

// A sum kept apart per unit of measure or per currency: pieces are never added to kilograms.
struct KeyedSum {
    std::string key; // the unit or the currency
    Decimal sum;
    int decimals = 0; // a currency's amount decimals
};

// What a supplier's subtotal or the grand total adds up. Lines are counted as lines, documents
// (a receipt or return with any number of lines) as documents.
struct ReportTotals {
    std::vector<KeyedSum> quantities; // per unit, in order of first appearance
    std::vector<KeyedSum> amounts; // in the document currency, per currency
    Decimal localAmount;
    size_t lines = 0, receiptDocuments = 0, returnDocuments = 0;

    // Adds a line; `newDocument` when the line is the first of its document here.
    void Add(const ReceiptLine& l, bool newDocument);
};

struct SupplierGroup {
    std::string supplier, supplierName;
    std::vector<ReceiptLine> lines;
    ReportTotals totals;
};

struct ReportModel {
    std::string title, company, printDate; // printDate in the chosen date format
    std::vector<std::pair<std::string, std::string>> conditions; // label, value as shown
    std::vector<SupplierGroup> groups;
    ReportTotals totals;
    std::string localCurrency = "RMB";
    int localDecimals = 2;
    bool printPrices = false, pagePerSupplier = false;
    int dateKind = 1;
    NoteBlock signOff, footer;
};

} // namespace zrv
