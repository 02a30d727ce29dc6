// The memo windows under Wine: the edit-control contract against a real EDIT control, change
// records, split views, a stock Scintilla beside ours, and the standard adapter over each class.
#include <gtest/gtest.h>
#include <windows.h>
#include <commdlg.h>
#include <richedit.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Scintilla.h"
#include "GdiTally.h"
#include "edit/win/StandardEC.h"
#include "foundation/TextCodec.h"
#include "ui/synedit/KeyMap.h"
#include "ui/synedit/StyleFile.h"
#include "ui/synedit/win/MemoCommands.h"
#include "ui/synedit/win/SynMemo.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

struct Window {
    HWND h = nullptr;
    explicit Window(const wchar_t* cls,
                    DWORD style = WS_OVERLAPPEDWINDOW | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                    HWND parent = nullptr) {
        static const bool registered = RegisterSynMemoClasses();
        EXPECT_TRUE(registered);
        h = ::CreateWindowExW(0, cls, L"", style | (parent ? WS_CHILD : 0), 0, 0, 500, 300, parent, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
        err = ::GetLastError();
    }
    ~Window() {
        if (h) ::DestroyWindow(h);
    }
    DWORD err = 0;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

LRESULT Send(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(w, m, wp, lp); }

// One script of edit-control messages; the answers (and the text read back) as one transcript.
std::vector<std::wstring> RunScript(HWND w) {
    std::vector<std::wstring> out;
    auto rec = [&](const std::wstring& what, LRESULT v) { out.push_back(what + L"=" + std::to_wstring(v)); };
    Send(w, WM_SETTEXT, 0, LPARAM(L"select a,\r\n  b\r\n\r\nfrom \x540d\xD83D\xDE00 t\r\nwhere x = 1"));
    rec(L"len", Send(w, WM_GETTEXTLENGTH));
    rec(L"lines", Send(w, EM_GETLINECOUNT));
    for (int l = -1; l <= 5; ++l) rec(L"index" + std::to_wstring(l), Send(w, EM_LINEINDEX, WPARAM(l)));
    for (int c : {0, 9, 10, 11, 16, 17, 21, 22, 23, 24, 40, 46, 99}) {
        rec(L"from" + std::to_wstring(c), Send(w, EM_LINEFROMCHAR, WPARAM(c)));
        rec(L"length" + std::to_wstring(c), Send(w, EM_LINELENGTH, WPARAM(c)));
    }
    for (int l = 0; l <= 5; ++l) {
        wchar_t buf[64] = {};
        *reinterpret_cast<WORD*>(buf) = 60;
        const LRESULT n = Send(w, EM_GETLINE, WPARAM(l), LPARAM(buf));
        rec(L"line" + std::to_wstring(l) + L":" + std::wstring(buf, size_t(n)), n);
    }
    {
        wchar_t buf[8] = {};
        *reinterpret_cast<WORD*>(buf) = 3;
        rec(L"shortline", Send(w, EM_GETLINE, 1, LPARAM(buf)));
    }
    struct {
        int s, e;
    } sels[] = {{2, 5}, {5, 2}, {0, -1}, {30, 40}, {3, 3}, {-1, 0}, {21, 23}};
    for (auto s : sels) {
        Send(w, EM_SETSEL, WPARAM(s.s), LPARAM(s.e));
        DWORD a = 0, b = 0;
        const LRESULT r = Send(w, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        rec(L"sel" + std::to_wstring(s.s) + L"," + std::to_wstring(s.e) + L":" + std::to_wstring(a) + L"," +
                std::to_wstring(b),
            r);
        rec(L"sellinelen", Send(w, EM_LINELENGTH, WPARAM(-1)));
        rec(L"selline", Send(w, EM_LINEFROMCHAR, WPARAM(-1)));
    }
    Send(w, EM_SETSEL, 11, 15);
    Send(w, EM_REPLACESEL, TRUE, LPARAM(L"cc\r\n  dd"));
    Send(w, EM_SETSEL, 7, 7);
    Send(w, EM_REPLACESEL, TRUE, LPARAM(L"\xD83D\xDE01"));
    wchar_t all[128] = {};
    rec(L"text:" + std::wstring(all, size_t(Send(w, WM_GETTEXT, 128, LPARAM(all)))), Send(w, WM_GETTEXTLENGTH));
    wchar_t small[6] = {};
    rec(L"small:" + std::wstring(small, size_t(Send(w, WM_GETTEXT, 6, LPARAM(small)))), 0);
    rec(L"lines", Send(w, EM_GETLINECOUNT));
    // Line by line again after each edit: nothing read before an edit may answer after it.
    auto readLines = [&](const std::wstring& tag) {
        const int n = int(Send(w, EM_GETLINECOUNT));
        for (int l = 0; l < n; ++l) {
            const LRESULT a = Send(w, EM_LINEINDEX, WPARAM(l));
            wchar_t buf[64] = {};
            *reinterpret_cast<WORD*>(buf) = 60;
            const LRESULT got = Send(w, EM_GETLINE, WPARAM(l), LPARAM(buf));
            rec(tag + std::to_wstring(l) + L"@" + std::to_wstring(a) + L":" + std::wstring(buf, size_t(got)),
                Send(w, EM_LINELENGTH, WPARAM(a)));
            rec(tag + L"from", Send(w, EM_LINEFROMCHAR, WPARAM(a + 1)));
        }
    };
    readLines(L"after");
    Send(w, EM_SETSEL, 1, 1);
    Send(w, EM_REPLACESEL, TRUE, LPARAM(L"\xD83D\xDE02\r\n"));
    readLines(L"split");
    Send(w, EM_SETSEL, 0, 5);
    Send(w, EM_REPLACESEL, TRUE, LPARAM(L""));
    readLines(L"joined");
    Send(w, EM_UNDO);
    readLines(L"undone");
    return out;
}

std::vector<TTextChange> gChanges;
WNDPROC gOldProc = nullptr;
LRESULT CALLBACK RecordChanges(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_APP_TEXTCHANGED) {
        gChanges.push_back(*reinterpret_cast<const TTextChange*>(wp));
        // Handlers may read the text while the record arrives.
        EXPECT_GE(::SendMessageW(w, WM_GETTEXTLENGTH, 0, 0), 0);
    }
    return ::CallWindowProcW(gOldProc, w, m, wp, lp);
}

std::wstring Text(HWND w) {
    std::wstring s(size_t(Send(w, WM_GETTEXTLENGTH)) + 1, L'\0');
    s.resize(size_t(Send(w, WM_GETTEXT, s.size(), LPARAM(s.data()))));
    return s;
}

} // namespace

TEST(SynMemo, AnswersTheEditMessagesAsAnEditControl) {
    Window edit(L"Edit");
    ASSERT_TRUE(edit.h) << edit.err;
    const std::vector<std::wstring> want = RunScript(edit.h);
    for (const wchar_t* cls : {L"TqvUnicodeEdit", L"TqvSyntaxMemo", L"TSlaveSyntaxMemo"}) {
        SCOPED_TRACE(std::string(cls, cls + wcslen(cls)));
        Window memo(cls);
        ASSERT_TRUE(memo.h);
        const std::vector<std::wstring> got = RunScript(memo.h);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]);
    }
}

// The UTF-16 line starts the memo keeps across edits answer as those of a memo given the same
// text whole: edits inside and across lines, CR and LF joined and split, characters of two to
// four bytes, a lone byte of a broken character, cuts inside characters, undo.
TEST(SynMemo, LineOffsetsAfterEditsMatchTheTextGivenWhole) {
    Window memo(L"TqvSyntaxMemo"), fresh(L"TqvSyntaxMemo");
    ASSERT_TRUE(memo.h && fresh.h);
    SetMemoUtf8Text(memo.h, "select a,\r\n b\rfrom t\n\xC3\xBC\xF0\x9F\x98\x80 x\r\n");
    const char* const pieces[] = {"x", "\n", "\r", "\r\n", "\xC3\xBC", "\xF0\x9F\x98\x80", "ab\r\ncd", "\xC3"};
    std::mt19937 rng(7);
    for (int step = 0; step < 300; ++step) {
        const auto length = Send(memo.h, SCI_GETLENGTH);
        const auto pos = WPARAM(rng() % std::uint32_t(length + 1));
        if (rng() % 3 == 0 && length > 0)
            Send(memo.h, SCI_DELETERANGE, pos, std::min<LPARAM>(LPARAM(1 + rng() % 4), length - LPARAM(pos)));
        else
            Send(memo.h, SCI_INSERTTEXT, pos, LPARAM(pieces[rng() % std::size(pieces)]));
        if (step % 40 == 39) Send(memo.h, SCI_UNDO);
        std::string bytes(std::size_t(Send(memo.h, SCI_GETLENGTH)) + 1, '\0');
        Send(memo.h, SCI_GETTEXT, bytes.size(), LPARAM(bytes.data()));
        bytes.pop_back();
        SetMemoUtf8Text(fresh.h, bytes);
        SCOPED_TRACE("step " + std::to_string(step));
        const LRESULT units = Send(fresh.h, WM_GETTEXTLENGTH), lines = Send(fresh.h, EM_GETLINECOUNT);
        ASSERT_EQ(Send(memo.h, WM_GETTEXTLENGTH), units);
        ASSERT_EQ(Send(memo.h, EM_GETLINECOUNT), lines);
        for (LRESULT l = 0; l < lines; ++l)
            ASSERT_EQ(Send(memo.h, EM_LINEINDEX, WPARAM(l)), Send(fresh.h, EM_LINEINDEX, WPARAM(l))) << l;
        for (LRESULT u = 0; u <= units; u += 3)
            ASSERT_EQ(Send(memo.h, EM_LINEFROMCHAR, WPARAM(u)), Send(fresh.h, EM_LINEFROMCHAR, WPARAM(u))) << u;
    }
}

// A text of many lines, its UTF-16 line starts counted in parts side by side, from the text
// while the core takes it in (set whole) or from the core's lines (set through the core): each
// line starts where the lines before it add up to, across every kind of line break and
// characters of one to four bytes, a broken one too.
TEST(SynMemo, LineOffsetsOfALongTextAddUpItsLines) {
    Window whole(L"TqvSyntaxMemo"), core(L"TqvSyntaxMemo");
    ASSERT_TRUE(whole.h && core.h);
    const std::string wide(400, 'w');
    const std::string_view pieces[] = {
        "select a,\r\n", "\xC3\xBC\xF0\x9F\x98\x80 x\n", "b\r", "\xE2\x82\xAC\xC3\r\n", "\n", "from t\r\n", wide};
    std::string text;
    std::vector<LRESULT> starts{0}; // of each line; the wide piece has no line end
    LRESULT units = 0;
    for (int i = 0; i < 600000; ++i) { // some 37 MB: four parts each way
        const std::string_view line = pieces[i % std::size(pieces)];
        text += line;
        units += LRESULT(Utf8Utf16Len(line));
        if (line.back() == '\n' || line.back() == '\r') starts.push_back(units);
    }
    SetMemoUtf8Text(whole.h, text);
    Send(core.h, SCI_SETTEXT, 0, LPARAM(text.c_str()));
    for (HWND h : {whole.h, core.h}) {
        SCOPED_TRACE(h == whole.h ? "set whole" : "through the core");
        ASSERT_EQ(Send(h, EM_GETLINECOUNT), LRESULT(starts.size()));
        ASSERT_EQ(Send(h, WM_GETTEXTLENGTH), units);
        for (std::size_t l = 0; l < starts.size(); l += l % 7 == 0 ? 1 : 997)
            ASSERT_EQ(Send(h, EM_LINEINDEX, WPARAM(l)), starts[l]) << l;
        EXPECT_EQ(Send(h, EM_LINEINDEX, WPARAM(starts.size() - 1)), starts[starts.size() - 1]);
    }
}

// Room made for a text before it is set: an empty memo grows to take it in one allocation;
// a memo that holds text keeps it until the new text is set. Either way the buffer has room to
// type in: the keys that follow never move the whole text to new memory.
TEST(SynMemo, RoomReservedForATextKeepsWhatTheMemoHolds) {
    Window empty(L"TqvSyntaxMemo"), full(L"TqvSyntaxMemo");
    ASSERT_TRUE(empty.h && full.h);
    const std::string text(3u << 20, 'x');
    ReserveMemoUtf8Text(empty.h, text.size());
    EXPECT_EQ(Send(empty.h, SCI_GETLENGTH), 0);
    SetMemoUtf8Text(full.h, "select 1");
    ReserveMemoUtf8Text(full.h, text.size());
    EXPECT_EQ(Send(full.h, SCI_GETLENGTH), 8) << "the text stays until the new one comes";
    for (HWND h : {empty.h, full.h}) {
        SetMemoUtf8Text(h, text);
        EXPECT_EQ(Send(h, WM_GETTEXTLENGTH), LRESULT(text.size()));
        EXPECT_EQ(Send(h, SCI_GETCHARAT, text.size() - 1), 'x');
        const LRESULT first = Send(h, SCI_GETRANGEPOINTER, 0, 1);
        Send(h, SCI_DOCUMENTEND);
        for (int i = 0; i < 1000; ++i) Send(h, SCI_ADDTEXT, 1, LPARAM("y"));
        EXPECT_EQ(Send(h, SCI_GETRANGEPOINTER, 0, 1), first) << "the text stays where it is while keys come";
    }
}

TEST(SynMemo, ChangeRecordsArriveInOrderAfterTheMessage) {
    Window memo(L"TqvSyntaxMemo");
    gOldProc = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(memo.h, GWLP_WNDPROC, LONG_PTR(&RecordChanges)));
    auto take = [] {
        std::vector<TTextChange> v;
        v.swap(gChanges);
        return v;
    };
    auto eq = [](const std::vector<TTextChange>& a, std::vector<TTextChange> b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].pos != b[i].pos || a[i].chars != b[i].chars || a[i].lines != b[i].lines) return false;
        return true;
    };
    Send(memo.h, WM_SETTEXT, 0, LPARAM(L"ab\r\ncd"));
    EXPECT_TRUE(eq(take(), {{-1, 6, 1}}));
    Send(memo.h, EM_SETSEL, 1, 1);
    Send(memo.h, WM_CHAR, L'x', 0); // typing
    EXPECT_TRUE(eq(take(), {{1, 1, 0}}));
    Send(memo.h, EM_SETSEL, 0, 0);
    Send(memo.h, EM_REPLACESEL, TRUE, LPARAM(L"\x540d\r\n\xD83D\xDE00\r\n")); // multi-line paste
    EXPECT_TRUE(eq(take(), {{0, 7, 2}}));
    Send(memo.h, EM_SETSEL, 1, 8); // from after the CJK character across two line ends
    Send(memo.h, WM_CLEAR);
    EXPECT_TRUE(eq(take(), {{1, -7, -2}}));
    Send(memo.h, EM_UNDO);
    EXPECT_TRUE(eq(take(), {{1, 7, 2}}));
    Send(memo.h, SCI_REDO);
    EXPECT_TRUE(eq(take(), {{1, -7, -2}}));
    EXPECT_EQ(Text(memo.h),
              L"\x540d"
              L"xb\r\ncd");
    // A replace-all made of several edits inside one message: each record, in order, after it.
    Send(memo.h, WM_SETTEXT, 0, LPARAM(L"a.a.a"));
    take();
    Send(memo.h, SCI_BEGINUNDOACTION);
    for (int pos : {4, 2, 0}) {
        Send(memo.h, SCI_SETTARGETRANGE, WPARAM(pos), pos + 1);
        Send(memo.h, SCI_REPLACETARGET, 2, LPARAM("bb"));
    }
    Send(memo.h, SCI_ENDUNDOACTION);
    EXPECT_TRUE(eq(take(), {{4, -1, 0}, {4, 2, 0}, {2, -1, 0}, {2, 2, 0}, {0, -1, 0}, {0, 2, 0}}));
    ::SetWindowLongPtrW(memo.h, GWLP_WNDPROC, LONG_PTR(gOldProc));
}

TEST(SynMemo, TwoViewsShareOneDocument) {
    Window master(L"TqvSyntaxMemo"), slave(L"TSlaveSyntaxMemo");
    Send(master.h, WM_SETTEXT, 0, LPARAM(L"select 1\r\nfrom t"));
    ShareMemoDocument(master.h, slave.h);
    EXPECT_EQ(Text(slave.h), L"select 1\r\nfrom t");
    Send(slave.h, EM_SETSEL, 8, 8);
    Send(slave.h, EM_REPLACESEL, TRUE, LPARAM(L", 2"));
    EXPECT_EQ(Text(master.h), L"select 1, 2\r\nfrom t");
    Send(master.h, EM_UNDO); // one undo history
    EXPECT_EQ(Text(slave.h), L"select 1\r\nfrom t");
    // A line read in one view, the document changed through the other: the first reads anew.
    EXPECT_EQ(Send(slave.h, EM_LINEINDEX, 1), 10);
    EXPECT_EQ(Send(slave.h, EM_LINELENGTH, 10), 6);
    Send(master.h, EM_SETSEL, 0, 0);
    Send(master.h, EM_REPLACESEL, TRUE, LPARAM(L"\x540d\r\n"));
    EXPECT_EQ(Send(slave.h, EM_LINEINDEX, 1), 3);
    EXPECT_EQ(Send(slave.h, EM_LINELENGTH, 3), 8);
    EXPECT_EQ(Send(slave.h, EM_LINEFROMCHAR, 11), 1);
    EXPECT_EQ(Send(slave.h, WM_GETTEXTLENGTH), 19);
    // Selections stay per view.
    Send(master.h, EM_SETSEL, 0, 6);
    DWORD a = 0, b = 0;
    Send(slave.h, EM_GETSEL, WPARAM(&a), LPARAM(&b));
    EXPECT_NE(b, 6u);
}

// Lets every message through until `done` holds or `ms` passed (timers included).
template <class Done>
bool PumpUntil(Done&& done, int ms) {
    const DWORD end = ::GetTickCount() + DWORD(ms);
    while (!done()) {
        if (int(::GetTickCount() - end) > 0) return false;
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageW(&msg);
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
    }
    return true;
}

bool GapWalkQueued(HWND w) {
    MSG msg;
    return ::PeekMessageW(&msg, w, WM_QV_GAPWALK, WM_QV_GAPWALK, PM_NOREMOVE) != 0;
}

TEST(SynMemo, TheBuffersGapWalksToAFarCaretAndAKeyMayComeFirst) {
    Window memo(L"TqvSyntaxMemo");
    std::string text;
    for (int i = 0; text.size() < (12u << 20); ++i) text += "select " + std::to_string(i) + " from t\r\n";
    SetMemoUtf8Text(memo.h, text);
    const auto gap = [&] { return Send(memo.h, SCI_GETGAPPOSITION); };
    const LRESULT len = Send(memo.h, SCI_GETLENGTH);
    // After the load the gap walks to the caret at the top.
    EXPECT_TRUE(PumpUntil([&] { return gap() == 0 && !GapWalkQueued(memo.h); }, 5000));
    Send(memo.h, SCI_GOTOPOS, WPARAM(len / 2));
    EXPECT_TRUE(PumpUntil([&] { return !GapWalkQueued(memo.h); }, 5000));
    // A caret near the gap is left to the next key.
    const LRESULT start = gap();
    EXPECT_EQ(start, len / 2);
    Send(memo.h, SCI_GOTOPOS, WPARAM(start - 100));
    EXPECT_FALSE(GapWalkQueued(memo.h));
    // Far away: nothing moves until the messages after the caret's move are let through.
    Send(memo.h, SCI_GOTOPOS, 10);
    EXPECT_EQ(gap(), start);
    EXPECT_TRUE(PumpUntil([&] { return gap() == 10; }, 5000));
    EXPECT_FALSE(GapWalkQueued(memo.h));
    // A key waiting behind the walk goes after one slice, and the gap goes the rest with it.
    Send(memo.h, SCI_GOTOPOS, WPARAM(len - 5));
    ::PostMessageW(memo.h, WM_CHAR, 'x', 0);
    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, memo.h, WM_QV_GAPWALK, WM_QV_GAPWALK, PM_REMOVE));
    ::DispatchMessageW(&msg);
    EXPECT_GT(gap(), 10);
    EXPECT_LT(gap(), len - 5);
    EXPECT_TRUE(PumpUntil([&] { return Send(memo.h, SCI_GETLENGTH) == len + 1 && !GapWalkQueued(memo.h); }, 5000));
    EXPECT_EQ(gap(), len - 4);
    EXPECT_EQ(Send(memo.h, SCI_GETCHARAT, WPARAM(len - 5)), 'x');
    // Every byte kept its place through the moves.
    text.insert(text.size() - 5, "x");
    std::string now(text.size() + 1, '\0');
    Send(memo.h, SCI_GETTEXT, now.size(), LPARAM(now.data()));
    now.pop_back();
    EXPECT_TRUE(now == text);
}

TEST(SynMemo, TwoViewsOfOneDocumentDoNotPullTheGapToAndFro) {
    Window master(L"TqvSyntaxMemo"), slave(L"TSlaveSyntaxMemo");
    SetMemoUtf8Text(master.h, std::string(2u << 20, 'a'));
    ShareMemoDocument(master.h, slave.h);
    Send(master.h, SCI_GOTOPOS, 10);
    Send(slave.h, SCI_DOCUMENTEND);
    const LRESULT end = Send(slave.h, SCI_GETLENGTH);
    EXPECT_TRUE(PumpUntil([&] { return !GapWalkQueued(master.h) && !GapWalkQueued(slave.h); }, 5000));
    EXPECT_EQ(Send(master.h, SCI_GETGAPPOSITION), end); // the view whose caret moved last
    // Messages that leave the carets alone start no walk in either view.
    for (HWND w : {master.h, slave.h, master.h}) {
        Send(w, SCI_SCROLLCARET);
        EXPECT_FALSE(GapWalkQueued(master.h) || GapWalkQueued(slave.h));
    }
}

TEST(SynMemo, StockScintillaBesideOursRunsItsOwnCode) {
    HMODULE stock = ::LoadLibraryW(L"" QV_STOCK_SCINTILLA_DLL);
    if (!stock) { // the path is a Unix one under Wine; try its Windows form
        std::string p = QV_STOCK_SCINTILLA_DLL;
        for (char& c : p)
            if (c == '/') c = '\\';
        stock = ::LoadLibraryA(("Z:" + p).c_str());
    }
    ASSERT_TRUE(stock) << QV_STOCK_SCINTILLA_DLL;
    Window plain(L"Scintilla"), ours(L"TqvSyntaxMemo");
    ASSERT_TRUE(plain.h);
    ASSERT_TRUE(ours.h);
    HMODULE plainCode = nullptr, ourCode = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(::GetWindowLongPtrW(plain.h, GWLP_WNDPROC)), &plainCode);
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(::GetWindowLongPtrW(ours.h, GWLP_WNDPROC)), &ourCode);
    EXPECT_EQ(plainCode, stock);
    EXPECT_EQ(ourCode, ::GetModuleHandleW(nullptr));
    // The stock window speaks bytes and knows nothing of our messages; ours speaks units.
    Send(plain.h, SCI_SETCODEPAGE, SC_CP_UTF8);
    Send(plain.h, SCI_SETTEXT, 0,
         LPARAM("\xE5\x90\x8D"
                "a"));
    Send(ours.h, WM_SETTEXT, 0,
         LPARAM(L"\x540d"
                L"a"));
    EXPECT_EQ(Send(plain.h, SCI_GETLENGTH), 4);
    EXPECT_EQ(Send(ours.h, WM_GETTEXTLENGTH), 2);
    EXPECT_EQ(Send(plain.h, WM_QV_MEMOPROBE), 0);
    EXPECT_EQ(Send(ours.h, WM_QV_MEMOPROBE), 1);
    // Our classes are local to this module: no global class of that name exists.
    WNDCLASSEXW wc{sizeof(wc)};
    EXPECT_FALSE(::GetClassInfoExW(nullptr, L"QvScintilla", &wc));
    EXPECT_FALSE(::GetClassInfoExW(::GetModuleHandleW(nullptr), L"Scintilla", &wc) &&
                 wc.lpfnWndProc == reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(ours.h, GWLP_WNDPROC)));
}

TEST(SynMemo, StandardAdapterOverEachClass) {
    struct Case {
        const wchar_t* cls;
        TEditCode code;
    };
    const Case cases[] = {
        {L"TSyntaxMemo", ecSynMemoQV},
        {L"TSyntaxMemoEx", ecSynMemoQV},
        {L"TqvSyntaxMemo", ecSynMemoQV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls, c.cls + wcslen(c.cls)));
        Window w(c.cls);
        TStandardEC ec(reinterpret_cast<TWndHandle>(w.h), nullptr, false);
        EXPECT_EQ(ec.code, c.code);
        EXPECT_EQ(ec.GetLineHeight(), kMemoLineHeight);
        ec.SetText(L"select \x540d\xD83D\xDE00x\r\nfrom tab\r\nwhere x = 1");
        EXPECT_EQ(ec.GetLineCount(), 3);
        const int l1 = ec.GetLinePos(1);
        EXPECT_EQ(l1, 13);
        EXPECT_EQ(ec.GetLineLen(1), 8);
        TEditPos p{l1 + 5, 1, l1 + 8, 1};
        ec.SetCurSel(&p);
        TEditPos got;
        ASSERT_GE(ec.GetCurSel(&got), 0);
        EXPECT_EQ(got.sPos, l1 + 5);
        EXPECT_EQ(got.ePos, l1 + 8);
        ec.PutText(L"emp");
        EXPECT_EQ(ec.GetText(), L"select \x540d\xD83D\xDE00x\r\nfrom emp\r\nwhere x = 1");
        TEditToken t;
        t.pos = TEditPos{11, 0, 11, 0}; // after the pair and x
        ASSERT_TRUE(ec.GetTokenL(t, 1));
        EXPECT_EQ(t.Text(), L"\x540d\xD83D\xDE00x");
        // Coordinates: line 2 lies one line height below line 1; the way back finds the place.
        const TPoint c1 = ec.GetCoord(1, l1), c2 = ec.GetCoord(2, ec.GetLinePos(2));
        EXPECT_EQ(c2.y - c1.y, kMemoLineHeight);
        const TPoint back = ec.GetCoordPos(c2.x + 1, c2.y + 2);
        EXPECT_EQ(back.x, ec.GetLinePos(2));
        EXPECT_EQ(back.y, 2);
    }
}

TEST(SynMemo, LexerStylesTheTextAndStylesTakeTheSetsLook) {
    Window memo(L"TqvSyntaxMemo");
    SetMemoSqlLexer(memo.h, sdMySql);
    Send(memo.h, WM_SETTEXT, 0, LPARAM(L"DELIMITER $$\r\nselect 1$$ -- x"));
    Send(memo.h, SCI_COLOURISE, 0, -1);
    // Byte positions of the second line: select(14..19) 1(21) $$(22..23) comment(25..)
    EXPECT_EQ(Send(memo.h, SCI_GETSTYLEAT, 0), ssKeyword);
    EXPECT_EQ(Send(memo.h, SCI_GETSTYLEAT, 10), ssDelimiter);
    EXPECT_EQ(Send(memo.h, SCI_GETSTYLEAT, 14), ssKeyword);
    EXPECT_EQ(Send(memo.h, SCI_GETSTYLEAT, 22), ssDelimiter);
    EXPECT_EQ(Send(memo.h, SCI_GETSTYLEAT, 26), ssComment);
    TStyleSet set;
    set.Put({L"Keyword", 0x123456, 0xFEDCBA, false, true, L"", 12});
    ApplyMemoStyles(memo.h, set);
    EXPECT_EQ(Send(memo.h, SCI_STYLEGETFORE, ssKeyword), LRESULT(RGB(0x12, 0x34, 0x56)));
    EXPECT_EQ(Send(memo.h, SCI_STYLEGETBACK, ssKeyword), LRESULT(RGB(0xFE, 0xDC, 0xBA)));
    EXPECT_EQ(Send(memo.h, SCI_STYLEGETITALIC, ssKeyword), 1);
    EXPECT_EQ(Send(memo.h, SCI_STYLEGETSIZE, ssKeyword), 12);
    EXPECT_EQ(Send(memo.h, SCI_STYLEGETFORE, ssComment), LRESULT(RGB(0, 128, 0))); // not in the set
}

TEST(SynMemo, CursorKeysCrossLineEndsAndTabIndentsASelection) {
    Window memo(L"TqvSyntaxMemo");
    Send(memo.h, WM_SETTEXT, 0, LPARAM(L"ab\r\ncd\r\nef"));
    auto caret = [&] {
        DWORD a = 0, b = 0;
        Send(memo.h, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        return int(b);
    };
    auto key = [&](WPARAM vk) {
        Send(memo.h, WM_KEYDOWN, vk, 0);
        Send(memo.h, WM_KEYUP, vk, 0);
    };
    Send(memo.h, EM_SETSEL, 4, 4); // column 0 of line 1
    key(VK_LEFT);
    EXPECT_EQ(caret(), 2); // the end of line 0
    key(VK_RIGHT);
    EXPECT_EQ(caret(), 4); // back to the start of line 1
    Send(memo.h, EM_SETSEL, 0, 0);
    key(VK_LEFT); // at the start of the text nothing moves
    EXPECT_EQ(caret(), 0);
    Send(memo.h, EM_SETSEL, 0, 6); // lines 0 and 1 selected
    Send(memo.h, SCI_TAB);
    EXPECT_EQ(Text(memo.h).substr(0, 12), L"\tab\r\n\tcd\r\nef");
}

// The editor options' typing rules: each bit changes what a key or a click does, and a memo
// without them does what the control does.
TEST(SynMemo, BehaviourBitsShapeTypingAndClicks) {
    Window memo(L"TqvSyntaxMemo");
    auto type = [&](const std::wstring& s) {
        for (wchar_t c : s)
            if (c == L'\r')
                Send(memo.h, WM_KEYDOWN, VK_RETURN, 1); // Enter, as the control takes it
            else
                Send(memo.h, WM_CHAR, c, 1);
    };
    auto sel = [&] {
        DWORD a = 0, b = 0;
        Send(memo.h, EM_GETSEL, WPARAM(&a), LPARAM(&b));
        return std::make_pair(int(a), int(b));
    };
    struct Case {
        const char* what;
        unsigned bits;
        const wchar_t *text, *typed;
        int selFrom, selTo;
        const wchar_t* want;
    } cases[] = {
        {"auto indent", kMbAutoIndent, L"  select", L"\rx", 8, 8, L"  select\r\n  x"},
        {"no auto indent", 0, L"  select", L"\rx", 8, 8, L"  select\r\nx"},
        {"trailing blanks go", kMbTrimTrailing, L"ab  ", L"\r", 4, 4, L"ab\r\n"},
        {"trailing blanks stay", 0, L"ab  ", L"\r", 4, 4, L"ab  \r\n"},
        {"indent and trim", kMbAutoIndent | kMbTrimTrailing, L"\tif x  ", L"\ry", 7, 7, L"\tif x\r\n\ty"},
        {"typing keeps the block", kMbKeepBlocks, L"hello", L"X", 0, 5, L"helloX"},
        {"typing replaces the block", 0, L"hello", L"X", 0, 5, L"X"},
    };
    for (const Case& c : cases) {
        SetMemoBehaviour(memo.h, c.bits);
        EXPECT_EQ(MemoBehaviour(memo.h), c.bits);
        Send(memo.h, WM_SETTEXT, 0, LPARAM(c.text));
        Send(memo.h, EM_SETSEL, WPARAM(c.selFrom), LPARAM(c.selTo));
        type(c.typed);
        EXPECT_EQ(EncodeUtf8(Text(memo.h)), EncodeUtf8(c.want)) << c.what;
    }
    // One undo step a character, or the typing grouped.
    for (unsigned bits : {unsigned(kMbSingleUndo), 0u}) {
        SetMemoBehaviour(memo.h, bits);
        Send(memo.h, WM_SETTEXT, 0, LPARAM(L""));
        type(L"abc");
        Send(memo.h, SCI_UNDO);
        EXPECT_EQ(Text(memo.h), bits ? L"ab" : L"") << bits;
    }
    // A double click selects the line, or the word.
    Send(memo.h, WM_SETTEXT, 0, LPARAM(L"select a, b\r\nfrom t"));
    ::ShowWindow(memo.h, SW_SHOW);
    const int x = int(Send(memo.h, SCI_POINTXFROMPOSITION, 0, 8)),
              y = int(Send(memo.h, SCI_POINTYFROMPOSITION, 0, 8)) + 4;
    const DWORD apart = ::GetDoubleClickTime() + 60; // clicks no longer in a row
    for (unsigned bits : {unsigned(kMbDoubleClickLine), 0u}) {
        SetMemoBehaviour(memo.h, bits);
        Send(memo.h, EM_SETSEL, 0, 0);
        ::Sleep(apart);
        for (int i = 0; i < 2; ++i) {
            Send(memo.h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            Send(memo.h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        }
        if (bits)
            EXPECT_EQ(sel(), std::make_pair(0, 13));
        else
            EXPECT_NE(sel(), std::make_pair(0, 13));
    }
    // A press inside the selection starts a new one instead of dragging the text.
    SetMemoBehaviour(memo.h, kMbNoDrag);
    Send(memo.h, EM_SETSEL, 0, 11);
    // Away from the clicks before, which the control would take for a double click.
    const int x2 = int(Send(memo.h, SCI_POINTXFROMPOSITION, 0, 2));
    Send(memo.h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x2, y));
    Send(memo.h, WM_LBUTTONUP, 0, MAKELPARAM(x2, y));
    EXPECT_EQ(sel(), std::make_pair(2, 2));
    // The selection hides while the memo has no focus.
    SetMemoBehaviour(memo.h, kMbHideSelection);
    Send(memo.h, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONHIDDEN), 1);
    Send(memo.h, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONHIDDEN), 0);
    SetMemoBehaviour(memo.h, 0);
}

// The caret and selection rules of the editor options: each bit against a memo without it.
TEST(SynMemo, BehaviourBitsShapeCaretKeysAndBlocks) {
    Window memo(L"TqvSyntaxMemo");
    auto key = [&](WPARAM vk) {
        Send(memo.h, WM_KEYDOWN, vk, 1);
        Send(memo.h, WM_KEYUP, vk, 1);
    };
    auto caret = [&] { return int(Send(memo.h, SCI_GETCURRENTPOS)); };
    struct Case {
        const char* what;
        unsigned bits;
        const wchar_t* text;
        int selFrom, selTo;
        std::vector<WPARAM> keys;
        int caret;
        int blockFrom = -1, blockTo = -1; // the block still marked (-1: none)
    } cases[] = {
        {"Home to the first non-blank", 0, L"    select", 8, 8, {VK_HOME}, 4},
        {"Home to the line's start", kMbPlainHome, L"    select", 8, 8, {VK_HOME}, 0},
        {"Down keeps the column it left", 0, L"abcdef\r\nab\r\nabcdef", 5, 5, {VK_DOWN, VK_DOWN}, 17},
        {"Down takes the column it lands on", kMbFreeColumn, L"abcdef\r\nab\r\nabcdef", 5, 5, {VK_DOWN, VK_DOWN}, 14},
        {"a key ends the block", 0, L"hello world", 0, 5, {VK_RIGHT}, 5},
        {"the block stays", kMbPersistentBlocks, L"hello world", 0, 5, {VK_RIGHT, VK_RIGHT}, 7, 0, 5},
        {"the block stays over Down", kMbPersistentBlocks, L"hello\r\nhello", 0, 3, {VK_DOWN}, 10, 0, 3},
        {"the block stays, free column too",
         kMbPersistentBlocks | kMbFreeColumn,
         L"hello\r\nhello",
         0,
         3,
         {VK_DOWN},
         10,
         0,
         3},
    };
    for (const Case& c : cases) {
        SetMemoBehaviour(memo.h, c.bits);
        Send(memo.h, WM_SETTEXT, 0, LPARAM(c.text));
        Send(memo.h, EM_SETSEL, WPARAM(c.selFrom), LPARAM(c.selTo));
        Send(memo.h, SCI_CHOOSECARETX); // as a click there would
        for (WPARAM k : c.keys) key(k);
        EXPECT_EQ(caret(), c.caret) << c.what;
        if (c.blockFrom < 0) {
            EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONS), 1) << c.what;
            EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONEMPTY), 1) << c.what;
        } else {
            ASSERT_EQ(Send(memo.h, SCI_GETSELECTIONS), 2) << c.what;
            EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONNSTART, 0), c.blockFrom) << c.what;
            EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONNEND, 0), c.blockTo) << c.what;
            // Typing goes in at the caret and lets the block go.
            Send(memo.h, WM_CHAR, L'X', 1);
            EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONS), 1) << c.what;
        }
    }
    // Delete takes the character at the caret and lets the kept block go, its text untouched.
    SetMemoBehaviour(memo.h, kMbPersistentBlocks);
    Send(memo.h, WM_SETTEXT, 0, LPARAM(L"hello world"));
    Send(memo.h, EM_SETSEL, 0, 5);
    key(VK_RIGHT);
    ASSERT_EQ(Send(memo.h, SCI_GETSELECTIONS), 2);
    key(VK_DELETE);
    EXPECT_EQ(Text(memo.h), L"hello orld");
    EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONS), 1);
    // The menu's Home runs through the same rule as the key.
    SetMemoBehaviour(memo.h, kMbPlainHome);
    Send(memo.h, WM_SETTEXT, 0, LPARAM(L"  x"));
    Send(memo.h, EM_SETSEL, 3, 3);
    ExecMemoCommand(memo.h, ecLineStart);
    EXPECT_EQ(caret(), 0);

    // Column selection given up once Esc ends it, or kept for the next selection.
    for (unsigned bits : {0u, unsigned(kMbKeepSelMode)}) {
        SetMemoBehaviour(memo.h, bits);
        Send(memo.h, WM_SETTEXT, 0, LPARAM(L"abcd\r\nefgh\r\nijkl"));
        Send(memo.h, EM_SETSEL, 0, 0);
        ASSERT_TRUE(ExecMemoCommand(memo.h, ecColumnSelect));
        key(VK_RIGHT);
        key(VK_DOWN);
        EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONMODE), SC_SEL_RECTANGLE);
        EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONS), 2);
        key(VK_ESCAPE);
        key(VK_DOWN);
        key(VK_RIGHT);
        if (bits) {
            EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONMODE), SC_SEL_RECTANGLE);
            EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONEMPTY), 0) << "the keys select a column again";
        } else {
            EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONMODE), SC_SEL_STREAM);
            EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONEMPTY), 1) << "the keys only move the caret";
        }
        ExecMemoCommand(memo.h, ecNormalSelect);
        key(VK_ESCAPE);
    }

    // A kept caret position follows the text, or stays at its line and column.
    for (unsigned bits : {0u, unsigned(kMbFixedMarkers)}) {
        SetMemoBehaviour(memo.h, bits);
        Send(memo.h, WM_SETTEXT, 0, LPARAM(L"one\r\ntwo\r\nthree\r\nfour"));
        Send(memo.h, EM_SETSEL, 6, 6); // line 1, column 1
        ASSERT_TRUE(ExecMemoCommand(memo.h, ecDropMarker));
        Send(memo.h, EM_SETSEL, 0, 0);
        Send(memo.h, EM_REPLACESEL, FALSE, LPARAM(L"new\r\n"));
        Send(memo.h, EM_SETSEL, 0, 0);
        ASSERT_TRUE(ExecMemoCommand(memo.h, ecCollectMarker));
        EXPECT_EQ(caret(), bits ? 6 : 11) << bits;
    }
    SetMemoBehaviour(memo.h, 0);
}

// Redo in one step what the typing did a character a step, up to the first other change.
TEST(SynMemo, GroupRedoRedoesARunOfTyping) {
    Window memo(L"TqvSyntaxMemo");
    for (unsigned bits : {unsigned(kMbSingleUndo), unsigned(kMbSingleUndo | kMbGroupRedo)}) {
        SetMemoBehaviour(memo.h, bits);
        Send(memo.h, WM_SETTEXT, 0, LPARAM(L""));
        for (wchar_t ch : std::wstring(L"ab")) Send(memo.h, WM_CHAR, ch, 1);
        Send(memo.h, WM_KEYDOWN, VK_RETURN, 1);
        for (wchar_t ch : std::wstring(L"cd")) Send(memo.h, WM_CHAR, ch, 1);
        while (Send(memo.h, SCI_CANUNDO)) Send(memo.h, SCI_UNDO);
        ASSERT_EQ(Text(memo.h), L"");
        Send(memo.h, SCI_REDO);
        EXPECT_EQ(Text(memo.h), bits & kMbGroupRedo ? L"ab" : L"a");
        if (bits & kMbGroupRedo) {
            Send(memo.h, EM_REDO);
            EXPECT_EQ(Text(memo.h), L"ab\r\n") << "the line break is a step of its own";
            ExecMemoCommand(memo.h, ecRedo);
            EXPECT_EQ(Text(memo.h), L"ab\r\ncd");
            EXPECT_EQ(Send(memo.h, SCI_CANREDO), 0);
        }
    }
    SetMemoBehaviour(memo.h, 0);
}

// A double click takes the blanks after the word; word wrap breaks at the right margin.
TEST(SynMemo, GreedySelectionAndWrapAtTheRightMargin) {
    Window memo(L"TqvSyntaxMemo");
    ::ShowWindow(memo.h, SW_SHOW);
    Send(memo.h, WM_SETTEXT, 0, LPARAM(L"select   a"));
    const int x = int(Send(memo.h, SCI_POINTXFROMPOSITION, 0, 2)),
              y = int(Send(memo.h, SCI_POINTYFROMPOSITION, 0, 2)) + 4;
    for (unsigned bits : {0u, unsigned(kMbGreedySelect)}) {
        SetMemoBehaviour(memo.h, bits);
        Send(memo.h, EM_SETSEL, 0, 0);
        ::Sleep(::GetDoubleClickTime() + 60); // not in a row with the clicks before
        // Posted, so that the clicks carry their own times as the user's do.
        for (int i = 0; i < 2; ++i) {
            ::PostMessageW(memo.h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            ::PostMessageW(memo.h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        }
        MSG msg;
        while (::PeekMessageW(&msg, memo.h, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONSTART), 0);
        EXPECT_EQ(Send(memo.h, SCI_GETSELECTIONEND), bits ? 9 : 6) << bits;
    }
    std::wstring line;
    for (int i = 0; i < 20; ++i) line += L"abcd ";
    Send(memo.h, WM_SETTEXT, 0, LPARAM(line.c_str()));
    Send(memo.h, SCI_SETWRAPMODE, SC_WRAP_WORD);
    Send(memo.h, SCI_SETEDGECOLUMN, 20);
    // The margin's line stands at twenty blanks' width from the text's left edge.
    const int left = int(Send(memo.h, SCI_GETMARGINLEFT)) + int(Send(memo.h, SCI_GETMARGINWIDTHN, 0)) +
                     int(Send(memo.h, SCI_GETMARGINWIDTHN, 1)) + int(Send(memo.h, SCI_GETMARGINWIDTHN, 2));
    const int edge = left + int(Send(memo.h, SCI_TEXTWIDTH, STYLE_DEFAULT, LPARAM("                    ")));
    const int lineH = int(Send(memo.h, SCI_TEXTHEIGHT, 0));
    LRESULT plainRows = 0;
    for (unsigned bits : {0u, unsigned(kMbWrapAtMargin), 0u}) {
        SetMemoBehaviour(memo.h, bits);
        ::UpdateWindow(memo.h);
        const LRESULT rows = Send(memo.h, SCI_WRAPCOUNT, 0);
        // The first row's last character, found from the start of the second row.
        const LRESULT second = Send(memo.h, SCI_POSITIONFROMPOINT, WPARAM(left + 1), lineH + lineH / 2);
        ASSERT_GT(second, 0);
        const int rowEnd = int(Send(memo.h, SCI_POINTXFROMPOSITION, 0, second - 1));
        if (bits) {
            EXPECT_GT(rows, plainRows);
            EXPECT_LT(rowEnd, edge) << "the rows end before the margin's line";
            EXPECT_GT(rowEnd, edge - 8 * int(Send(memo.h, SCI_TEXTWIDTH, STYLE_DEFAULT, LPARAM("abcd "))) / 5)
                << "and fill up to it";
        } else {
            plainRows = rows;
            EXPECT_GT(rowEnd, edge) << "the window's width a row";
        }
    }
}

// Which lines the number column numbers, style by style, as the view paints.
TEST(SynMemo, LineNumberingStyles) {
    Window memo(L"TqvSyntaxMemo");
    ::ShowWindow(memo.h, SW_SHOW);
    std::wstring text;
    for (int i = 1; i <= 40; ++i) text += L"line\r\n";
    Send(memo.h, WM_SETTEXT, 0, LPARAM(text.c_str()));
    SetMemoGutter(memo.h, true);
    Send(memo.h, EM_SETSEL, 5 * 6, 5 * 6); // line 5
    auto number = [&](int line) {
        char buf[32] = {};
        const LRESULT n = Send(memo.h, SCI_MARGINGETTEXT, WPARAM(line), LPARAM(buf));
        return std::string(buf, std::size_t(std::max<LRESULT>(n, 0)));
    };
    const std::string dot = "\xC2\xB7";
    struct Case {
        int style;
        std::vector<std::pair<int, std::string>> want; // line, what its number column shows
    } cases[] = {
        {1, {{0, "1"}, {3, dot}, {5, "6"}, {9, "10"}, {10, dot}}},
        {2, {{0, "1"}, {3, dot}, {4, "5"}, {5, "6"}, {9, "10"}}},
        {3, {{0, ""}, {4, ""}, {5, "6"}, {9, ""}}},
    };
    for (const Case& c : cases) {
        SetMemoLineNumbering(memo.h, c.style);
        EXPECT_EQ(MemoLineNumbering(memo.h), c.style);
        ::UpdateWindow(memo.h);
        EXPECT_EQ(Send(memo.h, SCI_GETMARGINTYPEN, 0), SC_MARGIN_RTEXT);
        for (const auto& [line, want] : c.want) EXPECT_EQ(number(line), want) << c.style << " line " << line;
    }
    // The caret's new line gets its number at the next paint.
    Send(memo.h, EM_SETSEL, 7 * 6, 7 * 6);
    ::InvalidateRect(memo.h, nullptr, FALSE);
    ::UpdateWindow(memo.h);
    EXPECT_EQ(number(7), "8");
    EXPECT_EQ(number(5), "");
    SetMemoLineNumbering(memo.h, 0);
    EXPECT_EQ(Send(memo.h, SCI_GETMARGINTYPEN, 0), SC_MARGIN_NUMBER);
    EXPECT_EQ(number(7), "");
}

TEST(SynMemo, FindsTextInUnits) {
    Window memo(L"TqvSyntaxMemo");
    Send(memo.h, WM_SETTEXT, 0, LPARAM(L"\x540d\xD83D\xDE00 select Sel\r\nSELECT"));
    struct Case {
        WPARAM flags;
        LONG min, max;
        const wchar_t* what;
        LRESULT at;
    };
    const Case cases[] = {
        {FR_DOWN, 0, -1, L"select", 4},  {FR_DOWN | FR_MATCHCASE, 0, -1, L"SELECT", 16},
        {FR_DOWN, 5, -1, L"select", 16}, {FR_DOWN | FR_WHOLEWORD, 0, -1, L"sel", 11},
        {0, 22, 0, L"select", 16}, // upwards from the end
        {0, 15, 0, L"select", 4},        {FR_DOWN, 0, -1, L"missing", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        FINDTEXTEXW ft{{c.min, c.max}, c.what, {0, 0}};
        EXPECT_EQ(Send(memo.h, EM_FINDTEXTEXW, c.flags, LPARAM(&ft)), c.at);
        if (c.at >= 0) EXPECT_EQ(ft.chrgText.cpMax - ft.chrgText.cpMin, LONG(wcslen(c.what)));
    }
}

// The four find messages answer as a rich edit control does over the same one-line text (a
// rich edit counts a line break as one character, so only one line compares), and the text is
// literal even where it reads as a pattern.
TEST(SynMemo, FindMessagesAnswerAsARichEditControl) {
    ::LoadLibraryW(L"riched20.dll");
    Window rich(L"RichEdit20W", WS_OVERLAPPEDWINDOW | ES_MULTILINE);
    Window memo(L"TqvSyntaxMemo");
    ASSERT_TRUE(rich.h && memo.h);
    const wchar_t* text = L"Select a.b FROM axb; select [sel] Selection x(y) SELECT sel";
    for (HWND w : {rich.h, memo.h}) Send(w, WM_SETTEXT, 0, LPARAM(text));
    struct Case {
        WPARAM flags;
        LONG min, max;
        const char* what;
    };
    const Case cases[] = {
        {FR_DOWN, 0, -1, "select"},
        {FR_DOWN | FR_MATCHCASE, 0, -1, "SELECT"},
        {FR_DOWN, 1, -1, "select"},
        {FR_DOWN | FR_WHOLEWORD, 0, -1, "sel"},
        {FR_DOWN, 0, -1, "a.b"},
        {FR_DOWN, 11, -1, "a.b"},
        {FR_DOWN, 0, -1, "x(y)"},
        {FR_DOWN, 0, 25, "select"},
        {FR_DOWN, 0, 26, "select"},
        {FR_DOWN, 30, 10, "select"},
        {0, 59, 0, "select"},
        {0, 40, 0, "select"},
        {0, 59, 0, "sel"},
        {0, 59, 0, "SELECT"},
        {FR_MATCHCASE, 59, 0, "Sel"},
        {FR_WHOLEWORD, 55, 0, "sel"},
        {FR_DOWN, 0, -1, "missing"},
        {FR_DOWN, 70, -1, "sel"},
        {0, 10, 40, "select"},
        {0, 59, -1, "select"},
    };
    for (const Case& c : cases) {
        const std::wstring what(c.what, c.what + strlen(c.what));
        SCOPED_TRACE(what + L" from " + std::to_wstring(c.min) + L" to " + std::to_wstring(c.max) + L" flags " +
                     std::to_wstring(c.flags));
        FINDTEXTEXW r{{c.min, c.max}, what.c_str(), {-2, -2}}, m = r;
        const LRESULT expected = Send(rich.h, EM_FINDTEXTEXW, c.flags, LPARAM(&r));
        EXPECT_EQ(Send(memo.h, EM_FINDTEXTEXW, c.flags, LPARAM(&m)), expected);
        if (expected >= 0) {
            EXPECT_EQ(m.chrgText.cpMin, r.chrgText.cpMin);
            EXPECT_EQ(m.chrgText.cpMax, r.chrgText.cpMax);
        }
        FINDTEXTW w{{c.min, c.max}, what.c_str()};
        EXPECT_EQ(Send(memo.h, EM_FINDTEXTW, c.flags, LPARAM(&w)), expected);
        FINDTEXTEXA a{{c.min, c.max}, c.what, {-2, -2}};
        EXPECT_EQ(Send(memo.h, EM_FINDTEXTEX, c.flags, LPARAM(&a)), expected);
        if (expected >= 0) {
            EXPECT_EQ(a.chrgText.cpMax, r.chrgText.cpMax);
        }
        FINDTEXTA a1{{c.min, c.max}, c.what};
        EXPECT_EQ(Send(memo.h, EM_FINDTEXT, c.flags, LPARAM(&a1)), expected);
    }
    // Without text or structure nothing is found.
    EXPECT_EQ(Send(memo.h, EM_FINDTEXTW, FR_DOWN, 0), -1);
    FINDTEXTW none{{0, -1}, nullptr};
    EXPECT_EQ(Send(memo.h, EM_FINDTEXTW, FR_DOWN, LPARAM(&none)), -1);
}

// EM_GETTEXTRANGE writes inside the caller's buffer of cpMax - cpMin units and the NUL, also
// when the range starts or ends inside a surrogate pair (the pair is never split).
TEST(SynMemo, TextRangeStaysInsideTheCallersBuffer) {
    Window memo(L"TqvSyntaxMemo");
    Send(memo.h, WM_SETTEXT, 0, LPARAM(L"a\xD83D\xDE00\x540d\r\nbc\xD83D\xDE01"));
    struct Case {
        LONG min, max;
        const wchar_t* want;
    };
    const Case cases[] = {
        {0, 3, L"a\xD83D\xDE00"},
        {2, 4, L"\xD83D\xDE00"}, // starts inside the pair: the pair fills the room
        {2, 3, L""},             // the pair does not fit one unit
        {1, 2, L""},             // ends inside the pair
        {3, 7, L"\x540d\r\nb"},
        {7, 9, L"c"},
        {0, -1, L"a\xD83D\xDE00\x540d\r\nbc\xD83D\xDE01"},
        {20, 30, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + "-" + std::to_string(c.max));
        std::vector<wchar_t> buf(16, L'#');
        const LONG room = c.max < 0 ? 10 : std::max<LONG>(0, std::min<LONG>(c.max, 10) - std::min<LONG>(c.min, 10));
        TEXTRANGEW r{{c.min, c.max}, buf.data()};
        const LRESULT n = Send(memo.h, EM_GETTEXTRANGE, 0, LPARAM(&r));
        EXPECT_EQ(std::wstring(buf.data(), size_t(std::max<LRESULT>(n, 0))), c.want);
        EXPECT_EQ(buf[size_t(n)], L'\0');
        EXPECT_LE(n, room);
        for (size_t i = size_t(room) + 1; i < buf.size(); ++i) EXPECT_EQ(buf[i], L'#') << i;
    }
}

// Memos made, shown with gutter, ruler and SQL styles, painted and destroyed give back every
// GDI object and device context they made (the ruler's font too). GetGuiResources counts
// nothing under Wine, so the tally watches the program's own GDI calls.
TEST(SynMemo, DestroyedMemosLeaveNoGdiObjects) {
    TGdiTally tally;
    ASSERT_TRUE(tally.Installed());
    HWND host = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(host);
    std::size_t whileShown = 0;
    for (int i = 0; i < 50; ++i) {
        Window memo(L"TqvSyntaxMemo", WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL, host);
        ASSERT_TRUE(memo.h);
        SetMemoSqlLexer(memo.h, sdTSql);
        SetMemoGutter(memo.h, true);
        SetMemoRuler(memo.h, true);
        Send(memo.h, WM_SETTEXT, 0, LPARAM(L"select a, b -- the columns\r\nfrom t where x = 'y'"));
        Send(memo.h, EM_SETSEL, 12, 12);
        ::RedrawWindow(memo.h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        whileShown = std::max(whileShown, tally.LiveCount());
    }
    ::DestroyWindow(host);
    EXPECT_GT(whileShown, 0u); // the tally saw what the memos made
    std::string left;
    for (const auto& [h, by] : tally.Live()) left += by + " ";
    EXPECT_EQ(tally.LiveCount(), 0u) << left;
}

// The ruler's caret mark follows the caret (it is drawn again after a selection message, not
// after the reads between): the red mark's place in the band, read back from the window.
TEST(SynMemo, RulerMarksTheCaretsColumn) {
    Window memo(L"TqvSyntaxMemo", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(memo.h);
    Send(memo.h, WM_SETTEXT, 0, LPARAM(L"select a, b, c, d, e, f, g, h from t"));
    SetMemoRuler(memo.h, true);
    auto markX = [&] {
        RECT wr, cr;
        ::GetWindowRect(memo.h, &wr);
        ::GetClientRect(memo.h, &cr);
        POINT origin{0, 0};
        ::ClientToScreen(memo.h, &origin);
        const int left = origin.x - wr.left, row = origin.y - wr.top - 4; // inside the mark
        HDC dc = ::GetWindowDC(memo.h);
        int found = -1;
        for (int x = 0; x < cr.right && found < 0; ++x)
            if (::GetPixel(dc, left + x, row) == RGB(200, 0, 0)) found = x;
        ::ReleaseDC(memo.h, dc);
        return found;
    };
    Send(memo.h, EM_SETSEL, 10, 10);
    const int at10 = markX();
    for (int l = 0; l < 3; ++l) Send(memo.h, EM_LINELENGTH, 0); // reads leave the mark alone
    EXPECT_EQ(markX(), at10);
    Send(memo.h, EM_SETSEL, 30, 30);
    const int at30 = markX();
    ASSERT_GE(at10, 0);
    ASSERT_GE(at30, 0);
    const auto x = [&](int pos) { return int(Send(memo.h, SCI_POINTXFROMPOSITION, 0, pos)); };
    EXPECT_EQ(at30 - at10, x(30) - x(10));
    // The caret stays; the text grows wider by zoom, then by a larger font once painted.
    const int before = x(30);
    Send(memo.h, SCI_SETZOOM, 4);
    EXPECT_EQ(markX() - at30, x(30) - before);
    const int zoomed = markX(), zoomedX = x(30);
    Send(memo.h, SCI_STYLESETSIZE, STYLE_DEFAULT, 16);
    Send(memo.h, SCI_STYLECLEARALL);
    ::UpdateWindow(memo.h);
    ASSERT_NE(x(30), zoomedX);
    EXPECT_EQ(markX() - zoomed, x(30) - zoomedX);
}

// The gutter is as wide as what it shows: the line numbers for the line count's digits, a
// narrow bookmark column, the fold column only while folding is on; a paint measures again
// once the line count, the numbers' font or the zoom changed. The pixels agree: the gutter
// ends where the text's white begins, and the fold column is one even grey.
TEST(SynMemo, GutterColumnsFollowTheLinesTheFontsAndFolding) {
    Window memo(L"TqvSyntaxMemo", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(memo.h);
    ::SetWindowPos(memo.h, HWND_TOP, 0, 0, 500, 300, SWP_SHOWWINDOW);
    SetMemoGutter(memo.h, true);
    const auto lines = [&](int n) {
        std::wstring t;
        for (int i = 1; i < n; ++i) t += L"x\r\n";
        Send(memo.h, WM_SETTEXT, 0, LPARAM(t.c_str()));
        Send(memo.h, SCI_GOTOPOS, 0);
        ::UpdateWindow(memo.h);
    };
    const auto width = [&](int margin) { return int(Send(memo.h, SCI_GETMARGINWIDTHN, WPARAM(margin))); };
    const auto digit = [&] { return int(Send(memo.h, SCI_TEXTWIDTH, STYLE_LINENUMBER, LPARAM("9"))); };
    const auto lineH = [&] { return int(Send(memo.h, SCI_TEXTHEIGHT, 0)); };
    // The gutter's pixels on a row below the text: how far from the left they go before the
    // text's white, and whether the fold column [from, to) is all of one grey.
    const auto gutterEnd = [&] {
        HDC dc = ::GetDC(memo.h);
        const int y = lineH() * 4 + lineH() / 2;
        int x = 0;
        while (x < 300 && ::GetPixel(dc, x, y) != RGB(255, 255, 255)) ++x;
        ::ReleaseDC(memo.h, dc);
        return x;
    };
    const auto evenGrey = [&](int from, int to) {
        HDC dc = ::GetDC(memo.h);
        bool even = to > from;
        for (int y = lineH() * 4; y < lineH() * 5; ++y)
            for (int x = from; x < to; ++x) even = even && ::GetPixel(dc, x, y) == RGB(245, 245, 245);
        ::ReleaseDC(memo.h, dc);
        return even;
    };

    lines(3);
    const int numbers = width(0), marks = width(1), folds = width(2);
    EXPECT_LE(numbers, 3 * digit() + 2) << "two digits and a half, not room for thousands of lines";
    EXPECT_GE(marks, digit() + 2) << "a numbered bookmark is a digit";
    EXPECT_LE(marks, lineH()) << "the bookmark column is narrow";
    EXPECT_GE(folds, lineH() - 4);
    EXPECT_LE(folds, lineH());
    EXPECT_EQ(gutterEnd(), numbers + marks + folds);
    EXPECT_TRUE(evenGrey(numbers + marks, numbers + marks + folds)) << "no checkered fold column";

    lines(150);
    EXPECT_EQ(width(0), numbers + digit()) << "a third digit";
    lines(3);
    EXPECT_EQ(width(0), numbers);

    SetMemoFolding(memo.h, false);
    ::UpdateWindow(memo.h);
    EXPECT_FALSE(MemoFoldingOn(memo.h));
    EXPECT_EQ(width(2), 0);
    EXPECT_EQ(gutterEnd(), numbers + marks);
    SetMemoFolding(memo.h, true);
    EXPECT_EQ(width(2), folds);

    Send(memo.h, SCI_STYLESETSIZE, STYLE_LINENUMBER, 16);
    ::UpdateWindow(memo.h);
    EXPECT_GT(width(0), numbers);
    EXPECT_GT(width(1), marks);
    EXPECT_EQ(width(0), 3 * digit()) << "measured in the new font";
    Send(memo.h, SCI_SETZOOM, 6);
    ::UpdateWindow(memo.h);
    EXPECT_GT(width(2), folds) << "the fold column follows the line height";
    EXPECT_EQ(gutterEnd(), width(0) + width(1) + width(2));
}

// The memo's setters reach only our memo windows: another window's extra bytes are never
// taken for a memo's state.
TEST(SynMemo, SettersLeaveOtherWindowsAlone) {
    Window edit(L"EDIT");
    Window memo(L"TqvSyntaxMemo");
    ASSERT_TRUE(edit.h && memo.h);
    SetMemoIncrementalSearch(edit.h, true);
    SetMemoGutter(edit.h, true);
    SetMemoRuler(edit.h, true);
    EXPECT_FALSE(MemoGutterVisible(edit.h));
    EXPECT_FALSE(MemoRulerVisible(edit.h));
    EXPECT_EQ(Send(edit.h, WM_QV_INCSEARCH), 0);
    SetMemoIncrementalSearch(memo.h, true);
    EXPECT_EQ(Send(memo.h, WM_QV_INCSEARCH), 1);
    SetMemoRuler(memo.h, true);
    EXPECT_EQ(Send(memo.h, WM_QV_RULERHEIGHT), kMemoRulerHeight);

    // A window of another class with as many extra bytes as a memo's, holding at the memo's
    // offset a pointer to a block of ones: read as a memo's state, its flags would be set and
    // the setters would write into it.
    Window probe(L"TqvSyntaxMemo");
    WNDCLASSEXW mc{sizeof(mc)};
    ASSERT_TRUE(::GetClassInfoExW(reinterpret_cast<HINSTANCE>(::GetClassLongPtrW(probe.h, GCLP_HMODULE)),
                                  L"TqvSyntaxMemo", &mc));
    WNDCLASSEXW rc{sizeof(rc)};
    rc.lpfnWndProc = ::DefWindowProcW;
    rc.cbWndExtra = mc.cbWndExtra;
    rc.hInstance = ::GetModuleHandleW(nullptr);
    rc.lpszClassName = L"QvTestRoomyWindow";
    ASSERT_NE(::RegisterClassExW(&rc), 0);
    Window roomy(L"QvTestRoomyWindow");
    ASSERT_NE(roomy.h, nullptr);
    std::vector<unsigned char> block(1 << 16, 1);
    const int offset = mc.cbWndExtra - int(sizeof(void*));
    ::SetWindowLongPtrW(roomy.h, offset, reinterpret_cast<LONG_PTR>(block.data()));
    ASSERT_FALSE(MemoGutterVisible(roomy.h));
    ASSERT_FALSE(MemoRulerVisible(roomy.h));
    ASSERT_FALSE(MemoLineNumbersVisible(roomy.h));
    ASSERT_EQ(MemoStyler(roomy.h), nullptr);
    SetMemoIncrementalSearch(roomy.h, false);
    SetMemoGutter(roomy.h, false);
    SetMemoLineNumbers(roomy.h, false);
    SetMemoRuler(roomy.h, false);
    EXPECT_EQ(::GetWindowLongPtrW(roomy.h, offset), reinterpret_cast<LONG_PTR>(block.data()));
    EXPECT_EQ(std::count(block.begin(), block.end(), 1), std::ptrdiff_t(block.size())) << "the block was written";
    ::DestroyWindow(roomy.h);
    roomy.h = nullptr;
    ::UnregisterClassW(L"QvTestRoomyWindow", ::GetModuleHandleW(nullptr));
}

// A double click selects a word by the memo's word characters: a quoted name whole when both
// quotes are word characters, and a quote on one side only left out when the memo trims them.
TEST(SynMemo, ADoubleClickSelectsAWordByTheMemosWordRules) {
    struct Case {
        const char* what;
        const wchar_t* text;
        size_t at; // a character inside the word clicked
        const char* extra;
        bool trim;
        const wchar_t* selected;
    } cases[] = {
        {"brackets are word characters", L"select [emp_id] from t", 9, "[]", true, L"[emp_id]"},
        {"a lone opening bracket is left out", L"select x from [t", 15, "[]", true, L"t"},
        {"untrimmed it stays", L"select x from [t", 15, "[]", false, L"[t"},
        {"a lone backquote before a blank", L"select `a b` from t", 8, "`", true, L"a"},
        {"a lone closing quote", L"select a\" from t", 7, "\"", true, L"a"},
        {"plain letters and digits", L"select [emp_id] from t", 9, "", true, L"emp_id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window memo(L"TqvSyntaxMemo");
        ASSERT_TRUE(memo.h);
        ::ShowWindow(memo.h, SW_SHOWNOACTIVATE);
        SetMemoWordRules(memo.h, c.extra, c.trim);
        ::SetWindowTextW(memo.h, c.text);
        POINTL pt{};
        Send(memo.h, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), LPARAM(c.at));
        const LPARAM xy = MAKELPARAM(pt.x + 2, pt.y + 5);
        for (int k = 0; k < 2; ++k) {
            Send(memo.h, WM_LBUTTONDOWN, MK_LBUTTON, xy);
            Send(memo.h, WM_LBUTTONUP, 0, xy);
        }
        DWORD b = 0, e = 0;
        Send(memo.h, EM_GETSEL, reinterpret_cast<WPARAM>(&b), reinterpret_cast<LPARAM>(&e));
        EXPECT_EQ(EncodeUtf8(std::wstring(c.text).substr(b, e - b)), EncodeUtf8(c.selected));
    }
}

// Links: the addresses in view are marked once the memo paints, a Ctrl+click opens what the
// address opens, a plain click only moves the caret, and switched off nothing is marked.
TEST(SynMemo, AddressesInViewAreLinksThatACtrlClickOpens) {
    static std::vector<std::wstring> opened;
    opened.clear();
    SetMemoUrlOpener([](const std::wstring& t) { opened.push_back(t); });
    Window memo(L"TqvSyntaxMemo");
    ASSERT_TRUE(memo.h);
    ::ShowWindow(memo.h, SW_SHOWNOACTIVATE);
    const std::wstring text = L"-- see www.example.org and dba@example.com\nselect 1";
    ::SetWindowTextW(memo.h, text.c_str());
    SetMemoUrlHighlight(memo.h, true);
    ::UpdateWindow(memo.h);
    auto marked = [&](size_t at) { return Send(memo.h, SCI_INDICATORVALUEAT, 28, LPARAM(at)) != 0; };
    EXPECT_TRUE(marked(text.find(L"www")));
    EXPECT_TRUE(marked(text.find(L".org") + 3));
    EXPECT_FALSE(marked(text.find(L" and")));
    EXPECT_TRUE(marked(text.find(L"dba")));
    EXPECT_FALSE(marked(text.find(L"select")));
    // Drawn blue and underlined: blue pixels under the address, none under the plain words.
    auto blue = [&](size_t from, size_t to) {
        POINTL a{}, b{};
        Send(memo.h, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&a), LPARAM(from));
        Send(memo.h, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&b), LPARAM(to));
        int n = 0;
        for (int y = a.y; y < a.y + 17; ++y)
            for (int x = a.x; x < b.x; ++x) {
                const COLORREF c = ScreenPixel(memo.h, x, y);
                n += GetBValue(c) > 180 && GetRValue(c) < 90 && GetGValue(c) < 90;
            }
        return n;
    };
    wchar_t tmp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, tmp);
    EXPECT_TRUE(SaveWindowPng(std::wstring(tmp) + L"qv-memo-links.png", memo.h));
    EXPECT_GT(blue(text.find(L"www"), text.find(L" and")), 20);
    EXPECT_EQ(blue(text.find(L"see"), text.find(L"www") - 1), 0);
    auto click = [&](size_t at, WPARAM keys) {
        POINTL pt{};
        Send(memo.h, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), LPARAM(at));
        const LPARAM xy = MAKELPARAM(pt.x + 2, pt.y + 5);
        Send(memo.h, WM_LBUTTONDOWN, MK_LBUTTON | keys, xy);
        Send(memo.h, WM_LBUTTONUP, keys, xy);
    };
    click(text.find(L"example.org"), 0);
    EXPECT_TRUE(opened.empty()) << "a plain click edits";
    click(text.find(L"example.org"), MK_CONTROL);
    click(text.find(L"example.com"), MK_CONTROL);
    click(text.find(L"select"), MK_CONTROL);
    EXPECT_EQ(opened, (std::vector<std::wstring>{L"http://www.example.org", L"mailto:dba@example.com"}));
    SetMemoUrlHighlight(memo.h, false);
    ::UpdateWindow(memo.h);
    EXPECT_FALSE(marked(text.find(L"www")));
    SetMemoUrlOpener(nullptr);
}

} // namespace qv
