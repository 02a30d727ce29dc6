// The results grid pane under Wine on a result filled in memory: only the visible rows exist,
// keys and clicks move the selection and sort, the popup follows its enabling rules with a
// recording target, search drives the search object it is given, and the painted cells are
// checked by pixel samples (colours of the header, the selection, the NULL mark, sort marks).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>

#include "db/TableData.h"
#include "exec/results/GridPictures.h"
#include "exec/results/GridTarget.h"
#include "exec/results/tests/GridFixture.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanImages.h"
#include "exec/results/win/TablePanNodes.h"
#include "tools/pngshot/PngShot.h"
#include "ui/PanBmp.h"
#include "ui/PanMenu.h"
#include "ui/win/PanHint.h"
#include "ui/win/PanWnd.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/vcl/win/ImgList.h"

namespace qv {
namespace {

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ::DefWindowProcW(w, m, wp, lp); }

struct THost {
    HWND frame = nullptr;
    explicit THost(int w = 700, int h = 420) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvGridTestHost";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        ::RegisterClassW(&wc);
        RECT r{0, 0, w, h};
        ::AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        frame = ::CreateWindowExW(0, wc.lpszClassName, L"grid", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10,
                                  r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
        ::ShowWindow(frame, SW_SHOW);
        PumpUntil([this] { return ::IsWindowVisible(frame) != 0; });
    }
    ~THost() {
        ::DestroyWindow(frame);
        PumpQueued();
    }
};

TVariant I(int v) { return TVariant(std::int32_t(v)); }
TVariant W(const std::wstring& s) { return TVariant(s); }
TVariant N() { return {}; }
void AddCol(TTableData& t, const wchar_t* name, TRawStorage k, const wchar_t* type, bool nullable) {
    GridAddCol(t, name, k, type, nullable);
}
void AddRowRaw(TTableData& t, const std::vector<TVariant>& cells) { GridAddRow(t, cells); }

// id (int), name (text), note (nullable text): rows 1..n, every third note NULL.
std::unique_ptr<TTableData> SmallResult(int n) {
    auto t = std::make_unique<TTableData>(nullptr);
    AddCol(*t, L"id", rsINT32, L"int4", false);
    AddCol(*t, L"name", rsWCHAR, L"text", false);
    AddCol(*t, L"note", rsWCHAR, L"text", true);
    for (int i = 1; i <= n; ++i)
        AddRowRaw(*t, {I((i * 37) % n + 1), W(L"name " + std::to_wstring(i % 4)), i % 3 == 0 ? N() : W(L"note")});
    return t;
}

COLORREF Pixel(TTablePan* p, int x, int y) {
    ::RedrawWindow(p->Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT r{};
    ::GetClientRect(p->Window(), &r);
    HDC wdc = ::GetDC(p->Window());
    HDC dc = ::CreateCompatibleDC(wdc);
    HBITMAP bmp = ::CreateCompatibleBitmap(wdc, r.right, r.bottom);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    ::ReleaseDC(p->Window(), wdc);
    ::PrintWindow(p->Window(), dc, PW_CLIENTONLY);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    return c;
}
bool Near(COLORREF c, TColor want, int tol = 6) {
    return std::abs(int(GetRValue(c)) - int(want & 0xFF)) <= tol &&
           std::abs(int(GetGValue(c)) - int((want >> 8) & 0xFF)) <= tol &&
           std::abs(int(GetBValue(c)) - int((want >> 16) & 0xFF)) <= tol;
}

// A cell's centre and top-left in pane coordinates (the row must be bound).
TPCell* CellNode(TTablePan* p, int col, int row) {
    for (int i = 0; i < p->RowNodes(); ++i)
        if (p->RowNode(i)->RowNo() == row) return p->RowNode(i)->Cell(col);
    return nullptr;
}
TPoint Centre(TTablePan* p, TPCell* c) {
    const int ox = c->canScroll ? p->offs.x : 0;
    return {c->left - ox + c->Width / 2, c->top + c->Height / 2};
}

std::uint8_t g_mods = 0;
struct TModsGuard {
    std::uint8_t (*old)() = TTablePan::modsNow;
    explicit TModsGuard(std::uint8_t m) {
        g_mods = m;
        TTablePan::modsNow = [] { return g_mods; };
    }
    ~TModsGuard() { TTablePan::modsNow = old; }
};

void Click(TTablePan* p, TPoint pt, UINT msg = WM_LBUTTONDOWN) {
    ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(p->Window(), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(p->Window(), msg + 1, 0, MAKELPARAM(pt.x, pt.y));
}
void Key(TTablePan* p, WPARAM vk) { ::SendMessageW(p->Window(), WM_KEYDOWN, vk, 0); }

std::vector<int> ColumnInts(TTablePan* p, int col) {
    std::vector<int> v;
    for (int r = 0; r < p->Table()->RowsCnt(); ++r) v.push_back(std::stoi(p->Table()->GetCell(col, r)));
    return v;
}

TEST(TablePanWin, AMillionRowsBindOnlyTheVisibleRows) {
    THost host;
    auto t = std::make_unique<TTableData>(nullptr);
    AddCol(*t, L"n", rsINT32, L"int4", false);
    for (int i = 0; i < 1000000; ++i) AddRowRaw(*t, {I(i + 1)});
    TTablePan* p = CreateTablePan(std::move(t), host.frame);
    ASSERT_NE(p, nullptr);
    PumpQueued();
    const int nodes = p->RowNodes();
    EXPECT_GT(nodes, 5);
    EXPECT_LT(nodes, 60); // the rows of one screen, never the result's
    EXPECT_EQ(p->GetScrollMax(stScrollV), 1000000 - nodes + 3);
    // Page Down from the first cell moves the selection by row nodes - 3.
    p->SetSelection({1, 1, 1, 1});
    Key(p, VK_NEXT);
    EXPECT_EQ(p->tblSel->GetCurSel(), (TRect{1, 1 + nodes - 3, 1, 1 + nodes - 3}));
    // Ctrl+End: the last row comes into view as the last fully shown one.
    {
        TModsGuard ctrl(gsCtrl);
        Key(p, VK_END);
    }
    EXPECT_EQ(p->tblSel->GetCurSel().top, 1000000);
    EXPECT_EQ(p->FirstRow(), 1000000 - (nodes - 2));
    EXPECT_EQ(p->RowNodes(), nodes);
    EXPECT_EQ(p->RowNode(nodes - 2)->RowNo(), 1000000);
    EXPECT_EQ(p->RowNode(0)->RowNo(), 0);
    // The thumb dragged to the middle binds the middle rows.
    p->SetScroll(stScrollV, 0.5f);
    EXPECT_NEAR(p->FirstRow(), p->GetScrollMax(stScrollV) / 2, 1);
    EXPECT_EQ(p->RowNode(1)->RowNo(), p->FirstRow() + 1);
    TPanWnd::Free(p);
}

TEST(TablePanWin, CellsPaintHeaderSelectionAndNullMarks) {
    THost host;
    TTablePan* p = CreateTablePan(SmallResult(30), host.frame);
    ASSERT_NE(p, nullptr);
    PumpQueued();
    TPCell* header = CellNode(p, 2, 0);
    TPCell* nullCell = CellNode(p, 3, 3); // every third note is NULL
    TPCell* plain = CellNode(p, 2, 2);
    ASSERT_TRUE(header && nullCell && plain);
    // Header: the fixed colour; an even data row: row2.
    EXPECT_TRUE(Near(Pixel(p, header->left + 4, header->top + header->Height - 3), p->clr.fixed))
        << std::hex << Pixel(p, header->left + 4, header->top + header->Height - 3);
    EXPECT_TRUE(Near(Pixel(p, plain->Right() - 3, plain->top + 2), p->clr.row2));
    // The NULL cell's green corner mark, and no mark on a filled cell.
    EXPECT_TRUE(Near(Pixel(p, nullCell->left + 1, nullCell->top + 1), kGridNullMark, 30));
    EXPECT_FALSE(Near(Pixel(p, plain->left + 1, plain->top + 1), kGridNullMark, 30));
    // A click selects: the cell takes the selection colour.
    Click(p, Centre(p, plain));
    EXPECT_EQ(p->tblSel->GetCurSel(), (TRect{2, 2, 2, 2}));
    ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(5, p->PanelHeight() - 5));
    EXPECT_TRUE(Near(Pixel(p, plain->Right() - 3, plain->top + 3), p->clr.sel))
        << std::hex << Pixel(p, plain->Right() - 3, plain->top + 3);
    // A header click selects the whole column, the corner everything.
    Click(p, {header->left + 4, header->top + 4});
    EXPECT_EQ(p->tblSel->GetCurSel(), (TRect{2, 1, 2, 30}));
    TPCell* corner = CellNode(p, 0, 0);
    Click(p, Centre(p, corner));
    EXPECT_EQ(p->tblSel->GetCurSel(), (TRect{1, 1, 3, 30}));
    TPanWnd::Free(p);
}

TEST(TablePanWin, SortMarkClicksCycleAndCtrlAddsAKey) {
    THost host;
    TTablePan* p = CreateTablePan(SmallResult(12), host.frame);
    ASSERT_NE(p, nullptr);
    PumpQueued();
    auto clickMark = [&](int col) {
        TPCell* h = CellNode(p, col, 0);
        const TRect m = h->SortMarkRect();
        Click(p, {(m.left + m.right) / 2, (m.top + m.bottom) / 2});
    };
    const std::vector<int> fetched = ColumnInts(p, 0);
    clickMark(1);
    std::vector<int> asc = fetched;
    std::sort(asc.begin(), asc.end());
    EXPECT_EQ(ColumnInts(p, 0), asc);
    EXPECT_EQ(p->tblCols[1].sort, 1);
    EXPECT_TRUE(p->tblSel->IsEmpty()); // the click sorts, it does not select
    clickMark(1);
    EXPECT_EQ(ColumnInts(p, 0), std::vector<int>(asc.rbegin(), asc.rend()));
    clickMark(1);
    EXPECT_EQ(ColumnInts(p, 0), fetched); // unsorted: the fetch order again
    // name ascending, then with Ctrl id descending as the second key.
    clickMark(2);
    {
        TModsGuard ctrl(gsCtrl);
        clickMark(1);
        clickMark(1);
    }
    ASSERT_EQ(p->sortCols.size(), 2u);
    EXPECT_EQ(p->sortCols[1], (TPoint{1, 2}));
    for (int r = 1; r < p->Table()->RowsCnt(); ++r) {
        const std::wstring a = p->Table()->GetCell(1, r - 1), b = p->Table()->GetCell(1, r);
        ASSERT_LE(a, b);
        if (a == b) {
            ASSERT_GT(std::stoi(p->Table()->GetCell(0, r - 1)), std::stoi(p->Table()->GetCell(0, r)));
        }
    }
    // The sort mark shows the direction: the descending picture's dark pixels.
    TPCell* h = CellNode(p, 1, 0);
    const TRect m = h->SortMarkRect();
    bool dark = false;
    for (int y = m.top; y < m.bottom && !dark; ++y)
        for (int x = m.left; x < m.right && !dark; ++x) dark = Near(Pixel(p, x, y), RGBColor(0x1E, 0x50, 0xA0), 20);
    EXPECT_TRUE(dark);
    TPanWnd::Free(p);
}

// A target that answers what the popup asks.
struct TFakeTarget : IGridTarget {
    std::wstring server = L"srv";
    int previews = 0;
    TGridPreviewArgs last;
    bool HasAssist() override { return true; }
    std::wstring ServerName() override { return server; }
    int DbType() override { return dbPostgre; }
    bool DbConnect() override { return true; }
    bool ChangeDb(const std::wstring&) override { return false; }
    void RestoreDb() override {}
    bool StartDataPreview(const TGridPreviewArgs& a) override {
        ++previews;
        last = a;
        return true;
    }
    bool CanRunCommand(std::uint16_t) override { return true; }
    void RunCommand(std::uint16_t, const std::wstring&) override {}
    std::wstring GridFontName() override { return {}; }
    int GridFontSize() override { return 0; }
    TColor MatchColor() override { return clRed; }
    std::wstring ExportFmt() override { return {}; }
    std::uintptr_t EditorWnd() override { return 0; }
    bool TableKeys(const std::wstring&, std::vector<TGridTableKey>& keys) override {
        keys.push_back({L'P', {{L"ID", false}}});
        return true;
    }
};
TFakeTarget* g_target = nullptr;

TEST(TablePanWin, RefreshFollowsTheServerAndRetrieveAllAFullPreview) {
    THost host;
    TFakeTarget target;
    g_target = &target;
    GridTargetResolver() = [](void*) -> IGridTarget* { return g_target; };
    auto t = SmallResult(10);
    t->srvName = L"SRV";
    t->stmText = L"select * from t";
    t->tblName = L"public.t";
    t->preview = 2;
    t->fetchCnt = 10;
    TTablePan* p = TPanWnd::Create<TTablePan>(host.frame, kTablePanCode, 0);
    p->site->SetBounds(0, 0, 600, 300);
    p->SetTarget(&target);
    p->SetTbl(std::move(t));
    p->Show(true);
    EXPECT_EQ(p->editLinkType, klPrimary); // the key column was found by name, ignoring case
    EXPECT_TRUE(p->CommandEnabled(gcRefresh));
    EXPECT_TRUE(p->CommandEnabled(gcRetrieveAll)); // exactly its block of rows came
    EXPECT_TRUE(p->CommandEnabled(gcSaveAsScript));
    p->RunCommand(gcRetrieveAll);
    EXPECT_EQ(target.previews, 1);
    EXPECT_EQ(target.last.preview, 0);
    EXPECT_EQ(target.last.tabCapt, L"t");
    EXPECT_EQ(target.last.refreshPan, p);
    Key(p, VK_F5);
    EXPECT_EQ(target.previews, 2);
    EXPECT_EQ(target.last.preview, 2); // Refresh of a preview keeps its mode
    target.server = L"other";
    EXPECT_FALSE(p->CommandEnabled(gcRefresh));
    Key(p, VK_F5);
    EXPECT_EQ(target.previews, 2);
    // The popup: items enabled by the rules, Sort only over a data cell.
    p->nPopup = CellNode(p, 2, 3);
    p->PopupOnShow();
    ASSERT_NE(p->popup, nullptr);
    EXPECT_FALSE(p->popup->FindItem(gcRefresh)->enabled);
    EXPECT_TRUE(p->popup->FindItem(gcSort)->enabled);
    EXPECT_FALSE(p->popup->FindItem(gcSortOriginal)->enabled);
    p->nPopup = CellNode(p, 0, 3);
    p->PopupOnShow();
    EXPECT_FALSE(p->popup->FindItem(gcSort)->enabled);
    TPanWnd::Free(p);
    GridTargetResolver() = nullptr;
    g_target = nullptr;
}

// A search object matching a plain text.
struct TFakeSearcher : IGridSearcher {
    std::wstring text = L"note";
    bool back = false, selRange = false, entire = false;
    const void* last = nullptr;
    int dialogResult = 1, dialogs = 0;
    const std::wstring& Text() override { return text; }
    bool SearchBack() override { return back; }
    bool SelRange() override { return selRange; }
    bool EntireTbl() override { return entire; }
    void SetScope(bool range) override { selRange = entire = range; }
    const void* LastTbl() override { return last; }
    void SetLastTbl(const void* p) override { last = p; }
    int ShowDlg() override {
        ++dialogs;
        return dialogResult;
    }
    bool Search(const std::wstring& cell, int& pos, int& len) override {
        const size_t at = cell.find(text);
        if (at == std::wstring::npos) return false;
        pos = int(at) + 1;
        len = int(text.size());
        return true;
    }
};

TEST(TablePanWin, SearchFindsAllOrContinuesAfterTheLastMatch) {
    THost host;
    TFakeSearcher s;
    TablePanSections().searcher = [&s]() -> IGridSearcher& { return s; };
    TTablePan* p = CreateTablePan(SmallResult(9), host.frame);
    ASSERT_NE(p, nullptr);
    PumpQueued();
    // Find all: every "note" cell of column 3 (rows 1, 2, 4, 5, 7, 8), the cursor stays.
    s.dialogResult = 12;
    p->RunCommand(gcSearch);
    ASSERT_EQ(p->fndRes.size(), 6u);
    EXPECT_EQ(p->fndRes[0], (TRect{3, 1, 1, 4}));
    EXPECT_EQ(p->fndRes[2], (TRect{3, 4, 1, 4}));
    EXPECT_TRUE(p->tblSel->IsEmpty());
    // A match is painted in the match colour.
    TPCell* c = CellNode(p, 3, 4);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(Near(Pixel(p, c->Right() - 3, c->top + 3), kGridMatchColor));
    // A single search selects the first match; F3 goes on after it.
    s.dialogResult = 1;
    p->SetSelection({1, 1, 1, 1});
    p->RunCommand(gcSearch);
    EXPECT_EQ(p->tblSel->GetCurSel(), (TRect{3, 1, 3, 1}));
    Key(p, VK_F3);
    EXPECT_EQ(p->tblSel->GetCurSel(), (TRect{3, 2, 3, 2}));
    Key(p, VK_F3);
    EXPECT_EQ(p->tblSel->GetCurSel(), (TRect{3, 4, 3, 4}));
    EXPECT_EQ(s.dialogs, 2); // F3 shows no dialog
    Key(p, VK_ESCAPE);
    EXPECT_TRUE(p->fndRes.empty());
    TPanWnd::Free(p);
    TablePanSections().searcher = nullptr;
}

TEST(TablePanWin, HintsNameTheColumnTheNullAndSelectAll) {
    THost host;
    TTablePan* p = CreateTablePan(SmallResult(9), host.frame);
    ASSERT_NE(p, nullptr);
    PumpQueued();
    auto hintAt = [&](int col, int row) {
        TPCell* c = CellNode(p, col, row);
        const TPoint pt = Centre(p, c);
        ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        return p->HintText();
    };
    EXPECT_EQ(hintAt(3, 0), L"text, nullable");
    EXPECT_EQ(hintAt(1, 0), L"int4, not null");
    EXPECT_EQ(hintAt(0, 0), L"Select All");
    EXPECT_EQ(hintAt(3, 3), L"NULL");
    EXPECT_EQ(hintAt(2, 3), L"");
    TPanWnd::Free(p);
}

TEST(TablePanWin, ThePopupShowsTheSharedImagesBesideItsItems) {
    THost host;
    TTablePan* p = CreateTablePan(SmallResult(9), host.frame);
    ASSERT_NE(p, nullptr);
    // Copy has its section (so it is enabled); Paste waits for edit mode.
    TTablePanSections& sections = TablePanSections();
    const auto copyBefore = sections.copyToClipboard;
    sections.copyToClipboard = [](TTablePan&) {};
    PumpQueued();
    p->PopupOnShow();
    ASSERT_TRUE(p->popup);
    HMENU h = BuildPanMenu(*p->popup);
    std::map<UINT, MENUITEMINFOW> items;
    for (int i = 0; i < ::GetMenuItemCount(h); ++i) {
        MENUITEMINFOW mi{};
        mi.cbSize = sizeof(mi);
        mi.fMask = MIIM_BITMAP | MIIM_ID | MIIM_DATA | MIIM_STATE;
        ASSERT_TRUE(::GetMenuItemInfoW(h, UINT(i), TRUE, &mi));
        items[mi.wID] = mi;
    }
    for (int cmd : {gcCopy, gcSearchAgain, gcPaste, gcSaveChanges})
        EXPECT_EQ(items[UINT(cmd)].hbmpItem, HBMMENU_CALLBACK) << cmd;
    EXPECT_EQ(items[gcSelectAll].hbmpItem, nullptr);
    EXPECT_EQ(items[gcRefresh].hbmpItem, nullptr);
    EXPECT_TRUE(p->CommandEnabled(gcCopy));
    EXPECT_FALSE(p->CommandEnabled(gcPaste));

    // What the menu's owner draws for an item: the list's picture on the item's ground, greyed
    // for a disabled one.
    const COLORREF ground = ::GetSysColor(COLOR_MENU);
    const auto drawn = [&](int cmd) {
        const MENUITEMINFOW& mi = items[UINT(cmd)];
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP cell = ::CreateCompatibleBitmap(screen, kToolPicSize, kToolPicSize);
        ::ReleaseDC(nullptr, screen);
        HGDIOBJ old = ::SelectObject(dc, cell);
        const RECT all{0, 0, kToolPicSize, kToolPicSize};
        HBRUSH b = ::CreateSolidBrush(ground);
        ::FillRect(dc, &all, b);
        ::DeleteObject(b);
        DRAWITEMSTRUCT dis{ODT_MENU, 0,  mi.wID, ODA_DRAWENTIRE, UINT(mi.fState & MFS_GRAYED ? ODS_GRAYED : 0),
                           nullptr,  dc, all,    mi.dwItemData};
        EXPECT_TRUE(MenuPictureMessage(WM_DRAWITEM, reinterpret_cast<LPARAM>(&dis)));
        std::vector<COLORREF> px;
        for (int y = 0; y < kToolPicSize; ++y)
            for (int x = 0; x < kToolPicSize; ++x) px.push_back(::GetPixel(dc, x, y));
        ::SelectObject(dc, old);
        ::DeleteObject(cell);
        ::DeleteDC(dc);
        return px;
    };
    const std::vector<COLORREF> copy = drawn(gcCopy);
    const TPixmap& want = *TablePanImage(0, true);
    int shown = 0;
    for (int y = 0; y < kToolPicSize; ++y)
        for (int x = 0; x < kToolPicSize; ++x) {
            const TColor c = want.Pixel(x, y);
            const COLORREF got = copy[size_t(y * kToolPicSize + x)];
            EXPECT_EQ(got, c == clWhite ? ground : COLORREF(c)) << x << "," << y;
            shown += c != clWhite;
        }
    EXPECT_GT(shown, 20);
    int greyed = 0;
    for (COLORREF c : drawn(gcPaste))
        if (c != ground) {
            EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << std::hex << c;
            ++greyed;
        }
    EXPECT_GT(greyed, 20) << "a disabled item shows the greyed picture";
    sections.copyToClipboard = copyBefore;
    ::DestroyMenu(h);
    TPanWnd::Free(p);
}

// The grids' pictures are one shared list: the enabled run, then the greyed one; the tool strip
// draws each button's picture from it (the Copy button's page outline, the greyed Paste).
TEST(TablePanWin, TheToolStripDrawsTheSharedListsPictures) {
    HIMAGELIST list = TablePanImages();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, SharedRes().ilTablePan.Handle()) << "one list a process";
    EXPECT_EQ(ImageList_GetImageCount(list), 2 * kTablePanImageCount);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, kToolPicSize);
    EXPECT_EQ(cy, kToolPicSize);
    EXPECT_EQ(TablePanCommandImage(gcPaste, false), kTablePanImageCount + 12);
    EXPECT_EQ(TablePanCommandImage(gcRefresh, true), -1) << "a command without a picture";

    THost host;
    TTablePan* p = CreateTablePan(SmallResult(9), host.frame);
    ASSERT_NE(p, nullptr);
    // As a result pane is made: the strip first, then the rows below it.
    p->CreateToolbar();
    p->SetTbl(SmallResult(9));
    PumpQueued();
    std::map<int, TPanNode*> button;
    for (int i = 0; i < p->toolbar->KidCount(); ++i)
        if (p->toolbar->Kid(i)->code == pnGridTool && p->toolbar->Kid(i)->Width > 8)
            button[static_cast<TPNBmpNode*>(p->toolbar->Kid(i))->menuId] = p->toolbar->Kid(i);
    ASSERT_TRUE(button.count(gcCopy) && button.count(gcSaveAs));
    ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(p->PanelWidth() / 2, p->PanelHeight() - 5));
    SaveWindowPng(L"grid_tool_strip.png", host.frame);
    struct Case {
        int cmd, x, y;
    };
    // Pixels of the pictures in the button's state: a page's outline and lines, a disk's body.
    const Case cases[] = {{gcCopy, 1, 1}, {gcCopy, 4, 6}, {gcSaveAs, 2, 10}, {gcSaveAs, 1, 1}};
    for (const Case& c : cases) {
        const bool enabled = p->CommandEnabled(c.cmd);
        SCOPED_TRACE(testing::Message() << c.cmd << (enabled ? " on" : " off") << " at " << c.x << "," << c.y);
        const int image = TablePanCommandImage(c.cmd, true);
        ASSERT_GE(image, 0);
        const TColor want = TablePanImage(image, enabled)->Pixel(c.x, c.y);
        ASSERT_NE(want, clWhite) << "a drawn pixel of the picture";
        TPanNode* b = button[c.cmd];
        const COLORREF got = Pixel(p, b->left + 2 + c.x, b->top + 2 + c.y);
        EXPECT_TRUE(Near(got, want, 2)) << std::hex << got << " want " << want;
    }
    // The picture's white is the mask: the strip's own colour shows through.
    TPanNode* copy = button[gcCopy];
    ASSERT_EQ(TablePanImage(0, true)->Pixel(2, 2), clWhite);
    EXPECT_TRUE(Near(Pixel(p, copy->left + 2 + 2, copy->top + 2 + 2), p->pnlColor, 2));
    TPanWnd::Free(p);
}

TEST(TablePanWin, TheStatisticsOfASelectedRangeStayThirtySeconds) {
    THost host;
    TTablePan* p = CreateTablePan(SmallResult(9), host.frame);
    ASSERT_NE(p, nullptr);
    PumpQueued();
    p->SetSelection({1, 2, 2, 4});
    auto stayAt = [&](int col, int row) {
        const TPoint pt = Centre(p, CellNode(p, col, row));
        ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        return p->HintStayMs();
    };
    EXPECT_EQ(stayAt(2, 3), 30000u);
    EXPECT_EQ(::SendMessageW(p->Window(), wmHintStay, 0, 0), 1) << "the pane keeps the hint while inside the range";
    EXPECT_EQ(stayAt(3, 3), 0u) << "a NULL cell outside the range hints for the default time";
    EXPECT_EQ(stayAt(1, 0), 0u);
    TPanWnd::Free(p);
}

// Rows of the same columns as SmallResult, numbered from..to, as a fetch hands them over.
std::vector<TRawData> MoreRows(int from, int to) {
    auto t = SmallResult(0);
    for (int i = from; i <= to; ++i) AddRowRaw(*t, {I(i), W(L"more"), N()});
    return std::move(t->raw);
}

TEST(TablePanWin, RowsThatArriveLaterGrowTheGridUntilTheFetchEnds) {
    THost host;
    TTablePan* p = CreateTablePan(SmallResult(5), host.frame);
    ASSERT_NE(p, nullptr);
    p->BeginStream();
    PumpQueued();
    const int nodes = p->RowNodes();
    ASSERT_GT(nodes, 8);
    EXPECT_EQ(CellNode(p, 1, 6), nullptr) << "row 6 is not there yet";
    EXPECT_FALSE(p->CommandEnabled(gcSortAsc));
    p->AppendRows(MoreRows(6, 20), false, L"");
    EXPECT_EQ(p->dataMax.y, 20);
    EXPECT_EQ(p->Table()->RowsCnt(), 20);
    ASSERT_NE(CellNode(p, 1, 6), nullptr) << "the row nodes that were empty show the new rows";
    EXPECT_EQ(p->Table()->GetCell(0, 5), L"6");
    EXPECT_TRUE(p->Fetching());
    // Far past the screen only the scroll range grows; the rows shown stay bound, and the
    // row-number column widens for four digits.
    const int numbersWidth = p->tblCols[0].width;
    p->AppendRows(MoreRows(21, 5000), false, L"");
    EXPECT_GT(p->tblCols[0].width, numbersWidth);
    EXPECT_EQ(p->GetScrollMax(stScrollV), 5000 - nodes + 3);
    EXPECT_EQ(p->RowNode(1)->RowNo(), 1);
    {
        TModsGuard ctrl(gsCtrl);
        Key(p, VK_END);
    }
    EXPECT_EQ(p->tblSel->GetCurSel().top, 5000) << "Ctrl+End reaches the last row that came";
    p->AppendRows({}, true, L"");
    EXPECT_FALSE(p->Fetching());
    p->nPopup = CellNode(p, 1, 5000);
    EXPECT_TRUE(p->CommandEnabled(gcSortAsc)) << "the whole result sorts once it is in";
    TPanWnd::Free(p);
}

TEST(TablePanWin, AHiddenPaneKeepsItsResultForWhenItShowsAgain) {
    // A result tab behind another is hidden; its rows must still be there when it comes back.
    THost host;
    TTablePan* p = CreateTablePan(SmallResult(9), host.frame);
    ASSERT_NE(p, nullptr);
    PumpQueued();
    ::ShowWindow(p->Window(), SW_HIDE);
    PumpQueued();
    ::ShowWindow(p->Window(), SW_SHOW);
    PumpQueued();
    ASSERT_NE(p->Table(), nullptr);
    EXPECT_EQ(p->Table()->RowsCnt(), 9);
    EXPECT_NE(CellNode(p, 2, 1), nullptr);
    TPanWnd::Free(p);
}

TEST(TablePanWin, SplitterDoubleClickFitsTheColumnUncapped) {
    THost host;
    auto t = std::make_unique<TTableData>(nullptr);
    AddCol(*t, L"id", rsINT32, L"int4", false);
    AddCol(*t, L"name", rsWCHAR, L"text", false);
    AddCol(*t, L"note", rsWCHAR, L"text", true);
    AddCol(*t, L"long", rsWCHAR, L"text", true);
    for (int i = 1; i <= 3; ++i) AddRowRaw(*t, {I(i), W(L"n"), N(), W(i == 2 ? std::wstring(300, L'W') : L"x")});
    TTablePan* p = CreateTablePan(std::move(t), host.frame);
    ASSERT_NE(p, nullptr);
    PumpQueued();
    EXPECT_EQ(p->tblCols[4].width, kGridAutoFitCap); // automatic fitting stops at 200
    TPanNode* sp = CellNode(p, 4, 0)->parent->Kid(9);
    TMouseData md;
    sp->MouseDblClick(md);
    EXPECT_GT(p->tblCols[4].width, 1000); // 256 W and "..."
    EXPECT_EQ(CellNode(p, 4, 2)->Width, p->tblCols[4].width);
    TPanWnd::Free(p);
}

} // namespace
} // namespace qv
