// The compare scope tree: on the multi-connection object tree the user checks the two things to
// compare, first the source, then the target, each a connection, a database, a schema or one
// object, by the scope. Each scope keeps its own pair of checked paths (the node texts from the
// top, each followed by "/"), so switching scopes and back restores the earlier choice as far as
// the nodes still exist. The rules are decided here over the tree's nodes (ICompareTreeNodes);
// the frame (win/CompareSelTreeFrame) draws the boxes and forwards the clicks.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Kinds.h"

namespace qv {

enum TSelectionScrope { ssConnection, ssDatabase, ssSchema, ssObject };

// What the scope tree reads of the object tree. A node is an opaque handle; null is the top.
class ICompareTreeNodes {
public:
    using TNode = const void*;
    virtual ~ICompareTreeNodes() = default;
    virtual TNode Parent(TNode node) const = 0;                // null for a connection node
    virtual std::vector<TNode> Children(TNode node) const = 0; // the initialised ones; null: the top
    virtual bool Expanded(TNode node) const = 0;
    virtual std::wstring Text(TNode node) const = 0;
    virtual bool IsConnection(TNode node) const = 0;
    virtual TObjType Kind(TNode node) const = 0; // a catalogue object's kind, otNone for others
    // The database kind of the connection the node belongs to.
    virtual TDbType ConnKind(TNode node) const = 0;
};

// How a node's box looks.
enum TSelTreeLook { slUnchecked, slChecked, slRefusedMixed, slRefusedChecked };

class TCompareSelTree {
public:
    explicit TCompareSelTree(const ICompareTreeNodes& nodes) : nodes_(nodes) {}
    // When not empty (bit n = TDbType n), only connections of these kinds can be checked.
    uint32_t allowDbTypes = 0;
    // The second check must be on a connection of the first one's kind.
    bool sameDBTypesOnly = false;
    // A check was added or removed, or a checked path dropped because its node is gone.
    std::function<void()> OnChange;

    TSelectionScrope Scope() const { return scope_; }
    // Nothing when unchanged; the checks of the other scope stay kept.
    void SetScope(TSelectionScrope scope);
    const std::wstring& CheckedPath(int slot) const { return paths_[scope_][slot]; }
    int CheckedCount() const;
    bool IsSelectComplete() const { return CheckedCount() == 2; }

    std::wstring PathOf(ICompareTreeNodes::TNode node) const;
    // Depth first from the top, into nodes whose own path begins the wanted one (ignoring case).
    bool FindNodeByPath(const std::wstring& path, ICompareTreeNodes::TNode& node) const;
    bool CannotCheck(ICompareTreeNodes::TNode node) const;
    // The tree's checking event: whether the new state is allowed; an allowed change fills or
    // empties the slots (unchecking the source makes the target the source).
    bool Checking(ICompareTreeNodes::TNode node, bool checked);
    // Drops the paths whose nodes are gone (raising OnChange), then the look of every node
    // shown: look(node, how) for the initialised nodes, descending only into expanded ones.
    void UpdateChecks(const std::function<void(ICompareTreeNodes::TNode, TSelTreeLook)>& look);
    TSelTreeLook LookOf(ICompareTreeNodes::TNode node) const;
    // "Unselect All": both slots of the scope emptied.
    void DeselectAll();
    // The scope a context node asks for: its steps up to its connection (at most 3), its own
    // step counting 2 on a kind whose names have no database part.
    TSelectionScrope ScopeOfNode(ICompareTreeNodes::TNode node) const;
    // The object kinds the filter text and the boxes apply to in the scope.
    static bool Checkable(TSelectionScrope scope, bool isConnection, TObjType kind);

private:
    const ICompareTreeNodes& nodes_;
    TSelectionScrope scope_ = ssSchema;
    std::wstring paths_[4][2];
    ICompareTreeNodes::TNode ConnectionOf(ICompareTreeNodes::TNode node) const;
    bool DropMissing();
};

} // namespace qv
