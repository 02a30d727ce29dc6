// The virtual tree model.
#include "ui/vtv/VirtualTree.h"
#include "foundation/PageBlock.h"

#include <algorithm>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QV_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_NODE_POOL 0
#endif
#endif
#ifndef QV_NODE_POOL
// A value defined on the compiler command line is kept when no address sanitizer is detected;
// otherwise the pool is on.
#define QV_NODE_POOL 1
#endif

namespace qv {

// A level may hold 100,000 nodes: every byte of a leaf counts (the children's list, its row
// sums and the flags live out of line or in bits).
static_assert(sizeof(void*) != 8 || sizeof(TVirtualNode) <= 48);

#if QV_NODE_POOL
namespace {

// Nodes carved from 4 MB blocks; a freed node goes on a list (linked through its first word)
// that the next node takes first. The blocks stay for the process: a tree's next fill reuses
// them. Any thread may make or free nodes.
class TNodePool {
public:
    // Freed slots are used before fresh memory. Because free_ links the slots through their own
    // first word, the list needs no storage of its own, and the node must already be destroyed
    // when its slot arrives here through Give.
    void* Take(std::size_t bytes) {
        std::lock_guard<std::mutex> g(m_);
        if (free_) {
            void* p = free_;
            free_ = *static_cast<void**>(p);
            return p;
        }
        // Both pointers start null, so the first call finds 0 bytes left and fetches a block. When
        // a block runs out, a tail shorter than one slot stays unused.
        if (size_t(end_ - next_) < kSlot) {
            blocks_.emplace_back(kBlock);
            next_ = blocks_.back().data();
            end_ = next_ + kBlock;
        }
        (void)bytes;
        void* p = next_;
        next_ += kSlot;
        return p;
    }
    void Give(void* p) {
        std::lock_guard<std::mutex> g(m_);
        *static_cast<void**>(p) = free_;
        free_ = p;
    }
    // Node size rounded up to the strictest fundamental alignment, so that slots laid end to end
    // stay aligned. With an alignment of 16, a size of 40 gives (40 + 15) / 16 * 16 = 48, and 48
    // stays 48.
    static constexpr std::size_t kSlot =
        (sizeof(TVirtualNode) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

private:
    // 4 << 20 is 4,194,304 bytes. With 48-byte slots that is 87,381 nodes, so a level of 100,000
    // takes two blocks.
    static constexpr std::size_t kBlock = std::size_t(4) << 20;
    std::mutex m_;
    std::vector<TPageBlock> blocks_;
    void* free_ = nullptr;
    std::uint8_t *next_ = nullptr, *end_ = nullptr;
};

// Never destroyed: nodes of static trees may be freed after the pool's own end would be.
TNodePool& NodePool() {
    static TNodePool* pool = new TNodePool;
    return *pool;
}

} // namespace

void* TVirtualNode::operator new(std::size_t bytes) {
    if (bytes > TNodePool::kSlot) return ::operator new(bytes); // never: the struct has no heirs
    return NodePool().Take(bytes);
}

void TVirtualNode::operator delete(void* p) noexcept {
    if (p) NodePool().Give(p);
}
#else
void* TVirtualNode::operator new(std::size_t bytes) { return ::operator new(bytes); }
void TVirtualNode::operator delete(void* p) noexcept { ::operator delete(p); }
#endif

// A leaf has no kidData and gets one shared empty list, so reading the children of a leaf
// allocates nothing. The reference for a leaf goes out of date once OwnKids gives it a list of its
// own.
const std::vector<TVirtualNode*>& TVirtualNode::Kids() const {
    static const std::vector<TVirtualNode*> none;
    return kidData ? kidData->list : none;
}

// Allocates on first use, so call it where the node is about to get children or row sums; plain
// reads go through Kids.
TVirtualNode::TKids& TVirtualNode::OwnKids() {
    if (!kidData) kidData = std::make_unique<TKids>();
    return *kidData;
}

unsigned TVirtualNode::Level() const {
    unsigned level = 0;
    // The hidden root is the one node in the tree without a parent, and it is not counted. For
    // \Tables\Orders, Orders counts Tables and stops at the root, giving 1; Tables gives 0.
    for (const TVirtualNode* p = parent; p && p->parent; p = p->parent) ++level;
    return level;
}

// Counts model calls that may run callbacks; nodes removed meanwhile are freed when the
// outermost one ends, so no caller up the stack holds a freed node.
class TVirtualTree::TCallScope {
public:
    explicit TCallScope(TVirtualTree& tree) : FTree(tree) { ++FTree.FCallDepth; }
    // Runs on every way out, exceptions included, so the depth stays balanced. Freeing calls
    // OnFreeNode, whose exceptions FreeNode swallows, so none of them escapes from this
    // destructor.
    ~TCallScope() {
        if (--FTree.FCallDepth == 0) FTree.FreeDetached();
    }
    TCallScope(const TCallScope&) = delete;
    TCallScope& operator=(const TCallScope&) = delete;

private:
    TVirtualTree& FTree;
};

// The hidden root starts initialised, expanded and with its children marked as created. InitNode
// and CreateChildren therefore return at once for it, and its ChildRows is the number of visible
// rows in the whole tree.
TVirtualTree::TVirtualTree() : FRoot(new TVirtualNode) {
    FRoot->initialized = true;
    FRoot->hasChildren = true;
    FRoot->childrenCreated = true;
    FRoot->expanded = true;
}

TVirtualTree::~TVirtualTree() {
    // Nodes are released through the usual path, so OnFreeNode still runs for each of them during
    // destruction; whatever the handler captured must still be alive then. The root is deleted
    // directly and is not reported.
    Clear();
    FreeDetached();
    delete FRoot;
}

// ---- Rows ---------------------------------------------------------------------------------

void TVirtualTree::SetRows(TVirtualNode* node) {
    // A hidden node counts 0 rows and takes its subtree with it, a collapsed one counts 1, an
    // expanded one 1 plus its children's rows. With three leaf children, collapsing goes from 4 to
    // 1, and the delta of -3 is passed up.
    std::int64_t rows = node->visible ? 1 + (node->expanded ? node->ChildRows() : 0) : 0;
    std::int64_t delta = rows - node->rows;
    node->rows = rows;
    if (delta) ++FChangeStamp;
    // SetRows and AddRows call each other up the parent chain. The climb ends at the first
    // ancestor whose own total does not change, such as a collapsed one, so a change below a
    // closed node costs little.
    if (delta && node->parent) AddRows(node->parent, delta);
}

void TVirtualTree::AddRows(TVirtualNode* parent, std::int64_t delta) {
    // A delta of 0 still goes on when there is a child list: removing a hidden child changes no
    // row count but shifts the positions in the list, so the prefix sums must be marked dirty.
    if (!delta && !parent->kidData) return;
    TVirtualNode::TKids& k = parent->OwnKids();
    // The sum is kept even while the parent is collapsed, so expanding it later needs no walk over
    // its children.
    k.rows += delta;
    k.prefixDirty = true;
    if (parent != FRoot) SetRows(parent);
}

void TVirtualTree::BuildPrefix(TVirtualNode* node) {
    TVirtualNode::TKids& k = node->OwnKids();
    if (!k.prefixDirty) return;
    // One entry more than there are children; the last one holds the total. Children with 1, 0 and
    // 4 rows give 0, 1, 1, 5. The sums are rebuilt on the next lookup after a change, so many
    // changes in a row cost one rebuild.
    k.prefix.resize(k.list.size() + 1);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < k.list.size(); ++i) {
        k.prefix[i] = sum;
        sum += k.list[i]->rows;
    }
    k.prefix[k.list.size()] = sum;
    k.prefixDirty = false;
}

void TVirtualTree::Renumber(TVirtualNode* node) {
    ++FChangeStamp;
    // index must equal the position in the parent's list: Detach erases by it, and RowOf and
    // GetNextCreated look up siblings with it.
    for (std::size_t i = 0; i < node->Kids().size(); ++i) node->Kids()[i]->index = static_cast<unsigned>(i);
    if (node->kidData) node->kidData->prefixDirty = true;
}

std::int64_t TVirtualTree::VisibleCount() const { return FRoot->ChildRows(); }

PVirtualNode TVirtualTree::NodeAtRow(std::int64_t row) {
    // The range check guarantees that the search below finds a child at each level; the loop has
    // no other way out for a row past the end.
    if (row < 0 || row >= FRoot->ChildRows()) return nullptr;
    TVirtualNode* p = FRoot;
    for (;;) {
        BuildPrefix(p);
        // The last child whose rows start at or before row (hidden children have none).
        const std::vector<std::int64_t>& prefix = p->kidData->prefix;
        // Finds the first sum greater than row and steps back one. With sums 0, 1, 1, 5 and row 3
        // that is the entry 5 at position 3, so child 2; the hidden child 1 shares its sum with
        // child 2 and is passed over.
        auto it = std::upper_bound(prefix.begin(), prefix.end(), row);
        std::size_t idx = static_cast<std::size_t>(it - prefix.begin()) - 1;
        TVirtualNode* c = p->kidData->list[idx];
        row -= prefix[idx];
        if (row == 0) return c;
        // Steps over the child's own row, so what remains counts within its children. Row 3 in the
        // example above becomes 3 - 1 = 2, then 1: the row with offset 1 below child 2.
        row -= 1;
        p = c;
    }
}

std::int64_t TVirtualTree::RowOf(PVirtualNode node) {
    if (!node || node->deleted) return -1;
    // The whole chain is checked first, because the prefix sums of a collapsed parent still count
    // its children and would give a row that is not shown.
    for (TVirtualNode* n = node; n != FRoot; n = n->parent) {
        if (!n->visible) return -1;
        if (n->parent != FRoot && !n->parent->expanded) return -1;
    }
    std::int64_t row = 0;
    for (TVirtualNode* n = node; n != FRoot; n = n->parent) {
        BuildPrefix(n->parent);
        row += n->parent->kidData->prefix[n->index];
        // Each ancestor takes one row itself, above its children. The second leaf below child 2 in
        // the example of sums 0, 1, 1, 5 gets 1, then 1 + 1 for child 2, so row 3: the inverse of
        // NodeAtRow.
        if (n != node) row += 1;
    }
    return row;
}

void TVirtualTree::ClampTopRow() {
    // Needed whenever rows may have disappeared. With 10 rows left a top row of 12 becomes 9, and
    // with no rows it becomes 0.
    if (FTopRow >= FRoot->ChildRows()) FTopRow = FRoot->ChildRows() > 0 ? FRoot->ChildRows() - 1 : 0;
    if (FTopRow < 0) FTopRow = 0;
}

void TVirtualTree::SetTopRow(std::int64_t row) {
    ++FChangeStamp;
    FTopRow = row;
    ClampTopRow();
}

// ---- Building and removing ----------------------------------------------------------------

unsigned TVirtualTree::RootNodeCount() const { return static_cast<unsigned>(FRoot->Kids().size()); }

void TVirtualTree::SetRootNodeCount(unsigned count) {
    // The count is adjusted, not rebuilt: going from 5 to 3 removes the last two nodes, going from
    // 3 to 5 appends two, and the others keep their state. The scope delays freeing until the
    // loops are done.
    TCallScope scope(*this);
    while (FRoot->Kids().size() > count) DeleteNode(FRoot->Kids().back());
    while (FRoot->Kids().size() < count) AddChild(nullptr);
}

PVirtualNode TVirtualTree::AddChild(PVirtualNode parent, std::any data) {
    // nullptr stands for the hidden root, which is how top-level nodes are added.
    TVirtualNode* p = Real(parent);
    if (p->deleted) return nullptr;
    auto* node = new TVirtualNode;
    node->Data = std::move(data);
    node->parent = p;
    node->index = static_cast<unsigned>(p->Kids().size());
    p->OwnKids().list.push_back(node);
    // With this flag set CreateChildren does nothing for the parent, so OnInitChildren is not
    // asked for a count on top of children added by hand.
    p->childrenCreated = true;
    p->hasChildren = true;
    ++FTotal;
    // A new node is one visible row. If the parent is collapsed, its sum grows but its own row
    // count does not, and the change stops there.
    AddRows(p, 1);
    return node;
}

// The subtree of node: marked removed, out of the selection and the count, into the graveyard.
void TVirtualTree::MarkRemoved(TVirtualNode* node) {
    std::vector<TVirtualNode*> stack{node};
    while (!stack.empty()) {
        TVirtualNode* n = stack.back();
        stack.pop_back();
        n->deleted = true;
        --FTotal;
        // The selection must not keep a pointer to a node that is about to be freed. The search is
        // linear, so removing many selected nodes costs time in proportion to the selection's
        // length each time.
        if (n->selected) FSelection.erase(std::find(FSelection.begin(), FSelection.end(), n));
        for (TVirtualNode* k : n->Kids()) stack.push_back(k);
    }
    // Just the top of the subtree is queued; FreeNode reaches the rest through the child lists, so
    // queuing descendants as well would free them twice.
    FGraveyard.push_back(node);
}

// After children of p were removed: a node left without children collapses.
void TVirtualTree::ChildrenRemoved(TVirtualNode* p) {
    if (p != FRoot && p->Kids().empty()) {
        p->hasChildren = false;
        if (p->expanded) {
            p->expanded = false;
            SetRows(p);
        }
    }
    // Operations that run callbacks compare this number before and after to learn that nodes were
    // removed, so each removal has to come through here.
    ++FGeneration;
    ClampTopRow();
}

void TVirtualTree::Detach(TVirtualNode* node) {
    TVirtualNode* p = node->parent;
    p->kidData->list.erase(p->kidData->list.begin() + node->index);
    // Starts at the removed position: the siblings behind it each moved up by one.
    for (std::size_t i = node->index; i < p->Kids().size(); ++i) p->Kids()[i]->index = static_cast<unsigned>(i);
    AddRows(p, -node->rows);
    MarkRemoved(node);
    ChildrenRemoved(p);
}

void TVirtualTree::DeleteNode(PVirtualNode node) {
    if (!node || node == FRoot || node->deleted) return;
    TCallScope scope(*this);
    TVirtualNode* p = node->parent;
    Detach(node);
    // Removing a child can decide a tri-state parent: if the one unchecked child of three goes,
    // the parent turns from mixed to checked. With no children left the parent keeps its state.
    if (p != FRoot && !p->Kids().empty()) CheckUp(p);
}

void TVirtualTree::DeleteChildren(PVirtualNode node) {
    TVirtualNode* p = Real(node);
    if (p->deleted) return;
    TCallScope scope(*this);
    std::vector<TVirtualNode*> kids;
    // Taking the whole list at once avoids shifting and renumbering the siblings for each removed
    // child.
    if (p->kidData) kids.swap(p->kidData->list);
    AddRows(p, -p->ChildRows());
    for (TVirtualNode* k : kids) MarkRemoved(k);
    ChildrenRemoved(p);
    if (p == FRoot) {
        FTopRow = 0;
        FOffsetX = 0;
    }
}

void TVirtualTree::Clear() { DeleteChildren(nullptr); }

void TVirtualTree::FreeDetached() {
    // Repeats because OnFreeNode may remove more nodes, which land in the emptied graveyard while
    // this batch is being freed.
    while (!FGraveyard.empty()) {
        std::vector<TVirtualNode*> dead;
        dead.swap(FGraveyard);
        ++FCallDepth; // an OnFreeNode that removes more only adds to the graveyard
        for (TVirtualNode* n : dead) FreeNode(n);
        --FCallDepth;
    }
}

void TVirtualTree::FreeNode(TVirtualNode* node) {
    std::vector<TVirtualNode*> stack{node};
    std::vector<TVirtualNode*> order;
    while (!stack.empty()) {
        TVirtualNode* n = stack.back();
        stack.pop_back();
        order.push_back(n);
        for (TVirtualNode* k : n->Kids()) stack.push_back(k);
    }
    // order lists each parent before its descendants, so walking it backwards frees children
    // first. The subtree is collected beforehand because deleting a node destroys its child list.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (OnFreeNode) {
            try {
                OnFreeNode(*this, *it);
            } catch (...) {
                // seam-check: allow empty-catch — freeing cannot fail: the node goes regardless.
            }
        }
        delete *it;
    }
}

// ---- Lazy state ---------------------------------------------------------------------------

void TVirtualTree::InitNode(PVirtualNode node) {
    if (!node || node->initialized || node->deleted) return;
    TCallScope scope(*this);
    TNodeInit init;
    TVirtualNode* p = node->parent;
    // Only an initialised tri-state parent can match, as the type is ctNone until then. A mixed
    // parent passes nothing on, so the child starts unchecked unless the callback says otherwise.
    if (p != FRoot && p->checkType == ctTriStateCheckBox && p->checkState != csMixedNormal)
        init.checkState = p->checkState;
    if (OnInitNode) {
        std::uint64_t gen = FGeneration;
        OnInitNode(*this, node, init);
        if (Stale(gen) && node->deleted) return;
        if (node->initialized) return; // initialised again from inside the callback
    }
    // Set after the callback has returned, so if it throws the node stays uninitialised and the
    // next access tries again.
    node->initialized = true;
    // Children added from inside the callback count even when it left hasChildren false.
    node->hasChildren = init.hasChildren || !node->Kids().empty();
    node->checkType = init.checkType;
    node->checkState = init.checkType == ctNone ? csUncheckedNormal : init.checkState;
    if (init.expanded && node->hasChildren) Expand(node);
}

void TVirtualTree::CreateChildren(TVirtualNode* node) {
    if (node->childrenCreated || node->deleted) return;
    TCallScope scope(*this);
    unsigned count = 0;
    if (OnInitChildren) {
        // Noted before the callback. A removal elsewhere in the tree does not stop the work here;
        // the removal of node itself does.
        std::uint64_t gen = FGeneration;
        OnInitChildren(*this, node, count);
        if (Stale(gen) && node->deleted) return;
    }
    // If the callback added children itself with AddChild, the flag is already set and the count
    // it returned is ignored.
    if (!node->childrenCreated) {
        if (count) {
            std::vector<TVirtualNode*>& list = node->OwnKids().list;
            list.reserve(list.size() + count);
            for (unsigned i = 0; i < count; ++i) {
                auto* k = new TVirtualNode;
                k->parent = node;
                k->index = static_cast<unsigned>(list.size());
                list.push_back(k);
            }
        }
        FTotal += count;
        node->childrenCreated = true;
        AddRows(node, count);
    }
    // A node may promise children and turn out to have none; clearing the flag makes HasChildren
    // report that from now on.
    if (node->Kids().empty()) node->hasChildren = false;
    // Done before OnChildrenCreated, so that handler sees the children in their sorted order.
    if (FSortColumn >= 0 && node->Kids().size() > 1) SortKids(node, FSortColumn, FSortDirection, false);
    if (OnChildrenCreated && !node->deleted) OnChildrenCreated(*this, node == FRoot ? nullptr : node);
}

bool TVirtualTree::HasChildren(PVirtualNode node) {
    TCallScope scope(*this);
    InitNode(node);
    return !node->deleted && node->hasChildren;
}

unsigned TVirtualTree::ChildCount(PVirtualNode node) {
    TVirtualNode* n = Real(node);
    if (n != FRoot) {
        TCallScope scope(*this);
        InitNode(n);
        if (n->hasChildren) CreateChildren(n);
    }
    return n->deleted ? 0 : static_cast<unsigned>(n->Kids().size());
}

PVirtualNode TVirtualTree::Child(PVirtualNode node, unsigned index) {
    if (index >= ChildCount(node)) return nullptr;
    return Real(node)->Kids()[index];
}

std::wstring TVirtualTree::GetText(PVirtualNode node, int column) {
    TCallScope scope(*this);
    InitNode(node);
    if (!OnGetText || node->deleted) return {};
    return OnGetText(*this, node, column);
}

// ---- Expansion and visibility -------------------------------------------------------------

bool TVirtualTree::Expand(PVirtualNode node) {
    if (!node || node->deleted) return false;
    TCallScope scope(*this);
    std::uint64_t gen = FGeneration;
    InitNode(node);
    if (node->deleted) return false;
    // InitNode may already have expanded the node, when the callback asked for it; OnExpanding is
    // then not run a second time.
    if (node->expanded) return true;
    if (!node->hasChildren) return false;
    bool allowed = true;
    if (OnExpanding) OnExpanding(*this, node, allowed);
    if (!allowed || (Stale(gen) && node->deleted)) return false;
    CreateChildren(node);
    // Creating the children ran callbacks, which may have removed the node, left it empty or
    // expanded it already. The result tells whether it is open now.
    if (node->deleted || node->Kids().empty() || node->expanded) return !node->deleted && node->expanded;
    // Children the expanding handler added itself come in the tree's order too.
    if (HasOption(toAutoSort) && FSortColumn >= 0 && node->Kids().size() > 1) {
        SortKids(node, FSortColumn, FSortDirection, false);
        if (node->deleted || node->expanded) return !node->deleted && node->expanded;
    }
    node->expanded = true;
    // Must follow the flag, as SetRows derives the row count from it.
    SetRows(node);
    return true;
}

bool TVirtualTree::Collapse(PVirtualNode node) {
    if (!node || node->deleted) return false;
    if (!node->expanded) return true;
    TCallScope scope(*this);
    bool allowed = true;
    if (OnCollapsing) OnCollapsing(*this, node, allowed);
    if (!allowed || node->deleted) return false;
    // The children keep their own expanded flags and row sums, so opening the node again shows the
    // subtree as it was.
    node->expanded = false;
    SetRows(node);
    ClampTopRow();
    return true;
}

void TVirtualTree::FullExpand(PVirtualNode node) {
    TCallScope scope(*this);
    std::uint64_t gen = FGeneration;
    std::vector<TVirtualNode*> stack;
    if (node)
        stack.push_back(node);
    else
        for (auto it = FRoot->Kids().rbegin(); it != FRoot->Kids().rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        TVirtualNode* n = stack.back();
        stack.pop_back();
        // A refused node stays closed, but children it already has are still visited below.
        Expand(n);
        if (Stale(gen)) return; // something was removed: the walk's nodes may be gone
        // Pushed last to first, so the first child is taken next and the handlers run in the
        // tree's display order.
        for (auto it = n->Kids().rbegin(); it != n->Kids().rend(); ++it) stack.push_back(*it);
    }
}

void TVirtualTree::FullCollapse(PVirtualNode node) {
    TCallScope scope(*this);
    std::uint64_t gen = FGeneration;
    std::vector<TVirtualNode*> order;
    std::vector<TVirtualNode*> stack;
    if (node)
        stack.push_back(node);
    else
        stack.assign(FRoot->Kids().begin(), FRoot->Kids().end());
    while (!stack.empty()) {
        TVirtualNode* n = stack.back();
        stack.pop_back();
        order.push_back(n);
        for (TVirtualNode* k : n->Kids()) stack.push_back(k);
    }
    // Deepest first, so each collapse changes the row counts only once up the chain.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Collapse(*it);
        // Any removal ends the walk, since order may hold nodes that are gone. Nodes collapsed so
        // far stay collapsed.
        if (Stale(gen)) return;
    }
}

void TVirtualTree::SetVisible(PVirtualNode node, bool visible) {
    if (!node || node->deleted || node->visible == visible) return;
    node->visible = visible;
    SetRows(node);
    ClampTopRow();
}

void TVirtualTree::ApplyFilter(const std::function<bool(PVirtualNode)>& keep) {
    TCallScope scope(*this);
    std::uint64_t gen = FGeneration;
    // Post-order over the created nodes; decide everything first, then apply, so a keep
    // that throws changes nothing.
    std::vector<std::pair<TVirtualNode*, bool>> verdicts;
    // Each entry holds a node and the position of its next child to visit. anyKept runs parallel
    // to it and tells whether any child of that node was kept.
    std::vector<std::pair<TVirtualNode*, std::size_t>> stack{{FRoot, 0}};
    std::vector<bool> anyKept{false};
    while (!stack.empty()) {
        auto& [n, next] = stack.back();
        if (next < n->Kids().size()) {
            TVirtualNode* k = n->Kids()[next++];
            stack.push_back({k, 0});
            anyKept.push_back(false);
            // The push may have moved the stack's storage, so n and next must not be used again in
            // this round.
            continue;
        }
        TVirtualNode* done = n;
        bool kidsKept = anyKept.back();
        stack.pop_back();
        anyKept.pop_back();
        if (done == FRoot) break;
        // keep is not called for a node with a kept child: it has to stay visible as the way to
        // that child.
        bool kept = kidsKept || keep(done);
        if (Stale(gen)) return;
        verdicts.push_back({done, kept});
        if (kept) anyKept.back() = true;
    }
    for (auto& [n, kept] : verdicts) {
        // Verdicts come children first, so a parent's rows are computed from sums that are already
        // final.
        n->visible = kept;
        SetRows(n);
    }
    ClampTopRow();
}

void TVirtualTree::ClearFilter() {
    for (TVirtualNode* n = GetFirstCreated(); n; n = GetNextCreated(n)) SetVisible(n, true);
}

// ---- Checks -------------------------------------------------------------------------------

TCheckType TVirtualTree::CheckType(PVirtualNode node) {
    TCallScope scope(*this);
    InitNode(node);
    return node->checkType;
}

TCheckState TVirtualTree::CheckState(PVirtualNode node) {
    TCallScope scope(*this);
    InitNode(node);
    return node->checkState;
}

void TVirtualTree::SetCheckType(PVirtualNode node, TCheckType type) {
    TCallScope scope(*this);
    InitNode(node);
    if (node->deleted) return;
    node->checkType = type;
    // A node without a box holds no state, the same rule InitNode applies.
    if (type == ctNone) node->checkState = csUncheckedNormal;
}

bool TVirtualTree::SetCheckState(PVirtualNode node, TCheckState state) {
    if (!node || node->deleted) return false;
    TCallScope scope(*this);
    std::uint64_t gen = FGeneration;
    InitNode(node);
    if (node->deleted || node->checkType == ctNone) return false;
    // Nothing to change counts as success, and neither OnChecking nor OnChecked runs.
    if (node->checkState == state) return true;
    // Every sibling whose state decides a tri-state ancestor is initialised before anything
    // changes, so a failing init leaves all states as they were.
    for (TVirtualNode* p = node->parent; p != FRoot && p->checkType == ctTriStateCheckBox; p = p->parent)
        for (TVirtualNode* k : std::vector<TVirtualNode*>(p->Kids())) {
            InitNode(k);
            if (Stale(gen)) return false;
        }
    bool allowed = true;
    if (OnChecking) OnChecking(*this, node, state, allowed);
    // A handler that removes any node, not just this one, also stops the change before a state was
    // touched.
    if (!allowed || Stale(gen)) return false;
    node->checkState = state;
    ++FChangeStamp;
    // Down first, then up: the ancestors are computed from the new states. A mixed state is not
    // passed down, as it says nothing about a single child.
    if (node->checkType == ctTriStateCheckBox && state != csMixedNormal) CheckDown(node, state);
    CheckUp(node->parent);
    if (OnChecked) OnChecked(*this, node);
    return true;
}

void TVirtualTree::CheckDown(TVirtualNode* node, TCheckState state) {
    std::vector<TVirtualNode*> stack(node->Kids().begin(), node->Kids().end());
    while (!stack.empty()) {
        TVirtualNode* k = stack.back();
        stack.pop_back();
        // Uninitialised children take the parent's state when they are initialised.
        if (!k->initialized || k->checkType == ctNone || k->checkDisabled) continue;
        k->checkState = state;
        if (k->checkType == ctTriStateCheckBox)
            for (TVirtualNode* g : k->Kids()) stack.push_back(g);
    }
}

void TVirtualTree::CheckUp(TVirtualNode* node) {
    for (TVirtualNode* p = node; p != FRoot && p->checkType == ctTriStateCheckBox; p = p->parent) {
        int checked = 0, unchecked = 0, total = 0;
        for (TVirtualNode* k : p->Kids()) {
            if (!k->initialized || k->checkType == ctNone) continue;
            // Mixed children add to the total alone, so one of them makes the parent mixed. With
            // two checked and one mixed, checked is 2 of 3 and the parent becomes mixed.
            ++total;
            if (k->checkState == csCheckedNormal)
                ++checked;
            else if (k->checkState == csUncheckedNormal)
                ++unchecked;
        }
        if (total == 0) return;
        TCheckState s = checked == total ? csCheckedNormal : unchecked == total ? csUncheckedNormal : csMixedNormal;
        // An unchanged parent cannot change what its own ancestors compute, so the climb ends
        // here.
        if (s == p->checkState) return;
        p->checkState = s;
    }
}

// ---- Selection ----------------------------------------------------------------------------

void TVirtualTree::Select(PVirtualNode node, bool selected) {
    if (!node || node->deleted || node->selected == selected) return;
    // The flag and FSelection change together: each selected node is in the list exactly once,
    // which lets MarkRemoved and the erase below rely on finding it.
    node->selected = selected;
    ++FChangeStamp;
    if (selected)
        FSelection.push_back(node);
    else
        FSelection.erase(std::find(FSelection.begin(), FSelection.end(), node));
}

bool TVirtualTree::AddToSelection(PVirtualNode node) {
    if (!node || node->deleted) return false;
    // The first selected node sets the parent for all others. A node that is already selected
    // passes and gives true, with no second entry.
    if (HasOption(toSiblingSelectConstraint) && !FSelection.empty() && FSelection.front()->parent != node->parent)
        return false;
    Select(node, true);
    return true;
}

void TVirtualTree::SelectRange(PVirtualNode from, PVirtualNode to) {
    if (!from || !to || from->deleted || to->deleted) return;
    std::int64_t a = RowOf(from), b = RowOf(to);
    if (a < 0 || b < 0) return;
    if (a > b) std::swap(a, b);
    const bool siblings = HasOption(toSiblingSelectConstraint);
    // With the sibling constraint an existing selection decides the parent; from decides it when
    // nothing is selected. Rows of other parents inside the range are passed over.
    TVirtualNode* parent = FSelection.empty() ? from->parent : FSelection.front()->parent;
    PVirtualNode n = NodeAtRow(a);
    for (std::int64_t row = a; n && row <= b; ++row, n = GetNextVisible(n))
        if (!siblings || n->parent == parent) Select(n, true);
}

void TVirtualTree::ClearSelection() {
    for (TVirtualNode* n : FSelection) n->selected = false;
    FSelection.clear();
    ++FChangeStamp;
}

// ---- Sorting ------------------------------------------------------------------------------

void TVirtualTree::SortTree(int column, TSortDirection direction) {
    FSortColumn = column;
    FSortDirection = direction;
    // A negative column stops sorting children created later but leaves the present order as it
    // is.
    if (column >= 0) SortKids(FRoot, column, direction, true);
}

void TVirtualTree::Sort(PVirtualNode node, int column, TSortDirection direction, bool recursive) {
    SortKids(Real(node), column, direction, recursive);
}

void TVirtualTree::SortKids(TVirtualNode* node, int column, TSortDirection direction, bool recursive) {
    if (node->deleted) return;
    TCallScope scope(*this);
    std::uint64_t gen = FGeneration;
    std::vector<TVirtualNode*> pending{node};
    while (!pending.empty()) {
        TVirtualNode* p = pending.back();
        pending.pop_back();
        if (!p->kidData) continue; // no children: nothing to order
        // Sorted on a copy: a compare that throws or clears the tree leaves the order alone.
        std::vector<TVirtualNode*> sorted = p->Kids();
        auto less = [&](TVirtualNode* a, TVirtualNode* b) {
            // Once a node was removed every comparison answers false without running a callback,
            // so the sort finishes quickly and its result is dropped below.
            if (Stale(gen)) return false;
            int r =
                OnCompareNodes ? OnCompareNodes(*this, a, b, column) : GetText(a, column).compare(GetText(b, column));
            return direction == sdAscending ? r < 0 : r > 0;
        };
        std::stable_sort(sorted.begin(), sorted.end(), less);
        if (Stale(gen)) return;
        // The list is replaced in one step and renumbered at once, as the index of each child is
        // wrong until then.
        p->kidData->list = std::move(sorted);
        Renumber(p);
        if (recursive)
            for (TVirtualNode* k : p->Kids())
                if (k->childrenCreated && k->Kids().size() > 1) pending.push_back(k);
    }
}

// ---- Iteration ----------------------------------------------------------------------------

PVirtualNode TVirtualTree::GetFirst() { return FRoot->Kids().empty() ? nullptr : FRoot->Kids()[0]; }

PVirtualNode TVirtualTree::GetNext(PVirtualNode node) {
    if (!node || node->deleted) return nullptr;
    // Creating the children may remove node itself. The scope keeps it allocated until this call
    // ends, so its deleted flag can still be read.
    TCallScope scope(*this);
    ChildCount(node);
    return GetNextCreated(node); // nullptr when creating the children removed node
}

PVirtualNode TVirtualTree::GetFirstCreated() const { return FRoot->Kids().empty() ? nullptr : FRoot->Kids()[0]; }

PVirtualNode TVirtualTree::GetNextCreated(PVirtualNode node) const {
    if (!node || node->deleted) return nullptr;
    // First child, else the next sibling, else the next sibling of the nearest ancestor that has
    // one; past the last node the climb reaches the root and gives nullptr.
    if (!node->Kids().empty()) return node->Kids()[0];
    for (TVirtualNode* n = node; n != FRoot; n = n->parent)
        if (n->index + 1 < n->parent->Kids().size()) return n->parent->Kids()[n->index + 1];
    return nullptr;
}

PVirtualNode TVirtualTree::GetFirstVisible() { return NodeAtRow(0); }

PVirtualNode TVirtualTree::GetNextVisible(PVirtualNode node) {
    std::int64_t row = RowOf(node);
    return row < 0 ? nullptr : NodeAtRow(row + 1);
}

PVirtualNode TVirtualTree::GetFirstChecked(TCheckState state) {
    // CheckState may initialise the node and so run callbacks. This outer scope keeps the node
    // readable for the deleted test after the inner call has ended.
    TCallScope scope(*this);
    PVirtualNode n = GetFirstCreated();
    if (n && CheckState(n) == state && !n->deleted) return n;
    return GetNextChecked(n, state);
}

PVirtualNode TVirtualTree::GetNextChecked(PVirtualNode node, TCheckState state) {
    TCallScope scope(*this);
    for (PVirtualNode n = GetNextCreated(node); n; n = GetNextCreated(n)) {
        TCheckState s = CheckState(n);
        // The way onward from a removed node is lost, so the search ends even if later nodes
        // match.
        if (n->deleted) return nullptr;
        if (s == state) return n;
    }
    return nullptr;
}

PVirtualNode TVirtualTree::GetFirstSelected() const {
    // Walks all created nodes in tree order, which can differ from the order of selection that
    // SelectedNodes gives. An empty tree gives nullptr through GetNextSelected.
    PVirtualNode n = GetFirstCreated();
    return n && n->selected ? n : GetNextSelected(n);
}

PVirtualNode TVirtualTree::GetNextSelected(PVirtualNode node) const {
    for (PVirtualNode n = GetNextCreated(node); n; n = GetNextCreated(n))
        if (n->selected) return n;
    return nullptr;
}

// ---- Paths --------------------------------------------------------------------------------

std::wstring TVirtualTree::GetPath(PVirtualNode node) {
    std::vector<TVirtualNode*> chain;
    // Collected from the node upwards and joined backwards, so the top level comes first. nullptr
    // or the root gives an empty path.
    for (TVirtualNode* n = node; n && n != FRoot; n = n->parent) chain.push_back(n);
    std::wstring path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path += L"\\" + GetText(*it, 0);
    return path;
}

} // namespace qv
