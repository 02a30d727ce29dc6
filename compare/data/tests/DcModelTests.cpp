// The pairing rules of the data compare's model: columns by name and key flag in their sort
// order, the structural difference codes, tables by name or first with first, the row pair
// groups and their counters, and the option letters of the command line.
#include "compare/data/DataCompare.h"

#include <gtest/gtest.h>

namespace qv {

namespace {

// Checks the model on tables, row numbers and strings written out in the tests themselves, with no
// server connected. AddTable hangs a table on one side of a TTabelMapModel, then Add pairs two
// given tables or MapTables pairs the sides by the options, which must be set before that call.
// Names turns the resulting column pairs into one string, so a single comparison checks both the
// partners and their order. The later tests call the row pair holder, the naming and the SQL text
// functions directly.
TCmdTable* AddTable(TCmdTables& side, const std::wstring& name,
                    std::initializer_list<std::pair<const wchar_t*, bool>> cols, const wchar_t* type = L"integer") {
    auto t = std::make_unique<TCmdTable>();
    t->Name = name;
    for (const auto& [n, key] : cols) {
        auto c = std::make_unique<TCmdColumn>();
        c->name = n;
        c->isKey = key;
        c->dataType = type;
        // Taken before the push, so columns number 0, 1, 2 in the order given; the case that
        // expects k1 ahead of k0 depends on these positions.
        c->position = int32_t(t->Columns.size());
        t->Columns.push_back(std::move(c));
    }
    side.items.push_back(std::move(t));
    // The side owns the table through its unique_ptr, so this pointer stays good while more tables
    // are added to the same side.
    return side.items.back().get();
}

// Writes each pair as "src/dst " with a dash for an absent side. The trailing space belongs to the
// expected strings: "A/A C/- " is A paired and C on the source only.
std::wstring Names(const TCmdTableMap& m) {
    std::wstring s;
    for (const auto& c : m.ColumnsMap.items)
        s += (c->Src ? c->Src->name : L"-") + L"/" + (c->Dst ? c->Dst->name : L"-") + L" ";
    return s;
}

} // namespace

TEST(DcModel, ColumnsPairByNameAndKeyFlag) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<const wchar_t*, bool>> src, dst;
        std::wstring pairs;
        int diffKind;
        bool theSame;
    };
    // In the second case the key A and the plain A share a name but differ in their flag, so they
    // stay two one-sided pairs and the code is 2. Unpaired plain columns alone give 1, no key at
    // all gives 3 even though every column has its partner, and 0 goes with theSame.
    const Case cases[] = {
        {"extra columns each side",
         {{L"A", true}, {L"B", false}, {L"C", false}},
         {{L"A", true}, {L"B", false}, {L"D", false}},
         L"A/A B/B C/- -/D ",
         1,
         false},
        {"a key on one side only",
         {{L"A", true}, {L"B", false}},
         {{L"A", false}, {L"B", false}},
         L"A/- B/B -/A ",
         2,
         false},
        {"no key on either side", {{L"A", false}}, {{L"A", false}}, L"A/A ", 3, false},
        {"keys first, higher positions first",
         {{L"k0", true}, {L"k1", true}, {L"v", false}},
         {{L"k0", true}, {L"k1", true}, {L"v", false}},
         L"k1/k1 k0/k0 v/v ",
         0,
         true},
    };
    for (const Case& c : cases) {
        TTabelMapModel m;
        TCmdTable* s = AddTable(m.Src, L"T", c.src);
        TCmdTable* d = AddTable(m.Dst, L"T", c.dst);
        TCmdTableMap* p = m.Add(s, d);
        EXPECT_EQ(Names(*p), c.pairs) << c.what;
        EXPECT_EQ(p->ColumnsMap.DiffKind(), c.diffKind) << c.what;
        EXPECT_EQ(p->theSame, c.theSame) << c.what;
    }
}

TEST(DcModel, TablesPairByNameCaseOrFirst) {
    {
        TTabelMapModel m;
        AddTable(m.Src, L"Orders", {{L"id", true}});
        AddTable(m.Dst, L"ORDERS", {{L"id", true}});
        m.MapTables();
        ASSERT_EQ(m.Count(), 1);
        EXPECT_EQ(m.items[0]->MapState(), mapLike);
    }
    {
        TTabelMapModel m;
        // With case respected, Orders and ORDERS are strangers: one source-only pair and one
        // destination-only pair result, the source's first.
        m.CompareOptions.CaseSensMatching = true;
        AddTable(m.Src, L"Orders", {{L"id", true}});
        AddTable(m.Dst, L"ORDERS", {{L"id", true}});
        m.MapTables();
        ASSERT_EQ(m.Count(), 2);
        EXPECT_EQ(m.items[0]->MapState(), mapSrc);
        EXPECT_EQ(m.items[1]->MapState(), mapDst);
    }
    {
        TTabelMapModel m;
        // Names no longer count here: A takes B, the first table of the other side, and C is left
        // over as a destination-only pair.
        m.CompareOptions.IgnorMatching = true;
        AddTable(m.Src, L"A", {{L"id", true}});
        AddTable(m.Dst, L"B", {{L"id", true}});
        AddTable(m.Dst, L"C", {{L"id", true}});
        m.MapTables();
        ASSERT_EQ(m.Count(), 2);
        EXPECT_EQ(m.items[0]->Dst->Name, L"B");
        EXPECT_EQ(m.items[1]->MapState(), mapDst);
        EXPECT_EQ(m.items[1]->Dst->Name, L"C");
    }
}

// Add takes the source row, the destination row and whether they are equal; -1 stands for no row
// on that side. Pairs are filed by group, not by arrival: source row 3 is added after rows 1 and 2
// but lands second, behind the other equal pair, and source-only row 1 goes last.
TEST(DcModel, RowPairsKeepTheirGroupsAndCounters) {
    TCmdDataMapHolder h;
    h.Add(0, 0, true);
    h.Add(1, -1, false);
    h.Add(2, 1, false);
    h.Add(3, 2, true);
    h.Add(-1, -1, false); // neither side: dropped
    ASSERT_EQ(h.Count(), 4);
    EXPECT_EQ(h.items[0].SrcRow, 0);
    EXPECT_EQ(h.items[1].SrcRow, 3);
    EXPECT_EQ(h.items[2].SrcRow, 2);
    EXPECT_EQ(h.items[3].SrcRow, 1);
    EXPECT_EQ(h.MatchCount(), 2);
    EXPECT_EQ(h.DiffCount(), 1);
    EXPECT_EQ(h.SrcCount(), 1);
    EXPECT_EQ(h.DstCount(), 0);
    // Equal pairs need no writing, so only the differing pair and the source-only pair count: 1 +
    // 1 = 2.
    EXPECT_EQ(h.RowsToSync(), 2);
    // Item 2 is the differing pair (2, 1); deselecting it leaves just the source-only row to
    // write.
    h.items[2].Selected = false;
    EXPECT_EQ(h.RowsToSync(), 1);
}

TEST(DcModel, NamesQuotedWithTheirDelimiterDoubled) {
    TCmdTable t;
    t.Database = L"db";
    t.Schema = L"s\"x";
    t.Name = L"a]b`c";
    // ObjPath joins the parts as they are, while SqlName doubles only the closing delimiter of the
    // server's own quoting: the quote for PostgreSQL, ] for SQL Server, the backtick for MySQL,
    // where the database part is left out too.
    EXPECT_EQ(t.ObjPath(), L"db.s\"x.a]b`c");
    EXPECT_EQ(t.SqlName(dbPostgre), L"\"db\".\"s\"\"x\".\"a]b`c\"");
    EXPECT_EQ(t.SqlName(dbSqlServer), L"[db].[s\"x].[a]]b`c]");
    EXPECT_EQ(t.SqlName(dbMySql), L"`s\"x`.`a]b``c`");
    TItemParams p;
    p.dbName = L"Sales";
    p.schName = L"dbo";
    p.tabelName = L"Orders";
    EXPECT_EQ(p.NamePath(dbSqlServer), L"Sales.dbo.Orders");
    // Empty parts must leave no stray dots behind: with only the schema set the path is plain
    // SCOTT.
    p.dbName.clear();
    p.schName = L"SCOTT";
    p.tabelName.clear();
    EXPECT_EQ(p.NamePath(dbOracle), L"SCOTT");
}

TEST(DcModel, OptionLetters) {
    struct Case {
        const wchar_t* letters;
        const wchar_t* back;
    };
    // Letters are case-sensitive, so BT sets nothing; the unknown ? is skipped; and the letters
    // come back in the fixed order sbctnxy whatever order they were given in.
    const Case cases[] = {{L"bt", L"bt"}, {L"BT", L""}, {L"ytx?nbcs", L"sbctnxy"},
                          {L"", L""},     {L"s", L"s"}, {L"b", L"b"},
                          {L"c", L"c"},   {L"t", L"t"}, {L"n", L"n"},
                          {L"x", L"x"},   {L"y", L"y"}};
    for (const Case& c : cases) EXPECT_EQ(DcLettersOfOptions(DcOptionsOfLetters(c.letters)), c.back);
    // The round trip above would still pass if two letters were swapped in both directions, so b
    // and t are also checked against the options they set.
    const TCmdOptions o = DcOptionsOfLetters(L"bt");
    EXPECT_TRUE(o.IgnorBlob && o.IgnorTrailingSpaces);
    EXPECT_FALSE(o.IgnorSystemColumns || o.CaseSensMatching || o.TreatNullString || o.DisableTriggers ||
                 o.DisableConstraints);
}

// Text keys are sorted by code and nulls come first on every kind, so that two different servers
// deliver their rows in the same key order.
TEST(DcModel, SelectsInOneKeyOrderWithTheLimitAfterTheSort) {
    const std::vector<std::wstring> k = {L"\"id\"", L"\"code\""}, c = {L"\"v\""};
    const std::vector<TObjType> kt = {odtNum, odtStr};
    EXPECT_EQ(
        TSpeedupScanThread::MakeSQL(dbPostgre, L"\"s\".\"t\"", k, kt, c, 10),
        L"SELECT \"id\",\"code\", \"v\" FROM \"s\".\"t\" ORDER BY \"id\" NULLS FIRST,\"code\" COLLATE \"C\" NULLS "
        L"FIRST LIMIT 10");
    // A limit of 0 adds no LIMIT clause, and an empty column list leaves no comma after the keys.
    // SQLite sorts nulls first by itself, so nothing is said about them.
    EXPECT_EQ(TSpeedupScanThread::MakeSQL(dbSqlite, L"\"t\"", k, kt, {}, 0),
              L"SELECT \"id\",\"code\" FROM \"t\" ORDER BY \"id\",\"code\" COLLATE BINARY");
    EXPECT_EQ(TSpeedupScanThread::MakeSQL(dbMySql, L"`t`", {L"`k`"}, {odtStr}, {}, 5),
              L"SELECT `k` FROM `t` ORDER BY CAST(`k` AS BINARY) LIMIT 5");
    // Oracle assigns ROWNUM before ORDER BY is applied, so the sort has to sit in an inner select;
    // otherwise five arbitrary rows would be taken and then sorted.
    EXPECT_EQ(TSpeedupScanThread::MakeSQL(dbOracle, L"\"T\"", {L"\"K\""}, {odtNum}, {}, 5),
              L"SELECT * FROM (SELECT \"K\" FROM \"T\" ORDER BY \"K\" NULLS FIRST) WHERE ROWNUM <= 5");
    EXPECT_EQ(TSpeedupScanThread::MakeSQL(dbSqlServer, L"[t]", {L"[k]"}, {odtStr}, {}, 5),
              L"SELECT TOP 5 [k] FROM [t] ORDER BY [k] COLLATE Latin1_General_BIN2");
    EXPECT_EQ(TSpeedupScanThread::MakeSQL(dbDB2, L"\"T\"", {L"\"K\""}, {odtNum}, {}, 5),
              L"SELECT \"K\" FROM \"T\" ORDER BY \"K\" NULLS FIRST FETCH FIRST 5 ROWS ONLY");
}

TEST(DcModel, IdentityInsertOnlyForIdentityTablesOfTheKindsThatNeedIt) {
    struct Case {
        TDbType kind;
        bool identity;
        int added;
        const wchar_t* on;
    };
    // Three conditions must meet: a kind that needs the switch, an identity column, and at least
    // one row to add. With 0 added rows the text is empty even on SQL Server.
    const Case cases[] = {
        {dbSqlServer, true, 3, L"SET IDENTITY_INSERT [dbo].[t] ON"},
        {dbSqlServer, false, 3, L""},
        {dbSqlServer, true, 0, L""},
        {dbSybASE, true, 1, L"SET IDENTITY_INSERT [dbo].[t] ON"},
        {dbPostgre, true, 3, L""},
        {dbMySql, true, 3, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSyncDataThread::IdentityInsertText(c.kind, L"[dbo].[t]", c.identity, c.added, true), c.on)
            << int(c.kind);
    EXPECT_EQ(TSyncDataThread::IdentityInsertText(dbSqlServer, L"[t]", true, 1, false), L"SET IDENTITY_INSERT [t] OFF");
}

} // namespace qv
