/*
 * Declares the list view control and the objects it is built from. Column settings live in a
 * TListColumns collection, and rows are TListItem objects owned by TListItems, each tied to one
 * QTreeWidgetItem. TListView owns both collections through unique_ptr, and each collection keeps a
 * non-owning pointer back to the view. The three classes are friends of one another so they can
 * reach each other's private state and hooks. Behaviour is customised through the public TEvent
 * fields, and the in-place editor calls back into CanEdit and Edited.
 */
#pragma once
// TListView: a list of items with captions and sub-items, shown in columns in the report
// style (vsReport) and as a plain list of captions in the other styles. Items are selected
// (one or, with MultiSelect, many), can be sorted (AlphaSort, CustomSort, SortType) and, unless
// ReadOnly, renamed in place: OnEditing may refuse, OnEdited may change the new caption.

#include "platform/components/Collection.h"
#include "platform/components/Strings.h"
#include "platform/components/WinControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Only pointers to these Qt classes appear here, so forward declarations are enough and this
// header does not pull in Qt's widget headers.
class QTreeWidget;
class QTreeWidgetItem;

namespace zrv {

class TListView;
class TListItems;
class TImageList;

// Holds one column's settings as a collection item. TListView is a friend so it can read the
// private fields directly.
class TListColumn : public TCollectionItem {
public:
    explicit TListColumn(TCollection* collection);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& c);
    int Width() const;
    void SetWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { autoSize_ = v; }
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int v) { minWidth_ = v; }
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int v) { maxWidth_ = v; }
    int Tag() const { return tag_; }
    void SetTag(int v) { tag_ = v; }

private:
    friend class TListView;
    std::string caption_;
    int width_ = 50;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    bool autoSize_ = false;
    int minWidth_ = 0;
    int maxWidth_ = 0;
    int tag_ = 0;
};

// Typed front for TCollection. Items and Add use static_cast on the base results, which is correct
// only while this collection creates nothing but TListColumn items.
class TListColumns : public TCollection {
public:
    explicit TListColumns(TListView* owner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    TListColumn* Items(int index) const
    {
        return static_cast<TListColumn*>(TCollection::Items(index));
    }
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    TListView* Owner() const { return owner_; }

private:
    // Not owned: the view owns this collection through its columns_ member.
    TListView* owner_;
};

// One row of the list. It points at its widget row and owns its sub-item strings.
class TListItem : public TPersistent {
public:
    explicit TListItem(TListItems* owner);
    ~TListItem() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TListItems* Owner() const { return owner_; }
    TListView* ListView() const;
    int Index() const;
    std::string Caption() const;
    void SetCaption(const std::string& c);
    TStrings* SubItems() const { return subItems_.get(); }
    void SetSubItems(TStrings* s);
    bool Selected() const;
    void SetSelected(bool v);
    bool Focused() const;
    void SetFocused(bool v);
    bool Checked() const;
    void SetChecked(bool v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    void* Data() const { return data_; }
    void SetData(void* d) { data_ = d; }
    // Deletes the item from its list (and frees it).
    void Delete();
    // Starts editing the caption in place (nothing when the list view is read-only).
    bool EditCaption();
    void MakeVisible();
    QTreeWidgetItem* WidgetItem() const { return item_; }

private:
    friend class TListItems;
    friend class TListView;
    friend class TSubItems;
    // The TListItems whose items_ vector owns this object.
    TListItems* owner_;
    // The Qt row that shows this item; TListView::FromWidgetItem maps such a row back to its
    // TListItem.
    QTreeWidgetItem* item_;
    // Owned by the item, so the pointer returned by SubItems stays valid only as long as the item
    // does.
    std::unique_ptr<TStrings> subItems_;
    // Starts at -1, which is below every valid image index.
    int imageIndex_ = -1;
    void* data_ = nullptr;
    bool selectedCache_ = false;
};

// Owns its rows through unique_ptr, so erasing an entry from items_ also destroys that TListItem.
// Count is simply the size of the vector.
class TListItems : public TPersistent {
public:
    explicit TListItems(TListView* owner);
    ~TListItems() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TListView* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TListItem* Item(int index) const;
    TListItem* operator[](int index) const { return Item(index); }
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    void BeginUpdate();
    void EndUpdate();
    // Grows whenever an item is added, deleted or moved, or a caption or sub-item changes: a
    // caller that remembers it can tell that the list is as it left it.
    uint64_t Version() const { return version_; }

    // These overrides expose the rows through the generic indexed interface of TPersistent, so
    // they stay in step with Count and Item.
    int IndexedCount() const override { return Count(); }
    TObject* IndexedItem(int index) override { return Item(index); }
    bool Assign(const TPersistent& source) override;

private:
    friend class TListView;
    friend class TListItem;
    friend class TSubItems;
    TListView* owner_;
    std::vector<std::unique_ptr<TListItem>> items_;
    int updateCount_ = 0;
    // A 64-bit counter starting at 0, so in practice it never wraps back to a value a caller has
    // already seen.
    uint64_t version_ = 0;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum class TSortType { stNone, stData, stText, stBoth };
enum class TItemChange { ctText, ctImage, ctState };
const TEnumInfo& ViewStyleEnum();
const TEnumInfo& SortTypeEnum();

using TLVChangeEvent = TEvent<TObject*, TListItem*, TItemChange>;
using TLVChangingEvent = TEvent<TObject*, TListItem*, TItemChange, bool&>;
using TLVSelectItemEvent = TEvent<TObject*, TListItem*, bool>;
using TLVColumnClickEvent = TEvent<TObject*, TListColumn*>;
using TLVEditingEvent = TEvent<TObject*, TListItem*, bool&>;
using TLVEditedEvent = TEvent<TObject*, TListItem*, std::string&>;
using TLVCompareEvent = TEvent<TObject*, TListItem*, TListItem*, int, int&>;
using TLVDeletedEvent = TEvent<TObject*, TListItem*>;

// Shows its rows in a QTreeWidget, which TreeWidget returns. TListItems, TListItem and
// TListColumns are friends so they can call the private hooks such as ItemAdded and
// ColumnsChanged.
class TListView : public TWinControl {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    QTreeWidget* TreeWidget() const;

    TListColumns* Columns() const { return columns_.get(); }
    void SetColumns(TListColumns* c);
    TListItems* Items() const { return items_.get(); }
    void SetItems(TListItems* items);
    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle v);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v) { rowSelect_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool v);
    bool ColumnClick() const { return columnClick_; }
    void SetColumnClick(bool v) { columnClick_ = v; }
    bool GridLines() const { return gridLines_; }
    void SetGridLines(bool v);
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool v);
    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType v);
    TImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TImageList* v);
    TImageList* LargeImages() const { return largeImages_; }
    void SetLargeImages(TImageList* v);

    TListItem* Selected() const; // the first selected item
    void SetSelected(TListItem* item); // selects only this item (nullptr: none)
    int SelCount() const;
    TListItem* ItemFocused() const;
    void SetItemFocused(TListItem* item);
    void ClearSelection();
    TListItem* FindCaption(
        int start, const std::string& caption, bool partial, bool inclusive, bool wrap) const;
    bool IsEditing() const;

    // Sorting: by OnCompare when assigned, else by caption without regard to case.
    bool AlphaSort();
    bool CustomSort(const std::function<int(TListItem*, TListItem*)>& compare);

    void Notification(TComponent* component, TOperation operation) override;

    TLVChangeEvent OnChange;
    // The bool& argument is the handler's answer to the change.
    TLVChangingEvent OnChanging;
    TLVSelectItemEvent OnSelectItem;
    TLVColumnClickEvent OnColumnClick;
    // The handler refuses the edit by setting the bool& argument.
    TLVEditingEvent OnEditing;
    // The handler can rewrite the std::string& argument, and the rewritten text becomes the
    // caption.
    TLVEditedEvent OnEdited;
    TLVCompareEvent OnCompare;
    // OnDeletion and OnInsert share one signature: the sender and the affected item.
    TLVDeletedEvent OnDeletion;
    TLVDeletedEvent OnInsert;

    // Called by the item editor.
    bool CanEdit(TListItem* item);
    void Edited(TListItem* item, std::string& text);
    // Static, so it needs only the Qt row and no view instance.
    static TListItem* FromWidgetItem(const QTreeWidgetItem* item);

protected:
    void ApplyColor() override;

private:
    void ApplyStyleSheet();
    friend class TListItems;
    friend class TListItem;
    friend class TListColumns;
    void ColumnsChanged();
    void SelectionChangedByQt();
    void ItemAdded(TListItem* item);
    void RowAdded(TListItem* item);
    void ApplyAlignments(TListItem* item) const;
    void SortIfNeeded();
    void ApplyViewStyle();

    // Both collections are owned by the view. Members are destroyed in reverse order, so items_
    // goes before columns_.
    std::unique_ptr<TListColumns> columns_;
    std::unique_ptr<TListItems> items_;
    // The default is vsIcon, so rows show as plain captions until the style is set to vsReport.
    TViewStyle viewStyle_ = TViewStyle::vsIcon;
    bool multiSelect_ = false;
    bool rowSelect_ = false;
    bool readOnly_ = false;
    // Defaults to true, unlike the other bool options apart from showColumnHeaders_ and
    // columnClick_.
    bool hideSelection_ = true;
    bool showColumnHeaders_ = true;
    bool columnClick_ = true;
    bool gridLines_ = false;
    bool checkboxes_ = false;
    TSortType sortType_ = TSortType::stNone;
    TImageList* smallImages_ = nullptr;
    TImageList* largeImages_ = nullptr;
    bool quietSelection_ = false;
    std::vector<int> alignments_; // of the columns, as the rows have them
};

} // namespace zrv
