// The language controller: activation from a file or from Lines and its failures, deferred
// activation while a description is read, the walk of property paths over combo boxes, list
// views, tree views, collections and fonts, the exclusion list, the load hooks, message texts by
// key, and language files that try to reach outside themselves.

#include "lang/ComboBoxRead.h"
#include "lang/LangDocument.h"
#include "lang/LangSupport.h"
#include "lang/LanguageController.h"
#include "lang/ReaderFactory.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Form.h"
#include "platform/components/FormResources.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/components/Memo.h"
#include "platform/components/Panel.h"
#include "platform/components/StandardClasses.h"
#include "platform/components/TreeView.h"
#include "support/LanguageInstallation.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zrv;

namespace {

// A window with one control of each kind the files reach.
struct Window {
    // The form owns every control below except lblInner; the raw pointers are valid only while
    // form lives.
    TOwned<TForm> form;
    TComboBox* combo;
    TListView* list;
    TTreeView* tree;
    TLabel* label;
    TMemo* memo;
    TPanel* panel;
    TLabel* inner; // owned by the panel

    // Control names are the element tags that the XML in these tests uses: frmTest, cbo01, lst01,
    // tv01, lbl01, mm01, pnl01 and lblInner.
    Window()
    {
        EnsureApplication();
        form.reset(CreateForm<TForm>());
        form->SetName("frmTest");
        form->SetCaption("窗口");
        combo = Make<TComboBox>("cbo01");
        combo->Items()->SetStrings({ "进货", "退货" });
        // Choice 1, 退货, lets the path tests check that rewriting the items keeps the selection.
        combo->SetItemIndex(1);
        list = Make<TListView>("lst01");
        for (const char* c : { "编号", "名称", "数量" })
            list->Columns()->Add()->SetCaption(c);
        list->Items()->Add()->SetCaption("甲");
        list->Items()->Add()->SetCaption("乙");
        tree = Make<TTreeView>("tv01");
        // Tree order is 根, then its child 枝, then 叶, so index 1 is the child and index 2 the
        // second top node.
        TTreeNode* top = tree->Items()->Add("根");
        tree->Items()->AddChild(top, "枝");
        tree->Items()->Add("叶");
        label = Make<TLabel>("lbl01");
        label->SetCaption("标签");
        memo = Make<TMemo>("mm01");
        memo->Lines()->SetStrings({ "一" });
        panel = Make<TPanel>("pnl01");
        panel->SetCaption("面板");
        // Owned by the panel rather than the form; the tests check that the controller still
        // reaches it through the panel.
        inner = new TLabel(panel);
        inner->SetName("lblInner");
        inner->SetParent(panel);
        inner->SetCaption("内部");
    }
    // Each control is owned and parented by the form and named, because the XML elements reach it
    // by that name.
    template <typename T> T* Make(const char* name)
    {
        auto* c = new T(form.get());
        c->SetName(name);
        c->SetParent(form.get());
        return c;
    }
    // Applies an XML text to the window through a controller's Lines.
    void Apply(
        const std::string& xml, const std::function<void(TLanguageController&)>& prepare = {})
    {
        // A controller with no owner, freed when lang leaves this method; the lines are set before
        // activation, since with no file the controller activates from Lines.
        TOwned<TLanguageController> lang(new TLanguageController(nullptr));
        TStringList lines;
        lines.SetText(xml);
        lang->SetLines(&lines);
        // Runs before SetActive, so hooks and exclusion lists set here are already in place when
        // the reader is built.
        if (prepare)
            prepare(*lang);
        lang->SetActive(true);
        lang->ApplyTo(form.get());
    }
};

} // namespace

TEST(LanguageController, ActivationFromLinesAndFromFiles)
{
    TOwned<TLanguageController> lang(new TLanguageController(nullptr));
    std::vector<std::string> events;
    // Each handler records its name, so the test sees which events fire and in what order.
    lang->BeforeOpen = TNotifyEvent([&](TObject*) { events.push_back("BeforeOpen"); });
    lang->AfterOpen = TNotifyEvent([&](TObject*) { events.push_back("AfterOpen"); });
    lang->BeforeClose = TNotifyEvent([&](TObject*) { events.push_back("BeforeClose"); });
    lang->AfterClose = TNotifyEvent([&](TObject*) { events.push_back("AfterClose"); });

    EXPECT_FALSE(lang->Active());
    // On an inactive controller Reader() throws LanguageControllerError rather than returning
    // null.
    try {
        lang->Reader();
        FAIL() << "an inactive controller has no reader";
    } catch (const LanguageControllerError& e) {
        EXPECT_STREQ(e.what(), "No active LanguageController!");
    }
    // With neither a file name nor lines, activation throws, and the controller stays inactive.
    try {
        lang->SetActive(true);
        FAIL() << "no file, no text";
    } catch (const LanguageControllerError& e) {
        EXPECT_STREQ(e.what(), "Cannot Find File !");
    }
    EXPECT_FALSE(lang->Active());

    TStringList lines({ "<frm>", "<btnOk Caption='OK'/>", "</frm>" });
    lang->SetFileName("/nowhere/x.Lng");
    lang->SetLines(&lines);
    EXPECT_EQ(lang->FileName(), ""); // a text replaces the file
    // BeforeOpen is recorded twice, once by the failed activation above and once here; AfterOpen
    // comes only from this success, and the second SetActive(true) adds nothing.
    lang->SetActive(true);
    EXPECT_TRUE(lang->Active());
    EXPECT_NE(lang->Reader(), nullptr);
    lang->SetActive(true); // already active: nothing happens
    EXPECT_EQ(events, (std::vector<std::string> { "BeforeOpen", "BeforeOpen", "AfterOpen" }));

    // A file name deactivates and clears the text.
    events.clear();
    lang->SetFileName("/nowhere/x.Lng");
    EXPECT_FALSE(lang->Active());
    EXPECT_TRUE(lang->Lines()->Empty());
    EXPECT_EQ(events, (std::vector<std::string> { "BeforeClose", "AfterClose" }));
    // The message names the missing path.
    try {
        lang->SetActive(true);
        FAIL() << "the file does not exist";
    } catch (const LanguageControllerError& e) {
        EXPECT_STREQ(e.what(), "Cannot Find File /nowhere/x.Lng!");
    }

    // Malformed text: the parser's reason, and the controller stays inactive.
    for (const char* bad : { "<frm><a></frm>", "not xml at all", "<frm attr=></frm>" }) {
        // Each bad text replaces the previous lines; only a non-empty message is required, because
        // its wording comes from the XML parser.
        TStringList badLines;
        badLines.SetText(bad);
        lang->SetLines(&badLines);
        try {
            lang->SetActive(true);
            ADD_FAILURE() << bad;
        } catch (const LanguageControllerError& e) {
            EXPECT_STRNE(e.what(), "") << bad;
        }
        EXPECT_FALSE(lang->Active()) << bad;
    }
}

TEST(LanguageController, PathsReachEveryKindOfControl)
{
    // Each case puts its attributes on one element inside a group, then checks one effect on a new
    // window.
    struct Case {
        const char* attributes; // on the element of `element`
        const char* element;
        std::function<void(Window&)> check;
    };
    const std::vector<Case> cases = {
        { "Caption='Label'", "lbl01", [](Window& w) { EXPECT_EQ(w.label->Caption(), "Label"); } },
        { "Caption='Window'", "frmTest",
            [](Window& w) { EXPECT_EQ(w.form->Caption(), "Window"); } },
        // Items_3 on two items: an empty third line, the fourth set, the choice kept.
        { "Items_3='Four'", "cbo01",
            [](Window& w) {
                // Setting index 3 on a two-item list pads it with an empty line at index 2.
                EXPECT_EQ(w.combo->Items()->ToVector(),
                    (std::vector<std::string> { "进货", "退货", "", "Four" }));
                EXPECT_EQ(w.combo->ItemIndex(), 1);
            } },
        { "Items_0='Receipts' Items_1='Returns'", "cbo01",
            [](Window& w) {
                EXPECT_EQ(w.combo->Items()->ToVector(),
                    (std::vector<std::string> { "Receipts", "Returns" }));
                EXPECT_EQ(w.combo->ItemIndex(), 1);
                EXPECT_EQ(w.combo->GetText(), "Returns");
            } },
        // A huge index adds nothing at all.
        { "Items_999999999='x' Lines_5='y'", "cbo01",
            [](Window& w) { EXPECT_EQ(w.combo->Items()->Count(), 2); } },
        { "Lines_1='two'", "mm01",
            [](Window& w) {
                EXPECT_EQ(w.memo->Lines()->ToVector(), (std::vector<std::string> { "一", "two" }));
            } },
        { "Columns_1.Caption='Name'", "lst01",
            [](Window& w) { EXPECT_EQ(w.list->Columns()->Items(1)->Caption(), "Name"); } },
        { "Columns_7.Caption='Nothing'", "lst01",
            [](Window& w) {
                ASSERT_EQ(w.list->Columns()->Count(), 3);
                EXPECT_EQ(w.list->Columns()->Items(2)->Caption(), "数量");
            } },
        { "Columns.Items_2.Caption='Qty' Columns.Items_3.Caption='x'", "lst01",
            [](Window& w) {
                // Columns.Items_2 reaches the same column as Columns_2; Items_3 is past the end
                // and adds no column.
                EXPECT_EQ(w.list->Columns()->Count(), 3);
                EXPECT_EQ(w.list->Columns()->Items(2)->Caption(), "Qty");
            } },
        { "Items_1.Caption='B' Items_2.Caption='C'", "lst01",
            [](Window& w) {
                // Unlike combo items, list items are not added for an index past the two that
                // exist.
                ASSERT_EQ(w.list->Items()->Count(), 2);
                EXPECT_EQ(w.list->Items()->Item(1)->Caption(), "B");
            } },
        // Node 1 in tree order is the first node's child.
        { "Items_1.Text='Branch' Items_2.Text='Leaf' Items_3.Text='none'", "tv01",
            [](Window& w) {
                // Items_3 is past the three nodes and is ignored; node 0 keeps its text.
                EXPECT_EQ(w.tree->Items()->Item(0)->Text(), "根");
                EXPECT_EQ(w.tree->Items()->Item(1)->Text(), "Branch");
                EXPECT_EQ(w.tree->Items()->Item(2)->Text(), "Leaf");
            } },
        { "Font.Color='clRed' Font.Style='[fsBold]' Font.Name=' Tahoma'", "lbl01",
            [](Window& w) {
                EXPECT_EQ(w.label->Font()->Color(), clRed);
                EXPECT_EQ(w.label->Font()->Style(), FontStyleBit(fsBold));
            } },
        { "Font.Charset='CHINESEBIG5_CHARSET' Font.Height='-16'", "lbl01",
            [](Window& w) {
                // The charset name is accepted and stored as its number, 136 for
                // CHINESEBIG5_CHARSET.
                EXPECT_EQ(w.label->Font()->Charset(), 136);
                EXPECT_EQ(w.label->Font()->Height(), -16);
            } },
        // Refused values and unknown paths are skipped; the attributes after them still apply.
        { "Width='wide' Nothing='x' Other_2.Caption='x' Items_x.Caption='x' Caption='After'",
            "lbl01", [](Window& w) { EXPECT_EQ(w.label->Caption(), "After"); } },
        // Only the first element of a tag counts, wherever it is.
        { "Caption='First'", "pnl01", [](Window& w) { EXPECT_EQ(w.panel->Caption(), "First"); } },
    };
    // A new Window for each case, so earlier cases leave nothing behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Window w;
        // After the case's element comes a second pnl01 element with 'Second'; the panel case
        // shows that only the first element for a tag is applied, and lblInner, which the panel
        // owns, gets 'Inner'.
        w.Apply(std::string("<TTest><group><") + c.element + " " + c.attributes + "/></group>"
            + "<pnl01 Caption='Second'/><lblInner Caption='Inner'/></TTest>");
        c.check(w);
        EXPECT_EQ(w.inner->Caption(), "Inner"); // the panel's own component is read too
    }
}

TEST(LanguageController, ExcludedControlsKeepTheirTextsButTheirComponentsAreRead)
{
    Window w;
    const std::string xml = "<frmTest><pnl01 Caption='Panel'/><lblInner Caption='Inner'/>"
                            "<lbl01 Caption='Label'/></frmTest>";
    w.Apply(xml, [](TLanguageController& lang) {
        // Names match after trimming and ignoring case, so '  PNL01 ' excludes pnl01; a name with
        // no control does nothing.
        TStringList names({ "  PNL01 ", "nothing" });
        lang.SetExcludeControls(&names);
    });
    EXPECT_EQ(w.panel->Caption(), "面板");
    // lblInner belongs to the excluded panel but still gets its text: exclusion covers the control
    // itself, not what it owns.
    EXPECT_EQ(w.inner->Caption(), "Inner");
    EXPECT_EQ(w.label->Caption(), "Label");

    // A list given to the active controller reaches its reader at once.
    Window again;
    TOwned<TLanguageController> lang(new TLanguageController(nullptr));
    TStringList lines;
    lines.SetText(xml);
    lang->SetLines(&lines);
    lang->SetActive(true);
    // This time lbl01 is excluded after activation, so the panel takes 'Panel' and the label keeps
    // its design text.
    TStringList names({ "lbl01" });
    lang->SetExcludeControls(&names);
    lang->ApplyTo(again.form.get());
    EXPECT_EQ(again.panel->Caption(), "Panel");
    EXPECT_EQ(again.label->Caption(), "标签");
}

TEST(LanguageController, LoadHooksSeeEachComponentWithItsElement)
{
    Window w;
    std::vector<std::string> seen;
    w.Apply("<frmTest Caption='W'><lbl01 Caption='L'/><cbo01 Items_0='A'/></frmTest>",
        [&](TLanguageController& lang) {
            // The hook gets the controller as sender, the component, and the XML element matched
            // with it.
            lang.BeforeLoadComponent
                = TLoadComponentEvent([&](TObject* sender, TComponent* c, xmlNodePtr e) {
                      EXPECT_EQ(sender, &lang);
                      seen.push_back(
                          "before " + c->Name() + "/" + reinterpret_cast<const char*>(e->name));
                      // The hook may change the component before it is read: a combo box whose list
                      // gets shorter than its choice keeps what it has.
                      if (c->Name() == "cbo01")
                          static_cast<TComboBox*>(c)->Items()->SetStrings({ "x" });
                  });
            lang.AfterLoadComponent = TLoadComponentEvent(
                [&](TObject*, TComponent* c, xmlNodePtr) { seen.push_back("after " + c->Name()); });
        });
    // The form twice: as the document element, and by its name (the document element's tag).
    EXPECT_EQ(seen,
        (std::vector<std::string> { "before frmTest/frmTest", "after frmTest",
            "before frmTest/frmTest", "after frmTest", "before cbo01/cbo01", "after cbo01",
            "before lbl01/lbl01", "after lbl01" }));
    // The hook shrank the list to one item before Items_0='A' replaced that item, so the list is
    // just A.
    EXPECT_EQ(w.combo->Items()->ToVector(), (std::vector<std::string> { "A" }));
    // Once the list became shorter than choice 1, the index is only required to be at most 0: the
    // one item or none.
    EXPECT_LE(w.combo->ItemIndex(), 0);
}

TEST(LanguageController, ReaderFactoryFitsTheReaderToTheComponent)
{
    Window w;
    // A combo box gets the combo reader; a label gets a plain reader bound to that label.
    EXPECT_NE(
        dynamic_cast<TCustomComboBoxRead*>(TReaderFactory::CreateReader(w.combo, nullptr).get()),
        nullptr);
    auto plain = TReaderFactory::CreateReader(w.label, nullptr);
    EXPECT_EQ(dynamic_cast<TCustomComboBoxRead*>(plain.get()), nullptr);
    EXPECT_EQ(plain->GetComponent(), w.label);

    // One attribute by position or by name.
    std::string error;
    // LoadText returns null and fills error on failure; on success the reader is given the
    // document element directly.
    auto doc = TLangDocument::LoadText("<a Caption='One' Hint='Two'/>", error);
    ASSERT_TRUE(doc);
    plain->SetElement(doc->DocumentElement());
    // Position 1 is the second attribute, Hint, counting from 0; Caption stays as designed until
    // it is applied by name.
    plain->ApplyAttribute(1);
    EXPECT_EQ(w.label->Hint(), "Two");
    EXPECT_EQ(w.label->Caption(), "标签");
    plain->ApplyAttribute(std::string("Caption"));
    EXPECT_EQ(w.label->Caption(), "One");
    // Position 7 is past both attributes; the call must return without throwing and change nothing
    // checked here.
    plain->ApplyAttribute(7); // no such attribute
}

// Gives this form class its own name, TLangDemoForm, which is the class named in the description
// below.
class TLangDemoForm : public TForm {
public:
    using TForm::TForm;
    static const TClassInfo& StaticClassInfo()
    {
        static const TClassInfo& info
            = TClassInfo::Define<TLangDemoForm>("TLangDemoForm", TForm::StaticClassInfo());
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Active = True in a description waits until the package name, read later, is known.
TEST(LanguageController, ActiveInADescriptionWaitsForTheRestOfTheDescription)
{
    // An installation with page 437, whose ENG folder holds the TLangDemo package.
    test::TLanguageInstallation inst("437");
    inst.WriteFile("ENG", "TLangDemo", "<TLangDemo Caption='Loaded'/>");
    // In the description, Active comes before LangPackageName, so activation succeeds only if it
    // waits until the name has been read.
    FormResources::Add("tests/LangDemo.zfm",
        "object LangDemo: TLangDemoForm\n"
        "  Caption = 'Designed'\n"
        "  object Lang: TZrLangController\n"
        "    Active = True\n"
        "    LangPackageName = 'TLangDemo'\n"
        "  end\n"
        "end\n");
    // The standard classes and the controller class are registered so the description can create
    // its components by class name.
    RegisterStandardClasses();
    RegisterClass(TZrLangController::StaticClassInfo());
    EnsureApplication();
    TOwned<TLangDemoForm> form(CreateForm<TLangDemoForm>());
    auto* lang = dynamic_cast<TZrLangController*>(form->FindComponent("Lang"));
    ASSERT_NE(lang, nullptr);
    EXPECT_TRUE(lang->Active());
    // The file name is the package in the ENG folder, worked out from the name read after Active.
    EXPECT_EQ(lang->FileName(), (inst.Folder("ENG") / "TLangDemo.Lng").string());
    // Applying the package replaces the designed caption with 'Loaded'.
    lang->ApplyTo(form.get());
    EXPECT_EQ(form->Caption(), "Loaded");
}

TEST(LanguageController, PackagesLiveOnlyInTheInstallationsLanguageFolder)
{
    EnsureApplication();
    {
        test::TLanguageInstallation inst("950");
        TOwned<TZrLangController> lang(new TZrLangController(nullptr));
        // Page 950 maps to a CHT folder; until a file is written there, LanguageFolder is empty.
        EXPECT_EQ(lang->LanguageFolder(), ""); // no CHT folder yet
        inst.WriteFile("CHT", "TPkg", "<x/>");
        // A new controller is used to see the folder once it exists.
        TOwned<TZrLangController> fresh(new TZrLangController(nullptr));
        // The folder is reported with a trailing slash.
        EXPECT_EQ(fresh->LanguageFolder(), inst.Folder("CHT").string() + "/");
        fresh->SetLangPackageName("TPkg");
        EXPECT_TRUE(fresh->PackageExists());
        fresh->SetLangPackageName("TOther");
        EXPECT_FALSE(fresh->PackageExists());
    }
    // A code page without a language, or no installation: no folder, and a file of the same
    // name in the working folder is not taken.
    for (const char* codePage : { "1252", "" }) {
        SCOPED_TRACE(codePage);
        // The empty code page runs with no installation at all.
        std::unique_ptr<test::TLanguageInstallation> inst;
        if (*codePage)
            inst = std::make_unique<test::TLanguageInstallation>(codePage);
        const std::string stray = "TStray.Lng";
        std::ofstream(stray) << "<TStray><sKey Msg='stray'/></TStray>";
        TOwned<TZrLangController> lang(new TZrLangController(nullptr));
        lang->SetLangPackageName("TStray");
        // Naming the package gives no file name, so neither the controller nor LangText picks up
        // the stray file in the working folder.
        EXPECT_EQ(lang->FileName(), "");
        EXPECT_FALSE(lang->PackageExists());
        EXPECT_EQ(LangText(TDesignType::dtClient, "TStray", "sKey", "default"), "default");
        std::filesystem::remove(stray);
    }
}

TEST(LanguageController, MessageTextsByKey)
{
    test::TLanguageInstallation inst("437");
    // sTwice appears three times, the first time without Msg; sOne holds an escaped ampersand and
    // quotes; sDeep is nested one level down.
    inst.WriteFile("ENG", "TPkg",
        "<TPkg><sTwice/><sTwice Msg='second'/><sTwice Msg='third'/>"
        "<sOne Msg='One &amp; &quot;only&quot;'/><group><sDeep Msg='deep'/></group></TPkg>");
    // This file is not well-formed, because sOne is never closed.
    inst.WriteFile("ENG", "TBroken", "<TBroken><sOne Msg='x'></TBroken>");
    struct Case {
        const char* package;
        const char* key;
        const char* expected;
    };
    for (const Case& c : std::vector<Case> {
             { "TPkg", "sOne", "One & \"only\"" },
             { "TPkg", "sDeep", "deep" },
             { "TPkg", "sTwice", "second" }, // the first element that has the text
             { "TPkg", "sMissing", "default" },
             { "TPkg", "s'quote\"", "default" }, // a key that no query could hold
             { "TPkg", "", "default" },
             { "TNone", "sOne", "default" },
             { "TBroken", "sOne", "default" },
         }) {
        // Every failure, whether a missing key, a missing package or a broken file, gives back the
        // default text rather than throwing.
        EXPECT_EQ(LangText(TDesignType::dtClient, c.package, c.key, "default"), c.expected)
            << c.package << " " << c.key;
    }
    // The server side has no installation here.
    EXPECT_EQ(LangText(TDesignType::dtServer, "TPkg", "sOne", "default"), "default");
}

TEST(LanguageController, FilesDoNotReachOutsideThemselves)
{
    test::TLanguageInstallation inst("437");
    // A file outside the language folder holds a marker that must never show up in any text read
    // from the package.
    const auto secret = inst.Client() / "secret.txt";
    std::ofstream(secret) << "SECRET";
    // The DOCTYPE declares one entity pointing at that file and another at a local network
    // address; both are used in messages and in a caption.
    const std::string doctype = "<!DOCTYPE TPkg [<!ENTITY ext SYSTEM \"file://" + secret.string()
        + "\"><!ENTITY net SYSTEM \"http://127.0.0.1:1/x\">]>";
    inst.WriteFile("ENG", "TPkg",
        "<?xml version='1.0'?>" + doctype
            + "<TPkg><sExt Msg='[&ext;]'/><sNet Msg='[&net;]'/><lbl01 Caption='&ext;'/></TPkg>");
    // Neither key may give text containing the marker, whatever else comes back.
    for (const char* key : { "sExt", "sNet" }) {
        const std::string text = LangText(TDesignType::dtClient, "TPkg", key, "default");
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << key;
    }
    Window w;
    TOwned<TZrLangController> lang(new TZrLangController(nullptr));
    lang->SetLangPackageName("TPkg");
    try {
        lang->SetActive(true);
        lang->ApplyTo(w.form.get());
    } catch (const LanguageControllerError&) {
        // Refusing the file is as good as ignoring the entity.
    }
    // The label caption must not hold the marker, whether activation threw or the file was
    // applied.
    EXPECT_EQ(w.label->Caption().find("SECRET"), std::string::npos);
}

TEST(LanguageSupport, SetPropByPath)
{
    Window w;
    struct Case {
        const char* path;
        const char* value;
        bool ok;
    };
    // The cases run in order on one label, so later values overwrite earlier ones: '255' is read
    // as a number equal to clRed, so the colour checked afterwards is red, not blue.
    for (const Case& c : std::vector<Case> {
             { "Caption", "Text", true },
             { "Font.Color", "clBlue", true },
             { "Font.Color", "255", true }, // not a name: the number
             { "Font.Color", "blueish", false },
             { "Font.Style", " [fsItalic] ", true },
             { "Visible", " False ", true },
             { "Alignment", "nonsense", false },
             { "Font.Nothing", "1", false },
             { "Nothing.Color", "1", false },
             { "", "x", false },
         }) {
        // Blanks around ' [fsItalic] ' and ' False ' are accepted; a refused value or an unknown
        // path returns false and leaves the label as it was.
        EXPECT_EQ(SetPropByPath(w.label, c.path, c.value), c.ok) << c.path << "=" << c.value;
    }
    EXPECT_EQ(w.label->Caption(), "Text");
    EXPECT_EQ(w.label->Font()->Color(), clRed);
    EXPECT_EQ(w.label->Font()->Style(), FontStyleBit(fsItalic));
    EXPECT_FALSE(w.label->Visible());
    // A null component returns false.
    EXPECT_FALSE(SetPropByPath(nullptr, "Caption", "x"));
}

TEST(LanguageSupport, AttributeTextOnlyForAttributes)
{
    std::string error;
    // The value uses the escape &lt;, which AttributeText returns decoded as '<'.
    auto doc = TLangDocument::LoadText("<a b='c &lt; d'>text</a>", error);
    ASSERT_TRUE(doc);
    xmlNodePtr a = doc->DocumentElement();
    EXPECT_EQ(AttributeText(a->properties), "c < d");
    // Only an attribute node gives text: an element, its text child and a null pointer all give an
    // empty string.
    EXPECT_EQ(AttributeText(a), "");
    EXPECT_EQ(AttributeText(a->children), "");
    EXPECT_EQ(AttributeText(static_cast<xmlNodePtr>(nullptr)), "");
}
