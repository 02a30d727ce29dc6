// The completion popup over a host editor: it opens at the caret, shows and scrolls its rows
// (seen through PrintWindow), takes the routed keys, and writes and removes text in the editor.
// The engine runs inside its host, so the editor here is an EDIT of this process, in a window
// shaped like the test host's; the picture over the real test host program is tools/assist_render.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "assist/cache/AssistCache.h"
#include "assist/list/win/AssistPanWin.h"
#include "edit/win/StandardEC.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/AssistPref.h"
#include "ui/win/PanWnd.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

// A host window with a multi-line EDIT, as the test host program has (control id 101).
struct THost {
    HWND main = nullptr, edit = nullptr;
    THost() {
        main = ::CreateWindowExW(0, L"STATIC", L"Quorvane Test Host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                                 640, 480, nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL,
                                 0, 0, 600, 150, main, reinterpret_cast<HMENU>(INT_PTR(101)), nullptr, nullptr);
        ::ShowWindow(main, SW_SHOWNOACTIVATE);
        PumpQueued();
    }
    ~THost() { ::DestroyWindow(main); }
    std::wstring Text() const {
        wchar_t buf[512] = {};
        ::SendMessageW(edit, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf));
        return buf;
    }
};

struct TShot {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    explicit TShot(HWND wnd) {
        RECT r{};
        ::GetWindowRect(wnd, &r);
        HDC screen = ::GetDC(nullptr);
        dc = ::CreateCompatibleDC(screen);
        bmp = ::CreateCompatibleBitmap(screen, r.right - r.left, r.bottom - r.top);
        ::ReleaseDC(nullptr, screen);
        old = ::SelectObject(dc, bmp);
        ::PrintWindow(wnd, dc, 0);
    }
    ~TShot() {
        ::SelectObject(dc, old);
        ::DeleteObject(bmp);
        ::DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return ::GetPixel(dc, x, y); }
};

// A catalogue of tables t0000.. and, for the first, columns id and name.
struct TCatalogue {
    TAssistCache cache;
    TAssistPref pref{nullptr};
    TCacheObject schema{}, emp{};
    explicit TCatalogue(int tables) {
        cache.Init();
        pref.dbType = dbPostgre;
        pref.historyCtx = 0;
        int r = cache.AllocRaw(tables, false);
        for (int i = 0; i < tables; ++i) {
            wchar_t name[16];
            swprintf(name, 16, L"t%04d", i);
            cache.raw[size_t(r)][size_t(i)].SetName(name);
            cache.raw[size_t(r)][size_t(i)].SetTyp("TA");
        }
        int arr = cache.FillObj(r);
        cache.OrderObj(arr);
        schema.subId = uint16_t(arr);
        int cr = cache.AllocRaw(2, false);
        cache.raw[size_t(cr)][0].SetColName(L"id");
        cache.raw[size_t(cr)][1].SetColName(L"name");
        emp.subId = uint16_t(cache.FillObj(cr));
    }
    void Bind(TAssistPan* pan, TContextType ctx) {
        pan->model.cache = &cache;
        pan->model.aPref = &pref;
        pan->text.pref = &pref;
        pan->model.aData = TAssistData();
        pan->model.aData.dbType = dbPostgre;
        pan->model.aData.ctxType = ctx;
        if (ctx == ctxFrom) {
            pan->model.aData.pobj[2] = &schema;
            pan->model.aData.qType = qtObjects;
        } else {
            pan->model.aData.pobj[3] = &emp;
            pan->model.aData.qType = qtColumns;
            pan->model.aData.isDot = true;
        }
    }
};

constexpr std::uint16_t kDown = 0x28, kRight = 0x27;

} // namespace

TEST(AssistPanWin, OpensAtTheHostCaretShowsScrollsAndInserts) {
    THost host;
    ASSERT_NE(host.edit, nullptr);
    TStandardEC ec(reinterpret_cast<TWndHandle>(host.edit), nullptr, false);
    ec.SetText(L"SELECT * FROM ");
    TEditPos end{14, 0, 14, 0};
    ec.SetCurSel(&end);
    TCatalogue cat(40);
    TAssistPan* pan = CreateAssistPanWnd(host.edit);
    ASSERT_NE(pan, nullptr);
    HWND pw = PanWindow(pan);
    pan->ec = &ec;
    cat.Bind(pan, ctxFrom);
    ASSERT_TRUE(ShowAssistPanAtCaret(pan, host.edit));
    PumpUntil([&] { return ::IsWindowVisible(pw) != FALSE; });
    ASSERT_TRUE(::IsWindowVisible(pw));
    // Below the caret, inside the host.
    RECT pr{}, er{};
    ::GetWindowRect(pw, &pr);
    ::GetWindowRect(host.edit, &er);
    EXPECT_GT(pr.top, er.top);
    EXPECT_GT(pr.left, er.left);

    const int rowH = pan->RowHeight();
    const COLORREF selected = COLORREF(pan->hiliColor - 0x121212);
    pan->OnKeyDown(kDown, false, false);
    PumpUntil([&] {
        TShot s(pw);
        return s.At(4, rowH / 2) == selected && s.At(4, rowH + rowH / 2) != selected;
    });
    {
        TShot s(pw);
        EXPECT_EQ(s.At(4, rowH / 2), selected); // row 0 selected
        EXPECT_NE(s.At(4, rowH + rowH / 2), selected);
    }
    pan->OnKeyDown(kDown, false, false);
    PumpUntil([&] {
        TShot s(pw);
        return s.At(4, rowH / 2) != selected && s.At(4, rowH + rowH / 2) == selected;
    });
    {
        TShot s(pw);
        EXPECT_NE(s.At(4, rowH / 2), selected);
        EXPECT_EQ(s.At(4, rowH + rowH / 2), selected); // the selection moved down a row
    }
    // The wheel scrolls three rows: the selected row 1 leaves the view.
    pan->OnWheel(-120);
    PumpUntil([&] {
        TShot s(pw);
        for (int r = 0; r < pan->VisibleRows(); ++r)
            if (s.At(4, r * rowH + rowH / 2) == selected) return false;
        return true;
    });
    EXPECT_EQ(pan->Data, 3);
    {
        TShot s(pw);
        for (int r = 0; r < pan->VisibleRows(); ++r) EXPECT_NE(s.At(4, r * rowH + rowH / 2), selected) << r;
    }
    // Enter writes the choice into the host's editor and closes the list.
    EXPECT_TRUE(pan->OnChar(L'\r', false, false));
    PumpUntil([&] { return host.Text() == L"SELECT * FROM t0001 AS t" && !::IsWindowVisible(pw); });
    EXPECT_EQ(host.Text(), L"SELECT * FROM t0001 AS t");
    EXPECT_FALSE(::IsWindowVisible(pw));
    TPanWnd::Free(pan);
}

TEST(AssistPanWin, CheckBoxesWriteAndRemoveTextAndEscCloses) {
    THost host;
    ASSERT_NE(host.edit, nullptr);
    TStandardEC ec(reinterpret_cast<TWndHandle>(host.edit), nullptr, false);
    ec.SetText(L"SELECT ");
    TEditPos end{7, 0, 7, 0};
    ec.SetCurSel(&end);
    TCatalogue cat(3);
    TAssistPan* pan = CreateAssistPanWnd(host.edit);
    ASSERT_NE(pan, nullptr);
    pan->ec = &ec;
    cat.Bind(pan, ctxSelect);
    pan->checkRequest = [](TAPMap*) { return TCheckRequest{L"emp", L"public", L"", 0, -1}; };
    ASSERT_TRUE(ShowAssistPanAtCaret(pan, host.edit));
    PumpUntil([&] { return ::IsWindowVisible(PanWindow(pan)) != FALSE; });
    pan->OnKeyDown(kRight, false, false);
    EXPECT_EQ(host.Text(), L"SELECT e.id FROM emp AS e");
    pan->OnKeyDown(kDown, false, false);
    pan->OnKeyDown(kRight, false, false);
    EXPECT_EQ(host.Text(), L"SELECT e.id, e.name FROM emp AS e");
    pan->OnKeyDown(kRight, false, false);
    EXPECT_EQ(host.Text(), L"SELECT e.id FROM emp AS e");
    EXPECT_TRUE(::IsWindowVisible(PanWindow(pan)));
    EXPECT_TRUE(pan->OnChar(27, false, false));
    PumpUntil([&] { return !::IsWindowVisible(PanWindow(pan)); });
    EXPECT_FALSE(::IsWindowVisible(PanWindow(pan)));
    TPanWnd::Free(pan);
}

TEST(AssistPanWin, GoesAboveTheCaretWhereItDoesNotFitBelow) {
    THost host;
    ASSERT_NE(host.edit, nullptr);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(host.main, MONITOR_DEFAULTTONEAREST), &mi));
    // The host at the bottom of the screen: its editor's first line is 80 pixels above the edge.
    ::SetWindowPos(host.main, nullptr, 20, mi.rcWork.bottom - 110, 640, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    PumpQueued();
    TStandardEC ec(reinterpret_cast<TWndHandle>(host.edit), nullptr, false);
    ec.SetText(L"SELECT * FROM ");
    TEditPos end{14, 0, 14, 0};
    ec.SetCurSel(&end);
    TCatalogue cat(40);
    TAssistPan* pan = CreateAssistPanWnd(host.edit);
    pan->ec = &ec;
    cat.Bind(pan, ctxFrom);
    ASSERT_TRUE(ShowAssistPanAtCaret(pan, host.edit));
    PumpUntil([&] { return ::IsWindowVisible(PanWindow(pan)) != FALSE; });
    RECT pr{};
    ::GetWindowRect(PanWindow(pan), &pr);
    EXPECT_LE(pr.bottom, mi.rcWork.bottom);
    POINT caret = AssistPanCaretPoint(pan, host.edit);
    EXPECT_LT(pr.bottom, caret.y - 18 + 1); // wholly above the caret's line
    TPanWnd::Free(pan);
}

// A columns list draws each column's key or index at the bottom right of its image cell and a
// light splitter after each text column (written to assist_pan_keys.png to look at).
TEST(AssistPanWin, ColumnRowsShowTheirKeysAndColumnSplitters) {
    THost host;
    ASSERT_NE(host.edit, nullptr);
    TStandardEC ec(reinterpret_cast<TWndHandle>(host.edit), nullptr, false);
    ec.SetText(L"SELECT * FROM emp WHERE ");
    TEditPos end{24, 0, 24, 0};
    ec.SetCurSel(&end);
    TCatalogue cat(1);
    struct Col {
        const wchar_t* name;
        char key, index;
    };
    const Col cols[] = {
        {L"id", 'P', ' '}, {L"dept_id", 'F', 'I'}, {L"code", 'U', ' '}, {L"name", ' ', 'I'}, {L"note", ' ', ' '}};
    int cr = cat.cache.AllocRaw(5, false);
    for (int i = 0; i < 5; ++i) {
        TCacheRaw& r = cat.cache.raw[size_t(cr)][size_t(i)];
        r.SetColName(cols[i].name);
        r.SetColType(L"integer");
        r.col_isnull = 'N';
        r.col_key = cols[i].key;
        r.col_index = cols[i].index;
    }
    cat.emp.subId = uint16_t(cat.cache.FillObj(cr));
    TAssistPan* pan = CreateAssistPanWnd(host.edit);
    ASSERT_NE(pan, nullptr);
    HWND pw = PanWindow(pan);
    pan->ec = &ec;
    cat.Bind(pan, ctxWhere);
    ASSERT_TRUE(ShowAssistPanAtCaret(pan, host.edit));
    PumpUntil([&] { return ::IsWindowVisible(pw) != FALSE; });
    PumpQueued();
    EXPECT_TRUE(PrintWindowPng(L"assist_pan_keys.png", pw));
    TShot shot(pw);
    const int rowH = pan->RowHeight();
    // The picture's colour in the lower right part of the image cell of each row.
    auto hasColour = [&](int row, COLORREF c) {
        TAPRow* n = pan->RowNode(row);
        const auto& w = n->map->rect->cols;
        const int right = n->left + n->map->rect->distH + w[0] + w[1];
        for (int y = row * rowH + rowH / 2; y < (row + 1) * rowH; ++y)
            for (int x = right - 12; x < right; ++x)
                if (shot.At(x, y) == c) return true;
        return false;
    };
    const COLORREF primary = RGB(0xC8, 0x96, 0x00), unique = RGB(0x3A, 0x6E, 0xC0), foreign = RGB(0x80, 0x80, 0x80),
                   index = RGB(0x2E, 0x7D, 0x32);
    const COLORREF all[4] = {primary, unique, foreign, index};
    int seen = 0;
    for (int row = 0; row < 5; ++row) {
        PCacheObject o = pan->RowNode(row)->obj;
        ASSERT_NE(o, nullptr);
        const std::wstring n = o->raw->Name();
        SCOPED_TRACE(EncodeUtf8(n));
        ++seen;
        // The key wins over the index; a column with neither has no picture.
        const COLORREF want = n == L"id"        ? primary
                              : n == L"dept_id" ? foreign
                              : n == L"code"    ? unique
                              : n == L"name"    ? index
                                                : COLORREF(CLR_INVALID);
        for (COLORREF c : all) EXPECT_EQ(hasColour(row, c), c == want);
    }
    EXPECT_EQ(seen, 5);
    // The splitter after the name column: a light line the height of the row.
    TAPRow* first = pan->RowNode(0);
    ASSERT_GE(first->KidCount(), 2);
    const int sx = first->Kid(0)->left + 1;
    for (int y : {1, rowH / 2, rowH - 2}) EXPECT_EQ(shot.At(sx, y), RGB(0xEE, 0xEE, 0xEE)) << y;
    EXPECT_NE(shot.At(sx + 3, rowH / 2), RGB(0xEE, 0xEE, 0xEE));
    TPanWnd::Free(pan);
}

} // namespace qv
