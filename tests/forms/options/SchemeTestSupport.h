/*
 * Provides a report-window fixture, run once with the application server in this process and once
 * over a socket. Its test form binds twelve condition controls, counts two conditions with sp01
 * and ed02 as the date fields, and records every restore hook call. SchemeFixture::SetUp deletes
 * the DS and LI schemes of KVSR58, starts the server as the parameter asks, then builds the host
 * object against the server database. Open and RestartServer close any window first, and Save
 * queues the dialog's handler before pressing the button that shows it.
 */
#pragma once
// A report window with one condition control of every kind a scheme keeps, opened against the
// application server in this process or over a socket, with the host's validator looking scheme
// names up in the server's table.

#include "../base/BaseGeneTestSupport.h"
#include "AppServerListener.h"
#include "HostStandIn.h"
#include "ReportStore.h"
#include "controls/BtChkBox.h"
#include "controls/SelectPnl.h"
#include "controls/ZrRadioGroup.h"
#include "controls/ZrSpin.h"
#include "dmReportCounter.h"
#include "forms/options/GeneConditionCF.h"
#include "forms/report/BaseRpt.h"
#include "platform/CodePage.h"
#include "platform/components/CheckBox.h"
#include "platform/components/ClientDataSet.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/ListView.h"
#include "platform/components/MaskEdit.h"
#include "platform/components/Memo.h"
#include "platform/components/Menus.h"
#include "platform/components/Panel.h"
#include "platform/components/ToolBar.h"

#include <memory>

namespace zrv::test {

// A report form whose controls, hooks and call count let the scheme tests check what was saved and
// how it was put back.
class TfrmKvsSchemes : public TfrmBaseRpt {
public:
    explicit TfrmKvsSchemes(TComponent* owner)
        : TfrmBaseRpt(owner)
    {
    }
    static const TClassInfo& StaticClassInfo()
    {
        // Chaining TfrmBaseRpt's info as the parent keeps the base form's own fields reachable
        // alongside the twelve below; the function-local static defines the class info once per
        // process.
        static const TClassInfo& info = TClassInfo::Define<TfrmKvsSchemes>(
            "TfrmKvsSchemes", TfrmBaseRpt::StaticClassInfo(), [](TClassBuilder<TfrmKvsSchemes>& c) {
                // Each name here is the object name used in kSchemesDescription, linking that
                // object to the member it names.
                c.Field("sp01", &TfrmKvsSchemes::sp01);
                c.Field("ed02", &TfrmKvsSchemes::ed02);
                c.Field("ed03", &TfrmKvsSchemes::ed03);
                c.Field("cbo04", &TfrmKvsSchemes::cbo04);
                c.Field("chk05", &TfrmKvsSchemes::chk05);
                c.Field("chk06", &TfrmKvsSchemes::chk06);
                c.Field("rdo07", &TfrmKvsSchemes::rdo07);
                c.Field("rdo08", &TfrmKvsSchemes::rdo08);
                c.Field("grp09", &TfrmKvsSchemes::grp09);
                c.Field("sp10", &TfrmKvsSchemes::sp10);
                c.Field("se11", &TfrmKvsSchemes::se11);
                c.Field("mm12", &TfrmKvsSchemes::mm12);
            });
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Only two conditions are counted, although the window holds twelve controls; sp01 and ed02
    // are the date fields.
    void InitFormSettings() override
    {
        TfrmBaseRpt::InitFormSettings();
        SetConditionCount(2);
        SetDateFields("sp01,ed02");
    }
    // Slots 1 and 2 each pair a shown caption with the control's name; sp01's caption comes from
    // the panel itself.
    Variant FillConditionLabels(Variant labels, int count) override
    {
        labels = TfrmBaseRpt::FillConditionLabels(std::move(labels), count);
        labels[1] = Variant::ArrayOf({ Variant(sp01->Caption()), Variant("sp01") });
        labels[2] = Variant::ArrayOf({ Variant("单据日期"), Variant("ed02") });
        return labels;
    }
    // Each restore call leaves one "before name=line" entry, so a test can compare the order and
    // the lines across controls.
    void BeforeRestoreValue(TComponent* c, const std::string& line) override
    {
        hooks.push_back("before " + c->Name() + "=" + line);
    }
    void AfterRestoreValue(TComponent* c, const std::string& line) override
    {
        hooks.push_back("after " + c->Name() + "=" + line);
    }
    // Counts each call and always returns true.
    bool AfterSchemeRestored() override
    {
        ++restoredCalls;
        return true;
    }

    TSelectPanel* sp01 = nullptr;
    TMaskEdit* ed02 = nullptr;
    TEdit* ed03 = nullptr;
    TComboBox* cbo04 = nullptr;
    TCheckBox* chk05 = nullptr;
    TBitCheckBox* chk06 = nullptr;
    TRadioButton* rdo07 = nullptr;
    TRadioButton* rdo08 = nullptr;
    TZrRadioGroup* grp09 = nullptr;
    TSelectPanel* sp10 = nullptr;
    TZrSpinEdit* se11 = nullptr;
    TMemo* mm12 = nullptr;
    // Filled in call order by the two restore hooks; the fixture never clears it, so a fresh
    // window starts empty.
    std::vector<std::string> hooks;
    int restoredCalls = 0;
};

// sp01 is a range panel and sp10 a discrete one, rdo07 starts checked, cbo04 is a drop-down list
// of three items, and grp09 offers three sort choices.
inline const char* kSchemesDescription = R"(inherited frmKvsSchemes: TfrmKvsSchemes
  inherited pgOption: TExtPageControl
    inherited tsOption1: TTabSheet
      object sp01: TSelectPanel
        Left = 8
        Top = 8
        Width = 300
        Height = 45
        Caption = '单据日期区间'
        Style = sp_Range
        TabOrder = 0
      end
      object ed02: TMaskEdit
        Left = 8
        Top = 60
        Width = 90
        Height = 21
        TabOrder = 1
      end
      object ed03: TEdit
        Left = 110
        Top = 60
        Width = 90
        Height = 21
        TabOrder = 2
      end
      object cbo04: TComboBox
        Left = 210
        Top = 60
        Width = 90
        Height = 21
        Style = csDropDownList
        Items.Strings = ( '全部' '进货' '退货' )
        TabOrder = 3
      end
      object chk05: TCheckBox
        Left = 8
        Top = 90
        Width = 90
        Height = 17
        Caption = '打印小计'
        TabOrder = 4
      end
      object chk06: TBitCheckBox
        Left = 110
        Top = 90
        Width = 90
        Height = 17
        Caption = '打印明细'
        TabOrder = 5
      end
      object rdo07: TRadioButton
        Left = 8
        Top = 112
        Width = 60
        Height = 17
        Caption = '依数量'
        Checked = True
        TabOrder = 6
      end
      object rdo08: TRadioButton
        Left = 80
        Top = 112
        Width = 60
        Height = 17
        Caption = '依金额'
        TabOrder = 7
      end
      object grp09: TZrRadioGroup
        Left = 8
        Top = 134
        Width = 200
        Height = 60
        Caption = '排序'
        Items.Strings = ( '供应商' '品号' '日期' )
        TabOrder = 8
      end
      object sp10: TSelectPanel
        Left = 8
        Top = 200
        Width = 300
        Height = 100
        Caption = '供应商'
        Style = sp_Discrete
        TabOrder = 9
      end
      object se11: TZrSpinEdit
        Left = 220
        Top = 134
        Width = 60
        Height = 21
        TabOrder = 10
      end
      object mm12: TMemo
        Left = 220
        Top = 160
        Width = 80
        Height = 30
        TabOrder = 11
      end
    end
  end
end
)";

enum class TServerPlace { InProcess, OverSocket };

// Gives each parameterized instance a readable suffix instead of an index.
inline std::string PlaceName(const ::testing::TestParamInfo<TServerPlace>& info)
{
    return info.param == TServerPlace::InProcess ? "InProcess" : "OverSocket";
}

struct SchemeFixture : WindowFixture<TfrmKvsSchemes, ::testing::TestWithParam<TServerPlace>> {
    void SetUp() override
    {
        WindowFixture::SetUp();
        Installation& inst = Installation::Get();
        // The resource is added on the first SetUp only, though SetUp runs for every test.
        static const bool registered = [] {
            FormResources::Add("tests/KvsSchemes.zfm", kSchemesDescription);
            return true;
        }();
        (void)registered;
        store = std::make_unique<ReportStore>(inst.ServerDatabase());
        // Every test starts with no KVSR58 schemes for either user, whichever earlier test saved
        // some.
        for (const char* user : { "DS", "LI" })
            for (const SchemeRow& row : store->Schemes(user, "KVSR58"))
                store->DeleteScheme(row.name, user, "KVSR58");
        StartServer();
        HostOptions options = inst.Options();
        options.schemeDatabasePath = inst.ServerDatabase(); // the validator sees the schemes
        host = Variant(CreateHostObject(options));
    }
    void TearDown() override
    {
        // The window goes before the listener is stopped; the profile is then blanked so the next
        // test does not find this test's server address.
        WindowFixture::TearDown();
        if (listener)
            listener->Stop();
        Installation::Get().WriteProfile("");
    }
    bool OverSocket() const { return GetParam() == TServerPlace::OverSocket; }
    void StartServer()
    {
        // In process, a blank profile is written, so the in-process server is the one that gets
        // used.
        if (!OverSocket()) {
            Installation::Get().WriteProfile("");
            return;
        }
        const std::string db = Installation::Get().ServerDatabase();
        listener
            = std::make_unique<AppServerListener>([db](const std::string& progId) -> DispatchPtr {
                  if (!SameText(progId, TdmReportCounter::kProgId))
                      return nullptr;
                  return std::make_shared<TdmReportCounter>(db);
              });
        // Port 0 is passed to Start, and the value it returns is what UseServer records next to
        // localhost.
        Installation::Get().UseServer("localhost", listener->Start("127.0.0.1", 0));
    }
    // A fresh server on the same database (the window is closed first).
    void RestartServer()
    {
        Close();
        // For the in-process parameter there is no listener, and StartServer only rewrites the
        // profile.
        if (listener)
            listener->Stop();
        listener.reset();
        StartServer();
    }
    TfrmKvsSchemes* Open(const std::string& user = "DS")
    {
        // At most one window is open at a time, so a second Open (for another user, say) replaces
        // the first.
        Close();
        return OpenShown(Context(user));
    }
    void Close()
    {
        FreeWindow();
        ProcessAll();
    }
    // Captions come back in the list's order, which the tests compare as a whole.
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < form->lstCondition->Items()->Count(); ++i)
            names.push_back(form->lstCondition->Items()->Item(i)->Caption());
        return names;
    }
    // Returns the first item with that exact caption, or nullptr when none has it.
    TListItem* Item(const std::string& caption) const
    {
        for (int i = 0; i < form->lstCondition->Items()->Count(); ++i)
            if (form->lstCondition->Items()->Item(i)->Caption() == caption)
                return form->lstCondition->Items()->Item(i);
        return nullptr;
    }
    void Select(const std::string& caption)
    {
        TListItem* item = Item(caption);
        // On failure the assertion ends this method, so no selection is attempted with a null
        // item.
        ASSERT_NE(item, nullptr) << caption;
        form->lstCondition->SetSelected(item);
    }
    // Saves through the pane's button; `fill` plays the user in the save dialog, which is OK'd
    // unless it says otherwise.
    void Save(const std::string& name, std::function<void(TfrmGeneCondition&)> fill = nullptr)
    {
        // Queued before the click, because the dialog is shown during btnInsert's click and looks
        // for its handler then.
        dialogs->QueueForm([name, fill](TCustomForm& f) {
            auto& d = dynamic_cast<TfrmGeneCondition&>(f);
            d.edConName->SetText(name);
            if (fill)
                fill(d);
            // A fill that set a modal result, such as a cancel, keeps the dialog from being OK'd.
            if (d.ModalResult() == mrNone)
                d.btnOk->Click();
        });
        form->btnInsert->Click();
        ProcessAll();
    }
    // Renames as the list's in-place editor does; the caption the item ends with.
    std::string Rename(const std::string& from, const std::string& to)
    {
        TListItem* item = Item(from);
        EXPECT_NE(item, nullptr) << from;
        if (!item)
            return {};
        std::string text = to;
        // Edited sees the text before the caption changes; the caption is then set to that same
        // text, which is returned.
        form->lstCondition->Edited(item, text);
        item->SetCaption(text);
        return text;
    }
    std::vector<std::string> ErrorTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& r : dialogs->Messages())
            if (r.type == TMsgDlgType::mtError)
                texts.push_back(Trim(r.text)); // the save dialog's boxes pad their texts
        return texts;
    }

    std::unique_ptr<ReportStore> store;
    // Stays null for the in-process parameter.
    std::unique_ptr<AppServerListener> listener;
};

} // namespace zrv::test
