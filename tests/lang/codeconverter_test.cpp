/*
 * Checks the code converter between the GB and Big5 code pages on a window holding a label, a
 * drop-down combo box, a list view and a popup menu, built fresh for each test. Each test first
 * sets the system, interface and database pages and the two convert modes through UseModes, then
 * calls ConvertForm or the value conversions and inspects the controls. Dialogs are captured by a
 * scripted presenter installed for the scope of one test. The last test builds a converter with no
 * owner, so it reads its settings from a client profile found through a registry file named by an
 * environment variable.
 */
#include "lang/CodeConverter.h"
#include "lang/Translator.h"

#include "platform/CodePage.h"
#include "platform/components/Application.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Font.h"
#include "platform/components/Form.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/components/Menus.h"
#include "platform/components/TreeView.h"
#include "support/ScopedEnvironment.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace zrv;

namespace {

// A window with one control of each kind the whole-window conversion treats.
struct ConverterFixture : ::testing::Test {
    // Runs before every test, so each one starts from simplified texts and the designed styles;
    // every control has the form as its owner, and the raw pointers below are used only while the
    // form lives.
    void SetUp() override
    {
        EnsureApplication();
        form.reset(CreateForm<TForm>());
        form->SetCaption("采购进货");
        converter = new TCodeConverter(form.get());
        label = new TLabel(form.get());
        label->SetParent(form.get());
        label->SetCaption("简体中文");
        label->SetHint("请输入");
        label->Font()->SetName("宋体");
        combo = new TComboBox(form.get());
        combo->SetParent(form.get());
        combo->SetStyle(TComboBoxStyle::csDropDownList);
        for (const char* t : { "进货", "退货", "进退货" })
            combo->Items()->Add(t);
        // Index 2 selects the last item, 进退货; the tests check that this choice is still 2 after
        // the items are rewritten or the style changes.
        combo->SetItemIndex(2);
        list = new TListView(form.get());
        list->SetParent(form.get());
        list->Columns()->Add()->SetCaption("方案");
        list->Columns()->Add()->SetCaption("日期");
        TListItem* item = list->Items()->Add();
        item->SetCaption("简体");
        item->SubItems()->Add("发货");
        // The menu has no items; it is used only to see whether the converter turns OwnerDraw on.
        menu = new TPopupMenu(form.get());
    }

    // Pages are given as strings in system, interface, database order, and the modes follow for
    // interface and database; call this before any conversion so the settings are in place.
    void UseModes(const char* system, const char* ui, const char* db, int uiMode, int dbMode)
    {
        converter->SetCodePages(system, ui, db);
        converter->SetConvertModes(uiMode, dbMode);
    }

    TOwned<TForm> form;
    TCodeConverter* converter = nullptr;
    TLabel* label = nullptr;
    TComboBox* combo = nullptr;
    TListView* list = nullptr;
    TPopupMenu* menu = nullptr;
};

} // namespace

TEST_F(ConverterFixture, GBInterfaceOnGBSystemChangesNothing)
{
    // With the same page everywhere and both modes 0, no translator exists, and ConvertForm and
    // ToDisplay leave text, font, combo style and menu as designed.
    UseModes("936", "936", "936", 0, 0);
    EXPECT_FALSE(converter->HasTranslator());
    converter->ConvertForm(form.get());
    EXPECT_EQ(label->Caption(), "简体中文");
    EXPECT_EQ(label->Font()->Name(), "宋体");
    EXPECT_EQ(combo->Style(), TComboBoxStyle::csDropDownList);
    EXPECT_FALSE(menu->OwnerDraw());
    EXPECT_EQ(converter->ToDisplay(Variant("简体")).ToString(), "简体");

    // Message dialogs still take SimSun in the GB character set, and six trailing blanks.
    auto dialogs = std::make_shared<TScriptedDialogPresenter>();
    TScopedDialogPresenter scope(dialogs);
    converter->ShowMessageDialog("完成", TMsgDlgType::mtInformation, mbOKOnly);
    // An empty text returns mrNone without reaching the presenter, so only one message is
    // recorded.
    EXPECT_EQ(converter->ShowMessageDialog("", TMsgDlgType::mtInformation, mbOKOnly), mrNone);
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, "完成      ");
    EXPECT_EQ(dialogs->Messages()[0].fontName, "SimSun");
    EXPECT_EQ(dialogs->Messages()[0].fontCharset, GB2312_CHARSET);
    EXPECT_EQ(dialogs->Messages()[0].caption, "采购进货");
}

TEST_F(ConverterFixture, GBInterfaceOnBig5SystemChangesFontsAndStylesOnly)
{
    // A Big5 system with a GB interface in mode 4: the label text stays GB, but the caption,
    // fonts, combo style, menu and the screen's hint font all change.
    UseModes("950", "936", "936", 4, 0);
    ASSERT_TRUE(converter->HasTranslator());
    converter->ConvertForm(form.get());
    EXPECT_EQ(label->Caption(), "简体中文") << "mode 4 converts no text";
    EXPECT_EQ(form->Caption(), "採購進貨") << "a Big5 system shows the window caption in Big5";
    EXPECT_EQ(label->Font()->Name(), "SimSun");
    EXPECT_EQ(label->Font()->Charset(), GB2312_CHARSET);
    EXPECT_EQ(combo->Style(), TComboBoxStyle::csOwnerDrawFixed);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_TRUE(menu->OwnerDraw());
    EXPECT_EQ(Screen().HintFont()->Name(), "SimSun");
}

TEST_F(ConverterFixture, Big5InterfaceConvertsTheWholeWindow)
{
    UseModes("936", "950", "936", 2, 2);
    converter->ConvertForm(form.get());
    EXPECT_EQ(form->Caption(), "采购进货") << "the caption follows the system code page";
    EXPECT_EQ(label->Caption(), "簡體中文");
    EXPECT_EQ(label->Hint(), "請輸入");
    EXPECT_EQ(label->Font()->Charset(), CHINESEBIG5_CHARSET);
    ASSERT_EQ(combo->Items()->Count(), 3);
    EXPECT_EQ(combo->Items()->Get(0), "進貨");
    EXPECT_EQ(combo->ItemIndex(), 2) << "the choice survives the new items";
    EXPECT_EQ(list->Columns()->Items(0)->Caption(), "方案");
    EXPECT_EQ(list->Columns()->Items(1)->Caption(), "日期");
    EXPECT_EQ(list->Items()->Item(0)->Caption(), "簡體");
    EXPECT_EQ(list->Items()->Item(0)->SubItems()->Get(0), "發貨");
}

TEST_F(ConverterFixture, Big5InterfaceConvertsEveryTreeNode)
{
    // The child under the top node checks that conversion reaches nested nodes and keeps the
    // parent link.
    auto* tree = new TTreeView(form.get());
    tree->SetParent(form.get());
    TTreeNode* top = tree->Items()->Add("简体");
    tree->Items()->AddChild(top, "发货");
    UseModes("936", "950", "936", 2, 2);
    converter->ConvertForm(form.get());
    EXPECT_EQ(tree->Items()->Item(0)->Text(), "簡體");
    EXPECT_EQ(tree->Items()->Item(1)->Text(), "發貨");
    EXPECT_EQ(tree->Items()->Item(1)->Parent(), tree->Items()->Item(0));
}

TEST_F(ConverterFixture, ValuesTravelBetweenScreenAndDatabase)
{
    // A Big5 interface on a GB database: typed values go to the server in GB, values from the
    // server come to the screen in Big5.
    UseModes("936", "950", "936", 2, 2);
    // With these settings, ToDatabase and FromDisplay give GB, and FromDatabase and ToDisplay give
    // Big5, for the same pair of words.
    EXPECT_EQ(converter->ToDatabase(Variant("簡體")).ToString(), "简体");
    EXPECT_EQ(converter->FromDatabase(Variant("简体")).ToString(), "簡體");
    EXPECT_EQ(converter->FromDisplay(Variant("簡體")).ToString(), "简体");
    EXPECT_EQ(converter->ToDisplay(Variant("简体")).ToString(), "簡體");

    // The integer 7, a string, and an inner array holding a string and an empty Variant;
    // FromDatabase goes into the inner array, gives "7" as text, and keeps the empty entry empty.
    Variant nested = Variant::ArrayOf({ 7, "简体", Variant::ArrayOf({ "发货", Variant() }) });
    const Variant out = converter->FromDatabase(nested);
    EXPECT_EQ(out[0].Type(), varString) << "numbers come back as text";
    EXPECT_EQ(out[0].ToString(), "7");
    EXPECT_EQ(out[1].ToString(), "簡體");
    EXPECT_EQ(out[2][0].ToString(), "發貨");
    EXPECT_TRUE(out[2][1].IsEmpty());

    // A two-dimensional array whose cells At(0, 0) and At(1, 0) exist; only the first is filled,
    // and the converted copy keeps the second empty.
    Variant grid = Variant::Array2(0, 1, 0, 0);
    grid.At(0, 0) = "简";
    const Variant g = converter->FromDatabase(grid);
    EXPECT_EQ(g.At(0, 0).ToString(), "簡");
    EXPECT_TRUE(g.At(1, 0).IsEmpty());

    // A null stays null; with no conversion, ToDatabase hands back an integer as an integer rather
    // than as text.
    EXPECT_TRUE(converter->FromDatabase(Variant::Null()).IsNull());
    UseModes("936", "936", "936", 0, 0);
    EXPECT_EQ(converter->ToDatabase(Variant(7)).Type(), varInteger) << "no conversion: unchanged";
}

TEST(CodeConverter, ReadsTheClientProfileWhenCreated)
{
    // A throwaway profile in the temporary folder: registry.ini points ClientPath at that folder,
    // and the ini file there sets interface page 950 and database page 936.
    const auto dir = std::filesystem::temp_directory_path() / "kv_converter_profile";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "registry.ini")
        << "[Software\\ZRV\\Orvane]\nClientPath=" << dir.string() << "\n";
    std::ofstream(dir / "OrvaneC.ini") << "[CodePage]\nUICodePage=950\nDBCodePage=936\n";
    test::TScopedEnv registry("ZRV_REGISTRY_FILE", (dir / "registry.ini").string());
    OverrideSystemCodePage(cpGB);
    {
        // No owner, so the converter is a plain local that is destroyed at the closing brace,
        // before the page override is cleared; the profile read at construction gives modes 2 and
        // 2 for a Big5 interface over a GB system.
        TCodeConverter converter(nullptr);
        EXPECT_EQ(converter.UICodePage(), "950");
        EXPECT_EQ(converter.UIConvertMode(), 2);
        EXPECT_EQ(converter.DBConvertMode(), 2);
        EXPECT_TRUE(converter.HasTranslator());
        EXPECT_EQ(converter.GBToBig5Text("简体中文"), "簡體中文");
        EXPECT_EQ(converter.Big5ToGBText(""), "");
    }
    // Because the checks above are all EXPECT, a failed one still reaches this cleanup of the
    // override and the folder.
    OverrideSystemCodePage(0);
    std::filesystem::remove_all(dir);
}
