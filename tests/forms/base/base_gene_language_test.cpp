// The report window in English and in traditional Chinese with the language files the build
// ships (and a file of the test window's own class on top): captions, hints, list-view columns,
// combo items with the choice kept, fonts and message texts.

#include "BaseGeneTestSupport.h"

#include "platform/components/ListView.h"
#include "platform/components/Menus.h"
#include "platform/components/PageControl.h"
#include "platform/components/Properties.h"

#include <filesystem>
#include <fstream>

namespace zrv::test {

namespace {

    struct LanguageFixture : ProbeFixture {
        void SetUp() override
        {
            ProbeFixture::SetUp();
            languages = Installation::Get().folder / "client" / "MultiLanguage";
            std::filesystem::remove_all(languages);
            std::filesystem::copy(std::filesystem::path(KV_LANGUAGE_ROOT) / "MultiLanguage",
                languages, std::filesystem::copy_options::recursive);
        }
        void TearDown() override
        {
            ProbeFixture::TearDown();
            std::filesystem::remove_all(languages);
            Installation::Get().WriteProfile("");
        }
        void WriteProbeFile(const std::string& code, const std::string& xml)
        {
            std::ofstream(languages / code / "TfrmKvsProbe.Lng") << xml;
        }
        // Opens and shows the window in the interface of `codePage`.
        TfrmKvsProbe* Show(const std::string& codePage)
        {
            Installation::Get().WriteProfile("[CodePage]\nUICodePage=" + codePage + "\n");
            Open();
            form->cbo04->Items()->SetStrings({ "进货", "退货", "进退货" });
            form->cbo04->SetItemIndex(2);
            form->ShowForm();
            ProcessAll();
            return form;
        }
        TComponent* Find(const char* name) const { return form->FindComponent(name); }
        std::string CaptionOf(const char* name) const { return GetStrProp(Find(name), "Caption"); }
        std::string HintOf(const char* name) const { return GetStrProp(Find(name), "Hint"); }
        std::string Column(int i) const
        {
            return static_cast<TListView*>(Find("lstCondition"))->Columns()->Items(i)->Caption();
        }
        std::filesystem::path languages;
    };

} // namespace

TEST_F(LanguageFixture, EnglishWindow)
{
    WriteProbeFile("ENG",
        "<TfrmKvsProbe><cbo04 Items_0='Receipts' Items_1='Returns' Items_2='Both'/>"
        "<chk05 Caption='Alarm' Font.Color='clRed' Font.Style='[fsBold]'/>"
        "<tsOption3 Caption='More'/><btnCancel Caption='Close'/></TfrmKvsProbe>");
    Show("437");
    EXPECT_EQ(form->btnOk->Caption(), "OK");
    // The language file's hint, and the button's key after it.
    EXPECT_EQ(form->btnOk->Hint(), "Run the report (Ctrl+Enter)");
    EXPECT_EQ(CaptionOf("btnCancel"), "Close"); // the most specific class re-words its base
    EXPECT_EQ(CaptionOf("tsOption1"), "Conditions");
    EXPECT_EQ(CaptionOf("tsOption3"), "More");
    EXPECT_EQ(CaptionOf("lblCondition"), " Schemes");
    EXPECT_EQ(CaptionOf("N10"), "&Details");
    EXPECT_EQ(HintOf("edPrintDate"), "[F2] Pick a date");
    EXPECT_EQ(Column(0), "Scheme");
    EXPECT_EQ(Column(1), "Created");
    EXPECT_EQ(form->cbo04->Items()->ToVector(),
        (std::vector<std::string> { "Receipts", "Returns", "Both" }));
    EXPECT_EQ(form->cbo04->ItemIndex(), 2);
    EXPECT_EQ(form->chk05->Caption(), "Alarm");
    EXPECT_EQ(form->chk05->Font()->Color(), clRed);
    EXPECT_EQ(form->chk05->Font()->Style(), FontStyleBit(fsBold));
    EXPECT_EQ(form->Font()->Name(), "Tahoma");
    EXPECT_EQ(form->LookupText("TfrmBaseGene", "sModuleFile", true, "文件"), "File");
    EXPECT_EQ(form->LookupText("TfrmBaseGene", "sNoSuchKey", true, "文件"), "文件");
}

TEST_F(LanguageFixture, TraditionalChineseWindow)
{
    // The probe's file covers the check box only: the combo box's items are converted.
    WriteProbeFile("CHT", "<TfrmKvsProbe><chk05 Caption='台灣'/></TfrmKvsProbe>");
    Show("950");
    EXPECT_EQ(form->btnOk->Caption(), "確定");
    EXPECT_EQ(CaptionOf("btnInsert"), "儲存(&S)"); // the file's wording, not a conversion
    EXPECT_EQ(CaptionOf("tsOption2"), "系統選項");
    EXPECT_EQ(Column(1), "建立時間");
    EXPECT_EQ(form->chk05->Caption(), "台灣"); // never converted again
    EXPECT_EQ(
        form->cbo04->Items()->ToVector(), (std::vector<std::string> { "進貨", "退貨", "進退貨" }));
    EXPECT_EQ(form->cbo04->ItemIndex(), 2);
    EXPECT_EQ(form->Font()->Name(), "新細明體");
    EXPECT_EQ(form->LookupText("TfrmBaseGene", "sModuleFile", true, "文件"), "檔案");
    // A message the file does not hold: the simplified default converted.
    EXPECT_EQ(form->LookupText("TfrmBaseGene", "sNoSuchKey", true, "进货"), "進貨");

    // Shown again, the texts stay the same.
    form->Hide();
    form->ShowForm();
    EXPECT_EQ(form->chk05->Caption(), "台灣");
    EXPECT_EQ(CaptionOf("btnInsert"), "儲存(&S)");
}

// A malformed file of the window's own class leaves the window as its other files made it.
TEST_F(LanguageFixture, MalformedFileLeavesTheWindowAsItWas)
{
    WriteProbeFile("ENG", "<TfrmKvsProbe><btnOk Caption='Broken'></TfrmKvsProbe>");
    Show("437");
    EXPECT_EQ(form->btnOk->Caption(), "OK");
}

} // namespace zrv::test
