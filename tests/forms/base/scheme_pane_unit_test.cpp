// The scheme pane on a bare window of its own, with no server behind it: the list's keys, views
// and menu, and what the pane settles before anything would reach a server (names a rename
// refuses, a deletion the user declines, restoring with nothing chosen).

#include "forms/base/BaseSession.h"
#include "forms/base/KeyboardOrder.h"
#include "forms/base/SchemePane.h"
#include "platform/components/ClientDataSet.h"
#include "platform/components/Form.h"
#include "platform/components/ImageList.h"
#include "platform/components/ListView.h"
#include "platform/components/Menus.h"
#include "platform/components/Panel.h"
#include "platform/components/TestSupport.h"
#include "platform/components/ToolBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zrv::test {
namespace {

    // A bare window that is the pane's controls and its window callbacks in one. It answers each
    // callback with a fixed value and records every message, question or code in `dialogs`.
    class TPaneWindow : public TForm, public TSchemePaneControls, public TSchemeWindow {
    public:
        explicit TPaneWindow(TComponent* owner)
            : TForm(owner)
        {
            SetBounds(0, 0, 400, 300);
            pnlCondition = new TPanel(this);
            pnlCondition->SetParent(this);
            pnlCondition->SetBounds(0, 0, 400, 300);
            ToolBar1 = new TToolBar(this);
            ToolBar1->SetParent(pnlCondition);
            for (TToolButton** b : { &btnInsert, &btnOpen, &btnDelete, &ToolButton1 }) {
                *b = new TToolButton(this);
                (*b)->SetParent(ToolBar1);
            }
            lstCondition = new TListView(this);
            lstCondition->SetParent(pnlCondition);
            lstCondition->SetBounds(0, 40, 400, 200);
            // muOperation has two items and mnList four, one for each list view.
            muOperation = Menu(2);
            mnList = Menu(4);
            ImageList1 = new TImageList(this);
            ClientDataSet1 = new TClientDataSet(this);
        }

        TPopupMenu* Menu(int items)
        {
            auto* menu = new TPopupMenu(this);
            for (int i = 0; i < items; ++i)
                menu->Items()->Add(new TMenuItem(this));
            return menu;
        }
        void AddSchemes(const std::vector<std::string>& names)
        {
            for (const std::string& name : names)
                lstCondition->Items()->Add()->SetCaption(name);
        }

        TCustomForm& SchemeForm() override { return *this; }
        const std::string& DateFields() const override { return dateFields; }
        std::string DateEditMask() override { return {}; }
        int DateFormatKind() override { return 1; }
        std::string DateSeparator() override { return "/"; }
        std::string ToCompactDate(const std::string& text) override { return text; }
        void BeforeRestoreValue(TComponent*, const std::string&) override { }
        void AfterRestoreValue(TComponent*, const std::string&) override { }
        const Variant& AppServer() const override { return server; }
        // Restores are counted and always reported as succeeding.
        bool RestoreScheme(const std::string&, const std::string&) override
        {
            ++restores;
            return true;
        }
        bool AfterSchemeRestored() override { return true; }
        void MarkConditionsUnchanged() override { }
        std::string SchemeText(const std::string&, const std::string& fallback) override
        {
            return fallback;
        }
        TModalResult ShowDialogBox(const std::string& text, TMsgDlgType, TMsgDlgButtons) override
        {
            dialogs.push_back(text);
            return mrOk;
        }
        void ShowMessageCode(const std::string& code) override { dialogs.push_back(code); }
        // The question is recorded and then declined, so anything that depends on the user's
        // consent must stop here.
        bool AskBeforeLosing(const std::string& text) override
        {
            dialogs.push_back(text);
            return false; // the user keeps the scheme
        }

        std::string dateFields;
        Variant server; // none: whatever would reach it raises
        std::vector<std::string> dialogs;
        int restores = 0;
    };

    TPaneWindow* NewWindow()
    {
        EnsureApplication();
        return CreateForm<TPaneWindow>();
    }

    struct SchemePaneUnit : ::testing::Test {
        // The members are declared so that the window and the store exist before the pane, which
        // takes the window both as its controls and as its callbacks.
        TOwned<TPaneWindow> window { NewWindow() };
        TBaseSession session;
        TSchemeStore store { session };
        TSchemePane pane { *window, *window, store };
    };

    TEST_F(SchemePaneUnit, ARenameTheServerWouldNotKeepPutsTheOldNameBack)
    {
        window->AddSchemes({ "月报", "季报" });
        TListItem* item = window->lstCondition->Items()->Item(0);
        // Blank, whitespace, a 21-character name, and a name another scheme already has are each
        // refused with a message. Retyping the same name says nothing. In every case the text is
        // put back to "月报".
        const struct {
            std::string typed;
            std::string said; // empty: nothing to say, the name stays
        } cases[] = {
            { "", "方案名不可空白!" },
            { "   ", "方案名不可空白!" },
            { std::string(21, 'x'), "方案名长度不可大于20!" },
            { "季报", "此方案名称已经存在！" },
            { "月报", "" },
        };
        for (const auto& c : cases) {
            window->dialogs.clear();
            std::string text = c.typed;
            // `server` is empty, so any call reaching it would throw; no throw means the decision
            // was made before any server was asked.
            EXPECT_NO_THROW(pane.Rename(item, text)) << c.typed; // no server was asked
            EXPECT_EQ(text, "月报") << c.typed;
            EXPECT_EQ(window->dialogs,
                c.said.empty() ? std::vector<std::string> {} : std::vector { c.said })
                << c.typed;
        }
    }

    TEST_F(SchemePaneUnit, NothingChosenOrDeclinedLeavesTheListAsItWas)
    {
        // The window is shown and activated so that moves of the focus can be checked.
        ShowAndActivate(*window);
        window->AddSchemes({ "月报" });
        // With nothing selected, restoring gives a hint, moves the focus to the list and never
        // calls RestoreScheme.
        pane.RestoreSelected();
        EXPECT_EQ(window->dialogs, std::vector<std::string> { "请先在方案列表中选择一个方案。" });
        EXPECT_EQ(window->ActiveControl(), window->lstCondition);
        EXPECT_EQ(window->restores, 0);

        window->dialogs.clear();
        pane.DeleteSelected(); // nothing chosen: nothing asked
        EXPECT_TRUE(window->dialogs.empty());
        // After a selection the pane asks before deleting, and the window's "no" keeps the list at
        // one item.
        window->lstCondition->SetSelected(window->lstCondition->Items()->Item(0));
        EXPECT_NO_THROW(pane.DeleteSelected());
        EXPECT_EQ(window->dialogs, std::vector<std::string> { "确实要删除此方案吗？月报" });
        EXPECT_EQ(window->lstCondition->Items()->Count(), 1);

        // Load fails without a server and leaves the list untouched.
        EXPECT_FALSE(pane.Load()) << "no server to ask";
        EXPECT_EQ(window->lstCondition->Items()->Count(), 1);
    }

    TEST_F(SchemePaneUnit, KeysMenuAndViews)
    {
        ShowAndActivate(*window);
        window->AddSchemes({ "月报", "季报" });
        TShortcutKeys keys;
        // ArrangeKeyboard gives the list its Ctrl+L shortcut and puts it in the list's hint.
        pane.ArrangeKeyboard(keys);
        EXPECT_EQ(window->lstCondition->Hint(), "方案列表 (Ctrl+L)");

        // With nothing selected, the first two operation items are disabled.
        pane.MenuPopup();
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(window->muOperation->Items()->Items(i)->Enabled()) << i;
        // Ctrl+L focuses the list and selects its first item, which enables the operation items.
        EXPECT_TRUE(pane.KeyDown('L', ssCtrl, keys));
        EXPECT_EQ(window->ActiveControl(), window->lstCondition);
        EXPECT_EQ(window->lstCondition->Selected(), window->lstCondition->Items()->Item(0));
        pane.MenuPopup();
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(window->muOperation->Items()->Items(i)->Enabled()) << i;
        // Enter and Del belong to the list only while it has the focus.
        EXPECT_TRUE(pane.KeyDown(VK_RETURN, 0, keys));
        // Ctrl+Shift+L is not the list's shortcut and is not taken.
        EXPECT_FALSE(pane.KeyDown('L', ssCtrl | ssShift, keys));

        const TViewStyle styles[] = { TViewStyle::vsIcon, TViewStyle::vsSmallIcon,
            TViewStyle::vsList, TViewStyle::vsReport };
        // View numbers 0 to 3 map to icon, small icon, list and report, and each checks the mnList
        // item at the same index.
        for (int view = 0; view < 4; ++view) {
            pane.SetView(view);
            EXPECT_EQ(window->lstCondition->ViewStyle(), styles[view]) << view;
            EXPECT_TRUE(window->mnList->Items()->Items(view)->Checked()) << view;
        }

        // Hiding the panel is enough for the pane to refuse even its own shortcut.
        window->pnlCondition->SetVisible(false);
        EXPECT_FALSE(pane.KeyDown('L', ssCtrl, keys)) << "a hidden pane takes no keys";
    }

} // namespace
} // namespace zrv::test
