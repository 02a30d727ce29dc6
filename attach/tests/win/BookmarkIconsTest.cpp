// Bookmarks over attached EDIT, RichEdit and Scintilla windows and our own memo: the commands
// that add, jump to, reset and clear them, their lines followed through edits above them, icons
// beside their lines with
// the line tinted, stacked at the edges while their lines are out of view, the "+" marker that
// creates a bookmark with one click and removes it with another, the screenshot shown over a
// stacked icon, and the wavy underline of an auto-correct offer.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "attach/BookmarkLayout.h"
#include "attach/TargetTypes.h"
#include "edit/EditCtrl.h"
#include "exec/worker/ExecProtocol.h"
#include "attach/tests/win/StockScintilla.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/EditorMarksWin.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/win/HyperHintWnd.h"
#include "ui/win/PanWnd.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

RECT ChildRect(HWND child, HWND parent) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

POINT ScreenPoint(HWND w, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(w, &p);
    return p;
}

// A click at the pointer, then the wait for what it does.
void Click(const std::function<bool()>& done) {
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    PumpUntil(done);
}

size_t Occurrences(const fs::path& file, const std::string& what) {
    const std::string s = ReadFileBytes(file);
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// An editor that, for EM_LINESCROLL, scrolls and draws its text at once and leaves the
// window's update region as it was: no paint message follows its scroll.
WNDPROC gEditProc = nullptr;
LRESULT CALLBACK DrawsOnScrollProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != EM_LINESCROLL) return ::CallWindowProcW(gEditProc, w, msg, wp, lp);
    HRGN before = ::CreateRectRgn(0, 0, 0, 0);
    const bool invalid = ::GetUpdateRgn(w, before, FALSE) > NULLREGION;
    const LRESULT r = ::CallWindowProcW(gEditProc, w, msg, wp, lp);
    HDC dc = ::GetDC(w);
    ::CallWindowProcW(gEditProc, w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    ::ReleaseDC(w, dc);
    ::ValidateRect(w, nullptr);
    if (invalid) ::InvalidateRgn(w, before, TRUE);
    ::DeleteObject(before);
    return r;
}

enum TKind { kEdit, kRich, kScintilla, kMemo };

class BookmarkIcons : public testing::TestWithParam<TKind> {
protected:
    fs::path dir = fs::temp_directory_path() / "qv_bookmark_icons";
    HWND main = nullptr, edit = nullptr;
    TTargetManager* t = nullptr;
    WNDPROC hostProc = nullptr; // the host editor's own procedure around the control's, when set

    void Open(TKind kind) {
        // The pointer is put away from where the editor will be: a move over an editor with
        // one-click creation on makes its (empty) bookmark list, which the tests count on not
        // being there yet.
        ASSERT_TRUE(MovePointerTo(POINT{1200, 1000}));
        InstallWin32Seams();
        SysSeams().msgBox = [](const std::wstring&, const std::wstring&, unsigned) { return 1; };
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe"));
        if (kind == kMemo) { // the test target attaches our memo too
            TPrefsRoot root((dir / "Quorvane.qvs").wstring());
            ASSERT_TRUE(root.Load());
            auto* tp = dynamic_cast<TTargetPref*>(root.targets->FindKid(kTestTarget));
            ASSERT_NE(tp, nullptr);
            tp->clsName += L",TqvSyntaxMemo";
            ASSERT_TRUE(root.Save());
        }
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        main = ::CreateWindowExW(0, L"STATIC", L"bookmarks host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 60, 540, 380,
                                 nullptr, nullptr, nullptr, nullptr);
        std::wstring text;
        std::string utf8;
        for (int i = 0; i < 100; ++i) {
            text += L"select " + std::to_wstring(i) + L" from dual;\r\n";
            utf8 += "select " + std::to_string(i) + " from dual;\r\n";
        }
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL;
        if (kind == kEdit) {
            edit = ::CreateWindowExW(0, L"EDIT", text.c_str(), style | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 520, 340,
                                     main, nullptr, nullptr, nullptr);
        } else if (kind == kRich) {
            ASSERT_NE(::LoadLibraryW(L"msftedit.dll"), nullptr);
            edit = ::CreateWindowExW(0, L"RICHEDIT50W", L"", style | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 520, 340,
                                     main, nullptr, nullptr, nullptr);
            ASSERT_NE(edit, nullptr);
            ::SetWindowTextW(edit, text.c_str());
        } else if (kind == kMemo) {
            ASSERT_TRUE(RegisterSynMemoClasses());
            edit = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", style | ES_MULTILINE, 0, 0, 520, 340, main, nullptr,
                                     nullptr, nullptr);
            ASSERT_NE(edit, nullptr);
            ::SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
            ::SetWindowTextW(edit, text.c_str());
        } else {
            ASSERT_NE(StockScintilla(), nullptr) << "the stock Scintilla.dll";
            edit = ::CreateWindowExW(0, L"Scintilla", L"", WS_CHILD | WS_VISIBLE, 0, 0, 520, 340, main, nullptr,
                                     nullptr, nullptr);
            ASSERT_NE(edit, nullptr);
            ::SendMessageW(edit, 2181 /* SCI_SETTEXT */, 0, reinterpret_cast<LPARAM>(utf8.c_str()));
        }
        ASSERT_NE(edit, nullptr);
        if (hostProc)
            gEditProc = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostProc)));
        ::SetForegroundWindow(main);
        ::SetFocus(edit);
        t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->edit && t->edit->ec);
        PumpQueued();
    }
    void TearDown() override {
        if (edit && ::IsWindow(edit)) AttachDetachWindow(edit);
        if (main) ::DestroyWindow(main);
        main = edit = nullptr;
        t = nullptr;
        delete TargetList;
        TargetList = nullptr;
        SysSeams().msgBox = nullptr;
    }
    TEditCtrl& Ec() { return *t->edit->ec; }
    int LineY(int line) { return Ec().GetCoord(line, Ec().GetLinePos(line)).y; }
    void CaretTo(int line) { Ec().SetCurSel(Ec().GetLinePos(line), line); }
    RECT Client() {
        RECT c{};
        ::GetClientRect(edit, &c);
        return c;
    }
    void Shot(const char* name) {
        RECT wr{};
        ::GetWindowRect(main, &wr);
        EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / name).wstring(), wr));
    }
};

const char* KindName(TKind k) {
    return k == kEdit ? "edit" : k == kRich ? "richedit" : k == kScintilla ? "scintilla" : "memo";
}

} // namespace

TEST_P(BookmarkIcons, IconsBesideTheirLinesTintTheLineAndStackWhenScrolledAway) {
    Open(GetParam());
    if (HasFatalFailure()) return;
    CaretTo(5);
    EXPECT_EQ(t->DoCmd(60965, '3'), 0); // "Add Bookmark" with the digit 3
    CaretTo(8);
    t->DoCmd(60965, 0); // the first free id: 1
    PumpUntil([&] {
        HWND i = BookmarkIconWnd(*t, 3);
        const int h = Ec().GetLineHeight();
        return i && ScreenPixel(i, 1, 8) == COLORREF(BookmarkColors(3).frame) &&
               ScreenPixel(edit, 330, LineY(5) + h / 2) == COLORREF(BookmarkColors(3).tint) &&
               ScreenPixel(edit, 330, LineY(8) + h / 2) == COLORREF(BookmarkColors(1).tint);
    });
    TBookmarksList* l = t->Bookmarks(false);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Count(), 2);
    EXPECT_EQ(l->FindLine(8)->id, 1);
    HWND icon = BookmarkIconWnd(*t, 3);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(::GetParent(icon), edit);
    const RECT c = Client();
    const int y5 = LineY(5), lh = Ec().GetLineHeight();
    RECT ir = ChildRect(icon, edit);
    EXPECT_EQ(ir.right, c.right - 1) << "at the right edge";
    EXPECT_EQ(ir.top, y5) << "beside its line";
    EXPECT_EQ(ir.bottom - ir.top, 16);
    // The icon's ring in the frame colour; its line tinted; the next line not.
    EXPECT_EQ(ScreenPixel(icon, 1, 8), COLORREF(BookmarkColors(3).frame));
    EXPECT_EQ(ScreenPixel(edit, 330, y5 + lh / 2), COLORREF(BookmarkColors(3).tint));
    EXPECT_EQ(ScreenPixel(edit, 330, LineY(6) + lh / 2), RGB(255, 255, 255));
    EXPECT_EQ(ScreenPixel(edit, 330, LineY(8) + lh / 2), COLORREF(BookmarkColors(1).tint));
    Shot((std::string("qv_bookmarks_") + KindName(GetParam()) + ".png").c_str());

    // Scrolled down: both lines lie above the view, their icons stack at the top edge in line
    // order, one step apart, and no line is tinted.
    Ec().ScrollTopLine(40);
    PumpUntil([&] {
        return ChildRect(icon, edit).top == Ec().GetTopRightOffset() && l->inViewCnt == 0 &&
               ScreenPixel(edit, 330, LineY(45) + Ec().GetLineHeight() / 2) == RGB(255, 255, 255);
    });
    ASSERT_EQ(icon, BookmarkIconWnd(*t, 3));
    ir = ChildRect(icon, edit);
    const RECT ir1 = ChildRect(BookmarkIconWnd(*t, 1), edit);
    EXPECT_EQ(ir.top, Ec().GetTopRightOffset());
    EXPECT_EQ(ir1.top, ir.top + std::max(16, lh));
    EXPECT_EQ(l->inViewCnt, 0);
    EXPECT_EQ(ScreenPixel(edit, 330, LineY(45) + lh / 2), RGB(255, 255, 255));
    // The command jumps back: the line in view again, beside its icon, caret at its start. The
    // pane query that refreshes an open bird's view first is answered by the target (the bird's
    // view tests show the refresh), so it never logs a missing pane layer.
    t->DoCmd(60967 | (3 << 16), 0);
    PumpUntil([&] { return Ec().GetCurSel().sLine == 5 && ChildRect(icon, edit).top == LineY(5); });
    EXPECT_EQ(Occurrences(dir / "log.txt", "Command 60953 not run"), 0u);
    const TEditPos sel = Ec().GetCurSel();
    EXPECT_EQ(sel.sLine, 5);
    EXPECT_EQ(ChildRect(icon, edit).top, LineY(5));
    // Clearing removes every icon.
    t->DoCmd(60968, 0);
    PumpUntil([&] { return BookmarkIconWnd(*t, 3) == nullptr && !::IsWindowVisible(icon); });
    EXPECT_EQ(BookmarkIconWnd(*t, 3), nullptr);
    EXPECT_FALSE(::IsWindowVisible(icon));
}

TEST_P(BookmarkIcons, CommandsAddJumpResetAndClearAndLinesFollowEditsAboveThem) {
    Open(GetParam());
    if (HasFatalFailure()) return;
    EXPECT_EQ(t->DoCmd(60969, 0), 1) << "no list yet: the free id is 1";
    EXPECT_EQ(t->DoCmd(60964, 0), 0);
    EXPECT_EQ(t->DoCmd(60966, 0), 0);
    EXPECT_EQ(t->Bookmarks(false), nullptr) << "60964 and 60966 do nothing";
    CaretTo(10);
    EXPECT_EQ(t->DoCmd(60965, '2'), 0);
    CaretTo(20);
    t->DoCmd(60965, VK_NUMPAD0 + 7); // a keypad digit
    CaretTo(30);
    t->DoCmd(60965, 0);
    TBookmarksList* l = t->Bookmarks(false);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Count(), 3);
    EXPECT_EQ(l->Find(2)->line, 10);
    EXPECT_EQ(l->Find(7)->line, 20);
    EXPECT_EQ(l->Find(1)->line, 30) << "parameter 0 takes the first free id";
    EXPECT_EQ(t->DoCmd(60969, 0), 3);
    t->DoCmd(60965, 'x');
    EXPECT_EQ(l->Count(), 3) << "not a digit: nothing added";
    // The same id again on its line toggles it off; on another line it moves there.
    CaretTo(30);
    t->DoCmd(60965, '1');
    EXPECT_EQ(l->Find(1), nullptr);
    CaretTo(35);
    t->DoCmd(60965, '1');
    EXPECT_EQ(l->Find(1)->line, 35);
    // Jumps: by digit and by the command's high word; the caret at the line's start.
    CaretTo(0);
    t->DoCmd(60967, '7');
    EXPECT_EQ(Ec().GetCurSel().sLine, 20);
    EXPECT_EQ(Ec().GetCurSel().sPos, Ec().GetLinePos(20));
    t->DoCmd(60967 | (2 << 16), 0);
    EXPECT_EQ(Ec().GetCurSel().sLine, 10);
    t->DoCmd(60967, '9');
    EXPECT_EQ(Ec().GetCurSel().sLine, 10) << "an id not set jumps nowhere";
    // The host resets bookmark 2 onto line 12 and asks a free id for line 15.
    ::SendMessageW(edit, WM_APP_RESETBOOKMARK, 2, 12);
    ::SendMessageW(edit, WM_APP_RESETBOOKMARK, static_cast<WPARAM>(-1), 15);
    ASSERT_EQ(l->Count(), 4);
    EXPECT_EQ(l->Find(2)->line, 12);
    EXPECT_EQ(l->FindLine(15)->id, 3);
    PumpQueued();

    // Each bookmark stays on its text through the edits made above it.
    auto lineText = [&](int line) {
        TEditPos p{Ec().GetLinePos(line), line, Ec().GetLinePos(line), line};
        Ec().GetLine(&p);
        return std::wstring(Ec().line.txt.data() + 2, size_t(std::max(0, Ec().line.len)));
    };
    auto onTheirText = [&](const char* step) {
        SCOPED_TRACE(step);
        PumpQueued();
        const std::pair<int, const wchar_t*> want[] = {{2, L"select 12 from dual;"},
                                                       {3, L"select 15 from dual;"},
                                                       {7, L"select 20 from dual;"},
                                                       {1, L"select 35 from dual;"}};
        ASSERT_EQ(l->Count(), 4);
        for (const auto& [id, text] : want) {
            ASSERT_NE(l->Find(id), nullptr) << id;
            EXPECT_EQ(EncodeUtf8(lineText(l->Find(id)->line)), EncodeUtf8(text)) << id;
        }
    };
    // Keys come through the thread's queue, as typed: some editors' Enter and Delete are seen
    // by the message hook only.
    auto press = [&](UINT key, LPARAM scan) {
        ::PostMessageW(edit, WM_KEYDOWN, key, scan | 1);
        ::PostMessageW(edit, WM_KEYUP, key, scan | 0xC0000001);
        PumpQueued();
    };
    // Enter typed at the start of line 3.
    CaretTo(3);
    press(VK_RETURN, 0x001C0000);
    onTheirText("Enter");
    EXPECT_EQ(l->Find(2)->line, 13);
    // Two lines pasted at the top.
    ASSERT_TRUE(CopyTextToClipboard(L"-- one\r\n-- two\r\n"));
    CaretTo(0);
    ::SendMessageW(edit, WM_PASTE, 0, 0);
    onTheirText("paste");
    EXPECT_EQ(l->Find(2)->line, 15);
    // Three whole lines selected and deleted.
    TEditPos sel{Ec().GetLinePos(1), 1, Ec().GetLinePos(4), 4};
    Ec().SetCurSel(&sel);
    press(VK_DELETE, 0x01530000);
    onTheirText("Delete");
    EXPECT_EQ(l->Find(2)->line, 12);
    // Clearing leaves no bookmark; the free id is 1 again.
    EXPECT_EQ(t->DoCmd(60968, 0), 0);
    EXPECT_EQ(l->Count(), 0);
    EXPECT_EQ(t->DoCmd(60969, 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Editors, BookmarkIcons, testing::Values(kEdit, kRich, kScintilla, kMemo),
                         [](const testing::TestParamInfo<TKind>& i) { return std::string(KindName(i.param)); });

class BookmarkMouse : public BookmarkIcons {};
// The pointer's work on each of the four editors.
class BookmarkClicks : public BookmarkIcons {
protected:
    std::string Png(const char* stem) { return std::string(stem) + "_" + KindName(GetParam()) + ".png"; }
};

TEST_P(BookmarkClicks, OneClickCreatesAndRemovesAndTheLineRestsUntilThePointerLeavesIt) {
    Open(GetParam());
    if (HasFatalFailure()) return;
    const RECT c = Client();
    const int lh = Ec().GetLineHeight();
    // Into the strip at the right edge over line 4.
    ASSERT_TRUE(MovePointerTo(ScreenPoint(edit, c.right - 10, LineY(4) + lh / 2)));
    PumpUntil([&] { return BookmarkMarkerWnd(*t) != nullptr; });
    HWND marker = BookmarkMarkerWnd(*t);
    ASSERT_NE(marker, nullptr) << "the + marker offered";
    TBookmarksList* l = t->Bookmarks(false);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->marker.id, 1) << "the number the new bookmark gets";
    EXPECT_EQ(ChildRect(marker, edit).top, LineY(4) - 2);
    PumpUntil([&] { return ::GetUpdateRect(marker, nullptr, FALSE) == FALSE; });
    Shot(Png("qv_bookmark_marker").c_str());
    // Onto the marker and click: bookmark 1 on line 4, the marker gone.
    RECT mr{};
    ::GetWindowRect(marker, &mr);
    ASSERT_TRUE(MovePointerTo({(mr.left + mr.right) / 2, (mr.top + mr.bottom) / 2}));
    PumpQueued();
    Click([&] { return l->FindLine(4) != nullptr; });
    ASSERT_NE(l->FindLine(4), nullptr);
    EXPECT_EQ(l->FindLine(4)->id, 1);
    EXPECT_EQ(BookmarkMarkerWnd(*t), nullptr);
    HWND icon = BookmarkIconWnd(*t, 1);
    ASSERT_NE(icon, nullptr);
    // The icon under the pointer now: hot (filled in its frame colour), with the remove badge;
    // a click removes it.
    RECT ic{};
    ::GetWindowRect(icon, &ic);
    ASSERT_TRUE(MovePointerTo({ic.left + 7, ic.top + 7}));
    PumpUntil([&] {
        return ScreenPixel(icon, 4, 4) == COLORREF(BookmarkColors(1).frame) &&
               ScreenPixel(icon, 13, 13) == RGB(0xD0, 0x20, 0x20);
    });
    EXPECT_EQ(ScreenPixel(icon, 4, 4), COLORREF(BookmarkColors(1).frame)) << "hot";
    EXPECT_EQ(ScreenPixel(icon, 13, 13), RGB(0xD0, 0x20, 0x20)) << "the remove badge";
    Shot(Png("qv_bookmark_hot").c_str());
    Click([&] { return l->FindLine(4) == nullptr; });
    EXPECT_EQ(l->FindLine(4), nullptr);
    // Not offered again on that line while the pointer stays on it...
    RECT ir{};
    ::GetWindowRect(icon, &ir);
    ASSERT_TRUE(MovePointerTo({ir.left + 5, ir.top + 6}));
    PumpMessages(150); // time for an offer that must not come
    EXPECT_EQ(BookmarkMarkerWnd(*t), nullptr);
    // ...but on the next line, and back on it after that.
    ASSERT_TRUE(MovePointerTo(ScreenPoint(edit, c.right - 10, LineY(5) + lh / 2)));
    PumpUntil([&] { return BookmarkMarkerWnd(*t) != nullptr && l->marker.line == 5; });
    EXPECT_NE(BookmarkMarkerWnd(*t), nullptr);
    EXPECT_EQ(l->marker.line, 5);
    ASSERT_TRUE(MovePointerTo(ScreenPoint(edit, c.right - 10, LineY(4) + lh / 2)));
    PumpUntil([&] { return l->marker.line == 4; });
    EXPECT_EQ(l->marker.line, 4);
    // Away from the strip the marker leaves.
    ASSERT_TRUE(MovePointerTo(ScreenPoint(edit, 100, LineY(4) + lh / 2)));
    PumpUntil([&] { return BookmarkMarkerWnd(*t) == nullptr; });
    EXPECT_EQ(BookmarkMarkerWnd(*t), nullptr);
    // With one-click creation off nothing is offered.
    t->pref->bmFlags &= ~int32_t(bmfOneClickCreate);
    ASSERT_TRUE(MovePointerTo(ScreenPoint(edit, c.right - 10, LineY(7) + lh / 2)));
    PumpMessages(150); // time for an offer that must not come
    EXPECT_EQ(BookmarkMarkerWnd(*t), nullptr);
}

TEST_P(BookmarkClicks, AStackedIconShowsTheScreenshotOfItsSurroundings) {
    Open(GetParam());
    if (HasFatalFailure()) return;
    CaretTo(10);
    t->DoCmd(60965, '2');
    PumpUntil([&] { return BookmarkIconWnd(*t, 2) != nullptr; });
    // The system's leave notice comes only after its hover time: slow it down, so that only
    // the icon's own move can end the hover begun below.
    UINT hoverTime = 400;
    ::SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hoverTime, 0);
    ::SystemParametersInfoW(SPI_SETMOUSEHOVERTIME, 20000, nullptr, 0);
    struct TRestore {
        UINT ms;
        ~TRestore() { ::SystemParametersInfoW(SPI_SETMOUSEHOVERTIME, ms, nullptr, 0); }
    } restoreHover{hoverTime};
    // Over an icon in view no screenshot shows: its surroundings are on the screen already.
    RECT inView{};
    ::GetWindowRect(BookmarkIconWnd(*t, 2), &inView);
    ASSERT_TRUE(MovePointerTo({inView.left + 8, inView.top + 8}));
    ASSERT_TRUE(PumpUntil([&] {
        return ScreenPixel(BookmarkIconWnd(*t, 2), 4, 4) == COLORREF(BookmarkColors(2).frame);
    })) << "the icon under the pointer is hot";
    PumpMessages(150); // time for a screenshot that must not come
    EXPECT_EQ(BookmarkShotWnd(*t), nullptr);
    // Scrolled away, the icon moves to the stack from under the pointer, which then goes
    // straight to the icon's new place: a new hover there.
    Ec().ScrollTopLine(50);
    PumpUntil([&] { return BookmarkIconWnd(*t, 2) && ChildRect(BookmarkIconWnd(*t, 2), edit).top == 0; });
    HWND icon = BookmarkIconWnd(*t, 2);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ChildRect(icon, edit).top, 0) << "stacked at the top";
    RECT ir{};
    ::GetWindowRect(icon, &ir);
    ASSERT_TRUE(MovePointerTo({ir.left + 8, ir.top + 8}));
    PumpUntil([&] { return BookmarkShotWnd(*t) && ::IsWindowVisible(BookmarkShotWnd(*t)); });
    HWND shot = BookmarkShotWnd(*t);
    ASSERT_NE(shot, nullptr) << "hovering a stacked icon shows its screenshot";
    EXPECT_EQ(::GetParent(shot), main);
    // Placed beside the icon once shown (the icon may still be settling into the stack).
    PumpUntil([&] {
        return ChildRect(shot, main).right == ChildRect(icon, main).left - 2 &&
               ChildRect(shot, main).top == ChildRect(icon, main).top + 1;
    });
    RECT sr = ChildRect(shot, main);
    const RECT icr = ChildRect(icon, main);
    EXPECT_EQ(sr.right, icr.left - 2) << "left of the icon";
    EXPECT_EQ(sr.top, icr.top + 1);
    // Framed in the bookmark's colour; inside, the tinted line 10 as it was (not line 60).
    const int lh = Ec().GetLineHeight();
    auto tintedRows = [&] {
        int n = 0;
        for (int y = 2; y < sr.bottom - sr.top - 2; ++y)
            n += ScreenPixel(shot, 190, y) == COLORREF(BookmarkColors(2).tint);
        return n;
    };
    PumpUntil([&] { return ScreenPixel(shot, 0, 5) == COLORREF(BookmarkColors(2).frame) && tintedRows() >= lh - 2; });
    EXPECT_EQ(ScreenPixel(shot, 0, 5), COLORREF(BookmarkColors(2).frame));
    EXPECT_GE(tintedRows(), lh - 2) << "one line's height of tint";
    RECT wr{};
    ::GetWindowRect(main, &wr);
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / Png("qv_bookmark_screenshot")).wstring(), wr));
    // Leaving the icon hides it (the leave notice may wait for the system's hover time,
    // which is back to what it was).
    // The pointer goes a short way over the editor, as a hand moves it, not in one jump: a
    // late move notice of the icon can come after the first move over the editor.
    ::SystemParametersInfoW(SPI_SETMOUSEHOVERTIME, hoverTime, nullptr, 0);
    for (int step = 0; step < 3; ++step) ASSERT_TRUE(MovePointerTo(ScreenPoint(edit, 100 + 10 * step, 100)));
    PumpUntil([&] { return BookmarkShotWnd(*t) == nullptr; });
    EXPECT_EQ(BookmarkShotWnd(*t), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Editors, BookmarkClicks, testing::Values(kEdit, kRich, kScintilla, kMemo),
                         [](const testing::TestParamInfo<TKind>& i) { return std::string(KindName(i.param)); });

TEST_F(BookmarkMouse, IconsFollowTheirLinesThroughTheEditsTyped) {
    Open(kEdit);
    if (HasFatalFailure()) return;
    CaretTo(5);
    t->DoCmd(60965, '4');
    CaretTo(2);
    PumpQueued();
    // Enter at the start of line 2: the bookmarked line moves down, its icon and tint with it.
    ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    ::SendMessageW(edit, WM_CHAR, L'\r', 1);
    ::SendMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
    PumpUntil([&] {
        TBookmarksList* b = t->Bookmarks(false);
        HWND i = BookmarkIconWnd(*t, 4);
        return b && b->Find(4) && b->Find(4)->line == 6 && i && ChildRect(i, edit).top == LineY(6) &&
               ScreenPixel(edit, 330, LineY(6) + Ec().GetLineHeight() / 2) == COLORREF(BookmarkColors(4).tint);
    });
    TBookmarksList* l = t->Bookmarks(false);
    ASSERT_NE(l->Find(4), nullptr);
    EXPECT_EQ(l->Find(4)->line, 6);
    HWND icon = BookmarkIconWnd(*t, 4);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ChildRect(icon, edit).top, LineY(6));
    const int lh = Ec().GetLineHeight();
    EXPECT_EQ(ScreenPixel(edit, 330, LineY(6) + lh / 2), COLORREF(BookmarkColors(4).tint));
    EXPECT_EQ(ScreenPixel(edit, 330, LineY(5) + lh / 2), RGB(255, 255, 255));
    // A narrower editor: the icon keeps to its right edge.
    ::SetWindowPos(edit, nullptr, 0, 0, 420, 340, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntil([&] { return ChildRect(icon, edit).right == Client().right - 1; });
    EXPECT_EQ(ChildRect(icon, edit).right, Client().right - 1);
    // A letter typed on the bookmarked line ends the bookmark: icon and tint go.
    CaretTo(6);
    ::SendMessageW(edit, WM_CHAR, L'k', 1);
    PumpUntil([&] {
        return l->Find(4) == nullptr && !::IsWindowVisible(icon) &&
               ScreenPixel(edit, 330, LineY(6) + lh / 2) == RGB(255, 255, 255);
    });
    EXPECT_EQ(l->Find(4), nullptr);
    EXPECT_FALSE(::IsWindowVisible(icon));
    EXPECT_EQ(ScreenPixel(edit, 330, LineY(6) + lh / 2), RGB(255, 255, 255));
}

// Bookmarks handed to the target while it was not active (lines restored from a document's
// store: out of order, two on one line, one far below the view) are laid out again when the
// editor next gets the focus: in line order, one per line, beside and tinting their lines, and
// the editor stays where it was.
TEST_F(BookmarkMouse, RestoredBookmarksAreLaidOutAgainWhenTheEditorGetsTheFocus) {
    Open(kEdit);
    if (HasFatalFailure()) return;
    CaretTo(5);
    t->DoCmd(60965, '3');
    TBookmarksList* l = t->Bookmarks(false);
    ASSERT_NE(l, nullptr);
    const int lh = Ec().GetLineHeight();
    auto tinted = [&](int line, int id) {
        return ScreenPixel(edit, 330, LineY(line) + lh / 2) == COLORREF(BookmarkColors(id).tint);
    };
    ASSERT_TRUE(PumpUntil([&] { return tinted(5, 3); }));
    auto restore = [&] { l->items = {{3, 8, 0, {}}, {1, 11, 0, {}}, {6, 2, 0, {}}, {9, 11, 0, {}}, {2, 80, 0, {}}}; };
    auto refocus = [&] {
        ::SetFocus(main);
        ::SetFocus(edit);
    };
    restore();
    refocus();
    PumpMessages(100); // time for a layout that must not come
    EXPECT_EQ(l->items[0].line, 8) << "not laid out again unless asked";

    restore();
    t->refreshBm = true;
    refocus();
    ASSERT_TRUE(PumpUntil([&] { return !t->refreshBm; }));
    std::vector<std::pair<int, int>> got;
    for (const auto& b : l->items) got.emplace_back(b.id, b.line);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{6, 2}, {3, 8}, {9, 11}, {2, 80}}));
    EXPECT_EQ(::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the editor did not scroll";
    for (const auto& [id, line] : {std::pair{6, 2}, std::pair{3, 8}, std::pair{9, 11}}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(PumpUntil([&] { return tinted(line, id); }));
        HWND icon = BookmarkIconWnd(*t, id);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(ChildRect(icon, edit).top, LineY(line));
        EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(icon, 1, 8) == COLORREF(BookmarkColors(id).frame); }))
            << "the icon shows its own number";
    }
    EXPECT_EQ(ScreenPixel(edit, 330, LineY(5) + lh / 2), RGB(255, 255, 255)) << "the old line untinted";
    EXPECT_EQ(BookmarkIconWnd(*t, 1), nullptr) << "line 11 went to the later bookmark";
    ASSERT_NE(l->Find(2), nullptr);
    EXPECT_TRUE(l->Find(2)->flags & TBookmarksList::bfStackBottom);
    Shot("qv_bookmarks_refreshed.png");
}

// UltraEdit scrolls for EM_LINESCROLL without a paint message: for its targets the message
// lays the icons out again and repaints the text area, so icon and tint follow the line; for
// other kinds the message is the host's alone.
TEST_F(BookmarkMouse, EmLineScrollRepaintsTheMarksOfAnUltraEditTargetOnly) {
    for (const bool ultra : {true, false}) {
        SCOPED_TRACE(ultra ? "UltraEdit" : "another kind");
        hostProc = &DrawsOnScrollProc;
        Open(kEdit);
        if (HasFatalFailure()) return;
        if (ultra) t->code = tmUltraEdit;
        ASSERT_EQ(t->code == tmUltraEdit, ultra);
        CaretTo(6);
        t->DoCmd(60965, '5');
        const int lh = Ec().GetLineHeight();
        HWND icon = BookmarkIconWnd(*t, 5);
        ASSERT_NE(icon, nullptr);
        const COLORREF tint = COLORREF(BookmarkColors(5).tint);
        ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(edit, 330, LineY(6) + lh / 2) == tint; }));
        const int before = ChildRect(icon, edit).top;
        ASSERT_EQ(before, LineY(6));
        ::SendMessageW(edit, EM_LINESCROLL, 0, 3);
        ASSERT_EQ(::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
        ASSERT_EQ(LineY(6), before - 3 * lh);
        if (ultra) {
            EXPECT_TRUE(PumpUntil([&] {
                return ChildRect(icon, edit).top == LineY(6) && ScreenPixel(edit, 330, LineY(6) + lh / 2) == tint;
            }));
            EXPECT_EQ(ScreenPixel(icon, 1, 8), COLORREF(BookmarkColors(5).frame)) << "the icon painted";
            PumpUntil([&] { return ::GetUpdateRect(edit, nullptr, FALSE) == FALSE; });
            Shot("qv_bookmarks_ultra_scroll.png");
        } else {
            PumpMessages(400); // time for a paint that must not come
            EXPECT_EQ(ChildRect(icon, edit).top, before) << "no paint came: the icon stayed";
        }
        TearDown();
    }
}

namespace {
// Picks an item of the menu about to open, once the menu is up (a slow machine may take
// longer than the timer to show it): the first with Down and Enter.
void PickItem(UINT_PTR id, BYTE arrow) {
    const HWND popup = ::FindWindowW(L"#32768", nullptr);
    if (!popup || !::IsWindowVisible(popup)) return;
    ::KillTimer(nullptr, id);
    for (BYTE vk : {arrow, BYTE(VK_RETURN)}) {
        ::keybd_event(vk, 0, 0, 0);
        ::keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
    }
}
void CALLBACK PickFirstItem(HWND, UINT, UINT_PTR id, DWORD) { PickItem(id, VK_DOWN); }
// The last item: Up, then Enter.
void CALLBACK PickLastItem(HWND, UINT, UINT_PTR id, DWORD) { PickItem(id, VK_UP); }
} // namespace

TEST_F(BookmarkMouse, TheIconMenuSwitchesOptionsAndFloatingPanesHideForACapture) {
    Open(kEdit);
    if (HasFatalFailure()) return;
    CaretTo(70);
    t->DoCmd(60965, '2');
    Ec().ScrollTopLine(0);
    CaretTo(3);
    t->DoCmd(60965, '1');
    PumpUntil([&] { return BookmarkIconWnd(*t, 1) && BookmarkIconWnd(*t, 2); });
    HWND inView = BookmarkIconWnd(*t, 1);
    ASSERT_NE(inView, nullptr);
    ASSERT_NE(BookmarkIconWnd(*t, 2), nullptr) << "stacked at the bottom";
    // "Show Docked Icons" off from the icon's menu: the stacked icon goes, the option is kept.
    const UINT_PTR pickFirst = ::SetTimer(nullptr, 0, 300, &PickFirstItem);
    ::SendMessageW(inView, WM_RBUTTONUP, 0, MAKELPARAM(8, 8));
    ::KillTimer(nullptr, pickFirst); // when no menu opened
    PumpUntil([&] { return (t->pref->bmFlags & int32_t(bmfDockedIcons)) == 0 && BookmarkIconWnd(*t, 2) == nullptr; });
    EXPECT_EQ(t->pref->bmFlags & int32_t(bmfDockedIcons), 0);
    EXPECT_EQ(BookmarkIconWnd(*t, 2), nullptr);
    EXPECT_EQ(BookmarkIconWnd(*t, 1), inView);
    // The floating panes hide for a capture of the editor, tints included, and come back.
    const int y3 = LineY(3) + Ec().GetLineHeight() / 2;
    EXPECT_EQ(ScreenPixel(edit, 330, y3), COLORREF(BookmarkColors(1).tint));
    ShowPopupPans(*t, false);
    PumpUntil([&] { return !::IsWindowVisible(inView) && ScreenPixel(edit, 330, y3) == RGB(255, 255, 255); });
    EXPECT_FALSE(::IsWindowVisible(inView));
    EXPECT_EQ(ScreenPixel(edit, 330, y3), RGB(255, 255, 255));
    ShowPopupPans(*t, true);
    PumpUntil(
        [&] { return ::IsWindowVisible(inView) && ScreenPixel(edit, 330, y3) == COLORREF(BookmarkColors(1).tint); });
    EXPECT_TRUE(::IsWindowVisible(inView));
    EXPECT_EQ(ScreenPixel(edit, 330, y3), COLORREF(BookmarkColors(1).tint));
    // "Clear Bookmarks", the menu's last item, removes them all.
    const UINT_PTR pickLast = ::SetTimer(nullptr, 0, 300, &PickLastItem);
    ::SendMessageW(inView, WM_RBUTTONUP, 0, MAKELPARAM(8, 8));
    ::KillTimer(nullptr, pickLast); // when no menu opened
    PumpUntil([&] { return t->Bookmarks(false)->Count() == 0 && !::IsWindowVisible(inView); });
    EXPECT_EQ(t->Bookmarks(false)->Count(), 0);
    EXPECT_FALSE(::IsWindowVisible(inView));
}

TEST_F(BookmarkMouse, AnOfferedCorrectionUnderlinesItsWordUntilTheOfferIsDropped) {
    Open(kEdit);
    if (HasFatalFailure()) return;
    TAssistManager* am = t->AssistMng();
    ASSERT_TRUE(am && am->pref);
    am->pref->autoCorrKw = 2;
    am->pref->autoCorrLst = L"slect=SELECT";
    // The pointer away from the editor: over its right edge it would offer a bookmark there.
    RECT mr{};
    ::GetWindowRect(main, &mr);
    ASSERT_TRUE(MovePointerTo({mr.left + 100, mr.bottom + 40}));
    ::SetWindowTextW(edit, L"");
    for (wchar_t ch : std::wstring(L"slect ")) {
        ::SendMessageW(edit, WM_CHAR, ch, 1);
        PumpQueued(1);
    }
    const int lh = Ec().GetLineHeight();
    const int x1 = Ec().GetCoord(0, 5).x; // the word's right end
    auto waveIn = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = lh - 3; y < lh; ++y) n += ScreenPixel(edit, x, y) == RGB(0, 90, 220);
        return n;
    };
    auto waveCount = [&] { return waveIn(0, x1); };
    PumpUntil([&] { return waveCount() >= x1 / 2; });
    EXPECT_GE(waveCount(), x1 / 2) << "a wave under the whole word";
    // Past the word no wave (the caret blinks there, so no one pixel's colour is sure).
    EXPECT_EQ(waveIn(x1 + 2, x1 + 40), 0) << "nothing past it";
    RECT wr{};
    ::GetWindowRect(main, &wr);
    wr.bottom = wr.top + 80;
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_autocorrect_underline.png").wstring(), wr));
    // An edit elsewhere repaints the editor: the wave stays.
    ::InvalidateRect(edit, nullptr, TRUE);
    PumpUntil([&] { return ::GetUpdateRect(edit, nullptr, FALSE) == FALSE && waveCount() >= x1 / 2; });
    EXPECT_GE(waveCount(), x1 / 2);
    t->AutoCorrectName(true); // the offer withdrawn
    PumpUntil([&] { return waveCount() == 0; });
    EXPECT_EQ(waveCount(), 0);
}

} // namespace qv
