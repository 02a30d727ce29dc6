// The plain edit adapter's kept lines against the control's own answers, after the edits a host
// and a user make: typed keys, pastes with line breaks, undo, replacing the text, and edits that
// reach the control behind the adapter's back.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>

#include "edit/win/StandardEC.h"

namespace qv {

namespace {

struct EditWindow {
    HWND h = nullptr;
    explicit EditWindow(DWORD style) {
        h = ::CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 400, 300, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                              nullptr);
        ::SendMessageW(h, EM_SETLIMITTEXT, 0, 0);
    }
    ~EditWindow() {
        if (h) ::DestroyWindow(h);
    }
    TWndHandle wnd() const { return reinterpret_cast<TWndHandle>(h); }
};

const DWORD kNoWrap = WS_OVERLAPPEDWINDOW | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_VSCROLL;

// A message the host's control gets while the adapter watches, as the target's subclass passes it.
LRESULT Seen(TStandardEC& ec, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    const TEditCtrl::TChangeNote note = ec.NoteBefore(msg, wp);
    const LRESULT r = ::SendMessageW(h, msg, wp, lp);
    ec.NoteAfter(note);
    return r;
}

std::wstring MsgLine(HWND h, int ln) {
    const int start = int(::SendMessageW(h, EM_LINEINDEX, WPARAM(ln), 0));
    const int n = int(::SendMessageW(h, EM_LINELENGTH, WPARAM(start), 0));
    std::wstring s(size_t(n) + 2, L'\0');
    *reinterpret_cast<WORD*>(s.data()) = WORD(n + 1);
    s.resize(
        size_t(std::max<LRESULT>(0, ::SendMessageW(h, EM_GETLINE, WPARAM(ln), reinterpret_cast<LPARAM>(s.data())))));
    return s;
}

// Every line question the adapter answers is the control's answer.
void ExpectControlAnswers(TStandardEC& ec, HWND h, std::mt19937& rng) {
    const int count = int(::SendMessageW(h, EM_GETLINECOUNT, 0, 0));
    const int len = int(::SendMessageW(h, WM_GETTEXTLENGTH, 0, 0));
    ASSERT_EQ(ec.GetLineCount(), count);
    for (int ln = 0; ln < count; ++ln) {
        ASSERT_EQ(ec.GetLinePos(ln), int(::SendMessageW(h, EM_LINEINDEX, WPARAM(ln), 0))) << "line " << ln;
        ASSERT_EQ(ec.GetLineLen(ln), int(::SendMessageW(h, EM_LINELENGTH, WPARAM(ec.GetLinePos(ln)), 0)))
            << "line " << ln;
    }
    for (int i = 0; i < 8; ++i) {
        const int pos = int(rng() % unsigned(len + 3));
        ASSERT_EQ(ec.GetLineNum(pos), int(::SendMessageW(h, EM_LINEFROMCHAR, WPARAM(pos), 0))) << "pos " << pos;
        const int ln = int(rng() % unsigned(count));
        TEditPos p{int(::SendMessageW(h, EM_LINEINDEX, WPARAM(ln), 0)), ln, 0, ln};
        ec.GetLine(&p);
        ASSERT_EQ(ec.line.pos.sLine, ln);
        ASSERT_EQ(std::wstring(ec.line.txt.data() + 2, size_t(ec.line.len)), MsgLine(h, ln)) << "line " << ln;
    }
    const int first = int(rng() % unsigned(count)), last = first + int(rng() % 4);
    std::wstring got;
    ASSERT_TRUE(ec.GetLinesText(first, last, got));
    std::wstring all(size_t(len) + 1, L'\0');
    all.resize(size_t(::SendMessageW(h, WM_GETTEXT, WPARAM(len + 1), reinterpret_cast<LPARAM>(all.data()))));
    const int from = int(::SendMessageW(h, EM_LINEINDEX, WPARAM(first), 0));
    const int to = last + 1 < count ? int(::SendMessageW(h, EM_LINEINDEX, WPARAM(last + 1), 0)) : len;
    ASSERT_EQ(got, all.substr(size_t(from), size_t(to - from))) << "lines " << first << ".." << last;
}

} // namespace

TEST(StandardECLines, KeptLinesAnswerAsTheControlAfterMixedEdits) {
    EditWindow w(kNoWrap);
    ASSERT_TRUE(w.h);
    TStandardEC ec(w.wnd(), nullptr, false);
    ASSERT_EQ(ec.code, ecStdEdit);
    std::wstring text;
    for (int i = 0; i < 40; ++i) text += L"select col" + std::to_wstring(i) + L" from t where x = 1;\r\n";
    ec.SetText(text);
    std::mt19937 rng(1216);
    ASSERT_NE(ec.KeptLines(), nullptr);
    const wchar_t* const pastes[] = {L"a\r\nb", L"\r\n\r\n", L"x", L"", L"-- note\r\nselect 1\r\n", L"\r\r\n", L"q\r"};
    int unseen = 0, rebuilds = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const int len = int(::SendMessageW(w.h, WM_GETTEXTLENGTH, 0, 0));
        const int a = int(rng() % unsigned(len + 1));
        const int b = rng() % 3 ? a : std::min(len, a + int(rng() % 60));
        ::SendMessageW(w.h, EM_SETSEL, WPARAM(a), LPARAM(b));
        const int builds = ec.keptBuilds;
        const unsigned what = rng() % 20;
        bool behindBack = false, replaced = false;
        if (what < 6) {
            Seen(ec, w.h, WM_CHAR, WPARAM(L"ab ,\r("[rng() % 6]), 1);
        } else if (what < 8) {
            Seen(ec, w.h, WM_CHAR, VK_BACK, 1);
        } else if (what < 9) {
            Seen(ec, w.h, WM_KEYDOWN, VK_DELETE, 1);
        } else if (what < 13) {
            Seen(ec, w.h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pastes[rng() % 7]));
        } else if (what < 14) {
            Seen(ec, w.h, WM_CHAR, 0x1A, 1); // Ctrl+Z
            replaced = true;
        } else if (what < 15) {
            Seen(ec, w.h, WM_UNDO, 0, 0);
            replaced = true;
        } else if (what < 16) {
            if (len > 4000) text.resize(1000);
            Seen(ec, w.h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>((text + std::to_wstring(step)).c_str()));
            replaced = true;
        } else if (what < 17) {
            // The host's own code reaches the control past the window procedure we watch.
            ::SendMessageW(w.h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pastes[rng() % 7]));
            behindBack = true;
        } else {
            Seen(ec, w.h, WM_KEYDOWN, VK_RIGHT, 1);
        }
        // Changes at the selection are followed without reading the text again.
        if (!behindBack && !replaced) {
            ASSERT_NE(ec.KeptLines(), nullptr);
            EXPECT_EQ(ec.keptBuilds, builds);
        } else {
            unseen += behindBack;
        }
        rebuilds += ec.keptBuilds - builds;
        ASSERT_NO_FATAL_FAILURE(ExpectControlAnswers(ec, w.h, rng));
    }
    EXPECT_GT(unseen, 5);
    EXPECT_LT(rebuilds, 120); // built anew after replacements and unseen edits only
}

// A control that wraps words has lines its text does not show: the adapter asks the control.
TEST(StandardECLines, WrappingControlsAreAskedEveryTime) {
    EditWindow w(WS_OVERLAPPEDWINDOW | ES_MULTILINE | WS_VSCROLL);
    ASSERT_TRUE(w.h);
    TStandardEC ec(w.wnd(), nullptr, false);
    std::wstring text(300, L'x');
    for (size_t i = 5; i < text.size(); i += 7) text[i] = L' ';
    ec.SetText(text + L"\r\nend");
    EXPECT_EQ(ec.KeptLines(), nullptr);
    const int count = int(::SendMessageW(w.h, EM_GETLINECOUNT, 0, 0));
    ASSERT_GT(count, 2); // wrapped
    EXPECT_EQ(ec.GetLineCount(), count);
    EXPECT_EQ(ec.GetLinePos(count - 1), int(::SendMessageW(w.h, EM_LINEINDEX, WPARAM(count - 1), 0)));
}

// The one-line cache is the control's line again once the text moved behind the adapter's back,
// and after every change it saw.
TEST(StandardECLines, TheLineCacheFollowsHostEdits) {
    EditWindow w(kNoWrap);
    ASSERT_TRUE(w.h);
    TStandardEC ec(w.wnd(), nullptr, false);
    ec.SetText(L"select a\r\nfrom emp e\r\nwhere x = 1");
    const int l1 = ec.GetLinePos(1);
    auto wordAt = [&](int pos) {
        TEditPos cur;
        ec.GetCurSel(&cur); // where every operation starts
        TEditToken t;
        t.pos = TEditPos{pos, 1, pos, 1};
        ec.GetTokenL(t, 1);
        return t.Text();
    };
    EXPECT_EQ(wordAt(l1 + 8), L"emp");
    // Behind the adapter's back: "emp" becomes "dept".
    ::SendMessageW(w.h, EM_SETSEL, WPARAM(l1 + 5), LPARAM(l1 + 8));
    ::SendMessageW(w.h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"dept"));
    EXPECT_EQ(wordAt(l1 + 8), L"dept");
    // Seen: typed over without a change of length.
    ::SendMessageW(w.h, EM_SETSEL, WPARAM(l1 + 5), LPARAM(l1 + 6));
    Seen(ec, w.h, WM_CHAR, L'k', 1);
    EXPECT_EQ(wordAt(l1 + 8), L"kept");
}

} // namespace qv
