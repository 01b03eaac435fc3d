#pragma once
// A module window with the fields the lookups and checks work on: a range panel and a list panel
// on the first page, a date edit, a code edit and a radio group; a third page with a panel and
// an edit; and the work buttons a report window adds beside OK (query, schedule, web report).

#include "BaseGeneTestSupport.h"
#include "controls/SelectPnl.h"
#include "controls/ZrRadioGroup.h"
#include "platform/components/Button.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/SpeedButton.h"

namespace zrv::test {

class TfrmKvsChecks : public TfrmKvsr58 {
public:
    explicit TfrmKvsChecks(TComponent* owner)
        : TfrmKvsr58(owner)
    {
    }
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo& info = TClassInfo::Define<TfrmKvsChecks>(
            "TfrmKvsChecks", TfrmKvsr58::StaticClassInfo(), [](TClassBuilder<TfrmKvsChecks>& c) {
                c.Field("sp01", &TfrmKvsChecks::sp01);
                c.Field("sp02", &TfrmKvsChecks::sp02);
                c.Field("meDate", &TfrmKvsChecks::meDate);
                c.Field("edDate", &TfrmKvsChecks::edDate);
                c.Field("edCode", &TfrmKvsChecks::edCode);
                c.Field("rg01", &TfrmKvsChecks::rg01);
                c.Field("tsOption3", &TfrmKvsChecks::tsOption3);
                c.Field("sp31", &TfrmKvsChecks::sp31);
                c.Field("ed31", &TfrmKvsChecks::ed31);
                c.Field("btnQuery", &TfrmKvsChecks::btnQuery);
                c.Field("btnPeriod", &TfrmKvsChecks::btnPeriod);
                c.Field("btnWebDesign", &TfrmKvsChecks::btnWebDesign);
                c.Handler("btnOkClick", &TfrmKvsChecks::btnOkClick);
            });
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void btnOkClick(TObject*) override { log.push_back("ok"); }

    TSelectPanel* sp01 = nullptr;
    TSelectPanel* sp02 = nullptr;
    TMaskEdit* meDate = nullptr;
    TEdit* edDate = nullptr;
    TEdit* edCode = nullptr;
    TZrRadioGroup* rg01 = nullptr;
    TTabSheet* tsOption3 = nullptr;
    TSelectPanel* sp31 = nullptr;
    TEdit* ed31 = nullptr;
    TButton* btnQuery = nullptr;
    TSpeedButton* btnPeriod = nullptr;
    TButton* btnWebDesign = nullptr;
    std::vector<std::string> log;
};

inline const char* kChecksDescription = R"(inherited frmKvsChecks: TfrmKvsChecks
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object sp01: TSelectPanel
        Left = 4
        Top = 4
        Width = 300
        Height = 45
        Caption = '选择供应商编号'
        TabOrder = 0
      end
      object sp02: TSelectPanel
        Left = 4
        Top = 52
        Width = 300
        Height = 80
        Caption = '选择品号类别'
        Style = sp_Discrete
        TabOrder = 1
      end
      object meDate: TMaskEdit
        Left = 4
        Top = 136
        Width = 90
        Height = 21
        TabOrder = 2
      end
      object edDate: TEdit
        Left = 100
        Top = 136
        Width = 90
        Height = 21
        TabOrder = 3
      end
      object edCode: TEdit
        Left = 196
        Top = 136
        Width = 90
        Height = 21
        TabOrder = 4
      end
      object rg01: TZrRadioGroup
        Left = 4
        Top = 160
        Width = 200
        Height = 60
        Caption = '选择类型'
        ItemIndex = 0
        Items.Strings = (
          '一'
          '二')
        TabOrder = 5
      end
    end
    object tsOption3: TTabSheet
      Caption = 'Third'
      object sp31: TSelectPanel
        Left = 4
        Top = 4
        Width = 300
        Height = 45
        Caption = '选择日期'
        TabOrder = 0
      end
      object ed31: TEdit
        Left = 4
        Top = 60
        Width = 120
        Height = 21
        TabOrder = 1
      end
    end
  end
  inherited Panel1: TPanel
    object btnQuery: TButton
      Left = 10
      Top = 9
      Width = 60
      Height = 25
      Caption = '预览'
      TabOrder = 2
    end
    object btnPeriod: TSpeedButton
      Left = 80
      Top = 9
      Width = 60
      Height = 25
      AllowAllUp = True
      GroupIndex = 1
      Caption = '排程'
    end
    object btnWebDesign: TButton
      Left = 150
      Top = 9
      Width = 60
      Height = 25
      Caption = 'web报表'
      TabOrder = 3
    end
  end
end
)";

// The probe for the checks, opened with the host object and shown.
struct ChecksFixture : ProbeFixture {
    void SetUp() override
    {
        ProbeFixture::SetUp();
        static const bool added = FormResources::Add("tests/KvsChecks.zfm", kChecksDescription);
        ASSERT_TRUE(added);
        Installation::Get().answerer->questions.clear();
        Installation::Get().answerer->dateStarts.clear();
        checks = CreateForm<TfrmKvsChecks>();
        checks->SetModulePath((Installation::Get().folder / "KVSR58C.so").string());
        checks->HostObject = host;
        opened = checks->OpenWithContext(Context());
        ASSERT_TRUE(opened) << checks->MessageTextLog;
    }
    void TearDown() override
    {
        if (checks && TComponent::IsLive(checks))
            checks->Free();
        checks = nullptr;
        ProbeFixture::TearDown();
    }
    void Show()
    {
        ShowAndActivate(*checks);
        ProcessAll();
    }
    // The company's date format as the settings give it.
    void UseDateFormat(int kind, const std::string& separator)
    {
        auto& cache = checks->SettingsCache;
        cache.insert(cache.begin(), { "Sys001", std::to_string(kind) });
        cache.insert(cache.begin(), { "Sys002", separator });
    }
    ScriptedLookupAnswerer& Answerer() { return *Installation::Get().answerer; }
    // The message codes shown or recorded since the last call.
    std::string TakeCodes()
    {
        std::string codes = checks->MessageCodeLog;
        checks->MessageCodeLog.clear();
        return codes;
    }

    TfrmKvsChecks* checks = nullptr;
};

} // namespace zrv::test
