// Tree state by node paths.
#include "ui/vtv/TreeSaver.h"
#include <functional>
#include "foundation/MySysUtils.h"

namespace qv {

std::wstring TTreeSaver::GetNodeText(PVirtualNode node) const { return tv->GetText(node, 0); }

std::wstring TTreeSaver::GetFullPath(PVirtualNode node) const { return tv->GetPath(node); }

// The two parts have different units: x is the horizontal offset, y the index of the top row.
TPoint TTreeSaver::GetScrollPos() const { return TPoint{tv->OffsetX(), static_cast<std::int32_t>(tv->TopRow())}; }

void TTreeSaver::SetScrollPos(TPoint pos) {
    // A part that is zero leaves the tree's position in that direction as it is.
    if (pos.x > 0) tv->SetOffsetX(pos.x);
    if (pos.y > 0) tv->SetTopRow(pos.y);
}

void TTreeSaver::Clear() {
    sel_nodes.clear();
    exp_nodes.clear();
}

// Without doClear the new paths are added to those already held, while the scroll position is
// replaced in either case.
void TTreeSaver::Save(bool doClear) {
    scrol_pos = GetScrollPos();
    if (doClear) Clear();
    for (PVirtualNode n : tv->SelectedNodes()) sel_nodes.push_back(GetFullPath(n));
    // Depth first over the created nodes, children before their parent.
    std::function<void(PVirtualNode)> walk = [&](PVirtualNode parent) {
        for (unsigned i = 0;
             parent == nullptr ? i < tv->RootNodeCount() : tv->ChildrenCreated(parent) && i < tv->ChildCount(parent);
             ++i) {
            PVirtualNode n = tv->Child(parent, i);
            // For an expanded A with an expanded child B, the list gets B's path first and then
            // A's. Load reads it from the back and so opens A before it looks for B. Children not
            // yet created are left alone, so saving does not build them.
            walk(n);
            if (tv->Expanded(n)) exp_nodes.push_back(GetFullPath(n));
        }
    };
    walk(nullptr);
}

namespace {
// Every created node whose path equals path exactly. A text may itself hold "\", so each
// level follows every child whose "\" + text begins the rest of the path.
void FindByPath(TVirtualTree& tv, PVirtualNode parent, std::wstring_view rest, std::vector<PVirtualNode>& out) {
    unsigned count = parent == nullptr ? tv.RootNodeCount() : tv.ChildrenCreated(parent) ? tv.ChildCount(parent) : 0;
    for (unsigned i = 0; i < count; ++i) {
        PVirtualNode n = tv.Child(parent, i);
        std::wstring seg = L"\\" + tv.GetText(n, 0);
        // A sibling whose text is only the start of the name gets no further: for "\ABC" a node
        // "AB" leaves "C", which no child matches because each segment begins with "\".
        if (rest.substr(0, seg.size()) != seg) continue;
        if (rest.size() == seg.size())
            out.push_back(n);
        else
            FindByPath(tv, n, rest.substr(seg.size()), out);
    }
}
} // namespace

void TTreeSaver::Load() {
    // Ends the update in its destructor, so the tree does not stay locked if something below
    // throws.
    struct TUpdate {
        TVirtualTree& t;
        explicit TUpdate(TVirtualTree& tree) : t(tree) { t.BeginUpdate(); }
        ~TUpdate() { t.EndUpdate(); }
    } update(*tv);
    // Copies: expanding runs ProcessNode, which takes paths out of the lists.
    const TStrArray expanded = exp_nodes, selected = sel_nodes;
    for (auto it = expanded.rbegin(); it != expanded.rend(); ++it) {
        // The matches are collected before any is expanded, because expanding may create nodes
        // while the search is still walking the tree.
        std::vector<PVirtualNode> found;
        FindByPath(*tv, nullptr, *it, found);
        for (PVirtualNode n : found) tv->Expand(n);
    }
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        std::vector<PVirtualNode> found;
        FindByPath(*tv, nullptr, *it, found);
        for (PVirtualNode n : found) tv->Select(n);
    }
    // Comes last because the saved top row is an index, which fits only once the expanded nodes
    // are open again.
    SetScrollPos(scrol_pos);
}

// Restores the state of the node's direct children. For "\A" the path "\A\B" is handled now, while
// "\A\B\C" stays in the list until B itself is processed.
void TTreeSaver::ProcessNode(PVirtualNode node) {
    std::wstring prefix = GetFullPath(node) + L"\\";
    for (int list = 0; list < 2; ++list) {
        TStrArray& paths = list == 0 ? exp_nodes : sel_nodes;
        for (std::size_t i = paths.size(); i-- > 0;) {
            const std::wstring& p = paths[i];
            if (p.size() <= prefix.size() || !StartsText(prefix, p)) continue;
            // Copied before the erase below, since p refers into the list and is no longer valid
            // after it.
            std::wstring name = p.substr(prefix.size());
            if (name.find(L'\\') != std::wstring::npos) continue;
            // The path goes before the child is expanded, so a nested call does not meet it again.
            // It goes even when no child has that name.
            paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(i));
            for (unsigned k = 0; k < tv->ChildCount(node); ++k) {
                PVirtualNode child = tv->Child(node, k);
                // Only the first child with the name is taken, whereas Load acts on every node
                // that matches.
                if (EqualText(GetNodeText(child), name)) {
                    if (list == 0)
                        tv->Expand(child);
                    else
                        tv->Select(child);
                    break;
                }
            }
        }
    }
}

} // namespace qv
