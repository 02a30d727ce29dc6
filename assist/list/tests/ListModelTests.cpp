// The completion list model: the groups a request gets, the five matching methods and their
// scores, filtering, separators and sections, and expanding rows in place.
#include "assist/list/AssistList.h"

#include <gtest/gtest.h>

#include "ListFixture.h"
#include "assist/EditUnit.h"
#include "edit/MemEditCtrl.h"
#include "foundation/TextRules.h"

namespace qv {

using Names = std::vector<std::wstring>;

TEST(ListMatch, MethodsAndScores) {
    struct Case {
        int method;
        const wchar_t* name;
        const wchar_t* filter;
        bool match;
        int score;
    };
    const Case cases[] = {
        {0, L"EMP_ID", L"em", true, 0},
        {0, L"EMP_ID", L"id", false, 0},
        {1, L"EMP_ID", L"P_i", true, 0},
        {2, L"EMP_ID", L"eid", true, 0},
        {2, L"EMP_ID", L"ide", false, 0},
        {3, L"ID_CARD", L"id", true, 1},
        {3, L"EMP_ID", L"id", true, 2},
        {3, L"EMP_IDX", L"id", true, 3},
        {3, L"VOID", L"id", true, 4},
        {3, L"EMP", L"id", false, 0},
        // Mixed case: "Item" starts a word in OrderItem and ends the name.
        {3, L"OrderItem", L"item", true, 2},
        {3, L"OrderItems", L"item", true, 3},
        {4, L"ORDER_ITEM", L"oi", true, 600},
        {4, L"OI", L"oi", true, 100},
        {4, L"XOZ", L"oi", false, -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << testing::PrintToString(std::wstring(c.name)) << " "
                                        << testing::PrintToString(std::wstring(c.filter)));
        EXPECT_EQ(NameMatches(c.method, c.name, c.filter), c.match);
        if (c.method >= 3) EXPECT_EQ(MatchScore(c.method, c.name, c.filter), c.score);
    }
}

namespace {
struct ObjectList : TListFixture {
    ObjectList() {
        SetObjects(AddArray({{L"EMP_ID", "TA"},
                             {L"ID_CARD", "TA"},
                             {L"VOID", "TA"},
                             {L"EMP_IDX", "TA"},
                             {L"dept", "TA"},
                             {L"emp_view", "V "},
                             {L"get_id", "FN"},
                             {L"emp_seq", "SQ"}}));
        list.aData.ctxType = ctxFrom;
        pref.historyCtx = 0;
    }
};
} // namespace

TEST(ListModel, ContextDecidesTheKindsOffered) {
    struct Case {
        TContextType ctx;
        Names rows;
    };
    const Case cases[] = {
        {ctxFrom, {L"dept", L"EMP_ID", L"EMP_IDX", L"emp_view", L"ID_CARD", L"VOID"}},
        {ctxWhere, {L"get_id"}},
        {ctxSelect, {L"dept", L"EMP_ID", L"EMP_IDX", L"emp_seq", L"emp_view", L"get_id", L"ID_CARD", L"VOID"}},
        {ctxSequence, {L"emp_seq"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ctx));
        ObjectList f;
        f.list.aData.ctxType = c.ctx;
        ASSERT_TRUE(f.list.MapInit());
        EXPECT_EQ(f.Rows(), c.rows);
    }
}

TEST(ListModel, ObjectFilterHidesUntilTypedOrNever) {
    ObjectList f;
    f.pref.objFilter[ObjTypeInfo[otView].filterPos - 1] = 1; // views wait for a typed character
    f.list.aData.ctxType = ctxFrom;
    ASSERT_TRUE(f.list.MapInit());
    f.list.SetFilter(L"");
    EXPECT_EQ(f.Rows(), (Names{L"dept", L"EMP_ID", L"EMP_IDX", L"ID_CARD", L"VOID"}));
    f.list.SetFilter(L"emp");
    EXPECT_EQ(f.Rows(), (Names{L"EMP_ID", L"EMP_IDX", L"emp_view"}));

    ObjectList g;
    g.pref.objFilter[ObjTypeInfo[otTable].filterPos - 1] = 2;
    ASSERT_TRUE(g.list.MapInit());
    EXPECT_EQ(g.Rows(), (Names{L"emp_view"}));
}

TEST(ListModel, FilteringByEachMethod) {
    struct Case {
        int method;
        const wchar_t* keys;
        Names rows;
    };
    const Case cases[] = {
        {0, L"", {L"dept", L"EMP_ID", L"EMP_IDX", L"emp_view", L"ID_CARD", L"VOID"}}, // binary-search path
        {1, L"", {L"dept", L"EMP_ID", L"EMP_IDX", L"emp_view", L"ID_CARD", L"VOID"}}, // linear path
        {0, L"emp_", {L"EMP_ID", L"EMP_IDX", L"emp_view"}},
        {0, L"x", {}},
        {1, L"id", {L"EMP_ID", L"EMP_IDX", L"ID_CARD", L"VOID"}},
        {2, L"ei", {L"EMP_ID", L"EMP_IDX", L"emp_view"}},
        {3, L"id", {L"ID_CARD", L"EMP_ID", L"EMP_IDX", L"VOID"}}, // by score, then by name
        {4, L"ev", {L"emp_view"}},
        {4, L"e", {L"EMP_ID", L"EMP_IDX", L"emp_view", L"dept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " " << testing::PrintToString(std::wstring(c.keys)));
        ObjectList f;
        f.pref.flt_Style = c.method;
        ASSERT_TRUE(f.list.MapInit());
        f.list.SetFilter(c.keys);
        EXPECT_EQ(f.Rows(), c.rows);
        EXPECT_EQ(f.list.dataLen, int(c.rows.size()));
        // The filtered row maps to its array position.
        if (!c.rows.empty()) EXPECT_EQ(f.list.RowObject(0)->name(), c.rows[0]);
    }
}

namespace {
struct Sections : ObjectList {
    TAssistCtxArr items;
    int cols = 0;
    Sections() {
        cols = AddArray({{L"id", "AT"}, {L"name", "AT"}});
        items.push_back(TAssistCtxData{L"d", L"d", L"d", L"d", cols, qtColumns, true});
        list.ctxItems = &items;
        list.aData.ctxType = ctxWhere;
        pref.objOrder = std::wstring{L'\x19', L'\x0A'}; // context items, then the objects
    }
};
} // namespace

TEST(ListModel, SeparatorsAndSectionsFollowTheFilter) {
    Sections f;
    ASSERT_TRUE(f.list.MapInit());
    f.list.SetFilter(L"");
    EXPECT_EQ(f.Rows(), (Names{L"[d]", L"id", L"name", L"--", L"get_id"}));
    f.list.SetFilter(L"n"); // the objects empty: the separator before them goes
    EXPECT_EQ(f.Rows(), (Names{L"[d]", L"name"}));
    f.list.SetFilter(L"g"); // the section empties; its header goes with it
    EXPECT_EQ(f.Rows(), (Names{L"get_id"}));
    f.list.SetFilter(L"");
    EXPECT_EQ(f.Rows(), (Names{L"[d]", L"id", L"name", L"--", L"get_id"}));

    // A collapsed section: closed while nothing is typed, open when a typed key matches its rows.
    f.list.CollapseAll();
    f.list.SetFilter(L"");
    EXPECT_EQ(f.Rows(), (Names{L"[d]", L"--", L"get_id"}));
    f.list.SetFilter(L"i");
    EXPECT_EQ(f.Rows(), (Names{L"[d]", L"id"}));
    f.list.SetFilter(L"");
    EXPECT_EQ(f.Rows(), (Names{L"[d]", L"--", L"get_id"}));
}

TEST(ListModel, HistoryRowsStayForAnAsteriskAndAreCappedInTheList) {
    ObjectList f;
    int hist = f.AddArray({{L"SELECT * FROM dept", "  "},
                           {L"SELECT * FROM emp", "  "},
                           {L"SELECT 4", "  "},
                           {L"SELECT id FROM emp", "  "}});
    TCacheObject histParent{};
    histParent.subId = uint16_t(hist);
    f.list.historyRows = [&](TKwType, bool) { return &histParent; };
    f.pref.historyCtx = 3;
    f.pref.historyDock = false;
    f.list.aData.ctxType = ctxSelect;
    f.list.aData.qType = qtObjects;
    f.pref.objOrder = std::wstring{L'\x1A', L'\x0A'};
    ASSERT_TRUE(f.list.MapInit());
    EXPECT_EQ(f.Rows().size(), 3u + 1 + 8);
    // The history text is matched after its "SELECT ": the statements with "*" stay, no object does.
    f.list.SetFilter(L"*");
    EXPECT_EQ(f.Rows(), (Names{L"SELECT * FROM dept", L"SELECT * FROM emp"}));
    f.list.SetFilter(L"");
    Names r = f.Rows();
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(Names(r.begin(), r.begin() + 4),
              (Names{L"SELECT * FROM dept", L"SELECT * FROM emp", L"SELECT 4", L"--"}));

    // Docked: the history sits below the objects between two separators.
    f.pref.historyDock = true;
    f.list.Clear();
    ASSERT_TRUE(f.list.MapInit());
    r = f.Rows();
    EXPECT_EQ(r.back(), L"SELECT 4");
    EXPECT_EQ(r[r.size() - 4], L"--");
}

TEST(ListModel, ExpandingARowAndCollapsingItGivesTheGroupBack) {
    ObjectList f;
    int cols = f.AddArray({{L"id", "AT"}, {L"name", "AT"}});
    f.pref.flt_Style = 1;
    ASSERT_TRUE(f.list.MapInit());
    f.list.SetFilter(L"e"); // dept EMP_ID EMP_IDX emp_view
    const Names filtered = f.Rows();
    ASSERT_EQ(filtered, (Names{L"dept", L"EMP_ID", L"EMP_IDX", L"emp_view"}));
    const size_t groups = f.list.dataMap.size();
    PCacheObject emp = f.list.RowObject(1);
    emp->subId = uint16_t(cols);
    TAPMap* kids = f.list.MapSplit(emp, 0, 1, qtColumns);
    ASSERT_NE(kids, nullptr);
    EXPECT_EQ(kids->level, 1);
    EXPECT_EQ(f.Rows(), (Names{L"dept", L"EMP_ID", L"id", L"name", L"EMP_IDX", L"emp_view"}));
    EXPECT_EQ(f.list.RowMap(1)->exp, mapExpanded);
    f.list.MapJoin(1, false);
    EXPECT_EQ(f.Rows(), filtered);
    EXPECT_EQ(f.list.dataMap.size(), groups);
    // The filter entries came back whole: the next filter pass gives the same rows.
    f.list.SetFilter(nullptr);
    EXPECT_EQ(f.Rows(), filtered);

    // The first row of a group becomes the expanded group itself.
    f.list.MapSplit(f.list.RowObject(0), cols, 0, qtColumns);
    EXPECT_EQ(f.Rows(), (Names{L"dept", L"id", L"name", L"EMP_ID", L"EMP_IDX", L"emp_view"}));
    f.list.CollapseAll();
    EXPECT_EQ(f.Rows(), filtered);
}

// In a snippet's pick list the columns below a table carry check boxes only when the snippet
// asked for columns to be ticked; no other rule gives its rows boxes there.
TEST(ListModel, ASnippetsPickHasColumnBoxesOnlyWhenItAsksForThem) {
    for (const bool wantsChecks : {false, true}) {
        SCOPED_TRACE(wantsChecks);
        ObjectList f;
        int cols = f.AddArray({{L"id", "AT"}, {L"name", "AT"}});
        f.list.aData.ctxType = ctxSelect; // where columns would get boxes anyway
        f.list.isSnipPick = true;
        f.list.isSnipCheck = wantsChecks;
        ASSERT_TRUE(f.list.MapInit());
        PCacheObject emp = f.list.RowObject(1);
        emp->subId = uint16_t(cols);
        TAPMap* kids = f.list.MapSplit(emp, 0, 1, qtColumns);
        ASSERT_NE(kids, nullptr);
        EXPECT_EQ(kids->isChBoxes, wantsChecks);
        EXPECT_FALSE(f.list.dataMap[0]->isChBoxes);
        // The columns' names are measured: the name column is as wide as "name" at least.
        ASSERT_GT(kids->rect->cols.size(), 2u);
        EXPECT_GE(kids->rect->cols[2], 4 * 7);
    }
}

// Kinds the context does not want sit between the wanted ones in the sorted array; the rows
// shown must be exactly the wanted names in array order, for every method and with or without
// dropping duplicate names, while the gaps cost no extra groups.
TEST(ListModel, UnwantedKindsBetweenRunsKeepOneGroupAndTheSameRows) {
    TListFixture f;
    std::vector<std::pair<std::wstring, std::string>> rows;
    const char* codes[] = {"TA", "FN", "V ", "SQ", "TA", "TA", "FN"};
    const wchar_t* words[] = {L"cust", L"ord", L"item", L"cu_ord"};
    for (int i = 0; i < 300; ++i)
        rows.push_back({std::wstring(words[i % 4]) + L"_" + std::to_wstring(i % 97), codes[i % 7]});
    int r = f.cache.AllocRaw(int(rows.size()), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        f.cache.raw[size_t(r)][i].SetName(rows[i].first);
        f.cache.raw[size_t(r)][i].SetTyp(rows[i].second.c_str());
    }
    int arr = f.cache.FillObj(r);
    f.cache.OrderObj(arr);
    f.SetObjects(arr);
    f.pref.historyCtx = 0;
    f.list.aData.ctxType = ctxFrom; // tables and views; functions and sequences are gaps
    struct Case {
        TDbType db;
        int method;
        const wchar_t* keys;
    };
    const Case cases[] = {
        {dbPostgre, 0, L""}, {dbPostgre, 0, L"cu"}, {dbPostgre, 1, L"ord"}, {dbPostgre, 2, L"ci"},
        {dbMySql, 0, L""},   {dbMySql, 0, L"cu_o"}, {dbMySql, 1, L"_1"},    {dbMySql, 0, L"zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.db) << " " << c.method << " "
                                        << testing::PrintToString(std::wstring(c.keys)));
        f.list.Clear();
        f.pref.dbType = f.list.aData.dbType = c.db; // PostgreSQL drops repeated names of overloads
        f.pref.flt_Style = c.method;
        ASSERT_TRUE(f.list.MapInit());
        f.list.SetFilter(c.keys);
        Names want;
        auto& objs = f.cache.obj[size_t(arr)];
        for (size_t i = 0; i < objs.size(); ++i) {
            TObjType t = objs[i].OType();
            if (t != otTable && t != otView) continue;
            if (!NameMatches(c.method, objs[i].name(), c.keys)) continue;
            if (c.db == dbPostgre && i > 0 && EqualIdentText(objs[i - 1].name(), objs[i].name())) continue;
            want.push_back(objs[i].name());
        }
        EXPECT_EQ(f.Rows(), want);
        EXPECT_EQ(f.list.dataMap.size(), 1u);
    }
}

// Expanding a row of a filtered list and typing on: every part of the cut group refilters
// over its own rows, never over the unwanted kinds that lay between them.
TEST(ListModel, TypingAfterExpandingAFilteredRowKeepsEachPartsRows) {
    ObjectList f;
    int cols = f.AddArray({{L"id", "AT"}, {L"name", "AT"}});
    f.pref.flt_Style = 1;
    ASSERT_TRUE(f.list.MapInit());
    f.list.SetFilter(L"e"); // dept EMP_ID EMP_IDX emp_view; the sequence emp_seq lies between
    const size_t groups = f.list.dataMap.size();
    PCacheObject emp = f.list.RowObject(1);
    ASSERT_EQ(emp->name(), L"EMP_ID");
    f.list.MapSplit(emp, cols, 1, qtColumns);
    f.list.SetFilter(L"em");
    EXPECT_EQ(f.Rows(), (Names{L"EMP_ID", L"EMP_IDX", L"emp_view"}));
    f.list.SetFilter(L"");
    EXPECT_EQ(f.Rows(), (Names{L"dept", L"EMP_ID", L"id", L"name", L"EMP_IDX", L"emp_view", L"ID_CARD", L"VOID"}));
    f.list.MapJoin(1, false);
    EXPECT_EQ(f.list.dataMap.size(), groups);
    f.list.SetFilter(L"id");
    EXPECT_EQ(f.Rows(), (Names{L"EMP_ID", L"EMP_IDX", L"ID_CARD", L"VOID"}));
}

namespace {
// The names a script declares, as the comment scanner finds them before the caret at its end.
struct Script {
    TEditManager em{new TMemEditCtrl()};
    explicit Script(const std::wstring& text, TDbType db) {
        auto* mem = static_cast<TMemEditCtrl*>(em.ec);
        mem->SetText(text);
        mem->SetCaret(int(text.size()));
        em.dbType = db;
        bool grant = false;
        em.IsComment(nullptr, grant, em.declVars, 0);
    }
};
} // namespace

TEST(ListModel, ScriptVariablesAndTemporaryTablesAreSections) {
    Script sc(
        L"DECLARE @total int, @name varchar(20);\nCREATE TABLE #work (id int);\nDECLARE @t TABLE (a int);\n"
        L"DECLARE c CURSOR FOR SELECT 1;\nSELECT a INTO #copy FROM x;\nWITH recent AS (SELECT 1 AS n)\nSELECT * FROM ",
        dbSqlServer);
    ObjectList f;
    f.pref.dbType = f.list.aData.dbType = dbSqlServer;
    f.list.declVars = &sc.em.declVars;
    ASSERT_TRUE(f.list.MapInit());
    f.list.SetFilter(L"");
    // The variables wait under their header; temporary tables, table variables and common table
    // expressions come before the catalogue's objects, sorted; the cursor is neither.
    EXPECT_EQ(f.Rows(), (Names{L"[Variables]", L"--", L"#copy", L"#work", L"@t", L"recent", L"dept", L"EMP_ID",
                               L"EMP_IDX", L"emp_view", L"ID_CARD", L"VOID"}));
    EXPECT_EQ(f.list.RowObject(2)->raw->typ[0], '_'); // marked as the script's own table
    f.list.SetFilter(L"@");
    EXPECT_EQ(f.Rows(), (Names{L"[Variables]", L"@total", L"@name", L"--", L"@t"}));
    EXPECT_EQ(OTypeOf(f.list.RowObject(1)), otVar);
    f.list.SetFilter(L"@n"); // the variables keep the script's order: scanned, not searched
    EXPECT_EQ(f.Rows(), (Names{L"[Variables]", L"@name"}));
    f.list.Clear();
    f.list.aData.ctxType = ctxAlter;
    f.list.aData.ctxKw = kwTable;
    ASSERT_TRUE(f.list.MapInit());
    // ALTER TABLE offers the tables SELECT INTO made, then the catalogue's tables.
    EXPECT_EQ(f.Rows(), (Names{L"#copy", L"dept", L"EMP_ID", L"EMP_IDX", L"ID_CARD", L"VOID"}));
    f.list.Clear();
    f.list.aData.ctxType = f.list.aData.ctxType0 = ctxSet;
    ASSERT_TRUE(f.list.MapInit());
    EXPECT_EQ(f.Rows(), (Names{L"[Variables]", L"get_id"}));
    f.list.SetFilter(L"@");
    EXPECT_EQ(f.Rows(), (Names{L"[Variables]", L"@total", L"@name"}));
}

TEST(ListModel, TheScriptsPackageMembersComeBeforeItsVariables) {
    Script sc(
        L"CREATE OR REPLACE PACKAGE BODY hr.pk_emp AS\n  g_count NUMBER;\n  PROCEDURE p(a_id IN NUMBER) IS\n"
        L"    v_name VARCHAR2(20);\n  BEGIN\n    SELECT * FROM dual WHERE ",
        dbOracle);
    ObjectList f;
    f.pref.dbType = f.list.aData.dbType = dbOracle;
    int schemas = f.AddArray({{L"HR", "SC"}});
    TCacheObject db{};
    db.subId = uint16_t(schemas);
    int objs = f.AddArray({{L"EMP", "TA"}, {L"PK_EMP", "PA"}});
    PCacheObject hr = &f.cache.obj[size_t(schemas)][0];
    hr->subId = uint16_t(objs);
    f.list.aData.pobj[1] = &db;
    f.list.aData.pobj[2] = hr;
    f.list.aData.ctxType = ctxWhere;
    int loads = 0;
    f.list.loadLevel = [&](TAssistData& ad) {
        ++loads;
        if (ad.qType != qtPackage || OTypeOf(ad.pobj[3]) != otPackage) return 0;
        int members = f.AddArray({{L"G_COUNT", "Pv"}, {L"RAISE_PAY", "PR"}});
        ad.pobj[3]->subId = uint16_t(members);
        return 2;
    };
    f.list.declVars = &sc.em.declVars;
    ASSERT_TRUE(f.list.MapInit());
    EXPECT_EQ(loads, 1);
    f.list.SetFilter(L"");
    EXPECT_EQ(f.Rows(), (Names{L"[hr.pk_emp -- Package Header]", L"--", L"[Package Variables]", L"--", L"[Variables]",
                               L"--", L"PK_EMP", L"HR"}));
    f.list.SetFilter(L"g_"); // the header's members and the package-level variable
    EXPECT_EQ(f.Rows(),
              (Names{L"[hr.pk_emp -- Package Header]", L"G_COUNT", L"--", L"[Package Variables]", L"g_count"}));
    f.list.SetFilter(L"v_"); // the routine's own variable only
    EXPECT_EQ(f.Rows(), (Names{L"[Variables]", L"v_name"}));
    f.list.SetFilter(L"a_"); // a parameter
    EXPECT_EQ(f.Rows(), (Names{L"[Variables]", L"a_id"}));
    EXPECT_EQ(OTypeOf(f.list.RowObject(1)), otParm);
    // Without the package in the schema only the variables remain.
    f.list.Clear();
    f.cache.obj[size_t(objs)].pop_back();
    ASSERT_TRUE(f.list.MapInit());
    f.list.SetFilter(L"");
    EXPECT_EQ(f.Rows(), (Names{L"[Package Variables]", L"--", L"[Variables]", L"--", L"HR"}));
}

TEST(ListModel, ArgumentOverloadsAreSeparatedAndCommasPositionTheList) {
    TListFixture f;
    int r = f.cache.AllocRaw(4, false);
    const wchar_t* names[] = {L"a", L"b", L"a", L"c"};
    for (int i = 0; i < 4; ++i) {
        f.cache.raw[size_t(r)][size_t(i)].SetArgName(names[i]);
        f.cache.raw[size_t(r)][size_t(i)].arg_overload = uint16_t(i < 2 ? 1 : 2);
    }
    int args = f.cache.AllocObj(4);
    for (int i = 0; i < 4; ++i) f.cache.obj[size_t(args)][size_t(i)].raw = &f.cache.raw[size_t(r)][size_t(i)];
    TCacheObject proc{};
    proc.subId = uint16_t(args);
    f.list.aData.pobj[3] = &proc;
    f.list.aData.qType = qtArgs;
    f.list.aData.isDot = true;
    f.list.aData.ctxType = ctxSelect;
    ASSERT_TRUE(f.list.MapInit());
    EXPECT_EQ(f.Rows(), (Names{L"a", L"b", L"--", L"a", L"c"}));
    EXPECT_TRUE(f.list.dataMap[0]->isChBoxes);
    f.list.Clear();
    f.list.aData.commas = 9;
    EXPECT_FALSE(f.list.MapInit()); // the comma lies beyond the list
}

TEST(ListMatch, MatchColouringPieces) {
    struct Case {
        int method;
        const wchar_t* text;
        const wchar_t* filter;
        std::vector<std::pair<std::wstring, bool>> pieces;
    };
    const Case cases[] = {
        {0, L"EMP_ID", L"em", {{L"EM", true}, {L"P_ID", false}}},
        {0, L"EM", L"emp", {{L"EM", false}}}, // a filter as long as the text: no colour
        {1, L"EMP_ID", L"p_i", {{L"EM", false}, {L"P_I", true}, {L"D", false}}},
        {3, L"VOID", L"x", {{L"VOID", false}}},
        {2, L"ORDER_ITEM", L"oi", {{L"O", true}, {L"RDER_", false}, {L"I", true}, {L"TEM", false}}},
        {4, L"aab", L"ab", {{L"a", true}, {L"a", false}, {L"b", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        std::vector<std::pair<std::wstring, bool>> got;
        const std::wstring text = c.text; // the pieces point into it
        for (auto& p : BuildMatchChain(text, c.filter, c.method, 1, 2))
            got.push_back({std::wstring(p.txt, size_t(p.len)), p.color == 1});
        EXPECT_EQ(got, c.pieces);
    }
}

} // namespace qv
