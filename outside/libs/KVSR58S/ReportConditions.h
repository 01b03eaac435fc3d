#pragma once
// The conditions of the receipt and return report, read from the condition array the report
// window sends (20 elements: the module's 16 and the report form's sign-off, footer, date type
// and print date).

#include "platform/Variant.h"

#include <string>
#include <vector>

namespace zrv {

// A condition given by a selection panel: a range (either end may be empty: open) or a list of
// codes (empty: no restriction).
struct CodeFilter {
    bool isList = false;
    std::string begin, end;
    std::vector<std::string> codes;

    bool Active() const { return isList ? !codes.empty() : !(begin.empty() && end.empty()); }
    // How a reader sees it: "V0001 ~ V0005", "V0001 ~", "~ V0005", "A, B, C".
    std::string Describe() const;
};

// The printed lines of a footer or sign-off block.
struct NoteBlock {
    bool everyPage = false;
    std::vector<std::string> lines; // the non-empty lines, in order
};

struct ReportConditions {
    CodeFilter suppliers; // 1
    int categoryMethod = 1; // 2: 1..4
    std::string categoryMethodName;
    CodeFilter categories; // 3
    CodeFilter items; // 4
    int kind = 3; // 5: 1 receipts, 2 returns, 3 both
    std::string dateBegin, dateEnd; // 6: "yyyymmdd" or empty (open)
    std::string currency; // 7: empty for every currency
    bool pagePerSupplier = false; // 8
    bool printPrices = false; // 9
    bool onlyInventoryItems = false; // 10
    bool onlyInventoryWarehouses = false; // 11
    CodeFilter supplierClasses; // 12
    CodeFilter buyers; // 13
    CodeFilter countries; // 14
    CodeFilter regions; // 15
    int itemType = 3; // 16: 1 engineering items, 2 formal items, 3 both
    NoteBlock signOff; // 17
    NoteBlock footer; // 18
    int dateKind = 1; // 19: printed date format 1..5
    std::string printDate; // 20: "yyyymmdd" or empty (today)

    // Reads the array (bounds 1..20 as sent; any lower bound is taken as position 1). Returns
    // false with `error` naming the condition that cannot be read.
    static bool Decode(const Variant& array, ReportConditions& out, std::string& error);
};

// A compact date "yyyymmdd" written in date-format kind 1..5 (year-month-day, month-day-year,
// day-month-year, local era with two and with three year digits) with "/" between the parts.
// Other texts come back unchanged.
std::string FormatCompactDate(const std::string& compact, int dateKind);

} // namespace zrv
