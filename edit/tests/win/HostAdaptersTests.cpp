// The adapters of particular host controls against the stand-ins in tools/hoststandins, which
// answer the messages and keep the memory layout those controls have.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "HostStandIns.h"
#include "edit/win/AccessEC.h"
#include "edit/win/DimensionEC.h"
#include "edit/win/EditChoiceWin.h"
#include "edit/win/WeditEC.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

struct TWnd {
    HWND h = nullptr;
    TWnd(const wchar_t* cls, DWORD style, HWND parent = nullptr, int w = 400, int hgt = 200) {
        EXPECT_TRUE(RegisterHostStandIns());
        h = ::CreateWindowExW(0, cls, L"", style | (parent ? WS_CHILD : 0), 0, 0, w, hgt, parent, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
        EXPECT_TRUE(h) << "cannot create " << std::string(cls, cls + wcslen(cls));
    }
    ~TWnd() {
        if (h) ::DestroyWindow(h);
    }
    TWndHandle wnd() const { return reinterpret_cast<TWndHandle>(h); }
    void Show() const {
        ::ShowWindow(h, SW_SHOW);
        ::SetForegroundWindow(h);
        ::UpdateWindow(h);
        PumpQueued();
    }
};

template <class T>
std::unique_ptr<T> AdapterOf(const TWnd& w, TEditCode want) {
    const TEditCode code = GetEditCode(w.wnd());
    EXPECT_EQ(code, want);
    TEditCtrl* ec = CreateEditCtrl(code, w.wnd(), nullptr, false);
    auto* typed = dynamic_cast<T*>(ec);
    EXPECT_TRUE(typed) << "adapter class for code " << int(code);
    if (!typed) delete ec;
    return std::unique_ptr<T>(typed);
}

std::wstring Cached(TEditCtrl& ec) { return std::wstring(ec.line.txt.data() + 2, size_t(ec.line.len)); }

int FixedWidth(HWND w, const wchar_t* s) {
    HDC dc = ::GetDC(w);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(ANSI_FIXED_FONT));
    SIZE sz{};
    ::GetTextExtentPoint32W(dc, s, int(wcslen(s)), &sz);
    ::SelectObject(dc, old);
    ::ReleaseDC(w, dc);
    return int(sz.cx);
}

} // namespace

TEST(WeditEC, GeometryFromTheControlsMemory) {
    TWnd w(L"wedit", WS_OVERLAPPEDWINDOW | ES_MULTILINE | WS_HSCROLL);
    auto ec = AdapterOf<TWeditEC>(w, ecWedit);
    ASSERT_TRUE(ec);
    EXPECT_EQ(ec->pbVsn, 11); // the test program has no version resource
    ec->SetText(L"select abc\r\n\tx from t");
    EXPECT_EQ(ec->GutterWidth(), 40);
    const int lh = ec->GetLineHeight(), l1 = ec->GetLinePos(1);
    // Characters by the font; a tab to the next stop of tab size * character width (4 * 7).
    EXPECT_EQ(ec->GetCoord(0, 3), (TPoint{40 + FixedWidth(w.h, L"sel"), 0}));
    EXPECT_EQ(ec->GetCoord(1, l1 + 1), (TPoint{40 + 28, lh}));
    EXPECT_EQ(ec->GetCoordPos(40 + FixedWidth(w.h, L"sel") + 1, lh / 2), (TPoint{3, 0}));
    EXPECT_EQ(ec->GetCoordPos(40 + 28 + 1, lh + 2), (TPoint{l1 + 1, 1}));
    EXPECT_EQ(ec->GetCoordPos(10, lh + 2), (TPoint{l1, 1})); // in the gutter: the line's start
    EXPECT_EQ(ec->GetCoordPos(-1, 0), (TPoint{-1, -1}));
    EXPECT_EQ(ec->GetCoordPos(5000, 0), (TPoint{-1, -1}));

    // The horizontal scroll position counts in the control's own unit (10 pixels).
    ::SetScrollRange(w.h, SB_HORZ, 0, 100, FALSE);
    ::SetScrollPos(w.h, SB_HORZ, 3, FALSE);
    EXPECT_EQ(ec->CalcHScroll(), 30);
    EXPECT_EQ(ec->GetCoord(0, 3).x, 40 + FixedWidth(w.h, L"sel") - 30);

    // A view block that does not point back: the defaults.
    TWeditLayout bad;
    bad.linksBack = false;
    SetWeditLayout(w.h, bad);
    ec->gutterLeft = 0;
    EXPECT_EQ(ec->GutterWidth(), 24);
    EXPECT_EQ(ec->CalcHScroll(), 25 * 3);
}

TEST(UltraEC, GutterFromPixelsScrollFromTheSiblingBar) {
    TWnd parent(L"STATIC", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr, 500, 300);
    TWnd vbar(L"ScrollBar", WS_VISIBLE | SBS_VERT, parent.h, 16, 100);
    TWnd hbar(L"ScrollBar", WS_VISIBLE | SBS_HORZ, parent.h, 100, 16);
    TWnd ed(L"EditControl", WS_VISIBLE | ES_MULTILINE, parent.h, 400, 200);
    ::SetScrollRange(vbar.h, SB_CTL, 0, 50, FALSE);
    ::SetScrollPos(vbar.h, SB_CTL, 5, FALSE);
    ::SetScrollRange(hbar.h, SB_CTL, 0, 50, FALSE);
    ::SetScrollPos(hbar.h, SB_CTL, 7, FALSE);
    ::SetWindowPos(vbar.h, nullptr, 420, 0, 16, 100, SWP_NOZORDER);
    ::SetWindowPos(hbar.h, nullptr, 0, 220, 100, 16, SWP_NOZORDER);
    parent.Show();
    auto ec = AdapterOf<TUltraEC>(ed, ecUltraEdit);
    ASSERT_TRUE(ec);
    EXPECT_EQ(ec->GutterWidth(), kUltraGutterLine + 4);
    EXPECT_EQ(ec->gutterTop, kUltraTopRule + 1);
    EXPECT_EQ(ec->CalcHScroll(), 7); // the horizontal bar, not the vertical one
    const int h = ec->GetLineHeight();
    ec->code = ecUltraEdit21; // version 21 and later draw lines one pixel higher
    EXPECT_EQ(ec->GetLineHeight(), h + 1);
}

TEST(AccessEC, LinesFromTheTextCoordinatesByCaretAndClick) {
    TWnd w(L"OKttbx", WS_OVERLAPPEDWINDOW | ES_MULTILINE | WS_VSCROLL, nullptr, 400, 60);
    auto ec = AdapterOf<TAccessEC>(w, ecAccess);
    ASSERT_TRUE(ec);
    {
        TWnd noBar(L"OKttbx", WS_OVERLAPPEDWINDOW);
        EXPECT_EQ(GetEditCode(noBar.wnd()), ecNone);
    }
    const wchar_t* t = nullptr;
    EXPECT_EQ(ec->SeekLine(0, t), -1); // empty
    ec->SetText(L"select a\r\nfrom t\r\nwhere x = 1\r\norder by 1\r\n-- end");
    EXPECT_EQ(ec->GetLineCount(), 5);
    EXPECT_EQ(ec->GetLineNum(12), 1);
    EXPECT_EQ(ec->GetLinePos(2), 18);
    EXPECT_EQ(ec->GetLineLen(0), 10);
    EXPECT_EQ(ec->GetLineLen(4), 6);
    TEditPos p{12, 0, 12, 0};
    ASSERT_TRUE(ec->GetLine(&p));
    EXPECT_EQ(Cached(*ec), L"from t");
    EXPECT_EQ(ec->line.pos.sLine, 1);

    w.Show();
    ::SetFocus(w.h);
    TEditPos sel{3, 0, 3, 0};
    ec->SetCurSel(&sel);
    const TPoint caret = ec->GetCaret();
    // Line 4 lies below the 60-pixel client area: the caret's place, and the caret stays.
    EXPECT_EQ(ec->GetCoord(4, 41), caret);
    EXPECT_EQ(ec->GetCurSel().sPos, 3);
    const TPoint at = ec->GetCoord(1, 14); // "from t": after "from"
    EXPECT_GT(at.x, caret.x);
    EXPECT_GT(at.y, caret.y);
    EXPECT_EQ(ec->GetCurSel().sPos, 3);

    // A click finds the place; the selection comes back and the manager ignores the button-up.
    bool ignore = false;
    ec->ignoreLbUp = &ignore;
    EXPECT_EQ(ec->GetCoordPos(at.x + 1, at.y + 2), (TPoint{14, 1}));
    EXPECT_TRUE(ignore);
    EXPECT_EQ(ec->GetCurSel().sPos, 3);
    ignore = false;
    ec->AddAdornment(0, 0, 0, 0, 0, false); // collecting marks: no clicks
    EXPECT_EQ(ec->GetCoordPos(at.x + 1, at.y + 2), (TPoint{3, 0}));
    EXPECT_FALSE(ignore);
}

TEST(LinearEC, TheCommandBufferFollowsWhatIsTyped) {
    TWnd w(L"SqlplusWClass", WS_OVERLAPPEDWINDOW);
    auto ec = AdapterOf<TLinearEC>(w, ecLinear);
    ASSERT_TRUE(ec);
    auto type = [&](const wchar_t* keys) {
        for (const wchar_t* k = keys; *k; ++k) ec->OnKeyPress(*k, 1);
    };
    struct Case {
        const wchar_t* keys;
        const wchar_t* command;
    };
    const Case cases[] = {
        {L"select 1;\r", L""},                               // submitted
        {L"select 1 ; \r", L""}, {L"select\r", L"select\n"}, // a line break in the command
        {L"sel\r/\r", L""},      {L"ab\bc", L"ac"},
        {L"a\r\b\b", L"a\n"}, // Backspace never removes a line break
        {L"ab\x1b", L"ab"},   // Escape changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::string(c.keys, c.keys + wcslen(c.keys)));
        ec->lines.len = 0;
        type(c.keys);
        EXPECT_EQ(ec->Command(), c.command);
        EXPECT_EQ(ec->GetCurPos(), int(wcslen(c.command)));
    }
    // A full buffer starts again rather than growing without end.
    ec->lines.len = 0;
    for (int i = 0; i < 4092; ++i) ec->OnKeyPress(L'x', 1);
    ec->OnKeyPress(L'y', 1);
    EXPECT_EQ(ec->Command(), L"y");

    // Changes through the adapter reach the window as keys: it shows what the buffer holds.
    ec->lines.len = 0;
    w.Show();
    for (wchar_t ch : std::wstring(L"select * from t")) ec->PutChar(ch, 0);
    TEditPos sel{7, 0, 8, 0};
    ec->SetCurSel(&sel);
    ec->PutText(L"a, b");
    EXPECT_EQ(ec->Command(), L"select a, b from t");
    EXPECT_EQ(ec->GetCurPos(), 11);
    PumpQueued();
    EXPECT_EQ(StandInText(w.h), L"select a, b from t");
    TEditPos del{0, 0, 7, 0};
    ec->DelCurSel(&del);
    PumpQueued();
    EXPECT_EQ(ec->Command(), L"a, b from t");
    EXPECT_EQ(StandInText(w.h), L"a, b from t");
    TEditPos at{6, 0, 6, 0};
    ASSERT_TRUE(ec->GetLine(&at));
    EXPECT_EQ(Cached(*ec), L"a, b from t");
    TEditToken tok;
    tok.pos = TEditPos{4, 0, 4, 0};
    ASSERT_TRUE(ec->GetTokenL(tok, 0));
    EXPECT_EQ(tok.Text(), L"b");
}

TEST(DimensionEC, ColumnsAndTheControlsMemory) {
    TWnd w(L"DimensionEdit", WS_OVERLAPPEDWINDOW);
    auto ec = AdapterOf<TDimensionEC>(w, ecDimEdit);
    ASSERT_TRUE(ec);
    ::SendMessageW(w.h, WM_SETTEXT, 0, LPARAM(L"select a\r\n\tx\r\nabc\tz\r\nlast"));
    EXPECT_EQ(ec->GetLineCount(), 4);
    EXPECT_EQ(ec->GetLineLen(0), 8); // the control counts the line end of all but the last
    EXPECT_EQ(ec->GetLineLen(3), 4);
    EXPECT_EQ(ec->GetLinePos(2), 0);
    TEditPos p{0, 2, 0, 2};
    ASSERT_TRUE(ec->GetLine(&p));
    EXPECT_EQ(Cached(*ec), L"abc\tz");

    TEditPos sel{1, 0, 3, 2};
    ec->SetCurSel(&sel);
    TEditPos got;
    EXPECT_EQ(ec->GetCurSel(&got), 1);
    EXPECT_TRUE(got.Eqv(&sel));
    TEditPos caret{8, 0, 8, 0};
    ec->SetCurSel(&caret);
    ec->PutText(L", b");
    EXPECT_EQ(StandInText(w.h), L"select a, b\r\n\tx\r\nabc\tz\r\nlast");
    TEditPos range{6, 0, 11, 0};
    ec->DelCurSel(&range);
    EXPECT_EQ(StandInText(w.h), L"select\r\n\tx\r\nabc\tz\r\nlast");

    // Tabs: a tab at column 0 takes the whole tab size, after three characters one character.
    TDimensionLayout l; // 8 pixels a character, tab size 4, 20-pixel gutter shown
    SetDimensionLayout(w.h, l);
    EXPECT_EQ(ec->GetCoord(1, 1), (TPoint{20 + 32, 16}));
    EXPECT_EQ(ec->GetCoord(2, 4), (TPoint{20 + 32, 32}));
    EXPECT_EQ(ec->GetCoord(2, 5), (TPoint{20 + 40, 32}));
    EXPECT_EQ(ec->GetCoordPos(20 + 33, 40), (TPoint{4, 2}));
    EXPECT_EQ(ec->GetCoordPos(5, 40), (TPoint{0, 2})); // left of the text
    l.gutterShown = false;
    l.hScroll = 8;
    l.firstLine = 1;
    SetDimensionLayout(w.h, l);
    EXPECT_EQ(ec->GetCoord(2, 5), (TPoint{40 - 8, 16}));
    EXPECT_EQ(ec->GutterWidth(), 20);
    ec->ScrollTopLine(2);
    EXPECT_EQ(ec->GetCoord(2, 0).y, 0);

    // Tokens cross to the previous line's end.
    TEditToken tok;
    tok.pos = TEditPos{-1, 2, -1, 2};
    ASSERT_TRUE(ec->GetTokenL(tok, 0));
    EXPECT_EQ(tok.Text(), L"x");
    EXPECT_EQ(tok.pos.sLine, 1);

    DropDimensionData(w.h);
    EXPECT_EQ(ec->GetCurSel(&got), -2);
    EXPECT_EQ(ec->GetCoord(1, 1), (TPoint{0, 0}));
    EXPECT_EQ(ec->GetCoordPos(10, 10), (TPoint{-1, -1}));
}

TEST(LEditEC, OneBasedMessagesAndOrderedSelections) {
    TWnd w(L"LEdit32", WS_OVERLAPPEDWINDOW, nullptr, 400, 48);
    auto ec = AdapterOf<TLEditEC>(w, ecLEdit);
    ASSERT_TRUE(ec);
    ::SendMessageW(w.h, WM_SETTEXT, 0, LPARAM(L"select a\r\nfrom t\r\nwhere x\r\norder"));
    EXPECT_EQ(ec->GetText(), L"select a\r\nfrom t\r\nwhere x\r\norder");
    EXPECT_EQ(ec->GetLineCount(), 4);
    EXPECT_EQ(ec->GetLineLen(1), 6);
    TEditPos p{0, 1, 0, 1};
    ASSERT_TRUE(ec->GetLine(&p));
    EXPECT_EQ(Cached(*ec), L"from t "); // eolPos 1: a blank for the line end

    TLEditSel back{5, 2, 3, 2}; // from line 3 column 5 back to line 2 column 2 (1-based lines)
    ::SendMessageW(w.h, WM_USER + 1, 0, LPARAM(&back));
    TEditPos got;
    EXPECT_EQ(ec->GetCurSel(&got), 2);
    EXPECT_EQ(got.sLine, 1);
    EXPECT_EQ(got.ePos, 5);
    EXPECT_EQ(got.eLine, 2);
    TEditPos caret{4, 1, 4, 1};
    ec->SetCurSel(&caret);
    ec->PutText(L" x");
    EXPECT_EQ(ec->GetText(), L"select a\r\nfrom x t\r\nwhere x\r\norder");

    EXPECT_EQ(ec->GetLineHeight(), 16);
    EXPECT_EQ(ec->GetCoord(1, 2), (TPoint{16, 16})); // the control answers for visible places
    EXPECT_EQ(ec->GetCoord(3, 2), (TPoint{16, 48})); // below: from the first visible line and column
    EXPECT_EQ(ec->GetCoordPos(17, 20), (TPoint{2, 1}));
    EXPECT_EQ(ec->GetCoordPos(900, 20), (TPoint{-1, -1}));
    ec->ScrollTopLine(2);
    EXPECT_EQ(ec->GetCoordPos(17, 4), (TPoint{2, 2}));

    ::SendMessageW(w.h, WM_SETTEXT, 0, LPARAM((L"x\r\n" + std::wstring(70000, L'a')).c_str()));
    TEditPos longLine{0, 1, 0, 1};
    EXPECT_FALSE(ec->GetLine(&longLine) && ec->line.len > 1); // too long for the control: empty
}

} // namespace qv
