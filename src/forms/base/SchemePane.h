#pragma once
// TSchemePane: the scheme pane beside a window's condition pages — the list of the user's saved
// condition schemes with its tool bar and menus. It fills the list from the application server,
// restores, deletes and renames the chosen scheme, cycles the list's views, offers its menu
// commands only with a scheme chosen and answers the list's keys (Ctrl+L, Enter, Del). Saving a
// scheme belongs to the options form, which knows what a scheme keeps.
//
// The pane's controls are published fields of the window (TSchemePaneControls); the pane reads
// them through the window, so a control the window frees is never reached.

#include "forms/base/SchemeStore.h"
#include "forms/base/SchemeWindow.h"
#include "platform/components/Keys.h"
#include "platform/components/TypeInfo.h"

#include <string>
#include <vector>

namespace zrv {

class TClientDataSet;
class TImageList;
class TLabel;
class TListItem;
class TListView;
class TPanel;
class TPopupMenu;
class TShortcutKeys;
class TSplitter;
class TToolBar;
class TToolButton;

struct TSchemePaneControls {
    TPanel* pnlCondition = nullptr;
    TLabel* lblCondition = nullptr;
    TSplitter* Splitter1 = nullptr;
    TListView* lstCondition = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TToolButton* btnInsert = nullptr;
    TToolButton* btnOpen = nullptr;
    TToolButton* btnDelete = nullptr;
    TToolButton* ToolButton1 = nullptr;
    TPopupMenu* muOperation = nullptr;
    TPopupMenu* mnList = nullptr;
    TImageList* ImageList1 = nullptr;
    TClientDataSet* ClientDataSet1 = nullptr; // the loaded schemes, from "pvdConSave"

    // Registers the controls as published fields of the window class C.
    template <typename C> static void Publish(TClassBuilder<C>& c)
    {
        using P = TSchemePaneControls;
        c.Field("pnlCondition", &P::pnlCondition);
        c.Field("lblCondition", &P::lblCondition);
        c.Field("Splitter1", &P::Splitter1);
        c.Field("lstCondition", &P::lstCondition);
        c.Field("ToolBar1", &P::ToolBar1);
        c.Field("btnInsert", &P::btnInsert);
        c.Field("btnOpen", &P::btnOpen);
        c.Field("btnDelete", &P::btnDelete);
        c.Field("ToolButton1", &P::ToolButton1);
        c.Field("muOperation", &P::muOperation);
        c.Field("mnList", &P::mnList);
        c.Field("ImageList1", &P::ImageList1);
        c.Field("ClientDataSet1", &P::ClientDataSet1);
    }
};

class TSchemePane {
public:
    TSchemePane(TSchemePaneControls& controls, TSchemeWindow& window, TSchemeStore& store);

    // The save, open, delete and list-view pictures above the tool buttons' captions.
    void LoadToolPictures();
    // Tab order after the condition pages and the buttons, the tool buttons' keys, and the list's
    // hint naming Ctrl+L.
    void ArrangeKeyboard(TShortcutKeys& shortcuts);
    // Ctrl+L goes to the list; Enter restores and Del deletes there. True when the key was the
    // pane's.
    bool KeyDown(uint16_t key, TShiftState modifiers, TShortcutKeys& shortcuts);

    // Fills the list from the server; false when there is no server to ask. What the server
    // raises goes to the caller.
    bool Load();
    // After a save: the saved scheme takes its place in the list, as a reload would put it,
    // without asking the server for every scheme again (reloads when list and data differ).
    bool ShowSaved();
    // The chosen scheme into the window (a message when none is chosen).
    void RestoreSelected();
    // Asks, deletes the chosen scheme on the server and reloads the list; raises the server's
    // refusal.
    void DeleteSelected();
    // The list's in-place edit: a refused name puts the old one back in `text` (and raises when
    // the server refused).
    void Rename(TListItem* item, std::string& text);
    // The menu offers opening and deleting only with a scheme chosen.
    void MenuPopup();
    // 0 icons, 1 small icons, 2 list, 3 details; the tool button steps through them.
    void SetView(int view);
    void NextView();

private:
    void ShowRow(TListItem* item, const TSchemeListRow& row);
    void FitColumns(const std::vector<int>& least);

    TSchemePaneControls& c_;
    TSchemeWindow& window_;
    TSchemeStore& store_;
};

} // namespace zrv
