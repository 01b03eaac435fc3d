// The module's window in English and in traditional Chinese, with the language files the build
// ships: no Chinese is left in English, English texts fit their controls, and texts converted
// from the simplified ones take the forms in common use in Taiwan.

#include "ReportTestSupport.h"

#include "forms/options/GeneConditionCF.h"
#include "forms/options/PortalUser.h"
#include "forms/options/RequestInspector.h"
#include "forms/options/ZrNotify.h"
#include "platform/components/CheckBox.h"
#include "platform/components/ComboBox.h"
#include "platform/components/Edit.h"
#include "platform/components/ListView.h"
#include "platform/components/Memo.h"
#include "platform/components/Menus.h"
#include "platform/components/Panel.h"

#include <QFontMetrics>

#include <functional>

namespace zrv::test {
namespace {

    struct WindowLanguage : ReportFixture {
        void UseLanguage(const char* codePage)
        {
            Installation& inst = Installation::Get();
            inst.WriteProfile(
                std::string("[CodePage]\nUICodePage=") + codePage + "\nDBCodePage=936\n");
            std::filesystem::copy(std::filesystem::path(KV_LANGUAGE_ROOT) / "MultiLanguage",
                inst.folder / "client" / "MultiLanguage",
                std::filesystem::copy_options::recursive
                    | std::filesystem::copy_options::overwrite_existing);
        }
        void TearDown() override
        {
            ReportFixture::TearDown();
            std::filesystem::remove_all(Installation::Get().folder / "client" / "MultiLanguage");
        }

        // Every component of the window, the controls' own parts included.
        static void Walk(TComponent* c, const std::function<void(TComponent*)>& visit)
        {
            visit(c);
            for (int i = 0; i < c->ComponentCount(); ++i)
                Walk(c->Components(i), visit);
        }
    };

    bool HasChinese(const std::string& text)
    {
        for (unsigned char c : text)
            if (c >= 0xe3) // the lead bytes of CJK characters and punctuation
                return true;
        return false;
    }

    // Pixels the text needs in the control's font, without its "&" marks.
    int TextWidth(const TControl& c, std::string text)
    {
        std::erase(text, '&');
        const QWidget* w = c.Handle();
        const QFontMetrics fm = w ? w->fontMetrics() : QFontMetrics(QFont());
        return fm.horizontalAdvance(QString::fromStdString(text));
    }

    // What is wrong with a window's English: Chinese left over, and texts or controls that do not
    // fit.
    struct TEnglishFindings {
        std::vector<std::string> chinese, clipped;

        void Check(TComponent* root)
        {
            WindowLanguage::Walk(root, [this](TComponent* component) { CheckOne(component); });
        }

        void CheckOne(TComponent* component)
        {
            if (auto* item = dynamic_cast<TMenuItem*>(component);
                item && HasChinese(item->Caption()))
                chinese.push_back(item->Name() + " menu " + item->Caption());
            auto* c = dynamic_cast<TControl*>(component);
            if (!c)
                return;
            const std::string where = c->Name().empty() ? "(" + c->ClassName() + ")" : c->Name();
            // Edits and memos hold data (the notification dialog's memo the recipient types), and
            // the item-category methods are the company's own names.
            const bool holdsData = dynamic_cast<TCustomEdit*>(c) != nullptr
                || dynamic_cast<TMemo*>(c) != nullptr || c->Name() == "cbo02";
            if (!holdsData && !dynamic_cast<TCustomForm*>(c) && HasChinese(c->Caption()))
                chinese.push_back(where + " caption " + c->Caption());
            if (HasChinese(c->Hint()))
                chinese.push_back(where + " hint " + c->Hint());
            if (auto* combo = dynamic_cast<TComboBox*>(c)) {
                for (int i = 0; i < combo->Items()->Count(); ++i) {
                    const std::string item = combo->Items()->Get(i);
                    if (HasChinese(item) && !holdsData)
                        chinese.push_back(where + " item " + item);
                    if (c->Visible() && TextWidth(*c, item) + 22 > c->Width())
                        clipped.push_back(where + " item " + item);
                }
            }
            if (auto* list = dynamic_cast<TListView*>(c))
                for (int i = 0; i < list->Columns()->Count(); ++i)
                    if (HasChinese(list->Columns()->Items(i)->Caption()))
                        chinese.push_back(
                            where + " column " + list->Columns()->Items(i)->Caption());
            // A check box or a radio button needs its box beside the text; a button its margins.
            int room = -1;
            if (dynamic_cast<TCheckBox*>(c) || dynamic_cast<TRadioButton*>(c)
                || dynamic_cast<TBitCheckBox*>(c))
                room = c->Width() - 18;
            else if (dynamic_cast<TButton*>(c))
                room = c->Width() - 6;
            if (room >= 0 && c->Visible() && TextWidth(*c, c->Caption()) > room)
                clipped.push_back(where + " \"" + c->Caption() + "\"");
            // A control made wider for English still lies inside its group or panel, shown
            // or not (the cycle panels take turns).
            if (const TWinControl* parent = c->Parent();
                (dynamic_cast<const TGroupBox*>(parent) || dynamic_cast<const TPanel*>(parent))
                && c->Left() + c->Width() > parent->Width())
                clipped.push_back(where + " runs past the right of " + parent->Name());
        }
    };

    TEST_F(WindowLanguage, EnglishLeavesNoChineseAndEveryTextFits)
    {
        UseLanguage("437");
        Open();
        ASSERT_TRUE(opened);
        TEnglishFindings findings;
        findings.Check(form.Get());
        // The window's dialogs, as they come up over it.
        const std::vector<std::function<TCustomForm*()>> dialogs {
            [this] { return CreateForm<TfrmGeneCondition>(form.Get()); },
            [this] { return CreateForm<TfrmNotify>(form.Get()); },
            [this] { return CreateForm<TfrmPortalUser>(form.Get()); },
            [this] { return CreateForm<TfrmRequestInspector>(form.Get()); },
        };
        for (const auto& create : dialogs) {
            TCustomForm* dialog = create();
            dialog->ShowForm();
            ProcessAll();
            findings.Check(dialog);
            dialog->Free();
            ProcessAll();
        }
        const auto& chinese = findings.chinese;
        const auto& clipped = findings.clipped;
        EXPECT_TRUE(chinese.empty()) << ::testing::PrintToString(chinese);
        EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
        // The title stands apart from the company in brackets.
        EXPECT_NE(form->Caption().find(" ["), std::string::npos) << form->Caption();
    }

    TEST_F(WindowLanguage, TraditionalChineseSignOffLinesReadAsInTaiwan)
    {
        UseLanguage("950");
        Open();
        ASSERT_TRUE(opened);
        EXPECT_EQ(form->edSignIn1->GetText(), "製表：");
        EXPECT_EQ(form->edSignIn2->GetText(), "審核：");
        EXPECT_EQ(form->edSignIn3->GetText(), "核准：");
        EXPECT_EQ(form->grpSignIn->Caption(), "簽核");
    }

} // namespace
} // namespace zrv::test
