/*
 * Presents a list of rows with optional columns, backed by a QTreeWidget whose rows are
 * QTreeWidgetItems owned by TListItem objects. Each QTreeWidgetItem carries a pointer back to its
 * TListItem in column 0's Qt::UserRole, which is how the delegate and FromWidgetItem find the item
 * behind a row. TListItems owns the items in a vector that always matches the widget's row order,
 * and TSubItems writes an item's extra texts into columns 1 and up. Column edits reach
 * TListView::ColumnsChanged through the collection's OnUpdate, which rebuilds the header, widths
 * and alignments. Shared flags coordinate the parts: items_->version_ grows on inserts, deletes,
 * sorts and text changes; quietSelection_ silences selection events while rows are deleted,
 * reordered or destroyed; a nonzero updateCount_ holds back sorting and repainting until the
 * outermost EndUpdate.
 */
#include "platform/components/ListView.h"

#include "platform/components/ComponentRef.h"
#include "platform/components/ImageList.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <numeric>

namespace zrv {

// A function-local static, so the description is built once on first use and shared by every later
// call.
const TEnumInfo& ViewStyleEnum()
{
    static const TEnumInfo info { "TViewStyle", { "vsIcon", "vsSmallIcon", "vsList", "vsReport" } };
    return info;
}

const TEnumInfo& SortTypeEnum()
{
    static const TEnumInfo info { "TSortType", { "stNone", "stData", "stText", "stBoth" } };
    return info;
}

namespace {
    // Returns negative, zero or positive, ignoring case; for example "apple" against "Banana" is
    // negative, so "apple" sorts first. AlphaSort uses it when no OnCompare handler is set.
    int CompareNoCase(const std::string& a, const std::string& b)
    {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
    }

    // In-place editing of captions, asking the list view first and telling it afterwards.
    class ItemDelegate : public QStyledItemDelegate {
    public:
        // A child of the view: the view does not own its delegate.
        ItemDelegate(TListView* lv, QObject* view)
            : QStyledItemDelegate(view)
            , lv_(lv)
        {
        }
        // Returning null refuses the edit. Only column 0 (the caption) can be edited, and the list
        // view's CanEdit, which asks OnEditing, gets the last word.
        QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
            const QModelIndex& index) const override
        {
            if (index.column() != 0)
                return nullptr;
            TListItem* item = static_cast<TListItem*>(index.data(Qt::UserRole).value<void*>());
            if (!item || !lv_->CanEdit(item))
                return nullptr;
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        // Leaves the model untouched: the text goes through the list view's Edited, so OnEdited
        // can change it, and is stored with SetCaption, so the version count, OnChange and sorting
        // follow as for any caption change.
        void setModelData(
            QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
        {
            auto* e = qobject_cast<QLineEdit*>(editor);
            TListItem* item = static_cast<TListItem*>(index.data(Qt::UserRole).value<void*>());
            if (!e || !item)
                return;
            std::string text = e->text().toStdString();
            TComponentRef<TListView> alive(lv_); // OnEdited may free the list
            lv_->Edited(item, text);
            // IndexOf finds nothing if the OnEdited handler deleted the item; its caption is then
            // left alone.
            if (alive && lv_->Items()->IndexOf(item) >= 0)
                item->SetCaption(text);
            (void)model;
        }

    private:
        // Not owned. The delegate is a child of the tree widget, which the list view owns.
        TListView* lv_;
    };
} // namespace

// The sub-item texts of a list item, shown in columns 1, 2, ...
class TSubItems : public TStrings {
public:
    // item_ owns this object through its subItems_ unique_ptr, so the back pointer stays valid for
    // this object's whole life.
    explicit TSubItems(TListItem* item)
        : item_(item)
    {
    }
    int Count() const override { return static_cast<int>(lines_.size()); }
    // An out-of-range index gives an empty string and does not fail.
    std::string Get(int index) const override
    {
        if (index < 0 || index >= Count())
            return {};
        return lines_[static_cast<size_t>(index)];
    }
    // Out-of-range indices are ignored. A change bumps the list's version and is shown at once
    // unless an update is open.
    void Put(int index, const std::string& s) override
    {
        if (index < 0 || index >= Count())
            return;
        lines_[static_cast<size_t>(index)] = s;
        Changed();
        Show();
    }
    void Insert(int index, const std::string& s) override
    {
        // The index is clamped, so with 3 lines Insert(10, s) appends at 3 and Insert(-1, s) puts
        // s first.
        index = std::clamp(index, 0, Count());
        lines_.insert(lines_.begin() + index, s);
        Changed();
        Show();
    }
    void Delete(int index) override
    {
        if (index < 0 || index >= Count())
            return;
        lines_.erase(lines_.begin() + index);
        Changed();
        Show();
    }
    void Clear() override
    {
        lines_.clear();
        Changed();
        Show();
    }

protected:
    // When the last update ends, every text is written to the widget in one pass; Show skips its
    // work while updates are open.
    void SetUpdateState(bool updating) override
    {
        if (!updating)
            Show();
    }

private:
    // owner_ is null only for an item outside a list; such an item has no version to bump.
    void Changed()
    {
        if (item_->owner_)
            ++item_->owner_->version_;
    }
    // Cells past the last sub-item are cleared, not left stale. With 4 widget columns and 2
    // sub-items, columns = 4, so cells 1 and 2 get the texts and cell 3 is emptied; with 5
    // sub-items and 3 columns, columns = 6 and cells 1 to 5 are written. Nothing is written while
    // the owning item is being destroyed (item_->item_ is null then).
    void Show()
    {
        if (UpdateCount() > 0 || !item_->item_)
            return;
        QTreeWidgetItem* w = item_->item_;
        int columns = std::max(w->columnCount(), Count() + 1);
        for (int i = 1; i < columns; ++i)
            w->setText(i,
                i - 1 < Count() ? QString::fromStdString(lines_[static_cast<size_t>(i - 1)])
                                : QString());
    }
    TListItem* item_;
    std::vector<std::string> lines_;
};

// ---------------------------------------------------------------------------------------------

const TClassInfo& TListColumn::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TListColumn>(
        "TListColumn", TCollectionItem::StaticClassInfo(), [](TClassBuilder<TListColumn>& c) {
            c.Text("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
            c.Int("Width", &TListColumn::Width, &TListColumn::SetWidth);
            c.Enum(
                "Alignment", AlignmentEnum(), &TListColumn::Alignment, &TListColumn::SetAlignment);
            c.Bool("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize);
            c.Int("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth);
            c.Int("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth);
            c.Int("Tag", &TListColumn::Tag, &TListColumn::SetTag);
        });
    return info;
}

TListColumn::TListColumn(TCollection* collection)
    : TCollectionItem(collection)
{
}

void TListColumn::SetCaption(const std::string& c)
{
    caption_ = c;
    Changed();
}

// While the column is shown, the widget's live width is returned, so a width the user dragged is
// reported. Otherwise, as for columns hidden in non-report styles, the stored width_ is returned.
int TListColumn::Width() const
{
    auto* cols = static_cast<TListColumns*>(Collection());
    int i = Index();
    if (cols && cols->Owner() && i >= 0 && i < cols->Owner()->TreeWidget()->columnCount()
        && !cols->Owner()->TreeWidget()->isColumnHidden(i))
        return cols->Owner()->TreeWidget()->columnWidth(i);
    return width_;
}

// Negative widths become 0. The early return needs both the stored and the shown width to match:
// if width_ is 100 but the user dragged the column to 140, SetWidth(100) still runs Changed, and
// ColumnsChanged puts 100 back on screen.
void TListColumn::SetWidth(int w)
{
    w = std::max(w, 0);
    if (w == width_ && Width() == w)
        return; // nothing to show again
    width_ = w;
    Changed();
}

void TListColumn::SetAlignment(TAlignment a)
{
    alignment_ = a;
    Changed();
}

const TClassInfo& TListColumns::StaticClassInfo()
{
    static const TClassInfo& info
        = TClassInfo::Define<TListColumns>("TListColumns", TCollection::StaticClassInfo());
    return info;
}

// The factory lambda makes every new collection item a TListColumn. OnUpdate sends any column
// change to the owner's ColumnsChanged, so the header follows the collection.
TListColumns::TListColumns(TListView* owner)
    : TCollection([](TCollection* c) { return new TListColumn(c); })
    , owner_(owner)
{
    OnUpdate = [this](TCollectionItem*) { owner_->ColumnsChanged(); };
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TListItem::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TListItem>(
        "TListItem", TPersistent::StaticClassInfo(), [](TClassBuilder<TListItem>& c) {
            c.Text("Caption", &TListItem::Caption, &TListItem::SetCaption);
            c.Object<TStrings>("SubItems", &TListItem::SubItems, &TListItem::SetSubItems);
            c.Bool("Selected", &TListItem::Selected, &TListItem::SetSelected);
            c.Bool("Checked", &TListItem::Checked, &TListItem::SetChecked);
            c.Int("ImageIndex", &TListItem::ImageIndex, &TListItem::SetImageIndex);
        });
    return info;
}

// The QTreeWidgetItem starts without a parent and belongs to this object until the destructor.
// TListItems::Insert places it in the tree.
TListItem::TListItem(TListItems* owner)
    : owner_(owner)
    , item_(new QTreeWidgetItem)
    , subItems_(std::make_unique<TSubItems>(this))
{
    // The back pointer read by FromWidgetItem and the edit delegate.
    item_->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(this)));
}

// item_ is cleared before the row is deleted, so code reached during the deletion (TSubItems::Show
// checks it) finds no row to write to. Deleting the row also takes it out of the tree, which can
// change the tree's selection; callers raise quietSelection_ around this.
TListItem::~TListItem()
{
    QTreeWidgetItem* w = item_;
    item_ = nullptr;
    delete w;
}

TListView* TListItem::ListView() const { return owner_ ? owner_->Owner() : nullptr; }
int TListItem::Index() const { return owner_ ? owner_->IndexOf(this) : -1; }
std::string TListItem::Caption() const { return item_->text(0).toStdString(); }

// Setting the same text returns early: no version bump, no OnChange, no resort. Any other text
// fires OnChange with ctText and then resorts, unless an update is open.
void TListItem::SetCaption(const std::string& c)
{
    QString text = QString::fromStdString(c);
    if (text == item_->text(0))
        return;
    item_->setText(0, text);
    if (owner_)
        ++owner_->version_;
    if (TListView* lv = ListView()) {
        if (lv->EventsEnabled())
            lv->OnChange(lv, this, TItemChange::ctText);
        lv->SortIfNeeded();
    }
}

// Copies the texts into this item's own list; null, or this item's own list, is ignored.
void TListItem::SetSubItems(TStrings* s)
{
    if (s && s != subItems_.get())
        subItems_->Assign(*s);
}

bool TListItem::Selected() const { return item_->isSelected(); }
void TListItem::SetSelected(bool v) { item_->setSelected(v); }

bool TListItem::Focused() const
{
    TListView* lv = ListView();
    return lv && lv->TreeWidget()->currentItem() == item_;
}

// NoUpdate moves the current row without touching the selection. Unfocusing clears the current row
// only if it is this one.
void TListItem::SetFocused(bool v)
{
    TListView* lv = ListView();
    if (!lv)
        return;
    QTreeWidget* t = lv->TreeWidget();
    if (v)
        t->setCurrentItem(item_, 0, QItemSelectionModel::NoUpdate);
    else if (t->currentItem() == item_)
        t->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
}

// Item data is kept as plain integers: reading or writing a Qt enum or flags type through a
// QVariant registers that type with Qt's type registry from this library, and the registry keeps
// pointing into the library after the module is unloaded.
bool TListItem::Checked() const
{
    // A partially checked item counts as unchecked.
    return item_->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
}
void TListItem::SetChecked(bool v) { item_->setCheckState(0, v ? Qt::Checked : Qt::Unchecked); }

// SmallImages wins over LargeImages; with neither, or outside a list, the icon is cleared. The
// index is kept either way, so ImageIndex and Assign still see it.
void TListItem::SetImageIndex(int v)
{
    imageIndex_ = v;
    TListView* lv = ListView();
    TImageList* images = lv ? (lv->SmallImages() ? lv->SmallImages() : lv->LargeImages()) : nullptr;
    item_->setIcon(0, images ? images->Icon(v) : QIcon());
}

// Goes through the owning list so OnDeletion fires; the item is destroyed by the call and must not
// be used afterwards. An item outside a list is left alone.
void TListItem::Delete()
{
    if (owner_)
        owner_->Delete(Index());
}

// Makes the row current and asks the widget to open an editor. The delegate's createEditor can
// still refuse through OnEditing, so true means only that the request was made.
bool TListItem::EditCaption()
{
    TListView* lv = ListView();
    if (!lv || lv->ReadOnly())
        return false;
    lv->TreeWidget()->setCurrentItem(item_);
    lv->TreeWidget()->editItem(item_, 0);
    return true;
}

void TListItem::MakeVisible()
{
    if (TListView* lv = ListView())
        lv->TreeWidget()->scrollToItem(item_);
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TListItems::StaticClassInfo()
{
    static const TClassInfo& info
        = TClassInfo::Define<TListItems>("TListItems", TPersistent::StaticClassInfo(),
            [](TClassBuilder<TListItems>& c) { c.ReadOnlyInt("Count", &TListItems::Count); });
    return info;
}

TListItems::TListItems(TListView* owner)
    : owner_(owner)
{
}

// Items are popped from the back without OnDeletion events. Each item's destructor deletes its own
// widget row.
TListItems::~TListItems()
{
    while (!items_.empty())
        items_.pop_back();
}

TListItem* TListItems::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

TListItem* TListItems::Add() { return Insert(Count()); }

// Example: Add() is Insert(Count()). Flags and alignments are set by RowAdded before the row
// enters the tree, so it never appears with default settings. OnInsert fires once the row is in
// place. Inserting does not sort.
TListItem* TListItems::Insert(int index)
{
    index = std::clamp(index, 0, Count());
    auto item = std::make_unique<TListItem>(this);
    TListItem* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    ++version_;
    owner_->RowAdded(raw);
    QTreeWidget* t = owner_->TreeWidget();
    t->insertTopLevelItem(index, raw->item_);
    if (owner_->EventsEnabled())
        owner_->OnInsert(owner_, raw);
    return raw;
}

// OnDeletion sees the item while it is still in the list and the tree. The item leaves the vector
// before it is destroyed, so IndexOf no longer finds it during destruction. The previous
// quietSelection_ is restored afterwards, so calls made inside a sort or destruction stay quiet.
void TListItems::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    TListItem* item = Item(index);
    if (owner_->EventsEnabled())
        owner_->OnDeletion(owner_, item);
    std::unique_ptr<TListItem> gone = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    ++version_;
    bool quiet = owner_->quietSelection_;
    owner_->quietSelection_ = true;
    gone.reset();
    owner_->quietSelection_ = quiet;
}

// Deleting from the back means no remaining item shifts. The update brackets hold off repainting
// and any sort until all rows are gone.
void TListItems::Clear()
{
    BeginUpdate();
    while (!items_.empty())
        Delete(Count() - 1);
    EndUpdate();
}

int TListItems::IndexOf(const TListItem* item) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

// Nested calls only count up; only the outermost one stops the widget repainting.
void TListItems::BeginUpdate()
{
    if (updateCount_++ == 0)
        owner_->TreeWidget()->setUpdatesEnabled(false);
}

// An EndUpdate without a matching BeginUpdate is ignored. The outermost one repaints and runs the
// sort that was held back.
void TListItems::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0) {
        owner_->TreeWidget()->setUpdatesEnabled(true);
        owner_->SortIfNeeded();
    }
}

// Returns false for a source of another type and does nothing for itself. Caption, sub-items,
// image index and data are copied; selection and check state are not. OnInsert and OnChange fire
// per item if events are enabled, but one sort runs at the final EndUpdate.
bool TListItems::Assign(const TPersistent& source)
{
    auto* other = dynamic_cast<const TListItems*>(&source);
    if (!other)
        return false;
    if (other == this)
        return true;
    BeginUpdate();
    Clear();
    for (int i = 0; i < other->Count(); ++i) {
        TListItem* from = other->Item(i);
        TListItem* to = Add();
        to->SetCaption(from->Caption());
        to->SubItems()->Assign(*from->SubItems());
        to->SetImageIndex(from->ImageIndex());
        to->SetData(from->Data());
    }
    EndUpdate();
    return true;
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TListView::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TListView>(
        "TListView", TWinControl::StaticClassInfo(), [](TClassBuilder<TListView>& c) {
            c.Object<TListColumns>("Columns", &TListView::Columns, &TListView::SetColumns);
            c.Object<TListItems>("Items", &TListView::Items, &TListView::SetItems);
            c.Enum("ViewStyle", ViewStyleEnum(), &TListView::ViewStyle, &TListView::SetViewStyle);
            c.Bool("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect);
            c.Bool("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect);
            c.Bool("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly);
            c.Bool("HideSelection", &TListView::HideSelection, &TListView::SetHideSelection);
            c.Bool("ShowColumnHeaders", &TListView::ShowColumnHeaders,
                &TListView::SetShowColumnHeaders);
            c.Bool("ColumnClick", &TListView::ColumnClick, &TListView::SetColumnClick);
            c.Bool("GridLines", &TListView::GridLines, &TListView::SetGridLines);
            c.Bool("Checkboxes", &TListView::Checkboxes, &TListView::SetCheckboxes);
            c.Enum("SortType", SortTypeEnum(), &TListView::SortType, &TListView::SetSortType);
            c.Reference<TImageList>(
                "SmallImages", &TListView::SmallImages, &TListView::SetSmallImages);
            c.Reference<TImageList>(
                "LargeImages", &TListView::LargeImages, &TListView::SetLargeImages);
            c.Event("OnChange", &TListView::OnChange);
            c.Event("OnChanging", &TListView::OnChanging);
            c.Event("OnSelectItem", &TListView::OnSelectItem);
            c.Event("OnColumnClick", &TListView::OnColumnClick);
            c.Event("OnEditing", &TListView::OnEditing);
            c.Event("OnEdited", &TListView::OnEdited);
            c.Event("OnCompare", &TListView::OnCompare);
            c.Event("OnDeletion", &TListView::OnDeletion);
            c.Event("OnInsert", &TListView::OnInsert);
        });
    return info;
}

// columns_ and items_ exist before ColumnsChanged runs below, because it walks the items. The Set
// calls apply the edit triggers, selection mode and colour to the widget, and ColumnsChanged
// leaves at least one tree column.
TListView::TListView(TComponent* owner)
    : TWinControl(owner, NewHandle<QTreeWidget>())
    , columns_(std::make_unique<TListColumns>(this))
    , items_(std::make_unique<TListItems>(this))
{
    QTreeWidget* t = TreeWidget();
    t->setRootIsDecorated(false);
    t->setItemsExpandable(false);
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(true);
    t->setItemDelegate(new ItemDelegate(this, t));
    t->header()->setStretchLastSection(false);
    t->header()->setSectionsMovable(false);
    RegisterInnerWidget(t->viewport());
    RegisterInnerWidget(t->header());
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
    SetColor(clWindow);
    SetReadOnly(false);
    SetMultiSelect(false);
    ApplyStyleSheet();
    ColumnsChanged();
    // The tree widget is the connection context, so these lambdas are dropped with it. Selection
    // signals during destruction are ignored.
    QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [this] {
        if (!IsDestroying())
            SelectionChangedByQt();
    });
    QObject::connect(t->header(), &QHeaderView::sectionClicked, t, [this](int section) {
        if (EventsEnabled() && columnClick_)
            OnColumnClick(this, columns_->Items(section));
    });
}

// Items are destroyed while the tree widget still exists, so each deletes its own row;
// quietSelection_ keeps the rows' removal from raising selection events.
TListView::~TListView()
{
    Destroying();
    quietSelection_ = true;
    items_.reset();
}

QTreeWidget* TListView::TreeWidget() const { return static_cast<QTreeWidget*>(Handle()); }

// Returns null for a null row.
TListItem* TListView::FromWidgetItem(const QTreeWidgetItem* item)
{
    return item ? static_cast<TListItem*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

void TListView::SetColumns(TListColumns* c)
{
    if (c && c != columns_.get())
        columns_->Assign(*c);
}

void TListView::SetItems(TListItems* items)
{
    if (items && items != items_.get())
        items_->Assign(*items);
}

// Builds at least one tree column, with an empty label when no columns are defined, so captions
// still show. Widths come from the stored width_, not the live width.
void TListView::ColumnsChanged()
{
    QTreeWidget* t = TreeWidget();
    int n = columns_->Count();
    t->setColumnCount(std::max(n, 1));
    QStringList labels;
    for (int i = 0; i < n; ++i)
        labels << QString::fromStdString(columns_->Items(i)->Caption());
    if (n == 0)
        labels << QString();
    t->setHeaderLabels(labels);
    std::vector<int> alignments;
    for (int i = 0; i < n; ++i) {
        TListColumn* c = columns_->Items(i);
        t->setColumnWidth(i, c->width_);
        // taRightJustify maps to right, taCenter to centre, and any other value to left.
        Qt::Alignment a = c->Alignment() == TAlignment::taRightJustify ? Qt::AlignRight
            : c->Alignment() == TAlignment::taCenter                   ? Qt::AlignHCenter
                                                                       : Qt::AlignLeft;
        const int alignment = (a | Qt::AlignVCenter).toInt(); // see TListItem::Checked
        t->headerItem()->setData(i, Qt::TextAlignmentRole, alignment);
        alignments.push_back(alignment);
    }
    // The rows take the columns' alignments when these change, and new rows when added: a
    // change of widths or captions leaves the rows alone.
    if (alignments != alignments_) {
        alignments_ = std::move(alignments);
        for (const auto& item : items_->items_)
            ApplyAlignments(item.get());
    }
    ApplyViewStyle();
}

// Only the first alignments_.size() columns are set; further cells keep the widget default.
void TListView::ApplyAlignments(TListItem* item) const
{
    for (size_t i = 0; i < alignments_.size(); ++i)
        item->item_->setData(static_cast<int>(i), Qt::TextAlignmentRole, alignments_[i]);
}

// Every style but vsReport looks the same: no header, only column 0, stretched to the full width.
// The header shows in vsReport only when ShowColumnHeaders is on.
void TListView::ApplyViewStyle()
{
    QTreeWidget* t = TreeWidget();
    bool report = viewStyle_ == TViewStyle::vsReport;
    t->setHeaderHidden(!report || !showColumnHeaders_);
    for (int i = 1; i < t->columnCount(); ++i)
        t->setColumnHidden(i, !report);
    if (!report && t->columnCount() > 0)
        t->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    else if (t->columnCount() > 0)
        t->header()->setSectionResizeMode(0, QHeaderView::Interactive);
}

// Entering vsReport runs ColumnsChanged again, so stored widths and alignments are applied to the
// columns that were hidden.
void TListView::SetViewStyle(TViewStyle v)
{
    viewStyle_ = v;
    ApplyViewStyle();
    if (v == TViewStyle::vsReport)
        ColumnsChanged();
}

// ExtendedSelection gives shift and control clicks; SingleSelection keeps at most one row
// selected.
void TListView::SetMultiSelect(bool v)
{
    multiSelect_ = v;
    TreeWidget()->setSelectionMode(
        v ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Editing starts with the edit key or a click on a selected row. Existing items are given new
// flags here because the editable flag is set per row.
void TListView::SetReadOnly(bool v)
{
    readOnly_ = v;
    TreeWidget()->setEditTriggers(v
            ? QAbstractItemView::NoEditTriggers
            : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    for (const auto& item : items_->items_)
        ItemAdded(item.get());
}

void TListView::SetHideSelection(bool v)
{
    hideSelection_ = v;
    ApplyColor();
}

void TListView::SetShowColumnHeaders(bool v)
{
    showColumnHeaders_ = v;
    ApplyViewStyle();
}

void TListView::SetGridLines(bool v)
{
    gridLines_ = v;
    ApplyStyleSheet();
}

void TListView::ApplyStyleSheet()
{
    // The focus frame: the style marks only the current row, so an empty list or one without a
    // current row would take the focus invisibly.
    QString sheet = "QTreeView:focus { border: 1px solid palette(highlight); }";
    // Grid lines are cell borders drawn by the style sheet; the focus frame rule stays either way.
    if (gridLines_)
        sheet += " QTreeView::item { border-right: 1px solid #c0c0c0;"
                 " border-bottom: 1px solid #c0c0c0; }";
    TreeWidget()->setStyleSheet(sheet);
}

void TListView::SetCheckboxes(bool v)
{
    checkboxes_ = v;
    for (const auto& item : items_->items_)
        ItemAdded(item.get());
}

// Only stText and stBoth reorder; stNone and stData leave the order as it is.
void TListView::SetSortType(TSortType v)
{
    sortType_ = v;
    SortIfNeeded();
}

// Registering for free notification lets Notification clear the pointer when the image list is
// destroyed; the old list is unregistered first.
void TListView::SetSmallImages(TImageList* v)
{
    if (smallImages_)
        smallImages_->RemoveFreeNotification(this);
    smallImages_ = v;
    if (v)
        v->FreeNotification(this);
}

void TListView::SetLargeImages(TImageList* v)
{
    if (largeImages_)
        largeImages_->RemoveFreeNotification(this);
    largeImages_ = v;
    if (v)
        v->FreeNotification(this);
}

void TListView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    if (component == smallImages_)
        smallImages_ = nullptr;
    if (component == largeImages_)
        largeImages_ = nullptr;
}

// Recomputes a row's flags from readOnly_ and checkboxes_. A check state is created only when none
// exists, so turning Checkboxes off and on keeps earlier checks.
void TListView::ItemAdded(TListItem* item)
{
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!readOnly_)
        f |= Qt::ItemIsEditable;
    if (checkboxes_) {
        f |= Qt::ItemIsUserCheckable;
        if (item->item_->data(0, Qt::CheckStateRole).isNull())
            item->item_->setCheckState(0, Qt::Unchecked);
    }
    item->item_->setFlags(f);
}

void TListView::RowAdded(TListItem* item)
{
    ItemAdded(item);
    ApplyAlignments(item);
}

// The first selected item in list order, which need not be the current row.
TListItem* TListView::Selected() const
{
    for (const auto& item : items_->items_)
        if (item->item_->isSelected())
            return item.get();
    return nullptr;
}

// Clears every selection first, so this always leaves one row selected or none.
void TListView::SetSelected(TListItem* item)
{
    QTreeWidget* t = TreeWidget();
    t->clearSelection();
    if (item) {
        item->item_->setSelected(true);
        t->setCurrentItem(item->item_, 0, QItemSelectionModel::NoUpdate);
    }
}

int TListView::SelCount() const
{
    int n = 0;
    for (const auto& item : items_->items_)
        if (item->item_->isSelected())
            ++n;
    return n;
}

TListItem* TListView::ItemFocused() const { return FromWidgetItem(TreeWidget()->currentItem()); }

void TListView::SetItemFocused(TListItem* item)
{
    TreeWidget()->setCurrentItem(item ? item->item_ : nullptr, 0, QItemSelectionModel::NoUpdate);
}

void TListView::ClearSelection() { TreeWidget()->clearSelection(); }

// Searches at most n rows. With n = 5, start = 3, inclusive false and wrap true, first = 4 and
// rows 4, 0, 1, 2, 3 are tried, so the start row comes last; without wrap only row 4 is tried.
// start = -1 with inclusive false searches every row from 0. Matching ignores case; partial
// accepts a caption that begins with the text.
TListItem* TListView::FindCaption(
    int start, const std::string& caption, bool partial, bool inclusive, bool wrap) const
{
    int n = items_->Count();
    if (n == 0)
        return nullptr;
    QString wanted = QString::fromStdString(caption);
    int first = inclusive ? start : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = first + k;
        if (i >= n) {
            if (!wrap)
                break;
            i -= n;
        }
        if (i < 0)
            continue;
        QString text = items_->Item(i)->item_->text(0);
        if (partial ? text.startsWith(wanted, Qt::CaseInsensitive)
                    : text.compare(wanted, Qt::CaseInsensitive) == 0)
            return items_->Item(i);
    }
    return nullptr;
}

// An open editor is a QLineEdit placed on the viewport that holds the focus.
bool TListView::IsEditing() const
{
    QWidget* focus = TreeWidget()->focusWidget();
    return focus && qobject_cast<QLineEdit*>(focus) && focus->parent() == TreeWidget()->viewport();
}

// Compares each row's selection with selectedCache_ and reports only the rows that changed. The
// cache is brought up to date even with events disabled, so later events do not report old
// changes. Deselections fire before selections, and reporting stops if a handler destroys the
// list.
void TListView::SelectionChangedByQt()
{
    if (quietSelection_)
        return;
    std::vector<TListItem*> off, on;
    for (const auto& item : items_->items_) {
        bool now = item->item_->isSelected();
        if (now != item->selectedCache_) {
            item->selectedCache_ = now;
            (now ? on : off).push_back(item.get());
        }
    }
    if (!EventsEnabled())
        return;
    for (auto* list : { &off, &on })
        for (TListItem* item : *list) {
            if (IsDestroying())
                return;
            OnChange(this, item, TItemChange::ctState);
            OnSelectItem(this, item, list == &on);
        }
}

// OnEditing may set allow to false to refuse the edit.
bool TListView::CanEdit(TListItem* item)
{
    if (readOnly_ || IsDestroying())
        return false;
    bool allow = true;
    if (EventsEnabled())
        OnEditing(this, item, allow);
    return allow;
}

// text is passed by reference, so an OnEdited handler can change the caption that gets stored.
void TListView::Edited(TListItem* item, std::string& text)
{
    if (EventsEnabled())
        OnEdited(this, item, text);
}

// A stable sort: items the comparer calls equal keep their order, and a negative result puts a
// first. The selection and current row are saved because taking the rows out of the tree clears
// them. Returns true in every case, including lists of fewer than two items.
bool TListView::CustomSort(const std::function<int(TListItem*, TListItem*)>& compare)
{
    auto& v = items_->items_;
    if (v.size() < 2)
        return true;
    std::vector<TListItem*> selected;
    for (const auto& item : v)
        if (item->item_->isSelected())
            selected.push_back(item.get());
    TListItem* current = ItemFocused();
    std::stable_sort(v.begin(), v.end(),
        [&](const std::unique_ptr<TListItem>& a, const std::unique_ptr<TListItem>& b) {
            return compare(a.get(), b.get()) < 0;
        });
    ++items_->version_;
    QTreeWidget* t = TreeWidget();
    bool quiet = quietSelection_;
    quietSelection_ = true;
    {
        // The widget's rows are replaced in one step each way: taken or put back one by one,
        // every row would shift all those after it.
        QSignalBlocker block(t);
        t->invisibleRootItem()->takeChildren();
        QList<QTreeWidgetItem*> rows;
        rows.reserve(static_cast<qsizetype>(v.size()));
        for (const auto& item : v)
            rows.append(item->item_);
        t->addTopLevelItems(rows);
        for (TListItem* item : selected)
            item->item_->setSelected(true);
        if (current)
            t->setCurrentItem(current->item_, 0, QItemSelectionModel::NoUpdate);
    }
    quietSelection_ = quiet;
    return true;
}

// With an OnCompare handler, the handler decides each pair (its data argument is 0, and result
// stays 0 if it sets nothing); otherwise captions are compared ignoring case.
bool TListView::AlphaSort()
{
    if (OnCompare)
        return CustomSort([this](TListItem* a, TListItem* b) {
            int result = 0;
            OnCompare(this, a, b, 0, result);
            return result;
        });
    return CustomSort(
        [](TListItem* a, TListItem* b) { return CompareNoCase(a->Caption(), b->Caption()); });
}

// items_ is checked because a caption change can reach here while items_ is not set. Sorting waits
// for the outermost EndUpdate.
void TListView::SortIfNeeded()
{
    if (items_ && items_->updateCount_ == 0
        && (sortType_ == TSortType::stText || sortType_ == TSortType::stBoth))
        AlphaSort();
}

// With HideSelection off, the inactive highlight copies the active one, so the selection looks the
// same without focus. With it on, the inactive highlight takes the background and font colours, so
// the selection disappears when the list loses focus.
void TListView::ApplyColor()
{
    QTreeWidget* t = TreeWidget();
    QPalette pal = t->palette();
    pal.setColor(QPalette::Base, ToQColor(Color()));
    if (!hideSelection_) {
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
            pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
            pal.color(QPalette::Active, QPalette::HighlightedText));
    } else {
        pal.setColor(QPalette::Inactive, QPalette::Highlight, ToQColor(Color()));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, ToQColor(Font()->Color()));
    }
    t->setPalette(pal);
}

} // namespace zrv
