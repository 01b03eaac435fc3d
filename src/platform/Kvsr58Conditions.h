#pragma once
// The conditions of the receipt and return report (KVSR58) as one table: the position each takes
// in the run request's condition arrays, the component the window fills it from and names in
// its label, what the value is, and the words the server library uses when it cannot read it.
// The report window writes its conditions by this table and the server library reads them by
// it, so the two cannot disagree about a position.

namespace zrv {

// The positions, from 1. The module fills 1..16; the report form adds sign-off, footer and date
// kind after them, and the base form the print date last.
enum TKvsr58Condition : int {
    kcSuppliers = 1,
    kcCategoryMethod,
    kcCategories,
    kcItems,
    kcKind,
    kcDates,
    kcCurrency,
    kcPagePerSupplier,
    kcPrintPrices,
    kcOnlyInventoryItems,
    kcOnlyInventoryWarehouses,
    kcSupplierClasses,
    kcBuyers,
    kcCountries,
    kcRegions,
    kcItemType,
    kcSignOff,
    kcFooter,
    kcDateKind,
    kcPrintDate,
};

// What a condition's value is: a selection panel's range or list, a date range, a choice
// [number, text] of 1..choices, a text, "Y"/"N", a sign-off or footer block, a compact date.
enum class TConditionKind { Panel, DateRange, Choice, Text, Flag, Note, Date };

struct TConditionSlot {
    TKvsr58Condition position;
    const char* component;
    TConditionKind kind;
    const char* what; // the server library's name for it
    int choices = 0;
};

inline constexpr int kKvsr58ModuleConditions = kcItemType; // filled by the module's own window
inline constexpr int kKvsr58Conditions = kcPrintDate; // as the server library reads them

// Every condition, in position order (kKvsr58Slots[p - 1] is position p).
inline constexpr TConditionSlot kKvsr58Slots[kKvsr58Conditions] = {
    { kcSuppliers, "sp01", TConditionKind::Panel, "供应商编号" },
    { kcCategoryMethod, "cbo02", TConditionKind::Choice, "分类方式", 4 },
    { kcCategories, "sp03", TConditionKind::Panel, "类别" },
    { kcItems, "sp04", TConditionKind::Panel, "品号" },
    { kcKind, "cbo05", TConditionKind::Choice, "进/退打印", 3 },
    { kcDates, "sp06", TConditionKind::DateRange, "收/退日期" },
    { kcCurrency, "ed07", TConditionKind::Text, "币种" },
    { kcPagePerSupplier, "chk09", TConditionKind::Flag, "供应商不同自动分页" },
    { kcPrintPrices, "chk10", TConditionKind::Flag, "打印单价金额" },
    { kcOnlyInventoryItems, "chk07_1", TConditionKind::Flag, "只打印存货管理" },
    { kcOnlyInventoryWarehouses, "chk07_2", TConditionKind::Flag, "只打印存货仓" },
    { kcSupplierClasses, "sp13", TConditionKind::Panel, "供应商分类" },
    { kcBuyers, "sp08", TConditionKind::Panel, "采购人员" },
    { kcCountries, "sp14", TConditionKind::Panel, "国家编号" },
    { kcRegions, "sp15", TConditionKind::Panel, "地区编号" },
    { kcItemType, "cbo16", TConditionKind::Choice, "类型", 3 },
    { kcSignOff, "grpSignIn", TConditionKind::Note, "签核" },
    { kcFooter, "grpNote", TConditionKind::Note, "页脚" },
    { kcDateKind, "cboDateType", TConditionKind::Choice, "日期类型", 5 },
    { kcPrintDate, "edPrintDate", TConditionKind::Date, "打印日期" },
};

constexpr const TConditionSlot& Kvsr58Slot(TKvsr58Condition c) { return kKvsr58Slots[c - 1]; }

constexpr bool Kvsr58SlotsInOrder()
{
    for (int i = 0; i < kKvsr58Conditions; ++i)
        if (kKvsr58Slots[i].position != i + 1)
            return false;
    return true;
}
static_assert(Kvsr58SlotsInOrder(), "each condition at its own position");

} // namespace zrv
