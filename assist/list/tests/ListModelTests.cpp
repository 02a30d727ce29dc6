// The completion list model: the groups a request gets, the five matching methods and their
// scores, filtering, separators and sections, and expanding rows in place.
#include "assist/list/AssistList.h"

#include <gtest/gtest.h>

#include "ListFixture.h"

using Names = std::vector<std::wstring>;

TEST(ListMatch, MethodsAndScores) {
  struct Case { int method; const wchar_t* name; const wchar_t* filter; bool match; int score; };
  const Case cases[] = {
    {0, L"EMP_ID", L"em", true, 0},     {0, L"EMP_ID", L"id", false, 0},
    {1, L"EMP_ID", L"P_i", true, 0},    {2, L"EMP_ID", L"eid", true, 0},  {2, L"EMP_ID", L"ide", false, 0},
    {3, L"ID_CARD", L"id", true, 1},    {3, L"EMP_ID", L"id", true, 2},   {3, L"EMP_IDX", L"id", true, 3},
    {3, L"VOID", L"id", true, 4},       {3, L"EMP", L"id", false, 0},
    // Mixed case: "Item" starts a word in OrderItem and ends the name.
    {3, L"OrderItem", L"item", true, 2}, {3, L"OrderItems", L"item", true, 3},
    {4, L"ORDER_ITEM", L"oi", true, 600}, {4, L"OI", L"oi", true, 100}, {4, L"XOZ", L"oi", false, -99},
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
    SetObjects(AddArray({{L"EMP_ID", "TA"}, {L"ID_CARD", "TA"}, {L"VOID", "TA"}, {L"EMP_IDX", "TA"},
                         {L"dept", "TA"}, {L"emp_view", "V "}, {L"get_id", "FN"}, {L"emp_seq", "SQ"}}));
    list.aData.ctxType = ctxFrom;
    pref.historyCtx = 0;
  }
};
}  // namespace

TEST(ListModel, ContextDecidesTheKindsOffered) {
  struct Case { TContextType ctx; Names rows; };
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
  f.pref.objFilter[ObjTypeInfo[otView].filterPos - 1] = 1;   // views wait for a typed character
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
  struct Case { int method; const wchar_t* keys; Names rows; };
  const Case cases[] = {
    {0, L"", {L"dept", L"EMP_ID", L"EMP_IDX", L"emp_view", L"ID_CARD", L"VOID"}},   // binary-search path
    {1, L"", {L"dept", L"EMP_ID", L"EMP_IDX", L"emp_view", L"ID_CARD", L"VOID"}},   // linear path
    {0, L"emp_", {L"EMP_ID", L"EMP_IDX", L"emp_view"}},
    {0, L"x", {}},
    {1, L"id", {L"EMP_ID", L"EMP_IDX", L"ID_CARD", L"VOID"}},
    {2, L"ei", {L"EMP_ID", L"EMP_IDX", L"emp_view"}},
    {3, L"id", {L"ID_CARD", L"EMP_ID", L"EMP_IDX", L"VOID"}},   // by score, then by name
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
    pref.objOrder = std::wstring{L'\x19', L'\x0A'};   // context items, then the objects
  }
};
}  // namespace

TEST(ListModel, SeparatorsAndSectionsFollowTheFilter) {
  Sections f;
  ASSERT_TRUE(f.list.MapInit());
  f.list.SetFilter(L"");
  EXPECT_EQ(f.Rows(), (Names{L"[d]", L"id", L"name", L"--", L"get_id"}));
  f.list.SetFilter(L"n");   // the objects empty: the separator before them goes
  EXPECT_EQ(f.Rows(), (Names{L"[d]", L"name"}));
  f.list.SetFilter(L"g");   // the section empties; its header goes with it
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
  int hist = f.AddArray({{L"SELECT * FROM dept", "  "}, {L"SELECT * FROM emp", "  "}, {L"SELECT 4", "  "},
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
  EXPECT_EQ(Names(r.begin(), r.begin() + 4), (Names{L"SELECT * FROM dept", L"SELECT * FROM emp", L"SELECT 4", L"--"}));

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
  f.list.SetFilter(L"e");   // dept EMP_ID EMP_IDX emp_view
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
  EXPECT_FALSE(f.list.MapInit());   // the comma lies beyond the list
}

TEST(ListMatch, MatchColouringPieces) {
  struct Case { int method; const wchar_t* text; const wchar_t* filter; std::vector<std::pair<std::wstring, bool>> pieces; };
  const Case cases[] = {
    {0, L"EMP_ID", L"em", {{L"EM", true}, {L"P_ID", false}}},
    {0, L"EM", L"emp", {{L"EM", false}}},                    // a filter as long as the text: no colour
    {1, L"EMP_ID", L"p_i", {{L"EM", false}, {L"P_I", true}, {L"D", false}}},
    {3, L"VOID", L"x", {{L"VOID", false}}},
    {2, L"ORDER_ITEM", L"oi", {{L"O", true}, {L"RDER_", false}, {L"I", true}, {L"TEM", false}}},
    {4, L"aab", L"ab", {{L"a", true}, {L"a", false}, {L"b", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    std::vector<std::pair<std::wstring, bool>> got;
    const std::wstring text = c.text;   // the pieces point into it
    for (auto& p : BuildMatchChain(text, c.filter, c.method, 1, 2)) got.push_back({std::wstring(p.txt, size_t(p.len)), p.color == 1});
    EXPECT_EQ(got, c.pieces);
  }
}
