// Remembers which nodes of a tree were expanded and selected and where it was scrolled, by
// node path, so a tree rebuilt from fresh data comes back the same; also for nodes created
// lazily later (ProcessNode from the tree's children-created callback).
#pragma once
#include <string>
#include <vector>
#include "foundation/MySysUtilsEx.h"
#include "ui/vtv/VirtualTree.h"

namespace qv {

using TStrArray = std::vector<std::wstring>;

struct TTreeSaver {
    TStrArray sel_nodes;    // paths of the selected nodes, in selection order
    TStrArray exp_nodes;    // paths of the expanded nodes, children before parents
    TPoint scrol_pos{0, 0}; // x: horizontal offset, y: top row
    TVirtualTree* tv = nullptr;

    // Records the scroll position, the selected paths and the expanded ones; doClear empties
    // both lists first.
    void Save(bool doClear);
    // Expands every node whose path equals a saved one (last to first, so parents open
    // before their children), then selects, then restores the scroll position. Paths not
    // found stay in the lists for ProcessNode.
    void Load();
    // node's children were just created: each saved path naming a direct child (prefix
    // compared ignoring case) leaves its list and expands or selects that child.
    void ProcessNode(PVirtualNode node);
    void Clear();
    std::wstring GetFullPath(PVirtualNode node) const;
    std::wstring GetNodeText(PVirtualNode node) const;
    TPoint GetScrollPos() const;
    void SetScrollPos(TPoint pos); // zero coordinates are not applied
};

} // namespace qv
