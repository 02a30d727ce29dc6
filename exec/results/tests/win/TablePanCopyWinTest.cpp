// The grid's copy section under Wine: Copy puts exactly the selection on the clipboard with
// the marker "Quorvane table values", Save As and the custom commands' data files write what
// their names ask for (a workbook through the spreadsheet program), the statistics hint
// follows the selection, and Search... runs the real dialog and search object over the grid.
#include "exec/results/tests/win/SheetStandInReg.h"
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>

#include "db/TableData.h"
#include "exec/results/TableSearch.h"
#include "exec/results/tests/TableFixture.h"
#include "exec/results/win/SearchInTable.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TablePanCopy.h"
#include "exec/results/win/TablePanNodes.h"
#include "foundation/tests/SeamsGuard.h"
#include "foundation/win/AutoDispatch.h"
#include "foundation/tests/TestFiles.h"
#include "tools/pngshot/PngShot.h"
#include "ui/vcl/win/StdCtrls.h"
#include "ui/win/PanHint.h"
#include "ui/win/PanWnd.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return ::DefWindowProcW(w, m, wp, lp); }

struct THost {
    HWND frame = nullptr;
    THost() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvCopyTestHost";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        ::RegisterClassW(&wc);
        frame = ::CreateWindowExW(0, wc.lpszClassName, L"grid", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 10, 10, 640, 360,
                                  nullptr, nullptr, wc.hInstance, nullptr);
        ::ShowWindow(frame, SW_SHOW);
        PumpUntil([this] { return ::IsWindowVisible(frame) != 0; });
    }
    ~THost() {
        ::DestroyWindow(frame);
        PumpQueued();
    }
};

// id | name | note: four rows, one NULL, one name beyond Latin-1.
std::unique_ptr<TTableData> Result() {
    return MakeTextTable({L"id", L"name", L"note"}, {{L"1", L"Ann", L"first"},
                                                     {L"2", L"B\u00f6rje \u20ac", std::nullopt},
                                                     {L"3", L"Cy", L"note"},
                                                     {L"4", L"Dee", L"note"}});
}

std::wstring ClipboardText() {
    std::wstring s;
    if (!::OpenClipboard(nullptr)) return L"(clipboard closed)";
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT))
        if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
            s = p;
            ::GlobalUnlock(h);
        }
    ::CloseClipboard();
    return s;
}

std::wstring gBoxText;
int RecordBox(const std::wstring& text, const std::wstring&, unsigned) {
    gBoxText = text;
    return IDOK;
}

struct TPane {
    THost host;
    TTablePan* p = nullptr;
    explicit TPane(std::unique_ptr<TTableData> t) {
        InstallTablePanCopy();
        p = CreateTablePan(std::move(t), host.frame);
        PumpQueued();
    }
    ~TPane() {
        if (p) TPanWnd::Free(p);
    }
};

} // namespace

TEST(TablePanCopyWin, CopyPutsTheSelectionAndItsMarkerOnTheClipboard) {
    TPane pane(Result());
    ASSERT_NE(pane.p, nullptr);
    struct Case {
        const char* what;
        TRect sel;
        const wchar_t* text;
        int marker;
    };
    const Case cases[] = {
        {"one cell", {2, 2, 2, 2}, L"B\u00f6rje \u20ac", 0},
        {"a whole column", {2, 1, 2, 4}, L"name\r\nAnn\r\nB\u00f6rje \u20ac\r\nCy\r\nDee", 1},
        {"a block", {2, 2, 3, 3}, L"B\u00f6rje \u20ac\t\r\nCy\tnote", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pane.p->tblSel->SetSel(c.sel);
        pane.p->RunCommand(gcCopy);
        EXPECT_EQ(ClipboardText(), c.text);
        EXPECT_EQ(TableValuesMarkerOnClipboard(), c.marker);
    }
    // Text no 8-bit code page holds (Cyrillic beside a Western page, an emoji beside any) reaches
    // the clipboard whole: the copy is Unicode, never the prefix's ANSI page.
    {
        TPane wide(MakeTextTable({L"name"}, {{L"\u0416\u0430\u043d\u043d\u0430 \U0001F600"}}));
        ASSERT_NE(wide.p, nullptr);
        wide.p->tblSel->SetSel({1, 1, 1, 1});
        wide.p->RunCommand(gcCopy);
        EXPECT_EQ(ClipboardText(), L"\u0416\u0430\u043d\u043d\u0430 \U0001F600");
    }
    // Ctrl+C copies too: the whole result selected through the corner cell.
    pane.p->tblSel->SetSel({1, 1, 3, 4});
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(pane.p->Window(), WM_KEYDOWN, 'C', 0);
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    EXPECT_EQ(ClipboardText().substr(0, 25), L"id\tname\tnote\r\n1\tAnn\tfirst");
    EXPECT_EQ(TableValuesMarkerOnClipboard(), 1);
}

TEST(TablePanCopyWin, SaveAsWritesByExtension) {
    TSeamsGuard seams;
    SysSeams().msgBox = RecordBox;
    AutoObjectFactory() = CreateDispatchObject; // as the process entry installs it
    EnsureSheetStandInRegistered();
    TPane pane(Result());
    const fs::path dir = fs::temp_directory_path() / "qv-copy-win";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::wstring asked, filter;
    fs::path answer = dir / L"out.tbl";
    SetSaveFileChooser([&](const std::wstring& f, const std::wstring& ext, const std::wstring& proposal) {
        filter = f;
        asked = proposal + L"." + ext;
        return answer.wstring();
    });
    pane.p->RunCommand(gcSaveAs);
    EXPECT_EQ(asked, L"data.csv");
    EXPECT_NE(filter.find(L"JSON Files(*.json)|*.json"), std::wstring::npos);
    const std::string tbl = ReadFileBytes(answer);
    // UTF-8 (with its mark) unless the settings chose a code page; column-formatted, beautified.
    EXPECT_EQ(tbl.substr(0, 31), "\xEF\xBB\xBFid name    note \r\n-- -------");
    answer = dir / L"out.json";
    pane.p->RunCommand(gcSaveAs);
    EXPECT_EQ(ReadFileBytes(answer).substr(0, 13), "\xEF\xBB\xBF{\"data\":[\r");
    // A workbook goes through the spreadsheet program (the stand-in the test command registers),
    // which writes the xlsx kind under that extension; Open in Excel saves nothing.
    gBoxText.clear();
    answer = dir / L"out.XLS";
    EXPECT_EQ(pane.p->SaveToFile(0, L"data"), (dir / L"out.XLSx").wstring());
    EXPECT_TRUE(fs::exists(dir / L"out.XLSx"));
    EXPECT_EQ(gBoxText, L"");
    pane.p->RunCommand(gcOpenExcel);
    EXPECT_EQ(gBoxText, L"");
    // A folder that does not exist: an error box, nothing returned.
    gBoxText.clear();
    answer = dir / L"missing" / L"x.csv";
    EXPECT_EQ(pane.p->SaveToFile(0, L"data"), L"");
    EXPECT_NE(gBoxText.find(L"could not be saved"), std::wstring::npos);
    // No name chosen: nothing.
    answer.clear();
    EXPECT_EQ(pane.p->SaveToFile(0, L"data"), L"");
    SetSaveFileChooser(nullptr);
    // The custom commands' data files.
    EXPECT_TRUE(pane.p->SaveData((dir / L"d.txt").wstring(), 1));
    EXPECT_EQ(ReadFileBytes(dir / L"d.txt").substr(0, 17), "\xEF\xBB\xBFid\tname\tnote\r\n");
    EXPECT_FALSE(pane.p->SaveData((dir / L"d.bin").wstring(), 9));
    EXPECT_FALSE(fs::exists(dir / L"d.bin"));
    fs::remove_all(dir);
}

TEST(TablePanCopyWin, TheStatisticsHintFollowsASelectedRange) {
    TPane pane(MakeTextTable({L"n"}, {{L"1"}, {L"2"}, {L"2"}, {std::nullopt}, {L"5"}}));
    TTablePan* p = pane.p;
    ::SetWindowPos(pane.host.frame, HWND_TOP, 10, 10, 640, 360, SWP_SHOWWINDOW);
    p->tblSel->SetSel({1, 1, 1, 5});
    p->Repaint();
    TPCell* c = nullptr;
    for (int i = 0; i < p->RowNodes() && !c; ++i)
        if (p->RowNode(i)->RowNo() == 2) c = p->RowNode(i)->Cell(1);
    ASSERT_NE(c, nullptr);
    const POINT inCell{c->left + c->Width / 2, c->top + c->Height / 2};
    POINT screen = inCell;
    ::ClientToScreen(p->Window(), &screen);
    MovePointerTo(screen);
    ::SendMessageW(p->Window(), WM_MOUSEMOVE, 0, MAKELPARAM(inCell.x, inCell.y));
    p->SelectionChanged();
    TPanHint& h = TPanHint::Shared();
    ASSERT_TRUE(h.IsShown());
    EXPECT_EQ(h.txt.substr(0, 16), L"5 rows, 1 column");
    EXPECT_NE(h.txt.find(L"Sum:       10.00"), std::wstring::npos) << std::string(h.txt.begin(), h.txt.end());
    const fs::path png = fs::temp_directory_path() / "qv-stats-hint.png";
    RECT wr{};
    ::GetWindowRect(pane.host.frame, &wr);
    RECT hr{};
    ::GetWindowRect(h.wnd, &hr);
    RECT both{std::min(wr.left, hr.left), std::min(wr.top, hr.top), std::max(wr.right, hr.right),
              std::max(wr.bottom, hr.bottom)};
    EXPECT_TRUE(SaveScreenPng(png.wstring(), both));
    // The hint's own pixels are its colour above the first line of text.
    EXPECT_GT(hr.right - hr.left, 60);
    const COLORREF bg = ScreenPixel(h.wnd, (hr.right - hr.left) / 2, 4);
    EXPECT_LE(std::abs(int(GetRValue(bg)) - int(h.color & 0xFF)) +
                  std::abs(int(GetGValue(bg)) - int((h.color >> 8) & 0xFF)) +
                  std::abs(int(GetBValue(bg)) - int((h.color >> 16) & 0xFF)),
              12);
    // One cell selected: no range, no hint.
    p->tblSel->SetSel({1, 2, 1, 2});
    p->SelectionChanged();
    EXPECT_FALSE(h.IsShown());
}

TEST(TablePanCopyWin, SearchRunsTheDialogAndTheSearchObjectOverTheGrid) {
    TPane pane(Result());
    TTablePan* p = pane.p;
    TTableSearch& s = TableSearch();
    s = TTableSearch();
    // The dialog as the user fills it: the text, then "Search All".
    static bool seen = false;
    seen = false;
    ::SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) CALLBACK {
        HWND w = ::FindWindowW(nullptr, L"Search in Table");
        auto* f = w ? dynamic_cast<TfmSearchInTable*>(TWinControl::FindControl(w)) : nullptr;
        if (!f || !::IsWindowVisible(w)) return;
        ::KillTimer(nullptr, id);
        seen = true;
        ::SetWindowTextW(f->TextBox(), L"NOTE"); // typed into the memo over the combo
        f->cbTextChange();
        f->btnAll->Click();
    });
    p->RunCommand(gcSearch);
    ASSERT_TRUE(seen);
    ASSERT_EQ(p->fndRes.size(), 2u);
    EXPECT_EQ(p->fndRes[0], (TRect{3, 3, 1, 4}));
    EXPECT_EQ(s.hist, (std::vector<std::wstring>{L"NOTE"}));
    EXPECT_EQ(s.lastTbl, p);
    // A repeated search needs no dialog and moves on from the last match.
    s.caseSense = true;
    s.text = L"note";
    p->SetSelection({1, 1, 1, 1});
    p->RunCommand(gcSearchAgain);
    EXPECT_EQ(p->tblSel->GetCurSel(), (TRect{3, 3, 3, 3}));
    p->RunCommand(gcSearchAgain);
    EXPECT_EQ(p->tblSel->GetCurSel(), (TRect{3, 4, 3, 4}));
}

} // namespace qv
