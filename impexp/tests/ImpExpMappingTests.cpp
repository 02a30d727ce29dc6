// The import, export and transfer window's decisions without a window: the grid layouts, the
// structure of loaded files, import tables made from nodes with their keys, cell edits, problem
// texts and the warning line, export conditions, the scope and the scheduled job's text.
#include <gtest/gtest.h>

#include "datatools/DgProject.h"
#include "impexp/ImpExpMapping.h"
#include "impexp/XmlNames.h"

namespace qv {

namespace {

// Appends to the project, so the order of calls is the order of the tables, which the import
// checks look at. The columns get the type "integer" so that they count as mapped; a test clears
// it to get an unmapped one. The reference stays usable after MoveTable.
TdgTable& NamedTable(TdgProject& p, const std::wstring& path, const std::wstring& obj,
                     std::vector<std::wstring> cols = {}) {
    TdgTable& t = *p.AddTable();
    t.name = path;
    t.objPath = obj;
    for (auto& n : cols) {
        TdgColumn& c = *t.AddColumn();
        c.name = n;
        c.datatype = L"integer";
    }
    return t;
}

// Lists the direct children only, in their stored order, so comparisons also check the order.
std::vector<std::wstring> Texts(const TDataNode& n) {
    std::vector<std::wstring> v;
    for (auto& c : n.children) v.push_back(c->text);
    return v;
}

} // namespace

TEST(ImpExpLayouts, TenRunsOfFortySixWithTheirEditors) {
    EXPECT_EQ(MappingLayouts().size(), 46u);
    EXPECT_EQ(LayoutCount(9), 6);
    EXPECT_EQ(LayoutCol(3, 5).txt, L"Nullable");
    EXPECT_TRUE(StyleEditable(LayoutCol(3, 5).style));  // a new table's Nullable toggles
    EXPECT_FALSE(StyleEditable(LayoutCol(4, 5).style)); // an existing one's is read-only
    EXPECT_EQ(ActionItems(false).size(), 3u);
    EXPECT_EQ(ActionItems(true).back(), L"Drop and Create");
    // A moved column takes its value code along; the run keeps its other columns in order.
    MoveLayoutColumn(1, 0, 2);
    EXPECT_EQ(LayoutCol(1, 0).txt, L"Table Name");
    EXPECT_EQ(LayoutCol(1, 2).val, 0);
    // The layouts are shared by the whole process, so the move is undone here; otherwise later
    // tests would see "Table Name" in front.
    MoveLayoutColumn(1, 2, 0);
    EXPECT_EQ(LayoutCol(1, 0).txt, L"Path");
    EXPECT_EQ(LayoutCol(2, 0).txt, L"Table Name"); // the next layout untouched
    TdgTable existing(nullptr);
    EXPECT_EQ(ColumnLayoutOf(ieImport, false, &existing), 4);
    // Here invalid means that no existing table is behind the entry, which selects the layout for
    // new tables, 3 in place of 4. With reCreate set, a transfer selects layout 9 although the
    // table exists.
    existing.invalid = true;
    EXPECT_EQ(ColumnLayoutOf(ieImport, false, &existing), 3);
    existing.invalid = false;
    existing.reCreate = true;
    EXPECT_EQ(ColumnLayoutOf(ieTransferData, false, &existing), 9);
    EXPECT_EQ(TableLayoutOf(ieExport, true), 2);
    EXPECT_EQ(BindTypeImage(btStringW), odtStr);
    EXPECT_EQ(BindTypeImage(btFloat), odtNum);
    EXPECT_EQ(BindTypeImage(btTimestamp), odtDate);
    EXPECT_EQ(BindTypeImage(btUndefined), odtRaw);
}

TEST(ImpExpStructure, XmlNodesCountOccurrencesValueFirstMetadataLeftOut) {
    std::string xml = "<root generator=\"quorvane\" dbtype=\"5\"><qv_metadata><x/></qv_metadata><list>";
    // The ten rows have the same shape, so they fold into one node whose count is 10, and each
    // attribute or child is listed once below it.
    for (int i = 0; i < 10; ++i) xml += "<row id=\"" + std::to_string(i) + "\" code=\"c\">text<name>n</name></row>";
    xml += "</list></root>";
    const TDataStructure s = LoadDataStructure(xml, false);
    ASSERT_TRUE(s.root);
    EXPECT_TRUE(s.own);
    EXPECT_EQ(s.dbType, 5);
    // The attributes of the root come before its child elements, and qv_metadata is not among them
    // although it is the first element in the file.
    EXPECT_EQ(Texts(*s.root), (std::vector<std::wstring>{L"generator", L"dbtype", L"list"}));
    // Paths are matched without case, but by whole components: "root/lis" below finds nothing,
    // although "list" begins with it.
    TDataNode* row = FindNodeByPath(s.root.get(), L"ROOT/list/Row");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->count, 10);
    EXPECT_EQ(Texts(*row), (std::vector<std::wstring>{L"<value>", L"id", L"code", L"name"}));
    EXPECT_EQ(row->children[0]->kind, dnValue);
    EXPECT_EQ(NodePath(*row->children[3], false), L"root/list/row/name");
    EXPECT_EQ(FindNodeByPath(s.root.get(), L"root/lis"), nullptr);
}

TEST(ImpExpStructure, JsonRootsArraysAndPlainMembers) {
    // One member on top: it is the top node; arrays of objects are its rows, plain arrays hidden.
    const TDataStructure one = LoadDataStructure(
        R"({"orders":{"order":[{"id":1,"tags":[1,2],"item":[{"n":"a"},{"n":"b"}]},{"id":2}]}})", true);
    EXPECT_EQ(one.root->text, L"orders");
    TDataNode* order = FindNodeByPath(one.root.get(), L"orders/order");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->count, 2);
    // "tags" is missing because it holds plain values, while "item" holds objects and becomes a
    // node. Its count of 2 comes from the first order alone, as the second has no items.
    EXPECT_EQ(Texts(*order), (std::vector<std::wstring>{L"id", L"item"}));
    EXPECT_EQ(FindNodeByPath(one.root.get(), L"orders/order/item")->count, 2);
    // Two members: the top node has an empty name.
    const TDataStructure two = LoadDataStructure(R"({"a":{"x":1},"b":2})", true);
    EXPECT_EQ(two.root->text, L"");
    EXPECT_EQ(Texts(*two.root), (std::vector<std::wstring>{L"a", L"b"}));
    // An own file's mark sits in "root".
    EXPECT_TRUE(LoadDataStructure(R"({"root":{"generator":"Quorvane","dbtype":"3","T":[{"a":1}]}})", true).own);
    // json_agg's top-level array: rows named "root".
    const TDataStructure agg = LoadDataStructure(R"([{"id":1},{"id":2},{"id":3}])", true);
    EXPECT_EQ(agg.root->text, L"root");
    EXPECT_EQ(agg.root->count, 3);
}

TEST(ImpExpStructure, BadFilesAreRefusedWithTheirReason) {
    // The texts fail for different reasons: an element left open, a DOCTYPE with an entity, an
    // array broken off after a comma, and a lone string, which is valid JSON but has neither
    // members nor rows to build nodes from.
    for (const auto& [text, json] : std::vector<std::pair<std::string, bool>>{
             {"<root><a></root>", false},
             {"<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", false},
             {"{\"a\": [1, }", true},
             {"\"just a text\"", true},
         }) {
        EXPECT_THROW(LoadDataStructure(text, json), std::runtime_error) << text;
    }
}

TEST(ImpExpImportTables, NodesBecomeTablesNestedWithTheirKeys) {
    const TDataStructure s = LoadDataStructure(
        "<shop><order no=\"1\" date=\"2020-01-01\"><item sku=\"a\"><qty>2</qty></item><item sku=\"b\"/></order>"
        "<order no=\"2\"/></shop>",
        false);
    TdgProject p;
    TDataNode* orderNode = FindNodeByPath(s.root.get(), L"shop/order");
    TdgTable* order = AddTableFromNode(p, *orderNode);
    ASSERT_TRUE(order);
    EXPECT_EQ(AddTableFromNode(p, *orderNode), nullptr); // that path is a table already
    // The count of the node becomes the row count, and the two attributes become the columns. The
    // nested item is not a column, as it is a structure of its own.
    EXPECT_EQ(order->rowCount, 2);
    EXPECT_EQ(order->objPath, L"order");
    EXPECT_TRUE(order->invalid);
    ASSERT_EQ(order->Columns.size(), 2u);
    EXPECT_EQ(order->Items(0)->lookupCol, L"no");
    TdgTable* item = AddTableFromNode(p, *FindNodeByPath(s.root.get(), L"shop/order/item"));
    ASSERT_TRUE(item);
    // The master is found by its path: "shop/order" lies directly above "shop/order/item". Adding
    // the detail also changes the master, whose new key moves "no" from index 0 to index 1, so the
    // check of Items(0) above has to come first.
    EXPECT_EQ(item->master, order);
    // The master gained its key first, the detail its reference first.
    EXPECT_EQ(order->Items(0)->name, L"orderID");
    EXPECT_EQ(order->Items(0)->keys, L'P');
    EXPECT_EQ(item->Items(0)->keys, L'F');
    // The text of an element is found at "<value>" below it, while the column name uses the
    // element's own name. With the reference at index 0, "qty" is at index 2.
    EXPECT_EQ(item->Items(2)->lookupCol, L"qty/<value>");
    EXPECT_EQ(item->Items(2)->name, L"qty");
    EXPECT_EQ(MasterItems(p, *item), (std::vector<std::wstring>{L"order"}));
    // Renamed out from under its master, the detail loses it and its reference.
    item->name = L"shop/item";
    // Changing the name alone leaves the master pointer as it was; this call compares the paths
    // again and drops what no longer fits.
    RecheckMasters(p);
    EXPECT_EQ(item->master, nullptr);
    EXPECT_EQ(item->FindKeyCol(L'F'), nullptr);
    EXPECT_TRUE(order->FindKeyCol(L'P')); // the master's key stays
}

TEST(ImpExpChecks, ProblemsAndTheWarningLine) {
    TdgProject p;
    TdgTable& detail = NamedTable(p, L"r/m/d", L"d", {L"a"});
    TdgTable& master = NamedTable(p, L"r/m", L"m", {L"b"});
    // Adds the reference column in front of the detail's own, so "a" is at index 1 from here on.
    SetMasterTable(detail, &master);
    detail.invalid = true;
    // The detail is at index 0 and its master at 1. The master's rows must go in first, since the
    // detail refers to their keys; moving the master to the front removes the problem.
    EXPECT_EQ(TableProblem(ieImport, p, 0), L"Table \"m\" must be imported before table \"d\"");
    p.MoveTable(1, 0);
    EXPECT_EQ(TableProblem(ieImport, p, 1), L"");
    detail.Items(1)->datatype.clear();
    EXPECT_EQ(TableProblem(ieImport, p, 1), L"Table \"d\" has unmapped columns.");
    NamedTable(p, L"r/x", L"", {L"c"});
    // The detail counts twice, once for its unmapped column and once as a new table, since it is
    // marked invalid. "r/x" has an empty target and gives the middle sentence, and the master adds
    // nothing.
    EXPECT_EQ(WarningLine(ieImport, p),
              L"1 table mapped with errors. 1 destination table not specified. 1 new table will be created in the "
              L"destination database. ");
    // The same project gives no warning for an export, which does not write to these tables.
    EXPECT_EQ(WarningLine(ieExport, p), L"");

    // Transfer: one mapped to an existing table, one without destination.
    TdgProject t;
    // In a transfer the name holds the destination and objPath the source. So the second table,
    // with its empty name, is the one without a destination, and the problem texts name the source
    // "A".
    TdgTable& a = NamedTable(t, L"dbo.A", L"A", {L"id"});
    TdgTable& b = NamedTable(t, L"", L"B", {L"id"});
    for (TdgTable* x : {&a, &b}) {
        x->Items(0)->dst_column = L"id";
        x->Items(0)->dst_type = L"int";
    }
    (void)b;
    EXPECT_EQ(WarningLine(ieTransferData, t), L"1 destination table not specified. ");
    // The two steps give different problems: a destination column without a type is unmapped, and
    // once its name is empty as well, the table has no destination column left at all.
    a.Items(0)->dst_type.clear();
    EXPECT_EQ(TableProblem(ieTransferData, t, 0), L"Table \"A\" has unmapped columns.");
    a.Items(0)->dst_column.clear();
    EXPECT_EQ(TableProblem(ieTransferData, t, 0), L"Table \"A\" has no one destination column.");
    EXPECT_FALSE(AllColumnsMapped(ieTransferData, a));

    TdgProject e;
    NamedTable(e, L"root/db/s/Orders", L"Orders");
    NamedTable(e, L"root/db/s/Orders/Items", L"Items");
    // "Items" lies below the path of "Orders" and has no condition, so it is listed; "Orders" has
    // no table above it and is not.
    EXPECT_EQ(NestedQuestion(NestedWithoutCondition(e)),
              L"There is 1 nested table\r\n      root/db/s/Orders/Items\r\nwithout record mapping conditions.\r\n\r\n"
              L"Do you want to continue operation?");
    NamedTable(e, L"root/db/s/Orders/Notes", L"Notes");
    // The first 26 characters reach just past the plural "tables" to the carriage return, so the
    // list of paths stays out of the comparison.
    EXPECT_EQ(NestedQuestion(NestedWithoutCondition(e)).substr(0, 26), L"There are 2 nested tables\r");
}

TEST(ImpExpCells, EditsChangeTheirFields) {
    TdgProject p;
    TdgTable& t = NamedTable(p, L"a", L"A", {L"x"});
    t.rowCount = 50;
    TdgColumn* c = t.Items(0);
    struct Case {
        int code;
        std::wstring text;
        std::wstring shown;
    };
    // The cases run in order on the same table and column, so each one starts from what the ones
    // before it left. Code 6 is held between 0 and the rowCount of 50: "70" shows 50 and "-3"
    // shows 0, while "abc" is no number and shows 50 too.
    for (const Case& k : std::vector<Case>{{6, L"abc", L"50"},
                                           {6, L"70", L"50"},
                                           {6, L"-3", L"0"},
                                           {6, L"12", L"12"},
                                           {4, L"Truncate", L"Truncate"},
                                           {4, L"Skip Non-Empty", L"Skip Non-Empty"},
                                           {14, L"Primary", L"Primary"},
                                           {14, L"", L""},
                                           {15, L"N", L"N"},
                                           {16, L"Y", L"Y"}}) {
        ApplyCellText(ieTransferData, p, t, c, k.code, k.text);
        EXPECT_EQ(CellText(ieTransferData, t, c, k.code, dbPostgre), k.shown) << k.code << " " << k.text;
    }
    EXPECT_EQ(c->userChanged, 2);
    ApplyCellText(ieImport, p, t, c, 4, L"Drop and Create");
    EXPECT_FALSE(t.reCreate); // only a transfer drops and creates
    ApplyCellText(ieTransferData, p, t, c, 4, L"Drop and Create");
    EXPECT_TRUE(t.reCreate);
    // A new table's column leaves the run when its name is emptied.
    t.invalid = true;
    ApplyCellText(ieImport, p, t, c, 12, L"");
    EXPECT_EQ(c->genType, gtSkip);
    p.dtScope = 5;
    // The scope of the project shows through here: the cell gives 5, although the last count
    // entered for the table was 12.
    EXPECT_EQ(CellText(ieTransferData, t, c, 6, dbPostgre), L"5");
}

TEST(ImpExpConditions, ForeignKeysElseSharedNamesOnOneLine) {
    TdgProject p;
    TdgTable& cust = NamedTable(p, L"root/db/dbo/Customers", L"dbo.Customers", {L"CustomerID", L"Code"});
    TdgTable& orders =
        NamedTable(p, L"root/db/dbo/Customers/Orders", L"dbo.Orders", {L"OrderID", L"CustomerID", L"Code"});
    // A foreign key settles the condition by itself: "Code" is also in both tables but is not
    // added.
    EXPECT_EQ(BuildConditionText(p, orders, {{L"CustomerID", L"Customers", L"CustomerID"}}),
              L"CustomerID=Customers.CustomerID");
    // Without a key, each name found in both tables gives one comparison, so OrderID is left out.
    // The right side is qualified with the table name without its schema.
    EXPECT_EQ(BuildConditionText(p, orders, {}), L"(CustomerID=Customers.CustomerID) AND (Code=Customers.Code)");
    EXPECT_EQ(BuildConditionText(p, cust, {}), L""); // nothing above it
    const std::wstring typed = L"a = b\r\nAND c = d\r\nOR e";
    // A carriage return and line feed become two blanks. That keeps a line break apart from a
    // single typed blank, and so the way back can restore the text.
    EXPECT_EQ(ConditionToLine(typed), L"a = b  AND c = d  OR e");
    EXPECT_EQ(ConditionFromLine(ConditionToLine(typed)), typed);
    RenameTablePaths(p, L"root/db/dbo/Customers", L"root/db/dbo/Clients");
    // Renaming a path also moves the tables below it, which keeps the detail nested under its
    // master.
    EXPECT_EQ(orders.name, L"root/db/dbo/Clients/Orders");
    // "a/bc" begins with "a/b", but the next character is "c" and not "/", so it is a neighbour
    // and not a child.
    EXPECT_FALSE(IsPathPrefix(L"a/b", L"a/bc"));
}

TEST(ImpExpRun, ScopeServerFilledColumnsAndJobs) {
    // Commas inside the number are skipped, and any other character ends it: "1,000" gives 1000,
    // but "12x4" gives 12 and not 124. A text without digits gives 0, which stands for all rows.
    for (const auto& [text, n] : std::vector<std::pair<std::wstring, int>>{
             {L"Sample 1,000 rows", 1000}, {L"All rows", 0}, {L"Sample 10,000 rows", 10000}, {L"12x4", 12}})
        EXPECT_EQ(ScopeFromText(text), n) << text;
    EXPECT_EQ(ScopeText(2500), L"Sample 2,500 rows");
    EXPECT_EQ(ScopeText(1234567), L"Sample 1,234,567 rows");
    EXPECT_EQ(ScopeText(0), L"All rows");
    struct Case {
        TDbType db;
        const wchar_t* type;
        wchar_t props;
        bool filled;
    };
    // The type text alone does not decide: "timestamp" is filled by the server on SQL Server but
    // not on PostgreSQL or MySQL. For an ordinary type it is the property letter that counts, 'A'
    // or 'D' but not 'Y'.
    for (const Case& k : std::vector<Case>{{dbSqlServer, L"timestamp", 0, true},
                                           {dbPostgre, L"serial4", 0, true},
                                           {dbPostgre, L"bigserial", 0, true},
                                           {dbPostgre, L"bigint", L'A', true}, // identity
                                           {dbMySql, L"int", L'D', true},      // generated
                                           {dbPostgre, L"timestamp", L'Y', false},
                                           {dbMySql, L"timestamp", 0, false}})
        EXPECT_EQ(ServerFilledColumn(k.db, k.type, k.props), k.filled) << k.type;
    // The data file follows the project after a ";". With no data file, as in the transfer below,
    // the separator is left out too. A transfer takes the destination connection before the source
    // but writes the source line first.
    EXPECT_EQ(ImpExpJobText(ieImport, L"C:\\p.xmlimp", L"C:\\d.json", L"Shop", L""),
              L"xmlimp=C:\\p.xmlimp;C:\\d.json\r\nconn=Shop");
    EXPECT_EQ(ImpExpJobText(ieTransferData, L"C:\\p.transdata", L"", L"Dst", L"Src"),
              L"td=C:\\p.transdata\r\nsrcconn=Src\r\ndstconn=Dst");
    EXPECT_EQ(ImpExpTitle(ieExport), L"Export Data to XML or JSON  Schema");
}

} // namespace qv

#include "datatools/tests/DgServers.h"
#include "impexp/XmlImport.h"

namespace qv {

// Tables made from a file's nodes go into new tables on the server: the master is created
// before the detail that references it, and each detail row carries its master's key.
TEST(ImpExpImportTables, NestedNodesFillNewTablesOnPostgreSql) {
    auto dbm = DgConnect(dbPostgre);
    ASSERT_TRUE(dbm);
    // Removes what a run that was broken off may have left, so that the CREATE after it succeeds.
    ASSERT_TRUE(dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS qvnest CASCADE"));
    ASSERT_TRUE(dbm->ExecNonQuery(L"CREATE SCHEMA qvnest"));
    const std::string xml =
        "<shop><order no=\"1\"><item sku=\"a\"/><item sku=\"b\"/></order><order no=\"2\">"
        "<item sku=\"c\"/></order></shop>";
    const TDataStructure s = LoadDataStructure(xml, false);
    TdgProject p;
    p.SetDefOptions(dbPostgre);
    TdgTable* order = AddTableFromNode(p, *FindNodeByPath(s.root.get(), L"shop/order"));
    TdgTable* item = AddTableFromNode(p, *FindNodeByPath(s.root.get(), L"shop/order/item"));
    // Both pointers are used right below, so a null one has to end the test here.
    ASSERT_TRUE(order && item);
    order->objPath = L"qvnest.orders";
    item->objPath = L"qvnest.items";
    // This first reading detects the types of the columns. The loop below uses the result to fill
    // in the types still empty, and the second reading then loads the values without detection.
    ImportDataNodes(dbm.get(), p, xml, false, nullptr, true, nullptr);
    for (auto& t : p.Tables)
        for (auto& c : t->Columns)
            if (c->datatype.empty()) c->datatype = c->GetColType(dbPostgre);
    ImportDataNodes(dbm.get(), p, xml, false, nullptr, false, nullptr);
    // The file has three items and was read twice, so a reading replaces the earlier rows and does
    // not add to them.
    EXPECT_EQ(item->Data.size(), 3u);
    EXPECT_TRUE(p.CheckTablesExist(*dbm, true));
    std::wstring log;
    TdgProject::TRunArgs a;
    // The messages are only gathered here and are printed if the comparison at the end fails.
    a.logProc = [&](const std::wstring& m, int) { log += m + L"\n"; };
    ASSERT_TRUE(p.Import(*dbm, a));
    bool ok = false;
    // The join runs over the generated keys, so a wrong reference would lose an item or put it
    // under another order. Order 1 has a and b and order 2 has c, hence "1a,1b,2c". "orderID" must
    // be quoted, because PostgreSQL folds unquoted names to lower case.
    EXPECT_EQ(TrimStr(ExecQueryText(*dbm,
                                    L"SELECT string_agg(o.no || i.sku, ',' ORDER BY i.sku) FROM qvnest.items i "
                                    L"JOIN qvnest.orders o ON o.\"orderID\" = i.\"orderID\"",
                                    &ok)),
              L"1a,1b,2c")
        << EncodeUtf8(log);
    (void)dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS qvnest CASCADE");
}

} // namespace qv
