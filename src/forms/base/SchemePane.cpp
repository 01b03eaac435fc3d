/*
 * Drives the scheme pane through the window's controls, the window's hooks and the scheme store.
 * Load fetches every row and rebuilds the list, while ShowSaved patches a single row after a save.
 * Restore, delete and rename act on the selected item, found by its caption. Names pass the scheme
 * name rules before the store renames. A non-empty server reply is raised as std::runtime_error.
 */
#include "forms/base/SchemePane.h"

#include "controls/GSpdBtn.h"
#include "forms/base/KeyboardOrder.h"
#include "forms/base/SchemeNames.h"
#include "lib/DateTexts.h"
#include "platform/components/ClientDataSet.h"
#include "platform/components/Form.h"
#include "platform/components/ImageList.h"
#include "platform/components/ListView.h"
#include "platform/components/Menus.h"
#include "platform/components/Panel.h"
#include "platform/components/Properties.h"
#include "platform/components/ToolBar.h"

#include <QFontMetrics>
#include <QTreeWidget>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zrv {

TSchemePane::TSchemePane(TSchemePaneControls& controls, TSchemeWindow& window, TSchemeStore& store)
    : c_(controls)
    , window_(window)
    , store_(store)
{
}

void TSchemePane::LoadToolPictures()
{
    // The picture library's save, open, delete and list-view pictures, in the order of the
    // buttons' image indexes.
    if (!c_.ImageList1 || c_.ImageList1->Count() > 0)
        return;
    for (int picture : { 2, 3, 47, 5 }) {
        TBitmap bitmap;
        if (!LoadLibraryBitmap(picture, bitmap) || bitmap.Height() <= 0) {
            c_.ImageList1->Clear(); // a missing picture would shift the rest: captions only then
            return;
        }
        // Height was checked above, so the bottom-left pixel exists; it gives the colour masked
        // out as transparent.
        c_.ImageList1->AddMasked(bitmap, bitmap.Pixel(0, bitmap.Height() - 1));
    }
}

void TSchemePane::ArrangeKeyboard(TShortcutKeys& shortcuts)
{
    c_.pnlCondition->SetTabOrder(2);
    shortcuts.Add(c_.btnInsert, 'S', ssCtrl);
    shortcuts.Add(c_.btnOpen, VK_RETURN, 0);
    shortcuts.Add(c_.btnDelete, VK_DELETE, 0);
    const std::string tag = " (Ctrl+L)";
    const std::string hint = c_.lstCondition->Hint();
    // The tag is appended only once, so repeated calls do not stack it. An empty hint first gets
    // the localized list name.
    if (hint.find(tag) == std::string::npos)
        c_.lstCondition->SetHint(
            (hint.empty() ? window_.SchemeText("sSchemeList", "方案列表") : hint) + tag);
    c_.lstCondition->SetShowHint(true);
}

bool TSchemePane::KeyDown(uint16_t key, TShiftState modifiers, TShortcutKeys& shortcuts)
{
    // A hidden pane claims no keys, so they reach the rest of the window.
    if (!c_.pnlCondition->Visible())
        return false;
    TListView* list = c_.lstCondition;
    if (key == 'L' && modifiers == ssCtrl) {
        if (list->CanFocus())
            list->SetFocus();
        // Selects the first scheme when none is selected, so Enter or Del pressed right after has
        // a target.
        if (!list->Selected() && list->Items()->Count() > 0)
            list->SetSelected(list->Items()->Item(0));
        return true;
    }
    // Enter restores and Del deletes the chosen scheme only in the list (not while a name is
    // being edited there): elsewhere Enter moves on and Del deletes text.
    if ((key == VK_RETURN || key == VK_DELETE) && modifiers == 0)
        return window_.SchemeForm().ActiveControl() == list && !list->IsEditing()
            && shortcuts.Press(key, modifiers);
    return false;
}

bool TSchemePane::Load()
{
    const Variant& server = window_.AppServer();
    // Without a dispatch server the list is not touched at all and the caller gets false.
    if (server.Type() != varDispatch || !server.ToDispatch())
        return false;
    TListView* list = c_.lstCondition;
    store_.SetDataSet(c_.ClientDataSet1);
    // Two columns, each as wide as its header (and its longest entry, set after the load).
    const QFontMetrics metrics(list->TreeWidget()->font());
    const std::pair<const char*, const char*> headers[]
        = { { "sProjectName", "方案名称" }, { "sCreateTime", "创建时间" } };
    std::vector<int> headerWidths;
    for (int i = 0; i < 2 && i < list->Columns()->Count(); ++i) {
        TListColumn* column = list->Columns()->Items(i);
        column->SetCaption(window_.SchemeText(headers[i].first, headers[i].second));
        // Each column's least width is its caption's text width plus 16 pixels. FitColumns later
        // widens a column to its content but never below this width.
        headerWidths.push_back(
            metrics.horizontalAdvance(QString::fromStdString(column->Caption())) + 16);
        column->SetWidth(headerWidths.back());
    }
    TCustomForm& form = window_.SchemeForm();
    const TCursor cursor = form.Cursor();
    const TViewStyle style = list->ViewStyle();
    form.SetCursor(crHourGlass);
    // The list style is used during the fill. TRestore's destructor brings back the earlier style
    // and cursor, also when store_.Load throws.
    list->SetViewStyle(TViewStyle::vsList);
    // The view and the cursor come back however the load ends.
    struct TRestore {
        TListView* list;
        TCustomForm& form;
        TViewStyle style;
        TCursor cursor;
        ~TRestore()
        {
            list->SetViewStyle(style);
            form.SetCursor(cursor);
        }
    } restore { list, form, style, cursor };
    // The list is cleared before the server call, so a failed load leaves it empty.
    list->Items()->Clear();
    const std::vector<TSchemeListRow> rows = store_.Load(server);
    list->Items()->BeginUpdate();
    for (const TSchemeListRow& row : rows)
        ShowRow(list->Items()->Add(), row);
    list->Items()->EndUpdate();
    FitColumns(headerWidths);
    return true;
}

bool TSchemePane::ShowSaved()
{
    const TClientDataSet* data = store_.DataSet();
    TListItems* items = c_.lstCondition->Items();
    // RecNo is 1-based, so the current record's row is RecNo - 1. A missing or inactive data set
    // gives -1, and the short-circuit then skips RecordCount and reloads.
    const int at = data && data->Active() ? data->RecNo() - 1 : -1;
    // The list may be one row short (a new scheme) or equal in size (an overwritten one). For
    // example, 5 rows against 6 records inserts at RecNo - 1; any other gap reloads.
    if (at < 0 || items->Count() < data->RecordCount() - 1 || items->Count() > data->RecordCount())
        return Load();
    const TSchemeListRow row = store_.Current();
    const bool added = items->Count() < data->RecordCount();
    // An overwrite must land on the row with the same name. A different caption means list and
    // data are out of step, so the list is reloaded.
    if (!added && items->Item(at)->Caption() != row.name)
        return Load();
    ShowRow(added ? items->Insert(at) : items->Item(at), row);
    std::vector<int> widths;
    // The current widths act as minimums, so columns only grow after a save.
    for (int i = 0; i < 2 && i < c_.lstCondition->Columns()->Count(); ++i)
        widths.push_back(c_.lstCondition->Columns()->Items(i)->Width());
    FitColumns(widths);
    return true;
}

void TSchemePane::ShowRow(TListItem* item, const TSchemeListRow& row)
{
    item->SetImageIndex(0);
    item->SetCaption(row.name);
    // A date that CompactToDate cannot read (result 0) is shown as the stored text.
    const double day = CompactToDate(row.createDate);
    const std::string date = day != 0 ? DateToOrderedStr(1, "/", day) : row.createDate;
    // Reusing the first sub-item keeps an overwritten row from gaining a second date entry.
    if (item->SubItems()->Count() > 0)
        item->SubItems()->Put(0, date);
    else
        item->SubItems()->Add(date);
}

// A name or date wider than its column is not cut off.
void TSchemePane::FitColumns(const std::vector<int>& least)
{
    const QAbstractItemView* view = c_.lstCondition->TreeWidget();
    for (size_t i = 0; i < least.size(); ++i)
        c_.lstCondition->Columns()
            ->Items(static_cast<int>(i))
            ->SetWidth(std::max(least[i], view->sizeHintForColumn(static_cast<int>(i))));
}

void TSchemePane::RestoreSelected()
{
    TListItem* item = c_.lstCondition->Selected();
    if (!item) {
        // Nothing happening at all would leave the user guessing.
        window_.ShowDialogBox(
            window_.SchemeText("sNoSchemeChosen", "请先在方案列表中选择一个方案。"),
            TMsgDlgType::mtInformation, mbOKOnly);
        if (c_.lstCondition->CanFocus())
            c_.lstCondition->SetFocus();
        return;
    }
    TSchemeContent scheme;
    // A caption the store cannot find ends the restore without a message.
    if (!store_.Find(item->Caption(), scheme))
        return;
    TCustomForm& form = window_.SchemeForm();
    const TCursor cursor = form.Cursor();
    form.SetCursor(crHourGlass);
    const bool restored = window_.RestoreScheme(scheme.fieldList, scheme.valueText);
    form.SetCursor(cursor);
    // A failed restore is reported, yet the after-restore hook still runs and the conditions are
    // still marked unchanged.
    if (!restored)
        window_.ShowMessageCode("R;200235");
    window_.AfterSchemeRestored();
    window_.MarkConditionsUnchanged();
}

void TSchemePane::DeleteSelected()
{
    TListItem* item = c_.lstCondition->Selected();
    if (!item)
        return;
    const std::string name = item->Caption();
    if (!window_.AskBeforeLosing(window_.SchemeText("sDeleteProj", "确实要删除此方案吗？") + name))
        return;
    // An empty reply means success. Otherwise the reply is raised and the list is not reloaded.
    const std::string reply = store_.Delete(window_.AppServer(), name);
    if (!reply.empty())
        throw std::runtime_error(reply);
    Load();
}

void TSchemePane::Rename(TListItem* item, std::string& text)
{
    const std::string old = item->Caption();
    std::vector<std::string> others;
    // Collects every other row's caption, so keeping the item's own name does not count as taken.
    for (int i = 0; i < c_.lstCondition->Items()->Count(); ++i)
        if (c_.lstCondition->Items()->Item(i) != item)
            others.push_back(c_.lstCondition->Items()->Item(i)->Caption());
    auto refuse = [&](const char* key, const char* fallback) {
        window_.ShowDialogBox(window_.SchemeText(key, fallback), TMsgDlgType::mtError, mbOKOnly);
        // Writing the old caption into text makes the in-place edit show it again.
        text = old;
    };
    // ServerName gives the name as the server stores it, and the length rule measures that form.
    switch (CheckSchemeName(text, store_.ServerName(text), others)) {
    case TSchemeNameFault::Blank:
        return refuse("sProjNameEmpty", "方案名不可空白!");
    case TSchemeNameFault::TooLong:
        return refuse("sProjNameError", "方案名长度不可大于20!");
    case TSchemeNameFault::Taken:
        return refuse("sProjNameExist", "此方案名称已经存在！");
    case TSchemeNameFault::None:
        break;
    }
    // An unchanged name is accepted without asking the server.
    if (text == old)
        return;
    const std::string reply = store_.Rename(window_.AppServer(), old, text);
    if (reply.empty())
        return;
    // On a server refusal, the user sees the message and gets the old name back before the reply
    // is raised.
    refuse("sFailedRename", "更改方案名失败!");
    throw std::runtime_error(reply);
}

void TSchemePane::MenuPopup()
{
    const bool onScheme = c_.lstCondition->Selected() != nullptr;
    TMenuItem* items = c_.muOperation->Items();
    // Every menu item follows whether a scheme is selected, not only open and delete.
    for (int i = 0; i < items->Count(); ++i)
        items->Items(i)->SetEnabled(onScheme);
}

void TSchemePane::SetView(int view)
{
    static const TViewStyle kStyles[]
        = { TViewStyle::vsIcon, TViewStyle::vsSmallIcon, TViewStyle::vsList, TViewStyle::vsReport };
    // view indexes kStyles directly, so it must be 0 to 3. The menu check is set only when the
    // menu has an item at that index.
    c_.lstCondition->SetViewStyle(kStyles[view]);
    TMenuItem* items = c_.mnList->Items();
    if (view < items->Count())
        items->Items(view)->SetChecked(true);
}

void TSchemePane::NextView()
{
    // Through the window's published view handlers, which a descendant may have taken over.
    static const char* const kViews[]
        = { "ViewIconExecute", "ViewSmallIconExecute", "ViewListExecute", "ViewReportExecute" };
    // The button's Tag holds the current view and wraps after 3; for example, Tag 3 becomes 0,
    // icons.
    c_.ToolButton1->SetTag((c_.ToolButton1->Tag() + 1) % 4);
    TNotifyEvent view;
    // When the form publishes no handler of that name, only the Tag changes.
    if (view.Assign(FindHandlerMethod(&window_.SchemeForm(), kViews[c_.ToolButton1->Tag()])))
        view(c_.ToolButton1);
}

} // namespace zrv
