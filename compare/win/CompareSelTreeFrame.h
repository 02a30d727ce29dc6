// The compare scope tree of the schema and data compare windows: the multi-connection object
// tree with a check box on every node, on which the user checks the source, then the target
// (compare/CompareSelTree decides what may be checked and how each box looks). The two checked
// nodes are read back as catalogue requests of their connections.
#pragma once
#include "assist/cache/CacheRows.h"
#include "compare/CompareSelTree.h"
#include "explorer/win/DbTreeFrame.h"

#include <functional>

namespace qv {

class TAssistManager;

class TfrmCompareSelTree : public TfrmDBTreeMC, private ICompareTreeNodes {
    QV_CLASS(TfrmCompareSelTree, TfrmDBTreeMC)
public:
    explicit TfrmCompareSelTree(TComponent* owner);
    TCompareSelTree sel{*this};
    // A check was added or removed, or a checked node vanished.
    std::function<void()> OnChange;

    TSelectionScrope Scope() const { return sel.Scope(); }
    // The marks of the tree cleared, the scope's own pair shown, the filter applied again.
    void SetScope(TSelectionScrope scope);
    int CheckedCount() const { return sel.CheckedCount(); }
    bool IsSelectComplete() const { return sel.IsSelectComplete(); }
    // The checked node of a slot as a request of its connection's manager; false when the
    // slot is empty or its node cannot be resolved.
    bool GetObject(int idx, TAssistManager*& am, TAssistData& ad);
    // Selects, focuses and centres the checked node of a slot.
    void ShowChecked(int idx);
    // The boxes as the rules say.
    void UpdateChecks();
    // "Unselect All".
    void DeselectAll();
    // The scope the node's depth asks for, then the node selected and shown.
    void ShowNode(PVirtualNode node) override;
    void BuildMenu() override;
    // The node of a checked path (tests).
    PVirtualNode NodeOfPath(const std::wstring& path);

private:
    TNode Parent(TNode node) const override;
    std::vector<TNode> Children(TNode node) const override;
    bool Expanded(TNode node) const override;
    std::wstring Text(TNode node) const override;
    bool IsConnection(TNode node) const override;
    TObjType Kind(TNode node) const override;
    TDbType ConnKind(TNode node) const override;
    static PVirtualNode N(TNode n) { return const_cast<PVirtualNode>(static_cast<const TVirtualNode*>(n)); }
    void ApplyLook(PVirtualNode node, TSelTreeLook look);
    const TDbTreeNode* DataOf(PVirtualNode node) const;
    bool FSetting = false;
};

} // namespace qv
