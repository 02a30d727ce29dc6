// The two search windows under Wine over PostgreSQL and SQLite at once (a missing server
// fails): the code search lists the routines and views holding the text in its results tree
// and marks each occurrence in the preview; the data search lists the tables with matching
// rows and shows them in its grid, the occurrences in the match colour. Pictures are saved and
// sampled; a refused pattern is shown by the window, not by a worker.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <windows.h>

#include <commctrl.h>

#include "Scintilla.h"

#include "aids/search/win/SearchForms.h"
#include "assist/cache/AssistUnit.h"
#include "db/DbHelpers.h"
#include "exec/worker/ProcessList.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanNodes.h"
#include "explorer/tests/TreeServers.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/tests/SeamsGuard.h"
#include "module/tests/FakePreviewTarget.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/BaseForm.h"

#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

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

// The message boxes the windows show from now on, answered OK.
std::vector<std::wstring>& CaptureBoxes() {
    static std::vector<std::wstring> boxes;
    boxes.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        boxes.push_back(text);
        return 1;
    };
    return boxes;
}

// The process's job list for the life of a test, with every job name it ever listed.
struct TJobsSpy {
    TProcessList jobs;
    TProcessList* was = ProcessList;
    std::vector<std::pair<int, std::wstring>> seen;
    std::function<void(const TqvProcessInfo&)> onJob;
    TJobsSpy() {
        jobs.postCancel = [](uintptr_t owner) { ::PostMessageW(HWND(owner), WM_APP_CANCELJOB, 0, 0); };
        jobs.OnChanged = [this](TProcessList& l) {
            for (const auto& p : l.Snapshot()) {
                if (std::find(seen.begin(), seen.end(), std::make_pair(int(p.cmdID), p.Name)) == seen.end())
                    seen.push_back({p.cmdID, p.Name});
                if (onJob) onJob(p);
            }
        };
        ProcessList = &jobs;
    }
    ~TJobsSpy() { ProcessList = was; }
    bool Saw(int cmd, const std::wstring& name) const {
        return std::find(seen.begin(), seen.end(), std::make_pair(cmd, name)) != seen.end();
    }
};

// The grid's cell showing data row row (1-based; 0 the header) of grid column col, null when
// that row is not bound.
TPCell* GridCell(TTablePan* p, int col, int row) {
    for (int i = 0; i < p->RowNodes(); ++i)
        if (p->RowNode(i)->RowNo() == row) return p->RowNode(i)->Cell(col);
    return nullptr;
}
// The middle of a cell's check box in the grid window.
POINT CheckPoint(TTablePan* p, TPCell* c) {
    return {c->left - (c->canScroll ? p->offs.x : 0) + 7, c->top + c->Height / 2};
}
void ClickGrid(TTablePan* p, POINT pt) {
    ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(p->Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(p->Window(), WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}
// Dark pixels of the tick in the check box around pt: none when the box is empty.
// The pane's picture is composed afresh for the sample, not read off the screen.
int TickPixels(TTablePan* p, POINT pt) {
    const TPrintedClient shot(p->Window());
    int n = 0;
    for (int y = pt.y - 4; y <= pt.y + 4; ++y)
        for (int x = pt.x - 4; x <= pt.x + 4; ++x) {
            const COLORREF c = shot.Pixel(x, y);
            if (GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60) ++n;
        }
    return n;
}

// The colour the text of a rich edit's line is drawn in, read off its first characters'
// pixels: 'b' blue, 'r' red, 'g' green, 'k' black, '?' none of them.
char LineColour(HWND re, int line) {
    const LRESULT at = ::SendMessageW(re, EM_LINEINDEX, WPARAM(line), 0);
    POINTL pt{};
    ::SendMessageW(re, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), at);
    int counts[4] = {};
    for (int y = pt.y; y < pt.y + 14; ++y)
        for (int x = pt.x; x < pt.x + 60; ++x) {
            const COLORREF c = ScreenPixel(re, x, y);
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            if (b > 150 && r < 100 && g < 100)
                ++counts[0];
            else if (r > 150 && g < 100 && b < 100)
                ++counts[1];
            else if (g > 90 && r < 80 && b < 80)
                ++counts[2];
            else if (r < 80 && g < 80 && b < 80)
                ++counts[3];
        }
    const int best = int(std::max_element(counts, counts + 4) - counts);
    return counts[best] < 5 ? '?' : "brgk"[best];
}

// Each non-blank line of a replace log sampled for the colour that colourOf gives it (the
// colour of the line before, was, for a line that goes on a message: a server's error may run
// over several lines); the colours met.
template <class F>
std::set<char> CheckLogColours(TRichEdit& log, F colourOf) {
    TStrings* lines = log.Lines();
    std::set<char> seen;
    char want = 'k';
    for (int i = 0; i < lines->Count(); ++i) {
        const std::wstring l = lines->Get(i);
        want = colourOf(l, want);
        if (TrimStr(l).empty()) continue;
        EXPECT_EQ(LineColour(log.Handle(), i), want) << EncodeUtf8(l);
        seen.insert(want);
    }
    return seen;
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
        ASSERT_TRUE(lite.Open(
            dbSqlite, lite.ConnInfo(2, "qv_sw32"),
            {L"CREATE TABLE staff (id int PRIMARY KEY, name text)",
             L"INSERT INTO staff VALUES (1, 'Smith'), (2, 'Jones')", L"CREATE VIEW v_lite AS SELECT 'a needle' AS n"}));
    }
    void TearDown() override {
        if (auto* f = OpenCodeSearch()) f->Release();
        if (auto* f = OpenDataSearch()) f->Release();
        PumpQueued();
        if (pg.am) (void)pg.am->dbm->ExecNonQuery(L"DROP SCHEMA IF EXISTS sw32 CASCADE");
        pg.Close();
        lite.Close();
    }
    // The data search window after a caseless search for value in replace mode.
    TfmDataSearch* ReplaceSearch(const wchar_t* value) {
        TfmDataSearch* f = ShowDataSearch(Conns(), -1, nullptr);
        if (!f) return nullptr;
        CheckAll(*f->objTree);
        f->chbIgnoreCase->SetChecked(true);
        f->chbReplace->SetChecked(true);
        f->chbReplace->OnClick(f->chbReplace);
        ::SetWindowTextW(f->cbText->Handle(), value);
        f->DoSearch();
        return PumpUntil([&] { return f->Completed(); }, 20000) ? f : nullptr;
    }
    std::vector<TDbTreeConn> Conns() {
        return {{L"PostgreSQL", pg.am.get(), -1, {}}, {L"SQLite file", lite.am.get(), 0, {}}};
    }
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

// The search box says what it takes while empty; each replacement searched for goes to the top
// of a history the next window lists, newest first.
TEST_F(SearchWin, TheCodeSearchKeepsItsReplacementsAndNamesItsEmptyBox) {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / "qv_sw_forms.ini";
    std::filesystem::remove(ini);
    SetFormsIniFileName(ini.wstring());
    struct TReset {
        ~TReset() { SetFormsIniFileName(L""); }
    } reset;
    auto history = [](TfmCodeSearch* f) {
        std::vector<std::wstring> v;
        for (int i = 0; i < f->cbReplaceText->Items()->Count(); ++i) v.push_back(f->cbReplaceText->Items()->Get(i));
        return v;
    };
    TfmCodeSearch* f = ShowCodeSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    wchar_t cue[64] = {};
    ::SendMessageW(f->edText->Handle(), EM_GETCUEBANNER, WPARAM(cue), 64);
    EXPECT_STREQ(cue, L"<Enter search text here>");
    EXPECT_TRUE(history(f).empty());
    CheckAll(*f->objTree);
    ::SetWindowTextW(f->edText->Handle(), L"needle");
    ::SetWindowTextW(f->cbReplaceText->Handle(), L"pin");
    f->StartSearch(); // a search without replacing keeps no history
    ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000));
    EXPECT_TRUE(history(f).empty());
    f->chbReplace->SetChecked(true);
    for (const wchar_t* text : {L"pin", L"nail", L"pin"}) {
        ::SetWindowTextW(f->cbReplaceText->Handle(), text);
        f->StartSearch();
        ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000));
    }
    EXPECT_EQ(history(f), (std::vector<std::wstring>{L"pin", L"nail"}));
    f->Release();
    PumpQueued();
    f = ShowCodeSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(history(f), (std::vector<std::wstring>{L"pin", L"nail"}));
    f->Release();
    PumpQueued();
    std::filesystem::remove(ini);
}

// The connection-group combo of the window's tree shows "All Connections" whole after its
// picture, left of the filter, in the window's first size.
TEST_F(SearchWin, TheGroupComboShowsAllConnectionsWhole) {
    TfmCodeSearch* f = ShowCodeSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    PumpQueued();
    TComboBox* cb = f->objTree->cbConnGr;
    ASSERT_EQ(cb->Items()->Get(0), L"All Connections");
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetComboBoxInfo(cb->Handle(), &info));
    HDC dc = ::GetDC(cb->Handle());
    HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(::SendMessageW(cb->Handle(), WM_GETFONT, 0, 0)));
    SIZE text{};
    ::GetTextExtentPoint32W(dc, L"All Connections", 15, &text);
    ::SelectObject(dc, old);
    ::ReleaseDC(cb->Handle(), dc);
    EXPECT_GE(info.rcItem.right - info.rcItem.left, 23 + text.cx) << "the text after the picture, not under the button";
    EXPECT_LE(cb->Left() + cb->Width(), f->objTree->lblFilter->Left());
    EXPECT_LE(f->objTree->cbFilter->Left() + f->objTree->cbFilter->Width(), f->objTree->btnMenu->Left());
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"code_search_options.png", f->Handle()));
}

// The splitter between the results tree and the preview sets the tree's width, the preview
// taking the rest; the next window opens with the width the last one closed with.
TEST_F(SearchWin, TheResultsTreeWidthIsDraggedAndKept) {
    const std::filesystem::path ini = std::filesystem::temp_directory_path() / "qv_sw_split.ini";
    std::filesystem::remove(ini);
    SetFormsIniFileName(ini.wstring());
    struct TReset {
        ~TReset() { SetFormsIniFileName(L""); }
    } reset;
    TfmCodeSearch* f = ShowCodeSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    CheckAll(*f->objTree);
    ::SetWindowTextW(f->edText->Handle(), L"needle");
    f->StartSearch();
    ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000));
    PumpQueued();
    auto editLeft = [&] {
        RECT r;
        ::GetWindowRect(f->rEdit, &r);
        POINT p{r.left, r.top};
        ::ScreenToClient(f->pnlResults->Handle(), &p);
        return int(p.x);
    };
    const int w0 = f->tvRes->Width();
    ASSERT_EQ(f->splResults->Left(), w0);
    EXPECT_EQ(editLeft(), w0 + f->splResults->Width());
    HWND sp = f->splResults->Handle();
    ::SendMessageW(sp, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 20));
    ::SendMessageW(sp, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2 + 90, 20));
    ::SendMessageW(sp, WM_LBUTTONUP, 0, MAKELPARAM(2 + 90, 20));
    PumpQueued();
    EXPECT_EQ(f->tvRes->Width(), w0 + 90);
    EXPECT_EQ(editLeft(), w0 + 90 + f->splResults->Width()) << "the preview follows the splitter";
    RECT pr;
    ::GetClientRect(f->pnlPreview->Handle(), &pr);
    RECT er;
    ::GetWindowRect(f->rEdit, &er);
    EXPECT_EQ(er.right - er.left, pr.right) << "and fills the rest";
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"code_search_split.png", f->Handle()));
    f->Close();
    PumpQueued();
    ASSERT_EQ(OpenCodeSearch(), nullptr);
    f = ShowCodeSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->tvRes->Width(), w0 + 90);
    f->Release();
    PumpQueued();
    std::filesystem::remove(ini);
}

TEST_F(SearchWin, CodeSearchMarksEveryOccurrence) {
    MovePointerTo({0, 0});
    TfmCodeSearch* f = ShowCodeSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    ::SetWindowTextW(f->edText->Handle(), L"needle");
    PumpQueued();
    EXPECT_FALSE(f->btnNext->Enabled()) << "no object to search in";
    CheckAll(*f->objTree);
    ::SetWindowTextW(f->edText->Handle(), L"needl"); // the text's change asks again
    ::SetWindowTextW(f->edText->Handle(), L"needle");
    PumpQueued();
    EXPECT_TRUE(f->btnNext->Enabled());
    f->StartSearch();
    ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000));
    // Two PostgreSQL objects and the SQLite view; the other view has none.
    std::vector<std::wstring> found;
    for (TResNode* n : const_cast<TResultsTree&>(f->Results()).Nodes())
        if (n->obj) found.push_back(n->obj->name);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::wstring>{L"f_total", L"v_lite", L"v_needle"}));
    EXPECT_NE(f->lblProgress->Caption().find(L"Found 3 objects"), std::wstring::npos)
        << EncodeUtf8(f->lblProgress->Caption());
    TScanObject* fn = nullptr;
    for (TResNode* n : const_cast<TResultsTree&>(f->Results()).Nodes())
        if (n->obj && n->obj->name == L"f_total") fn = n->obj;
    ASSERT_NE(fn, nullptr);
    {
        // Before an object is chosen the preview is grey and says what to do.
        ::RedrawWindow(f->rEdit, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RECT cr;
        ::GetClientRect(f->rEdit, &cr);
        const TPrintedClient grey(f->rEdit);
        EXPECT_EQ(grey.Pixel(cr.right / 2, cr.bottom - 4), ::GetSysColor(COLOR_BTNFACE));
    }
    f->SelectResult(fn);
    EXPECT_EQ(f->lblAccess->Caption(), L"Function");
    EXPECT_EQ(f->Preview().marks.size(), 3u);
    // "Open in Editor" opens the selected object's code through its connection.
    static std::wstring edited;
    edited.clear();
    SetEditWithoutTarget([](TAssistManager&, TAssistData& d) {
        edited = d.pobj[3] ? d.pobj[3]->name() : L"";
        return true;
    });
    EXPECT_TRUE(f->miEditClick());
    EXPECT_EQ(edited, L"f_total");
    SetEditWithoutTarget(nullptr);
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
    RECT r;
    ::GetClientRect(f->rEdit, &r);
    EXPECT_GT(WarmPixels(f->rEdit, 0, 0, r.right, std::min<LONG>(r.bottom, 140)), 20);
    // Each result node shows its picture: the connection's database kind, the object kinds'
    // explorer pictures after the kinds; a picture is drawn left of the node's text.
    int pictured = 0;
    std::function<void(TTreeNode*)> walk = [&](TTreeNode* v) {
        const auto* n = static_cast<const TResNode*>(v->Data);
        TVITEMW it{};
        it.mask = TVIF_IMAGE;
        it.hItem = v->ItemId();
        ::SendMessageW(f->tvRes->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
        EXPECT_EQ(it.iImage, n->image) << EncodeUtf8(n->text);
        if (n->obj && n->obj->name == L"f_total") {
            EXPECT_EQ(it.iImage, kDbTypeCount + int(otFunc));
            RECT tr{};
            *reinterpret_cast<HTREEITEM*>(&tr) = v->ItemId();
            ASSERT_TRUE(::SendMessageW(f->tvRes->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&tr)));
            const TPrintedClient shot(f->tvRes->Handle());
            for (int y = tr.top; y < tr.bottom; ++y)
                for (int x = std::max<int>(0, tr.left - 19); x < tr.left - 2; ++x)
                    pictured += shot.Pixel(x, y) != ::GetSysColor(COLOR_WINDOW);
        }
        for (int k = 0; k < v->Count(); ++k) walk(v->Item(k));
    };
    for (int i = 0; i < f->tvRes->TopCount(); ++i) walk(f->tvRes->TopItem(i));
    EXPECT_GT(pictured, 30) << "the function's picture is drawn";
    EXPECT_TRUE(SaveWindowPng(L"code_search_hits.png", f->Handle()));
}

TEST_F(SearchWin, DataSearchShowsTheMatchingRows) {
    MovePointerTo({0, 0});
    TfmDataSearch* f = ShowDataSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    CheckAll(*f->objTree);
    // A refused pattern: the window says so and stays on its options.
    TSeamsGuard g;
    auto& boxes = CaptureBoxes();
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

// The page's choices make the search's options: the column types of a text search ("All Types"
// disables the four), the fetch limit, and views searched only when asked. A table the limit cut
// off is drawn in silver in the results.
TEST_F(SearchWin, DataSearchChoicesAndACutOffTableInSilver) {
    ASSERT_TRUE(pg.am->dbm->ExecNonQuery(
        L"INSERT INTO sw32.people SELECT g, 'Smith ' || g, 'Hull' FROM generate_series(10, 1100) g"));
    MovePointerTo({0, 0});
    TfmDataSearch* f = ShowDataSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    TDataSearchOptions o = f->OptionsOfControls();
    EXPECT_EQ(o.fetchLimit, 10000);
    EXPECT_TRUE(o.colTypes & ObjBit(odtRaw)) << "All Types at first";
    EXPECT_FALSE(f->chbNumber->Enabled());
    struct Case {
        bool all, str, num, date, bin;
        int limitItem;
        TObjSet types;
        int limit;
    };
    const Case cases[] = {
        {false, true, false, false, false, 0, ObjBit(odtStr), 0},
        {false, false, true, false, true, 1, ObjBit(odtNum) | ObjBit(odtRaw), 1000},
        {false, true, true, true, false, 7, ObjBit(odtStr) | ObjBit(odtNum) | ObjBit(odtDate), 1000000},
    };
    for (const Case& c : cases) {
        f->chbAllTypes->SetChecked(c.all);
        f->chbAllTypes->OnClick(f->chbAllTypes);
        EXPECT_TRUE(f->chbNumber->Enabled());
        f->chbString->SetChecked(c.str);
        f->chbNumber->SetChecked(c.num);
        f->chbDate->SetChecked(c.date);
        f->chbBinary->SetChecked(c.bin);
        ::SendMessageW(f->cbFetchLimit->Handle(), CB_SETCURSEL, c.limitItem, 0);
        o = f->OptionsOfControls();
        EXPECT_EQ(o.colTypes, c.types) << c.limitItem;
        EXPECT_EQ(o.fetchLimit, c.limit);
    }
    ::SendMessageW(f->cbSearchType->Handle(), CB_SETCURSEL, 1, 0);
    f->cbSearchType->OnSelect(f->cbSearchType);
    EXPECT_FALSE(f->gbColumnTypes->Visible()) << "a number search reads number columns";
    ::SendMessageW(f->cbSearchType->Handle(), CB_SETCURSEL, 0, 0);
    f->cbSearchType->OnSelect(f->cbSearchType);
    EXPECT_TRUE(f->gbColumnTypes->Visible());

    // A view is searched only with "Search in Views".
    auto found = [&](const wchar_t* value) {
        CheckAll(*f->objTree);
        ::SetWindowTextW(f->cbText->Handle(), value);
        f->DoSearch();
        EXPECT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000));
        std::set<std::wstring> names;
        for (TResNode* n : const_cast<TResultsTree&>(f->Results()).Nodes())
            if (n->obj) names.insert(n->obj->name);
        f->btnBack->Click();
        return names;
    };
    f->chbAllTypes->SetChecked(true);
    f->chbAllTypes->OnClick(f->chbAllTypes);
    EXPECT_EQ(found(L"needle"), (std::set<std::wstring>{}));
    f->chbSearchViews->SetChecked(true);
    f->chbSearchViews->OnClick(f->chbSearchViews);
    EXPECT_EQ(found(L"needle"), (std::set<std::wstring>{L"v_lite", L"v_needle"}));

    // 1092 Smiths with a limit of 1000: people is cut off and silver, staff is read whole.
    ::SendMessageW(f->cbFetchLimit->Handle(), CB_SETCURSEL, 1, 0);
    f->chbIgnoreCase->SetChecked(true);
    CheckAll(*f->objTree);
    ::SetWindowTextW(f->cbText->Handle(), L"smith");
    f->DoSearch();
    ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 30000));
    TTreeNode *cut = nullptr, *whole = nullptr;
    std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
        if (auto* r = static_cast<TResNode*>(n->Data); r && r->obj) {
            auto* t = static_cast<TDataScanObj*>(r->obj);
            (t->isLoaded ? whole : cut) = n;
        }
        for (int i = 0; i < n->Count(); ++i) walk(n->Item(i));
    };
    for (int i = 0; i < f->tvRes->TopCount(); ++i) walk(f->tvRes->TopItem(i));
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(static_cast<TResNode*>(cut->Data)->obj->name, L"people");
    f->tvRes->SetSelected(nullptr);
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages(200);
    auto textPixels = [&](TTreeNode* n, bool silver) {
        RECT r{};
        const HTREEITEM id = n->ItemId();
        std::memcpy(&r, &id, sizeof id); // TVM_GETITEMRECT takes the item in the rectangle
        ::SendMessageW(f->tvRes->Handle(), TVM_GETITEMRECT, TRUE, LPARAM(&r));
        int k = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const COLORREF c = ScreenPixel(f->tvRes->Handle(), x, y);
                const int v = GetRValue(c);
                const bool grey = GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
                if (silver ? grey && v >= 150 && v <= 215 : v < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) ++k;
            }
        return k;
    };
    EXPECT_GT(textPixels(cut, true), 10) << "the cut-off table in silver";
    EXPECT_EQ(textPixels(cut, false), 0);
    EXPECT_GT(textPixels(whole, false), 10) << "a table read whole in the window-text colour";
    EXPECT_TRUE(SaveWindowPng(L"data_search_cut_off.png", f->Handle()));
}

// Replace mode: "Do Not Change" drops the occurrence under the point from the marks and from
// the replace, a point without a mark drops nothing; the run is listed in the job list while
// it goes and leaves it when done.
TEST_F(SearchWin, DoNotChangeDropsTheOccurrenceUnderThePoint) {
    MovePointerTo({0, 0});
    TJobsSpy spy;
    TFakePreviewTargets targets;
    TfmCodeSearch* f = ShowCodeSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    TFakePreviewTarget* prv = TFakePreviewTargets::Last();
    ASSERT_NE(prv, nullptr) << "the preview has its own target";
    CheckAll(*f->objTree);
    ::SetWindowTextW(f->edText->Handle(), L"needle");
    f->chbReplace->SetChecked(true);
    ::SetWindowTextW(f->cbReplaceText->Handle(), L"pin");
    f->StartSearch();
    ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000));
    EXPECT_TRUE(spy.Saw(60986, L"Search code (multi-server)"));
    EXPECT_EQ(spy.jobs.Count(), 0u);
    TCodeScanObject* fn = nullptr;
    for (TResNode* n : const_cast<TResultsTree&>(f->Results()).Nodes())
        if (n->obj && n->obj->name == L"f_total") fn = static_cast<TCodeScanObject*>(n->obj);
    ASSERT_NE(fn, nullptr);
    f->SelectResult(fn);
    ASSERT_EQ(fn->foundPos.size(), 3u);
    ASSERT_EQ(f->Preview().marks.size(), 6u);
    PumpQueued();
    // The screen point inside the second struck-out occurrence.
    auto pointIn = [&](const TPreviewMark& m) {
        const auto pos = ::SendMessageW(f->rEdit, SCI_POSITIONRELATIVECODEUNITS, 0, m.pos + 1);
        ::SendMessageW(f->rEdit, SCI_SCROLLRANGE, pos, pos);
        POINT p{int(::SendMessageW(f->rEdit, SCI_POINTXFROMPOSITION, 0, pos)) + 2,
                int(::SendMessageW(f->rEdit, SCI_POINTYFROMPOSITION, 0, pos)) + 3};
        ::ClientToScreen(f->rEdit, &p);
        return p;
    };
    const TPreviewMark second = f->Preview().marks[2];
    ASSERT_EQ(second.style, 1);
    const TCodePoint kept0 = fn->foundPos[0], kept2 = fn->foundPos[2];
    // Each occurrence is a message of the preview's target at its start in the text shown.
    ASSERT_EQ(prv->msgs.size(), 3u);
    const std::wstring& shown = f->Preview().text;
    for (size_t i = 0; i < 3; ++i) {
        const TPreviewMark& struck = f->Preview().marks[2 * i];
        const int line = int(std::count(shown.begin(), shown.begin() + struck.pos, L'\n'));
        EXPECT_EQ(prv->msgs[i].line, line) << i;
        EXPECT_EQ(prv->msgs[i].text, L"Line " + std::to_wstring(line + 1)) << i;
        EXPECT_EQ(prv->msgs[i].len, struck.len) << i;
        EXPECT_EQ(prv->msgs[i].type, 3);
    }
    POINT nowhere{2, 2};
    ::ClientToScreen(f->rEdit, &nowhere);
    prv->at = 2; // a mark of the target's bar under the point names its occurrence
    EXPECT_EQ(f->FoundIndexAt(nowhere), 2);
    prv->at = -1;
    EXPECT_EQ(f->FoundIndexAt(nowhere), -1);
    EXPECT_FALSE(f->NotChangeAt(nowhere));
    EXPECT_EQ(f->FoundIndexAt(pointIn(second)), 1);
    EXPECT_TRUE(f->NotChangeAt(pointIn(second)));
    ASSERT_EQ(fn->foundPos.size(), 2u);
    EXPECT_EQ(fn->foundPos[0].pos, kept0.pos);
    EXPECT_EQ(fn->foundPos[1].pos, kept2.pos);
    EXPECT_EQ(f->Preview().marks.size(), 4u);
    EXPECT_EQ(prv->msgs.size(), 2u);
    // The occurrence left in the preview is the one the replace skips.
    const std::wstring& text = f->Preview().text;
    EXPECT_NE(text.find(L"-- the needle is doubled"), std::wstring::npos) << EncodeUtf8(text);
    EXPECT_NE(text.find(L"needlepin int"), std::wstring::npos) << EncodeUtf8(text);
    // The item leads the preview's menu in replace mode.
    EXPECT_EQ(f->menuNotChange->FCaption, L"Do Not Change");
    EXPECT_EQ(f->pmPreview->Items()->Items(0), f->menuNotChange);
}

// The window's row of a found object or of a node's text.
TTreeNode* ViewRow(TTreeView* tv, const std::function<bool(TResNode*)>& is) {
    std::function<TTreeNode*(TTreeNode*)> find = [&](TTreeNode* n) -> TTreeNode* {
        if (is(static_cast<TResNode*>(n->Data))) return n;
        for (int k = 0; k < n->Count(); ++k)
            if (TTreeNode* f = find(n->Item(k))) return f;
        return nullptr;
    };
    for (int i = 0; i < tv->TopCount(); ++i)
        if (TTreeNode* n = find(tv->TopItem(i))) return n;
    return nullptr;
}

// The rightmost point of the row's check box, as the tree itself reports its state icon; x -1
// when the row has none.
POINT CheckBoxPoint(TTreeView* tv, TTreeNode* row) {
    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = row->ItemId();
    if (!::SendMessageW(tv->Handle(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r))) return {-1, 0};
    const int y = (r.top + r.bottom) / 2;
    for (int x = r.left - 1; x >= 0; --x) {
        TVHITTESTINFO hit{};
        hit.pt = {x, y};
        ::SendMessageW(tv->Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (hit.hItem == row->ItemId() && (hit.flags & TVHT_ONITEMSTATEICON)) return {x, y};
    }
    return {-1, y};
}

// A real click in the row's check box.
bool ClickCheckBox(TTreeView* tv, TTreeNode* row) {
    POINT p = CheckBoxPoint(tv, row);
    if (p.x < 0) return false;
    p.x -= 4;
    ::ClientToScreen(tv->Handle(), &p);
    if (!MovePointerTo(p)) return false;
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    PumpMessages(30);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    PumpMessages(60);
    return true;
}

// The dark pixels of the row's check box as the screen shows it: the tick of a checked box.
int TickPixels(TTreeView* tv, TTreeNode* row) {
    const POINT p = CheckBoxPoint(tv, row);
    int n = 0;
    for (int y = p.y - 8; y <= p.y + 8; ++y)
        for (int x = p.x - 15; x <= p.x; ++x) {
            const COLORREF c = ScreenPixel(tv->Handle(), x, y);
            if (GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60) ++n;
        }
    return n;
}

int ViewCheck(TTreeView* tv, TTreeNode* row) {
    return int(::SendMessageW(tv->Handle(), TVM_GETITEMSTATE, WPARAM(row->ItemId()), TVIS_STATEIMAGEMASK) >> 12);
}

// Replace mode draws a check box on every row, all checked; a click on an object's box leaves
// that object out of the replace (its parent shows partly checked), a click on a connection's
// box takes its objects with it, and a second click brings them back.
TEST_F(SearchWin, AnObjectUncheckedInTheResultsIsLeftOutOfTheReplace) {
    MovePointerTo({0, 0});
    TfmCodeSearch* f = ShowCodeSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    CheckAll(*f->objTree);
    ::SetWindowTextW(f->edText->Handle(), L"needle");
    f->chbReplace->SetChecked(true);
    f->chbReplace->OnClick(f->chbReplace);
    ::SetWindowTextW(f->cbReplaceText->Handle(), L"pin");
    f->StartSearch();
    ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000));
    auto objRow = [&](const wchar_t* name) {
        return ViewRow(f->tvRes, [&](TResNode* n) { return n->obj && n->obj->name == name; });
    };
    TTreeNode* view = objRow(L"v_needle");
    TTreeNode* liteRow = ViewRow(f->tvRes, [](TResNode* n) { return n->text == L"SQLite file"; });
    ASSERT_NE(view, nullptr);
    ASSERT_NE(liteRow, nullptr);
    for (TResNode* n : const_cast<TResultsTree&>(f->Results()).Nodes()) EXPECT_EQ(n->state, 2) << EncodeUtf8(n->text);
    EXPECT_EQ(ViewCheck(f->tvRes, view), 2);

    ASSERT_TRUE(ClickCheckBox(f->tvRes, view));
    EXPECT_EQ(static_cast<TResNode*>(view->Data)->state, 1);
    EXPECT_EQ(ViewCheck(f->tvRes, view), 1);
    EXPECT_EQ(ViewCheck(f->tvRes, view->Parent()), 3);
    ASSERT_TRUE(ClickCheckBox(f->tvRes, liteRow));
    EXPECT_EQ(ViewCheck(f->tvRes, objRow(L"v_lite")), 1);
    ASSERT_TRUE(ClickCheckBox(f->tvRes, liteRow));
    EXPECT_EQ(ViewCheck(f->tvRes, objRow(L"v_lite")), 2);
    MovePointerTo({0, 0});
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
    // The unchecked row's box is empty where a checked one shows its dark tick.
    EXPECT_EQ(TickPixels(f->tvRes, view), 0);
    EXPECT_GT(TickPixels(f->tvRes, objRow(L"f_total")), 6);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(::SendMessageW(f->tvRes->Handle(), TVM_GETIMAGELIST, TVSIL_STATE, 0)),
              SharedRes().imgChBoxes.Handle())
        << "the check boxes are the process's shared list";
    EXPECT_TRUE(SaveWindowPng(L"code_replace_checks.png", f->Handle()));

    // The log is kept in the file asked for once the replace ends.
    const std::filesystem::path logFile = std::filesystem::temp_directory_path() / "qv_sw_replace.log";
    std::filesystem::remove(logFile);
    EXPECT_TRUE(f->chbSaveLog->Enabled());
    f->chbSaveLog->SetChecked(true);
    f->cbFile->SetCaption(logFile.wstring());
    f->StartReplace();
    EXPECT_TRUE(f->btnStop->Enabled());
    ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000)) << EncodeUtf8(f->logMemo->Lines()->Text());
    EXPECT_FALSE(f->btnStop->Enabled()) << "Stop stays usable only while the replace runs";
    // The log's lines in their kinds' colours, as the data replace's: an object's start blue, its
    // update done green, the steps black.
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages(200);
    EXPECT_TRUE(SaveWindowPng(L"code_replace_log_colours.png", f->Handle()));
    const std::set<char> seen = CheckLogColours(*f->logMemo, [](const std::wstring& l, char) {
        if (l.rfind(L"Begin update ", 0) == 0) return 'b';
        if (l.find(L"completed successfully") != std::wstring::npos) return 'g';
        return 'k';
    });
    EXPECT_EQ(seen, (std::set<char>{'b', 'g', 'k'})) << EncodeUtf8(f->logMemo->Lines()->Text());
    std::ifstream in(logFile, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(DecodeUtf8(saved), f->logMemo->Lines()->Text());
    EXPECT_NE(saved.find("Begin update "), std::string::npos) << saved;
    in.close();
    std::filesystem::remove(logFile);
    const std::wstring viewDef = ExecQueryText(*pg.am->dbm, L"SELECT pg_get_viewdef('sw32.v_needle'::regclass)");
    EXPECT_NE(viewDef.find(L"needle"), std::wstring::npos) << EncodeUtf8(viewDef);
    EXPECT_EQ(viewDef.find(L"pin"), std::wstring::npos) << EncodeUtf8(viewDef);
    const std::wstring fnDef = ExecQueryText(*pg.am->dbm, L"SELECT prosrc FROM pg_proc WHERE proname = 'f_total'");
    EXPECT_NE(fnDef.find(L"pin"), std::wstring::npos) << EncodeUtf8(fnDef);
    const std::wstring liteDef = ExecQueryText(*lite.am->dbm, L"SELECT sql FROM sqlite_master WHERE name = 'v_lite'");
    EXPECT_NE(liteDef.find(L"pin"), std::wstring::npos) << EncodeUtf8(liteDef);
}

// "On error:" of the code replace: with "Stop" the first object the server refuses ends the
// replace, with "Ignore and continue" every object is tried. The new text leaves a quote open,
// so each of the three objects is refused.
TEST_F(SearchWin, OnErrorStopEndsTheCodeReplaceAtTheFirstRefusal) {
    MovePointerTo({0, 0});
    TfmCodeSearch* f = ShowCodeSearch(Conns(), -1, nullptr);
    ASSERT_NE(f, nullptr);
    CheckAll(*f->objTree);
    ::SetWindowTextW(f->edText->Handle(), L"needle");
    f->chbReplace->SetChecked(true);
    f->chbReplace->OnClick(f->chbReplace);
    EXPECT_TRUE(f->cbErrorAct->Enabled());
    ASSERT_EQ(::SendMessageW(f->cbErrorAct->Handle(), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(::SendMessageW(f->cbErrorAct->Handle(), CB_GETCURSEL, 0, 0), 0) << "Ignore and continue at first";
    ::SetWindowTextW(f->cbReplaceText->Handle(), L"needle' +");
    f->StartSearch();
    ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000));
    struct Case {
        int action;
        int begun;
    };
    for (const Case c : {Case{1, 1}, Case{0, 3}}) {
        SCOPED_TRACE(c.action);
        ::SendMessageW(f->cbErrorAct->Handle(), CB_SETCURSEL, c.action, 0);
        f->StartReplace();
        ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000)) << EncodeUtf8(f->logMemo->Lines()->Text());
        int begun = 0, failed = 0;
        TStrings* lines = f->logMemo->Lines();
        for (int i = 0; i < lines->Count(); ++i) {
            begun += lines->Get(i).rfind(L"Begin update ", 0) == 0;
            failed += lines->Get(i).find(L" failed") != std::wstring::npos;
        }
        EXPECT_EQ(begun, c.begun) << EncodeUtf8(lines->Text());
        EXPECT_GE(failed, c.begun);
    }
    f->chbReplace->SetChecked(false);
    f->chbReplace->OnClick(f->chbReplace);
    EXPECT_FALSE(f->cbErrorAct->Enabled()) << "a plain search has no replace to stop";
}

// The replace page of a data search in replace mode: a script written without changing a row
// (the UPDATE statements and their table comments in the file), then the same replace run on
// the servers; a Cancel from the job list stops a run between columns; a replacement that
// does not fit the type is refused before anything runs.
TEST_F(SearchWin, DataReplaceWritesItsScriptThenReplacesOnTheServers) {
    MovePointerTo({0, 0});
    TSeamsGuard g;
    auto& boxes = CaptureBoxes();
    TJobsSpy spy;
    TfmDataSearch* f = ReplaceSearch(L"smith");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(spy.Saw(60987, L"Search data (multi-server)"));
    EXPECT_EQ(f->btnNext->Caption(), L"Replace");
    EXPECT_TRUE(f->btnSaveScript->Visible());
    EXPECT_TRUE(f->gbReplace->Visible());
    ::SetWindowTextW(f->cbReplaceText->Handle(), L"Smyth");
    for (TResNode* n : const_cast<TResultsTree&>(f->Results()).Nodes())
        if (n->obj && n->obj->name == L"people") f->SelectResult(n->obj);
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"data_replace_page.png", f->Handle()));

    const std::filesystem::path script = std::filesystem::temp_directory_path() / "qv_sw32_replace.sql";
    std::filesystem::remove(script);
    ASSERT_TRUE(f->DoReplace(script.wstring())) << EncodeUtf8(f->logMemo->Lines()->Text());
    std::ifstream in(script);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string sql = ss.str();
    EXPECT_NE(sql.find("/*  Update object  "), std::string::npos) << sql;
    EXPECT_NE(sql.find("UPDATE "), std::string::npos) << sql;
    EXPECT_NE(sql.find("Smyth"), std::string::npos) << sql;
    EXPECT_EQ(ExecQueryText(*pg.am->dbm, L"SELECT name FROM sw32.people WHERE id = 1"), L"John Smith");
    EXPECT_NE(f->logMemo->Lines()->Text().find(L"Update SQL for column "), std::wstring::npos);
    EXPECT_EQ(f->Page(), 2);
    EXPECT_TRUE(f->btnBack->Enabled());

    // Back on the results page the replace runs on the servers.
    EXPECT_TRUE(f->DoReplace(L"")) << EncodeUtf8(f->logMemo->Lines()->Text());
    EXPECT_EQ(ExecQueryText(*pg.am->dbm, L"SELECT name FROM sw32.people WHERE id = 1"), L"John Smyth");
    EXPECT_EQ(ExecQueryText(*pg.am->dbm, L"SELECT city FROM sw32.people WHERE id = 2"), L"Smythton");
    EXPECT_EQ(ExecQueryText(*lite.am->dbm, L"SELECT name FROM staff WHERE id = 1"), L"Smyth");
    EXPECT_NE(f->logMemo->Lines()->Text().find(L"End replace operation"), std::wstring::npos);
    EXPECT_TRUE(spy.Saw(60987, L"Replace data (multi-server)"));
    EXPECT_EQ(spy.jobs.Count(), 0u);
    EXPECT_TRUE(boxes.empty()) << EncodeUtf8(boxes.front());

    // Cancel in the job list at the first column: the run ends there and says so.
    spy.onJob = [&](const TqvProcessInfo& p) {
        if (p.Name == L"Replace data (multi-server)" && p.Progress > 0) spy.jobs.CancelProcess(p.ID);
    };
    ::SetWindowTextW(f->cbReplaceText->Handle(), L"Smithe");
    EXPECT_FALSE(f->DoReplace(L""));
    spy.onJob = nullptr;
    EXPECT_NE(f->logMemo->Lines()->Text().find(L"Operation canceled by user."), std::wstring::npos)
        << EncodeUtf8(f->logMemo->Lines()->Text());
    EXPECT_EQ(f->logMemo->Lines()->Text().find(L"End replace operation"), std::wstring::npos);

    // A number search refuses a replacement that is not a number before anything runs.
    boxes.clear();
    ::SendMessageW(f->cbSearchType->Handle(), CB_SETCURSEL, 1, 0);
    ::SetWindowTextW(f->cbText->Handle(), L"1");
    f->DoSearch();
    ASSERT_TRUE(PumpUntil([&] { return f->Completed(); }, 20000));
    ::SetWindowTextW(f->cbReplaceText->Handle(), L"one");
    f->logMemo->Lines()->Clear();
    EXPECT_FALSE(f->DoReplace(L""));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"Invalid value to replace with.");
    EXPECT_EQ(f->Page(), 1);
    EXPECT_EQ(ExecQueryText(*pg.am->dbm, L"SELECT count(*) FROM sw32.people WHERE id = 1"), L"1");
}

// The grid's check boxes in replace mode: a matching cell checked off is left out of the
// script and of the run on the server while the other rows of its column are replaced; a click
// on a cell without a match does nothing; a column's header box leaves the whole column out
// and, clicked again, takes it back with every cell, the one checked off before included.
TEST_F(SearchWin, CellsCheckedOffInTheGridAreLeftOutOfTheReplace) {
    MovePointerTo({0, 0});
    TSeamsGuard g;
    auto& boxes = CaptureBoxes();
    TfmDataSearch* f = ReplaceSearch(L"smith");
    ASSERT_NE(f, nullptr);
    ::SetWindowTextW(f->cbReplaceText->Handle(), L"Smyth");
    TDataScanObj* people = nullptr;
    for (TResNode* n : const_cast<TResultsTree&>(f->Results()).Nodes())
        if (n->obj && n->obj->name == L"people") people = dynamic_cast<TDataScanObj*>(n->obj);
    ASSERT_NE(people, nullptr);
    f->SelectResult(people);
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpQueued();
    TTablePan* p = f->FTblPan;
    ASSERT_TRUE(p && p->Table());
    // The grid's column and row of John Smith's name.
    int nameCol = 0, idCol = 0, johnRow = 0;
    for (int c = 0; c < p->Table()->ColsCnt(); ++c) {
        if (p->Table()->cols[size_t(c)].colName == L"name") nameCol = c + 1;
        if (p->Table()->cols[size_t(c)].colName == L"id") idCol = c + 1;
    }
    for (int r = 0; r < p->Table()->RowsCnt(); ++r)
        if (p->Table()->GetCell(nameCol - 1, r) == L"John Smith") johnRow = r + 1;
    ASSERT_TRUE(nameCol && idCol && johnRow);
    TPCell* john = GridCell(p, nameCol, johnRow);
    ASSERT_NE(john, nullptr);
    const POINT johnBox = CheckPoint(p, john);
    EXPECT_GT(TickPixels(p, johnBox), 3);
    ClickGrid(p, johnBox);
    EXPECT_EQ(people->notSelCells, (std::vector<std::pair<int, int>>{{nameCol - 1, johnRow - 1}}));
    EXPECT_EQ(TickPixels(p, johnBox), 0);
    ClickGrid(p, CheckPoint(p, GridCell(p, idCol, johnRow))); // no match there: no box
    EXPECT_EQ(people->notSelCells.size(), 1u);
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages(200);
    EXPECT_TRUE(SaveWindowPng(L"data_replace_cell_checks.png", f->Handle()));

    const std::filesystem::path script = std::filesystem::temp_directory_path() / "qv_sw32_cells.sql";
    std::filesystem::remove(script);
    ASSERT_TRUE(f->DoReplace(script.wstring())) << EncodeUtf8(f->logMemo->Lines()->Text());
    auto scriptText = [&] {
        std::ifstream in(script);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    std::string sql = scriptText();
    EXPECT_NE(sql.find("Smythton"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("John Smyth"), std::string::npos) << sql;
    EXPECT_TRUE(f->DoReplace(L"")) << EncodeUtf8(f->logMemo->Lines()->Text());
    EXPECT_EQ(ExecQueryText(*pg.am->dbm, L"SELECT name FROM sw32.people WHERE id = 1"), L"John Smith");
    EXPECT_EQ(ExecQueryText(*pg.am->dbm, L"SELECT city FROM sw32.people WHERE id = 2"), L"Smythton");

    // The header's box: the column out, its cells drawn unchecked, the cell's own mark gone.
    p = f->FTblPan;
    ASSERT_TRUE(p && p->Table());
    TPCell* head = GridCell(p, nameCol, 0);
    ASSERT_NE(head, nullptr);
    const POINT headBox = CheckPoint(p, head);
    const POINT box = CheckPoint(p, GridCell(p, nameCol, johnRow));
    EXPECT_GT(TickPixels(p, headBox), 3);
    ClickGrid(p, headBox);
    EXPECT_TRUE(people->FindCol(L"name")->excluded);
    EXPECT_TRUE(people->notSelCells.empty());
    EXPECT_EQ(TickPixels(p, headBox), 0);
    EXPECT_EQ(TickPixels(p, box), 0);
    ClickGrid(p, headBox);
    EXPECT_FALSE(people->FindCol(L"name")->excluded);
    EXPECT_GT(TickPixels(p, box), 3);
    std::filesystem::remove(script);
    ASSERT_TRUE(f->DoReplace(script.wstring())) << EncodeUtf8(f->logMemo->Lines()->Text());
    sql = scriptText();
    EXPECT_NE(sql.find("John Smyth"), std::string::npos) << sql;
    EXPECT_TRUE(boxes.empty()) << EncodeUtf8(boxes.front());

    // The log's lines in their kinds' colours: a table's start blue, a failed update and its
    // error red, an update done green, the rest black.
    ASSERT_TRUE(
        pg.am->dbm->ExecNonQuery(L"ALTER TABLE sw32.people ADD CONSTRAINT no_smyth CHECK (name NOT LIKE '%Smyth%')"));
    EXPECT_TRUE(f->DoReplace(L""));
    ::RedrawWindow(f->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages(200);
    EXPECT_TRUE(SaveWindowPng(L"data_replace_log_colours.png", f->Handle()));
    const std::set<char> seen = CheckLogColours(*f->logMemo, [](const std::wstring& l, char was) {
        if (l.rfind(L"Update table ", 0) == 0) return 'b';
        if (l.rfind(L"Update of column ", 0) == 0 || l.rfind(L"Error: ", 0) == 0) return 'r';
        if (l.rfind(L"Column ", 0) == 0) return 'g';
        if (l.find(L"replace operation") != std::wstring::npos) return 'k';
        return was;
    });
    EXPECT_EQ(seen, (std::set<char>{'b', 'r', 'g', 'k'})) << EncodeUtf8(f->logMemo->Lines()->Text());
}

} // namespace
} // namespace qv
