// The compare tree's node: type names, folders, the name index and the child search.
#include "compare/schema/SchCmpUnit.h"
#include "compare/schema/SchemaCompare.h"

#include <gtest/gtest.h>

namespace qv {

TEST(SchCmpUnit, TypeNamesAreLookedUpIgnoringCase) {
    EXPECT_EQ(SchCmpTypeIndex(L"table"), 49);
    EXPECT_EQ(SchCmpTypeIndex(L"Folder"), 0);
    EXPECT_EQ(SchCmpTypeIndex(L"DDL TRIGGER"), 71);
    EXPECT_EQ(SchCmpTypeIndex(L"no such"), -1);
    EXPECT_EQ(SchCmpTypeIndex(L""), -1) << "the two empty entries are no name";
    EXPECT_EQ(SchCmpTypeName(55), L"");
    EXPECT_EQ(SchCmpTypeName(72), L"");
    EXPECT_EQ(SchCmpTypeName(43), L"Index");
}

namespace {
std::unique_ptr<TSchCmpItem> Make(TSchemaCompare* c, const wchar_t* type, const wchar_t* name, bool noCompare = false) {
    auto n = std::make_unique<TSchCmpItem>(c);
    n->objType = type;
    n->objName = name;
    n->FnoCompare = noCompare;
    return n;
}
} // namespace

TEST(SchCmpUnit, FoldersIndexesAndSearchesFollowTheNodeRules) {
    TSchemaCompare cmp;
    TSchCmpItem table(&cmp);
    table.objType = L"Table";
    table.objName = L"t";
    // A folder that holds only nodes out of the compare stays out itself.
    TSchCmpItem* quiet = table.Add(Make(&cmp, L"Statistic", L"st", true), 0, L"Statistics");
    EXPECT_TRUE(quiet->parent->FnoCompare);
    TSchCmpItem* col = table.Add(Make(&cmp, L"Column", L"Name"), 0, L"Columns");
    TSchCmpItem* folder = col->parent;
    EXPECT_TRUE(folder->IsFolder());
    EXPECT_FALSE(folder->FnoCompare) << "the first compared child takes the folder in";
    EXPECT_EQ(table.Add(Make(&cmp, L"Column", L"b"), 0, L"Columns")->parent, folder) << "one folder per name";
    TSchCmpItem* attr = table.Add(Make(&cmp, L"Attribute", L"Owner"), 0, L"");
    EXPECT_EQ(attr->parent, &table);
    // The index: the last node added under a name wins; letter case does not matter.
    TSchCmpItem* second = table.Add(Make(&cmp, L"Index", L"NAME"), 0, L"Indexes");
    EXPECT_EQ(table.FindObj(L"name"), second);
    EXPECT_EQ(table.FindObj(L"nothing"), nullptr);
    // The search looks into folders, except for attributes; folders are found as themselves.
    EXPECT_EQ(table.FindItem(L"Name", L"Column", L""), col);
    EXPECT_EQ(table.FindItem(L"name", L"Column", L""), nullptr) << "names keep their case without flag c";
    cmp.ignoreFlags = kIgnoreCase;
    EXPECT_EQ(table.FindItem(L"name", L"Column", L""), col);
    EXPECT_EQ(table.FindItem(L"owner", L"Attribute", L""), attr) << "attributes ignore case";
    EXPECT_EQ(table.FindItem(L"Name", L"Attribute", L""), nullptr) << "no look into folders for attributes";
    EXPECT_EQ(table.FindItem(L"Columns", L"Folder", L""), folder);
    EXPECT_EQ(table.FindItem(L"x", L"Table", L""), &table) << "a root of the type is itself the answer";
    EXPECT_EQ(table.TotalCount(), 9);
    // Names from the node up, folders skipped, the root left out.
    EXPECT_EQ(col->GetObjNames(0), std::vector<std::wstring>{L"Name"});
    EXPECT_TRUE(table.GetObjNames(0).empty());
    // A node linked by value shows its side's value as its name.
    col->linkByVal = 1;
    col->value[0] = L"shown";
    EXPECT_EQ(col->DisplayName(0), L"shown");
    EXPECT_EQ(col->ValueText(0), L"Name");
}

} // namespace qv
