// The logical model: named lists and their moves, unique names, lookups by triple and by full
// name, what Equals and Assign compare and copy, and the database model's renames.
#include <gtest/gtest.h>

#include "modeler/dbModelObjs.h"
#include "modeler/tests/ModelFixture.h"

using namespace qv;

namespace {

// Pins down the rules of the logical model: how lists order, name and find their items, and which
// fields comparing and copying take in. Most tests work on bare lists, objects or a TLogicalModel;
// the last two need a whole TTestModel, since renaming and qualified names belong to the database
// model. Names joins column names without a separator, so the order of a list can be checked as
// one string.
std::wstring Names(const TColumnList& l) {
    std::wstring s;
    for (const auto& c : l) s += c->Name();
    return s;
}

} // namespace

TEST(NamedObjectList, MoveItemPlacesTheItemBeforeOrAfterItsTarget) {
    struct Case {
        const wchar_t* item;
        const wchar_t* dst;
        TMoveItemKind kind;
        const wchar_t* result;
    };
    // Moves run in both directions because taking the item out shifts what follows it: with A
    // removed from ABC, C stands at index 1, and A goes in at 2 to give BCA. The two rows with X
    // have an item or a target outside the list and must change nothing.
    const Case cases[] = {
        {L"A", L"C", miBefore, L"BAC"}, {L"A", L"C", miAfter, L"BCA"},   {L"C", L"A", miBefore, L"CAB"},
        {L"C", L"A", miAfter, L"ACB"},  {L"A", nullptr, miLast, L"BCA"}, {L"X", L"A", miBefore, L"ABC"},
        {L"A", L"X", miAfter, L"ABC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.item) + L" " + (c.dst ? c.dst : L"-"));
        TColumnList list;
        for (const wchar_t* n : {L"A", L"B", L"C"}) list.NewItem()->SetName(n);
        // A real column that no list owns, so the foreign-item cases pass a valid pointer and not
        // null.
        TlmColumn outsider;
        outsider.SetName(L"X");
        const TObject* item = std::wstring(c.item) == L"X" ? &outsider : list.FindItem(c.item);
        const TObject* dst = !c.dst ? nullptr : std::wstring(c.dst) == L"X" ? &outsider : list.FindItem(c.dst);
        list.MoveItem(item, dst, c.kind);
        EXPECT_EQ(Names(list), c.result);
    }
}

TEST(NamedObjectList, UniqueNameCountsUpAndNeverTakesThePlainBase) {
    TColumnList list;
    list.NewItem()->SetName(L"COLUMN1");
    list.NewItem()->SetName(L"Column3");
    // COLUMN1 occupies number 1 despite its case and Column3 occupies 3, so the first gap, 2, is
    // taken and not the number after the highest.
    EXPECT_EQ(list.UniqueName(L"Column"), L"Column2");
    EXPECT_EQ(list.UniqueName(L"Other"), L"Other1");
    EXPECT_EQ(list.FindItemIdx(L"column3"), 1);
}

TEST(LogicalModel, UniqueNameCountsOnlyObjectsOfTheSameDatabaseAndSchema) {
    TLogicalModel m;
    AddObject(m, L"Shop", L"sales", L"Table1");
    TlmDBObject* obj = AddObject(m, L"Shop", L"dbo", L"x");
    // The Table1 already present belongs to schema sales and does not count here. The chosen name
    // is written straight into the object.
    m.UniqueName(obj, L"Table");
    EXPECT_EQ(obj->Name(), L"Table1");
    AddObject(m, L"Shop", L"dbo", L"table2");
    TlmDBObject fresh;
    // Database and schema must be set before UniqueName, as they decide which names count. The
    // object itself need not be in the model.
    fresh.SetDatabase(L"Shop");
    fresh.SetSchema(L"dbo");
    m.UniqueName(&fresh, L"Table");
    EXPECT_EQ(fresh.Name(), L"Table3"); // Table1 is obj itself, table2 differs only in case
}

TEST(LogicalModel, FindObjSplitsFullNamesFromTheRightIgnoringQuotesAndCase) {
    TLogicalModel m;
    TlmDBObject* shop = AddObject(m, L"Shop", L"dbo", L"Orders");
    TlmDBObject* bare = AddObject(m, L"", L"", L"Orders");
    EXPECT_EQ(m.FindObj(L"Shop.dbo.Orders"), shop);
    EXPECT_EQ(m.FindObj(L"[Shop].[dbo].[Orders]"), shop);
    EXPECT_EQ(m.FindObj(L"\"SHOP\".\"DBO\".\"orders\""), shop);
    // Parts left out of a full name count as empty and not as wildcards: Orders finds the object
    // without database and schema, and dbo.Orders finds nothing although Shop.dbo.Orders exists.
    EXPECT_EQ(m.FindObj(L"Orders"), bare);
    EXPECT_EQ(m.FindObj(L"dbo.Orders"), nullptr);
    EXPECT_EQ(m.FindObjIdx(L"shop", L"DBO", L"ORDERS"), 0);
}

TEST(ModelEquals, ComparesWhatEachClassNamesAndNothingElse) {
    TlmColumn a, b;
    a.SetName(L"Id");
    b.SetName(L"ID");
    a.dataType = L"int";
    b.dataType = L"INT";
    a.key = 'P';
    b.default_ = L"0";
    EXPECT_TRUE(a.Equals(&b)) << "key and default are not compared; names and types ignore case";
    b.SetComment(L"Note");
    a.SetComment(L"note");
    EXPECT_FALSE(a.Equals(&b)) << "comments compare exactly";

    TlmLink l1, l2;
    l1.refTable = L"Orders";
    l2.refTable = L"ORDERS";
    l1.srcColumns = l2.srcColumns = {L"OrderID"};
    l1.linkType = lt_1toN_Ident;
    l2.onDelete = L"CASCADE";
    EXPECT_TRUE(l1.Equals(&l2)) << "type and actions are not compared";
    l2.srcColumns = {L"orderid"};
    EXPECT_FALSE(l1.Equals(&l2)) << "column lists compare exactly";

    TlmIndex i1;
    // Comparing with another class simply gives false, whereas Assign from another class throws
    // std::bad_cast, as the next test shows.
    EXPECT_FALSE(i1.Equals(&a)) << "another class is never equal";
}

TEST(ModelAssign, DeepCopiesKeepOrderAndListsCompareByPosition) {
    TLogicalModel m;
    TlmDBObject* src = AddObject(m, L"Shop", L"dbo", L"Orders");
    AddColumn(src, L"OrderID", L"int", false, 'P');
    AddColumn(src, L"CustID", L"int", true);
    TlmLink* l = src->links.NewItem();
    // The relation names a table that is not in the model, so copying and comparing must work on
    // the names alone.
    l->refTable = L"Customers";
    l->srcColumns = {L"CustID"};
    src->keys.NewItem()->SetName(L"PK_Orders");
    src->hidden = true;
    TlmDBObject copy;
    copy.Assign(*src);
    EXPECT_TRUE(copy.Equals(src));
    EXPECT_FALSE(copy.hidden) << "hidden is not copied";
    EXPECT_EQ(copy.columns[1]->Name(), L"CustID");
    // Reordering the copy must leave src as it was. If the two shared their columns, the order
    // would change in both and they would still compare equal.
    copy.columns.MoveItem(copy.columns[0], nullptr, miLast);
    EXPECT_EQ(Names(copy.columns), L"CustIDOrderID");
    EXPECT_FALSE(copy.Equals(src)) << "the same columns in another order";
    // The answer does not come from the column's own key field: CustID has 0 there but is a source
    // column of the relation and gives F, while OrderID has P there and gives 0.
    EXPECT_EQ(src->ColumnKey(L"custid"), 'F');
    EXPECT_EQ(src->ColumnKey(L"OrderID"), 0);
    EXPECT_THROW(copy.Assign(*l), std::bad_cast);
}

TEST(DatabaseModel, RenameRewritesReferencesToTheObjectOnly) {
    TTestModel t;
    TlmDBObject* orders = AddObject(*t.model.logicalModel, L"Shop", L"dbo", L"Orders");
    TlmDBObject* other = AddObject(*t.model.logicalModel, L"Shop", L"sales", L"Orders");
    TlmDBObject* lines = AddObject(*t.model.logicalModel, L"Shop", L"dbo", L"Lines");
    AddObject(*t.model.logicalModel, L"Shop", L"dbo", L"Taken");
    TlmLink* toOrders = lines->AddJoin(orders);
    TlmLink* toOther = lines->AddJoin(other);
    TlmLink* self = orders->AddJoin(orders);

    // Shop.dbo.Taken already exists, so the rename is refused before any relation is rewritten.
    EXPECT_FALSE(t.model.RenameObject(orders, L"Taken", L"dbo", L"Shop"));
    EXPECT_EQ(toOrders->refTable, L"Orders") << "a refused rename changes no relation";

    // Lookup ignores case and so finds the object itself under its new name; that match must not
    // count as a clash.
    EXPECT_TRUE(t.model.RenameObject(orders, L"ORDERS", L"dbo", L"Shop")) << "a change of case alone is allowed";
    EXPECT_TRUE(t.model.RenameObject(orders, L"Sales2", L"arch", L"Shop"));
    EXPECT_EQ(toOrders->refTable, L"Sales2");
    EXPECT_EQ(toOrders->refSchema, L"arch");
    EXPECT_EQ(self->refTable, L"Sales2") << "the object's own relations too";
    EXPECT_EQ(toOther->refTable, L"Orders");
    EXPECT_EQ(toOther->refSchema, L"sales");
    // Two renames succeeded and the flag is still false, so a caller that wants the change counted
    // by Save has to set modified itself.
    EXPECT_FALSE(t.model.modified);
}

TEST(DatabaseModel, QualifiedNamesFollowTheDatabaseKind) {
    TTestModel t;
    TlmDBObject* o = AddObject(*t.model.logicalModel, L"", L"dbo", L"Orders");
    struct Case {
        TDbType kind;
        const wchar_t* name;
    };
    // The object's database is empty. SQL Server and PostgreSQL names still show it as an empty
    // quoted part, while Oracle and MySQL names have two parts only.
    const Case cases[] = {{dbSqlServer, L"[].[dbo].[Orders]"},
                          {dbPostgre, L"\"\".\"dbo\".\"Orders\""},
                          {dbOracle, L"\"dbo\".\"Orders\""},
                          {dbMySql, L"`dbo`.`Orders`"}};
    for (const Case& c : cases) {
        t.model.dbType = c.kind;
        EXPECT_EQ(t.model.ObjQualName(o), c.name);
    }
}
