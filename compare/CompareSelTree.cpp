#include "compare/CompareSelTree.h"

#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"

namespace qv {

using TNode = ICompareTreeNodes::TNode;

bool TCompareSelTree::Checkable(TSelectionScrope scope, bool isConnection, TObjType kind) {
    switch (scope) {
        case ssConnection:
            return isConnection;
        case ssDatabase:
            return !isConnection && kind == otDatabase;
        case ssSchema:
            return !isConnection && kind == otSchema;
        case ssObject:
            return !isConnection && kind >= otTable && kind <= otTrigger;
    }
    return false;
}

void TCompareSelTree::SetScope(TSelectionScrope scope) { scope_ = scope; }

int TCompareSelTree::CheckedCount() const {
    return (paths_[scope_][0].empty() ? 0 : 1) + (paths_[scope_][1].empty() ? 0 : 1);
}

std::wstring TCompareSelTree::PathOf(TNode node) const {
    std::wstring path;
    for (TNode n = node; n; n = nodes_.Parent(n)) path = nodes_.Text(n) + L"/" + path;
    return path;
}

bool TCompareSelTree::FindNodeByPath(const std::wstring& path, TNode& node) const {
    if (path.empty()) return false;
    std::function<bool(TNode)> walk = [&](TNode parent) {
        for (TNode c : nodes_.Children(parent)) {
            const std::wstring own = PathOf(c);
            if (own.size() > path.size() || !EqualText(own, path.substr(0, own.size()))) continue;
            if (own.size() == path.size()) {
                node = c;
                return true;
            }
            if (walk(c)) return true;
        }
        return false;
    };
    return walk(nullptr);
}

TNode TCompareSelTree::ConnectionOf(TNode node) const {
    TNode n = node;
    while (n && !nodes_.IsConnection(n)) n = nodes_.Parent(n);
    return n;
}

bool TCompareSelTree::CannotCheck(TNode node) const {
    const std::wstring* slots = paths_[scope_];
    if (CheckedCount() == 2) {
        const std::wstring p = PathOf(node);
        return !(EqualText(p, slots[0]) || EqualText(p, slots[1]));
    }
    if (!Checkable(scope_, nodes_.IsConnection(node), nodes_.Kind(node))) return true;
    const TDbType kind = nodes_.ConnKind(node);
    if (allowDbTypes && !(allowDbTypes & (1u << kind))) return true;
    if (sameDBTypesOnly && CheckedCount() == 1) {
        TNode first = nullptr;
        if (FindNodeByPath(slots[0].empty() ? slots[1] : slots[0], first) && nodes_.ConnKind(first) != kind)
            return true;
    }
    return false;
}

bool TCompareSelTree::Checking(TNode node, bool checked) {
    if (CannotCheck(node)) return false;
    std::wstring* slots = paths_[scope_];
    const std::wstring p = PathOf(node);
    if (checked) {
        if (slots[0].empty())
            slots[0] = p;
        else if (slots[1].empty() && !EqualText(slots[0], p))
            slots[1] = p;
    } else {
        if (EqualText(slots[0], p)) {
            slots[0] = slots[1];
            slots[1].clear();
        } else if (EqualText(slots[1], p)) {
            slots[1].clear();
        }
    }
    if (OnChange) OnChange();
    return true;
}

bool TCompareSelTree::DropMissing() {
    bool dropped = false;
    std::wstring* slots = paths_[scope_];
    for (int i = 0; i < 2; ++i) {
        TNode n = nullptr;
        if (!slots[i].empty() && !FindNodeByPath(slots[i], n)) {
            slots[i].clear();
            dropped = true;
        }
    }
    if (slots[0].empty() && !slots[1].empty()) std::swap(slots[0], slots[1]);
    return dropped;
}

TSelTreeLook TCompareSelTree::LookOf(TNode node) const {
    const std::wstring p = PathOf(node);
    const std::wstring* slots = paths_[scope_];
    const bool isChecked = EqualText(p, slots[0]) || EqualText(p, slots[1]);
    if (isChecked) return slChecked;
    const bool refused = !Checkable(scope_, nodes_.IsConnection(node), nodes_.Kind(node)) ||
                         (allowDbTypes && !(allowDbTypes & (1u << nodes_.ConnKind(node))));
    if (!refused) return slUnchecked;
    for (const std::wstring& s : {slots[0], slots[1]})
        if (!s.empty() && s.size() > p.size() && EqualText(s.substr(0, p.size()), p)) return slRefusedChecked;
    return slRefusedMixed;
}

void TCompareSelTree::UpdateChecks(const std::function<void(TNode, TSelTreeLook)>& look) {
    const bool dropped = DropMissing();
    std::function<void(TNode)> walk = [&](TNode parent) {
        for (TNode c : nodes_.Children(parent)) {
            if (look) look(c, LookOf(c));
            if (nodes_.Expanded(c)) walk(c);
        }
    };
    walk(nullptr);
    if (dropped && OnChange) OnChange();
}

void TCompareSelTree::DeselectAll() {
    paths_[scope_][0].clear();
    paths_[scope_][1].clear();
}

TSelectionScrope TCompareSelTree::ScopeOfNode(TNode node) const {
    if (!node || nodes_.IsConnection(node)) return ssConnection;
    int depth = 0;
    const bool twoPart = IsTwoPartNaming(nodes_.ConnKind(node));
    for (TNode n = node; n && !nodes_.IsConnection(n); n = nodes_.Parent(n))
        // Folders are no level of the catalogue.
        if (nodes_.Kind(n) != otNone) depth += (n == node && twoPart) ? 2 : 1;
    return static_cast<TSelectionScrope>(std::min(depth, 3));
}

} // namespace qv
