// Finding the trigger of a statement and the texts of its hint.
#include "attach/TriggerHints.h"

#include <gtest/gtest.h>

namespace qv {

TEST(TriggerHints, NamePartsFromTheLastThreeDottedParts) {
    struct {
        const wchar_t* name;
        const wchar_t *db, *schema, *table;
    } cases[] = {
        {L"orders", L"shop", L"dbo", L"orders"},
        {L"sales.orders", L"shop", L"sales", L"orders"},
        {L"arch.sales.orders", L"arch", L"sales", L"orders"},
        {L"srv.arch.sales.orders", L"arch", L"sales", L"orders"},
        {L"[my db].\"sales\".`order items`", L"my db", L"sales", L"order items"},
        {L"\"a.b\".orders", L"shop", L"a.b", L"orders"}, // a dot inside quotes is no separator
    };
    for (const auto& c : cases) {
        const TNameParts p = SplitObjectName(c.name, L"shop", L"dbo");
        EXPECT_EQ(p.db, c.db) << c.name;
        EXPECT_EQ(p.schema, c.schema) << c.name;
        EXPECT_EQ(p.table, c.table) << c.name;
    }
}

TEST(TriggerHints, TriggerOfTheStatementKind) {
    const std::vector<std::wstring> list = {L"dbo.orders.DELETE=trg_orders_del", L"dbo.orders.INSERT=trg_orders_ins",
                                            L"dbo.orders_log.INSERT=trg_log", L"sales.orders.UPDATE=trg_upd"};
    EXPECT_EQ(FindTrigger(list, L"dbo", L"orders", L"INSERT"), L"trg_orders_ins");
    EXPECT_EQ(FindTrigger(list, L"DBO", L"Orders", L"insert"), L"trg_orders_ins") << "names ignore case";
    EXPECT_EQ(FindTrigger(list, L"dbo", L"orders", L"UPDATE"), L"") << "no trigger for that kind";
    EXPECT_EQ(FindTrigger(list, L"dbo", L"order", L"INSERT"), L"") << "a longer table name is another table";
    EXPECT_EQ(FindTrigger(list, L"sales", L"orders", L"UPDATE"), L"trg_upd");
    EXPECT_EQ(FindTrigger({}, L"dbo", L"orders", L"INSERT"), L"");
}

TEST(TriggerHints, HintPlaceAndText) {
    const TNameParts n{L"shop", L"dbo", L"orders"};
    const TTrigCheck c{L"INSERT", L"orders", 12, 4};
    TTriggerHint h = MakeTriggerHint(n, false, c, 100, L"trg_ins");
    EXPECT_EQ(h.absPos, 112);
    EXPECT_EQ(h.line, 4);
    EXPECT_EQ(h.Text(),
              L"shop.dbo.orders features ON INSERT trigger trg_ins.\nClick this link to show DDL of the trigger.");
    h = MakeTriggerHint(n, true, c, 100, L"trg_ins");
    EXPECT_EQ(h.tblName, L"dbo.orders") << "two-part names leave the database out";
    EXPECT_EQ(h.schema, L"dbo") << "the trigger is looked up among its table's schema";
}

} // namespace qv
