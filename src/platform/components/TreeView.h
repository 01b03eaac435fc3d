#pragma once
// TTreeView: nodes with texts in a tree. Items holds every node; its index runs over the whole
// tree in display order (a node, then its children, then its next sibling), as "Items_n" in
// property paths counts.

#include "platform/components/WinControl.h"

#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace zrv {

class TTreeNodes;

class TTreeNode : public TPersistent {
public:
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    std::string Text() const;
    void SetText(const std::string& text);
    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const; // child n; nullptr out of range
    int Level() const;

private:
    friend class TTreeNodes;
    TTreeNode(TTreeNode* parent, QTreeWidgetItem* item);
    TTreeNode* parent_;
    QTreeWidgetItem* item_;
    std::vector<std::unique_ptr<TTreeNode>> children_;
};

class TTreeView;

class TTreeNodes : public TPersistent {
public:
    explicit TTreeNodes(TTreeView* owner);
    ~TTreeNodes() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Every node of the tree.
    int Count() const;
    TTreeNode* Item(int index) const; // in display order; nullptr out of range
    // A new last top-level node, or a new last child of `parent`.
    TTreeNode* Add(const std::string& text);
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    void Clear();

    int IndexedCount() const override { return Count(); }
    TObject* IndexedItem(int index) override { return Item(index); }

private:
    void Flatten(std::vector<TTreeNode*>& out) const;
    TTreeView* owner_;
    std::vector<std::unique_ptr<TTreeNode>> roots_;
};

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    QTreeWidget* TreeWidget() const;
    TTreeNodes* Items() const { return items_.get(); }
    void SetItems(TTreeNodes* items);

private:
    std::unique_ptr<TTreeNodes> items_;
};

} // namespace zrv
