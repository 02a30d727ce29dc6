// The completion popup on a recording site: keys routed by the target, scrolling, choosing a
// row into an in-memory editor, check boxes through the Right key.
#include "assist/list/AssistPan.h"

#include <gtest/gtest.h>

#include "ListFixture.h"
#include "assist/list/HistoryUnit.h"
#include "edit/MemEditCtrl.h"
#include "foundation/TextCodec.h"
#include <filesystem>
#include "ui/tests/FakeSite.h"

namespace qv {

namespace {

constexpr std::uint16_t kUp = 0x26, kDown = 0x28, kNext = 0x22, kPrior = 0x21, kRight = 0x27, kEnd = 0x23;

struct Popup {
    TFakeSite site;
    TMemEditCtrl ed;
    TAssistCache cache;
    TAssistPref pref{nullptr};
    TCacheObject schema{};
    TAssistPan* pan;
    std::unique_ptr<TAssistPan> own;

    explicit Popup(int tables, const std::wstring& sql = L"SELECT * FROM ") {
        site.bounds = {0, 0, 200, 200};
        own = std::make_unique<TAssistPan>(apcList, &site, 0);
        pan = own.get();
        cache.Init();
        pref.dbType = dbPostgre;
        pref.historyCtx = 0;
        int r = cache.AllocRaw(tables, false);
        for (int i = 0; i < tables; ++i) {
            wchar_t name[32];
            swprintf(name, 32, L"t%04d", i);
            cache.raw[size_t(r)][size_t(i)].SetName(name);
            cache.raw[size_t(r)][size_t(i)].SetTyp("TA");
        }
        int arr = cache.FillObj(r);
        cache.OrderObj(arr);
        schema.subId = uint16_t(arr);
        pan->model.cache = &cache;
        pan->model.aPref = &pref;
        pan->text.pref = &pref;
        pan->model.aData.pobj[2] = &schema;
        pan->model.aData.qType = qtObjects;
        pan->model.aData.ctxType = ctxFrom;
        pan->model.aData.dbType = dbPostgre;
        ed.SetText(sql);
        ed.SetCaret(int(sql.size()));
        pan->ec = &ed;
    }
    std::wstring Selected() {
        PCacheObject o = pan->model.RowObject(pan->model.dataSel);
        return o ? o->name() : L"(none)";
    }
};

} // namespace

TEST(Pane, ArrowAndPageKeysMoveTheSelectionAndScroll) {
    Popup p(100);
    ASSERT_TRUE(p.pan->ShowList(10, 28));
    EXPECT_TRUE(p.site.visible);
    const int rows = p.pan->VisibleRows();
    ASSERT_GT(rows, 5);
    EXPECT_EQ(p.pan->RowNodes(), rows + 1);
    EXPECT_TRUE(p.pan->OnKeyDown(kDown, false, false)); // no selection yet: the first visible row
    EXPECT_EQ(p.Selected(), L"t0000");
    p.pan->OnKeyDown(kDown, false, false);
    EXPECT_EQ(p.Selected(), L"t0001");
    p.pan->OnKeyDown(kNext, false, false);
    EXPECT_EQ(p.pan->model.dataSel, 1 + rows - 2);
    for (int i = 0; i < 5; ++i) p.pan->OnKeyDown(kNext, false, false);
    EXPECT_GT(p.pan->Data, 0); // scrolled to keep it visible
    EXPECT_LE(p.pan->model.dataSel - p.pan->Data, rows - 1);
    p.pan->OnKeyDown(kPrior, false, false);
    p.pan->OnKeyDown(kUp, false, false);
    EXPECT_EQ(p.pan->model.dataSel, 1 + (rows - 2) * 5 - 1);
    // End without Alt closes the list and is left to the editor; with Alt it moves.
    EXPECT_TRUE(p.pan->OnKeyDown(kEnd, true, true));
    EXPECT_EQ(p.Selected(), L"t0099");
    EXPECT_FALSE(p.pan->OnKeyDown(kEnd, false, false));
    EXPECT_FALSE(p.site.visible);
}

TEST(Pane, WheelAndScrollBarMoveByRows) {
    Popup p(100);
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    EXPECT_TRUE(p.pan->OnWheel(-120));
    EXPECT_EQ(p.pan->Data, 3);
    p.pan->SetScroll(stScrollV, 1.0f);
    EXPECT_EQ(p.pan->Data, 100 - p.pan->VisibleRows());
    EXPECT_FLOAT_EQ(p.pan->GetScroll(stScrollV), 1.0f);
    // The bound rows follow.
    EXPECT_EQ(p.pan->RowNode(0)->obj->name(),
              L"t" + std::to_wstring(100 - p.pan->VisibleRows())
                         .insert(0, 4 - std::to_wstring(100 - p.pan->VisibleRows()).size(), L'0'));
}

TEST(Pane, TypingFiltersAndEnterInsertsTheChoice) {
    Popup p(30);
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    p.pan->OnChar(L't', false, false);
    p.pan->OnChar(L'0', false, false);
    p.pan->OnChar(L'0', false, false);
    p.pan->OnChar(L'2', false, false);
    EXPECT_EQ(p.pan->model.dataLen, 10);
    EXPECT_EQ(p.Selected(), L"t0020"); // a filtered list selects its first row
    p.ed.PutText(L"t002");             // the editor received the typed keys
    p.pan->OnKeyDown(kDown, false, false);
    EXPECT_TRUE(p.pan->OnChar(L'\r', false, false));
    EXPECT_EQ(p.ed.GetText(), L"SELECT * FROM t0021 AS t"); // a table in FROM gets its alias
    EXPECT_FALSE(p.site.visible);
}

// A column chosen right after a qualifier's dot, with nothing typed yet, follows the dot: no
// blank between them.
TEST(Pane, AChoiceRightAfterAQualifiersDotFollowsTheDot) {
    Popup p(3, L"select * from t0000 p where p.");
    p.pan->model.aData.ctxType = ctxPoint;
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    p.pan->OnKeyDown(kDown, false, false);
    EXPECT_TRUE(p.pan->OnChar(L'\r', false, false));
    EXPECT_EQ(p.ed.GetText(), L"select * from t0000 p where p.t0000");
}

TEST(Pane, CloseKeys) {
    struct Case {
        const char* what;
        std::function<bool(TAssistPan&)> key;
        bool consumed;
    };
    const Case cases[] = {
        {"Esc", [](TAssistPan& a) { return a.OnChar(27, false, false); }, true},
        {"close bracket", [](TAssistPan& a) { return a.OnChar(L')', false, false); }, false},
        {"Ctrl+Enter", [](TAssistPan& a) { return a.OnChar(L'\n', true, false); }, false},
        {"Backspace with nothing typed", [](TAssistPan& a) { return a.OnChar(8, false, false); }, false},
        {"Tab on a filtered list (Enter chooses)",
         [](TAssistPan& a) {
             a.OnChar(L't', false, false);
             return a.OnChar(L'\t', false, false);
         },
         false},
        {"no match",
         [](TAssistPan& a) {
             a.OnChar(L'x', false, false);
             return false;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Popup p(20);
        ASSERT_TRUE(p.pan->ShowList(0, 0));
        EXPECT_EQ(c.key(*p.pan), c.consumed);
        EXPECT_FALSE(p.site.visible);
        EXPECT_EQ(p.ed.GetText(), L"SELECT * FROM ");
    }
    // Tab on an unfiltered list does nothing when Enter is the choice key; with Tab it chooses.
    Popup p(20);
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    EXPECT_FALSE(p.pan->OnChar(L'\t', false, false));
    EXPECT_TRUE(p.site.visible);
    p.pan->selKey = 1;
    p.pan->OnKeyDown(kDown, false, false);
    EXPECT_TRUE(p.pan->OnChar(L'\t', false, false));
    EXPECT_EQ(p.ed.GetText(), L"SELECT * FROM t0000 AS t");
}

TEST(Pane, ASingleMatchIsInsertedWithoutShowing) {
    Popup p(30);
    p.pan->model.aData.filter = L"t0017";
    p.ed.PutText(L"t0017");
    EXPECT_TRUE(p.pan->ShowList(0, 0));
    EXPECT_FALSE(p.site.visible);
    EXPECT_EQ(p.ed.GetText(), L"SELECT * FROM t0017 AS t");
    // In a variables list (as in SET) the single row is shown instead.
    Popup s(30);
    s.pan->model.aData.ctxType = ctxDog;
    s.pan->model.aData.filter = L"t0017";
    EXPECT_TRUE(s.pan->ShowList(0, 0));
    EXPECT_TRUE(s.site.visible);
}

TEST(Pane, RightChecksAColumnAndAgainUnchecksIt) {
    Popup p(1, L"SELECT ");
    int cr = p.cache.AllocRaw(2, false);
    p.cache.raw[size_t(cr)][0].SetColName(L"id");
    p.cache.raw[size_t(cr)][1].SetColName(L"name");
    int cols = p.cache.FillObj(cr);
    TCacheObject emp{};
    emp.subId = uint16_t(cols);
    p.pan->model.aData.pobj[3] = &emp;
    p.pan->model.aData.qType = qtColumns;
    p.pan->model.aData.isDot = true;
    p.pan->model.aData.ctxType = ctxSelect;
    p.pan->checkRequest = [](TAPMap*) { return TCheckRequest{L"emp", L"public", L"", 0, -1}; };
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    TAPMap* m = p.pan->model.dataMap[0].get();
    ASSERT_TRUE(m->isChBoxes);
    EXPECT_EQ(p.pan->model.dataSel, 0);
    p.pan->OnKeyDown(kRight, false, false);
    EXPECT_EQ(p.ed.GetText(), L"SELECT e.id FROM emp AS e");
    EXPECT_EQ(p.pan->RowNode(0)->exp, 5); // painted checked
    p.pan->OnKeyDown(kDown, false, false);
    p.pan->OnKeyDown(kRight, false, false);
    EXPECT_EQ(p.ed.GetText(), L"SELECT e.id, e.name FROM emp AS e");
    p.pan->OnKeyDown(kUp, false, false);
    p.pan->OnKeyDown(kRight, false, false);
    EXPECT_EQ(p.ed.GetText(), L"SELECT e.name FROM emp AS e");
    EXPECT_EQ(p.pan->RowNode(0)->exp, 6);
    EXPECT_TRUE(p.site.visible); // the list stays open for more
}

TEST(Pane, RowsPaintTheirNamesAndTheSelection) {
    Popup p(5);
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    p.pan->OnKeyDown(kDown, false, false);
    p.site.canvas[1].ops.clear();
    p.pan->PaintMessage();
    const auto& ops = p.site.canvas[1].ops;
    int names = 0;
    TColor selFill = 0;
    for (const auto& o : ops) {
        if (o.kind == "draw" && o.text.rfind(L"t000", 0) == 0) ++names;
        if (o.kind == "fill" && o.r.top == 0 && o.r.right - o.r.left > 100) selFill = o.color;
    }
    EXPECT_EQ(names, 5);
    EXPECT_EQ(selFill, TColor(0xFFE2E2 - 0x121212));
}

TEST(Pane, HistoryListAltKeysMoveAndDeleteStatements) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "qv_pane_history";
    fs::remove_all(dir);
    fs::create_directories(dir);
    Popup p(1);
    p.pref.historySort = hsFixed; // the list shows the file's order
    THistoryList h((dir / "Quorvane.qvh").wstring(), &p.pref);
    for (auto s : {L"SELECT 1", L"SELECT 2", L"SELECT 3"}) h.AddToHistory(THistoryList::EncodeStr(s, dbPostgre, L""));
    h.cache = &p.cache;
    p.pan->history = &h;
    p.pan->model.aData.ctxType = ctxHistory;
    p.pan->model.historyRows = [&](TKwType, bool) -> PCacheObject {
        p.cache.tmpCnt = 0;
        int n = h.FillObjArr(nullptr, dbPostgre, kwNone, true, false, nullptr);
        if (n == 0) return nullptr;
        PCacheObject o = p.cache.GetTmpObj(n);
        h.FillObjArr(o, dbPostgre, kwNone, true, false, nullptr);
        return o;
    };
    auto rows = [&] {
        std::vector<std::wstring> r;
        for (int i = 0; i < p.pan->model.dataLen; ++i) r.push_back(p.pan->model.RowObject(i)->name());
        return r;
    };
    auto file = [&] {
        THistoryList f(h.fname, &p.pref);
        f.Load();
        std::vector<std::wstring> r;
        for (int i = 0; i <= f.last(); ++i) r.push_back(THistoryList::TextOf(f[i]->value).substr(1));
        return r;
    };
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    ASSERT_EQ(rows(), (std::vector<std::wstring>{L"SELECT 1", L"SELECT 2", L"SELECT 3"}));
    p.pan->SetSelection(2, false);
    EXPECT_TRUE(p.pan->OnKeyDown(kUp, true, true));
    EXPECT_EQ(file(), (std::vector<std::wstring>{L"SELECT 1", L"SELECT 3", L"SELECT 2"}));
    EXPECT_EQ(rows(), file());
    EXPECT_EQ(p.Selected(), L"SELECT 3"); // the moved statement stays selected
    EXPECT_TRUE(p.pan->OnKeyDown(0x2E, true, true));
    EXPECT_EQ(file(), (std::vector<std::wstring>{L"SELECT 1", L"SELECT 2"}));
    EXPECT_EQ(rows(), file());
    fs::remove_all(dir);
}

TEST(Pane, ContextMenuItemsByListKind) {
    Popup p(1, L"SELECT ");
    int cr = p.cache.AllocRaw(3, false);
    for (int i = 0; i < 3; ++i) p.cache.raw[size_t(cr)][size_t(i)].SetColName(std::wstring(1, wchar_t(L'a' + i)));
    TCacheObject emp{};
    emp.subId = uint16_t(p.cache.FillObj(cr));
    p.pan->model.aData.pobj[3] = &emp;
    p.pan->model.aData.qType = qtColumns;
    p.pan->model.aData.isDot = true;
    p.pan->model.aData.ctxType = ctxSelect;
    p.pan->checkRequest = [](TAPMap*) { return TCheckRequest{L"emp", L"public", L"", 0, -1}; };
    int reloads = 0;
    p.pan->onReload = [&](int) { ++reloads; };
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    p.site.popupAnswer = 3; // Check All
    p.pan->PopupShow();
    EXPECT_EQ(p.ed.GetText(), L"SELECT e.a, e.b, e.c FROM emp AS e");
    ASSERT_TRUE(p.pan->popup);
    EXPECT_TRUE(p.pan->popup->FindItem(3)->visible);
    EXPECT_FALSE(p.pan->popup->FindItem(5)->visible); // history items only in the history list
    EXPECT_TRUE(p.pan->popup->FindItem(101)->checked);
    p.site.popupAnswer = 4; // Uncheck All: the statement as it was
    p.pan->PopupShow();
    EXPECT_EQ(p.ed.GetText(), L"SELECT ");
    p.site.popupAnswer = 105;
    p.pan->PopupShow();
    EXPECT_EQ(p.pref.flt_Style, 4);
    EXPECT_EQ(reloads, 1);
}

TEST(Pane, AJoinOnAMultiColumnKeyWritesEveryPair) {
    Popup p(1, L"SELECT * FROM emp e JOIN ");
    p.pref.addAlias = 1;
    int r = p.cache.AllocRaw(6, false);
    auto& raw = p.cache.raw[size_t(r)];
    const wchar_t* cols[2][2] = {{L"a", L"ea"}, {L"b", L"eb"}};
    for (int k = 0; k < 2; ++k) {
        Copy16(raw[size_t(3 * k)].join_reftbl, L"dept", 71);
        Copy16(raw[size_t(3 * k)].join_refsch, L"public", 63);
        Copy16(raw[size_t(3 * k + 1)].join_refcol, cols[k][0], 71);
        Copy16(raw[size_t(3 * k + 1)].join_col, cols[k][1], 63);
        Copy16(raw[size_t(3 * k + 2)].join_typ, L"F 7", 135);
    }
    int pairs = p.cache.AllocObj(2);
    for (int k = 0; k < 2; ++k) {
        p.cache.obj[size_t(pairs)][size_t(k)].raw = &raw[size_t(3 * k)];
        p.cache.obj[size_t(pairs)][size_t(k)].typ = otJoinCol;
    }
    int top = p.cache.AllocObj(1);
    p.cache.obj[size_t(top)][0].raw = &raw[0];
    p.cache.obj[size_t(top)][0].typ = otJoinTbl;
    p.cache.obj[size_t(top)][0].subId = uint16_t(pairs);
    TAssistCtxArr items{TAssistCtxData{L"emp", L"emp", L"e", L"e", top, qtJoins, true}};
    p.pan->model.ctxItems = &items;
    p.pan->model.aData.ctxType = ctxJoin;
    p.pan->model.aData.qType = qtObjects;
    p.pref.objOrder = std::wstring{L'\x19', L'\x0A'};
    p.pan->model.aData.pobj[2] = nullptr; // only the join section
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    p.pan->SetSelection(1, false); // below the section's header
    ASSERT_NE(p.pan->model.RowObject(1), nullptr);
    EXPECT_TRUE(p.pan->OnChar(L'\r', false, false));
    // No schema in the request: the joined table is qualified by its own.
    EXPECT_EQ(p.ed.GetText(), L"SELECT * FROM emp e JOIN public.dept d\r\n    ON d.a = e.ea AND d.b = e.eb");
}

// Join suggestions that come into view open by themselves until the option's count is used up;
// outside a JOIN list nothing opens.
TEST(Pane, JoinSuggestionsInViewExpandUpToTheOptionsCount) {
    for (const TContextType ctx : {ctxJoin, ctxJoinOn}) {
        SCOPED_TRACE(int(ctx));
        Popup p(1, L"SELECT * FROM emp e JOIN ");
        const int tables = 3;
        int r = p.cache.AllocRaw(tables * 3, false);
        auto& raw = p.cache.raw[size_t(r)];
        int top = p.cache.AllocObj(tables);
        for (int k = 0; k < tables; ++k) {
            const std::wstring t = L"dept" + std::to_wstring(k);
            Copy16(raw[size_t(3 * k)].join_reftbl, t.c_str(), 71);
            Copy16(raw[size_t(3 * k + 1)].join_refcol, L"id", 71);
            Copy16(raw[size_t(3 * k + 1)].join_col, L"dept_id", 63);
            Copy16(raw[size_t(3 * k + 2)].join_typ, L"F 7", 135);
            int pair = p.cache.AllocObj(1);
            p.cache.obj[size_t(pair)][0].raw = &raw[size_t(3 * k)];
            p.cache.obj[size_t(pair)][0].typ = otJoinCol;
            auto& o = p.cache.obj[size_t(top)][size_t(k)];
            o.raw = &raw[size_t(3 * k)];
            o.typ = otJoinTbl;
            o.subId = uint16_t(pair);
        }
        TAssistCtxArr items{TAssistCtxData{L"emp", L"emp", L"e", L"e", top, qtJoins, true}};
        p.pan->model.ctxItems = &items;
        p.pan->model.aData.ctxType = ctx;
        p.pan->model.aData.pobj[2] = nullptr;
        p.pref.joinExpCnt = 2;
        p.pref.objOrder = std::wstring{L'\x19', L'\x0A'};
        ASSERT_TRUE(p.pan->ShowList(0, 0));
        int open = 0, kids = 0;
        for (int i = 0; i < p.pan->model.dataLen; ++i) {
            PCacheObject o = p.pan->model.RowObject(i);
            kids += o && o->OType() == otJoinCol;
            open += o && o->OType() == otJoinTbl && p.pan->RowNode(i)->exp == 2;
        }
        EXPECT_EQ(open, ctx == ctxJoin ? 2 : 0);
        EXPECT_EQ(kids, ctx == ctxJoin ? 2 : 0);
        EXPECT_EQ(p.pan->model.joinExpCnt, ctx == ctxJoin ? 0 : 2);
        // Used up: scrolling or rebinding opens no more.
        p.pan->SetData(0);
        EXPECT_EQ(p.pan->model.CountRows(), p.pan->model.dataLen);
    }
}

// Each text cell of a row ends in a splitter; dragging one widens its column in every row of the
// group, and the cells and splitters after it move along.
TEST(Pane, ColumnSplittersFollowTheCellsAndDragTheColumnWidth) {
    Popup p(1, L"SELECT ");
    p.site.bounds = {0, 0, 400, 200};
    int cr = p.cache.AllocRaw(3, false);
    const wchar_t* names[3] = {L"id", L"dept_id", L"name"};
    for (int i = 0; i < 3; ++i) {
        p.cache.raw[size_t(cr)][size_t(i)].SetColName(names[i]);
        p.cache.raw[size_t(cr)][size_t(i)].SetColType(L"integer");
    }
    TCacheObject emp{};
    emp.subId = uint16_t(p.cache.FillObj(cr));
    p.pan->model.aData.pobj[3] = &emp;
    p.pan->model.aData.qType = qtColumns;
    p.pan->model.aData.ctxType = ctxWhere;
    p.pan->model.aData.isDot = true;
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    TAPRow* row = p.pan->RowNode(0);
    ASSERT_GE(row->row, 0);
    row->PlaceSplitters();
    const auto cells = row->TextCells();
    ASSERT_EQ(cells.size(), 3u); // name, type, attribute
    int shown = 0;
    for (int i = 0; i < row->KidCount(); ++i) shown += row->Kid(i)->is_visible;
    EXPECT_EQ(shown, 3);
    auto* first = static_cast<TAPSplitter*>(row->Kid(0));
    auto* second = static_cast<TAPSplitter*>(row->Kid(1));
    EXPECT_EQ(first->col, 2);
    EXPECT_EQ(first->left, cells[1].rect.left - 2 - 3); // between the name and the type
    const int before = row->map->rect->cols[2], secondAt = second->left;
    p.pan->mdown.flag = true;
    p.pan->mdown.node = first;
    TMouseData md;
    md.xy = {first->left + 30, first->top + 2};
    first->MouseMove(md);
    p.pan->mdown.flag = false;
    EXPECT_EQ(row->map->rect->cols[2], before + 30);
    TAPRow* other = p.pan->RowNode(1);
    other->PlaceSplitters();
    row->PlaceSplitters();
    EXPECT_EQ(second->left, secondAt + 30);
    EXPECT_EQ(other->TextCells()[1].rect.left, cells[1].rect.left + 30);
    // Too narrow a column is refused.
    p.pan->mdown.flag = true;
    md.xy = {first->left - row->map->rect->cols[2] + 2, first->top};
    first->MouseMove(md);
    EXPECT_EQ(row->map->rect->cols[2], before + 30);
    // Separator and unbound rows have none.
    TAPRow* last = p.pan->RowNode(p.pan->RowNodes() - 1);
    last->PlaceSplitters();
    for (int i = 0; i < last->KidCount(); ++i) EXPECT_FALSE(last->Kid(i)->is_visible);
}

TEST(Pane, HeightFollowsTheRowsAndTheSizeSavedForTheListKind) {
    Popup p(100);
    std::int16_t sizes[11] = {};
    p.pan->panHeight = sizes;
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    const int rh = p.pan->RowHeight();
    EXPECT_EQ(p.site.bounds.bottom - p.site.bounds.top, 214);
    // Filtered down to one row, the list is one row high and not several.
    for (wchar_t c : std::wstring(L"t0042")) p.pan->OnChar(c, false, false);
    ASSERT_EQ(p.pan->model.dataLen, 1);
    EXPECT_EQ(p.site.bounds.bottom - p.site.bounds.top, rh + 8);

    // The user drags the grip: the height is kept for object lists only.
    p.pan->Clear();
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    p.pan->mdown.node = p.pan->scroll->FindKid(pnSizeGrip);
    ASSERT_NE(p.pan->mdown.node, nullptr);
    p.pan->mdown.flag = true;
    p.pan->Resize(220, 120);
    p.pan->OnResize();
    p.pan->mdown = TPanMDown{};
    EXPECT_EQ(sizes[0], 120);
    EXPECT_EQ(sizes[1], 0);
    p.pan->Clear();
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    EXPECT_EQ(p.site.bounds.bottom - p.site.bounds.top, 120);
    EXPECT_EQ(p.pan->GetMaxHeight(), 120);
    // "Automatic Window Sizing" forgets it.
    p.site.popupAnswer = 9;
    p.pan->PopupShow();
    EXPECT_EQ(sizes[0], 0);
    EXPECT_EQ(p.site.bounds.bottom - p.site.bounds.top, 214);
    // A programme's own resizing saves nothing.
    p.pan->Resize(220, 90);
    p.pan->OnResize();
    EXPECT_EQ(sizes[0], 0);
}

TEST(Pane, AHintShowsTheWholeTextOfACutOffCell) {
    Popup p(0);
    int r = p.cache.AllocRaw(2, false);
    p.cache.raw[size_t(r)][0].SetName(L"short_name");
    p.cache.raw[size_t(r)][0].SetTyp("TA");
    p.cache.raw[size_t(r)][1].SetName(L"a_table_name_far_too_long_for_the_width_of_this_small_popup_list");
    p.cache.raw[size_t(r)][1].SetTyp("TA");
    const int arr = p.cache.FillObj(r);
    p.cache.OrderObj(arr);
    p.schema.subId = uint16_t(arr);
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    p.pan->Resize(160, 80);
    p.pan->OnResize();
    auto hintAt = [&](int row) {
        TAPRow* n = p.pan->RowNode(row);
        const auto cells = n->TextCells();
        EXPECT_FALSE(cells.empty());
        if (cells.empty()) return std::wstring(L"?");
        p.site.cursorPos = {cells[0].rect.left + 4, n->top + 2};
        p.pan->SetNodeOver(n);
        return p.pan->HintText();
    };
    EXPECT_EQ(hintAt(0), L"a_table_name_far_too_long_for_the_width_of_this_small_popup_list");
    EXPECT_EQ(hintAt(1), L""); // the whole name shows
    p.pan->hintsOn = false;
    EXPECT_EQ(hintAt(0), L"");
}

// Clearing a list under the pointer: the hovered and selected rows are let go while the rows
// they read still exist (the sanitizers see a read of the emptied model otherwise).
TEST(Pane, ClearingAListWithAHoveredAndSelectedRowReadsNoFreedRow) {
    Popup p(0);
    int r = p.cache.AllocRaw(3, false);
    for (int i = 0; i < 3; ++i) {
        p.cache.raw[size_t(r)][size_t(i)].SetName(L"t" + std::to_wstring(i));
        p.cache.raw[size_t(r)][size_t(i)].SetTyp("TA");
    }
    const int arr = p.cache.FillObj(r);
    p.cache.OrderObj(arr);
    p.schema.subId = uint16_t(arr);
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    TAPRow* last = p.pan->RowNode(2);
    ASSERT_NE(last, nullptr);
    p.pan->SetNodeOver(last);
    p.pan->SetNodeSelect(p.pan->RowNode(1));
    p.pan->Clear();
    EXPECT_EQ(p.pan->NodeOver(), nullptr);
    EXPECT_EQ(p.pan->model.dataLen, 0);
}

TEST(Pane, ABrowsingListWalksTheCatalogueLevelsWithLeftAndRight) {
    Popup p(0);
    // Two schemas; the first holds a table with two columns, loaded when asked for.
    TAssistCache& c = p.cache;
    const int cr = c.AllocRaw(2, false);
    c.raw[size_t(cr)][0].SetColName(L"id");
    c.raw[size_t(cr)][1].SetColName(L"note");
    const int cols = c.FillObj(cr);
    const int tr = c.AllocRaw(2, false);
    c.raw[size_t(tr)][0].SetName(L"orders");
    c.raw[size_t(tr)][0].SetTyp("TA");
    c.raw[size_t(tr)][1].SetName(L"retired");
    c.raw[size_t(tr)][1].SetTyp("TA");
    const int tables = c.FillObj(tr);
    const int sr = c.AllocRaw(2, false);
    c.raw[size_t(sr)][0].SetName(L"sales");
    c.raw[size_t(sr)][1].SetName(L"stock");
    for (int i = 0; i < 2; ++i) c.raw[size_t(sr)][size_t(i)].SetTyp("SC");
    const int schemas = c.FillObj(sr);
    TCacheObject db{};
    db.subId = uint16_t(schemas);
    std::vector<TQueryType> loads;
    p.pan->model.loadLevel = [&](TAssistData& ad) {
        loads.push_back(ad.qType);
        if (ad.qType == qtObjects) return ad.pobj[2]->name() == L"sales" ? (ad.pobj[2]->subId = uint16_t(tables)) : 0;
        if (ad.qType == qtColumns) return ad.pobj[3]->name() == L"orders" ? int(ad.pobj[3]->subId = uint16_t(cols)) : 0;
        return int(ad.pobj[ad.qType == qtSchemas ? 1 : 2]->subId);
    };
    p.pan->model.aData.pobj[1] = &db;
    p.pan->model.aData.pobj[2] = nullptr;
    p.pan->model.aData.qType = qtSchemas;
    p.pan->model.aData.isDot = true; // one level at a time
    p.pan->model.isModal = true;
    auto names = [&] {
        std::vector<std::wstring> v;
        for (int i = 0; i < p.pan->model.dataLen; ++i)
            if (PCacheObject o = p.pan->model.RowObject(i)) v.push_back(o->name());
        return v;
    };
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"sales", L"stock"}));
    EXPECT_EQ(p.Selected(), L"sales");
    EXPECT_TRUE(p.pan->OnKeyDown(kRight, false, false));
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"orders", L"retired"}));
    EXPECT_EQ(p.pan->model.aData.qType, qtObjects);
    EXPECT_TRUE(p.pan->model.aData.isDot);
    p.pan->OnKeyDown(kRight, false, false); // the first row is selected after a level change
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"id", L"note"}));
    EXPECT_EQ(p.pan->model.aData.qType, qtColumns);
    EXPECT_EQ(p.ed.GetText(), L"SELECT * FROM "); // walking writes nothing
    // Left goes back up a level.
    p.pan->OnKeyDown(0x25, false, false);
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"orders", L"retired"}));
    EXPECT_EQ(p.pan->model.aData.pobj[3], nullptr);
    EXPECT_EQ(p.pan->model.aData.qType, qtObjects);
    // A table whose columns cannot be loaded: Right leaves the list as it is.
    p.pan->OnKeyDown(kDown, false, false);
    EXPECT_EQ(p.Selected(), L"retired");
    p.pan->OnKeyDown(kRight, false, false);
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"orders", L"retired"}));
    EXPECT_EQ(p.pan->model.aData.qType, qtObjects);
    EXPECT_TRUE(p.site.visible);
    EXPECT_TRUE(p.pan->OnChar(L'x', false, false)); // a browser consumes typed keys
}

// The text of a chosen row: qualified at the top as the option asks, walked up through the rows
// it was expanded from, and with a level expansion the name alone and the key of its next level.
TEST(Pane, ChosenRowsAreQualifiedWalkTheirLevelsAndExpandLevels) {
    TCacheRaw schemaRow = TCacheRaw::Zero();
    schemaRow.SetName(L"sales");
    {
        Popup p(3);
        p.schema.raw = &schemaRow;
        p.pref.addSchema = qwSchema;
        p.pref.addAlias = 0;
        ASSERT_TRUE(p.pan->ShowList(0, 0));
        p.pan->OnKeyDown(kDown, false, false);
        p.pan->OnKeyDown(kDown, false, false);
        ASSERT_TRUE(p.pan->OnChar(L'\r', false, false));
        EXPECT_EQ(p.ed.GetText(), L"SELECT * FROM sales.t0001");
    }
    {
        // A column under its expanded table: table "." column, the table unqualified by default.
        Popup p(3);
        p.schema.raw = &schemaRow;
        p.pref.addAlias = 0;
        int r = p.cache.AllocRaw(2, false);
        p.cache.raw[size_t(r)][0].SetColName(L"id");
        p.cache.raw[size_t(r)][1].SetColName(L"name");
        int cols = p.cache.AllocObj(2);
        for (int i = 0; i < 2; ++i) p.cache.obj[size_t(cols)][size_t(i)].raw = &p.cache.raw[size_t(r)][size_t(i)];
        ASSERT_TRUE(p.pan->ShowList(0, 0));
        PCacheObject t1 = p.pan->model.RowObject(1);
        t1->subId = uint16_t(cols);
        ASSERT_NE(p.pan->model.MapSplit(t1, 0, 1, qtColumns), nullptr);
        p.pan->model.dataSel = 3; // t0000 t0001 id name
        ASSERT_EQ(p.Selected(), L"name");
        ASSERT_TRUE(p.pan->GetSelection(false, false));
        EXPECT_EQ(p.ed.GetText(), L"SELECT * FROM t0001.name");
    }
    {
        Popup p(3, L"SELECT ");
        std::vector<wchar_t> posted;
        p.pan->postKey = [&](wchar_t k) { posted.push_back(k); };
        p.pan->model.aData.ctxType = ctxSelect;
        ASSERT_TRUE(p.pan->ShowList(0, 0));
        p.pan->model.dataSel = 2;
        ASSERT_TRUE(p.pan->GetSelection(false, true));
        EXPECT_EQ(p.ed.GetText(), L"SELECT t0002");    // no alias, no expansion
        EXPECT_EQ(posted, std::vector<wchar_t>{L'.'}); // a table's next level: its columns
    }
}

// Right from the keyboard is a level expansion: a row without children is chosen, a table with
// its columns opens in place, and a schema is written with the key that opens its objects.
TEST(Pane, RightChoosesExpandsOrOpensTheNextLevel) {
    {
        Popup p(3);
        p.pref.addAlias = 0;
        std::vector<wchar_t> posted;
        p.pan->postKey = [&](wchar_t k) { posted.push_back(k); };
        int r = p.cache.AllocRaw(1, false);
        p.cache.raw[size_t(r)][0].SetColName(L"id");
        int cols = p.cache.AllocObj(1);
        p.cache.obj[size_t(cols)][0].raw = &p.cache.raw[size_t(r)][0];
        ASSERT_TRUE(p.pan->ShowList(0, 0));
        p.pan->model.RowObject(1)->subId = uint16_t(cols);
        p.pan->SetSelection(1, false);
        p.pan->OnKeyDown(kRight, false, false); // t0001 and its columns
        EXPECT_EQ(p.pan->model.dataLen, 4);
        EXPECT_EQ(p.ed.GetText(), L"SELECT * FROM ");
        p.pan->SetSelection(3, false);
        p.pan->OnKeyDown(kRight, false, false); // t0002 has none: chosen
        EXPECT_EQ(p.ed.GetText(), L"SELECT * FROM t0002");
        EXPECT_FALSE(p.site.visible);
        EXPECT_TRUE(posted.empty());
    }
    {
        Popup p(2, L"SELECT * FROM ");
        std::vector<wchar_t> posted;
        p.pan->postKey = [&](wchar_t k) { posted.push_back(k); };
        // The database's schema "sales", its objects loaded, listed with the tables.
        const int r = p.cache.AllocRaw(1, false);
        p.cache.raw[size_t(r)][0].SetName(L"sales");
        p.cache.raw[size_t(r)][0].SetTyp("SC");
        const int schemas = p.cache.AllocObj(1);
        TCacheObject& sales = p.cache.obj[size_t(schemas)][0];
        sales.raw = &p.cache.raw[size_t(r)][0];
        sales.subId = p.schema.subId;
        TCacheObject db{};
        db.subId = uint16_t(schemas);
        p.pan->model.aData.pobj[1] = &db;
        ASSERT_TRUE(p.pan->ShowList(0, 0));
        int row = -1;
        for (int i = 0; i < p.pan->model.dataLen; ++i)
            if (p.pan->model.RowObject(i) == &sales) row = i;
        ASSERT_GE(row, 0);
        p.pan->SetSelection(row, false);
        p.pan->OnKeyDown(kRight, false, false);
        EXPECT_EQ(p.ed.GetText(), L"SELECT * FROM sales");
        EXPECT_EQ(posted, std::vector<wchar_t>{L'.'});
        EXPECT_FALSE(p.site.visible);
    }
}

// The keyword list: preferred keywords first, then the keywords, then the snippets; choosing a
// snippet removes the typed word and asks the target to run it.
TEST(Pane, KeywordListShowsPreferredKeywordsAndSnippetsAndRunsASnippet) {
    Popup p(0, L"SELECT 1 se");
    std::vector<TAssistCache::TKwItem> kws = {{L"SELECT", false}, {L"SET", false}, {L"SESSION", true}};
    std::vector<TAssistCache::TSnipItem> snips(2);
    snips[0].caption = L"sel";
    snips[0].body = L"SELECT *\r\n  FROM |";
    snips[0].enabled = true;
    snips[1].caption = L"seq";
    snips[1].body = L"nextval('|')";
    snips[1].enabled = true;
    TAssistData& ad = p.pan->model.aData;
    ad = TAssistData();
    ad.dbType = dbPostgre;
    static const int kwList = 0, snipList = 0;
    ad.pobj[2] = p.cache.GetKwList(ad, &kwList, kws, &snipList, &snips, L"se");
    ASSERT_NE(ad.pobj[2], nullptr);
    ad.qType = qtObjects;
    ad.ctxType = ctxKwList;
    std::vector<std::pair<std::uint32_t, std::intptr_t>> posted;
    p.pan->postCommand = [&](std::uint32_t cmd, std::intptr_t l) { posted.push_back({cmd, l}); };
    ASSERT_TRUE(p.pan->ShowList(0, 0));
    std::vector<std::wstring> rows;
    for (int i = 0; i < p.pan->model.dataLen; ++i) {
        PCacheObject o = p.pan->model.RowObject(i);
        rows.push_back(o ? o->name() : L"--");
    }
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"SESSION", L"--", L"SELECT", L"SET", L"--", L"sel", L"seq"}));
    p.pan->OnChar(L'q', false, false); // "seq": the snippet alone
    p.ed.PutText(L"q");
    ASSERT_EQ(p.pan->model.dataLen, 1);
    p.pan->model.dataSel = 0;
    ASSERT_TRUE(p.pan->GetSelection(false, false));
    EXPECT_EQ(p.ed.GetText(), L"SELECT 1 "); // the typed word is gone; the snippet engine writes the rest
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, kCmdRunSnippet + (2u << 16)); // the second snippet
    EXPECT_EQ(posted[0].second, 0);
}

// A keyword that opens a bracket is closed with the caret inside, a "|" in its text marks the
// caret's place; either way the list is asked to open there again.
TEST(Pane, KeywordRowsPlaceTheCaretAndOpenTheListAgain) {
    struct Case {
        const wchar_t* kw;
        std::wstring text;
        int caret;
        std::intptr_t key;
    } cases[] = {
        {L"COALESCE(", L"SELECT COALESCE()", 16, L' '},
        {L"CAST(| AS )", L"SELECT CAST( AS )", 12, L'('},
        {L"ORDER BY |DESC", L"SELECT ORDER BY DESC", 16, 0},
        {L"DISTINCT", L"SELECT DISTINCT", 15, -1},
    };
    for (const Case& c : cases) {
        const std::wstring typed(1, c.kw[0]);
        Popup p(0, L"SELECT " + typed);
        std::vector<TAssistCache::TKwItem> kws = {{c.kw, false}};
        TAssistData& ad = p.pan->model.aData;
        ad = TAssistData();
        ad.dbType = dbPostgre;
        static const int kwList = 0;
        ad.pobj[2] = p.cache.GetKwList(ad, &kwList, kws, nullptr, nullptr, typed);
        ASSERT_NE(ad.pobj[2], nullptr);
        ad.qType = qtObjects;
        ad.ctxType = ctxKwList;
        std::vector<std::pair<std::uint32_t, std::intptr_t>> posted;
        p.pan->postCommand = [&](std::uint32_t cmd, std::intptr_t l) { posted.push_back({cmd, l}); };
        ASSERT_TRUE(p.pan->ShowList(0, 0));
        p.pan->model.dataSel = 0;
        ASSERT_TRUE(p.pan->GetSelection(false, false));
        EXPECT_EQ(p.ed.GetText(), c.text);
        TEditPos at;
        p.ed.GetCurSel(&at);
        EXPECT_EQ(at.ePos, c.caret) << EncodeUtf8(c.kw);
        if (c.key < 0) {
            EXPECT_TRUE(posted.empty());
        } else {
            ASSERT_EQ(posted.size(), 1u) << EncodeUtf8(c.kw);
            EXPECT_EQ(posted[0], std::make_pair(kCmdShowList, c.key));
        }
    }
}

} // namespace qv
