// Form descriptions: forms built from their description (components, properties, handlers,
// references), inherited descriptions, and errors that name the file and line.

#include "TestSupport.h"

#include "platform/components/Application.h"
#include "platform/components/Button.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/Form.h"
#include "platform/components/FormReader.h"
#include "platform/components/FormResources.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/components/Menus.h"
#include "platform/components/PageControl.h"
#include "platform/components/Panel.h"
#include "platform/components/StandardClasses.h"

#include <gtest/gtest.h>

using namespace zrv;

namespace {

// A component that notes what it saw while it was read.
class TProbe : public TComponent {
public:
    // Passing the owner on to TComponent is what puts the probe into the form's Components list,
    // where the first test finds it under the name "probe".
    explicit TProbe(TComponent* owner)
        : TComponent(owner)
    {
    }
    static const TClassInfo& StaticClassInfo()
    {
        // The function-local static builds the class info once, on first use. Its base is
        // TComponent's info, so inherited published properties stay visible. Target and Ratio are
        // the two names the reader can set from the description.
        static const TClassInfo& info = TClassInfo::Define<TProbe>(
            "TProbe", TComponent::StaticClassInfo(), [](TClassBuilder<TProbe>& c) {
                // Target is published as a component reference. The reader gets only the name
                // "btnOk", and it resolves that name to the component once the description has
                // been read.
                c.Reference<TComponent>("Target", &TProbe::Target, &TProbe::SetTarget);
                c.Float("Ratio", &TProbe::Ratio, &TProbe::SetRatio);
            });
        return info;
    }
    // Returning the static info through the virtual lets code that holds only a TComponent pointer
    // reach TProbe's published Target and Ratio.
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    TComponent* Target() const { return target_; }
    void SetTarget(TComponent* t)
    {
        target_ = t;
        // Records Loading() at the moment the reference arrives. The first test expects true,
        // which proves that references are fixed up while components are still loading.
        loadingWhenTargetSet = Loading();
    }
    double Ratio() const { return ratio_; }
    void SetRatio(double r) { ratio_ = r; }
    void Loaded() override
    {
        TComponent::Loaded();
        // Captures the target's name when Loaded runs, or "(none)" if no target has been set yet.
        // The test expects "btnOk", so reference fix-up happens before Loaded.
        targetAtLoaded = target_ ? target_->Name() : "(none)";
    }
    // A reference to a component of the same owner is cleared when that component goes.
    void Notification(TComponent* component, TOperation operation) override
    {
        // The base call comes first so TComponent's own removal handling still runs before the
        // probe checks its target.
        TComponent::Notification(component, operation);
        // Only the removal of the current target clears it; any other component or operation
        // leaves target_ alone. FieldsFollowTheirComponents relies on this after freeing btnOk.
        if (operation == TOperation::opRemove && component == target_)
            target_ = nullptr;
    }
    // Set only by SetTarget, so it stays false if the description never assigns Target.
    bool loadingWhenTargetSet = false;
    std::string targetAtLoaded;

private:
    TComponent* target_ = nullptr;
    double ratio_ = 0;
};

// The form class that kDescForm's root names ("object DescForm: TDescForm"). The reader fills in
// its fields and binds its handlers by the names registered below.
class TDescForm : public TForm {
public:
    explicit TDescForm(TComponent* owner)
        : TForm(owner)
    {
    }
    static const TClassInfo& StaticClassInfo()
    {
        // Handlers are registered by name so that lines like "OnCreate = FormCreate" can be bound.
        // Fields let the reader store the created btnOk and edName into the matching members. The
        // "field of another class" error case shows that the member's type must match the
        // described class.
        static const TClassInfo& info = TClassInfo::Define<TDescForm>(
            "TDescForm", TForm::StaticClassInfo(), [](TClassBuilder<TDescForm>& c) {
                c.Handler("FormCreate", &TDescForm::FormCreate);
                c.Handler("btnOkClick", &TDescForm::btnOkClick);
                c.Handler("edNameKeyPress", &TDescForm::edNameKeyPress);
                c.Field("btnOk", &TDescForm::btnOk);
                c.Field("edName", &TDescForm::edName);
            });
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Virtual, but TDescChild does not override it; the child's description points OnClick at
    // another handler instead. The sender is cast to TComponent so the log entry can carry its
    // name, for example "ok:btnOk".
    virtual void btnOkClick(TObject* sender)
    {
        log.push_back("ok:" + static_cast<TComponent*>(sender)->Name());
    }
    void FormCreate(TObject*)
    {
        // Logs btnOk's caption, or "?" if the field is still empty. The tests expect "create:OK",
        // and the child's overridden caption in the child, so OnCreate runs only after fields are
        // filled and every property has been applied.
        log.push_back("create:" + (btnOk ? btnOk->Caption() : std::string("?")));
    }
    // Empty on purpose. It exists so OnKeyPress can bind, and because its signature differs from
    // OnClick's, the "handler of another shape" error case uses it.
    void edNameKeyPress(TObject*, TKeyChar&) { }

    // Null until the reader assigns the field. It goes back to null when the component is freed,
    // as FieldsFollowTheirComponents checks.
    TButton* btnOk = nullptr;
    TEdit* edName = nullptr;
    std::vector<std::string> log;
};

// Inherits every field and handler of TDescForm. The inherited description kDescChild changes only
// the parts it names.
class TDescChild : public TDescForm {
public:
    explicit TDescChild(TComponent* owner)
        : TDescForm(owner)
    {
    }
    static const TClassInfo& StaticClassInfo()
    {
        // Chaining to TDescForm's info keeps FormCreate, btnOkClick and the fields resolvable when
        // a TDescChild is loaded.
        static const TClassInfo& info = TClassInfo::Define<TDescChild>(
            "TDescChild", TDescForm::StaticClassInfo(), [](TClassBuilder<TDescChild>& c) {
                c.Handler("btnOkClickChild", &TDescChild::btnOkClickChild);
            });
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    // Logs "child ok" so the inherited test can tell this handler apart from btnOkClick.
    void btnOkClickChild(TObject*) { log.push_back("child ok"); }
};

// Covers character-code strings, sets, enumerations, nested objects, a string list, a collection,
// a doubled quote with '+' joining, and forward references. ActiveControl names edName, and
// btnOk's PopupMenu names pm, before either object has been declared.
const char* kDescForm = R"(object DescForm: TDescForm
  Left = 10
  Top = 20
  Width = 408
  Height = 327
  Caption = '报表条件'
  Font.Name = #23435#20307
  Font.Height = -13
  Font.Style = [fsBold]
  Color = clBtnFace
  KeyPreview = True
  Position = poScreenCenter
  BorderIcons = [biSystemMenu, biMaximize]
  ActiveControl = edName
  OnCreate = FormCreate
  object pnlTop: TPanel
    Left = 0
    Top = 0
    Width = 400
    Height = 60
    Align = alTop
    Caption = ' '
    BevelOuter = bvNone
    object edName: TEdit
      Left = 8
      Top = 8
      Width = 121
      Height = 21
      MaxLength = 10
      TabOrder = 1
      OnKeyPress = edNameKeyPress
    end
    object cbo05: TComboBox
      Left = 140
      Top = 8
      Width = 100
      Height = 21
      Style = csDropDownList
      Items.Strings = (
        '进货'
        '退货'
        '全部')
      ItemIndex = 2
      TabOrder = 0
    end
  end
  object lblNote: TLabel
    Left = 8
    Top = 70
    Caption = 'it''s '#27721#23383 + ' ok'
    AutoSize = False
    Width = 200
    Height = 17
  end
  object lv: TListView
    Left = 8
    Top = 90
    Width = 300
    Height = 100
    ViewStyle = vsReport
    Columns = <
      item
        Caption = '名称'
        Width = 80
      end
      item
        Caption = 'Code'
      end>
    ReadOnly = True
    TabOrder = 2
  end
  object btnOk: TButton
    Left = 300
    Top = 260
    Caption = 'OK'
    Default = True
    ModalResult = mrOk
    PopupMenu = pm
    TabOrder = 3
    OnClick = btnOkClick
  end
  object pm: TPopupMenu
    object mnA: TMenuItem
      Caption = '大型图标(&G)'
      RadioItem = True
      GroupIndex = 1
      Checked = True
    end
    object mnB: TMenuItem
      Caption = '-'
    end
  end
  object probe: TProbe
    Target = btnOk
    Ratio = 1.5
  end
end
)";

// Each "inherited" block changes a component that the ancestor description made. The "object"
// block nested inside it adds a new component. Anything the block doesn't mention keeps the
// ancestor's value.
const char* kDescChild = R"(inherited DescChild: TDescChild
  Caption = 'Child'
  inherited pnlTop: TPanel
    Height = 80
    object edExtra: TEdit
      Left = 260
      Top = 8
      TabOrder = 0
    end
  end
  inherited btnOk: TButton
    Caption = '确定'
    OnClick = btnOkClickChild
  end
end
)";

// SetUpTestSuite runs once for the whole suite, so the registrations and resources below are
// shared by every test in it.
struct DescriptionFixture : ::testing::Test {
    static void SetUpTestSuite()
    {
        EnsureApplication();
        RegisterStandardClasses();
        // TProbe is not a standard class. Without this line, reading "object probe: TProbe" would
        // fail with the "is not registered" error.
        RegisterClass(TProbe::StaticClassInfo());
        // The resource paths added here are the ones that EFormDescriptionError::File() reports
        // later.
        ASSERT_TRUE(FormResources::Add("tests/DescForm.zfm", kDescForm));
        ASSERT_TRUE(FormResources::Add("tests/DescChild.zfm", kDescChild));
    }
};

// Builds the form from kDescForm and checks every kind of value, the ownership and parenting,
// reference fix-up and handler binding.
TEST_F(DescriptionFixture, FormIsBuiltWithComponentsPropertiesAndHandlers)
{
    TOwned<TDescForm> f(CreateForm<TDescForm>());
    EXPECT_EQ(f->Name(), "DescForm");
    EXPECT_EQ(f->Caption(), "报表条件");
    EXPECT_EQ(f->Font()->Name(), "宋体");
    EXPECT_EQ(f->Font()->Height(), -13);
    // A set is kept as a bitmask, so [fsBold] compares equal to the single bit
    // FontStyleBit(fsBold).
    EXPECT_EQ(f->Font()->Style(), FontStyleBit(fsBold));
    EXPECT_EQ(f->Color(), clBtnFace);
    EXPECT_TRUE(f->KeyPreview());
    EXPECT_EQ(f->Position(), TPosition::poScreenCenter);
    // BorderIcons sets one bit per listed element: biSystemMenu and biMaximize.
    EXPECT_EQ(f->BorderIcons(), (1 << biSystemMenu) | (1 << biMaximize));
    EXPECT_EQ(f->ClientWidth(), 400);

    // Components: owned by the form in description order, placed in their parents.
    std::vector<std::string> names;
    // The form owns every component, including those nested under pnlTop and pm. They are listed
    // flat, in the order they appear in the description.
    for (int i = 0; i < f->ComponentCount(); ++i)
        names.push_back(f->Components(i)->Name());
    EXPECT_EQ(names,
        (std::vector<std::string> {
            "pnlTop", "edName", "cbo05", "lblNote", "lv", "btnOk", "pm", "mnA", "mnB", "probe" }));
    auto* pnl = dynamic_cast<TPanel*>(f->FindComponent("pnlTop"));
    ASSERT_NE(pnl, nullptr);
    ASSERT_NE(f->edName, nullptr);
    // edName is owned by the form, but its parent is the panel it was nested in.
    EXPECT_EQ(f->edName->Parent(), pnl);
    EXPECT_EQ(f->edName->MaxLength(), 10);
    EXPECT_EQ(f->edName->Font()->Name(), "宋体"); // taken from the form
    EXPECT_EQ(pnl->Width(), 400); // aligned to the top of the form

    auto* cbo = dynamic_cast<TComboBox*>(f->FindComponent("cbo05"));
    ASSERT_NE(cbo, nullptr);
    EXPECT_EQ(cbo->Items()->ToVector(), (std::vector<std::string> { "进货", "退货", "全部" }));
    EXPECT_EQ(cbo->ItemIndex(), 2);
    // Text follows ItemIndex 2, which is the third of the three list lines.
    EXPECT_EQ(cbo->Text(), "全部");
    EXPECT_EQ(cbo->Style(), TComboBoxStyle::csDropDownList);

    auto* lbl = dynamic_cast<TLabel*>(f->FindComponent("lblNote"));
    ASSERT_NE(lbl, nullptr);
    // The doubled quote reads as one quote, the # codes become characters, and '+' joins the
    // pieces into one caption.
    EXPECT_EQ(lbl->Caption(), "it's 汉字 ok");
    EXPECT_EQ(lbl->Width(), 200);

    auto* lv = dynamic_cast<TListView*>(f->FindComponent("lv"));
    ASSERT_NE(lv, nullptr);
    ASSERT_EQ(lv->Columns()->Count(), 2);
    EXPECT_EQ(lv->Columns()->Items(0)->Caption(), "名称");
    EXPECT_EQ(lv->Columns()->Items(0)->Width(), 80);
    EXPECT_EQ(lv->Columns()->Items(1)->Caption(), "Code");
    EXPECT_TRUE(lv->ReadOnly());

    // Tab order from the description, fixed up once all siblings existed.
    EXPECT_EQ(cbo->TabOrder(), 0);
    EXPECT_EQ(f->edName->TabOrder(), 1);

    // References resolved after reading: the form's ActiveControl, the button's menu.
    EXPECT_EQ(f->ActiveControl(), f->edName);
    ASSERT_NE(f->btnOk, nullptr);
    auto* pm = dynamic_cast<TPopupMenu*>(f->FindComponent("pm"));
    EXPECT_EQ(f->btnOk->PopupMenu(), pm);
    ASSERT_EQ(pm->Items()->Count(), 2);
    EXPECT_EQ(pm->Items()->Items(0)->Caption(), "大型图标(&G)");
    EXPECT_TRUE(pm->Items()->Items(0)->Checked());
    // A caption of '-' makes the menu item a separator line.
    EXPECT_TRUE(pm->Items()->Items(1)->IsLine());

    auto* probe = dynamic_cast<TProbe*>(f->FindComponent("probe"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->Target(), f->btnOk);
    EXPECT_TRUE(probe->loadingWhenTargetSet); // references are fixed up while still loading
    EXPECT_EQ(probe->targetAtLoaded, "btnOk"); // and before Loaded
    EXPECT_FALSE(probe->Loading());
    EXPECT_DOUBLE_EQ(probe->Ratio(), 1.5);

    // Handlers bound by name: OnCreate ran after reading; the button's OnClick is ours.
    EXPECT_EQ(f->log, (std::vector<std::string> { "create:OK" }));
    f->btnOk->Click();
    EXPECT_EQ(f->log.back(), "ok:btnOk");
    // The bound event keeps the handler's name, and the form as its Data object.
    EXPECT_EQ(f->btnOk->OnClick.Name(), "btnOkClick");
    EXPECT_EQ(f->btnOk->OnClick.Data(), f.get());
    // Clicking a button whose ModalResult is mrOk passes that result to the form.
    EXPECT_EQ(f->ModalResult(), mrOk);
}

TEST_F(DescriptionFixture, FieldsFollowTheirComponents)
{
    TOwned<TDescForm> f(CreateForm<TDescForm>());
    ASSERT_NE(f->btnOk, nullptr);
    // Freeing btnOk must clear both the form's btnOk field and the probe's Target through removal
    // notifications.
    f->btnOk->Free();
    EXPECT_EQ(f->btnOk, nullptr); // cleared, not left dangling
    auto* probe = dynamic_cast<TProbe*>(f->FindComponent("probe"));
    EXPECT_EQ(probe->Target(), nullptr);
}

// Loads TDescForm's description first, then applies kDescChild on top of it.
TEST_F(DescriptionFixture, InheritedDescriptionAddsAndOverrides)
{
    TOwned<TDescChild> f(CreateForm<TDescChild>());
    EXPECT_EQ(f->Name(), "DescChild");
    EXPECT_EQ(f->Caption(), "Child"); // overridden
    EXPECT_EQ(f->Font()->Name(), "宋体"); // inherited
    auto* pnl = dynamic_cast<TPanel*>(f->FindComponent("pnlTop"));
    EXPECT_EQ(pnl->Height(), 80);
    auto* extra = dynamic_cast<TEdit*>(f->FindComponent("edExtra"));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->Parent(), pnl);
    EXPECT_EQ(extra->TabOrder(), 0);
    EXPECT_EQ(f->btnOk->Caption(), "确定");
    // Default was set only in the ancestor, and it survives the child's changes to btnOk.
    EXPECT_EQ(f->btnOk->Default(), true); // inherited settings stay
    // FormCreate sees the child's caption, so both descriptions are applied before OnCreate runs.
    EXPECT_EQ(f->log, (std::vector<std::string> { "create:确定" }));
    f->btnOk->Click();
    // The child's OnClick replaces btnOkClick instead of adding to it, so the last log entry is
    // "child ok".
    EXPECT_EQ(f->log.back(), "child ok");
    EXPECT_EQ(f->FindComponent("probe") != nullptr, true);
}

// line is the 1-based line that the error must report. message only needs to occur somewhere in
// the error text.
struct ErrorCase {
    const char* what;
    const char* text;
    int line;
    const char* message; // a part of the message
};

const ErrorCase kErrors[] = {
    { "unknown class", "object DescForm: TDescForm\n  object x: TNoSuchThing\n  end\nend\n", 2,
        "class TNoSuchThing is not registered" },
    { "unknown property", "object DescForm: TDescForm\n  Caption = 'a'\n  Colour = clRed\nend\n", 3,
        "unknown property 'Colour'" },
    { "unknown sub-property", "object DescForm: TDescForm\n  Font.Colour = clRed\nend\n", 2,
        "unknown property 'Font.Colour'" },
    { "unknown handler",
        "object DescForm: TDescForm\n  object b: TButton\n    OnClick = NoSuchClick\n  end\nend\n",
        3, "handler 'NoSuchClick'" },
    { "handler of another shape",
        "object DescForm: TDescForm\n  object b: TButton\n    OnClick = edNameKeyPress\n  "
        "end\nend\n",
        3, "does not fit event OnClick" },
    { "bad enumeration value", "object DescForm: TDescForm\n\n  Position = poNowhere\nend\n", 3,
        "poNowhere" },
    { "bad set element", "object DescForm: TDescForm\n  Font.Style = [fsBold, fsWide]\nend\n", 2,
        "fsWide" },
    { "text without quotes", "object DescForm: TDescForm\n  Caption = Hello\nend\n", 2,
        "single quotes" },
    { "missing reference", "object DescForm: TDescForm\n  ActiveControl = edNowhere\nend\n", 2,
        "edNowhere" },
    { "reference of the wrong class",
        "object DescForm: TDescForm\n  object m: TPopupMenu\n  end\n  ActiveControl = m\nend\n", 4,
        "needs a TWinControl" },
    { "duplicate name",
        "object DescForm: TDescForm\n  object a: TEdit\n  end\n  object a: TEdit\n  end\nend\n", 4,
        "already exists" },
    { "field of another class", "object DescForm: TDescForm\n  object btnOk: TEdit\n  end\nend\n",
        2, "field 'btnOk'" },
    { "control inside a non-container",
        "object DescForm: TDescForm\n  object b: TLabel\n    object c: TEdit\n    end\n  "
        "end\nend\n",
        3, "cannot be placed" },
    { "inherited component missing",
        "inherited DescForm: TDescForm\n  inherited nothing: TEdit\n  end\nend\n", 2,
        "does not exist in the ancestor" },
    { "unterminated string", "object DescForm: TDescForm\n  Caption = 'abc\nend\n", 2,
        "unterminated string" },
    { "missing end", "object DescForm: TDescForm\n  Caption = 'abc'\n  object b: TButton\n", 4,
        "'end' expected" },
    { "description for another class", "object x: TPanel\nend\n", 1, "not TDescForm" },
};

TEST_F(DescriptionFixture, ErrorsNameTheFileAndLine)
{
    for (const ErrorCase& c : kErrors) {
        SCOPED_TRACE(c.what);
        // Each case gets a new form with no owner, so a half-read earlier case can't affect the
        // next one.
        TOwned<TDescForm> form(new TDescForm(nullptr));
        try {
            // Parsing and loading may each throw. Both are caught the same way below, and both
            // must name the file passed here.
            TFormDescription d = ParseFormDescriptionOrThrow(c.text, "forms/Broken.zfm");
            LoadFormDescription(*form, { &d });
            // Reached only if neither step threw, which is itself a failure.
            ADD_FAILURE() << "no error";
        } catch (const EFormDescriptionError& e) {
            EXPECT_EQ(e.File(), "forms/Broken.zfm");
            EXPECT_EQ(e.Line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // rfind with position 0 succeeds only at the start, so this checks that the message
            // begins with "file:line: ".
            EXPECT_EQ(
                std::string(e.what()).rfind("forms/Broken.zfm:" + std::to_string(c.line) + ": ", 0),
                0u);
        }
        // Nothing is left half-loaded.
        for (int i = 0; i < form->ComponentCount(); ++i)
            EXPECT_FALSE(form->Components(i)->Loading());
    }
}

// Checks that a failed CreateForm throws the description error and adds no form to the Screen's
// count.
TEST_F(DescriptionFixture, CreatingAFormWithABrokenDescriptionRaisesAndLeaksNothing)
{
    FormResources::Add(
        "tests/Child.zfm", "inherited DescChild: TDescChild\n  Caption = 'x'\n  Bogus = 1\nend\n");
    size_t forms = static_cast<size_t>(Screen().FormCount());
    try {
        TOwned<TDescChild> f(CreateForm<TDescChild>());
        ADD_FAILURE() << "no error";
    } catch (const EFormDescriptionError& e) {
        EXPECT_EQ(e.File(), "tests/Child.zfm");
        EXPECT_EQ(e.Line(), 3);
    }
    EXPECT_EQ(static_cast<size_t>(Screen().FormCount()), forms);
    // Adds kDescChild again under tests/DescChild.zfm, the path first set in SetUpTestSuite.
    FormResources::Add("tests/DescChild.zfm", kDescChild);
}

TEST_F(DescriptionFixture, AFormWithADescriptionAndNoReaderRegisteredIsRefused)
{
    // The form finds its reader through the registration; without one it must not come up
    // empty as if it had no description.
    struct Unregistered {
        // The constructor removes the loader; the destructor puts LoadFormDescriptions back. The
        // destructor also runs when the body throws or an ASSERT returns early.
        Unregistered() { RegisterFormDescriptionLoader(nullptr); }
        ~Unregistered() { RegisterFormDescriptionLoader(&LoadFormDescriptions); }
    } scope;
    try {
        TOwned<TDescForm> f(CreateForm<TDescForm>());
        ADD_FAILURE() << "no error";
    } catch (const EFormDescriptionError& e) {
        EXPECT_EQ(e.File(), "tests/DescForm.zfm");
        EXPECT_EQ(e.Line(), 1);
    }
    // A plain TForm has no description, so the missing loader does not matter and the form comes
    // up empty.
    TOwned<TForm> plain(CreateForm<TForm>()); // nothing to read: fine
    EXPECT_EQ(plain->ComponentCount(), 0);
}

// Only parses; nothing is loaded. Classes and property names therefore don't need to exist.
TEST(FormDescriptionParser, ReadsValuesOfEveryKind)
{
    const char* text = "object Root: TForm\n"
                       "  A = -12\n"
                       "  B = $FF\n"
                       "  C = 1.25e2\n"
                       "  D = 'x'#9'y'#$4E2D\n"
                       "  E = [a,b]\n"
                       "  F = []\n"
                       "  G = ( 'l1' 2 three )\n"
                       "  H = { 0A0b FF }\n"
                       "  I = < item X = 1 end item end >\n"
                       "  J.K.L = ident // a comment\n"
                       "end\n";
    TFormDescription d;
    std::string error;
    // Unlike the OrThrow variant, this one returns false and leaves the reason in error.
    ASSERT_TRUE(ParseFormDescription(text, "t.zfm", d, &error)) << error;
    const auto& p = d.root.properties;
    ASSERT_EQ(p.size(), 10u);
    EXPECT_EQ(p[0].value.integer, -12);
    // $ marks hexadecimal: FF is 15·16 + 15 = 255.
    EXPECT_EQ(p[1].value.integer, 255);
    EXPECT_DOUBLE_EQ(p[2].value.number, 125.0);
    // Quoted pieces and # character codes next to each other join into one text. #9 is a tab, and
    // #$ gives the code in hexadecimal.
    EXPECT_EQ(p[3].value.text, "x\ty中");
    EXPECT_EQ(p[4].value.names, (std::vector<std::string> { "a", "b" }));
    EXPECT_TRUE(p[5].value.names.empty());
    EXPECT_EQ(p[5].value.kind, TDescValue::Kind::Set);
    ASSERT_EQ(p[6].value.items.size(), 3u);
    EXPECT_EQ(p[6].value.items[2].kind, TDescValue::Kind::Ident);
    // Braces hold hex digit pairs, one byte each: 0A, 0b and FF give the three bytes 0x0a, 0x0b
    // and 0xff.
    EXPECT_EQ(p[7].value.text, std::string("\x0a\x0b\xff", 3));
    ASSERT_EQ(p[8].value.collection.size(), 2u);
    EXPECT_EQ(p[8].value.collection[0][0].path, "X");
    // The second "item ... end" has no properties, so its property list is empty.
    EXPECT_TRUE(p[8].value.collection[1].empty());
    EXPECT_EQ(p[9].path, "J.K.L");
    // The dotted path stays one entry, the text after // is skipped, and line numbers count from
    // the root line as 1.
    EXPECT_EQ(p[9].line, 11);
    EXPECT_EQ(DescribedClassName(text), "TForm");
    // Text that doesn't start like a description gives an empty class name rather than an error.
    EXPECT_EQ(DescribedClassName("garbage"), "");
}

} // namespace
