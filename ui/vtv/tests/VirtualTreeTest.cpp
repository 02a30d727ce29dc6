// The virtual tree model: laziness, the visible-row index, checks, sort, filter, iteration,
// and callbacks that clear the tree or throw.
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include "foundation/MySysUtils.h"
#include "ui/vtv/VirtualTree.h"

namespace qv {

namespace {

// A tree described by nested names, served to the model lazily; counts the callbacks.
struct TSpec {
    // Nodes keep pointers to these entries in Data, so the nested vectors must not change once a
    // tree has been built on them.
    std::wstring text;
    std::vector<TSpec> kids;
};

struct TLazyFixture {
    TVirtualTree tree;
    // The entry above the root nodes. It has no tree node of its own, and its text is not shown.
    TSpec top;
    int inits = 0, childInits = 0;

    // The handlers capture this and Data points into top, so the fixture must neither be moved nor
    // have top replaced while the tree is in use.
    explicit TLazyFixture(TSpec spec) : top(std::move(spec)) {
        tree.OnInitNode = [this](TVirtualTree& t, PVirtualNode n, TNodeInit& init) {
            ++inits;
            // A child finds its entry through its parent's Data, so the parent must be initialised
            // first. On an empty Data the any_cast would throw std::bad_any_cast.
            const TSpec* parent = n->Parent() ? std::any_cast<const TSpec*>(n->Parent()->Data) : &top;
            const TSpec* self = &parent->kids[n->Index()];
            // Index is read once, here. From then on the text comes from the stored pointer and no
            // longer depends on where the node stands among its siblings.
            n->Data = self;
            init.hasChildren = !self->kids.empty();
            (void)t;
        };
        tree.OnInitChildren = [this](TVirtualTree& t, PVirtualNode n, unsigned& count) {
            ++childInits;
            // Data is filled only by OnInitNode, so the node must be initialised before its kids
            // are counted. For a node that already is, the call does not run the handler again.
            t.InitNode(n);
            count = static_cast<unsigned>(std::any_cast<const TSpec*>(n->Data)->kids.size());
        };
        tree.OnGetText = [](TVirtualTree& t, PVirtualNode n, int) {
            t.InitNode(n);
            return std::any_cast<const TSpec*>(n->Data)->text;
        };
        tree.SetRootNodeCount(static_cast<unsigned>(top.kids.size()));
    }
    // GetNext creates children as it walks, so a lookup builds the tree up to the match, and all
    // of it when nothing matches. Tests that count lazy calls must not use it before their checks.
    PVirtualNode Path(const std::wstring& path) {
        for (PVirtualNode n = tree.GetFirst(); n; n = tree.GetNext(n))
            if (tree.GetPath(n) == path) return n;
        return nullptr;
    }
};

// Eleven nodes, four of them top-level. Orders and id each occur twice under different parents, so
// a full path is needed to tell them apart.
TSpec Schema() {
    return {L"",
            {{L"Tables", {{L"Orders", {{L"id", {}}, {L"total", {}}}}, {L"Customers", {{L"id", {}}}}}},
             {L"Views", {{L"v_sales", {}}}},
             {L"Tab", {{L"Orders", {}}}},
             {L"Empty", {}}}};
}

// The visible rows as a plain walk would list them.
std::vector<PVirtualNode> BruteRows(TVirtualTree& t) {
    std::vector<PVirtualNode> rows;
    std::function<void(PVirtualNode)> walk = [&](PVirtualNode p) {
        // ChildCount creates children that do not exist yet, so ChildrenCreated is asked first.
        // Otherwise the reference walk would change the tree it is meant to check.
        unsigned count = p ? (t.ChildrenCreated(p) ? t.ChildCount(p) : 0) : t.RootNodeCount();
        for (unsigned i = 0; i < count; ++i) {
            PVirtualNode n = t.Child(p, i);
            // Skipping a hidden node also skips everything below it, even when it is expanded.
            if (!t.IsVisible(n)) continue;
            rows.push_back(n);
            if (t.Expanded(n)) walk(n);
        }
    };
    walk(nullptr);
    return rows;
}

// Checks both directions of the index, row to node and node to row. A failed ASSERT leaves only
// this function, so a caller that loops has to test HasFatalFailure itself.
void ExpectRowIndexMatches(TVirtualTree& t) {
    std::vector<PVirtualNode> rows = BruteRows(t);
    ASSERT_EQ(t.VisibleCount(), static_cast<std::int64_t>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(t.NodeAtRow(static_cast<std::int64_t>(i)), rows[i]) << "row " << i;
        ASSERT_EQ(t.RowOf(rows[i]), static_cast<std::int64_t>(i));
    }
    // One past the last row must give null, also in a tree without rows, where that is row 0.
    EXPECT_EQ(t.NodeAtRow(static_cast<std::int64_t>(rows.size())), nullptr);
}

} // namespace

TEST(VirtualTree, NodesAreInitialisedAndChildrenCountedOnlyWhenNeeded) {
    TLazyFixture f(Schema());
    EXPECT_EQ(f.tree.TotalCount(), 4u);
    // Setting the root count creates the four nodes but leaves their initialisation to the first
    // use.
    EXPECT_EQ(f.inits, 0);
    std::uint64_t built = f.tree.ChangeStamp();
    PVirtualNode tables = f.tree.NodeAtRow(0); // rows need no init
    EXPECT_EQ(f.inits, 0);
    EXPECT_FALSE(f.tree.IsInitialized(tables));
    // The text handler calls InitNode, so the first read initialises the node; the second read
    // below finds it done, and the count stays at 1.
    EXPECT_EQ(f.tree.GetText(tables), L"Tables");
    EXPECT_EQ(f.inits, 1);
    EXPECT_EQ(f.tree.GetText(tables), L"Tables");
    EXPECT_EQ(f.inits, 1);
    EXPECT_EQ(f.childInits, 0);
    EXPECT_EQ(f.tree.ChangeStamp(), built);
    // Reading and lazy initialisation are no change a view must repaint for; expanding is.
    std::uint64_t stamp = f.tree.ChangeStamp();
    EXPECT_TRUE(f.tree.Expand(tables));
    EXPECT_GT(f.tree.ChangeStamp(), stamp);
    EXPECT_EQ(f.childInits, 1);
    // Four top-level nodes plus the two children of Tables. The grandchildren are not counted
    // because Orders and Customers have not been asked for theirs.
    EXPECT_EQ(f.tree.TotalCount(), 6u);
    EXPECT_FALSE(f.tree.IsInitialized(f.tree.Child(tables, 0)));
    EXPECT_EQ(f.tree.VisibleCount(), 6);
    // A node without children cannot expand; its row count stays.
    PVirtualNode empty = f.tree.Child(nullptr, 3);
    // Whether Empty has children is known only after its initialisation, which Expand therefore
    // has to run before it can refuse.
    EXPECT_FALSE(f.tree.Expand(empty));
    EXPECT_FALSE(f.tree.HasChildren(empty));
    EXPECT_EQ(f.tree.GetPath(f.tree.Child(tables, 1)), L"\\Tables\\Customers");
    EXPECT_EQ(f.tree.Child(tables, 1)->Level(), 1u);
}

TEST(VirtualTree, RowIndexFollowsExpandCollapseHideAndDelete) {
    TVirtualTree t;
    // The seed is fixed, so a failing step can be reproduced. OnInitChildren draws from the same
    // generator, so a change in when the tree creates children also changes all the steps that
    // follow.
    std::mt19937 rng(7);
    // Every node has up to 4 children, created on demand.
    t.OnInitNode = [&](TVirtualTree&, PVirtualNode n, TNodeInit& init) { init.hasChildren = n->Level() < 4; };
    // The count can be 0 although hasChildren was true, so expanding a node may add no rows at
    // all.
    t.OnInitChildren = [&](TVirtualTree&, PVirtualNode, unsigned& count) { count = rng() % 5; };
    t.SetRootNodeCount(6);
    ExpectRowIndexMatches(t);
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        std::int64_t rows = t.VisibleCount();
        // Everything may have been hidden or deleted by now, and the modulo below needs at least
        // one row.
        if (rows == 0) break;
        // Picks among visible rows only, so a node hidden by an earlier step is not drawn again
        // while it stays hidden.
        PVirtualNode n = t.NodeAtRow(static_cast<std::int64_t>(rng() % static_cast<unsigned>(rows)));
        switch (rng() % 6) {
            case 0:
            case 1:
                t.Expand(n);
                break;
            case 2:
                t.Collapse(n);
                break;
            case 3:
                t.SetVisible(n, false);
                break;
            case 4:
                // A deletion takes the whole subtree along, so it runs in about one step of 24 to
                // keep the tree from emptying early.
                if (rng() % 4 == 0) t.DeleteNode(n);
                break;
            case 5:
                if (n->Parent()) t.SetVisible(n->Parent(), true);
                // For a top-level node Parent is null, and the new node becomes another root.
                t.AddChild(n->Parent());
                break;
        }
        ExpectRowIndexMatches(t);
        if (HasFatalFailure()) return;
    }
    // Nodes hidden during the loop are still hidden, so the full expand is checked with gaps in
    // the rows.
    t.FullExpand();
    ExpectRowIndexMatches(t);
    t.FullCollapse();
    ExpectRowIndexMatches(t);
}

TEST(VirtualTree, TriStateChecksPropagateBothWays) {
    TVirtualTree t;
    t.OnInitNode = [](TVirtualTree&, PVirtualNode n, TNodeInit& init) {
        init.checkType = ctTriStateCheckBox;
        init.hasChildren = n->Level() < 2;
    };
    t.OnInitChildren = [](TVirtualTree&, PVirtualNode, unsigned& count) { count = 3; };
    t.SetRootNodeCount(1);
    PVirtualNode top = t.GetFirst();
    // Builds all 13 nodes, one top, three below it and nine leaves, so that no check state below
    // depends on late creation.
    t.FullExpand();
    PVirtualNode a = t.Child(top, 0), b = t.Child(top, 1), c = t.Child(top, 2);

    EXPECT_TRUE(t.SetCheckState(a, csCheckedNormal));
    EXPECT_EQ(t.CheckState(t.Child(a, 2)), csCheckedNormal); // down
    EXPECT_EQ(t.CheckState(top), csMixedNormal);             // up
    t.SetCheckState(b, csCheckedNormal);
    t.SetCheckState(c, csCheckedNormal);
    // The top turns from mixed to checked only when the last of its three children is checked.
    EXPECT_EQ(t.CheckState(top), csCheckedNormal);
    // One leaf is enough to make both levels above it mixed, c directly and the top through c.
    t.SetCheckState(t.Child(c, 0), csUncheckedNormal);
    EXPECT_EQ(t.CheckState(c), csMixedNormal);
    EXPECT_EQ(t.CheckState(top), csMixedNormal);
    t.SetCheckState(top, csUncheckedNormal);
    for (PVirtualNode n = t.GetFirst(); n; n = t.GetNext(n)) EXPECT_EQ(t.CheckState(n), csUncheckedNormal);
    EXPECT_EQ(t.GetFirstChecked(), nullptr);

    // OnChecking refuses: nothing changes anywhere.
    t.OnChecking = [&](TVirtualTree&, PVirtualNode n, TCheckState, bool& allowed) { allowed = n != b; };
    // The two checks below look one level down and one level up from b, since a refusal has to
    // come before either direction is touched.
    EXPECT_FALSE(t.SetCheckState(b, csCheckedNormal));
    EXPECT_EQ(t.CheckState(t.Child(b, 0)), csUncheckedNormal);
    EXPECT_EQ(t.CheckState(top), csUncheckedNormal);
}

TEST(VirtualTree, LazyChildrenTakeTheirCheckedParentsState) {
    TVirtualTree t;
    t.OnInitNode = [](TVirtualTree&, PVirtualNode n, TNodeInit& init) {
        init.checkType = ctTriStateCheckBox;
        init.hasChildren = n->Level() == 0;
    };
    t.OnInitChildren = [](TVirtualTree&, PVirtualNode, unsigned& count) { count = 3; };
    t.SetRootNodeCount(1);
    PVirtualNode top = t.GetFirst();
    // No child exists yet, so the state cannot be handed down now and has to be taken over when
    // the children are created.
    t.SetCheckState(top, csCheckedNormal);
    // Children created after the check start checked.
    ASSERT_EQ(t.ChildCount(top), 3u);
    PVirtualNode first = t.Child(top, 0);
    EXPECT_EQ(t.CheckState(first), csCheckedNormal);
    // Unchecking one while its siblings are still uninitialised: the siblings stay checked,
    // so the parent is mixed, not unchecked.
    EXPECT_FALSE(t.IsInitialized(t.Child(top, 2)));
    t.SetCheckState(first, csUncheckedNormal);
    EXPECT_EQ(t.CheckState(top), csMixedNormal);
    EXPECT_EQ(t.CheckState(t.Child(top, 2)), csCheckedNormal);
    std::vector<PVirtualNode> checked;
    for (PVirtualNode n = t.GetFirstChecked(); n; n = t.GetNextChecked(n)) checked.push_back(n);
    // The top is mixed and so does not count as checked. Only the two untouched children are
    // listed.
    EXPECT_EQ(checked, (std::vector<PVirtualNode>{t.Child(top, 1), t.Child(top, 2)}));
}

TEST(VirtualTree, SortIsStableByColumnAndDirectionAndReachesLaterChildren) {
    struct TRow {
        int key;
        std::wstring name;
    };
    std::vector<TRow> rows = {{2, L"b1"}, {1, L"a1"}, {2, L"b2"}, {1, L"a2"}, {3, L"c"}};
    TVirtualTree t;
    // Data holds the index as std::size_t, and any_cast needs exactly that type. The row is found
    // through Data, so it stays right however the nodes are reordered.
    for (std::size_t i = 0; i < rows.size(); ++i) t.AddChild(nullptr, i);
    // The return type is spelled out to hand back a reference; a deduced one would copy the row.
    auto row = [&](PVirtualNode n) -> const TRow& { return rows[std::any_cast<std::size_t>(n->Data)]; };
    t.OnGetText = [&](TVirtualTree&, PVirtualNode n, int col) {
        return col == 0 ? row(n).name : std::to_wstring(row(n).key);
    };
    int compares = 0;
    t.OnCompareNodes = [&](TVirtualTree&, PVirtualNode a, PVirtualNode b, int col) {
        ++compares;
        return col == 1 ? row(a).key - row(b).key : row(a).name.compare(row(b).name);
    };
    auto order = [&] {
        std::wstring s;
        for (PVirtualNode n = t.GetFirst(); n; n = t.GetNextCreated(n)) s += row(n).name + L" ";
        return s;
    };
    t.SortTree(1, sdAscending);
    EXPECT_EQ(order(), L"a1 a2 b1 b2 c "); // equal keys keep their order
    // Descending turns the keys around but not the equal ones: b1 stays before b2. Reversing the
    // ascending order would give c b2 b1 a2 a1 instead.
    t.SortTree(1, sdDescending);
    EXPECT_EQ(order(), L"c b1 b2 a1 a2 ");
    t.SortTree(0, sdAscending);
    EXPECT_EQ(order(), L"a1 a2 b1 b2 c ");
    // The row index has to follow the new order, so the last child is also the last row.
    EXPECT_EQ(t.RowOf(t.Child(nullptr, 4)), 4);

    // A compare that throws leaves the order as it was.
    t.OnCompareNodes = [](TVirtualTree&, PVirtualNode, PVirtualNode, int) -> int {
        throw std::runtime_error("compare");
    };
    EXPECT_THROW(t.SortTree(1, sdDescending), std::runtime_error);
    EXPECT_EQ(order(), L"a1 a2 b1 b2 c ");
    EXPECT_GT(compares, 0);
}

TEST(VirtualTree, ChildrenCreatedAfterASortComeSorted) {
    TLazyFixture f({L"", {{L"z", {{L"y", {}}, {L"b", {}}, {L"m", {}}}}, {L"a", {}}}});
    // The roots are sorted now, but the children of z do not exist yet. No compare handler is set,
    // so the order comes from the texts.
    f.tree.SortTree(0, sdAscending);
    EXPECT_EQ(f.tree.GetText(f.tree.GetFirst()), L"a");
    // The sort has moved z from index 0 to index 1.
    PVirtualNode z = f.tree.Child(nullptr, 1);
    // Creates y, b and m and sorts them before they are shown, so y, first in the spec, ends up
    // last.
    f.tree.Expand(z);
    EXPECT_EQ(f.tree.GetText(f.tree.Child(z, 0)), L"b");
    EXPECT_EQ(f.tree.GetText(f.tree.Child(z, 2)), L"y");
}

TEST(VirtualTree, AnEmptyTreeSortsAndKeepsTheSortForNodesAddedLater) {
    TVirtualTree tree;
    tree.OnGetText = [](TVirtualTree&, PVirtualNode n, int) { return std::any_cast<std::wstring>(n->Data); };
    tree.SortTree(0, sdDescending); // a list that starts empty, sorted newest first
    EXPECT_EQ(tree.SortColumn(), 0);
    // The text must be stored as std::wstring. A plain literal would be kept as a pointer, and the
    // any_cast in OnGetText would throw.
    tree.AddChild(nullptr, std::wstring(L"a"));
    tree.AddChild(nullptr, std::wstring(L"b"));
    // Sorts again with the column and direction the tree remembered from its empty state, which
    // puts b before a.
    tree.SortTree(tree.SortColumn(), tree.SortDirection());
    EXPECT_EQ(tree.GetText(tree.GetFirst()), L"b");
}

// The way the browser's trees fill a folder: the expanding handler drops a placeholder and adds
// the children itself, which the tree's own sort never sees unless toAutoSort sorts them.
TEST(VirtualTree, AutoSortOrdersChildrenAddedWhileExpanding) {
    for (const bool autoSort : {false, true}) {
        TVirtualTree t;
        t.SetOptions(autoSort ? TVTOptions(toAutoSort) : 0);
        t.OnGetText = [](TVirtualTree&, PVirtualNode n, int) { return std::any_cast<std::wstring>(n->Data); };
        PVirtualNode folder = t.AddChild(nullptr, std::wstring(L"folder"));
        // The placeholder gives the folder a child, so there is something to expand before the
        // real names are known.
        t.AddChild(folder, std::wstring(L"..."));
        t.OnExpanding = [](TVirtualTree& m, PVirtualNode n, bool&) {
            // Removes the node's only child in the middle of its own Expand, so the tree must
            // count the children after the handler returns, not before.
            m.DeleteChildren(n);
            for (const wchar_t* name : {L"orders", L"a_log", L"items"}) m.AddChild(n, std::wstring(name));
        };
        // The sort is set while only the placeholder exists, so the three names can be ordered
        // only when Expand adds them.
        t.SortTree(0, sdDescending);
        ASSERT_TRUE(t.Expand(folder));
        std::wstring order;
        for (unsigned i = 0; i < t.ChildCount(folder); ++i) order += t.GetText(t.Child(folder, i)) + L" ";
        EXPECT_EQ(order, autoSort ? L"orders items a_log " : L"orders a_log items ") << autoSort;
        ExpectRowIndexMatches(t);
    }
}

// Ctrl and Shift selections; under the sibling constraint a selection never spans two parents.
TEST(VirtualTree, RangeAndAddedSelectionsKeepToSiblingsUnderTheConstraint) {
    struct TCase {
        bool constraint;
        const wchar_t *from, *to;
        const wchar_t* expect; // the selected paths after SelectRange(from, to)
    };
    // Under the constraint the start node decides which siblings count. From Tab up to Tables the
    // range covers the rows in between, but only Tables, Views and Tab share a parent and are
    // taken.
    const TCase cases[] = {
        {false, L"\\Tables\\Orders\\total", L"\\Views",
         L"\\Tables\\Orders\\total \\Tables\\Customers \\Tables\\Customers\\id \\Views "},
        {true, L"\\Tables\\Orders\\total", L"\\Views", L""}, // total has no sibling in the range but itself
        {true, L"\\Views", L"\\Tables\\Orders", L"\\Views "},
        {true, L"\\Tab", L"\\Tables", L"\\Tables \\Views \\Tab "},
    };
    for (const TCase& c : cases) {
        TLazyFixture f(Schema());
        f.tree.SetOptions(c.constraint ? TVTOptions(toSiblingSelectConstraint) : 0);
        f.tree.FullExpand();
        f.tree.SelectRange(f.Path(c.from), f.Path(c.to));
        std::wstring got;
        // Collects in row order, so the expected text does not depend on the direction in which
        // the range was given.
        for (PVirtualNode n = f.tree.GetFirstVisible(); n; n = f.tree.GetNextVisible(n))
            if (f.tree.Selected(n)) got += f.tree.GetPath(n) + L" ";
        std::wstring want = c.expect;
        // An empty expectation stands for the start node alone.
        if (c.constraint && want.empty()) want = std::wstring(c.from) + L" ";
        EXPECT_EQ(got, want) << c.from << L" .. " << c.to;
    }
    TLazyFixture f(Schema());
    f.tree.FullExpand();
    f.tree.SetOptions(toSiblingSelectConstraint);
    ASSERT_TRUE(f.tree.AddToSelection(f.Path(L"\\Tables\\Orders")));
    EXPECT_FALSE(f.tree.AddToSelection(f.Path(L"\\Views"))); // another level
    EXPECT_TRUE(f.tree.AddToSelection(f.Path(L"\\Tables\\Customers")));
    // A range from a node of another parent adds only the selection's siblings.
    f.tree.SelectRange(f.Path(L"\\Tables\\Orders\\id"), f.Path(L"\\Views\\v_sales"));
    EXPECT_EQ(f.tree.SelectedNodes().size(), 2u);
    f.tree.SetOptions(0);
    EXPECT_TRUE(f.tree.AddToSelection(f.Path(L"\\Views")));
    // Nodes that are no rows select nothing.
    f.tree.ClearSelection();
    // The nodes under Tables still exist and Path still finds them, but they are no longer rows.
    f.tree.Collapse(f.Path(L"\\Tables"));
    f.tree.SelectRange(f.Path(L"\\Tables\\Orders"), f.Path(L"\\Views"));
    EXPECT_TRUE(f.tree.SelectedNodes().empty());
}

TEST(VirtualTree, FilterKeepsTheAncestorsOfMatches) {
    TLazyFixture f(Schema());
    f.tree.FullExpand();
    ASSERT_EQ(f.tree.VisibleCount(), 11);
    // Two nodes match, both called id. Each brings its ancestors along, which makes five rows,
    // while total is hidden although its parent is shown.
    f.tree.ApplyFilter([&](PVirtualNode n) { return f.tree.GetText(n) == L"id"; });
    std::vector<std::wstring> shown;
    for (PVirtualNode n = f.tree.GetFirstVisible(); n; n = f.tree.GetNextVisible(n)) shown.push_back(f.tree.GetPath(n));
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"\\Tables", L"\\Tables\\Orders", L"\\Tables\\Orders\\id",
                                                L"\\Tables\\Customers", L"\\Tables\\Customers\\id"}));
    EXPECT_EQ(f.tree.RowOf(f.Path(L"\\Views")), -1);
    f.tree.ClearFilter();
    EXPECT_EQ(f.tree.VisibleCount(), 11);
}

TEST(VirtualTree, IterationCoversAllVisibleAndSelectedNodes) {
    TLazyFixture f(Schema());
    // GetNext creates children as it goes: all 11 nodes.
    int all = 0;
    for (PVirtualNode n = f.tree.GetFirst(); n; n = f.tree.GetNext(n)) ++all;
    EXPECT_EQ(all, 11);
    EXPECT_EQ(f.tree.VisibleCount(), 4); // nothing expanded
    PVirtualNode views = f.Path(L"\\Views"), id = f.Path(L"\\Tables\\Orders\\id");
    // A node can be selected while its parents are collapsed; it does not have to be a row.
    f.tree.Select(id);
    f.tree.Select(views);
    EXPECT_EQ(f.tree.SelectedNodes(), (std::vector<PVirtualNode>{id, views})); // selection order
    EXPECT_EQ(f.tree.GetFirstSelected(), id);                                  // tree order
    EXPECT_EQ(f.tree.GetNextSelected(id), views);
    // Deletes six nodes, Tables and everything below it, which leaves 5 of 11. The selected id is
    // among them and must leave the selection, and the pointer id must not be used after this.
    f.tree.DeleteNode(f.Path(L"\\Tables"));
    EXPECT_EQ(f.tree.SelectedNodes(), std::vector<PVirtualNode>{views});
    EXPECT_EQ(f.tree.TotalCount(), 5u);
}

TEST(VirtualTree, SurvivesClearInsideItsCallbacks) {
    struct Case {
        const char* what;
        // arm replaces one handler with one that clears the tree, and run starts the operation
        // that calls it. After the handler returns, the operation must not touch the node it was
        // working on.
        std::function<void(TVirtualTree&)> arm;
        std::function<void(TVirtualTree&)> run;
    };
    const Case cases[] = {
        {"init during expand",
         [](TVirtualTree& t) { t.OnInitNode = [](TVirtualTree& t, PVirtualNode, TNodeInit&) { t.Clear(); }; },
         [](TVirtualTree& t) { EXPECT_FALSE(t.Expand(t.GetFirst())); }},
        {"init children during full expand",
         [](TVirtualTree& t) {
             t.OnInitChildren = [](TVirtualTree& t, PVirtualNode, unsigned& c) {
                 // Asks for three children of a node that Clear then frees, so the tree must drop
                 // the count when the handler returns.
                 c = 3;
                 t.Clear();
             };
         },
         [](TVirtualTree& t) { t.FullExpand(); }},
        {"get text during sort",
         [](TVirtualTree& t) {
             t.OnGetText = [](TVirtualTree& t, PVirtualNode, int) {
                 t.Clear();
                 return std::wstring(L"x");
             };
         },
         [](TVirtualTree& t) { t.SortTree(0, sdAscending); }},
        {"checking",
         [](TVirtualTree& t) { t.OnChecking = [](TVirtualTree& t, PVirtualNode, TCheckState, bool&) { t.Clear(); }; },
         [](TVirtualTree& t) { EXPECT_FALSE(t.SetCheckState(t.GetFirst(), csCheckedNormal)); }},
        {"iteration",
         [](TVirtualTree& t) {
             t.OnInitChildren = [](TVirtualTree& t, PVirtualNode, unsigned& c) {
                 c = 2;
                 t.Clear();
             };
         },
         [](TVirtualTree& t) { EXPECT_EQ(t.GetNext(t.GetFirst()), nullptr); }},
        {"filter", [](TVirtualTree&) {},
         [](TVirtualTree& t) {
             t.ApplyFilter([&](PVirtualNode) {
                 t.Clear();
                 // The answer concerns a node that no longer exists and has to be ignored.
                 return true;
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVirtualTree t;
        int freed = 0;
        t.OnFreeNode = [&](TVirtualTree&, PVirtualNode) { ++freed; };
        t.OnInitNode = [](TVirtualTree&, PVirtualNode, TNodeInit& init) {
            init.hasChildren = true;
            init.checkType = ctCheckBox;
        };
        t.OnInitChildren = [](TVirtualTree&, PVirtualNode n, unsigned& count) { count = n->Level() < 2 ? 2 : 0; };
        t.SetRootNodeCount(3);
        // Runs after the default handlers are set, since it overrides one of them. The three roots
        // exist by now but are not initialised.
        c.arm(t);
        c.run(t); // the sanitizer build catches any use of a freed node
        EXPECT_EQ(t.TotalCount(), 0u);
        EXPECT_EQ(t.VisibleCount(), 0);
        // At least the three roots are freed; cases that created children before the clear free
        // more.
        EXPECT_GE(freed, 3);
        // The tree works again afterwards.
        t.OnInitNode = nullptr;
        t.OnInitChildren = nullptr;
        t.OnGetText = nullptr;
        // The armed handlers have to be gone before the tree is filled again, or the next use
        // would clear it once more.
        t.OnChecking = nullptr;
        t.SetRootNodeCount(2);
        EXPECT_EQ(t.NodeAtRow(1), t.Child(nullptr, 1));
    }
}

TEST(VirtualTree, ThrowingCallbacksLeaveTheStateAsItWas) {
    TVirtualTree t;
    // The handlers read both flags by reference, so each step below can choose which callback
    // fails.
    bool fail = true;
    t.OnInitNode = [&](TVirtualTree&, PVirtualNode, TNodeInit& init) {
        if (fail) throw std::runtime_error("init");
        init.hasChildren = true;
        init.checkType = ctTriStateCheckBox;
    };
    bool failKids = true;
    t.OnInitChildren = [&](TVirtualTree&, PVirtualNode, unsigned& count) {
        // The count is set before the throw on purpose: the tree must not take it over from a call
        // that failed.
        count = 2;
        if (failKids) throw std::runtime_error("children");
    };
    t.SetRootNodeCount(2);
    PVirtualNode n = t.GetFirst();
    EXPECT_THROW(t.Expand(n), std::runtime_error);
    // A failed initialisation does not count as done, so the next Expand calls the handler again.
    EXPECT_FALSE(t.IsInitialized(n));
    fail = false;
    // Now the node's own initialisation succeeds and is kept, while creating the children fails.
    // The node stays collapsed, and the rows stay at two.
    EXPECT_THROW(t.Expand(n), std::runtime_error);
    EXPECT_TRUE(t.IsInitialized(n));
    EXPECT_FALSE(t.ChildrenCreated(n));
    EXPECT_FALSE(t.Expanded(n));
    EXPECT_EQ(t.VisibleCount(), 2);
    failKids = false;
    EXPECT_TRUE(t.Expand(n));
    EXPECT_EQ(t.VisibleCount(), 4);
    // A sibling whose init throws while a check propagates: no state changed.
    t.SetCheckState(n, csCheckedNormal);
    PVirtualNode kid = t.Child(n, 0);
    // Initialises this child but not its sibling, so the sibling's handler is still to run when
    // the parent's state is worked out.
    t.InitNode(kid);
    fail = true;
    // Unchecking kid would make n mixed or unchecked depending on the sibling, so the sibling is
    // initialised first, and that throws. Neither kid nor n may have changed by then.
    EXPECT_THROW(t.SetCheckState(kid, csUncheckedNormal), std::runtime_error);
    fail = false;
    EXPECT_EQ(t.CheckState(kid), csCheckedNormal);
    EXPECT_EQ(t.CheckState(n), csCheckedNormal);
    ExpectRowIndexMatches(t);
}

} // namespace qv
