// Tree state by paths: save, rebuild, load, and lazy children picking up their saved state.
#include <gtest/gtest.h>
#include "ui/vtv/TreeSaver.h"

namespace qv {

namespace {

using TSpecList = std::vector<std::pair<std::wstring, std::vector<std::wstring>>>;

// Top-level nodes and their children by name; children are created lazily on expand.
struct TNamedTree {
    TVirtualTree tree;
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> spec;
    TTreeSaver* saver = nullptr;

    // The handlers capture this, so a TNamedTree has to stay where it was built. They are in place
    // before the root count is set, and they read spec by index each time the tree asks.
    explicit TNamedTree(std::vector<std::pair<std::wstring, std::vector<std::wstring>>> s) : spec(std::move(s)) {
        tree.OnInitNode = [this](TVirtualTree&, PVirtualNode n, TNodeInit& init) {
            // Only a top-level Index points into spec. A child's Index counts within its own
            // parent, so Orders under Tab would read entry 0, which is Tables.
            if (!n->Parent()) init.hasChildren = !spec[n->Index()].second.empty();
        };
        tree.OnInitChildren = [this](TVirtualTree&, PVirtualNode n, unsigned& count) {
            count = static_cast<unsigned>(spec[n->Index()].second.size());
        };
        tree.OnChildrenCreated = [this](TVirtualTree&, PVirtualNode n) {
            // While saver is null, creating children restores nothing, and any state that comes
            // back is the work of Load alone.
            if (saver && n) saver->ProcessNode(n);
        };
        tree.OnGetText = [this](TVirtualTree&, PVirtualNode n, int) {
            if (!n->Parent()) return spec[n->Index()].first;
            return spec[n->Parent()->Index()].second[n->Index()];
        };
        tree.SetRootNodeCount(static_cast<unsigned>(spec.size()));
    }
    PVirtualNode Find(const std::wstring& path) {
        // Walks created nodes only, so a child's path gives null until its parent's children
        // exist. When a path occurs twice, as \Views does, the first node in tree order is
        // returned.
        for (PVirtualNode n = tree.GetFirstCreated(); n; n = tree.GetNextCreated(n))
            if (tree.GetPath(n) == path) return n;
        return nullptr;
    }
};

// Tab is a prefix of Tables, Orders stands under both, and Views comes twice, so comparing by
// prefix or by last name alone would pick wrong nodes.
const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> kSchema = {
    {L"Tables", {L"Orders", L"Customers"}}, {L"Tab", {L"Orders"}}, {L"Views", {L"v1"}}, {L"Views", {L"v2"}}};

} // namespace

TEST(TreeSaver, SavedStateComesBackOnARebuiltTree) {
    TNamedTree before(kSchema);
    before.tree.Expand(before.Find(L"\\Tables"));
    before.tree.Expand(before.Find(L"\\Views"));
    // Customers exists only because Tables was expanded above; before that, Find would return null
    // here.
    before.tree.Select(before.Find(L"\\Tables\\Customers"));
    before.tree.Select(before.Find(L"\\Tab"));
    before.tree.SetTopRow(2);
    TTreeSaver saver;
    saver.tv = &before.tree;
    saver.Save(true);
    EXPECT_EQ(saver.exp_nodes, (TStrArray{L"\\Tables", L"\\Views"}));
    EXPECT_EQ(saver.sel_nodes, (TStrArray{L"\\Tables\\Customers", L"\\Tab"}));
    EXPECT_EQ(saver.scrol_pos.y, 2);

    TNamedTree after(kSchema);
    saver.tv = &after.tree;
    // after.saver stays null, so Load itself has to open Tables before it can select Customers
    // inside it.
    saver.Load();
    EXPECT_TRUE(after.tree.Expanded(after.Find(L"\\Tables")));
    EXPECT_FALSE(after.tree.Expanded(after.Find(L"\\Tab")));
    // Both siblings called Views open by the one saved path.
    EXPECT_TRUE(after.tree.Expanded(after.tree.Child(nullptr, 2)));
    EXPECT_TRUE(after.tree.Expanded(after.tree.Child(nullptr, 3)));
    EXPECT_TRUE(after.tree.Selected(after.Find(L"\\Tables\\Customers")));
    EXPECT_TRUE(after.tree.Selected(after.Find(L"\\Tab")));
    EXPECT_EQ(after.tree.TopRow(), 2);
}

TEST(TreeSaver, NestedPathsSaveChildrenFirstAndLoadParentsFirst) {
    TNamedTree t(TSpecList{{L"A", {L"B"}}});
    // The replaced handlers describe one chain of three nodes, named by level: A at level 0, B at
    // level 1 and the leaf C at level 2. The spec only supplies the single root.
    t.tree.OnInitNode = [](TVirtualTree&, PVirtualNode n, TNodeInit& init) { init.hasChildren = n->Level() < 2; };
    t.tree.OnInitChildren = [](TVirtualTree&, PVirtualNode, unsigned& count) { count = 1; };
    t.tree.OnGetText = [](TVirtualTree&, PVirtualNode n, int) { return std::wstring(1, wchar_t(L'A' + n->Level())); };
    t.tree.FullExpand(t.tree.GetFirst());
    t.tree.Collapse(t.Find(L"\\A\\B\\C"));
    TTreeSaver saver;
    saver.tv = &t.tree;
    saver.Save(true);
    EXPECT_EQ(saver.exp_nodes, (TStrArray{L"\\A\\B", L"\\A"}));
    // With both nodes closed again, Load has to open A as well as B, although the saved list names
    // B first.
    t.tree.FullCollapse();
    saver.Load();
    EXPECT_TRUE(t.tree.Expanded(t.Find(L"\\A\\B")));
}

TEST(TreeSaver, LazyChildrenTakeTheirSavedStateWhenCreated) {
    TNamedTree t(kSchema);
    TTreeSaver saver;
    saver.tv = &t.tree;
    saver.exp_nodes = {L"\\Tables", L"\\TAB\\orders", L"\\Gone"};
    saver.sel_nodes = {L"\\Tables\\Customers", L"\\Tab\\Orders\\Deeper"};
    // From here on the tree calls ProcessNode while Load is expanding, so sel_nodes shrinks during
    // Load.
    t.saver = &saver;
    // Load expands \Tables; creating its children selects \Tables\Customers, which leaves its
    // list. \TAB\orders is not under \Tables; what Load did not find stays.
    saver.Load();
    EXPECT_TRUE(t.tree.Selected(t.Find(L"\\Tables\\Customers")));
    EXPECT_EQ(saver.sel_nodes, (TStrArray{L"\\Tab\\Orders\\Deeper"}));
    EXPECT_EQ(saver.exp_nodes, (TStrArray{L"\\Tables", L"\\TAB\\orders", L"\\Gone"}));
    // Creating \Tab's children: \TAB\orders names the child Orders ignoring case; \Tables is
    // not taken for a child of \Tab, and a deeper path waits for its own parent.
    t.tree.Select(t.Find(L"\\Tab"));
    saver.sel_nodes.push_back(L"\\tab\\ORDERS");
    // ProcessNode takes \TAB\orders off the list even though Orders has no children to show.
    t.tree.Expand(t.Find(L"\\Tab"));
    EXPECT_EQ(saver.exp_nodes, (TStrArray{L"\\Tables", L"\\Gone"}));
    EXPECT_EQ(saver.sel_nodes, (TStrArray{L"\\Tab\\Orders\\Deeper"}));
    EXPECT_TRUE(t.tree.Selected(t.Find(L"\\Tab\\Orders")));
}

TEST(TreeSaver, ZeroScrollPositionsAreNotApplied) {
    TNamedTree t(kSchema);
    TTreeSaver saver;
    saver.tv = &t.tree;
    // The start values are not zero, so a zero position that was applied would show up in the
    // checks below.
    t.tree.SetTopRow(3);
    t.tree.SetOffsetX(40);
    saver.SetScrollPos(TPoint{0, 0});
    EXPECT_EQ(t.tree.TopRow(), 3);
    EXPECT_EQ(t.tree.OffsetX(), 40);
    saver.SetScrollPos(TPoint{5, 1});
    EXPECT_EQ(saver.GetScrollPos().x, 5);
    EXPECT_EQ(saver.GetScrollPos().y, 1);
}

} // namespace qv
