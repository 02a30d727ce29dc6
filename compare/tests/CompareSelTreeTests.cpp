// The compare scope tree's rules over a tree of the test's own: what a scope lets be checked,
// the two slots, the kinds a check allows, the looks of the boxes and the scope of a context.
#include "compare/CompareSelTree.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace qv {

namespace {

// A node owns its children through kids while parent is only a plain back pointer. Because the
// children are held by unique_ptr, the addresses Add returns stay valid when kids grows, and end
// only when the owning list is cleared.
struct TFakeNode {
    std::wstring text;
    bool connection = false;
    TObjType kind = otNone;
    TDbType db = dbSqlServer;
    bool expanded = true;
    TFakeNode* parent = nullptr;
    std::vector<std::unique_ptr<TFakeNode>> kids;
    // The child takes the database kind of its parent, so a connection's kind has to be set before
    // anything is added below it.
    TFakeNode* Add(const wchar_t* t, TObjType k) {
        auto n = std::make_unique<TFakeNode>();
        n->text = t;
        n->kind = k;
        n->db = db;
        n->parent = this;
        kids.push_back(std::move(n));
        return kids.back().get();
    }
};

class FakeTree : public ICompareTreeNodes {
public:
    TFakeNode top;
    // Add leaves the parent pointing at top, which is not a node of the tree. It is reset to null
    // so that walking up from a connection ends there.
    TFakeNode* Conn(const wchar_t* name, TDbType db) {
        TFakeNode* c = top.Add(name, otNone);
        c->connection = true;
        c->db = db;
        c->parent = nullptr;
        return c;
    }
    static const TFakeNode* N(TNode n) { return static_cast<const TFakeNode*>(n); }
    TNode Parent(TNode n) const override { return N(n)->parent; }
    std::vector<TNode> Children(TNode n) const override {
        std::vector<TNode> out;
        // A null node stands for the invisible root, so its children are the connections. The
        // other queries dereference their node and must not get null.
        for (const auto& k : (n ? N(n) : &top)->kids) out.push_back(k.get());
        return out;
    }
    bool Expanded(TNode n) const override { return N(n)->expanded; }
    std::wstring Text(TNode n) const override { return N(n)->text; }
    bool IsConnection(TNode n) const override { return N(n)->connection; }
    TObjType Kind(TNode n) const override { return N(n)->kind; }
    TDbType ConnKind(TNode n) const override { return N(n)->db; }
};

// Two SQL Server connections (databases db1 and db10 with schemas and tables) and an Oracle one.
class SelTree : public ::testing::Test {
protected:
    // Both databases hold a schema named dbo, so only the full path tells the two apart. The
    // Tables folders have kind otNone like the connections, but without the connection flag.
    void SetUp() override {
        TFakeNode* sql = tree.Conn(L"Sales", dbSqlServer);
        db1 = sql->Add(L"db1", otDatabase);
        dbo1 = db1->Add(L"dbo", otSchema);
        t1 = dbo1->Add(L"Tables", otNone)->Add(L"t", otTable);
        db10 = sql->Add(L"db10", otDatabase);
        dbo10 = db10->Add(L"dbo", otSchema);
        TFakeNode* ora = tree.Conn(L"Ora", dbOracle);
        hr = ora->Add(L"HR", otSchema);
        emp = hr->Add(L"Tables", otNone)->Add(L"EMP", otTable);
        sel.OnChange = [this] { ++changes; };
    }
    FakeTree tree;
    TFakeNode *db1, *dbo1, *t1, *db10, *dbo10, *hr, *emp;
    // Bound to tree by reference, so it has to be declared after it.
    TCompareSelTree sel{tree};
    int changes = 0;
};

} // namespace

TEST_F(SelTree, TheScopeDecidesWhatCanBeCheckedAndEachKeepsItsPair) {
    EXPECT_EQ(sel.Scope(), ssSchema);
    EXPECT_TRUE(sel.CannotCheck(db1)) << "a database in the schema scope";
    EXPECT_EQ(sel.LookOf(db1), slRefusedMixed);
    EXPECT_TRUE(sel.Checking(dbo1, true));
    EXPECT_EQ(sel.LookOf(db1), slRefusedChecked) << "an ancestor of a checked node";
    EXPECT_EQ(sel.LookOf(dbo1), slChecked);
    EXPECT_TRUE(sel.Checking(hr, true));
    EXPECT_TRUE(sel.IsSelectComplete());
    EXPECT_FALSE(sel.Checking(dbo10, true)) << "a third node";
    EXPECT_TRUE(sel.Checking(dbo1, false));
    EXPECT_EQ(sel.CheckedPath(0), L"Ora/HR/") << "the target becomes the source";
    EXPECT_EQ(sel.CheckedPath(1), L"");
    // Counts checking dbo1, checking hr and unchecking dbo1. The refused third check reports no
    // change.
    EXPECT_EQ(changes, 3);
    sel.SetScope(ssDatabase);
    EXPECT_EQ(sel.CheckedCount(), 0);
    EXPECT_TRUE(sel.Checking(db1, true));
    EXPECT_TRUE(sel.Checking(db10, true));
    // The pair checked in the database scope does not replace this one, since the scopes remember
    // their checks separately.
    sel.SetScope(ssSchema);
    EXPECT_EQ(sel.CheckedPath(0), L"Ora/HR/") << "restored";
    sel.SetScope(ssObject);
    EXPECT_FALSE(sel.CannotCheck(t1));
    EXPECT_TRUE(sel.CannotCheck(t1->parent)) << "a folder";
    sel.SetScope(ssConnection);
    EXPECT_FALSE(sel.CannotCheck(hr->parent));
}

TEST_F(SelTree, PathsEndWithTheirSeparator) {
    ICompareTreeNodes::TNode n = nullptr;
    ASSERT_TRUE(sel.FindNodeByPath(L"sales/DB1/", n)) << "ignoring case";
    EXPECT_EQ(n, db1);
    ASSERT_TRUE(sel.FindNodeByPath(L"Sales/db10/dbo/", n));
    EXPECT_EQ(n, dbo10) << "db1 is no prefix of db10";
    EXPECT_FALSE(sel.FindNodeByPath(L"Sales/db2/", n));
}

TEST_F(SelTree, KindsAllowedAndTheSameKindOnly) {
    sel.sameDBTypesOnly = true;
    EXPECT_TRUE(sel.Checking(hr, true));
    EXPECT_TRUE(sel.CannotCheck(dbo1)) << "an Oracle check first: no SQL Server node";
    // Without this the checked Oracle node would still rule out dbo1 below, whatever the mask
    // allows.
    sel.DeselectAll();
    // One bit per database kind, at the position of its enum value.
    sel.allowDbTypes = 1u << dbSqlServer;
    EXPECT_TRUE(sel.CannotCheck(hr));
    EXPECT_EQ(sel.LookOf(hr), slRefusedMixed);
    EXPECT_FALSE(sel.CannotCheck(dbo1));
}

TEST_F(SelTree, AVanishedNodeLosesItsSlot) {
    sel.Checking(dbo1, true);
    sel.Checking(dbo10, true);
    // This destroys dbo10 while it is still checked, so the pointer must not be dereferenced from
    // here on.
    db10->kids.clear();
    std::map<ICompareTreeNodes::TNode, TSelTreeLook> looks;
    // Drops the two changes of the checks above, so the 1 expected below is the lost slot alone.
    changes = 0;
    sel.UpdateChecks([&](ICompareTreeNodes::TNode n, TSelTreeLook l) { looks[n] = l; });
    EXPECT_EQ(sel.CheckedCount(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(looks[dbo1], slChecked);
    EXPECT_EQ(looks[db10], slRefusedMixed);
    db1->expanded = false;
    looks.clear();
    sel.UpdateChecks([&](ICompareTreeNodes::TNode n, TSelTreeLook l) { looks[n] = l; });
    EXPECT_EQ(looks.count(dbo1), 0u) << "only expanded nodes are walked into";
}

// Depth alone does not settle it: hr and db1 both lie right below their connection yet give
// different scopes, while t1 lies four levels below its connection and emp three, and both give
// the object scope.
TEST_F(SelTree, AContextNodeSetsTheScopeByItsDepth) {
    EXPECT_EQ(sel.ScopeOfNode(hr), ssSchema) << "an Oracle schema right below its connection";
    EXPECT_EQ(sel.ScopeOfNode(db1), ssDatabase);
    EXPECT_EQ(sel.ScopeOfNode(t1), ssObject);
    EXPECT_EQ(sel.ScopeOfNode(emp), ssObject);
    EXPECT_EQ(sel.ScopeOfNode(db1->parent), ssConnection);
}

} // namespace qv
