// The large-text highlighter on a memo window under Wine: what a view shows is styled before
// it paints (also in the middle of a long comment), the rest follows in idle time, and edits
// restyle what they change.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "Scintilla.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/HugeText.h"
#include "ui/synedit/win/HugeStyler.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {

LRESULT Send(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(w, m, wp, lp); }

struct Memo {
    HWND h = nullptr;
    Memo() {
        static const bool registered = RegisterSynMemoClasses();
        EXPECT_TRUE(registered);
        h = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
    }
    ~Memo() { ::DestroyWindow(h); }
    void SetText(const std::string& utf8) { Send(h, SCI_SETTEXT, 0, LPARAM(utf8.c_str())); }
    int StyleAt(std::size_t pos) const { return int(Send(h, SCI_GETSTYLEAT, pos)); }
    void Paint() const {
        ::InvalidateRect(h, nullptr, FALSE);
        ::UpdateWindow(h);
    }
    // Runs the message loop until the document is styled or `ms` passed.
    bool PumpUntilStyled(int ms) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!HugeTextFullyStyled(h) && std::chrono::steady_clock::now() < end) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
            ::Sleep(1);
        }
        return HugeTextFullyStyled(h);
    }
};

// Many short statements, a multi-line comment from line `at` for 6 lines, then more statements.
std::string Script(int lines, int at) {
    std::string s;
    for (int i = 0; i < lines; ++i) {
        if (i == at)
            s += "/* start of a comment\n";
        else if (i > at && i < at + 5)
            s += "   still comment select 'x\n";
        else if (i == at + 5)
            s += "   end */ select 1;\n";
        else
            s += "select a, 'b' from t -- don't\n";
    }
    return s;
}

// Every byte of the memo carries the style a fresh highlighter gives `text` (which the memo must hold).
void ExpectFreshStyling(const Memo& m, const std::string& text) {
    std::string now(std::size_t(Send(m.h, SCI_GETLENGTH)), '\0');
    Send(m.h, SCI_GETTEXT, now.size() + 1, LPARAM(now.data()));
    ASSERT_EQ(now, text);
    THugeTextHighlighter h;
    h.Init(sdTSql);
    h.ScanRanges(TStringSource(text), 0);
    std::vector<uint8_t> want(text.size());
    h.StyleRange(TTextView::Of(text), 0, std::ptrdiff_t(text.size()), want.data());
    std::vector<uint8_t> got(text.size() * 2 + 2);
    Sci_TextRangeFull tr{{0, Sci_Position(text.size())}, reinterpret_cast<char*>(got.data())};
    Send(m.h, SCI_GETSTYLEDTEXTFULL, 0, LPARAM(&tr));
    std::size_t wrong = 0, first = 0, last = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (got[2 * i + 1] != want[i]) {
            if (!wrong++) first = i;
            last = i;
        }
    EXPECT_EQ(wrong, 0u) << "first at " << first << " (style " << int(got[2 * first + 1]) << ", not "
                         << int(want[first]) << "), last at " << last << " of " << text.size();
}

} // namespace

TEST(HugeStyler, ViewIsStyledBeforeItPaintsAndTheRestInIdleTime) {
    Memo m;
    const std::string text = Script(20000, 15000);
    m.SetText(text);
    ASSERT_TRUE(AttachHugeHighlighter(m.h, sdTSql));
    EXPECT_TRUE(HugeHighlighterAttached(m.h));
    // Into the comment's middle: its lines are comment although the text above was never read.
    Send(m.h, SCI_SETFIRSTVISIBLELINE, 15002);
    m.Paint();
    const std::size_t mid = text.find("still comment");
    EXPECT_EQ(m.StyleAt(mid), ssComment);
    EXPECT_EQ(m.StyleAt(text.find("end */")), ssComment);
    const std::size_t after = text.find("select 1;");
    EXPECT_EQ(m.StyleAt(after), ssKeyword);
    // The apostrophe in "-- don't" opens nothing: the statements after it keep their styles.
    const std::size_t line16k = text.find("select a", after);
    EXPECT_EQ(m.StyleAt(line16k), ssKeyword);
    EXPECT_EQ(m.StyleAt(text.find("'b'", line16k)), ssString);
    EXPECT_EQ(m.StyleAt(text.find("-- don't", line16k) + 5), ssComment);
    EXPECT_FALSE(HugeTextFullyStyled(m.h));
    ASSERT_TRUE(m.PumpUntilStyled(10000));
    EXPECT_EQ(m.StyleAt(7), ssIdentifier); // "a" of the first line
    EXPECT_EQ(m.StyleAt(text.size() - 3), ssComment);
}

TEST(HugeStyler, EditsRestyleWhatTheyChange) {
    Memo m;
    std::string text = Script(3000, 100000); // no comment
    m.SetText(text);
    ASSERT_TRUE(AttachHugeHighlighter(m.h, sdTSql));
    ASSERT_TRUE(m.PumpUntilStyled(10000));
    Send(m.h, SCI_SETFIRSTVISIBLELINE, 10);
    // Opening a comment on line 10 and closing it on line 14 makes lines 11 to 13 comment.
    const LRESULT l10 = Send(m.h, SCI_POSITIONFROMLINE, 10), l14 = Send(m.h, SCI_POSITIONFROMLINE, 14);
    Send(m.h, SCI_INSERTTEXT, WPARAM(l14), LPARAM("*/"));
    Send(m.h, SCI_INSERTTEXT, WPARAM(l10), LPARAM("/*"));
    m.Paint();
    const LRESULT l12 = Send(m.h, SCI_POSITIONFROMLINE, 12);
    EXPECT_EQ(m.StyleAt(std::size_t(l12)), ssComment);
    EXPECT_EQ(m.StyleAt(std::size_t(Send(m.h, SCI_POSITIONFROMLINE, 14)) + 3), ssKeyword);
    // Removing the opening restyles the lines it had turned into comment, off screen too.
    ASSERT_TRUE(m.PumpUntilStyled(10000));
    Send(m.h, SCI_DELETERANGE, WPARAM(l10), 2);
    Send(m.h, SCI_SETFIRSTVISIBLELINE, 2000);
    m.Paint();
    ASSERT_TRUE(m.PumpUntilStyled(10000));
    EXPECT_EQ(m.StyleAt(std::size_t(l12)), ssKeyword);
}

// Edits that come while the workers style the document in the background: every byte ends
// with the style a fresh highlighter gives the final text.
TEST(HugeStyler, EditsDuringTheBackgroundStylingEndAsAFreshStyling) {
    Memo m;
    std::string text = Script(300000, 240000); // 9 MB: several chunks, and a job again after the comment
    m.SetText(text);
    ASSERT_TRUE(AttachHugeHighlighter(m.h, sdTSql));
    const auto pumpFor = [](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
            ::Sleep(1);
        }
    };
    pumpFor(30);
    // A comment opened near the top turns everything after it into comment; then the job
    // starts again after the quiet time, and the opening is taken away again in its midst.
    Send(m.h, SCI_INSERTTEXT, 40, LPARAM("/*"));
    pumpFor(400);
    Send(m.h, SCI_DELETERANGE, 40, 2);
    Send(m.h, SCI_INSERTTEXT, WPARAM(text.size() / 2), LPARAM("'"));
    ASSERT_TRUE(m.PumpUntilStyled(20000));
    text.insert(text.size() / 2, "'");
    ExpectFreshStyling(m, text);
}

// A comment opened near the end of a styled document leaves its lines and the range scan
// after the key's own part: the idle rounds do them, with no job reading the text in place, so
// the buffer's gap stays where the key put it (and the memo's walk of the gaps to a far caret
// never has to wait). A view painted inside the new comment while the scan is still short of
// the end shows it as comment too, and every byte ends as a fresh styling has it.
TEST(HugeStyler, WhatAKeyLeavesIsStyledWithoutTheBackgroundJob) {
    Memo m;
    const std::string text = Script(300000, 400000); // 9 MB, no comment
    m.SetText(text);
    ASSERT_TRUE(AttachHugeHighlighter(m.h, sdTSql));
    ASSERT_TRUE(m.PumpUntilStyled(20000));
    IMemoStyler* styler = MemoStyler(m.h);
    ASSERT_NE(styler, nullptr);
    const LRESULT at = Send(m.h, SCI_POSITIONFROMLINE, 280000); // 600 KB before the end
    Send(m.h, SCI_GOTOPOS, WPARAM(at));
    Send(m.h, SCI_REPLACESEL, 0, LPARAM("/*"));
    ASSERT_FALSE(HugeTextFullyStyled(m.h));
    Send(m.h, SCI_SETFIRSTVISIBLELINE, 281000); // 30 KB on, within what the key's own scan read
    m.Paint();
    EXPECT_EQ(m.StyleAt(std::size_t(Send(m.h, SCI_POSITIONFROMLINE, 281005))), ssComment);
    bool held = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageW(&msg);
            held = held || styler->HoldsText();
        }
        ::Sleep(1);
    }
    EXPECT_FALSE(held);
    EXPECT_LT(std::abs(Send(m.h, SCI_GETGAPPOSITION) - (at + 2)), 1 << 20) << "the gap stays by the key";
    ASSERT_TRUE(m.PumpUntilStyled(10000));
    EXPECT_EQ(m.StyleAt(text.size() - 3), ssComment);
    std::string now = text;
    now.insert(std::size_t(at), "/*");
    ExpectFreshStyling(m, now);
}

// The background styles are copied into the core past its calls: a view that showed its lines
// styled as code, before the range scan reached the comment opened above them, is painted
// again in the comment's colour once they arrive.
TEST(HugeStyler, AViewPaintsTheBackgroundStylesOfWhatItShows) {
    Memo m;
    std::string text;
    for (int i = 0; i < 50000; ++i) text += "select a, 'b' from t -- don't\n"; // 1.5 MB: past the attach's own scan
    const int open = 50000;
    text += "/* a comment over many lines\n";
    for (int i = 0; i < 20000; ++i) text += "select x from y\n";
    text += "*/ select 1;\n";
    for (int i = 0; i < 20000; ++i) text += "select a, 'b' from t\n";
    m.SetText(text);
    const COLORREF keyword = RGB(0, 0, 255), comment = RGB(0, 160, 0);
    Send(m.h, SCI_STYLESETBACK, ssKeyword, LPARAM(keyword));
    Send(m.h, SCI_STYLESETBACK, ssComment, LPARAM(comment));
    ASSERT_TRUE(AttachHugeHighlighter(m.h, sdTSql));
    const int top = open + 10000;
    Send(m.h, SCI_SETFIRSTVISIBLELINE, top);
    m.Paint();
    // The colour of the first character of the view's first lines, as the screen shows it (its
    // glyph drawn over the back colour: the stronger of blue and green tells which).
    const auto tint = [&](COLORREF p) {
        return GetBValue(p) > GetGValue(p) ? keyword : GetGValue(p) > GetBValue(p) ? comment : 0;
    };
    const auto shown = [&](COLORREF c) {
        int n = 0;
        for (int k = 0; k < 5; ++k) {
            const LRESULT pos = Send(m.h, SCI_POSITIONFROMLINE, WPARAM(top + k));
            const int x = int(Send(m.h, SCI_POINTXFROMPOSITION, 0, pos)) + 2;
            const int y =
                int(Send(m.h, SCI_POINTYFROMPOSITION, 0, pos)) + int(Send(m.h, SCI_TEXTHEIGHT, WPARAM(top + k))) / 2;
            n += tint(ScreenPixel(m.h, x, y)) == c;
        }
        return n;
    };
    ASSERT_FALSE(HugeTextFullyStyled(m.h));
    EXPECT_EQ(shown(keyword), 5) << "styled before the scan got there";
    ASSERT_TRUE(m.PumpUntilStyled(20000));
    EXPECT_TRUE(PumpUntil([&] { return shown(comment) == 5; }, 3000)) << "painted again";
    EXPECT_EQ(m.StyleAt(std::size_t(Send(m.h, SCI_POSITIONFROMLINE, WPARAM(top)))), ssComment);
}

TEST(HugeStyler, RefusesWindowsThatAreNotMemos) {
    HWND edit =
        ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(AttachHugeHighlighter(edit, sdTSql));
    ::DestroyWindow(edit);
    EXPECT_FALSE(WantsHugeHighlighter(kHugeTextChars));
    EXPECT_TRUE(WantsHugeHighlighter(kHugeTextChars + 1));
}

} // namespace qv
