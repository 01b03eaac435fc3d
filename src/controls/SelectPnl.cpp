/*
 * Implements a group-box panel that collects a condition in one of two ways: as a begin/end range
 * in two masked edits, or as a multi-row list in a report list view. In the user-choice style, a
 * check box switches between the two. The constructor builds every sub-control once, and later
 * style, orientation and size changes only show, hide and reposition them through LayoutFor. Rows
 * enter the list through AddListRows, which pads, sorts, drops duplicate neighbours and sizes
 * columns, then keeps a snapshot (kept_) so a single later row can be placed without redoing the
 * whole list. The panel's whole value is written and read as its SaveValue text, which is also
 * registered as its scheme value property; syncing_ and quiet_ keep the panel's own changes from
 * echoing back as events.
 */
#include "controls/SelectPnl.h"

#include "controls/ValueProperty.h"
#include "lang/CodeConverter.h"

#include "lib/StrFields.h"
#include "platform/CodePage.h"
#include "platform/components/ComponentRef.h"
#include "platform/components/Form.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace zrv {

// ---------------------------------------------------------------------------------------------
// Sub-control classes

const TClassInfo& TVixMaskEdit::StaticClassInfo()
{
    // Defined on the first call; the class publishes nothing beyond what the mask edit already
    // has.
    static const TClassInfo& info
        = TClassInfo::Define<TVixMaskEdit>("TVixMaskEdit", TMaskEdit::StaticClassInfo());
    return info;
}

TVixMaskEdit::TVixMaskEdit(TComponent* owner)
    : TMaskEdit(owner)
{
}

// While noChange_ is set, text changes raise no change notification; SetEditMask sets it around
// its text swaps.
void TVixMaskEdit::Change()
{
    if (!noChange_)
        TMaskEdit::Change();
}

const TClassInfo& TVixListView::StaticClassInfo()
{
    // ColumnsAutoSize is published here so that the panel's property of the same name can forward
    // to it.
    static const TClassInfo& info = TClassInfo::Define<TVixListView>(
        "TVixListView", TListView::StaticClassInfo(), [](TClassBuilder<TVixListView>& c) {
            c.Bool("ColumnsAutoSize", &TVixListView::ColumnsAutoSize,
                &TVixListView::SetColumnsAutoSize);
        });
    return info;
}

TVixListView::TVixListView(TComponent* owner)
    : TListView(owner)
{
}

bool TVixListView::HandleWidgetEvent(QObject* receiver, QEvent* event)
{
    // A left press or double click on an unfocused list first asks for the focus. Taking the focus
    // may run the exit handling of the control that loses it, and that handling can free this
    // list; the reference detects this.
    if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !Focused()) {
        TComponentRef<TVixListView> self(this); // leaving the old control may free the list
        if (CanFocus())
            SetFocus();
        if (!self || IsDestroying() || !Focused())
            return true; // the focus stayed elsewhere: the click is not for the list
    }
    return TListView::HandleWidgetEvent(receiver, event);
}

const TClassInfo& TVixCheckBox::StaticClassInfo()
{
    static const TClassInfo& info
        = TClassInfo::Define<TVixCheckBox>("TVixCheckBox", TBitCheckBox::StaticClassInfo());
    return info;
}

TVixCheckBox::TVixCheckBox(TComponent* owner)
    : TBitCheckBox(owner)
{
}

void TVixCheckBox::StateChanged()
{
    // Only a check box owned by a panel reports. syncing_ marks the panel's own SetChecked calls,
    // so only other changes of state reach ChoiceToggled.
    if (auto* panel = dynamic_cast<TSelectPanel*>(Owner()); panel && !panel->syncing_)
        panel->ChoiceToggled();
}

// ---------------------------------------------------------------------------------------------
// TSelectPanel

namespace {

    // A panel keeps its whole value in a scheme as its spSaveValue text, whatever property the
    // scheme entry names ("sp01.style"). As a date field, an sp_Range panel stands for the
    // date-rule step's range, and its saved range holds two yyyymmdd dates.
    TValueProperty PanelValueProperty()
    {
        // Every panel's value property is its SaveValue text, used always. kParseSaveValueError is
        // given as the reason when a stored text cannot be read back.
        TValueProperty p;
        p.Name = "SaveValue";
        p.Use = TValueUse::Always;
        p.Refusal = kParseSaveValueError;
        // Only sp_Range panels take their value from the date rule, and ruleText is called only
        // for them. Any other style returns nullopt.
        p.FromDateRule
            = [](TObject* control,
                  const std::function<std::string()>& ruleText) -> std::optional<std::string> {
            auto* panel = static_cast<TSelectPanel*>(control);
            if (panel->Style() != TSelectStyle::sp_Range)
                return std::nullopt;
            const std::string rule = ruleText();
            return panel->SaveValue(&rule);
        };
        // Rewrites the dates inside a copy of a saved value through showDate. Gives nullopt when
        // ShowSavedRangeDates returns false.
        p.ShowDates = [](const std::string& value,
                          const std::function<std::string(const std::string&)>& showDate)
            -> std::optional<std::string> {
            std::string shown = value;
            if (!ShowSavedRangeDates(shown, showDate))
                return std::nullopt;
            return shown;
        };
        return p;
    }

} // namespace

const TClassInfo& TSelectPanel::StaticClassInfo()
{
    // SaveValue has no field of its own; it is read and written through SaveValue() and
    // SetSaveValue() wrapped in lambdas.
    static const TClassInfo& info = TClassInfo::Define<TSelectPanel>(
        "TSelectPanel", TGroupBox::StaticClassInfo(), [](TClassBuilder<TSelectPanel>& c) {
            using P = TSelectPanel;
            c.Enum("Style", SelectStyleEnum(), &P::Style, &P::SetStyle);
            c.Bool("UserChoice", &P::UserChoice, &P::SetUserChoice);
            c.Text("HintWord", &P::HintWord, &P::SetHintWord);
            c.Object<TStrings>("BeginWords", &P::BeginWords, &P::SetBeginWords);
            c.Object<TStrings>("FinalWords", &P::FinalWords, &P::SetFinalWords);
            c.Enum("ValueType", ValueTypeEnum(), &P::ValueType, &P::SetValueType);
            c.Enum("DateType", DateTypeEnum(), &P::DateType, &P::SetDateType);
            c.Text("DateSign", &P::DateSign, &P::SetDateSign);
            c.Bool("AutoChangeDateSite", &P::AutoChangeDateSite, &P::SetAutoChangeDateSite);
            c.Bool("UseDiscard", &P::UseDiscard, &P::SetUseDiscard);
            c.Text("Discard", &P::Discard, &P::SetDiscard);
            c.Text("EditMask", &P::EditMask, &P::SetEditMask);
            c.Bool("CanOpenWin", &P::CanOpenWin, &P::SetCanOpenWin);
            c.Int("GlyphIndex", &P::GlyphIndex, &P::SetGlyphIndex);
            c.Object<TStrings>("ChildHints", &P::ChildHints, &P::SetChildHints);
            c.Enum(
                "CheckDuplicate", CheckDuplicateEnum(), &P::CheckDuplicate, &P::SetCheckDuplicate);
            c.Bool("SortListBox", &P::SortListBox, &P::SetSortListBox);
            c.Object<TListColumns>("Columns", &P::Columns, &P::SetColumns);
            c.Object<TStrings>("ColumnCaptions", &P::ColumnCaptions, &P::SetColumnCaptions);
            c.Bool("ColumnsAutoSize", &P::ColumnsAutoSize, &P::SetColumnsAutoSize);
            c.Bool("ShowColumnHeader", &P::ShowColumnHeader, &P::SetShowColumnHeader);
            c.Bool("HideSelection", &P::HideSelection, &P::SetHideSelection);
            c.Object<TListItems>("Items", &P::Items, &P::SetItems);
            c.Bool("UseVertical", &P::UseVertical, &P::SetUseVertical);
            c.Int("OtherWidth", &P::OtherWidth, &P::SetOtherWidth);
            c.Int("OtherHeight", &P::OtherHeight, &P::SetOtherHeight);
            c.Text(
                "SaveValue", [](P* p) { return p->SaveValue(); },
                [](P* p, const std::string& text) { return p->SetSaveValue(text); });
            c.Event("OnStyleChanging", &P::OnStyleChanging);
            c.Event("OnStyleChange", &P::OnStyleChange);
            c.Event("OnTypeClick", &P::OnTypeClick);
            c.Event("OnOpenWinClick", &P::OnOpenWinClick);
            c.Event("OnDeleteClick", &P::OnDeleteClick);
            c.Event("OnClearClick", &P::OnClearClick);
            c.Event("OnItemSelect", &P::OnItemSelect);
            c.Event("OnItemChange", &P::OnItemChange);
            c.Event("OnItemChanging", &P::OnItemChanging);
        });
    // The static initialisation makes the value property registration run once, on the first call,
    // after info is defined.
    static const bool valueProperty = (RegisterValueProperty(info, PanelValueProperty()), true);
    (void)valueProperty;
    return info;
}

TSelectPanel::TSelectPanel(TComponent* owner)
    : TGroupBox(owner)
    , beginWordsList_(std::make_unique<TStringList>())
    , finalWordsList_(std::make_unique<TStringList>())
    , childHints_(std::make_unique<TStringList>())
    , columnCaptions_(std::make_unique<TStringList>())
{
    // The sub-controls come first because every setter used below reaches into them.
    CreateSubControls();
    beginWordsList_->SetStrings({ beginWords_[0], beginWords_[1] });
    finalWordsList_->SetStrings({ finalWords_[0], finalWords_[1] });
    childHints_->SetStrings({ "用户自定输入方式", "区间选择-起始信息", "区间选择-起始信息开窗",
        "区间选择-截止信息", "区间选择-截止信息开窗", "多选-己选择的信息", "多选-信息开窗",
        "多选-删除一笔信息", "多选-删除己选信息" });
    // The OnChange handlers are hooked only after the lists are filled, so the initial SetStrings
    // calls run neither WordsChanged nor ApplyHints. The hints are then applied once by hand.
    beginWordsList_->OnChange = TNotifyEvent([this](TObject*) { WordsChanged(true); });
    finalWordsList_->OnChange = TNotifyEvent([this](TObject*) { WordsChanged(false); });
    childHints_->OnChange = TNotifyEvent([this](TObject*) { ApplyHints(); });
    columnCaptions_->OnChange = TNotifyEvent([this](TObject*) { ColumnCaptionsChanged(); });
    ApplyHints();
    // Until here LayoutFor returns at once. The default 353x45 size and the explicit Layout place
    // the parts for the first time.
    building_ = false;
    SetBounds(Left(), Top(), 353, 45);
    Layout();
}

TSelectPanel::~TSelectPanel()
{
    // The panel is marked as destroying first, so layout and focus code reached from here does
    // nothing. The string lists are members that are destroyed after this body, so their handlers
    // are unhooked to stop them calling back into a panel being torn down.
    Destroying();
    beginWordsList_->OnChange = nullptr;
    finalWordsList_->OnChange = nullptr;
    childHints_->OnChange = nullptr;
    columnCaptions_->OnChange = nullptr;
}

void TSelectPanel::CreateSubControls()
{
    // Each part's widget is made in the part it goes to.
    auto in = [](TWinControl* parent) { return TControl::CreationParent(parent->ClientWidget()); };
    // The value returned by in() is held in where until the constructor below has run, so the new
    // control is made while its parent's client widget is the creation parent.
    checkBox_ = [&] {
        auto where = in(this);
        return new TVixCheckBox(this);
    }();
    checkBox_->SetName("chkChoice");
    checkBox_->SetParent(this);
    // The check box starts hidden and checked. ShowPages shows it only for sp_UserChoice, where
    // checked means range mode.
    checkBox_->SetLeft(16);
    checkBox_->SetCaption(hintWord_);
    checkBox_->SetChecked(true);
    checkBox_->SetVisible(false);
    SizeCheckBox();

    // Both pages are children of the panel. LayoutFor gives them the same bounds, and ShowPages
    // keeps only one of them visible.
    auto page = [this, &in](const char* name) {
        auto where = in(this);
        auto* p = new TPanel(this);
        p->SetName(name);
        p->SetParent(this);
        p->SetBevelOuter(TBevelCut::bvNone);
        p->SetCaption(" ");
        return p;
    };
    auto label = [this, &in](TWinControl* parent, const char* name, const std::string& text) {
        auto where = in(parent);
        auto* l = new TLabel(this);
        l->SetName(name);
        l->SetParent(parent);
        l->SetAutoSize(false);
        l->SetLayout(TTextLayout::tlCenter);
        l->SetCaption(text);
        return l;
    };
    auto edit = [this, &in](TWinControl* parent, const char* name) {
        auto where = in(parent);
        auto* e = new TVixMaskEdit(this);
        e->SetName(name);
        e->SetParent(parent);
        e->SetHeight(24);
        return e;
    };
    // All three lookup buttons start as 23x23 flat buttons carrying glyphIndex_; SetGlyphIndex
    // changes all three together.
    auto lookupButton = [this, &in](TWinControl* parent, const char* name) {
        auto where = in(parent);
        auto* b = new TF2Button(this);
        b->SetName(name);
        b->SetParent(parent);
        b->SetFlat(true);
        b->SetBounds(0, 0, 23, 23);
        b->SetNumGlyphs(1);
        b->SetGlyphIndex(glyphIndex_);
        return b;
    };

    // The labels start with the horizontal words (entry 0); LayoutRange switches them to entry 1
    // for vertical layouts.
    rangePage_ = page("pnlRange");
    beginLabel_ = label(rangePage_, "lblBegin", beginWords_[0]);
    edBegin_ = edit(rangePage_, "edBegin");
    beginButton_ = lookupButton(rangePage_, "btnBegin");
    finalLabel_ = label(rangePage_, "lblFinal", finalWords_[0]);
    edFinal_ = edit(rangePage_, "edFinal");
    finalButton_ = lookupButton(rangePage_, "btnFinal");

    // The list page starts hidden, so a new panel shows the range page until ShowPages decides
    // otherwise.
    listPage_ = page("pnlList");
    listPage_->SetVisible(false);
    // A report view with several selectable whole rows, read-only and without column headers until
    // ShowColumnHeader turns them on.
    listBox_ = [&] {
        auto where = in(listPage_);
        return new TVixListView(this);
    }();
    listBox_->SetName("ListBox");
    listBox_->SetParent(listPage_);
    listBox_->SetViewStyle(TViewStyle::vsReport);
    listBox_->SetMultiSelect(true);
    listBox_->SetRowSelect(true);
    listBox_->SetReadOnly(true);
    listBox_->SetShowColumnHeaders(false);
    listBox_->SetHideSelection(false);
    listBox_->SetCursor(crHandPoint);
    listButton_ = lookupButton(listPage_, "btnList");
    auto toolButton = [this, &in](const char* name, int picture) {
        auto where = in(listPage_);
        auto* b = new TGSpeedButton(this);
        b->SetName(name);
        b->SetParent(listPage_);
        b->SetFlat(true);
        b->SetBounds(0, 0, 23, 23);
        b->SetGlyphIndex(picture);
        return b;
    };
    deleteButton_ = toolButton("btnDelete", 47);
    clearButton_ = toolButton("btnClear", 4);

    // What the sub-controls do.
    beginButton_->OnClick = TNotifyEvent([this](TObject*) { LookupClick(edBegin_); });
    finalButton_->OnClick = TNotifyEvent([this](TObject*) { LookupClick(edFinal_); });
    listButton_->OnClick = TNotifyEvent([this](TObject*) { LookupClick(listBox_); });
    deleteButton_->OnClick = TNotifyEvent([this](TObject*) { DeleteClick(); });
    clearButton_->OnClick = TNotifyEvent([this](TObject*) { ClearClick(); });
    // A click on a column header sorts by that column; clicking the same column again reverses the
    // direction (SortByColumn).
    listBox_->OnColumnClick = TLVColumnClickEvent([this](TObject*, TListColumn* column) {
        if (column)
            SortByColumn(column->Index());
    });
    // Rows that go make the kept column widths stale.
    listBox_->OnDeletion = TLVDeletedEvent([this](TObject*, TListItem*) { columnBytesRows_ = -1; });
    // Item events reach the panel's handlers only while events are enabled and the change is not
    // one the panel makes quietly (ClearListRows).
    listBox_->OnSelectItem = TLVSelectItemEvent([this](TObject*, TListItem* item, bool selected) {
        if (EventsEnabled() && !quiet_ && item)
            OnItemSelect(this, item, item->Index(), selected);
    });
    listBox_->OnChange
        = TLVChangeEvent([this](TObject* sender, TListItem* item, TItemChange change) {
              if (EventsEnabled() && !quiet_)
                  OnItemChange(sender, item, change);
          });
    listBox_->OnChanging = TLVChangingEvent(
        [this](TObject* sender, TListItem* item, TItemChange change, bool& allow) {
            if (EventsEnabled() && !quiet_)
                OnItemChanging(sender, item, change, allow);
        });

    // Events of the edits and the list reach the panel's handlers with themselves as Sender;
    // those of the other parts with the panel as Sender.
    ForwardEvents(edBegin_, true);
    ForwardEvents(edFinal_, true);
    ForwardEvents(listBox_, true);
    ForwardEvents(checkBox_, false);
    ForwardEvents(rangePage_, false);
    ForwardEvents(listPage_, false);
    ForwardEvents(beginLabel_, false);
    ForwardEvents(finalLabel_, false);
}

void TSelectPanel::ForwardEvents(TControl* sub, bool subIsSender)
{
    // The sender is chosen per event from the captured flag: the sub-control itself, or the panel
    // standing in for it.
    auto sender = [this, sub, subIsSender]() -> TObject* {
        return subIsSender ? static_cast<TObject*>(sub) : static_cast<TObject*>(this);
    };
    sub->OnClick = TNotifyEvent([this, sender](TObject*) {
        if (EventsEnabled())
            OnClick(sender());
    });
    sub->OnDblClick = TNotifyEvent([this, sender](TObject*) {
        if (EventsEnabled())
            OnDblClick(sender());
    });
    sub->OnMouseDown = TMouseEvent(
        [this, sub, subIsSender, sender](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            if (!EventsEnabled())
                return;
            // For panel-sender parts, coordinates are moved into the panel's space with ToPanel,
            // so a handler sees the same point whichever part was clicked.
            TPoint p = subIsSender ? TPoint { x, y } : ToPanel(sub, x, y);
            OnMouseDown(sender(), b, s, p.X, p.Y);
        });
    sub->OnMouseUp = TMouseEvent(
        [this, sub, subIsSender, sender](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            if (!EventsEnabled())
                return;
            TPoint p = subIsSender ? TPoint { x, y } : ToPanel(sub, x, y);
            OnMouseUp(sender(), b, s, p.X, p.Y);
        });
    sub->OnMouseMove
        = TMouseMoveEvent([this, sub, subIsSender, sender](TObject*, TShiftState s, int x, int y) {
              if (!EventsEnabled())
                  return;
              TPoint p = subIsSender ? TPoint { x, y } : ToPanel(sub, x, y);
              OnMouseMove(sender(), s, p.X, p.Y);
          });
    // Keys are forwarded only from the edits, the list and the check box. The pages are window
    // controls too but are left out. The key is passed by reference, so a handler may change or
    // clear it.
    if (auto* w = dynamic_cast<TWinControl*>(sub); w && (subIsSender || w == checkBox_)) {
        // Keys come unchanged, with the sub-control as Sender.
        w->OnKeyDown = TKeyEvent([this](TObject* s, uint16_t& key, TShiftState shift) {
            if (EventsEnabled())
                OnKeyDown(s, key, shift);
        });
        w->OnKeyUp = TKeyEvent([this](TObject* s, uint16_t& key, TShiftState shift) {
            if (EventsEnabled())
                OnKeyUp(s, key, shift);
        });
        w->OnKeyPress = TKeyPressEvent([this](TObject* s, TKeyChar& key) {
            if (EventsEnabled())
                OnKeyPress(s, key);
        });
    }
}

TPoint TSelectPanel::ToPanel(TControl* sub, int x, int y) const
{
    // Adds each offset up the parent chain and stops at the panel. For example, (5,5) in a label
    // at (2,10) on a page at (2,20) becomes (9,35).
    for (const TControl* c = sub; c && c != this; c = c->Parent()) {
        x += c->Left();
        y += c->Top();
    }
    return { x, y };
}

TControl* TSelectPanel::HintControl(int position) const
{
    // Positions follow the lines of ChildHints: line i becomes the hint of HintControl(i), and any
    // other position names no control.
    switch (position) {
    case 0:
        return checkBox_;
    case 1:
        return edBegin_;
    case 2:
        return beginButton_;
    case 3:
        return edFinal_;
    case 4:
        return finalButton_;
    case 5:
        return listBox_;
    case 6:
        return listButton_;
    case 7:
        return deleteButton_;
    case 8:
        return clearButton_;
    default:
        return nullptr;
    }
}

// --- style and choice ------------------------------------------------------------------------

bool TSelectPanel::IsRangeMode() const
{
    // The user-choice style is in range mode only while its check box is checked; sp_Range always
    // is.
    return style_ == TSelectStyle::sp_Range
        || (style_ == TSelectStyle::sp_UserChoice && checkBox_->Checked());
}

void TSelectPanel::SetStyle(TSelectStyle style)
{
    // OnStyleChanging may veto the change through accept or replace newStyle; the panel goes on
    // with whatever style the handler leaves.
    TSelectStyle newStyle = style;
    bool accept = true;
    if (EventsEnabled())
        OnStyleChanging(this, style_, newStyle, accept);
    // A handler may also have started destroying the panel, which ends the change.
    if (!accept || IsDestroying())
        return;
    const TSelectStyle old = style_;
    // layoutStyle_ leads style_ so that any layout run during the change, including the one from
    // the size exchange's resize, uses the new style. Meanwhile handlers, OnStyleChange among
    // them, still read the old style from style_.
    layoutStyle_ = newStyle;
    ShowPages(newStyle);
    // The horizontal range style keeps its own size. Entering or leaving sp_Range swaps the
    // current size with the stored one, but not while loading and not in vertical mode.
    if (newStyle != old && (newStyle == TSelectStyle::sp_Range || old == TSelectStyle::sp_Range)
        && !useVertical_ && !Loading())
        ExchangeOtherSize();
    LayoutFor(newStyle);
    if (EventsEnabled())
        OnStyleChange(this, old, newStyle);
    style_ = newStyle;
    layoutStyle_ = newStyle;
}

bool TSelectPanel::UserChoice() const { return checkBox_->Checked(); }

void TSelectPanel::SetUserChoice(bool v)
{
    if (Loading()) {
        // Descriptions may name UserChoice before Style; keep it for the style that follows.
        syncing_ = true;
        checkBox_->SetChecked(v);
        syncing_ = false;
        return;
    }
    // Outside loading, the choice counts only in sp_UserChoice; in any other style the call is
    // ignored.
    if (style_ != TSelectStyle::sp_UserChoice)
        return;
    syncing_ = true;
    checkBox_->SetChecked(v);
    syncing_ = false;
    // ChoiceToggled is run once by hand, since syncing_ silenced the check box's own notice.
    ChoiceToggled();
}

void TSelectPanel::ChoiceToggled()
{
    if (IsDestroying() || style_ != TSelectStyle::sp_UserChoice)
        return;
    // Relays out, shows the page chosen by the new check state, then raises OnTypeClick.
    Layout();
    ShowPages(style_);
    if (EventsEnabled())
        OnTypeClick(this);
}

void TSelectPanel::ShowPages(TSelectStyle style)
{
    // The same test as IsRangeMode, but for the given style, so SetStyle can show the pages of a
    // style it has not yet stored.
    bool range = style == TSelectStyle::sp_Range
        || (style == TSelectStyle::sp_UserChoice && checkBox_->Checked());
    checkBox_->SetVisible(style == TSelectStyle::sp_UserChoice);
    rangePage_->SetVisible(range);
    listPage_->SetVisible(!range);
}

void TSelectPanel::ExchangeOtherSize()
{
    // Swaps the current size with the stored other size, keeping the position. For example, 353x45
    // with a stored 200x80 becomes 200x80 and stores 353x45; a second swap restores both.
    int w = Width(), h = Height();
    int ow = otherWidth_, oh = otherHeight_;
    otherWidth_ = w;
    otherHeight_ = h;
    SetBounds(Left(), Top(), ow, oh);
}

void TSelectPanel::SetUseVertical(bool v)
{
    // Only sp_Range panels switch orientation. Each switch outside loading swaps sizes, because
    // the two orientations keep separate sizes.
    if (v == useVertical_ || style_ != TSelectStyle::sp_Range)
        return;
    useVertical_ = v;
    if (!Loading())
        ExchangeOtherSize();
    Layout();
}

// --- layout ----------------------------------------------------------------------------------

void TSelectPanel::Resize()
{
    TGroupBox::Resize();
    Layout();
}

void TSelectPanel::FontChanged()
{
    TGroupBox::FontChanged();
    // A new font changes the check box's text width and height, so the box is refitted before the
    // relayout.
    SizeCheckBox();
    Layout();
}

void TSelectPanel::Loaded()
{
    TGroupBox::Loaded();
    // Style may have been set during loading; the layout style and the visible pages are aligned
    // with the loaded style and check state here.
    layoutStyle_ = style_;
    ShowPages(style_);
    Layout();
}

void TSelectPanel::SizeCheckBox()
{
    QFontMetrics fm(checkBox_->Font()->ToQFont());
    int w = fm.horizontalAdvance(QString::fromStdString(hintWord_));
    // The box is sized to the hint word's width plus 24 pixels for the tick box, and to the font
    // height plus 2. Its left edge is fixed at 16.
    checkBox_->SetBounds(16, checkBox_->Top(), w + 24, fm.height() + 2);
}

void TSelectPanel::Layout() { LayoutFor(layoutStyle_); }

void TSelectPanel::LayoutFor(TSelectStyle style)
{
    if (building_ || IsDestroying())
        return;
    // Pages start 3 pixels under the caption, or under the check box in sp_UserChoice. They fill
    // the rest, less a 2-pixel border, and their sizes never go negative.
    const int t = CaptionHeight();
    int pageTop = t + 3;
    if (style == TSelectStyle::sp_UserChoice) {
        checkBox_->SetTop(t + 1);
        pageTop = checkBox_->Top() + QFontMetrics(checkBox_->Font()->ToQFont()).height() + 2;
    }
    const int pageWidth = std::max(Width() - 2 - 2, 0);
    const int pageHeight = std::max(Height() - 2 - pageTop, 0);
    rangePage_->SetBounds(2, pageTop, pageWidth, pageHeight);
    listPage_->SetBounds(2, pageTop, pageWidth, pageHeight);
    // Both pages are laid out even while hidden, so switching pages needs no new layout.
    LayoutRange(style, pageWidth, pageHeight);
    LayoutList(pageWidth, pageHeight);
}

void TSelectPanel::LayoutRange(TSelectStyle style, int pw, int ph)
{
    // sp_UserChoice is always laid out vertically; sp_Range only when useVertical_ is set.
    const bool vertical
        = style == TSelectStyle::sp_UserChoice || (style == TSelectStyle::sp_Range && useVertical_);
    // Each of BeginWords and FinalWords keeps two words: entry 1 is used in the vertical layout
    // and entry 0 in the horizontal one.
    const int entry = vertical ? 1 : 0;
    beginLabel_->SetCaption(beginWords_[entry]);
    finalLabel_->SetCaption(finalWords_[entry]);
    const int eh = edBegin_->Height();
    // bw is 0 when the lookup buttons are hidden, so no room is kept for them.
    const int bw = canOpenWin_ ? beginButton_->Width() : 0;
    const int w0 = beginLabel_->TextWidth();
    const int w1 = finalLabel_->TextWidth();
    if (!vertical) {
        // The single row is centred vertically in the page.
        const int top = (ph - eh) / 2;
        beginLabel_->SetBounds(2, top, w0, eh);
        const int editLeft = beginLabel_->Left() + w0 + 1;
        if (canOpenWin_) {
            // The two edits share what is left after the labels, the buttons and 8 pixels of gaps.
            // With pw 349, label widths 30 and buttons 23, ew is (349-2-30-23-30-23-8)/2 = 116.
            const int ew = (pw - beginLabel_->Left() - w0 - bw - w1 - bw - 8) / 2;
            edBegin_->SetBounds(editLeft, top, ew, eh);
            beginButton_->SetBounds(edBegin_->Left() + ew + 2, top, bw, beginButton_->Height());
            finalLabel_->SetBounds(beginButton_->Left() + bw + 2, top, w1, eh);
            edFinal_->SetBounds(finalLabel_->Left() + w1 + 2, top, ew, eh);
            finalButton_->SetBounds(edFinal_->Left() + ew + 2, top, bw, finalButton_->Height());
        } else {
            // Without buttons, only 4 pixels of gaps are taken out before the width is halved.
            const int ew = (pw - beginLabel_->Left() - w0 - w1 - 4) / 2;
            edBegin_->SetBounds(editLeft, top, ew, eh);
            finalLabel_->SetBounds(edBegin_->Left() + ew + 4, top, w1, eh);
            edFinal_->SetBounds(finalLabel_->Left() + w1 + 1, top, ew, eh);
        }
    } else {
        // g splits the height not taken by the two edits into three gaps. With ph 80 and eh 24, g
        // is 10, the begin row sits at 10 and the end row at 10+10+24 = 44.
        const int g = (ph - eh - eh) / 3;
        beginLabel_->SetBounds(2, g, w0, eh);
        const int editLeft = beginLabel_->Left() + w0 + 2;
        // Both edits start after the begin label's width, so the end edit lines up under the begin
        // edit whatever the end label's width.
        const int ew = canOpenWin_ ? pw - beginLabel_->Left() - w0 - bw - 4
                                   : pw - beginLabel_->Left() - w0 - 2;
        edBegin_->SetBounds(editLeft, g, ew, eh);
        const int endTop = g + edBegin_->Top() + eh;
        finalLabel_->SetBounds(2, endTop, w1, eh);
        edFinal_->SetBounds(editLeft, endTop, ew, eh);
        // Hidden buttons keep their old bounds.
        if (canOpenWin_) {
            beginButton_->SetBounds(editLeft + ew + 1, g, bw, beginButton_->Height());
            finalButton_->SetBounds(editLeft + ew + 1, endTop, bw, finalButton_->Height());
        }
    }
}

void TSelectPanel::LayoutList(int pw, int ph)
{
    const int bw = listButton_->Width();
    // The list keeps its left edge and takes the page's full height and its width up to a 3-pixel
    // gap before the button column.
    listBox_->SetBounds(listBox_->Left(), 0, pw - listBox_->Left() - bw - 3, ph);
    const int left = listBox_->Left() + listBox_->Width() + 2;
    // The lookup, delete and clear buttons are stacked from the top, 2 pixels right of the list.
    listButton_->SetBounds(left, listBox_->Top(), bw, listButton_->Height());
    deleteButton_->SetBounds(left, listButton_->Top() + listButton_->Height(),
        deleteButton_->Width(), deleteButton_->Height());
    clearButton_->SetBounds(left, deleteButton_->Top() + deleteButton_->Height(),
        clearButton_->Width(), clearButton_->Height());
}

// --- words, hints, buttons -------------------------------------------------------------------

void TSelectPanel::SetHintWord(const std::string& v)
{
    hintWord_ = v;
    // The new caption changes the check box's width, so it is refitted before the relayout.
    checkBox_->SetCaption(v);
    SizeCheckBox();
    Layout();
}

void TSelectPanel::SetBeginWords(TStrings* words)
{
    // Assign raises the word list's OnChange, which runs WordsChanged; assigning the list to
    // itself is skipped.
    if (words && words != beginWordsList_.get())
        beginWordsList_->Assign(*words);
}

void TSelectPanel::SetFinalWords(TStrings* words)
{
    if (words && words != finalWordsList_.get())
        finalWordsList_->Assign(*words);
}

void TSelectPanel::ConvertTexts(const TextConversion& convert)
{
    // Each list is set whole, so OnChange fires once per list; for the word lists this runs
    // WordsChanged.
    const auto convertLines = [&convert](TStrings& lines) {
        std::vector<std::string> converted;
        for (int i = 0; i < lines.Count(); ++i)
            converted.push_back(convert(lines.Get(i)));
        lines.SetStrings(converted);
    };
    convertLines(*beginWordsList_);
    convertLines(*finalWordsList_);
    SetHintWord(convert(hintWord_));
    // The columns and rows are converted where they are. The captions list only follows the
    // converted columns: assigning it would make the columns again, one per caption, and a
    // list whose columns were not made from it has no captions to give (none would be left).
    TCodeConverter::ConvertListView(*listBox_, convert);
    // syncing_ keeps ColumnCaptionsChanged from rebuilding the columns out of the converted
    // captions.
    if (!columnCaptions_->Empty()) {
        syncing_ = true;
        convertLines(*columnCaptions_);
        syncing_ = false;
    }
}

void TSelectPanel::WordsChanged(bool begin)
{
    // Changes the panel makes to the list itself come back here under syncing_ and are ignored.
    if (syncing_)
        return;
    TStringList& list = begin ? *beginWordsList_ : *finalWordsList_;
    auto& words = begin ? beginWords_ : finalWords_;
    // The first entry, and the second when there is one; an empty list changes nothing.
    if (list.Count() >= 1)
        words[0] = list.Get(0);
    if (list.Count() >= 2)
        words[1] = list.Get(1);
    // The list is reset to exactly the two kept words. For example, setting it to the single line
    // "From" stores "From" as the first word, and the list becomes "From" followed by the old
    // second word.
    syncing_ = true;
    list.SetStrings({ words[0], words[1] });
    syncing_ = false;
    Layout();
}

void TSelectPanel::SetChildHints(TStrings* hints)
{
    if (hints && hints != childHints_.get())
        childHints_->Assign(*hints);
}

void TSelectPanel::ApplyHints()
{
    // Only the first nine lines have a control. Extra lines are ignored, and a shorter list leaves
    // the later controls' hints as they were.
    for (int i = 0; i < std::min(childHints_->Count(), 9); ++i)
        if (TControl* c = HintControl(i))
            c->SetHint(childHints_->Get(i));
}

void TSelectPanel::SetCanOpenWin(bool v)
{
    canOpenWin_ = v;
    beginButton_->SetVisible(v);
    finalButton_->SetVisible(v);
    listButton_->SetVisible(v);
    Layout();
}

void TSelectPanel::SetGlyphIndex(int n)
{
    glyphIndex_ = n;
    // A button that refuses the glyph falls back to glyph 0, while glyphIndex_ keeps the number
    // asked for.
    for (TF2Button* b : { beginButton_, finalButton_, listButton_ })
        if (!b->SetGlyphIndex(n))
            b->SetGlyphIndex(0);
}

void TSelectPanel::SetEditMask(const std::string& mask)
{
    // The begin edit is emptied while the mask is set, so emptyMaskText_ records what the mask
    // shows for no input; its text is then put back. noChange stops these swaps from raising
    // change events.
    std::string kept = edBegin_->Text();
    edBegin_->SetNoChange(true);
    edBegin_->SetText("");
    edBegin_->SetEditMask(mask);
    edFinal_->SetEditMask(mask);
    editMask_ = mask;
    emptyMaskText_ = edBegin_->Text();
    edBegin_->SetText(kept);
    edBegin_->SetNoChange(false);
}

void TSelectPanel::LookupClick(TWinControl* target)
{
    // The target is focused first so the control losing the focus finishes its exit handling. That
    // handling can free this panel or the target, which the references catch before the lookup
    // request goes out.
    TComponentRef<TSelectPanel> self(this);
    TComponentRef<TWinControl> alive(target);
    if (target->CanFocus())
        target->SetFocus();
    if (!self || !alive || IsDestroying())
        return;
    SendLookupRequest(target);
    // The request itself may free them too, so the check is repeated before OnOpenWinClick.
    if (self && alive && EventsEnabled())
        OnOpenWinClick(this, target);
}

void TSelectPanel::DeleteClick()
{
    // OnDeleteClick may veto. Selected rows are deleted from last to first, so a deletion never
    // shifts the indexes still to be visited.
    bool accept = true;
    if (EventsEnabled())
        OnDeleteClick(this, accept);
    if (!accept)
        return;
    TListItems* items = listBox_->Items();
    items->BeginUpdate();
    for (int i = items->Count() - 1; i >= 0; --i)
        if (items->Item(i)->Selected())
            items->Delete(i);
    items->EndUpdate();
}

void TSelectPanel::ClearClick()
{
    // Unlike ClearListRows, this clear is not quiet, so the list's change events reach the panel's
    // handlers.
    listBox_->Items()->Clear();
    if (listBox_->CanFocus())
        listBox_->SetFocus();
    if (EventsEnabled())
        OnClearClick(this);
}

// --- the list --------------------------------------------------------------------------------

TListColumns* TSelectPanel::Columns() const { return listBox_->Columns(); }

void TSelectPanel::SetColumns(TListColumns* columns) { listBox_->SetColumns(columns); }

void TSelectPanel::SetColumnCaptions(TStrings* captions)
{
    if (captions && captions != columnCaptions_.get())
        columnCaptions_->Assign(*captions);
}

void TSelectPanel::ColumnCaptionsChanged()
{
    if (syncing_)
        return;
    // Rebuilds the columns, one per caption line. Each is as wide in pixels as the widest of its
    // caption and its cells, plus 12, so an empty captions list leaves no columns.
    TListColumns* columns = listBox_->Columns();
    columns->BeginUpdate();
    columns->Clear();
    QFontMetrics fm(listBox_->Font()->ToQFont());
    for (int i = 0; i < columnCaptions_->Count(); ++i) {
        TListColumn* c = columns->Add();
        c->SetCaption(columnCaptions_->Get(i));
        int width = fm.horizontalAdvance(QString::fromStdString(c->Caption()));
        for (int r = 0; r < listBox_->Items()->Count(); ++r)
            width = std::max(width,
                fm.horizontalAdvance(QString::fromStdString(Cell(listBox_->Items()->Item(r), i))));
        c->SetWidth(width + 12);
    }
    columns->EndUpdate();
}

bool TSelectPanel::ColumnsAutoSize() const { return listBox_->ColumnsAutoSize(); }
void TSelectPanel::SetColumnsAutoSize(bool v) { listBox_->SetColumnsAutoSize(v); }
bool TSelectPanel::ShowColumnHeader() const { return listBox_->ShowColumnHeaders(); }
void TSelectPanel::SetShowColumnHeader(bool v) { listBox_->SetShowColumnHeaders(v); }
bool TSelectPanel::HideSelection() const { return listBox_->HideSelection(); }
void TSelectPanel::SetHideSelection(bool v) { listBox_->SetHideSelection(v); }
TListItems* TSelectPanel::Items() const { return listBox_->Items(); }

void TSelectPanel::SetItems(TListItems* items)
{
    columnBytesRows_ = -1;
    listBox_->SetItems(items);
    if (sortListBox_)
        SortList();
    RemoveDuplicates();
}

std::string TSelectPanel::Cell(const TListItem* item, int column)
{
    // Column 0 is the row's caption and column n is its sub-value n-1, matching the layout
    // AddListRows writes.
    if (column == 0)
        return item->Caption();
    return item->SubItems()->Get(column - 1); // empty when the row has no such sub-value
}

bool TSelectPanel::AddListRow(const std::vector<std::string>& values)
{
    return AddListRows({ values });
}

bool TSelectPanel::AddListRows(const std::vector<std::vector<std::string>>& rows)
{
    // Every row is checked before anything changes: an empty row, or one wider than
    // kMaxListColumns, fails the whole call and adds nothing. An empty batch succeeds without
    // changing anything.
    size_t widest = 0;
    for (const auto& values : rows) {
        if (values.empty() || values.size() > static_cast<size_t>(kMaxListColumns))
            return false;
        widest = std::max(widest, values.size());
    }
    if (rows.empty())
        return true;
    // Columns are added up to the widest row and named after their 1-based number. For example, a
    // three-value row on a list with no columns adds Data1, Data2 and Data3. Existing columns are
    // never removed here.
    const int n = static_cast<int>(widest) - 1;
    TListColumns* columns = listBox_->Columns();
    while (columns->Count() < n + 1) {
        TListColumn* c = columns->Add();
        c->SetCaption("Data" + std::to_string(columns->Count()));
    }
    // A single row added to a list still as the last call left it is placed by AddKeptRow, without
    // redoing the whole list.
    if (rows.size() == 1 && IsKept()) {
        AddKeptRow(rows.front());
        return true;
    }
    TListItems* items = listBox_->Items();
    // One row goes straight to its place in a sorted list; many are sorted once at the end.
    const bool inPlace = sortListBox_ && rows.size() == 1 && IsSorted();
    items->BeginUpdate();
    for (const auto& values : rows) {
        // Only a single row into a list that is already sorted goes to its binary-searched place;
        // every other row is appended.
        int at = inPlace ? UpperBound(values) : items->Count();
        TListItem* item = items->Insert(at);
        item->SetCaption(values[0]);
        TStrings* sub = item->SubItems();
        // Values beyond the current columns are dropped; shorter rows are padded afterwards by
        // PadRows.
        for (size_t i = 1; i < values.size() && static_cast<int>(i) < columns->Count(); ++i)
            sub->Add(values[i]);
    }
    items->EndUpdate();
    // After the rows are in, the whole list is padded, sorted unless placed in order, cleared of
    // duplicates and snapshotted. A single row hands its values to SizeColumns so only they are
    // measured.
    PadRows();
    if (sortListBox_ && !inPlace)
        SortList();
    RemoveDuplicates();
    Keep();
    if (listBox_->ColumnsAutoSize())
        SizeColumns(rows.size() == 1 ? &rows.front() : nullptr);
    return true;
}

bool TSelectPanel::IsKept() const
{
    // A list view that sorts itself on every change moves rows behind the panel's back.
    const TSortType own = listBox_->SortType();
    // The snapshot holds only while the item list's version and the sort and duplicate settings
    // are as Keep stored them.
    return kept_.valid && kept_.version == listBox_->Items()->Version() && own != TSortType::stText
        && own != TSortType::stBoth && kept_.sorted == sortListBox_
        && kept_.checkDuplicate == checkDuplicate_ && kept_.sortColumn == sortColumn_
        && kept_.sortDescending == sortDescending_;
}

void TSelectPanel::Keep()
{
    TListItems* items = listBox_->Items();
    kept_.valid = true;
    kept_.version = items->Version();
    kept_.sorted = sortListBox_;
    kept_.checkDuplicate = checkDuplicate_;
    kept_.sortColumn = sortColumn_;
    kept_.sortDescending = sortDescending_;
    // Rows are padded to one width, so the first row's sub-value count stands for every row; an
    // empty list stores 0.
    kept_.width = items->Count() > 0 ? items->Item(0)->SubItems()->Count() : 0;
}

// One row added to the list as AddListRows left it: the row goes to its place, is padded as the
// others are, and only its neighbours can be its duplicates. The same rows stay as the whole
// treatment (stable sort, then the later of two neighbours with the same caption removed)
// would leave them.
void TSelectPanel::AddKeptRow(const std::vector<std::string>& values)
{
    TListItems* items = listBox_->Items();
    const int columns = listBox_->Columns()->Count();
    // Without sorting, the row is appended; with sorting, it goes after every row that does not
    // come later.
    const int at = sortListBox_ ? UpperBound(values) : items->Count();
    items->BeginUpdate();
    TListItem* item = items->Insert(at);
    item->SetCaption(values[0]);
    TStrings* sub = item->SubItems();
    sub->BeginUpdate();
    for (size_t i = 1; i < values.size() && static_cast<int>(i) < columns; ++i)
        sub->Add(values[i]);
    // The new row is padded to the kept width, so the other rows need padding only when it is
    // wider than they are.
    while (sub->Count() < kept_.width)
        sub->Add("");
    sub->EndUpdate();
    items->EndUpdate();
    // The inserted item is no longer at its index, so the rows around it cannot be trusted.
    if (items->Item(at) != item) {
        // An event handler changed the list meanwhile: the whole treatment.
        PadRows();
        if (sortListBox_)
            SortList();
        RemoveDuplicates();
        Keep();
        if (listBox_->ColumnsAutoSize())
            SizeColumns(nullptr);
        return;
    }
    if (sub->Count() > kept_.width)
        PadRows();
    // Only the rows next to the insertion can match. The pair after it is checked first, so a
    // deletion there leaves index at unchanged; then the new row is checked against the one
    // before. Adding B to A, B, C puts it at 2; that pair matches, so the new row goes.
    if (checkDuplicate_ != TCheckDuplicate::cd_None) {
        items->BeginUpdate();
        for (int i : { at + 1, at })
            if (i >= 1 && i < items->Count()
                && SameCaption(
                    items->Item(i)->Caption(), items->Item(i - 1)->Caption(), checkDuplicate_))
                items->Delete(i);
        items->EndUpdate();
    }
    Keep();
    if (listBox_->ColumnsAutoSize())
        SizeColumns(&values);
}

void TSelectPanel::PadRows()
{
    TListItems* items = listBox_->Items();
    int longest = 0;
    for (int i = 0; i < items->Count(); ++i)
        longest = std::max(longest, items->Item(i)->SubItems()->Count());
    // Every row is padded with empty sub-values up to the longest row's count.
    for (int i = 0; i < items->Count(); ++i) {
        TStrings* sub = items->Item(i)->SubItems();
        while (sub->Count() < longest)
            sub->Add("");
    }
}

void TSelectPanel::SizeColumns(const std::vector<std::string>* added)
{
    TListColumns* columns = listBox_->Columns();
    TListItems* items = listBox_->Items();
    // The longest texts are kept between rows: a row added to rows already measured needs only
    // its own texts measured. Anything else measures the whole list again.
    const bool incremental = added && columnBytesRows_ >= 0
        && items->Count() == columnBytesRows_ + 1
        && columnBytes_.size() <= static_cast<size_t>(columns->Count());
    // The incremental pass applies only when exactly one row was added since the last measurement.
    // columnBytesRows_ is -1 after deletions, SetItems and ClearListRows, which forces a full
    // pass.
    if (!incremental) {
        columnBytes_.assign(static_cast<size_t>(columns->Count()), 0);
        for (int c = 0; c < columns->Count(); ++c)
            for (int r = 0; r < items->Count(); ++r)
                columnBytes_[static_cast<size_t>(c)]
                    = std::max(columnBytes_[static_cast<size_t>(c)],
                        CodePageByteLength(Cell(items->Item(r), c)));
    } else {
        columnBytes_.resize(static_cast<size_t>(columns->Count()), 0);
        for (size_t c = 0; c < added->size() && c < columnBytes_.size(); ++c)
            columnBytes_[c] = std::max(columnBytes_[c], CodePageByteLength((*added)[c]));
    }
    columnBytesRows_ = items->Count();
    // Widths are byte lengths in the code page times the width of 'W'. A column whose longest cell
    // is 6 bytes under a 4-byte caption gets six times that width.
    const int w = QFontMetrics(listBox_->Font()->ToQFont()).horizontalAdvance(QLatin1Char('W'));
    for (int c = 0; c < columns->Count(); ++c) {
        size_t longest = std::max(
            columnBytes_[static_cast<size_t>(c)], CodePageByteLength(columns->Items(c)->Caption()));
        columns->Items(c)->SetWidth(w * static_cast<int>(longest));
    }
}

void TSelectPanel::ClearListRows()
{
    // quiet_ keeps the item events of this clear from reaching the panel's handlers.
    quiet_ = true;
    listBox_->Items()->Clear();
    quiet_ = false;
    columnBytesRows_ = -1;
}

void TSelectPanel::SetSortListBox(bool v)
{
    // Turning sorting off leaves the rows in their current order.
    sortListBox_ = v;
    if (v)
        SortList();
}

void TSelectPanel::SetCheckDuplicate(TCheckDuplicate v)
{
    checkDuplicate_ = v;
    if (v == TCheckDuplicate::cd_None)
        return;
    // Duplicates are found only between neighbours, so any duplicate check turns sorting on. They
    // are then removed at once only while IsListMode holds.
    SetSortListBox(true);
    if (IsListMode())
        RemoveDuplicates();
}

int TSelectPanel::CompareRows(TListItem* a, TListItem* b) const
{
    return CompareCells([a](int c) { return Cell(a, c); }, [b](int c) { return Cell(b, c); });
}

int TSelectPanel::CompareCells(const TRowCells& a, const TRowCells& b) const
{
    // The sort column, direction and duplicate mode all take part in each comparison, and IsKept
    // watches the same three.
    return CompareListRows(a, b, sortColumn_, sortDescending_, checkDuplicate_);
}

bool TSelectPanel::IsSorted() const
{
    TListItems* items = listBox_->Items();
    // A linear pass comparing each row with the previous one: true for lists of fewer than two
    // rows.
    for (int i = 1; i < items->Count(); ++i)
        if (CompareRows(items->Item(i - 1), items->Item(i)) > 0)
            return false;
    return true;
}

int TSelectPanel::UpperBound(const std::vector<std::string>& values) const
{
    // After every row that does not come later, as a stable sort would put a row added last.
    auto cell = [&values](int c) {
        // Cells missing from the new row compare as empty texts.
        return c >= 0 && static_cast<size_t>(c) < values.size() ? values[static_cast<size_t>(c)]
                                                                : std::string();
    };
    TListItems* items = listBox_->Items();
    // A binary search for the first row that comes later than the new row. With captions A, B, B,
    // C ascending and a new B, mid 2 gives low 3, mid 3 gives high 3, so the result is 3.
    int low = 0, high = items->Count();
    while (low < high) {
        int mid = (low + high) / 2;
        TListItem* item = items->Item(mid);
        if (CompareCells(cell, [item](int c) { return Cell(item, c); }) < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

void TSelectPanel::SortList()
{
    // The custom sort is skipped for lists of fewer than two rows and for lists already in order.
    if (listBox_->Items()->Count() < 2 || IsSorted())
        return;
    listBox_->CustomSort([this](TListItem* a, TListItem* b) { return CompareRows(a, b); });
}

void TSelectPanel::SortByColumn(int column)
{
    if (column < 0)
        return;
    // A second click on the same column reverses the direction; a new column starts ascending.
    if (column == sortColumn_)
        sortDescending_ = !sortDescending_;
    else {
        sortColumn_ = column;
        sortDescending_ = false;
    }
    SortList();
}

void TSelectPanel::RemoveDuplicates()
{
    // Runs from the end, comparing neighbours only, so it relies on the sort to bring matching
    // captions together. Of each matching pair the later row goes, leaving the first row of a run.
    if (checkDuplicate_ == TCheckDuplicate::cd_None)
        return;
    TListItems* items = listBox_->Items();
    items->BeginUpdate();
    for (int i = items->Count() - 1; i >= 1; --i)
        if (SameCaption(items->Item(i)->Caption(), items->Item(i - 1)->Caption(), checkDuplicate_))
            items->Delete(i);
    items->EndUpdate();
}

// --- values ----------------------------------------------------------------------------------

std::string TSelectPanel::BeginText() const { return edBegin_->Text(); }
void TSelectPanel::SetBeginText(const std::string& text) { edBegin_->SetText(text); }
std::string TSelectPanel::FinalText() const { return edFinal_->Text(); }
void TSelectPanel::SetFinalText(const std::string& text) { edFinal_->SetText(text); }

TListRows TSelectPanel::Rows() const
{
    TListItems* items = listBox_->Items();
    TListRows rows;
    rows.reserve(static_cast<size_t>(items->Count()));
    for (int i = 0; i < items->Count(); ++i) {
        TListItem* item = items->Item(i);
        TListRow row { item->Caption() };
        for (int k = 0; k < item->SubItems()->Count(); ++k)
            row.push_back(item->SubItems()->Get(k));
        rows.push_back(std::move(row));
    }
    return rows;
}

TPanelValue TSelectPanel::Value() const
{
    // Unlike SaveValue, this reads the texts and every row whatever the mode.
    TPanelValue value;
    value.Style = style_;
    value.UserChoice = UserChoice();
    value.Begin = BeginText();
    value.End = FinalText();
    value.Rows = Rows();
    return value;
}

Variant TSelectPanel::ConditionValue() const
{
    // The condition comes from the edits in range mode and from the list rows otherwise.
    return IsRangeMode() ? RangeConditionValue(BeginText(), FinalText())
                         : ListConditionValue(Rows());
}

Variant TSelectPanel::DateRangeValue(
    const std::function<std::string(const std::string&)>& toCompact) const
{
    // The dates are taken from the two edits whatever the mode, passed through toCompact.
    return DateRangeConditionValue(BeginText(), FinalText(), toCompact);
}

std::string TSelectPanel::RowsText() const { return zrv::RowsText(Rows()); }

std::string TSelectPanel::SaveValue(const std::string* dateRuleText) const
{
    TPanelValue value;
    value.Style = style_;
    value.UserChoice = UserChoice();
    // Only the part the text holds is read: a range panel's list may be long.
    if (IsRangeMode()) {
        value.Begin = BeginText();
        value.End = FinalText();
    } else
        value.Rows = Rows();
    // dateRuleText is handed to EncodeSaveValue; it is set only when the date-rule value property
    // passes it.
    return EncodeSaveValue(value, dateRuleText);
}

bool TSelectPanel::SetSaveValue(const std::string& text)
{
    // Everything is read before anything is applied.
    TSavedPanelValue saved;
    if (!DecodeSaveValue(text, saved))
        return false;
    // The choice is set first, so the panel is in the mode the value was saved in. Outside
    // sp_UserChoice, SetUserChoice ignores it unless the panel is loading.
    if (saved.HasChoice)
        SetUserChoice(saved.UserChoice);
    switch (saved.Kind) {
    case TSavedPanelValue::TKind::Range:
        SetBeginText(saved.Begin);
        SetFinalText(saved.End);
        break;
    case TSavedPanelValue::TKind::List:
        // A saved list replaces the rows quietly and then goes through AddListRows, whose result
        // is returned.
        ClearListRows();
        return AddListRows(saved.Rows);
    // A value of unknown kind applies only its choice and still succeeds.
    case TSavedPanelValue::TKind::Unknown:
        break;
    }
    return true;
}

bool TSelectPanel::FillListFromRows(const std::string& rows)
{
    // Read everything first: a text that cannot be read leaves the list as it was.
    TListRows parsed;
    // Nothing changes unless the whole text parses.
    if (!ParseRowsText(rows, parsed))
        return false;
    ClearListRows();
    return AddListRows(parsed);
}

// --- leaving ---------------------------------------------------------------------------------

TRangeRules TSelectPanel::RangeRules() const
{
    // A snapshot of the range settings read by OrderRangeTexts, including the text the mask shows
    // when empty.
    TRangeRules rules;
    rules.ValueType = valueType_;
    rules.DateType = dateType_;
    rules.DateSign = dateSign_;
    rules.AutoChangeDateSite = autoChangeDateSite_;
    rules.UseDiscard = useDiscard_;
    rules.Discard = discard_;
    rules.EditMask = editMask_;
    rules.EmptyMaskText = emptyMaskText_;
    return rules;
}

void TSelectPanel::OrderRange()
{
    // The edits trim: what a mask makes of the trimmed text is what the rules see.
    if (!MaskKeepsBlanks(editMask_)) {
        // Trimming happens only for masks that drop blanks.
        edBegin_->SetText(Trim(edBegin_->Text()));
        edFinal_->SetText(Trim(edFinal_->Text()));
    }
    const TRangeTexts shown { edBegin_->Text(), edFinal_->Text() };
    const TRangeTexts ordered = OrderRangeTexts(shown, RangeRules());
    // Ordered texts are written back only when they differ, so an exit that changes nothing sets
    // no text.
    if (ordered == shown)
        return;
    edBegin_->SetText(ordered.Begin);
    edFinal_->SetText(ordered.End);
}

void TSelectPanel::DoExit()
{
    // The range is ordered before the base exit handling runs, but not while the panel is being
    // destroyed.
    if (!IsDestroying())
        OrderRange();
    TGroupBox::DoExit();
}

void TSelectPanel::SetFocus()
{
    // The base SetFocus may run exit handling elsewhere that frees the panel, which the reference
    // detects before the focus is moved on.
    TComponentRef<TSelectPanel> self(this);
    TGroupBox::SetFocus();
    // The focus belongs in one of the entry controls: the list, or the begin edit.
    TWinControl* target = IsListMode() ? static_cast<TWinControl*>(listBox_) : edBegin_;
    if (self && !IsDestroying() && target->CanFocus())
        target->SetFocus();
}

void TSelectPanel::SetEnabled(bool enabled)
{
    TGroupBox::SetEnabled(enabled);
    // Walks down through every window control, so the parts placed on the pages follow the panel's
    // enabled state too.
    std::function<void(TWinControl*)> apply = [&](TWinControl* parent) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            c->SetEnabled(enabled);
            if (auto* w = dynamic_cast<TWinControl*>(c))
                apply(w);
        }
    };
    apply(this);
}

} // namespace zrv
