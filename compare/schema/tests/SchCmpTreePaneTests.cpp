// The object tree pane's decisions: images, cells, the popup, the debug file and the context an
// object-management extension runs in.
#include "compare/schema/SchCmpTreePane.h"
#include "compare/schema/tests/SchCmpTrees.h"

namespace qv {

namespace {
// One side: database Sales, schema dbo, table Orders with a column, a permission and a comment.
class Pane : public SchCmpTrees {
protected:
    // Builds side 0 by hand and does not go through Sides(), so this fixture gives the side no
    // manager, rules or cache objects; the tests below need the tree alone.
    void SetUp() override {
        cmp.hasTarget = false;
        cmp.rootLevel = 0;
        auto root = std::make_unique<TSchCmpItem>(&cmp);
        root->objType = L"Server";
        cmp.objInfo[0].root = std::move(root);
        // Node hands back the node itself, not the folder Add puts it in, so orders->parent is the
        // folder of tables and dbo lies two steps above orders.
        db = Node(Root(0), L"Database", L"Sales", 0);
        dbo = Node(db, L"Schema", L"dbo", 0);
        Attr(dbo, L"Owner", L"sa", 0);
        Node(dbo, L"Permission", L"grant", 0);
        orders = Node(dbo, L"Table", L"Orders", 0);
        Attr(orders, L"ObjectID", L"77", 0);
        id = Node(orders, L"Column", L"id", 0);
        Attr(id, L"Type", L"int", 0);
        // The loaded mark and the text go together: the debug file test expects this DDL in the
        // table's element, its double quotes written as entities.
        orders->DDLLoaded = 1;
        orders->DDL[0] = L"CREATE TABLE \"Orders\" (id int)";
    }
    TSchCmpItem *db, *dbo, *orders, *id;
};
} // namespace

TEST_F(Pane, ImagesCellsAndThePopupFollowTheNode) {
    TSchCmpPaneImages img;
    img.Fill(L"Table\r\n\tStorage\r\nOwned Sequence|Sequence\r\n-Index, Unique Index");
    EXPECT_EQ(img.ImageOf(L"Owned Sequence"), SchCmpTypeIndex(L"Sequence") + 15);
    EXPECT_EQ(img.ImageOf(L"index"), SchCmpTypeIndex(L"Index") + 15);
    // An unknown type has index -1, so the shared offset of 15 gives 14, just as a known type
    // gives its index plus 15.
    EXPECT_EQ(img.ImageOf(L"Whatever"), 14);
    EXPECT_EQ(PaneCellText(*id, 1), L"Type: int");
    EXPECT_TRUE(PaneCellBold(*dbo, L"", L"DBO"));
    // Bold marks the context's schema node itself: dbo matches DBO without regard to case and with
    // no database given, while a table inside Sales.dbo stays plain.
    EXPECT_FALSE(PaneCellBold(*orders, L"Sales", L"dbo"));
    const TSchCmpPanePopup onTable = PanePopup(orders, true), onFolder = PanePopup(orders->parent, true),
                           onAttr = PanePopup(id->FindAttribute(L"Type"), true);
    EXPECT_TRUE(onTable.saveXml && onTable.properties && onTable.create && onTable.runNote.empty());
    EXPECT_TRUE(onFolder.create && !onFolder.saveXml && !onFolder.properties);
    EXPECT_FALSE(onAttr.create || onAttr.saveXml);
    // Without a script engine the run-time entries are off and the popup says why; Save XML stays.
    const TSchCmpPanePopup noEngine = PanePopup(orders, false);
    EXPECT_TRUE(noEngine.saveXml);
    EXPECT_FALSE(noEngine.properties || noEngine.create);
    EXPECT_NE(noEngine.runNote.find(L"script engine"), std::wstring::npos);
    // The version holds the major number in its upper 16 bits and the minor in the lower: 13
    // shifted by 16 gives _13, and 12 with 5 gives _12_5. A minor of 0 is left out.
    EXPECT_EQ(DebugFileName(*orders, dbSqlServer, 13u << 16), L"Orders_Table_SQL Server_13.dbg");
    EXPECT_EQ(DebugFileName(*orders, dbSqlServer, (12u << 16) | 5), L"Orders_Table_SQL Server_12_5.dbg");
}

TEST_F(Pane, TheDebugFileHoldsTheNodeAndItsContext) {
    const std::string doc =
        PaneDocument(*orders, dbSqlServer, 13u << 16, true, L"[Sales].[dbo].[Orders]", L"name=Prod;db=Sales");
    EXPECT_NE(doc.find("<item name=\"Orders\" type=\"Table\" value=\"\" ddl=\"CREATE TABLE &quot;Orders&quot; (id "
                       "int)\" dbtype=\"SQL Server\" srvver=\"13\">"),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find("<item name=\"id\" type=\"Column\" value=\"\">"), std::string::npos);
    EXPECT_NE(doc.find("<dbg objname=\"[Sales].[dbo].[Orders]\" conn=\"name=Prod;db=Sales\" />"), std::string::npos);
    // find returns npos, the largest value, for a missing text, so this order check means
    // something only with the dbg element proven present just above.
    EXPECT_LT(doc.find("<item name=\"Columns\""), doc.find("<dbg")) << "dbg is the root's last child";
    const std::string schema = PaneDocument(*dbo, dbSqlServer, 13u << 16);
    EXPECT_NE(schema.find("name=\"Owner\""), std::string::npos);
    EXPECT_NE(schema.find("name=\"Permissions\""), std::string::npos);
    EXPECT_EQ(schema.find("Orders"), std::string::npos) << "a schema's document holds only its own parts";
    EXPECT_EQ(schema.find("<dbg"), std::string::npos) << "an extension's input has no dbg element";
}

TEST_F(Pane, AnExtensionRunsInTheNodesContext) {
    const TSchCmpExtContext col = PaneExtContext(id, false);
    ASSERT_TRUE(col.ok);
    EXPECT_EQ(col.database, L"Sales");
    EXPECT_EQ(col.schema, L"dbo");
    EXPECT_EQ(col.object, L"Orders");
    EXPECT_EQ(col.subObject, L"id");
    const TSchCmpExtContext table = PaneExtContext(orders, false);
    EXPECT_EQ(table.object, L"Orders");
    EXPECT_EQ(table.subObject, L"Orders") << "one object level stands as object and sub-object";
    EXPECT_EQ(table.kind, otTable);
    EXPECT_EQ(table.objectId, 77);
    // A folder is no object level: the context comes from the table that owns it, and the type its
    // nodes have is what can be created there.
    const TSchCmpExtContext folder = PaneExtContext(id->parent, true);
    EXPECT_EQ(folder.createTypes, std::vector<std::wstring>{L"Column"});
    EXPECT_EQ(folder.object, L"Orders");
    // Table, column and property make three object levels under the schema, one more than object
    // and sub-object can name.
    TSchCmpItem* deep = Node(id, L"Property", L"p", 0);
    EXPECT_FALSE(PaneExtContext(deep, false).ok) << "a third object level runs nothing";
}

} // namespace qv
