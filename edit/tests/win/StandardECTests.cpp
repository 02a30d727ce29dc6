// The standard adapter against real EDIT and RichEdit controls, and the window classification.
#include <gtest/gtest.h>
#include <windows.h>
#include <richedit.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>
#include <string>

#include "edit/win/EditChoiceWin.h"
#include "edit/win/StandardEC.h"
#include "edit/win/VsTextEC.h"

namespace qv {

namespace {

// Owns one top-level window for a test. Declared before the adapter, it is destroyed after it, so
// the handle stays valid for the adapter's whole life.
struct Window {
    HWND h = nullptr;
    Window(const wchar_t* cls, DWORD style, const wchar_t* title = L"") {
        h = ::CreateWindowExW(0, cls, title, style, 0, 0, 400, 300, nullptr, nullptr, ::GetModuleHandleW(nullptr),
                              nullptr);
    }
    ~Window() {
        if (h) ::DestroyWindow(h);
    }
    TWndHandle wnd() const { return reinterpret_cast<TWndHandle>(h); }
};

// ES_AUTOHSCROLL keeps the control from wrapping words, so its lines are those of the text. The
// line numbers and counts in these tests depend on that.
const DWORD kMultiEdit = WS_OVERLAPPEDWINDOW | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_VSCROLL;

// The text starts two characters into the buffer. It is whichever line the adapter read last, so
// call this right after GetLine or GetCurLine.
std::wstring CachedLine(TEditCtrl& ec) { return std::wstring(ec.line.txt.data() + 2, size_t(ec.line.len)); }

void ExerciseEditing(TStandardEC& ec) {
    ec.SetText(L"select a\r\nfrom tab\r\nwhere x = 1");
    EXPECT_EQ(ec.GetLineCount(), 3);
    int l1 = ec.GetLinePos(1);
    EXPECT_GT(l1, 8);
    EXPECT_EQ(ec.GetLineLen(1), 8);
    EXPECT_EQ(ec.GetLineNum(l1 + 2), 1);

    // Characters 5 to 8 of "from tab" are "tab", the word that PutText replaces further down.
    TEditPos p{l1 + 5, 1, l1 + 8, 1};
    ec.SetCurSel(&p);
    TEditPos got;
    ASSERT_GE(ec.GetCurSel(&got), 0);
    EXPECT_EQ(got.sPos, l1 + 5);
    EXPECT_EQ(got.ePos, l1 + 8);
    EXPECT_EQ(got.sLine, 1);

    ec.PutText(L"emp");
    ASSERT_TRUE(ec.GetCurLine(&got));
    EXPECT_EQ(CachedLine(ec).substr(0, 8), L"from emp");

    TEditToken t;
    t.pos = TEditPos{l1 + 7, 1, l1 + 7, 1};
    ASSERT_TRUE(ec.GetTokenL(t, 1));
    EXPECT_EQ(t.Text(), L"emp");
    // Leftwards from the start of line 1 reaches the last word of line 0.
    t.pos = TEditPos{l1, 1, l1, 1};
    t.pos.sPos -= 1;
    ASSERT_TRUE(ec.GetTokenL(t, 0));
    EXPECT_EQ(t.Text(), L"a");
    EXPECT_EQ(t.pos.sLine, 0);

    TEditPos del{0, 0, 7, 0};
    ec.DelCurSel(&del);
    std::wstring text = ec.GetText();
    // Parts of the text are compared, not the whole, since the two controls may return different
    // line break characters.
    EXPECT_EQ(text.substr(0, 1), L"a");
    EXPECT_NE(text.find(L"from emp"), std::wstring::npos);
}

} // namespace

TEST(StandardECWin, PlainEditControlLinesCaretAndEdits) {
    Window w(L"EDIT", kMultiEdit);
    ASSERT_TRUE(w.h);
    ::SendMessageW(w.h, EM_SETLIMITTEXT, 0, 0);
    TStandardEC ec(w.wnd(), nullptr, false);
    EXPECT_EQ(ec.code, ecStdEdit);
    EXPECT_FALSE(ec.isRich);
    EXPECT_EQ(ec.eolPos, 1);
    ExerciseEditing(ec);
    EXPECT_EQ(ec.GetCoord(0, 0).y, ec.GetCoord(0, 1).y);
}

TEST(StandardECWin, RichEditInRichTextModeIsDrivenBySendMessage) {
    // Loading the library registers the RichEdit20W window class, so it has to come before the
    // window is created.
    HMODULE lib = ::LoadLibraryW(L"riched20.dll");
    ASSERT_TRUE(lib);
    Window w(L"RichEdit20W", kMultiEdit);
    ASSERT_TRUE(w.h);
    TStandardEC ec(w.wnd(), nullptr, false);
    EXPECT_TRUE(ec.isRich);
    EXPECT_TRUE(ec.isRichTxt);
    EXPECT_EQ(ec.code, ecWordPad);
    EXPECT_TRUE(ec.isSendMsg);
    EXPECT_EQ(ec.eolPos, 0);
    ExerciseEditing(ec);
}

TEST(StandardECWin, LinesOver65535CharactersAreReadInPart) {
    Window w(L"EDIT", kMultiEdit);
    ASSERT_TRUE(w.h);
    ::SendMessageW(w.h, EM_SETLIMITTEXT, 0, 0);
    TStandardEC ec(w.wnd(), nullptr, false);
    std::wstring longLine(70000, L'x');
    // A distinct first character shows below that the part read is the beginning of the line and
    // not a later stretch.
    longLine[0] = L'a';
    ec.SetText(longLine + L"\r\nnext line");
    ASSERT_EQ(ec.GetLineCount(), 2);
    // EM_GETLINE takes its buffer size from a 16-bit word, so 65535 characters is the most one
    // read can ask for. The adapter reports the same limit as the line's length, 4465 short of the
    // 70000 set.
    EXPECT_EQ(ec.GetLineLen(0), 65535);
    TEditPos p{10, 0, 10, 0};
    ec.GetLine(&p);
    EXPECT_EQ(ec.line.len, 65535);
    EXPECT_EQ(ec.line.txt[2], L'a');
    EXPECT_EQ(ec.line.pos.sLine, 0);
    TEditPos beyond{66000, 0, 66000, 0};
    ec.GetLine(&beyond);
    EXPECT_EQ(ec.line.pos.sLine, 1);
    EXPECT_EQ(CachedLine(ec), L"next line");
}

TEST(EditChoiceWin, ClassNamesAndStylesGiveEditCodes) {
    static const wchar_t* classes[] = {L"Abc",
                                       L"Scin",
                                       L"SWT_Window0",
                                       L"SqlplusWClass",
                                       L"OKttbx",
                                       L"wedit",
                                       L"wxWindowClassNR",
                                       L"TScrivlet",
                                       L"VsTextEditPane",
                                       L"DimensionEdit",
                                       L"WindowsForms10.Window.8.app",
                                       L"WindowsForms10.EDIT.app",
                                       L"WindowsForms10x",
                                       L"HwndWrapper[x]",
                                       L"LEdit32",
                                       L"EditControl",
                                       L"TSciMemo"};
    // EDIT is missing from the list because Windows provides it. A name another test has
    // registered keeps its earlier class, as a second registration just fails; the cases need no
    // more than that the class exists.
    for (const wchar_t* c : classes) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = c;
        ::RegisterClassW(&wc);
    }
    struct Case {
        const wchar_t* cls;
        DWORD style;
        const wchar_t* title;
        TEditCode code;
    };
    const DWORD plain = WS_OVERLAPPEDWINDOW & ~WS_VSCROLL;
    // Several classes appear twice with one thing changed, to show what decides: ES_MULTILINE for
    // EDIT and wedit, WS_VSCROLL for OKttbx, the window title for wxWindowClassNR.
    const Case cases[] = {
        {L"EDIT", plain, L"", ecNone},
        {L"EDIT", plain | ES_MULTILINE, L"", ecStandard},
        {L"Abc", plain, L"", ecStandard},
        {L"Scin", plain, L"", ecWxStc},
        {L"SWT_Window0", plain, L"", ecJavaSwt},
        {L"SqlplusWClass", plain, L"", ecLinear},
        {L"OKttbx", plain | WS_VSCROLL, L"", ecAccess},
        {L"OKttbx", plain, L"", ecNone},
        {L"wedit", plain | ES_MULTILINE, L"", ecWedit},
        {L"wedit", plain, L"", ecNone},
        {L"wxWindowClassNR", plain, L"stcwindow", ecWxStc},
        {L"wxWindowClassNR", plain, L"other", ecStandard},
        {L"TScrivlet", plain, L"", ecUcEdit},
        {L"TSciMemo", plain, L"", ecWxStc},
        {L"VsTextEditPane", plain, L"", ecVsEdit},
        {L"DimensionEdit", plain, L"", ecDimEdit},
        {L"WindowsForms10.Window.8.app", plain, L"", ecNone}, // no Actipro assembly loaded
        {L"WindowsForms10.EDIT.app", plain | ES_MULTILINE, L"", ecStandard},
        {L"WindowsForms10.EDIT.app", plain, L"", ecNone},
        {L"WindowsForms10x", plain, L"", ecNone},
        {L"HwndWrapper[x]", plain, L"", ecWpfEdit},
        {L"LEdit32", plain, L"", ecLEdit},
        {L"EditControl", plain, L"", ecUltraEdit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        Window w(c.cls, c.style, c.title);
        ASSERT_TRUE(w.h);
        EXPECT_EQ(GetEditCode(w.wnd()), c.code);
    }
    EXPECT_EQ(GetActiproEditorKind(), 0);
    EXPECT_EQ(GetActiproEditorKind(), 0);
}

TEST(EditChoiceWin, FailedProbesFallBackToTheStandardAdapter) {
    Window w(L"EDIT", kMultiEdit);
    InstallWin32EditAdapters();
    // A plain EDIT window cannot back either code. The caller still gets a working TStandardEC and
    // not null.
    for (TEditCode code : {ecActipro, ecJavaSwt}) {
        std::unique_ptr<TEditCtrl> ec(CreateEditCtrl(code, w.wnd(), nullptr, false));
        ASSERT_TRUE(ec);
        EXPECT_NE(dynamic_cast<TStandardEC*>(ec.get()), nullptr);
    }
    std::unique_ptr<TEditCtrl> clone(CreateEditCtrl(ecStandard, w.wnd(), nullptr, true));
    EXPECT_TRUE(clone->isSendMsg);
    // Unlike the two codes above, this one gets its own adapter class even on a plain EDIT window.
    std::unique_ptr<TEditCtrl> wpf(CreateEditCtrl(ecWpfEdit, w.wnd(), nullptr, false));
    EXPECT_NE(dynamic_cast<TWpfTextEdit*>(wpf.get()), nullptr);
}

namespace {

// A syntax-memo stand-in that records the selections it is sent and answers the memo probe.
std::vector<std::pair<WPARAM, LPARAM>> gSelections;
// What the window procedure answers to message 0x1977. Set it before constructing an adapter, and
// put it back to 0 afterwards, since all windows of the recording classes share it.
LRESULT gMemoProbe = 0;
LRESULT CALLBACK RecordingMemoProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == EM_SETSEL) gSelections.emplace_back(w, l);
    if (msg == 0x1977) return gMemoProbe;
    if (msg == EM_GETTEXTMODE) return 0;
    return ::DefWindowProcW(h, msg, w, l);
}

} // namespace

TEST(StandardECWin, SyntaxMemoSelectionsAndProbe) {
    for (const wchar_t* cls : {L"TSyntaxMemoX", L"TqvSyntaxMemo1"}) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingMemoProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = cls;
        ::RegisterClassW(&wc);
    }
    Window w(L"TSyntaxMemoX", WS_OVERLAPPEDWINDOW);
    ASSERT_TRUE(w.h);
    gMemoProbe = 0;
    TStandardEC ec(w.wnd(), nullptr, false);
    EXPECT_EQ(ec.code, ecSynMemo);
    EXPECT_EQ(ec.eolPos, 0);
    // Drops whatever the constructor may have sent, so the comparison sees the messages of the
    // next call alone.
    gSelections.clear();
    ec.SetCurSel(5, 0);
    using Sel = std::vector<std::pair<WPARAM, LPARAM>>;
    // A caret at 5 takes three messages, in this order: a range from 7 to 5, one from 3 to 5, then
    // the empty selection at 5. The comparison fails if one is missing, added or moved.
    EXPECT_EQ(gSelections, (Sel{{7, 5}, {3, 5}, {5, 5}}));
    gSelections.clear();
    TEditPos back{9, 0, 4, 0};
    ec.SetCurSel(&back);
    // The range 9 to 4 is turned round to 4 to 9, and a short selection from 3 to 4 goes ahead of
    // it.
    EXPECT_EQ(gSelections, (Sel{{3, 4}, {4, 9}}));
    EXPECT_EQ(back.sPos, 4); // the caller's range is ordered

    Window q(L"TqvSyntaxMemo1", WS_OVERLAPPEDWINDOW);
    gMemoProbe = 1;
    TStandardEC qv(q.wnd(), nullptr, false);
    EXPECT_EQ(qv.code, ecSynMemoQV);
    EXPECT_TRUE(qv.isRichTxt);
    EXPECT_EQ(qv.GetLineHeight(), 17);
    gMemoProbe = 0;
}

TEST(StandardECWin, CoordinatesOfAPlainEditControl) {
    Window w(L"EDIT", kMultiEdit);
    ASSERT_TRUE(w.h);
    TStandardEC ec(w.wnd(), nullptr, false);
    ec.SetText(L"abc\r\nde");
    // Pixel values depend on the system's font, so the checks compare places with each other
    // instead of with fixed numbers.
    TPoint first = ec.GetCoord(0, 0), second = ec.GetCoord(0, 1);
    EXPECT_GE(first.y, 0);
    EXPECT_GT(second.x, first.x);
    // The second argument counts from the start of the text, not of the line, hence GetLinePos.
    TPoint line1 = ec.GetCoord(1, ec.GetLinePos(1));
    EXPECT_GT(line1.y, first.y);
    TPoint place = ec.GetCoordPos(second.x + 1, second.y + 1);
    EXPECT_EQ(place.x, 1);
    EXPECT_EQ(place.y, 0);
    EXPECT_GT(ec.GetLineHeight(), 0);
    EXPECT_GT(ec.charW, 0);
}

} // namespace qv

namespace qv {

// Where the text may have changed since the scanners last looked: our own writes and the host's
// messages seen around the control report where they begin, a change nobody saw everything.
TEST(StandardECWin, ChangesAreReportedFromWhereTheyBegin) {
    Window w(L"EDIT", kMultiEdit);
    ASSERT_TRUE(w.h);
    TStandardEC ec(w.wnd(), nullptr, false);
    ASSERT_TRUE(ec.tracksChanges);
    ec.SetText(L"select a\r\nfrom t\r\nwhere x = 1\r\nand y = 2\r\norder by a");
    int from = -1;
    // TakeChanges gives the earliest changed position and clears it. SetText touched everything,
    // so the first call gives 0 and the second, with nothing new, INT_MAX.
    ASSERT_TRUE(ec.TakeChanges(from));
    EXPECT_EQ(from, 0);
    ASSERT_TRUE(ec.TakeChanges(from));
    EXPECT_EQ(from, INT_MAX);

    std::wstring lines;
    ASSERT_TRUE(ec.GetLinesText(1, 2, lines));
    EXPECT_EQ(lines, L"from t\r\nwhere x = 1\r\n");
    lines.clear();
    // A last line past the end is cut to the text there is: 3 to 9 returns the two lines left, 3
    // and 4.
    ASSERT_TRUE(ec.GetLinesText(3, 9, lines));
    EXPECT_EQ(lines, L"and y = 2\r\norder by a");

    // Our own write at line 3.
    const int l3 = ec.GetLinePos(3);
    TEditPos at{l3 + 4, 3, l3 + 4, 3};
    ec.SetCurSel(&at);
    ec.PutText(L"z");
    ASSERT_TRUE(ec.TakeChanges(from));
    EXPECT_LE(from, l3 + 4);
    EXPECT_GE(ec.GetLineNum(from), 2);

    // A backspace the host gets at the start of line 2 joins it to line 1.
    const int l2 = ec.GetLinePos(2);
    ::SendMessageW(w.h, EM_SETSEL, WPARAM(l2), LPARAM(l2));
    // The note records the state before the message and NoteAfter compares with it, so the pair
    // must enclose the SendMessageW call.
    TEditCtrl::TChangeNote note = ec.NoteBefore(WM_CHAR, VK_BACK);
    ::SendMessageW(w.h, WM_CHAR, VK_BACK, 1);
    ec.NoteAfter(note);
    ASSERT_TRUE(ec.TakeChanges(from));
    EXPECT_LE(ec.GetLineNum(from), 1);

    // Moving the caret changes nothing; a change nobody saw puts everything in doubt.
    note = ec.NoteBefore(WM_KEYDOWN, VK_LEFT);
    ::SendMessageW(w.h, WM_KEYDOWN, VK_LEFT, 1);
    ec.NoteAfter(note);
    ASSERT_TRUE(ec.TakeChanges(from));
    EXPECT_EQ(from, INT_MAX);
    ::SendMessageW(w.h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"unseen"));
    ASSERT_TRUE(ec.TakeChanges(from));
    // Without a note there is no telling where the edit began, so the report falls back to the
    // start of the text.
    EXPECT_EQ(from, 0);
}

} // namespace qv
