/*
 * Implements the windowed control, which parents child controls. It keeps them in controls_ in
 * insertion order and keeps its windowed children in a separate tab list. It reparents their
 * widgets into its client widget and lays them out by Align and then by anchors. Key events pass
 * through the parent form's key preview first. A tab order set while loading is held in
 * pendingTabOrder_ and applied by FixupTabOrder from Loaded. Focus requests go through the parent
 * form when there is one.
 */
#include "platform/components/WinControl.h"

#include "platform/components/ParentForm.h"
#include "platform/components/WidgetMap.h"

#include <QApplication>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>
#include <cstdint>

namespace zrv {

const TClassInfo& TWinControl::StaticClassInfo()
{
    // Built once as a static; registers the published properties with their getter and setter
    // pairs and the events, on top of TControl's class info.
    static const TClassInfo& info = TClassInfo::Define<TWinControl>(
        "TWinControl", TControl::StaticClassInfo(), [](TClassBuilder<TWinControl>& c) {
            c.Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder);
            c.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop);
            c.Int("ClientWidth", &TWinControl::ClientWidth, &TWinControl::SetClientWidth);
            c.Int("ClientHeight", &TWinControl::ClientHeight, &TWinControl::SetClientHeight);
            c.Event("OnEnter", &TWinControl::OnEnter);
            c.Event("OnExit", &TWinControl::OnExit);
            c.Event("OnKeyDown", &TWinControl::OnKeyDown);
            c.Event("OnKeyUp", &TWinControl::OnKeyUp);
            c.Event("OnKeyPress", &TWinControl::OnKeyPress);
        });
    return info;
}

TWinControl::TWinControl(TComponent* owner)
    : TWinControl(owner, NewHandle<QWidget>())
{
}

TWinControl::TWinControl(TComponent* owner, QWidget* handle)
    : TControl(owner, handle)
{
}

TWinControl::~TWinControl()
{
    // Marks this control and all its children as being destroyed first, so the event router and
    // the focus handling ignore them during teardown. Then, unless this is the form itself, the
    // form takes its focus off this control.
    Destroying();
    if (IParentForm* form = ParentFormOf(this); form && form->FormControl() != this)
        form->DefocusControl(this, true);
    DestroyComponents();
    // Children go with their parent, whoever owns them.
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        RemoveControl(c);
        c->Free();
    }
}

void TWinControl::Destroying()
{
    if (IsDestroying())
        return;
    TControl::Destroying();
    // Blocks the handle's signals so no connected slot reaches the control while it is being torn
    // down.
    if (Handle())
        Handle()->blockSignals(true);
    for (TControl* c : controls_)
        c->Destroying();
}

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount())
        return nullptr;
    return controls_[static_cast<size_t>(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const
{
    for (const TControl* c = control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

TControl* TWinControl::FindChildControl(std::string_view name) const
{
    for (TControl* c : controls_)
        if (SameName(c->Name(), name))
            return c;
    return nullptr;
}

QWidget* TWinControl::ClientWidget() const { return Handle(); }

// The child is listed and parented before PlaceControl, so its widget lands under ClientWidget.
// Font, color, tooltip and anchor origin are then passed down, and an aligned child triggers a
// relayout.
void TWinControl::InsertControl(TControl* control)
{
    controls_.push_back(control);
    control->parent_ = this;
    // Only windowed children join the tab list, appended at the end, so a new child takes the last
    // tab position.
    if (auto* w = dynamic_cast<TWinControl*>(control))
        tabList_.push_back(w);
    PlaceControl(control);
    control->ParentFontChanged();
    if (FontReachesWidget())
        control->ApplyPendingFont();
    control->ParentColorChanged();
    control->ApplyToolTip();
    control->UpdateAnchorOrigin();
    if (control->Align() != TAlign::alNone)
        Realign();
}

void TWinControl::RemoveControl(TControl* control)
{
    // A control parented elsewhere, or already removed, is ignored, so a second removal does
    // nothing.
    if (control->parent_ != this)
        return;
    // The control may be half destroyed already (this runs from its destructor), so it is found
    // by its address, not by asking what it is.
    auto win = std::find_if(tabList_.begin(), tabList_.end(),
        [control](TWinControl* w) { return static_cast<TControl*>(w) == control; });
    if (win != tabList_.end()) {
        if (!control->IsDestroying())
            if (IParentForm* form = ParentFormOf(this))
                form->DefocusControl(*win, true);
        tabList_.erase(win);
    }
    UnplaceControl(control);
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    control->parent_ = nullptr;
    // No relayout runs while this parent is itself being destroyed, since its remaining children
    // are about to go as well.
    if (control->Align() != TAlign::alNone && !IsDestroying())
        Realign();
}

void TWinControl::PlaceControl(TControl* control)
{
    if (QWidget* h = control->Handle()) {
        // Reparents when the widget has another parent or is a top-level window, so a widget that
        // was its own window is pulled into the client area.
        if (h->parentWidget() != ClientWidget() || h->isWindow())
            h->setParent(ClientWidget());
        control->ApplyBounds();
        h->setVisible(control->Visible());
    }
}

void TWinControl::UnplaceControl(TControl* control)
{
    if (QWidget* h = control->Handle()) {
        // Hidden, then detached; a QWidget with no parent counts as a top-level window, and this
        // one is left hidden.
        h->hide();
        h->setParent(nullptr);
    }
}

int TWinControl::TabOrder() const
{
    if (pendingTabOrder_ >= 0 && Loading())
        return pendingTabOrder_;
    TWinControl* p = Parent();
    if (!p)
        return -1;
    // Returns the position in the parent's tab list, or -1 when there is no parent or this control
    // is not in the list.
    auto it = std::find(p->tabList_.begin(), p->tabList_.end(), this);
    return it == p->tabList_.end() ? -1 : static_cast<int>(it - p->tabList_.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (Loading()) {
        // Siblings may not exist yet; the parent sorts its tab list once everything is read.
        pendingTabOrder_ = order;
        return;
    }
    TWinControl* p = Parent();
    if (!p)
        return;
    auto& list = p->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    int count = static_cast<int>(list.size());
    // Out-of-range values go to the end. With three siblings left after the erase, an order of 7
    // or -1 becomes 3, the last slot.
    if (order < 0 || order > count)
        order = count;
    list.insert(list.begin() + order, this);
}

void TWinControl::FixupTabOrder()
{
    // As the classic reader does: every child that asked for position j takes slot j, in the
    // order the children were created (a later one takes over a contested slot); then the
    // controls of the wanted move to their positions one by one.
    std::vector<TWinControl*> wins;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            wins.push_back(w);
    const int count = static_cast<int>(wins.size());
    std::vector<TWinControl*> wanted(static_cast<size_t>(count), nullptr);
    bool any = false;
    for (TWinControl* w : wins)
        if (w->pendingTabOrder_ >= 0) {
            any = true;
            // Requests at or beyond the count are dropped. If two children both ask for 1, the
            // later one in controls_ takes slot 1.
            if (w->pendingTabOrder_ < count)
                wanted[static_cast<size_t>(w->pendingTabOrder_)] = w;
        }
    // Pending orders are cleared before any move, so a repeated FixupTabOrder does nothing and
    // TabOrder no longer reports them.
    for (TWinControl* w : wins)
        w->pendingTabOrder_ = -1;
    if (!any)
        return;
    // Moves happen in slot order. Example: tab list [A,B,C], C wants 0 and A wants 2. Moving C to
    // 0 gives [C,A,B], then moving A to 2 gives [C,B,A].
    for (int i = 0; i < count; ++i) {
        TWinControl* w = wanted[static_cast<size_t>(i)];
        if (!w)
            continue;
        auto it = std::find(tabList_.begin(), tabList_.end(), w);
        if (it == tabList_.end())
            continue;
        tabList_.erase(it);
        tabList_.insert(tabList_.begin() + std::min(i, static_cast<int>(tabList_.size())), w);
    }
}

void TWinControl::SetTabStop(bool v)
{
    if (v == tabStop_)
        return;
    tabStop_ = v;
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
    // Depth-first: each child is followed by its own windowed descendants before the next sibling.
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(
    TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int count = static_cast<int>(list.size());
    auto found = std::find(list.begin(), list.end(), current);
    // If current is not listed, the start is set so the first step lands on the first entry
    // (forward) or the last entry (backward). Every entry is checked once, with the start entry
    // checked last.
    int start = found == list.end() ? (goForward ? count - 1 : 0)
                                    : static_cast<int>(found - list.begin());
    int i = start;
    do {
        if (goForward) {
            if (++i == count)
                i = 0;
        } else {
            if (i == 0)
                i = count;
            --i;
        }
        TWinControl* c = list[static_cast<size_t>(i)];
        // checkParent keeps the result to direct children of this control, because the list also
        // holds deeper descendants.
        if (c->CanFocus() && (!checkTabStop || c->TabStop())
            && (!checkParent || c->Parent() == this))
            return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    // Without the tab-stop check the search is kept to direct children; with it, descendants at
    // any depth qualify.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop))
        next->SetFocus();
}

bool TWinControl::CanFocus() const
{
    IParentForm* form = ParentFormOf(this);
    if (!form)
        return false;
    // Every control from this one up to the form, not counting the form itself, must be visible
    // and enabled.
    for (const TControl* c = this; c != form->FormControl(); c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() const
{
    IParentForm* form = ParentFormOf(this);
    return form && form->FocusedControl() == this;
}

void TWinControl::SetFocus()
{
    if (IParentForm* form = ParentFormOf(this))
        form->FocusControl(this);
    else
        FocusWidget();
}

void TWinControl::FocusWidget()
{
    if (QWidget* h = Handle())
        h->setFocus(Qt::OtherFocusReason);
}

void TWinControl::EnableAlign()
{
    // Each call undoes one level of alignDisabled_ and does nothing at zero. Only reaching zero
    // runs the deferred relayout.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0)
        Realign();
}

void TWinControl::Realign() { AlignControls(); }

TRect TWinControl::AlignRect() const { return ClientRect(); }

void TWinControl::AlignControls()
{
    // aligning_ stops a nested call from starting a second layout pass while one is already
    // running.
    if (alignDisabled_ > 0 || aligning_ || Loading() || IsDestroying())
        return;
    aligning_ = true;
    TRect r = AlignRect();
    // Top and bottom bands take the full width first, left and right then share the remaining
    // height, and client-aligned controls fill what is left.
    static const TAlign order[]
        = { TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient };
    for (TAlign a : order) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->Align() == a && c->Visible())
                list.push_back(c);
        // Sorts from the docking edge inward: top by Top ascending, bottom by bottom edge
        // descending, and the same for left and right. stable_sort keeps list order on ties.
        auto key = [a](const TControl* c) {
            switch (a) {
            case TAlign::alTop:
                return c->Top();
            case TAlign::alBottom:
                return -(c->Top() + c->Height());
            case TAlign::alLeft:
                return c->Left();
            case TAlign::alRight:
                return -(c->Left() + c->Width());
            default:
                return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(),
            [&](const TControl* x, const TControl* y) { return key(x) < key(y); });
        for (TControl* c : list) {
            // Sizes clamp at zero when bands overlap. Example: in a 200x100 client area, a top
            // child 30 high gets (0,0,200,30), a left child 50 wide gets (0,30,50,70), and a
            // client child gets (50,30,150,70).
            int w = std::max(r.Width(), 0), h = std::max(r.Height(), 0);
            switch (a) {
            case TAlign::alTop:
                c->SetBounds(r.Left, r.Top, w, c->Height());
                r.Top += c->Height();
                break;
            case TAlign::alBottom:
                c->SetBounds(r.Left, r.Bottom - c->Height(), w, c->Height());
                r.Bottom -= c->Height();
                break;
            case TAlign::alLeft:
                c->SetBounds(r.Left, r.Top, c->Width(), h);
                r.Left += c->Width();
                break;
            case TAlign::alRight:
                c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), h);
                r.Right -= c->Width();
                break;
            default:
                c->SetBounds(r.Left, r.Top, w, h);
                break;
            }
        }
    }
    int cw = ClientWidth(), ch = ClientHeight();
    for (TControl* c : std::vector<TControl*>(controls_))
        if (c->Align() == TAlign::alNone)
            c->ApplyAnchors(cw, ch);
    aligning_ = false;
}

void TWinControl::Resize()
{
    TControl::Resize();
    Realign();
}

void TWinControl::PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Queued on the handle widget and delivered back to this control through the event loop.
    // Without a handle, nothing is queued.
    WidgetMap::Post(Handle(), TMessage { msg, wParam, lParam, 0 });
}

// Key preview: the form sees the key first and can swallow it by setting it to zero. A true result
// tells the router the key was consumed.
bool TWinControl::DoKeyDown(uint16_t& key, TShiftState shift)
{
    IParentForm* form = ParentFormOf(this);
    if (form && form->FormControl() != this && form->KeyPreview()) {
        form->FormControl()->KeyDown(key, shift);
        if (key == 0)
            return true;
    }
    KeyDown(key, shift);
    return key == 0;
}

bool TWinControl::DoKeyUp(uint16_t& key, TShiftState shift)
{
    IParentForm* form = ParentFormOf(this);
    if (form && form->FormControl() != this && form->KeyPreview()) {
        form->FormControl()->KeyUp(key, shift);
        if (key == 0)
            return true;
    }
    KeyUp(key, shift);
    return key == 0;
}

bool TWinControl::DoKeyPress(TKeyChar& key)
{
    IParentForm* form = ParentFormOf(this);
    if (form && form->FormControl() != this && form->KeyPreview()) {
        form->FormControl()->KeyPress(key);
        if (key == 0)
            return true;
    }
    KeyPress(key);
    return key == 0;
}

void TWinControl::KeyDown(uint16_t& key, TShiftState shift)
{
    if (EventsEnabled())
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift)
{
    if (EventsEnabled())
        OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(TKeyChar& key)
{
    if (EventsEnabled())
        OnKeyPress(this, key);
}

// The base control claims no dialog keys, so the form gets Tab, Enter and Esc first unless a
// subclass overrides this.
bool TWinControl::WantsKey(uint16_t, TShiftState) const { return false; }

void TWinControl::DoEnter()
{
    if (EventsEnabled())
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (EventsEnabled())
        OnExit(this);
}

void TWinControl::FontChanged()
{
    TControl::FontChanged();
    for (TControl* c : std::vector<TControl*>(controls_))
        c->ParentFontChanged();
}

void TWinControl::ApplyPendingFont()
{
    TControl::ApplyPendingFont();
    for (TControl* c : controls_)
        c->ApplyPendingFont();
}

void TWinControl::ColorChanged()
{
    TControl::ColorChanged();
    for (TControl* c : std::vector<TControl*>(controls_))
        c->ParentColorChanged();
}

void TWinControl::VisibleChanged()
{
    // A control that becomes hidden, or disabled in EnabledChanged, loses the form's focus before
    // the base class reacts; the form itself is skipped.
    if (!Visible())
        if (IParentForm* form = ParentFormOf(this); form && form->FormControl() != this)
            form->DefocusControl(this, false);
    TControl::VisibleChanged();
}

void TWinControl::EnabledChanged()
{
    if (!Enabled())
        if (IParentForm* form = ParentFormOf(this); form && form->FormControl() != this)
            form->DefocusControl(this, false);
    TControl::EnabledChanged();
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    // Pending tab orders are applied once all children exist, then the layout that AlignControls
    // skipped during loading runs.
    FixupTabOrder();
    Realign();
}

bool TWinControl::HandleWidgetEvent(QObject* receiver, QEvent* event)
{
    // Handles only a top-level window's own resize: the new client size plus the current frame
    // becomes the bounds. For example, 400x300 with a 16x39 frame gives 416x339. Returning false
    // lets Qt process the event too.
    if (event->type() == QEvent::Resize && receiver == Handle() && Handle()->isWindow()) {
        // A top-level window resized by the user or the window manager.
        QSize s = static_cast<QResizeEvent*>(event)->size();
        if (s.width() != ClientWidth() || s.height() != ClientHeight())
            SetBounds(Left(), Top(), s.width() + (Width() - ClientWidth()),
                s.height() + (Height() - ClientHeight()));
        return false;
    }
    return TControl::HandleWidgetEvent(receiver, event);
}

} // namespace zrv
