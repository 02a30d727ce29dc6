// The two search windows under Wine over PostgreSQL and SQLite at once (a missing server
// fails): the code search lists the routines and views holding the text in its results tree
// and marks each occurrence in the preview; the data search lists the tables with matching
// rows and shows them in its grid, the occurrences in the match colour. Pictures are saved and
// sampled; a refused pattern is shown by the window, not by a worker.
#include <gtest/gtest.h>
#include <windows.h>

#include "Scintilla.h"

#include "aids/search/win/SearchForms.h"
#include "exec/results/win/TablePan.h"
#include "explorer/tests/TreeServers.h"
#include "foundation/SysSeams.h"
#include "foundation/tests/SeamsGuard.h"
#include "tools/pngshot/PngShot.h"

namespace qv {
namespace {

// Pixels of the window area whose colour is warmer than grey: the marks and the grid's matches.
int WarmPixels(HWND w, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            const COLORREF c = ScreenPixel(w, x, y);
            if (int(GetRValue(c)) - int(GetBValue(c)) > 40) ++n;
        }
    return n;
}

struct SearchWin : testing::Test {
    TTreeServer pg, lite;
    void SetUp() override {
        ASSERT_TRUE(pg.Open(dbPostgre, pg.ConnInfo(0, "qv_sw32"),
                            {L"DROP SCHEMA IF EXISTS sw32 CASCADE", L"CREATE SCHEMA sw32",
                             L"CREATE TABLE sw32.people (id int PRIMARY KEY, name text, city text)",
                             L"INSERT INTO sw32.people VALUES (1, 'John Smith', 'Leeds'), (2, 'Ann', 'Smithton'), "
                             L"(3, 'Bob', 'York')",
                             L"CREATE TABLE sw32.plain (id int PRIMARY KEY, note text)",
                             L"INSERT INTO sw32.plain VALUES (1, 'nothing')",
                             L"CREATE FUNCTION sw32.f_total(a int) RETURNS int LANGUAGE plpgsql AS $$\nDECLARE\n  "
                             L"needle int := a;\nBEGIN\n  -- the needle is doubled\n  RETURN needle * 2;\nEND $$",
                             L"CREATE VIEW sw32.v_needle AS SELECT 'needle'::text AS what",
                             L"CREATE VIEW sw32.v_other AS SELECT 1 AS one"}));
        ASSERT_TRUE(lite.Open(dbSqlite, lite.ConnInfo(2, "qv_sw32"),
                              {L"CREATE TABLE staff (id int PRIMARY KEY, name text)",
                               L"INSERT INTO staff VALUES (1, 'Smith'), (2, 'Jones')",
                               L"CREATE VIEW v_lite AS SELECT 'a needle' AS n"}));
    }
    void TearDown() override {
        if (auto* f = OpenCodeSearch()) f->Release();
        if (auto* f = OpenDataSearch()) f->Release();
        PumpQueued();
        if (pg.am) (void)pg.am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS sw32 CASCADE");
        pg.Close();
        lite.Close();
    }
    std::vector<TDbTreeConn> Conns() { return {{L"PostgreSQL", pg.am.get(), -1, {}}, {L"SQLite file", lite.am.get(), 0, {}}}; }
    // Every listed object of the schema and of the SQLite file checked.
    void CheckAll(TfrmDBTreeMC& tree) {
        TDbTreeModel& m = tree.tree->DbModel();
        PVirtualNode s = SelectContextObjects(m, -1, {pg.am->dbm->dbConn.dbName, L"sw32", L"", otNone});
        ASSERT_NE(s, nullptr);
        m.CheckObjectsBelow(s, true, otNone);
        PVirtualNode l = SelectContextObjects(m, 0, {L"main", L"main", L"", otNone});
        ASSERT_NE(l, nullptr);
        m.CheckObjectsBelow(l, true, otNone);
    }
};

TEST_F(SearchWin, CodeSearchMarksEveryOccurrence) {
    MovePointerTo({0, 0});
    TfmCodeSearch* f = ShowCodeSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    CheckAll(*f->objTree);
    ::SetWindowTextW(f->edText->Handle(), L"needle");
    f->StartSearch();
    ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000));
    // Two PostgreSQL objects and the SQLite view; the other view has none.
    std::vector<std::wstring> found;
    for (TResNode* n : const_cast<TResultsTree&>(f->Results()).Nodes())
        if (n->obj) found.push_back(n->obj->name);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::wstring>{L"f_total", L"v_lite", L"v_needle"}));
    EXPECT_NE(f->lblProgress->Caption().find(L"Found 3 objects"), std::wstring::npos) << EncodeUtf8(f->lblProgress->Caption());
    TScanObject* fn = nullptr;
    for (TResNode* n : const_cast<TResultsTree&>(f->Results()).Nodes())
        if (n->obj && n->obj->name == L"f_total") fn = n->obj;
    ASSERT_NE(fn, nullptr);
    f->SelectResult(fn);
    EXPECT_EQ(f->lblAccess->Caption(), L"Function");
    EXPECT_EQ(f->Preview().marks.size(), 3u);
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
    RECT r;
    ::GetClientRect(f->rEdit, &r);
    EXPECT_GT(WarmPixels(f->rEdit, 0, 0, r.right, std::min<LONG>(r.bottom, 140)), 20);
    EXPECT_TRUE(SaveWindowPng(L"code_search_hits.png", f->Handle()));
}

TEST_F(SearchWin, DataSearchShowsTheMatchingRows) {
    MovePointerTo({0, 0});
    TfmDataSearch* f = ShowDataSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    CheckAll(*f->objTree);
    // A refused pattern: the window says so and stays on its options.
    TSeamsGuard g;
    static std::vector<std::wstring> boxes;
    boxes.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        boxes.push_back(text);
        return 1;
    };
    ::SetWindowTextW(f->cbText->Handle(), L"a(b");
    f->chbRegExpr->SetChecked(true);
    f->DoSearch();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(L"Regular expression error: ", 0), 0u);
    EXPECT_EQ(f->Page(), 0);
    f->chbRegExpr->SetChecked(false);
    f->chbDirectScan->SetChecked(false);
    f->chbIgnoreCase->SetChecked(true);
    ::SetWindowTextW(f->cbText->Handle(), L"smith");
    f->DoSearch();
    ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000));
    std::vector<std::wstring> tables;
    TScanObject* people = nullptr;
    for (TResNode* n : const_cast<TResultsTree&>(f->Results()).Nodes())
        if (n->obj) {
            tables.push_back(n->obj->name);
            if (n->obj->name == L"people") people = n->obj;
        }
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, (std::vector<std::wstring>{L"people", L"staff"}));
    ASSERT_NE(people, nullptr);
    f->SelectResult(people);
    ASSERT_NE(f->FTblPan, nullptr);
    ASSERT_NE(f->FTblPan->Table(), nullptr);
    EXPECT_EQ(f->FTblPan->Table()->RowsCnt(), 2);
    EXPECT_EQ(f->FTblPan->fndRes.size(), 2u);
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
    PumpMessages(200);
    RECT r;
    ::GetClientRect(f->pnlTable->Handle(), &r);
    EXPECT_GT(WarmPixels(f->pnlTable->Handle(), 0, 0, r.right, std::min<LONG>(r.bottom, 80)), 5);
    EXPECT_TRUE(SaveWindowPng(L"data_search_hits.png", f->Handle()));
}

} // namespace
} // namespace qv
