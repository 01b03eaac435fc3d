/*
 * Keeps a tree of TTreeNode objects in step with the items of the control's QTreeWidget. Each node
 * holds a raw pointer to its Qt item, and its parent owns it through unique_ptr: TTreeNodes owns
 * the top-level nodes and each node owns its children. AddChild always creates the Qt item first
 * and then records the node in the matching list, so both trees keep the same shape and sibling
 * order. Indexed access over the whole tree goes through Flatten, which rebuilds a depth-first
 * list on every call. TTreeView owns the collection and empties it before it is destroyed.
 */
#include "platform/components/TreeView.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace zrv {

const TClassInfo& TTreeNode::StaticClassInfo()
{
    // Built once, on first call, through the function-local static; publishes Text as a text
    // property backed by column 0 of the Qt item.
    static const TClassInfo& info = TClassInfo::Define<TTreeNode>("TTreeNode",
        TPersistent::StaticClassInfo(),
        [](TClassBuilder<TTreeNode>& c) { c.Text("Text", &TTreeNode::Text, &TTreeNode::SetText); });
    return info;
}

TTreeNode::TTreeNode(TTreeNode* parent, QTreeWidgetItem* item)
    : parent_(parent)
    , item_(item)
{
}

std::string TTreeNode::Text() const { return item_->text(0).toStdString(); }
void TTreeNode::SetText(const std::string& text)
{
    item_->setText(0, QString::fromStdString(text));
}

TTreeNode* TTreeNode::Item(int index) const
{
    // Counts only direct children; any index from 0 to Count() - 1 is valid.
    return index >= 0 && index < Count() ? children_[static_cast<size_t>(index)].get() : nullptr;
}

int TTreeNode::Level() const
{
    int level = 0;
    // A top-level node has no parent and so has level 0; its children have level 1.
    for (TTreeNode* p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

const TClassInfo& TTreeNodes::StaticClassInfo()
{
    static const TClassInfo& info
        = TClassInfo::Define<TTreeNodes>("TTreeNodes", TPersistent::StaticClassInfo());
    return info;
}

TTreeNodes::TTreeNodes(TTreeView* owner)
    : owner_(owner)
{
}

TTreeNodes::~TTreeNodes() = default;

void TTreeNodes::Flatten(std::vector<TTreeNode*>& out) const
{
    // Display order without recursion.
    std::vector<TTreeNode*> stack;
    // Roots are pushed in reverse so the first root is popped first. With roots A (children B, C)
    // and D, the output is A, B, C, D.
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        TTreeNode* n = stack.back();
        stack.pop_back();
        out.push_back(n);
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
            stack.push_back(it->get());
    }
}

int TTreeNodes::Count() const
{
    // Walks the whole tree on every call, so the cost grows with the node count.
    std::vector<TTreeNode*> all;
    Flatten(all);
    return static_cast<int>(all.size());
}

TTreeNode* TTreeNodes::Item(int index) const
{
    std::vector<TTreeNode*> all;
    Flatten(all);
    return index >= 0 && index < static_cast<int>(all.size()) ? all[static_cast<size_t>(index)]
                                                              : nullptr;
}

TTreeNode* TTreeNodes::Add(const std::string& text) { return AddChild(nullptr, text); }

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text)
{
    QTreeWidgetItem* item
        = parent ? new QTreeWidgetItem(parent->item_) : new QTreeWidgetItem(owner_->TreeWidget());
    std::unique_ptr<TTreeNode> node(new TTreeNode(parent, item));
    node->SetText(text);
    TTreeNode* raw = node.get();
    (parent ? parent->children_ : roots_).push_back(std::move(node));
    return raw;
}

void TTreeNodes::Clear()
{
    // The nodes hold raw pointers to items that the widget's clear() deletes, so both trees are
    // emptied together.
    roots_.clear();
    owner_->TreeWidget()->clear();
}

const TClassInfo& TTreeView::StaticClassInfo()
{
    static const TClassInfo& info = TClassInfo::Define<TTreeView>(
        "TTreeView", TWinControl::StaticClassInfo(), [](TClassBuilder<TTreeView>& c) {
            // Published as an owned sub-object, so assigning Items copies nodes through SetItems
            // rather than replacing the collection.
            c.Object<TTreeNodes>("Items", &TTreeView::Items, &TTreeView::SetItems);
        });
    return info;
}

TTreeView::TTreeView(TComponent* owner)
    : TWinControl(owner, NewHandle<QTreeWidget>())
    , items_(std::make_unique<TTreeNodes>(this))
{
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    SetColor(clWindow);
    TreeWidget()->setColumnCount(1);
    TreeWidget()->header()->hide();
    RegisterInnerWidget(TreeWidget()->viewport());
}

TTreeView::~TTreeView()
{
    Destroying();
    // Clear reaches the widget through TreeWidget(), so it runs here while the handle still
    // exists.
    items_->Clear();
}

QTreeWidget* TTreeView::TreeWidget() const { return static_cast<QTreeWidget*>(Handle()); }

void TTreeView::SetItems(TTreeNodes* items)
{
    // Assigning the collection to itself is skipped, because clearing first would wipe out the
    // source.
    if (!items || items == items_.get())
        return;
    items_->Clear();
    for (int i = 0; i < items->Count(); ++i) {
        TTreeNode* src = items->Item(i);
        // Only top-level nodes start a copy; their descendants come in through the work stack.
        // Because children are appended to `to` in index order, sibling order is kept even though
        // branches are handled last-in-first-out.
        if (!src->Parent()) {
            // Copy a whole top-level branch.
            std::vector<std::pair<TTreeNode*, TTreeNode*>> work { { src,
                items_->Add(src->Text()) } };
            while (!work.empty()) {
                auto [from, to] = work.back();
                work.pop_back();
                for (int k = 0; k < from->Count(); ++k)
                    work.push_back({ from->Item(k), items_->AddChild(to, from->Item(k)->Text()) });
            }
        }
    }
}

} // namespace zrv
