#pragma once
// The options form under test: the module's window with three report conditions of its own (a
// date range panel, a single date and a remark) on a fresh installation, with the application
// server made in this process and its job store readable by the test.

#include "../base/BaseGeneTestSupport.h"
#include "ReportStore.h"
#include "controls/BtChkBox.h"
#include "controls/SelectPnl.h"
#include "controls/ZrSpin.h"
#include "forms/options/BaseOpt.h"
#include "forms/options/JobSender.h"
#include "lib/DateTexts.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/components/BitBtn.h"
#include "platform/components/GroupBox.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/Menus.h"
#include "platform/components/Panel.h"
#include "platform/components/SpeedButton.h"
#include "platform/components/ToggleButton.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace zrv {
// Variants in test failures.
inline void PrintTo(const Variant& v, std::ostream* os) { *os << v.Debug(); }
} // namespace zrv

namespace zrv::test {

class TfrmKvsOptions : public TfrmBaseOpt {
public:
    explicit TfrmKvsOptions(TComponent* owner)
        : TfrmBaseOpt(owner)
    {
    }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo& info = TClassInfo::Define<TfrmKvsOptions>(
            "TfrmKvsOptions", TfrmBaseOpt::StaticClassInfo(), [](TClassBuilder<TfrmKvsOptions>& c) {
                c.Field("sp01", &TfrmKvsOptions::sp01);
                c.Field("ed02", &TfrmKvsOptions::ed02);
                c.Field("ed03", &TfrmKvsOptions::ed03);
            });
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // What the next window does while it sets itself up.
    static inline std::string dateFieldsToAdd = "sp01,ed02";
    static inline bool leaveLabel3Null = false;
    static inline bool rangeAsText = false; // sp01 sends a plain text instead of its range

    void InitFormSettings() override
    {
        TfrmBaseOpt::InitFormSettings();
        SetConditionCount(3);
        if (!dateFieldsToAdd.empty())
            SetDateFields(dateFieldsToAdd);
    }
    Variant FillConditionLabels(Variant labels, int count) override
    {
        labels = TfrmBaseOpt::FillConditionLabels(std::move(labels), count);
        labels[1] = Variant::ArrayOf({ Variant(sp01->Caption()), Variant("sp01") });
        labels[2] = Variant::ArrayOf({ Variant("单据日期"), Variant("ed02") });
        if (!leaveLabel3Null)
            labels[3] = Variant::ArrayOf({ Variant("备注"), Variant("ed03") });
        else
            labels[3] = Variant::Null();
        return labels;
    }
    Variant FillConditionValues(Variant values, int count) override
    {
        values = TfrmBaseOpt::FillConditionValues(std::move(values), count);
        if (values.IsEmpty())
            return values;
        values[1] = rangeAsText
            ? Variant("20240101")
            : sp01->DateRangeValue([this](const std::string& t) { return this->ToCompactDate(t); });
        values[2] = Variant(ToCompactDate(ed02->Text()));
        values[3] = Variant(ed03->Text());
        return values;
    }

    TSelectPanel* sp01 = nullptr;
    TMaskEdit* ed02 = nullptr;
    TEdit* ed03 = nullptr;
};

inline const char* kOptionsDescription = R"(inherited frmKvsOptions: TfrmKvsOptions
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object sp01: TSelectPanel
        Left = 8
        Top = 8
        Width = 300
        Height = 60
        Caption = '单据日期区间'
        TabOrder = 0
      end
      object ed02: TMaskEdit
        Left = 8
        Top = 80
        Width = 100
        Height = 21
        TabOrder = 1
      end
      object ed03: TEdit
        Left = 8
        Top = 110
        Width = 100
        Height = 21
        TabOrder = 2
      end
    end
  end
end
)";

// A date at a local time, as the request carries it.
inline double DateAt(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return EncodeDate(y, m, d) + (hh * 3600 + mm * 60 + ss) / 86400.0;
}

struct OptionsFixture : WindowFixture<TfrmKvsOptions> {
    void SetUp() override
    {
        WindowFixture::SetUp();
        static const bool registered = [] {
            FormResources::Add("tests/KvsOptions.zfm", kOptionsDescription);
            return true;
        }();
        (void)registered;
        TfrmKvsOptions::dateFieldsToAdd = "sp01,ed02";
        TfrmKvsOptions::leaveLabel3Null = false;
        TfrmKvsOptions::rangeAsText = false;
        store = std::make_unique<ReportStore>(Installation::Get().ServerDatabase());
        store->SetSetting("RequestFailure", "");
    }

    TfrmKvsOptions* Open(const std::string& company = "DEMO")
    {
        return OpenShown(Context("DS", company));
    }
    // Presses the schedule button as the mouse does.
    void PressPeriod()
    {
        // What the button does when the mouse releases it: toggle, then its click.
        form->btnPeriod->SetDown(!form->btnPeriod->Down());
        form->btnPeriod->Click();
        ProcessAll();
    }

    // The jobs the server has taken since the fixture started.
    std::vector<std::string> NewJobs()
    {
        std::vector<std::string> ids;
        for (const std::string& id : store->JobIds())
            if (std::find(before.begin(), before.end(), id) == before.end())
                ids.push_back(id);
        return ids;
    }
    void Remember() { before = store->JobIds(); }
    // Confirms keeping the window open and returns the one job that was sent (or nothing).
    std::optional<JobRecord> ConfirmStaying()
    {
        Remember();
        form->miOKNoExit->Click();
        ProcessAll();
        const auto ids = NewJobs();
        if (ids.size() != 1)
            return std::nullopt;
        return store->Job(ids[0]);
    }
    // Confirms and returns the one job that was sent (or nothing).
    std::optional<JobRecord> Confirm()
    {
        Remember();
        form->btnOk->Click();
        ProcessAll();
        const auto ids = NewJobs();
        if (ids.size() != 1)
            return std::nullopt;
        return store->Job(ids[0]);
    }

    std::unique_ptr<ReportStore> store;
    std::vector<std::string> before;
};

// The options window with the program clock reading Wednesday 2024-05-08 09:00, for the
// schedule tests.
struct ScheduleFixture : OptionsFixture {
    void SetUp() override
    {
        OptionsFixture::SetUp();
        clock = std::make_unique<TScopedClock>(FixedClock(LocalClockTime(2024, 5, 8, 9, 0, 0)));
    }
    void TearDown() override
    {
        OptionsFixture::TearDown();
        clock.reset();
    }

    std::unique_ptr<TScopedClock> clock;
};

// Adds a company with its own date order to the host's demo database.
inline void AddCompanyDateOrder(const std::string& company, int order, const std::string& sep)
{
    sqlite3* db = nullptr;
    const std::string path = (Installation::Get().folder / "demo.db").string();
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT OR REPLACE INTO SYSSET VALUES ('" + company + "', 'Sys001', '"
        + std::to_string(order) + "'), ('" + company + "', 'Sys002', '" + sep + "');";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace zrv::test
