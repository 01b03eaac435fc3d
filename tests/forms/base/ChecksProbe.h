/*
 * Sets up the window, the host wrapper and the test fixture that the base form's lookup and check
 * tests share. TfrmKvsChecks registers its fields and its OK handler by name, so loading
 * kChecksDescription can bind the controls and the click; the description is added as a form
 * resource once per process. SettingsOverride wraps the host so that the counter it hands out
 * answers GetSysInfo with the test's settings placed before the real ones. ChecksFixture installs
 * that wrapper before opening the window. UseDateFormat rewrites the shared settings and has the
 * window build a new counter, so the next read sees them.
 */
#pragma once
// A module window with the fields the lookups and checks work on: a range panel and a list panel
// on the first page, a date edit, a code edit and a radio group; a third page with a panel and
// an edit; and the work buttons a report window adds beside OK (query, schedule, web report).

#include "BaseGeneTestSupport.h"
#include "controls/SelectPnl.h"
#include "controls/ZrRadioGroup.h"
#include "platform/CodePage.h"
#include "platform/components/Button.h"
#include "platform/components/ComponentRef.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/SpeedButton.h"

namespace zrv::test {

class TfrmKvsChecks : public TfrmKvsBase {
public:
    explicit TfrmKvsChecks(TComponent* owner)
        : TfrmKvsBase(owner)
    {
    }
    // The function-local static defines the class info once. Each Field name must match an object
    // name in kChecksDescription so loading can fill that pointer. The Handler entry is what lets
    // the OK button's click property name btnOkClick, which the tests read back by that name.
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo& info = TClassInfo::Define<TfrmKvsChecks>(
            "TfrmKvsChecks", TfrmKvsBase::StaticClassInfo(), [](TClassBuilder<TfrmKvsChecks>& c) {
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

    // Logs instead of running the base OK action, so a test can tell from log whether a
    // required-field check let the click through.
    void btnOkClick(TObject*) override { log.push_back("ok"); }
    using TfrmKvsBase::SetPageEndControls;

    // Bound by name from the description through the Field entries above; each stays null until
    // then.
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
    // Filled by btnOkClick and by the handlers the tests attach; tests compare the whole vector,
    // so the order of the entries matters.
    std::vector<std::string> log;
};

// The inherited entries add controls to the base form's pgOption, tsOption1 and Panel1, while
// tsOption3 is a new page after the inherited ones. btnPeriod is a toggle: GroupIndex with
// AllowAllUp lets it go down and up again.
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

// The demo host with some of its company settings replaced: the counter's settings answer has
// the replacements first, so they are the ones a window reads.
class SettingsOverride : public Dispatch {
public:
    using Settings = std::vector<std::pair<std::string, std::string>>;
    // counter is false for the wrapper around the host and true for the counter wrapper it
    // creates. Both hold the same settings vector, so later edits also reach a counter that is
    // already wrapped.
    SettingsOverride(DispatchPtr inner, std::shared_ptr<Settings> settings, bool counter)
        : inner_(std::move(inner))
        , settings_(std::move(settings))
        , counter_(counter)
    {
    }
    Variant Invoke(const std::string& member, InvokeKind kind, std::span<Variant> args) override
    {
        // The wrapped object is always asked first, so its side effects happen and any error it
        // throws passes straight out.
        Variant answer = inner_->Invoke(member, kind, args);
        // On the host, only Com_Counter is changed: its answer is wrapped again as a counter, so
        // that counter's GetSysInfo can be rewritten.
        if (!counter_ && SameText(member, "Com_Counter"))
            return Variant(DispatchPtr(
                std::make_shared<SettingsOverride>(answer.ToDispatch(), settings_, true)));
        // Any other member, and an empty settings list, get the inner answer unchanged.
        if (!counter_ || !SameText(member, "GetSysInfo") || settings_->empty())
            return answer;
        const int n = static_cast<int>(settings_->size());
        // A non-array answer counts as having no old entries. For example, 2 replacements and 3
        // old pairs give bounds 0..1 by 0..4, with the replacements in columns 0 and 1 and the old
        // pairs in columns 2 to 4.
        const int old = answer.IsArray() ? answer.Count(2) : 0;
        Variant info = Variant::Array2(0, 1, 0, n + old - 1);
        for (int i = 0; i < n; ++i) {
            info.At(0, i) = Variant((*settings_)[static_cast<size_t>(i)].first);
            info.At(1, i) = Variant((*settings_)[static_cast<size_t>(i)].second);
        }
        for (int i = 0; i < old; ++i) {
            // The old answer is indexed from its own lower bounds, so an inner array that does not
            // start at 0 is still copied from its first pair.
            info.At(0, n + i) = answer.At(answer.LowBound(1), answer.LowBound(2) + i);
            info.At(1, n + i) = answer.At(answer.LowBound(1) + 1, answer.LowBound(2) + i);
        }
        return info;
    }

private:
    DispatchPtr inner_;
    std::shared_ptr<Settings> settings_;
    bool counter_;
};

// The probe for the checks, opened with the host object and shown.
struct ChecksFixture : ProbeFixture {
    void SetUp() override
    {
        ProbeFixture::SetUp();
        // The static makes the resource added only in the first SetUp of the process; the
        // assertion still checks that result in every test.
        static const bool added = FormResources::Add("tests/KvsChecks.zfm", kChecksDescription);
        ASSERT_TRUE(added);
        // The answerer outlives each test, so the questions and date starts left by an earlier
        // test are cleared before this window can ask anything.
        Installation::Get().answerer->questions.clear();
        Installation::Get().answerer->dateStarts.clear();
        checks = CreateForm<TfrmKvsChecks>();
        checks->SetModulePath((Installation::Get().folder / "KVSR58C.so").string());
        // Set before OpenWithContext, so everything the opening asks of the host already goes
        // through the wrapper and its counter.
        checks->SetHostObject(Variant(
            DispatchPtr(std::make_shared<SettingsOverride>(host.ToDispatch(), settings, false))));
        opened = checks->OpenWithContext(Context());
        ASSERT_TRUE(opened) << checks->MessageTextLog();
    }
    void TearDown() override
    {
        if (checks)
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
        *settings = { { "Sys001", std::to_string(kind) }, { "Sys002", separator } };
        // The cached settings are dropped and a new counter is created, so the next read fetches
        // GetSysInfo again and gets the vector just written.
        checks->HostServices().ClearSettings();
        checks->HostServices().CreateCounter();
    }
    ScriptedLookupAnswerer& Answerer() { return *Installation::Get().answerer; }
    // The message codes shown or recorded since the last call.
    std::string TakeCodes()
    {
        const std::string& log = checks->MessageCodeLog();
        // The min keeps substr in range when the log has become shorter than what was seen. For
        // example, with codesSeen at 40 and a log of 10 characters, the call returns an empty
        // string and sets codesSeen to 10.
        std::string codes = log.substr(std::min(codesSeen, log.size()));
        codesSeen = log.size();
        return codes;
    }

    TComponentRef<TfrmKvsChecks> checks; // reads nullptr once the form is freed
    // Shared with every SettingsOverride this fixture creates, so UseDateFormat can change it in
    // place.
    std::shared_ptr<SettingsOverride::Settings> settings
        = std::make_shared<SettingsOverride::Settings>();
    size_t codesSeen = 0;
};

} // namespace zrv::test
