#pragma once
// TfrmKvsr58: the window of the purchase receipt and return report KVSR58, the class the library
// registers for its controller to open. Its three condition pages hold the report's 16
// conditions (suppliers, item category by a classification method, items, buyers, receipts or
// returns, the receipt/return dates, currency, item type, supplier class, country, region and
// the printing flags); it prepares them on opening, offers the master-table lookups on F2,
// checks the currency on leaving it and turns them into the two condition arrays of a request.

#include "forms/report/BaseRpt.h"
#include "platform/Kvsr58Conditions.h"

#include <vector>

namespace zrv {

class TBitCheckBox;
class TComboBox;
class TDBLabel;
class TEdit;
class TF2Button;
class TSelectPanel;
class TTabSheet;
class TZrComboBox;

class TfrmKvsr58 : public TfrmBaseRpt {
public:
    explicit TfrmKvsr58(TComponent* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    static constexpr const char* kServerName = "ReportCounterS.dmReportCounter";
    static constexpr int kConditions = kKvsr58ModuleConditions;

    // ----- Components of the design -----
    TSelectPanel* sp01 = nullptr;
    TDBLabel* lbl02 = nullptr;
    TComboBox* cbo02 = nullptr;
    TSelectPanel* sp03 = nullptr;
    TSelectPanel* sp04 = nullptr;
    TSelectPanel* sp08 = nullptr;
    TDBLabel* lbl05 = nullptr;
    TComboBox* cbo05 = nullptr;
    TSelectPanel* sp06 = nullptr;
    TDBLabel* lbl07 = nullptr;
    TEdit* ed07 = nullptr;
    TF2Button* F2Button2 = nullptr;
    TZrComboBox* cbo16 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TSelectPanel* sp14 = nullptr;
    TSelectPanel* sp15 = nullptr;
    TSelectPanel* sp13 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TBitCheckBox* chk07_1 = nullptr;
    TBitCheckBox* chk07_2 = nullptr;
    TDBLabel* lbl08 = nullptr;
    TComboBox* cbo08 = nullptr;
    TBitCheckBox* chk09 = nullptr;
    TBitCheckBox* chk10 = nullptr;

    // The item-category method of each item of cbo02 (1 for "Sys007" .. 4 for "Sys010").
    const std::vector<int>& CategoryMethods() const { return categoryMethods_; }
    // The method of the chosen item; 1 when none is chosen.
    int CategoryMethod() const;

    // ----- Virtual operations -----
    void InitFormSettings() override;
    bool OpenWithContext(const Variant& context) override;
    void F2Pressed(uint16_t key, TWinControl* control) override;
    Variant FillConditionLabels(Variant labels, int count) override;
    Variant FillConditionValues(Variant values, int count) override;
    void AfterRestoreValue(TComponent* component, const std::string& line) override;

    // ----- Published handlers -----
    void FormCreate(TObject* sender) override;
    void ed07Exit(TObject* sender);

private:
    bool PrepareControls();
    bool CheckCurrency(); // false: the code is unknown (said, and the field has the focus)

    std::vector<int> categoryMethods_;
};

} // namespace zrv
