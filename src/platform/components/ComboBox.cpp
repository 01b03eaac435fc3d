/*
 * TComboBox drives a Qt combo box subclass that reports its popup opening and closing as
 * OnDropDown and OnCloseUp. Its Items are a TStrings view over the widget's own item list, and
 * every change made from code runs with the widget's signals blocked. Switching between editable
 * and non-editable styles makes or drops the widget's line edit, so it waits in stylePending_
 * until loading ends, the control is placed, or the widget is asked for through ComboWidget. A
 * user's choice arrives through Qt's activated signal in SelectByUser, which calls Click and then
 * Select. Typing arrives through the line edit's textEdited hook, which applies CharCase and calls
 * Change.
 */
#include "platform/components/ComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace zrv {

const TEnumInfo& ComboBoxStyleEnum()
{
    // The names follow the order of the TComboBoxStyle enumerators.
    static const TEnumInfo info { "TComboBoxStyle",
        { "csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable" } };
    return info;
}

// The TComboBox constructor sets owner and its destructor clears it, so popup hooks that run after
// that reach no handler.
class ComboWidgetImpl : public QComboBox {
public:
    using QComboBox::QComboBox;
    TComboBox* owner = nullptr;
    void showPopup() override
    {
        // OnDropDown fires before the list shows; OnCloseUp below fires only after it has hidden.
        if (owner && owner->EventsEnabled())
            owner->OnDropDown(owner);
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (owner && owner->EventsEnabled())
            owner->OnCloseUp(owner);
    }
};

// The items of a combo box, kept in the Qt widget itself. Changing them never changes the
// selected index from "none" to the first item, as Qt would on its own.
class TComboBoxStrings : public TStrings {
public:
    explicit TComboBoxStrings(TComboBox* combo)
        : combo_(combo)
    {
    }
    int Count() const override { return W()->count(); }
    std::string Get(int index) const override
    {
        // An index out of range yields an empty string instead of being passed on to Qt.
        if (index < 0 || index >= Count())
            return {};
        return W()->itemText(index).toStdString();
    }
    void Put(int index, const std::string& s) override
    {
        if (index < 0 || index >= Count())
            return;
        QSignalBlocker block(W());
        W()->setItemText(index, QString::fromStdString(s));
    }
    TObject* GetObject(int index) const override
    {
        if (index < 0 || index >= Count())
            return nullptr;
        // Objects are kept as bare pointers in the item data; removing an item never deletes its
        // object.
        return static_cast<TObject*>(W()->itemData(index).value<void*>());
    }
    void PutObject(int index, TObject* object) override
    {
        if (index >= 0 && index < Count())
            W()->setItemData(index, QVariant::fromValue(static_cast<void*>(object)));
    }
    // When Sorted, a linear scan finds the first item that compares greater, ignoring case, so an
    // equal text goes after its equals. For example, adding "banana" to "apple", "Cherry" scans
    // past "apple", stops at "Cherry", and inserts at 1.
    int Add(const std::string& s) override
    {
        if (!combo_->Sorted())
            return TStrings::Add(s);
        int index = 0;
        while (index < Count() && CompareText(Get(index), s) <= 0)
            ++index;
        Insert(index, s);
        return index;
    }
    // The index is clamped to 0..Count. Qt makes the first item inserted into an empty box
    // current, so a box that had no selection is put back to -1, and an editable box gets its
    // typed text back.
    void Insert(int index, const std::string& s) override
    {
        QComboBox* w = W();
        QString keep = w->currentText();
        int before = w->currentIndex();
        QSignalBlocker block(w);
        w->insertItem(std::clamp(index, 0, Count()), QString::fromStdString(s));
        if (before < 0) {
            w->setCurrentIndex(-1);
            if (combo_->Editable())
                w->setEditText(keep);
        }
    }
    void Delete(int index) override
    {
        if (index < 0 || index >= Count())
            return;
        QSignalBlocker block(W());
        W()->removeItem(index);
    }
    void Clear() override
    {
        QComboBox* w = W();
        QString keep = w->currentText();
        QSignalBlocker block(w);
        // clear() also empties the edit text, so an editable box gets its text back afterwards.
        w->clear();
        if (combo_->Editable())
            w->setEditText(keep);
    }

    // Add and SortItems both compare with this, so items added one by one and a full sort agree on
    // the order.
    static int CompareText(const std::string& a, const std::string& b)
    {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
    }

private:
    // While the style waits, the widget has no line edit and so no edit text to keep.
    QComboBox* W() const { return combo_->Widget(); }
    TComboBox* combo_;
};

const TClassInfo& TComboBox::StaticClassInfo()
{
    // Registers the published properties and events on top of those of TWinControl.
    static const TClassInfo& info = TClassInfo::Define<TComboBox>(
        "TComboBox", TWinControl::StaticClassInfo(), [](TClassBuilder<TComboBox>& c) {
            c.Enum("Style", ComboBoxStyleEnum(), &TComboBox::Style, &TComboBox::SetStyle);
            c.Object<TStrings>("Items", &TComboBox::Items, &TComboBox::SetItems);
            c.Int("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex);
            c.Text("Text", &TComboBox::Text, &TComboBox::SetText);
            c.Bool("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted);
            c.Int("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount);
            c.Int("MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength);
            c.Enum("CharCase", EditCharCaseEnum(), &TComboBox::CharCase, &TComboBox::SetCharCase);
            c.Int("ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight);
            c.Text("ImeName", &TComboBox::ImeName, &TComboBox::SetImeName);
            c.Enum("ImeMode", ImeModeEnum(), &TComboBox::ImeMode, &TComboBox::SetImeMode);
            c.Event("OnChange", &TComboBox::OnChange);
            c.Event("OnSelect", &TComboBox::OnSelect);
            c.Event("OnDropDown", &TComboBox::OnDropDown);
            c.Event("OnCloseUp", &TComboBox::OnCloseUp);
        });
    return info;
}

TComboBox::TComboBox(TComponent* owner)
    : TWinControl(owner, NewHandle<ComboWidgetImpl>())
    , items_(std::make_unique<TComboBoxStrings>(this))
{
    auto* w = static_cast<ComboWidgetImpl*>(Handle());
    w->owner = this;
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
    SetColor(clWindow);
    SetClickOnMouseUp(false);
    // NoInsert keeps Enter in the edit field from adding the typed text as a new item.
    w->setInsertPolicy(QComboBox::NoInsert);
    w->setMaxVisibleItems(8);
    // activated comes only from user choices; code changes go through SetItemIndex, which blocks
    // signals.
    QObject::connect(w, &QComboBox::activated, w, [this](int index) {
        if (IsDestroying())
            return;
        SelectByUser(index);
    });
}

TComboBox::~TComboBox()
{
    // The control is marked as destroying before the widget's link back is cut, so handlers that
    // still run see IsDestroying.
    Destroying();
    static_cast<ComboWidgetImpl*>(Handle())->owner = nullptr;
}

QComboBox* TComboBox::Widget() const { return static_cast<QComboBox*>(Handle()); }

QComboBox* TComboBox::ComboWidget() const
{
    // A pending style is applied on first use outside loading; const_cast lets this getter do it.
    if (stylePending_ && !Loading())
        const_cast<TComboBox*>(this)->ApplyStyle();
    return Widget();
}

bool TComboBox::SetParent(TWinControl* parent)
{
    const bool placed = TWinControl::SetParent(parent);
    // Placing the control outside loading is one of the points at which a waiting style is
    // applied.
    if (stylePending_ && !Loading())
        ApplyStyle();
    return placed;
}

void TComboBox::Loaded()
{
    TWinControl::Loaded();
    if (stylePending_)
        ApplyStyle();
}

bool TComboBox::Editable() const
{
    return style_ == TComboBoxStyle::csDropDown || style_ == TComboBoxStyle::csSimple;
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    style_ = style;
    stylePending_ = true;
    // During loading the new style waits for Loaded, because the stored style is read after the
    // widget was made in the default one.
    if (!Loading())
        ApplyStyle();
}

void TComboBox::ApplyStyle()
{
    stylePending_ = false;
    QComboBox* w = Widget();
    // The index and text are saved before the switch because setEditable can disturb both, and
    // both are put back below.
    int index = w->currentIndex();
    QString text = w->currentText();
    QSignalBlocker block(w);
    bool editable = Editable();
    // The line edit is made or dropped only when the editable state actually changes.
    if (w->isEditable() != editable) {
        w->setEditable(editable);
        if (editable) {
            QLineEdit* e = w->lineEdit();
            RegisterInnerWidget(e);
            // A MaxLength of 0 gives the line edit the limit 32767.
            e->setMaxLength(maxLength_ == 0 ? 32767 : maxLength_);
            // textEdited fires for typing but not for setText, so re-casing the text here does not
            // re-enter this handler.
            QObject::connect(e, &QLineEdit::textEdited, e, [this](const QString& t) {
                if (IsDestroying())
                    return;
                if (charCase_ != TEditCharCase::ecNormal) {
                    QString cased
                        = charCase_ == TEditCharCase::ecUpperCase ? t.toUpper() : t.toLower();
                    if (cased != t) {
                        QLineEdit* le = ComboWidget()->lineEdit();
                        // The cursor position is saved because setText moves the cursor to the
                        // end.
                        int pos = le->cursorPosition();
                        le->setText(cased);
                        le->setCursorPosition(pos);
                    }
                }
                Change();
            });
        }
    }
    w->setCurrentIndex(index);
    // An editable box with no selection gets its free text back, since no current item restores
    // it.
    if (editable && index < 0)
        w->setEditText(text);
}

void TComboBox::SetItems(TStrings* items)
{
    // A null list and the box's own list are ignored; any other list is copied into the items.
    if (items && items != items_.get())
        items_->Assign(*items);
}

int TComboBox::ItemIndex() const { return ComboWidget()->currentIndex(); }

void TComboBox::SetItemIndex(int index)
{
    QComboBox* w = ComboWidget();
    // Any index outside -1..count-1 becomes -1, and an editable box then has its edit text cleared
    // so no stale text stays.
    if (index < -1 || index >= w->count())
        index = -1;
    QSignalBlocker block(w);
    w->setCurrentIndex(index);
    if (index < 0 && Editable())
        w->setEditText(QString());
}

std::string TComboBox::GetText() const { return ComboWidget()->currentText().toStdString(); }

void TComboBox::SetText(const std::string& text)
{
    // The style is applied even while loading because the result depends on whether the box is
    // editable, and ComboWidget would defer it.
    if (stylePending_)
        ApplyStyle();
    QComboBox* w = ComboWidget();
    QString t = QString::fromStdString(text);
    QSignalBlocker block(w);
    if (Editable()) {
        // MatchFixedString ignores case, so the exact-text check picks an item only on a true
        // match. With item "Red" and text "red", nothing is selected and the edit shows "red". A
        // non-editable box would select "Red", or -1 when nothing matches.
        int i = w->findText(t, Qt::MatchFixedString);
        if (i >= 0 && w->itemText(i) == t)
            w->setCurrentIndex(i);
        w->setEditText(t);
    } else {
        w->setCurrentIndex(w->findText(t, Qt::MatchFixedString));
    }
}

void TComboBox::SetSorted(bool v)
{
    // Turning Sorted off leaves the current order as it is.
    sorted_ = v;
    if (v)
        SortItems();
}

void TComboBox::SortItems()
{
    std::vector<std::string> lines = items_->ToVector();
    std::string selected = ItemIndex() >= 0 ? items_->Get(ItemIndex()) : std::string();
    // The stable sort keeps items that differ only in case in their previous relative order.
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return TComboBoxStrings::CompareText(a, b) < 0;
    });
    bool hadSelection = ItemIndex() >= 0;
    bool keep = sorted_;
    // Sorted is switched off while the sorted lines are put back, so the sorted insertion path in
    // Add is not taken for them.
    sorted_ = false;
    items_->SetStrings(lines);
    sorted_ = keep;
    if (hadSelection)
        SetItemIndex(items_->IndexOf(selected));
}

int TComboBox::DropDownCount() const { return ComboWidget()->maxVisibleItems(); }
// The visible count is at least 1.
void TComboBox::SetDropDownCount(int v) { ComboWidget()->setMaxVisibleItems(std::max(v, 1)); }

void TComboBox::SetMaxLength(int v)
{
    // Negative values become 0. Without a line edit the limit is applied later, when ApplyStyle
    // creates one.
    maxLength_ = std::max(v, 0);
    if (QLineEdit* e = ComboWidget()->lineEdit())
        e->setMaxLength(maxLength_ == 0 ? 32767 : maxLength_);
}

bool TComboBox::DroppedDown() const
{
    QAbstractItemView* v = ComboWidget()->view();
    return v && v->isVisible();
}

void TComboBox::SetDroppedDown(bool v)
{
    // These go through ComboWidgetImpl, so OnDropDown and OnCloseUp fire as for the user.
    if (v)
        ComboWidget()->showPopup();
    else
        ComboWidget()->hidePopup();
}

void TComboBox::Clear()
{
    items_->Clear();
    SetItemIndex(-1);
}

void TComboBox::SelectByUser(int index)
{
    QComboBox* w = ComboWidget();
    // Out-of-range choices are ignored; the index itself is set with signals blocked.
    if (index < 0 || index >= w->count())
        return;
    {
        QSignalBlocker block(w);
        w->setCurrentIndex(index);
    }
    Click();
    // A Click handler may destroy the control, so Select is skipped in that case.
    if (IsDestroying())
        return;
    Select();
}

void TComboBox::Change()
{
    if (EventsEnabled())
        OnChange(this);
}

void TComboBox::Select()
{
    if (!EventsEnabled())
        return;
    // OnChange stands in for OnSelect only when OnSelect is not assigned.
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TComboBox::ApplyColor()
{
    QPalette pal = Widget()->palette();
    // Base colours the edit field and list, and Button colours the face of a non-editable box.
    pal.setColor(QPalette::Base, ToQColor(Color()));
    pal.setColor(QPalette::Button, ToQColor(Color()));
    Widget()->setPalette(pal);
}

} // namespace zrv
