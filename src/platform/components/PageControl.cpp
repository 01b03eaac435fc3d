/*
 * Keeps a list of tab sheets and a Qt tab widget in step, so that a sheet's PageIndex is also its
 * Qt tab index. Only the active page is visible: ChangeActivePage shows the new page, hides the
 * old one and sets Qt's current tab. Changes made from code block Qt's signals and raise
 * changing_, so currentChanged does not come back as a user change. Changes made by the user pass
 * through CanChange (OnChanging) before the switch and Change (OnChange) after it. A mouse press
 * that was already approved is marked in approved_, so the handler is not asked a second time.
 */
#include "platform/components/PageControl.h"

#include "platform/components/ComponentRef.h"
#include "platform/components/Form.h"
#include "platform/components/ImageList.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace zrv {

// The names follow the value order, and SetTabPosition indexes its map by that same value: tpTop
// maps to North, tpBottom to South, tpLeft to West and tpRight to East.
const TEnumInfo& TabPositionEnum()
{
    static const TEnumInfo info { "TTabPosition", { "tpTop", "tpBottom", "tpLeft", "tpRight" } };
    return info;
}

// SetStyle only tells tsTabs apart from the other two; tsButtons and tsFlatButtons both turn on
// Qt's document mode.
const TEnumInfo& TabStyleEnum()
{
    static const TEnumInfo info { "TTabStyle", { "tsTabs", "tsButtons", "tsFlatButtons" } };
    return info;
}

// A tab bar that gives its painting to the page control when OwnerDraw is on. Otherwise it draws
// as a plain QTabBar.
class TabBarImpl : public QTabBar {
public:
    // Set by the page control's constructor and reset to null in its destructor, so a paint during
    // teardown falls back to Qt's own drawing.
    TPageControl* owner = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (owner && owner->OwnerDraw() && !owner->IsDestroying()) {
            QPainter p(this);
            owner->PaintTabs(p);
            return;
        }
        QTabBar::paintEvent(e);
    }
};

namespace {
    class TabWidgetImpl : public QTabWidget {
    public:
        explicit TabWidgetImpl(QWidget* parent = nullptr)
            : QTabWidget(parent)
        {
            // Installed at construction and kept in bar, so the page control reaches the
            // TabBarImpl without casting tabBar().
            bar = new TabBarImpl;
            setTabBar(bar);
        }
        TabBarImpl* bar;
    };
} // namespace

// ---------------------------------------------------------------------------------------------

const TClassInfo& TTabSheet::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TTabSheet>(
        "TTabSheet", TWinControl::StaticClassInfo(), [](TClassBuilder<TTabSheet>& c) {
            c.Text("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
            c.Bool("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible);
            c.Int("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex);
            c.Int("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex);
            // Writing PageControl reparents the sheet through SetParent, so a null value takes the
            // sheet out of its page control.
            c.Reference<TPageControl>(
                "PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl);
            c.Event("OnShow", &TTabSheet::OnShow);
            c.Event("OnHide", &TTabSheet::OnHide);
        });
    return info;
}

TTabSheet::TTabSheet(TComponent* owner)
    : TWinControl(owner, NewHandle<QWidget>())
{
    Handle()->setFocusPolicy(Qt::NoFocus);
    Handle()->setAutoFillBackground(false);
    // A new sheet stays hidden until its page control makes it the active page through
    // SetActiveFlag.
    TControl::SetVisible(false);
}

TTabSheet::~TTabSheet() { Destroying(); }

bool TTabSheet::SetParent(TWinControl* parent)
{
    // A null parent passes and detaches the sheet; any other parent that is not a page control is
    // refused.
    if (parent && !dynamic_cast<TPageControl*>(parent))
        return false; // a sheet lives only in a page control
    return TWinControl::SetParent(parent);
}

bool TTabSheet::SetParentComponent(TComponent* parent)
{
    // Unlike SetParent, this refuses null as well as any parent that is not a page control.
    auto* pc = dynamic_cast<TPageControl*>(parent);
    if (!pc)
        return false;
    SetPageControl(pc);
    return true;
}

void TTabSheet::SetPageControl(TPageControl* pc) { SetParent(pc); }

void TTabSheet::SetTabVisible(bool v)
{
    if (v == tabVisible_)
        return;
    tabVisible_ = v;
    // SyncTab pushes the new visibility to the Qt tab, and it may move the active page if that
    // page's tab was just hidden.
    if (pageControl_)
        pageControl_->SyncTab(this);
}

// Returns the position in pages_, which matches the Qt tab order because PlaceControl appends to
// both and SetPageIndex moves both. Hidden tabs still count; the result is -1 outside a page
// control.
int TTabSheet::PageIndex() const
{
    if (!pageControl_)
        return -1;
    auto& pages = pageControl_->pages_;
    auto it = std::find(pages.begin(), pages.end(), this);
    return it == pages.end() ? -1 : static_cast<int>(it - pages.begin());
}

void TTabSheet::SetPageIndex(int index)
{
    int current = PageIndex();
    if (current < 0 || index == current)
        return;
    auto& pages = pageControl_->pages_;
    // Out-of-range targets are clamped: with 4 pages, 9 becomes 3 and -2 becomes 0. The list holds
    // at least this sheet, so the upper bound is never below 0.
    index = std::clamp(index, 0, static_cast<int>(pages.size()) - 1);
    pages.erase(pages.begin() + current);
    pages.insert(pages.begin() + index, this);
    // moveTab can change Qt's current index, so signals are blocked and changing_ is raised to
    // keep this from counting as a page change.
    QSignalBlocker block(pageControl_->TabWidget());
    pageControl_->changing_ = true;
    QTabBar* bar = pageControl_->TabWidget()->tabBar();
    bar->moveTab(current, index);
    pageControl_->changing_ = false;
}

// Counts only the sheets with visible tabs, the same numbering that PaintTabs and DrawTab use. For
// A (visible), B (hidden), C (visible), C has TabIndex 1 but PageIndex 2; a hidden sheet gets -1.
int TTabSheet::TabIndex() const
{
    if (!pageControl_ || !tabVisible_)
        return -1;
    int n = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this)
            return n;
        if (p->tabVisible_)
            ++n;
    }
    return -1;
}

void TTabSheet::ApplyBounds()
{
    // The page control decides where its pages go.
}

void TTabSheet::TextChanged()
{
    // A changed caption goes straight to the sheet's Qt tab text.
    if (pageControl_)
        pageControl_->SyncTab(this);
}

void TTabSheet::VisibleChanged()
{
    // When a sheet is hidden, for example because it lost the active flag, the form forgets any
    // focus inside it; false means the sheet is not being removed.
    if (!Visible())
        if (TCustomForm* form = GetParentForm(this))
            form->DefocusControl(this, false);
}

// ChangeActivePage calls this for the incoming and the outgoing page, which keeps only the active
// sheet visible.
void TTabSheet::SetActiveFlag(bool active) { TControl::SetVisible(active); }

bool TTabSheet::HandleWidgetEvent(QObject* receiver, QEvent* event)
{
    if (receiver == Handle()) {
        switch (event->type()) {
        // Qt sizes the page widget inside the tab widget; the new size and position are copied
        // into the control's bounds. Returning false lets Qt go on with the event.
        case QEvent::Resize: {
            QWidget* h = Handle();
            QPoint pos = h->pos();
            QSize s = static_cast<QResizeEvent*>(event)->size();
            SetBounds(pos.x(), pos.y(), s.width(), s.height());
            return false;
        }
        case QEvent::Show:
            // Show and Hide follow the active flag, so OnShow and OnHide fire as a page becomes
            // active or stops being active.
            if (EventsEnabled())
                OnShow(this);
            return false;
        case QEvent::Hide:
            if (EventsEnabled())
                OnHide(this);
            return false;
        default:
            break;
        }
    }
    return TWinControl::HandleWidgetEvent(receiver, event);
}

// ---------------------------------------------------------------------------------------------

const TClassInfo& TPageControl::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TPageControl>(
        "TPageControl", TWinControl::StaticClassInfo(), [](TClassBuilder<TPageControl>& c) {
            c.Reference<TTabSheet>(
                "ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
            c.Enum("TabPosition", TabPositionEnum(), &TPageControl::TabPosition,
                &TPageControl::SetTabPosition);
            c.Enum("Style", TabStyleEnum(), &TPageControl::Style, &TPageControl::SetStyle);
            c.Bool("MultiLine", &TPageControl::MultiLine, &TPageControl::SetMultiLine);
            c.Int("TabHeight", &TPageControl::TabHeight, &TPageControl::SetTabHeight);
            c.Int("TabWidth", &TPageControl::TabWidth, &TPageControl::SetTabWidth);
            c.Bool("HotTrack", &TPageControl::HotTrack, &TPageControl::SetHotTrack);
            c.Bool("OwnerDraw", &TPageControl::OwnerDraw, &TPageControl::SetOwnerDraw);
            c.Reference<TImageList>("Images", &TPageControl::Images, &TPageControl::SetImages);
            c.Event("OnChange", &TPageControl::OnChange);
            c.Event("OnChanging", &TPageControl::OnChanging);
            c.Event("OnDrawTab", &TPageControl::OnDrawTab);
        });
    return info;
}

TPageControl::TPageControl(TComponent* owner)
    : TWinControl(owner, NewHandle<TabWidgetImpl>())
{
    auto* w = static_cast<TabWidgetImpl*>(Handle());
    w->bar->owner = this;
    RegisterInnerWidget(w->bar);
    SetTabStop(true);
    // Default size of a newly created page control.
    SetBounds(0, 0, 289, 193);
    // Only changes made by Qt itself (a click or a key on the bar) get through here. Every change
    // made in this class blocks the signal first.
    QObject::connect(w, &QTabWidget::currentChanged, w, [this](int index) {
        if (!IsDestroying())
            CurrentChangedByQt(index);
    });
}

TPageControl::~TPageControl()
{
    Destroying();
    // With owner cleared, a repaint during teardown cannot call PaintTabs on a control that is
    // being destroyed.
    static_cast<TabWidgetImpl*>(Handle())->bar->owner = nullptr;
    // Sheets go first, while the tab widget that holds their widgets still exists.
    while (!pages_.empty())
        pages_.back()->Free();
}

QTabWidget* TPageControl::TabWidget() const { return static_cast<QTabWidget*>(Handle()); }

TTabSheet* TPageControl::Pages(int index) const
{
    // Returns null for any index out of range, including the -1 that Qt reports when there is no
    // tab. CurrentChangedByQt and HandleWidgetEvent pass such indexes on unchecked.
    if (index < 0 || index >= PageCount())
        return nullptr;
    return pages_[static_cast<size_t>(index)];
}

void TPageControl::PlaceControl(TControl* control)
{
    // Only tab sheets become pages; any other control is placed the ordinary way.
    auto* sheet = dynamic_cast<TTabSheet*>(control);
    if (!sheet) {
        TWinControl::PlaceControl(control);
        return;
    }
    sheet->pageControl_ = this;
    pages_.push_back(sheet);
    {
        changing_ = true;
        QSignalBlocker block(TabWidget());
        TabWidget()->addTab(sheet->Handle(), QString::fromStdString(sheet->Caption()));
        // PageCount() - 1 is the index of the tab that was just added, because pages_ grew by one
        // in step with addTab.
        TabWidget()->setTabVisible(PageCount() - 1, sheet->TabVisible());
        changing_ = false;
    }
    // The first sheet placed becomes active even if its tab is hidden; later sheets are hidden at
    // once.
    if (!activePage_)
        ChangeActivePage(sheet);
    else
        sheet->SetActiveFlag(false);
    // SyncTab sets Qt's current tab back to the active page, which addTab may have moved while
    // signals were blocked.
    SyncTab(activePage_);
}

void TPageControl::UnplaceControl(TControl* control)
{
    // Found by address: a sheet on its way out is no longer a TTabSheet to dynamic_cast.
    auto it = std::find_if(pages_.begin(), pages_.end(),
        [control](TTabSheet* p) { return static_cast<TControl*>(p) == control; });
    if (it == pages_.end()) {
        TWinControl::UnplaceControl(control);
        return;
    }
    TTabSheet* sheet = *it;
    // The index is taken before the erase, while it still matches the Qt tab that removeTab has to
    // remove.
    int index = static_cast<int>(it - pages_.begin());
    {
        changing_ = true;
        QSignalBlocker block(TabWidget());
        TabWidget()->removeTab(index);
        changing_ = false;
    }
    pages_.erase(it);
    if (!control->IsDestroying())
        sheet->pageControl_ = nullptr; // a sheet on its way out is not touched as a sheet
    // Hides the sheet's widget and takes it out of the tab widget, so it no longer shows or
    // belongs there once the sheet has left.
    if (QWidget* h = control->Handle()) {
        h->hide();
        h->setParent(nullptr);
    }
    if (activePage_ == sheet) {
        activePage_ = nullptr;
        if (!IsDestroying()) {
            // With a null current page, FindNextPage searches forward from index 0, so the first
            // page with a visible tab becomes active. No OnChanging or OnChange fires for this.
            TTabSheet* next = FindNextPage(nullptr, true, true);
            if (next)
                SetActivePage(next);
        }
    }
}

void TPageControl::SyncTab(TTabSheet* sheet)
{
    if (!sheet)
        return;
    // A sheet that is not in pages_ has no Qt tab to update.
    int index = sheet->PageIndex();
    if (index < 0)
        return;
    changing_ = true;
    {
        QSignalBlocker block(TabWidget());
        TabWidget()->setTabText(index, QString::fromStdString(sheet->Caption()));
        TabWidget()->setTabVisible(index, sheet->TabVisible());
        if (activePage_)
            TabWidget()->setCurrentIndex(activePage_->PageIndex());
    }
    changing_ = false;
    // Hiding the tab of the active page moves Qt to another page; follow it quietly.
    int current = TabWidget()->currentIndex();
    // current >= 0 leaves out the case where Qt has no tab left to show. The page Qt moved to is
    // adopted without OnChanging or OnChange.
    if (activePage_ && !activePage_->TabVisible() && current >= 0 && Pages(current) != activePage_)
        ChangeActivePage(Pages(current));
}

void TPageControl::MoveFocusOffPage(TTabSheet* page)
{
    // The focus is moved only when the page control is leaving an active page for a different,
    // non-null one.
    if (!page || page == activePage_ || IsDestroying() || !activePage_)
        return;
    // The control that has the focus is on the page being left, so the focus goes to the page
    // control itself before that page is hidden.
    if (TCustomForm* form = GetParentForm(this))
        if (form->ActiveControl() && activePage_->ContainsControl(form->ActiveControl())
            && CanFocus())
            form->SetActiveControl(this); // the focus leaves the page it was on
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    // A sheet of another page control is ignored. Null is accepted and leaves the control with no
    // active page, while Qt's current tab stays where it was.
    if (page && page->pageControl_ != this)
        return;
    MoveFocusOffPage(page);
    if (page) {
        changing_ = true;
        {
            QSignalBlocker block(TabWidget());
            // A change made from code: Qt's signal is blocked and neither OnChanging nor OnChange
            // fires.
            TabWidget()->setCurrentIndex(page->PageIndex());
        }
        changing_ = false;
    }
    ChangeActivePage(page);
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

// An out-of-range index gives null, which clears the active page and hides the page that was
// active.
void TPageControl::SetActivePageIndex(int index) { SetActivePage(Pages(index)); }

void TPageControl::ChangeActivePage(TTabSheet* page)
{
    TComponentRef<TTabSheet> old(activePage_); // leaving the page may free it
    if (old == page)
        return;
    MoveFocusOffPage(page);
    // The new page is shown before the old one is hidden. The old page is reached through its
    // reference, which is null if the old page was freed meanwhile.
    activePage_ = page;
    if (page)
        page->SetActiveFlag(true);
    if (old)
        old->SetActiveFlag(false);
    // Qt's current tab is corrected only when it differs, for example when the change came from
    // SyncTab following Qt or from UnplaceControl.
    if (page && TabWidget()->currentIndex() != page->PageIndex()) {
        changing_ = true;
        QSignalBlocker block(TabWidget());
        TabWidget()->setCurrentIndex(page->PageIndex());
        changing_ = false;
    }
}

// Searches cyclically, one step at a time, from the page after current (or before it, going
// backward). With 3 pages and current at index 2, going forward tries 0, 1 and then 2 itself, so
// the current page is returned when it is the only one with a visible tab. A null current starts
// at the first page going forward and at the last going backward.
TTabSheet* TPageControl::FindNextPage(
    TTabSheet* current, bool goForward, bool checkTabVisible) const
{
    if (pages_.empty())
        return nullptr;
    const int count = PageCount();
    int start = current ? current->PageIndex() : -1;
    if (start < 0)
        start = goForward ? count - 1 : 0;
    int i = start;
    do {
        i = goForward ? (i + 1) % count : (i + count - 1) % count;
        TTabSheet* p = pages_[static_cast<size_t>(i)];
        if (!checkTabVisible || p->TabVisible())
            return p;
    } while (i != start);
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible)
{
    // ChangePageByUser lets OnChanging veto the move and fires OnChange afterwards.
    TTabSheet* page = FindNextPage(activePage_, goForward, checkTabVisible);
    if (page && page != activePage_)
        ChangePageByUser(page);
}

// Returns true only when the page really changed: a null page, the active page, a page of another
// control or a veto all give false.
bool TPageControl::ChangePageByUser(TTabSheet* page)
{
    if (!page || page == activePage_ || page->pageControl_ != this)
        return false;
    if (!CanChange())
        return false;
    SetActivePage(page);
    Change();
    return true;
}

void TPageControl::CurrentChangedByQt(int index)
{
    // Set while this class moves Qt's current tab itself; only Qt's own switches get past this
    // point.
    if (changing_)
        return;
    TTabSheet* page = Pages(index);
    if (page == activePage_)
        return;
    // approved_ comes from a mouse press that already asked CanChange. It is used once and then
    // cleared, so a switch made from the keyboard asks again here.
    bool allowed = approved_ || CanChange();
    approved_ = false;
    if (!allowed) {
        // Qt already switched; put the old page back.
        changing_ = true;
        QSignalBlocker block(TabWidget());
        // -1 when there is no active page, which Qt reads as having no current tab.
        TabWidget()->setCurrentIndex(activePage_ ? activePage_->PageIndex() : -1);
        changing_ = false;
        return;
    }
    ChangeActivePage(page);
    Change();
}

bool TPageControl::CanChange()
{
    bool allow = true;
    // With events disabled, the change is allowed without asking OnChanging.
    if (EventsEnabled())
        OnChanging(this, allow);
    return allow;
}

void TPageControl::Change()
{
    if (EventsEnabled())
        OnChange(this);
}

void TPageControl::SetTabPosition(TTabPosition v)
{
    tabPosition_ = v;
    static const QTabWidget::TabPosition map[]
        = { QTabWidget::North, QTabWidget::South, QTabWidget::West, QTabWidget::East };
    TabWidget()->setTabPosition(map[static_cast<int>(v)]);
}

void TPageControl::SetStyle(TTabStyle v)
{
    style_ = v;
    TabWidget()->setDocumentMode(v != TTabStyle::tsTabs);
}

void TPageControl::SetOwnerDraw(bool v)
{
    ownerDraw_ = v;
    // Repaints the bar so that TabBarImpl picks up the new mode on its next paint.
    TabWidget()->tabBar()->update();
}

void TPageControl::SetImages(TImageList* images)
{
    // The free notification lets Notification clear images_ when the image list is freed before
    // this control.
    if (images_)
        images_->RemoveFreeNotification(this);
    images_ = images;
    if (images)
        images->FreeNotification(this);
}

void TPageControl::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == images_)
        images_ = nullptr;
}

void TPageControl::PaintTabs(QPainter& painter)
{
    QTabBar* bar = TabWidget()->tabBar();
    // The canvas wraps the bar's painter only for the length of this paint, and Detach lets go of
    // it afterwards.
    canvas_.AttachPainter(&painter);
    canvas_.Font.Assign(*Font());
    int visibleIndex = 0;
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        QRect r = bar->tabRect(i);
        // Qt's right() and bottom() are inclusive, so 1 is added to get an exclusive edge: a tab
        // 80 wide at left 0 has right() 79 and becomes a rect ending at 80. The first argument
        // counts visible tabs only.
        DrawTab(visibleIndex++, Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1),
            i == bar->currentIndex());
    }
    canvas_.Detach();
}

void TPageControl::DrawTab(int tabIndex, const TRect& rect, bool active)
{
    // An assigned OnDrawTab replaces the plain drawing completely.
    if (OnDrawTab) {
        OnDrawTab(this, tabIndex, rect, active);
        return;
    }
    // Plain drawing: face colour and the caption of the page that belongs to the tab.
    int n = 0;
    TTabSheet* page = nullptr;
    // tabIndex counts visible tabs, so the page is found by counting the sheets whose tabs are
    // visible, the same way as TTabSheet::TabIndex.
    for (TTabSheet* p : pages_)
        if (p->TabVisible() && n++ == tabIndex) {
            page = p;
            break;
        }
    canvas_.Brush.Color = active ? clBtnHighlight : clBtnFace;
    canvas_.FillRect(rect);
    if (page)
        canvas_.TextAligned(rect, page->Caption(), 2);
}

bool TPageControl::HandleWidgetEvent(QObject* receiver, QEvent* event)
{
    QTabBar* bar = TabWidget()->tabBar();
    if (receiver == bar && event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        int index = bar->tabAt(e->position().toPoint());
        TTabSheet* page = Pages(index);
        if (e->button() == Qt::LeftButton && page && page != activePage_) {
            // A click on a tab takes the focus first, then asks whether the page may change.
            if (CanFocus())
                SetFocus();
            // IsDestroying is checked after SetFocus, because the focus handling runs in between.
            // Returning true swallows the press, so Qt does not switch tabs.
            if (IsDestroying() || !CanChange())
                return true;
            // Returning false lets Qt handle the press and switch tabs; CurrentChangedByQt then
            // finds the change already approved.
            approved_ = true;
        }
        return false;
    }
    return TWinControl::HandleWidgetEvent(receiver, event);
}

void TPageControl::Loaded()
{
    TWinControl::Loaded();
    // After loading, a control with pages but no active page gets the first page whose tab is
    // visible.
    if (!activePage_ && !pages_.empty())
        SetActivePage(FindNextPage(nullptr, true, true));
}

} // namespace zrv
