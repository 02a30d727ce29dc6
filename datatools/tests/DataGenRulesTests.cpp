// The generator window's decisions: the caption, the report after opening a project, the run
// order of a newly checked table and the schedule's job.
#include <gtest/gtest.h>

#include "datatools/DataGenRules.h"

namespace qv {

TEST(DataGenRules, CaptionNamesTheProjectAndTheConnection) {
    EXPECT_EQ(DataGenCaption(L"", L"srv (db)"), L"Test Data Generator - New Project (srv (db))");
    EXPECT_EQ(DataGenCaption(L"C:\\p\\shop.v2.datagen", L"pg"), L"Test Data Generator - shop.v2 (pg)");
}

TEST(DataGenRules, TheReportListsMissingThenModifiedTables) {
    const TLoadReport both = ProjectLoadReport({L"a.t1"}, {L"a.t2", L"a.t3"});
    EXPECT_EQ(both.text, L"\"a.t1\" table could not be found.\r\n\r\n\"a.t2\", \"a.t3\" tables have been modified.");
    EXPECT_EQ(both.caption, L"Project Error");
    EXPECT_TRUE(both.error);
    const TLoadReport changed = ProjectLoadReport({}, {L"a.t2"});
    EXPECT_EQ(changed.text, L"\"a.t2\" table has been modified.");
    EXPECT_EQ(changed.caption, L"Project Warning");
    EXPECT_FALSE(changed.error);
    EXPECT_EQ(ProjectLoadReport({L"x", L"y"}, {}).text, L"\"x\", \"y\" tables could not be found.");
    EXPECT_TRUE(ProjectLoadReport({}, {}).text.empty());
}

TEST(DataGenRules, ACheckedTableGoesBeforeTheFirstTableThatRefersToIt) {
    TdgProject p;
    for (const wchar_t* t : {L"shop.orders", L"shop.items"}) p.AddTable()->objPath = t;
    TdgColumn& fk = *p.Items(0)->AddColumn();
    fk.lookupCol = L"shop.customers.id";
    EXPECT_EQ(TableInsertIndex(p, L"db.shop.customers"), 0);
    EXPECT_EQ(TableInsertIndex(p, L"shop.products"), 2);
    EXPECT_EQ(SchemaTableOf(L"db.\"sh.op\".t"), L"sh.op.t");
}

TEST(DataGenRules, SmallTexts) {
    EXPECT_EQ(SelectedCountText(1), L"1 object selected");
    EXPECT_EQ(SelectedCountText(3), L"3 objects selected");
    EXPECT_EQ(DataGenJobText(L"C:\\p\\shop.datagen", L"demo"), L"dg=C:\\p\\shop.datagen\r\nconn=demo");
    EXPECT_EQ(ScheduleTaskName(L"C:\\p\\shop.datagen"), L"shop");
    EXPECT_EQ(RowCountOf(L" 250 ", 10), 250);
    EXPECT_EQ(RowCountOf(L"lots", 10), 10) << "a text that is no number keeps the count";
    EXPECT_EQ(RequestObjectName(L"NODB", L"qvtest", L"orders"), L"qvtest.orders");
    EXPECT_EQ(RequestObjectName(L"db", L"dbo", L"orders"), L"db.dbo.orders");
    TdgProject p;
    TdgTable& t = *p.AddTable();
    t.objPath = L"db.s.t1";
    t.invalid = true;
    EXPECT_TRUE(NodeShowsInvalid(p, L"DB.S.T1", false));
    EXPECT_TRUE(NodeShowsInvalid(p, L"db.s", true));
    EXPECT_FALSE(NodeShowsInvalid(p, L"db.s", false));
    EXPECT_FALSE(NodeShowsInvalid(p, L"db.st", true));
}

} // namespace qv
