// The model of the virtual tree: nodes created and initialised only when first needed,
// check states with tri-state propagation, sorting, filtering, selection, iteration and node
// paths, and the visible-row index a view pages through (row -> node and node -> row in
// O(depth * log siblings) once the sibling sums are built). Portable; the Win32 view draws it.
//
// Callbacks may call Clear() or DeleteNode(), or throw: nodes removed inside a callback are
// freed only when the outermost model call returns, the operation that ran the callback stops,
// and a throwing callback leaves the model as it was before that step (an init that throws
// leaves the node uninitialised, a compare that throws leaves the order as it was).
#pragma once
#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

enum TCheckType : std::uint8_t { ctNone, ctCheckBox, ctTriStateCheckBox };
enum TCheckState : std::uint8_t { csUncheckedNormal, csCheckedNormal, csMixedNormal };
enum TSortDirection { sdAscending, sdDescending };

// Behaviours a tree turns on one by one; all off by default. The model keeps the set and does
// the sorting and selection ones; the view reads it for the others.
enum TVTOption : std::uint32_t {
    toAutoSort = 1u << 0,                // a node's children are sorted (by the kept sort) when it opens
    toSiblingSelectConstraint = 1u << 1, // a selection of several holds siblings only
    toRightClickSelect = 1u << 2,        // a right click selects the node under the pointer
    toFullRowSelect = 1u << 3,           // the selection highlights the whole row
    toShowTreeLines = 1u << 4,           // dotted lines join parents and children
    toHideFocusRect = 1u << 5,           // no focus rectangle round the focused node
    hoDrag = 1u << 6,                    // header columns are dragged to a new place
    hoDblClickResize = 1u << 7,          // a double click on a header divider fits the column
};
using TVTOptions = std::uint32_t;

class TVirtualTree;

struct TVirtualNode {
    // Nodes come from a process-wide pool of large blocks, freed nodes reused: a level of
    // 100,000 nodes touches a few large pages instead of thousands of small ones (memory touched
    // for the first time is paid for page by page). Under the address sanitizer each node is its
    // own allocation, so a freed node stays detectable.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* p) noexcept;

    TVirtualNode* Parent() const { return parent && parent->parent ? parent : nullptr; } // nullptr: top level
    unsigned Index() const { return index; }                                             // among its siblings
    unsigned Level() const;                                                              // 0 for a top-level node
    std::any Data; // the owner's data, set on init

private:
    friend class TVirtualTree;
    // What only a node with children needs, made with its first child: a level of 100,000
    // leaves then costs 48 bytes a node.
    struct TKids {
        std::vector<TVirtualNode*> list;
        std::vector<std::int64_t> prefix; // prefix[i] = rows of list[0..i-1], when !prefixDirty
        std::int64_t rows = 0;            // sum of the kids' rows, expanded or not
        bool prefixDirty = true;
    };
    const std::vector<TVirtualNode*>& Kids() const; // empty for a leaf
    TKids& OwnKids();
    std::int64_t ChildRows() const { return kidData ? kidData->rows : 0; }

    TVirtualNode* parent = nullptr; // the hidden root for top-level nodes inside the model
    std::unique_ptr<TKids> kidData;
    std::int64_t rows = 1; // visible rows of this node's subtree, itself included
    unsigned index = 0;
    bool initialized : 1 = false;
    bool hasChildren : 1 = false; // as the init callback says; false once 0 are counted
    bool childrenCreated : 1 = false;
    bool expanded : 1 = false;
    bool visible : 1 = true; // false: filtered out (with its subtree)
    bool selected : 1 = false;
    bool deleted : 1 = false; // removed, waiting to be freed
    TCheckType checkType : 2 = ctNone;
    TCheckState checkState : 2 = csUncheckedNormal;
    bool checkDisabled : 1 = false; // the box is drawn greyed; a parent's state does not reach it
};
using PVirtualNode = TVirtualNode*;

// What an init callback may set on a node it initialises.
struct TNodeInit {
    bool hasChildren = false;
    bool expanded = false; // expand as soon as initialised
    TCheckType checkType = ctNone;
    TCheckState checkState = csUncheckedNormal; // tri-state children of a checked or
                                                // unchecked parent start with its state
};

class TVirtualTree {
public:
    TVirtualTree();
    ~TVirtualTree();
    TVirtualTree(const TVirtualTree&) = delete;
    TVirtualTree& operator=(const TVirtualTree&) = delete;

    // ---- Callbacks (any may be empty) ----
    std::function<void(TVirtualTree&, PVirtualNode node, TNodeInit& init)> OnInitNode;
    // How many children to create for node (asked once, when they are first needed).
    std::function<void(TVirtualTree&, PVirtualNode node, unsigned& childCount)> OnInitChildren;
    // Called after node's children were created (parent nullptr for the top level).
    std::function<void(TVirtualTree&, PVirtualNode node)> OnChildrenCreated;
    std::function<std::wstring(TVirtualTree&, PVirtualNode node, int column)> OnGetText;
    // < 0 when node1 sorts first; the default compares the column texts.
    std::function<int(TVirtualTree&, PVirtualNode node1, PVirtualNode node2, int column)> OnCompareNodes;
    std::function<void(TVirtualTree&, PVirtualNode node, bool& allowed)> OnExpanding;
    std::function<void(TVirtualTree&, PVirtualNode node, bool& allowed)> OnCollapsing;
    std::function<void(TVirtualTree&, PVirtualNode node, TCheckState newState, bool& allowed)> OnChecking;
    std::function<void(TVirtualTree&, PVirtualNode node)> OnChecked;
    // Called just before a node is freed; what it throws is dropped (freeing cannot fail).
    std::function<void(TVirtualTree&, PVirtualNode node)> OnFreeNode;

    // ---- Building ----
    // Replaces the top level by count uninitialised nodes.
    void SetRootNodeCount(unsigned count);
    unsigned RootNodeCount() const;
    // A new uninitialised last child (parent nullptr: top level); marks parent's children
    // created. nullptr when parent was removed.
    PVirtualNode AddChild(PVirtualNode parent, std::any data = {});
    void DeleteNode(PVirtualNode node);
    void DeleteChildren(PVirtualNode node); // node nullptr: the whole tree, as Clear
    // Removes every node. Safe inside callbacks (see the top).
    void Clear();
    // Node count (created nodes only).
    std::size_t TotalCount() const { return FTotal; }

    // ---- Lazy state ----
    void InitNode(PVirtualNode node);    // runs OnInitNode once
    bool HasChildren(PVirtualNode node); // initialises node
    // Creates the children when not yet done; their count.
    unsigned ChildCount(PVirtualNode node);
    PVirtualNode Child(PVirtualNode node, unsigned index); // node nullptr: top level
    bool IsInitialized(PVirtualNode node) const { return node->initialized; }
    bool ChildrenCreated(PVirtualNode node) const { return node->childrenCreated; }
    std::wstring GetText(PVirtualNode node, int column = 0); // empty without OnGetText

    // ---- Expansion and visibility ----
    bool Expanded(PVirtualNode node) const { return node->expanded; }
    // False when refused by a callback or when the node turns out to have no children.
    bool Expand(PVirtualNode node);
    bool Collapse(PVirtualNode node);
    void FullExpand(PVirtualNode node = nullptr); // node nullptr: every node
    void FullCollapse(PVirtualNode node = nullptr);
    bool IsVisible(PVirtualNode node) const { return node->visible; }
    void SetVisible(PVirtualNode node, bool visible);
    // Hides every created node for which keep is false and none of whose created
    // descendants is kept; shows the others. Creates no nodes.
    void ApplyFilter(const std::function<bool(PVirtualNode)>& keep);
    void ClearFilter();

    // ---- Visible rows: nodes whose ancestors are all expanded and none hidden ----
    std::int64_t VisibleCount() const;
    PVirtualNode NodeAtRow(std::int64_t row); // nullptr out of range
    std::int64_t RowOf(PVirtualNode node);    // -1 when the node is not a visible row
    std::int64_t TopRow() const { return FTopRow; }
    void SetTopRow(std::int64_t row); // clamped to the rows
    int OffsetX() const { return FOffsetX; }
    void SetOffsetX(int x) {
        FOffsetX = x < 0 ? 0 : x;
        ++FChangeStamp;
    }

    // ---- Checks ----
    TCheckType CheckType(PVirtualNode node); // initialises node
    void SetCheckType(PVirtualNode node, TCheckType type);
    TCheckState CheckState(PVirtualNode node); // initialises node
    // Tri-state nodes pass a checked or unchecked state down to their created descendants and
    // recompute their tri-state ancestors (checked when every checkable child is, unchecked
    // when none is, else mixed). False when OnChecking refuses.
    bool SetCheckState(PVirtualNode node, TCheckState state);
    // A disabled box is drawn greyed and keeps its state when a tri-state parent passes one
    // down; whether a click may change it is the OnChecking handler's choice.
    void SetCheckDisabled(PVirtualNode node, bool disabled) {
        if (node) node->checkDisabled = disabled;
    }
    bool CheckDisabled(PVirtualNode node) const { return node && node->checkDisabled; }

    // ---- Options (TVTOption flags) ----
    TVTOptions Options() const { return FOptions; }
    void SetOptions(TVTOptions options) { FOptions = options; }
    bool HasOption(TVTOption option) const { return (FOptions & option) != 0; }

    // ---- Selection ----
    bool Selected(PVirtualNode node) const { return node->selected; }
    void Select(PVirtualNode node, bool selected = true);
    // What a click with Ctrl or Shift adds: refused (false) under toSiblingSelectConstraint for a
    // node whose parent is not the selection's.
    bool AddToSelection(PVirtualNode node);
    // Adds the visible rows from one node to the other (either order, both included); under
    // toSiblingSelectConstraint only those with from's parent. Nothing when either is no row.
    void SelectRange(PVirtualNode from, PVirtualNode to);
    void ClearSelection();
    // In the order they were selected.
    const std::vector<PVirtualNode>& SelectedNodes() const { return FSelection; }

    // ---- Sorting ----
    // Stable; the column and direction are kept and applied to children created later.
    void SortTree(int column, TSortDirection direction);
    void Sort(PVirtualNode node, int column, TSortDirection direction, bool recursive = true);
    int SortColumn() const { return FSortColumn; } // -1: unsorted
    TSortDirection SortDirection() const { return FSortDirection; }

    // ---- Iteration (depth first, parents before children) ----
    // Every node, creating children as it goes.
    PVirtualNode GetFirst();
    PVirtualNode GetNext(PVirtualNode node);
    // Created nodes only.
    PVirtualNode GetFirstCreated() const;
    PVirtualNode GetNextCreated(PVirtualNode node) const;
    PVirtualNode GetFirstVisible();
    PVirtualNode GetNextVisible(PVirtualNode node);
    // Created nodes in the given state.
    PVirtualNode GetFirstChecked(TCheckState state = csCheckedNormal);
    PVirtualNode GetNextChecked(PVirtualNode node, TCheckState state = csCheckedNormal);
    PVirtualNode GetFirstSelected() const;
    PVirtualNode GetNextSelected(PVirtualNode node) const;

    // ---- Change tracking for a view ----
    // Grows with every change a view shows (rows, order, checks, selection, scrolling); reads
    // and lazy initialisation leave it alone. A view repaints when it moved and UpdateCount is 0.
    std::uint64_t ChangeStamp() const { return FChangeStamp; }
    // Grows with every removal of nodes: a view drops the nodes it holds when it moved.
    std::uint64_t Generation() const { return FGeneration; }
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() {
        if (FUpdateCount > 0) --FUpdateCount;
    }
    int UpdateCount() const { return FUpdateCount; }
    // A change the view shows that the tree cannot see (how its owner draws a text).
    void Touch() { ++FChangeStamp; }

    // ---- Paths ----
    // "\" + text of column 0 of each node from the top level down: \Tables\Orders.
    std::wstring GetPath(PVirtualNode node);

private:
    class TCallScope;
    TVirtualNode* Real(PVirtualNode node) const { return node ? node : FRoot; }
    void CreateChildren(TVirtualNode* node);
    void SetRows(TVirtualNode* node);
    void AddRows(TVirtualNode* parent, std::int64_t delta);
    void BuildPrefix(TVirtualNode* node);
    void Renumber(TVirtualNode* node);
    void Detach(TVirtualNode* node);
    void MarkRemoved(TVirtualNode* node);
    void ChildrenRemoved(TVirtualNode* parent);
    void FreeDetached();
    void FreeNode(TVirtualNode* node);
    void CheckDown(TVirtualNode* node, TCheckState state);
    void CheckUp(TVirtualNode* node);
    void SortKids(TVirtualNode* node, int column, TSortDirection direction, bool recursive);
    bool Stale(std::uint64_t generation) const { return generation != FGeneration; }
    void ClampTopRow();

    TVirtualNode* FRoot;
    std::size_t FTotal = 0;
    std::vector<PVirtualNode> FSelection;
    std::vector<TVirtualNode*> FGraveyard; // detached inside callbacks, freed at depth 0
    int FCallDepth = 0;
    std::uint64_t FGeneration = 0; // bumped by every removal
    int FSortColumn = -1;
    TSortDirection FSortDirection = sdAscending;
    std::int64_t FTopRow = 0;
    int FOffsetX = 0;
    std::uint64_t FChangeStamp = 0;
    int FUpdateCount = 0;
    TVTOptions FOptions = 0;
};

} // namespace qv
