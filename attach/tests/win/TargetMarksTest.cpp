// The marks of a target's messages over an attached editor: the waves under the marked columns
// in the kinds' colours, the hint over a mark (with and without the web-search key, never while
// a button is held), typing that drops the marks from the caret on, the check's results taken
// only by a live cookie. The indicator bar beside it (marks from the target's messages, re-placed
// with the editor, the hot mark's line highlighted, a click brings the caret to the message),
// the auto-correct offer that is
// applied by clicking its hint while the editor keeps the focus and the foreground, and the
// trigger icons beside statements on a PostgreSQL table with a trigger; the misspelt words of
// comments and strings underlined by the same paint filter after a spelling check.
#include <gtest/gtest.h>

#include "foundation/MyFileIO.h"
#include "module/TextCompare.h"
#include <windows.h>

#include <filesystem>
#include <vector>

#include "aids/tasklist/win/TaskListPan.h"
#include "assist/cache/AssistUnit.h"
#include "attach/TriggerHints.h"
#include "attach/SyntaxMarks.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/DdlView.h"
#include "attach/win/SyntaxBarWin.h"
#include "attach/win/TargetHover.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "exec/worker/ScriptRun.h"
#include "exec/worker/win/SyntaxPan.h"
#include "ui/win/DockPan.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "edit/EditCtrl.h"
#include "assist/EditUnit.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/PtrRegistry.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
#include "aids/spelling/SpellCmds.h"
#include "aids/spelling/win/SpellWnd.h"
#include "attach/win/TargetSpelling.h"
#include "ui/vcl/win/ComCtrls.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/AutoObject.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/HyperHintWnd.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::wstring Text(HWND w) {
    wchar_t buf[512];
    const int n = ::GetWindowTextW(w, buf, 512);
    return std::wstring(buf, size_t(n));
}

class TargetMarks : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / "qv_target_marks";
    HWND main = nullptr, edit = nullptr;
    TTargetManager* t = nullptr;

    void SetUp() override {
        InstallWin32Seams();
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) { return 1; };
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe"));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        main = ::CreateWindowExW(0, L"STATIC", L"marks host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 120, 520, 360,
                                 nullptr, nullptr, nullptr, nullptr);
        std::wstring text;
        for (int i = 0; i < 100; ++i) text += L"select " + std::to_wstring(i) + L" from dual;\r\n";
        edit = ::CreateWindowExW(0, L"EDIT", text.c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 500, 320,
                                 main, nullptr, nullptr, nullptr);
        ::SetForegroundWindow(main);
        ::SetFocus(edit);
        t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
        ASSERT_NE(t, nullptr);
        PumpQueued();
    }
    void TearDown() override {
        if (edit && ::IsWindow(edit)) AttachDetachWindow(edit);
        if (main) ::DestroyWindow(main);
        delete TargetList;
        TargetList = nullptr;
        SysSeams().msgBox = nullptr;
    }
};

} // namespace

TEST_F(TargetMarks, IndicatorBarShowsTheMarksFollowsTheEditorAndClickMovesTheCaret) {
    TExecMessage err, note;
    err.errLine = 60, err.errPos = 7, err.errType = 0, err.errMsg = L"no such column: x";
    note.errLine = 10, note.errType = 3, note.errLen = -1, note.errMsg = L" check the totals";
    t->SynArr() = {note, err};
    t->pref->synBar = true;
    t->ResetSynArr(false, true);
    TSyntaxBar* bar = t->SynBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->Visible());
    EXPECT_EQ(::GetParent(bar->wnd), edit);
    RECT c{}, b{};
    ::GetClientRect(edit, &c);
    ::GetWindowRect(bar->wnd, &b);
    ::MapWindowPoints(nullptr, edit, reinterpret_cast<POINT*>(&b), 2);
    EXPECT_EQ(b.right, c.right);
    EXPECT_EQ(b.right - b.left, kSynBarWidth);
    EXPECT_EQ(b.bottom, c.bottom);
    EXPECT_EQ(bar->model.marks.size(), 2u);
    EXPECT_EQ(bar->model.status, ssErrors);
    ::UpdateWindow(bar->wnd);
    PumpUntil([&] {
        const int h = b.bottom - b.top;
        return ScreenPixel(bar->wnd, 7, bar->model.MarkRect(t->SynArr()[1], kSynBarWidth, h).top + 1) ==
                   RGB(255, 96, 96) &&
               ScreenPixel(bar->wnd, 7, bar->model.MarkRect(t->SynArr()[0], kSynBarWidth, h).top + 1) ==
                   RGB(166, 202, 240);
    });
    const TRect er = bar->model.MarkRect(t->SynArr()[1], kSynBarWidth, b.bottom - b.top);
    EXPECT_EQ(ScreenPixel(bar->wnd, 7, er.top + 1), RGB(255, 96, 96)) << "the error's mark";
    const TRect nr = bar->model.MarkRect(t->SynArr()[0], kSynBarWidth, b.bottom - b.top);
    EXPECT_EQ(ScreenPixel(bar->wnd, 7, nr.top + 1), RGB(166, 202, 240)) << "the note's mark";
    RECT wr{};
    ::GetWindowRect(main, &wr);
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_syntax_bar.png").wstring(), wr));

    // The editor grows: the bar goes with its right edge.
    ::SetWindowPos(main, nullptr, 0, 0, 640, 400, SWP_NOMOVE | SWP_NOZORDER);
    ::SetWindowPos(edit, nullptr, 0, 0, 620, 360, SWP_NOMOVE | SWP_NOZORDER);
    PumpUntil([&] {
        RECT ec{}, br{};
        ::GetClientRect(edit, &ec);
        ::GetWindowRect(bar->wnd, &br);
        ::MapWindowPoints(nullptr, edit, reinterpret_cast<POINT*>(&br), 2);
        return br.right == ec.right && br.bottom == ec.bottom;
    });
    ::GetClientRect(edit, &c);
    ::GetWindowRect(bar->wnd, &b);
    ::MapWindowPoints(nullptr, edit, reinterpret_cast<POINT*>(&b), 2);
    EXPECT_EQ(b.right, c.right);
    EXPECT_EQ(b.bottom, c.bottom);

    // A click on the error's mark: its line mid-window and the caret at the message.
    const TRect er2 = bar->model.MarkRect(t->SynArr()[1], kSynBarWidth, b.bottom - b.top);
    const LPARAM at = MAKELPARAM(7, er2.top + 1);
    ::SendMessageW(bar->wnd, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(bar->wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(bar->wnd, WM_LBUTTONUP, 0, at);
    DWORD s = 0, e = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(::SendMessageW(edit, EM_LINEFROMCHAR, s, 0), 60);
    EXPECT_EQ(int(s) - int(::SendMessageW(edit, EM_LINEINDEX, 60, 0)), 7);
    const int first = int(::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_GT(first, 30);
    EXPECT_LT(first, 60);
    EXPECT_EQ(::GetFocus(), edit) << "the bar never takes the focus";

    // Hidden with the option off; the markers gone, the bar says so.
    t->pref->synBar = false;
    t->ShowSynBar(true);
    EXPECT_FALSE(bar->Visible());
    t->SynArr().clear();
    t->pref->synBar = true;
    t->ResetSynArr(true, false);
    EXPECT_EQ(bar->model.marks.size(), 0u);
    EXPECT_FALSE(bar->Visible());
}

namespace {

// A window's client area read back pixel by pixel: as the screen shows it, or (printed) as the
// window paints itself (PrintWindow), which leaves out what others painted over it.
struct TPicture {
    std::vector<COLORREF> px;
    int w = 0, h = 0;
    explicit TPicture(HWND wnd, bool printed = false) {
        RECT rc{};
        ::GetClientRect(wnd, &rc);
        w = rc.right, h = rc.bottom;
        HDC src = ::GetDC(wnd);
        HDC dc = ::CreateCompatibleDC(src);
        HBITMAP bmp = ::CreateCompatibleBitmap(src, w, h);
        HGDIOBJ old = ::SelectObject(dc, bmp);
        if (printed)
            ::PrintWindow(wnd, dc, PW_CLIENTONLY);
        else
            ::BitBlt(dc, 0, 0, w, h, src, 0, 0, SRCCOPY);
        ::ReleaseDC(wnd, src);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px.push_back(::GetPixel(dc, x, y));
        ::SelectObject(dc, old);
        ::DeleteObject(bmp);
        ::DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? px[size_t(y * w + x)] : CLR_INVALID; }
    // A pixel of colour c in one of the wave's three rows from y down.
    bool Wave(int x, int y, COLORREF c) const { return At(x, y) == c || At(x, y + 1) == c || At(x, y + 2) == c; }
    int WaveColumns(int x0, int x1, int y, COLORREF c) const {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += Wave(x, y, c) ? 1 : 0;
        return n;
    }
};

// The checking icon's filled quarter, 0 top right, then clockwise; -1 when none is filled.
int FilledQuarter(const TPicture& p) {
    const int cx = kSynBarWidth / 2, cy = 7;
    const POINT probe[4] = {{cx + 2, cy - 2}, {cx + 2, cy + 2}, {cx - 2, cy + 2}, {cx - 2, cy - 2}};
    int found = -1;
    for (int q = 0; q < 4; ++q)
        if (p.At(probe[q].x, probe[q].y) == RGB(70, 120, 200)) {
            if (found >= 0) return -1;
            found = q;
        }
    return found;
}

struct TMenuVisit {
    TSyntaxBar* bar = nullptr;
    HWND main = nullptr;
    std::wstring png;
    std::vector<std::pair<UINT, bool>> checks; // command, checked
    bool seen = false;
};
TMenuVisit* gVisit = nullptr;

// While the bar's menu is open: its check marks read, the picture taken, the first item chosen.
void CALLBACK VisitMenu(HWND, UINT, UINT_PTR id, DWORD) {
    HWND popup = ::FindWindowW(L"#32768", nullptr);
    if (!gVisit || !gVisit->bar->shownMenu || !popup || !::IsWindowVisible(popup)) return;
    ::KillTimer(nullptr, id);
    gVisit->seen = true;
    HMENU m = gVisit->bar->shownMenu;
    HMENU sub = ::GetSubMenu(m, 2);
    for (UINT cmd : {60957u, 60955u})
        gVisit->checks.emplace_back(cmd, ::GetMenuState(m, cmd, MF_BYCOMMAND) & MF_CHECKED);
    for (int i = 0; sub && i < ::GetMenuItemCount(sub); ++i)
        gVisit->checks.emplace_back(::GetMenuItemID(sub, i), ::GetMenuState(sub, UINT(i), MF_BYPOSITION) & MF_CHECKED);
    RECT shot{}, mr{};
    ::GetWindowRect(gVisit->main, &shot);
    ::GetWindowRect(popup, &mr);
    ::UnionRect(&shot, &shot, &mr);
    SaveScreenPng(gVisit->png, shot);
    ::PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
}

} // namespace

TEST_F(TargetMarks, IndicatorBarCheckingStateTurnsItsIconUntilTheCheckIsDone) {
    t->pref->synBar = true;
    t->ResetSynArr(false, true); // a check without messages
    TSyntaxBar* bar = t->SynBar();
    ASSERT_TRUE(bar && bar->Visible());
    EXPECT_EQ(TPicture(bar->wnd, true).At(7, 4), RGB(40, 160, 60)) << "no errors: the green icon";
    RECT wr{};
    ::GetWindowRect(main, &wr);
    PumpUntil([&] { return ::GetUpdateRect(bar->wnd, nullptr, FALSE) == FALSE; });
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_syntax_bar_noerrors.png").wstring(), wr));
    TExecMessage err;
    err.errLine = 20, err.errMsg = L"syntax error at or near \"form\"";
    t->SynArr() = {err};
    t->ResetSynArr(false, true);
    EXPECT_EQ(TPicture(bar->wnd, true).At(7, 4), RGB(220, 40, 40)) << "errors: the red icon";

    bar->OnSynStart(true);
    EXPECT_EQ(bar->model.StatusHint(), L"Syntax check status: in process");
    // The timer turns the filled quarter clockwise, one step each 300 ms; the picture follows.
    std::vector<int> turns;
    const DWORD end = ::GetTickCount() + 1400;
    int last = -1;
    while (int(end - ::GetTickCount()) > 0) {
        PumpMessages(20);
        const int q = FilledQuarter(TPicture(bar->wnd, true));
        ASSERT_GE(q, 0) << "one quarter filled while checking";
        EXPECT_EQ(q, bar->model.animateState) << "the picture shows the current turn";
        if (q != last) {
            turns.push_back(q);
            EXPECT_TRUE(SaveScreenPng(
                (fs::temp_directory_path() / ("qv_syntax_bar_checking" + std::to_string(q) + ".png")).wstring(), wr));
            last = q;
        }
    }
    ASSERT_GE(turns.size(), 4u) << "about four turns in 1.4 s";
    ASSERT_LE(turns.size(), 6u) << "not faster than 300 ms a turn";
    for (size_t i = 1; i < turns.size(); ++i) EXPECT_EQ(turns[i], (turns[i - 1] + 1) % 4);

    // The checker's end (cancelled: lParam 1) stops the turning and shows the errors again.
    ::SendMessageW(edit, WM_COMMAND, cmdSyntaxDone, 1);
    EXPECT_EQ(bar->model.status, ssErrors);
    const int stopped = bar->model.animateState;
    PumpMessages(700); // time for a turn that must not come
    EXPECT_EQ(bar->model.animateState, stopped) << "the timer is gone";
    EXPECT_EQ(TPicture(bar->wnd, true).At(7, 4), RGB(220, 40, 40));
    EXPECT_EQ(FilledQuarter(TPicture(bar->wnd, true)), -1);
    EXPECT_EQ(t->SynArr().size(), 1u) << "a cancelled check keeps the messages";

    // A finished check (lParam 0): the old messages go and the bar hides until the new ones come.
    bar->OnSynStart(true);
    ::SendMessageW(edit, WM_COMMAND, cmdSyntaxDone, 0);
    EXPECT_TRUE(t->SynArr().empty());
    EXPECT_FALSE(bar->Visible());
    EXPECT_NE(bar->model.status, ssChecking);

    // Too slow: automatic checks stop for this session.
    EXPECT_FALSE(t->synOff);
    ::SendMessageW(edit, WM_COMMAND, cmdSyntaxTooSlow, 0);
    EXPECT_TRUE(t->synOff);
    // Other checker commands (of parts not built) change nothing here.
    ::SendMessageW(edit, WM_COMMAND, cmdSyntaxResults, 0);
    EXPECT_TRUE(t->SynArr().empty());
}

TEST_F(TargetMarks, IndicatorBarMenuShowsTheStatesAndPostsTheChosenCommand) {
    TExecMessage warn;
    warn.errLine = 5, warn.errType = 1, warn.errMsg = L"unused variable";
    t->SynArr() = {warn};
    t->pref->synBar = true;
    t->ResetSynArr(false, true);
    TSyntaxBar* bar = t->SynBar();
    ASSERT_TRUE(bar && bar->Visible());
    t->synOff = true; // checks stopped as too slow: "Off" is what holds
    TMenuVisit visit;
    visit.bar = bar;
    visit.main = main;
    visit.png = (fs::temp_directory_path() / "qv_syntax_bar_menu.png").wstring();
    gVisit = &visit;
    ::SetTimer(nullptr, 0, 200, VisitMenu);
    RECT b{};
    ::GetWindowRect(bar->wnd, &b);
    ::SendMessageW(bar->wnd, WM_CONTEXTMENU, WPARAM(bar->wnd), MAKELPARAM(b.left + 4, b.top + 40));
    gVisit = nullptr;
    ASSERT_TRUE(visit.seen) << "the menu opened";
    const std::vector<std::pair<UINT, bool>> expected = {{60957, true},
                                                         {60955, false},
                                                         {CmdValue(60956, 1), true},
                                                         {0, false},
                                                         {CmdValue(60956, 2), false},
                                                         {CmdValue(60956, 3), false},
                                                         {CmdValue(60956, 4), false},
                                                         {CmdValue(60956, 5), false}};
    EXPECT_EQ(visit.checks, expected);
    // The first item, chosen from the keyboard, went to the target window: the bar is off.
    PumpUntil([&] { return !t->pref->synBar && !bar->Visible(); });
    EXPECT_FALSE(t->pref->synBar);
    EXPECT_FALSE(bar->Visible());
}

namespace {

POINT CharPoint(HWND edit, int line, int col) {
    const LRESULT at = ::SendMessageW(edit, EM_POSFROMCHAR, ::SendMessageW(edit, EM_LINEINDEX, line, 0) + col, 0);
    return {short(LOWORD(at)), short(HIWORD(at))};
}

TExecMessage Mark(int line, int col, int len, int type, const wchar_t* text = L"message") {
    TExecMessage m;
    m.errLine = line, m.errPos = col, m.errLen = len, m.errType = type, m.errMsg = text;
    return m;
}

bool Painted(HWND w) { return ::GetUpdateRect(w, nullptr, FALSE) == FALSE; }

} // namespace

TEST_F(TargetMarks, WavesSitUnderTheMarkedColumnsInTheKindsColours) {
    struct Case {
        const char* name;
        int line, col, len, type;
        COLORREF color;
    } cases[] = {
        {"error", 1, 7, 1, 0, RGB(255, 0, 0)},
        {"warning", 2, 0, 6, 1, RGB(128, 128, 128)},
        {"note", 3, 9, 4, 3, RGB(0, 0, 255)},
        {"hint", 4, 14, 4, 5, RGB(255, 165, 0)},
        {"error of a statement", 5, 0, 19, 4, RGB(255, 0, 0)},
    };
    TExecMsgArr msgs;
    for (const Case& c : cases) msgs.push_back(Mark(c.line, c.col, c.len, c.type));
    msgs.push_back(Mark(6, 7, -1, 3)); // no extent: no wave
    t->SynArr() = msgs;
    t->pref->synBar = true;
    t->ResetSynArr(false, true);
    PumpUntil([&] { return Painted(edit); });
    const int lh = t->edit->ec->GetLineHeight();
    ASSERT_GT(lh, 8);
    const TPicture shot(edit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT a = CharPoint(edit, c.line, c.col), b = CharPoint(edit, c.line, c.col + c.len);
        const int y = a.y + lh - 3;
        // The wave runs 2 pixels past the text on each side (as far as the window shows), one
        // dot in every column.
        const int x0 = std::max<int>(0, a.x - 2);
        EXPECT_EQ(shot.WaveColumns(x0, b.x + 2, y, c.color), b.x + 2 - x0);
        EXPECT_FALSE(shot.Wave(a.x - 3, y, c.color)) << "nothing before the mark";
        EXPECT_FALSE(shot.Wave(b.x + 2, y, c.color)) << "nothing after it";
        EXPECT_EQ(shot.WaveColumns(0, shot.w, y - lh, c.color), 0) << "nothing on the line above";
    }
    const POINT n = CharPoint(edit, 6, 7);
    EXPECT_EQ(shot.WaveColumns(0, shot.w, n.y + lh - 3, RGB(0, 0, 255)), 0) << "a note without extent has no wave";
    RECT wr{};
    ::GetWindowRect(main, &wr);
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_syntax_waves.png").wstring(), wr));

    // Scrolled, the waves follow their text; lines above the top get none.
    ::SendMessageW(edit, EM_LINESCROLL, 0, 3);
    PumpUntil([&] { return Painted(edit); });
    const TPicture scrolled(edit);
    const POINT e = CharPoint(edit, 5, 0), e1 = CharPoint(edit, 5, 19);
    const int ex0 = std::max<int>(0, e.x - 2);
    EXPECT_EQ(scrolled.WaveColumns(ex0, e1.x + 2, e.y + lh - 3, RGB(255, 0, 0)), e1.x + 2 - ex0);
    EXPECT_EQ(t->SynArr()[0].errHili.top, kMarkNotPainted) << "line 1 is above the top";
}

TEST_F(TargetMarks, TheHintOverAnErrorNamesTheWebSearchKeyAndNeverComesWhileAButtonIsHeld) {
    const std::wstring text = L"column \"x\" does not exist";
    t->SynArr() = {Mark(1, 7, 6, 0, text.c_str())};
    t->ResetSynArr(false, true);
    PumpUntil([&] { return Painted(edit); });
    const TExecMessage& m = t->SynArr()[0];
    ASSERT_NE(m.errHili.top, kMarkNotPainted);
    POINT at{(m.errHili.left + m.errHili.right) / 2, (m.errHili.top + m.errHili.bottom) / 2};
    POINT scr = at;
    ::ClientToScreen(edit, &scr);
    const POINT away{scr.x, scr.y + 120};
    auto hintShown = [] { return SharedHyperHint() && SharedHyperHint()->IsShown(); };
    auto hover = [&] {
        MovePointerTo(away);
        PumpUntil([&] { return !hintShown(); }, 3000);
        MovePointerTo(scr);
        return PumpUntil(hintShown, 3000);
    };
    const uint16_t savedKey = WebSearchKey;
    WebSearchKey = VK_F12;
    ASSERT_TRUE(hover()) << "a hint after the mouse rests on the mark";
    THyperHint* h = SharedHyperHint();
    EXPECT_EQ(h->m.code, hkPlain);
    EXPECT_EQ(h->m.txt,
              text + L"\r\n\r\nPress " + HotKeyToText(VK_F12) + L" to search web for help with this error...");
    EXPECT_EQ(h->m.showRect.left, m.errHili.left);
    EXPECT_EQ(h->m.showRect.bottom, m.errHili.bottom);
    RECT hr{};
    ::GetWindowRect(h->wnd, &hr);
    EXPECT_EQ(hr.top, scr.y + 12) << "12 pixels below the point";
    EXPECT_EQ(hr.left, scr.x);
    PumpUntil([&] { return h->blend == 255 && Painted(h->wnd); });
    EXPECT_EQ(ScreenPixel(h->wnd, hr.right - hr.left - 3, (hr.bottom - hr.top) / 2), RGB(0xFF, 0xFF, 0xE1))
        << "the hint shows on the screen";
    RECT wr{};
    ::GetWindowRect(main, &wr);
    ::UnionRect(&wr, &wr, &hr);
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_syntax_mark_hint.png").wstring(), wr));

    // Leaving the mark hides it; without a web-search key the hint is the message alone.
    MovePointerTo(away);
    EXPECT_TRUE(PumpUntil([&] { return !hintShown(); }, 3000));
    WebSearchKey = 0;
    ASSERT_TRUE(hover());
    EXPECT_EQ(SharedHyperHint()->m.txt, text);
    WebSearchKey = savedKey;

    // A move with the button held stops the wait that the move before it began.
    MovePointerTo(away);
    PumpUntil([&] { return !hintShown(); }, 3000);
    ::SetCursorPos(scr.x, scr.y);
    PumpMessages(40);
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    PumpMessages(20);
    ::SetCursorPos(scr.x + 2, scr.y);
    PumpMessages(1500);
    EXPECT_FALSE(hintShown()) << "no hint while the button is held";
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    PumpMessages(40);
}

TEST_F(TargetMarks, TypingOnAnErrorsLineDropsItAndTheLaterMarksWhileNotesComeBack) {
    std::wstring text;
    for (int i = 0; i < 40; ++i)
        text += i == 14 ? L"-- TODO: check the totals\r\n" : L"select " + std::to_wstring(i) + L" from dual;\r\n";
    ::SetWindowTextW(edit, text.c_str());
    t->SynArr() = {Mark(5, 7, 1, 0), Mark(10, 7, 2, 0), Mark(12, 0, 6, 1), Mark(14, 3, -1, 3, L" check the totals")};
    t->pref->synBar = true;
    t->ResetSynArr(false, true);
    PumpUntil([&] { return Painted(edit); });
    const int lh = t->edit->ec->GetLineHeight();
    const POINT e5 = CharPoint(edit, 5, 7), e10 = CharPoint(edit, 10, 7);
    ASSERT_GT(TPicture(edit).WaveColumns(0, 400, e10.y + lh - 3, RGB(255, 0, 0)), 0);

    const LRESULT at = ::SendMessageW(edit, EM_LINEINDEX, 10, 0) + 2;
    ::SendMessageW(edit, EM_SETSEL, at, at);
    ::SendMessageW(edit, WM_CHAR, 'x', 1);
    PumpQueued(); // the notes are scanned again
    const TExecMsgArr& msgs = t->SynArr();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].errLine, 5) << "the error before the caret stays";
    EXPECT_EQ(msgs[1].errLine, 14) << "the note came back from the text";
    EXPECT_EQ(msgs[1].errType, 3);
    EXPECT_EQ(msgs[1].errMsg, L" check the totals");
    ASSERT_NE(t->SynBar(), nullptr);
    EXPECT_EQ(t->SynBar()->model.marks.size(), 2u);
    PumpUntil([&] { return Painted(edit); });
    const TPicture shot(edit);
    EXPECT_EQ(shot.WaveColumns(0, 400, e10.y + lh - 3, RGB(255, 0, 0)), 0) << "the typed line's wave is gone";
    EXPECT_GT(shot.WaveColumns(0, 400, e5.y + lh - 3, RGB(255, 0, 0)), 0) << "the earlier wave stays";

    // Backspace at a line's start acts on the line above: its error goes.
    t->SynArr() = {Mark(5, 7, 1, 0), Mark(8, 19, 1, 0)};
    t->ResetSynArr(false, true);
    const LRESULT start9 = ::SendMessageW(edit, EM_LINEINDEX, 9, 0);
    ::SendMessageW(edit, EM_SETSEL, start9, start9);
    ::SendMessageW(edit, WM_CHAR, VK_BACK, 1);
    ASSERT_EQ(t->SynArr().size(), 1u);
    EXPECT_EQ(t->SynArr()[0].errLine, 5);
}

namespace {
// The host's own handling of the editor, under the target: every WM_COMMAND that reaches it.
WNDPROC gHostEditProc = nullptr;
std::vector<WPARAM> gHostCommands;
LRESULT CALLBACK RecordingHostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) gHostCommands.push_back(wp);
    return ::CallWindowProcW(gHostEditProc, w, msg, wp, lp);
}
} // namespace

// The worker's command range belongs to the host too: an id the target does not handle there
// goes on to the host's own procedure; one it handles does not.
TEST_F(TargetMarks, CommandsOfTheWorkersRangeTheTargetDoesNotHandleReachTheHost) {
    AttachDetachWindow(edit);
    gHostCommands.clear();
    gHostEditProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingHostProc)));
    t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    PumpQueued();
    gHostCommands.clear();
    for (WPARAM id : {WPARAM(cmdSyntaxResults + 1), WPARAM(30748), WPARAM(cmdSyntaxDone)})
        ::SendMessageW(edit, WM_COMMAND, id, 0);
    EXPECT_EQ(gHostCommands, (std::vector<WPARAM>{cmdSyntaxResults + 1, 30748})) << "the host's commands";
    AttachDetachWindow(edit);
    ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gHostEditProc));
}

TEST_F(TargetMarks, CheckResultsComeOnlyByALiveCookieAndACheckWithoutMessagesHidesTheBar) {
    t->pref->synBar = true;
    const uint64_t rejected = RejectedPtrCount();
    TExecMsgArr stray = {Mark(3, 0, 6, 0)};
    ::SendMessageW(edit, WM_COMMAND, cmdSyntaxResults, reinterpret_cast<LPARAM>(&stray));
    EXPECT_TRUE(t->SynArr().empty()) << "an address is no cookie";
    EXPECT_EQ(RejectedPtrCount(), rejected + 1);

    const TCookie c =
        ParkCookie(std::make_unique<TExecMsgArr>(TExecMsgArr{Mark(3, 0, 6, 0, L"syntax error")}), TPtrKind::ExecMsgArr);
    ::PostMessageW(edit, WM_COMMAND, cmdSyntaxResults, LPARAM(c));
    PumpUntil([&] { return !t->SynArr().empty(); });
    ASSERT_EQ(t->SynArr().size(), 1u);
    EXPECT_EQ(t->SynArr()[0].errMsg, L"syntax error");
    EXPECT_EQ(CookieObject(c, TPtrKind::ExecMsgArr), nullptr) << "the target took the list over";
    TSyntaxBar* bar = t->SynBar();
    ASSERT_TRUE(bar && bar->Visible());
    EXPECT_EQ(bar->model.status, ssErrors);
    ::SendMessageW(edit, WM_COMMAND, cmdSyntaxResults, LPARAM(c));
    EXPECT_EQ(RejectedPtrCount(), rejected + 2) << "a redeemed cookie is dead";
    EXPECT_EQ(t->SynArr().size(), 1u);

    // A Messages pane that is not open stays closed; an open one is refilled by the next results.
    EXPECT_EQ(FindSyntaxPan(edit, L"Syntax Check"), nullptr);
    ASSERT_TRUE(ShowSyntaxResults(edit, t->SynArr(), false));
    TSyntaxPan* pane = FindSyntaxPan(edit, L"Syntax Check");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->MessageCount(), 1);
    ::PostMessageW(edit, WM_COMMAND, cmdSyntaxResults,
                   LPARAM(ParkCookie(std::make_unique<TExecMsgArr>(TExecMsgArr{Mark(3, 0, 6, 0, L"syntax error"),
                                                                               Mark(7, 2, 4, 1, L"unused variable")}),
                                     TPtrKind::ExecMsgArr)));
    PumpUntil([&] { return t->SynArr().size() == 2; });
    ASSERT_EQ(FindSyntaxPan(edit, L"Syntax Check"), pane);
    EXPECT_EQ(pane->MessageCount(), 2);
    EXPECT_EQ(pane->GetMessage(1), L"unused variable");
    CloseDockPans(edit, false);
    t->SynArr().resize(1);
    t->ResetSynArr(false, true);

    // The hot mark of the bar marks its line in the editor until the mouse leaves.
    PumpUntil([&] { return Painted(edit) && Painted(bar->wnd); });
    RECT b{};
    ::GetWindowRect(bar->wnd, &b);
    ::MapWindowPoints(nullptr, edit, reinterpret_cast<POINT*>(&b), 2);
    const TExecMessage& m = t->SynArr()[0];
    const int bandY = (m.errHili.top + m.errHili.bottom) / 2, bandX = b.left - 6;
    EXPECT_EQ(TPicture(edit).At(bandX, bandY), RGB(255, 255, 255));
    const TRect mr = bar->model.MarkRect(m, kSynBarWidth, b.bottom - b.top);
    ::SendMessageW(bar->wnd, WM_MOUSEMOVE, 0, MAKELPARAM(7, mr.top + 1));
    EXPECT_EQ(TPicture(edit).At(bandX, bandY), RGB(255, 244, 240)) << "the line's band inverted";
    EXPECT_EQ(TPicture(edit).At(bandX, m.errHili.bottom + 2), RGB(255, 255, 255)) << "only that line";
    RECT wr{};
    ::GetWindowRect(main, &wr);
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_syntax_bar_hot.png").wstring(), wr));
    ::SendMessageW(bar->wnd, WM_MOUSELEAVE, 0, 0);
    PumpUntil([&] { return Painted(edit); });
    EXPECT_EQ(TPicture(edit).At(bandX, bandY), RGB(255, 255, 255)) << "the band back as it was";

    // A check that ends without messages: the end hides the bar and clears the marks, its empty
    // results keep it so.
    bar->OnSynStart(true);
    ::PostMessageW(edit, WM_COMMAND, cmdSyntaxDone, 0);
    ::PostMessageW(edit, WM_COMMAND, cmdSyntaxResults,
                   LPARAM(ParkCookie(std::make_unique<TExecMsgArr>(), TPtrKind::ExecMsgArr)));
    PumpQueued();
    EXPECT_TRUE(t->SynArr().empty());
    EXPECT_FALSE(bar->Visible());
    EXPECT_EQ(bar->model.status, ssNoErrors);
    PumpUntil([&] { return Painted(edit); });
    const POINT p = CharPoint(edit, 3, 0);
    EXPECT_EQ(TPicture(edit).WaveColumns(0, 400, p.y + t->edit->ec->GetLineHeight() - 3, RGB(255, 0, 0)), 0);
}

TEST_F(TargetMarks, TheCaretHintIsPinnedBelowTheCaretUntilEsc) {
    const LRESULT at = ::SendMessageW(edit, EM_LINEINDEX, 3, 0) + 5;
    ::SendMessageW(edit, EM_SETSEL, at, at);
    ShowCaretHint(*t, L"3 rows affected");
    THyperHint* h = SharedHyperHint();
    ASSERT_TRUE(h && h->IsShown());
    EXPECT_EQ(h->m.code, hkPinned);
    EXPECT_TRUE(h->m.title.empty());
    POINT c = CharPoint(edit, 3, 5);
    ::ClientToScreen(edit, &c);
    RECT hr{};
    ::GetWindowRect(h->wnd, &hr);
    EXPECT_EQ(hr.left, c.x - 8);
    EXPECT_EQ(hr.top, c.y + 16);
    ::SendMessageW(edit, WM_KEYDOWN, VK_SHIFT, 0);
    ::SendMessageW(edit, WM_KEYUP, VK_SHIFT, 0);
    EXPECT_TRUE(h->IsShown()) << "other keys leave a pinned hint";
    ::SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(h->IsShown());
}

TEST_F(TargetMarks, AClickedAutoCorrectOfferIsAppliedWithoutTakingTheFocus) {
    TAssistManager* am = t->AssistMng();
    ASSERT_NE(am, nullptr);
    ASSERT_NE(am->pref, nullptr);
    am->pref->autoCorrKw = 2;
    am->pref->autoCorrLst = L"slect=SELECT";
    ::SetWindowTextW(edit, L"");
    ::SetForegroundWindow(main);
    ::SetFocus(edit);
    for (wchar_t ch : std::wstring(L"slect ")) {
        ::SendMessageW(edit, WM_CHAR, ch, 1);
        PumpQueued(1);
    }
    EXPECT_EQ(Text(edit), L"slect ") << "an offer changes nothing yet";
    THyperHint* hint = t->AutoCorrHint();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->IsShown());
    EXPECT_EQ(hint->m.code, hkAutoCorrect);
    PumpUntil([&] { return hint->blend == 255 && ::GetUpdateRect(hint->wnd, nullptr, FALSE) == FALSE; });
    RECT wr{};
    ::GetWindowRect(main, &wr);
    RECT hr{};
    ::GetWindowRect(hint->wnd, &hr);
    const RECT shot{std::min(wr.left, hr.left), std::min(wr.top, hr.top), std::max(wr.right, hr.right),
                    std::max(wr.bottom, hr.bottom)};
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_autocorrect_offer.png").wstring(), shot));

    // A real click on the balloon.
    ASSERT_TRUE(MovePointerTo({(hr.left + hr.right) / 2, (hr.top + hr.bottom) / 2}));
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    PumpUntil([&] { return Text(edit) == L"SELECT " && !hint->IsShown(); });
    EXPECT_EQ(Text(edit), L"SELECT ");
    DWORD s = 0, e = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(s, 7u) << "the caret stays after the word, which grew by one";
    EXPECT_EQ(::GetFocus(), edit);
    EXPECT_EQ(::GetForegroundWindow(), main);
    EXPECT_FALSE(hint->IsShown());

    // An offer that is closed instead is withdrawn.
    for (wchar_t ch : std::wstring(L"slect ")) {
        ::SendMessageW(edit, WM_CHAR, ch, 1);
        PumpQueued(1);
    }
    hint = t->AutoCorrHint();
    ASSERT_TRUE(hint && hint->IsShown());
    hint->HideStatic();
    t->AutoCorrectName(false); // nothing pending any more
    EXPECT_EQ(Text(edit), L"SELECT slect ");
}

namespace {

bool Exec(TDBManager& dbm, const wchar_t* sql) {
    const bool ok = dbm.ExecNonQuery(sql);
    if (!ok) ADD_FAILURE() << EncodeUtf8(sql) << ": " << EncodeUtf8(dbm.lastError);
    return ok;
}

// An editor attached with the options of one test server; everything goes again at the end,
// also after a failed assertion, so the next tests find no target left.
struct TServerHost {
    fs::path dir;
    HWND main = nullptr, edit = nullptr;
    TTargetManager* t = nullptr;
    TServerHost(const TDbConnInfo& c, const std::string& name, const std::wstring& text, int w, int h) {
        TConnectPref server(nullptr);
        server.dbType = c.dbType;
        server.dcType = c.dcType;
        server.srvName = c.srvName;
        server.srvPort = std::to_wstring(c.srvPort);
        server.dbName = c.dbName;
        server.userName = c.userName;
        server.userPswd = c.userPswd;
        dir = fs::temp_directory_path() / (name + std::to_string(::GetCurrentProcessId()));
        fs::create_directories(dir);
        if (!WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe", {}, &server)) {
            ADD_FAILURE() << "the options file";
            return;
        }
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        delete TargetList;
        TargetList = nullptr;
        main = ::CreateWindowExW(0, L"STATIC", L"trigger host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, w, h, nullptr,
                                 nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 0,
                                 w - 20, h - 40, main, nullptr, nullptr, nullptr);
        t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    }
    ~TServerHost() {
        if (::IsWindow(edit)) AttachDetachWindow(edit);
        ::DestroyWindow(main);
        delete TargetList;
        TargetList = nullptr;
        SysSeams().msgBox = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

} // namespace

TEST(TriggerHints, IconsBesideStatementsOnTablesWithTheirTrigger) {
    InstallWin32Seams();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        ADD_FAILURE() << "message box: " << EncodeUtf8(text);
        return 1;
    };
    const TDbConnInfo pg = PgConnInfo();
    {
        auto dbm = CreateDBManager(dbPostgre, dcPgLib);
        ASSERT_TRUE(dbm->Connect(pg)) << EncodeUtf8(dbm->lastError);
        Exec(*dbm, L"DROP TABLE IF EXISTS qv_trig_orders");
        Exec(*dbm, L"CREATE TABLE qv_trig_orders (id int)");
        Exec(*dbm,
             L"CREATE OR REPLACE FUNCTION qv_trig_fn() RETURNS trigger LANGUAGE plpgsql AS "
             L"'BEGIN RETURN NEW; END'");
        Exec(*dbm,
             L"CREATE TRIGGER qv_trig_ins BEFORE INSERT ON qv_trig_orders FOR EACH ROW EXECUTE FUNCTION "
             L"qv_trig_fn()");
        dbm->Disconnect();
    }
    std::wstring text =
        L"select 1;\r\n  insert into qv_trig_orders values (1);\r\n  update qv_trig_orders set id = 2;\r\n";
    for (int i = 0; i < 60; ++i) text += L"select " + std::to_wstring(i) + L";\r\n";
    TServerHost host(pg, "qv_trigger_hints_", text, 520, 300);
    TTargetManager* t = host.t;
    HWND main = host.main, edit = host.edit;
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->AssistMng() && t->AssistMng()->dbm && t->AssistMng()->dbm->connected);

    // The insert has a trigger, the update none, and a table that does not exist nothing.
    t->ShowTriggerHints({{L"INSERT", L"qv_trig_orders", 2, 1},
                         {L"UPDATE", L"public.qv_trig_orders", 2, 2},
                         {L"INSERT", L"qv_no_such_table", 0, 3}});
    ASSERT_EQ(t->TriggerHintCount(), 1);
    HWND icon = t->TriggerIcon(0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(::GetParent(icon), edit);
    EXPECT_TRUE(::IsWindowVisible(icon));
    RECT ir{};
    ::GetWindowRect(icon, &ir);
    ::MapWindowPoints(nullptr, edit, reinterpret_cast<POINT*>(&ir), 2);
    const LRESULT at = ::SendMessageW(edit, EM_POSFROMCHAR, ::SendMessageW(edit, EM_LINEINDEX, 1, 0) + 2, 0);
    EXPECT_LE(ir.right, short(LOWORD(at)) + 1) << "left of the statement";
    EXPECT_LT(ir.top, short(HIWORD(at)) + 16);
    EXPECT_GE(ir.bottom, short(HIWORD(at)));
    PumpUntil([&] { return ::GetUpdateRect(icon, nullptr, FALSE) == FALSE; });
    RECT wr{};
    ::GetWindowRect(main, &wr);
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_trigger_hint.png").wstring(), wr));

    // Scrolled out of sight the icon goes; back in sight it comes again.
    ::SendMessageW(edit, EM_LINESCROLL, 0, 20);
    PumpUntil([&] { return t->TriggerIcon(0) == nullptr; });
    EXPECT_EQ(t->TriggerIcon(0), nullptr);
    ::SendMessageW(edit, EM_LINESCROLL, 0, -20);
    PumpUntil([&] { return t->TriggerIcon(0) != nullptr; });
    EXPECT_NE(t->TriggerIcon(0), nullptr);
    // Statements from the caret line on are dropped when asked.
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    t->UpdateTriggerHintPos(true);
    EXPECT_EQ(t->TriggerHintCount(), 0);
}

// The checker's trigger checks reach the target as its command (with a pointer of this process
// only); clicking the icon shows the trigger's DDL in a DDL pane under the editor.
TEST(TriggerHints, ClickedIconShowsTheTriggersDdlFromMariaDb) {
    InstallWin32Seams();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        ADD_FAILURE() << "message box: " << EncodeUtf8(text);
        return 1;
    };
    const TDbConnInfo my = MyConnInfo();
    {
        auto dbm = CreateDBManager(dbMySql, my.dcType);
        ASSERT_TRUE(dbm->Connect(my)) << EncodeUtf8(dbm->lastError);
        Exec(*dbm, L"DROP TABLE IF EXISTS qv_trig_orders");
        Exec(*dbm, L"CREATE TABLE qv_trig_orders (id int)");
        Exec(*dbm, L"CREATE TRIGGER qv_trig_ins BEFORE INSERT ON qv_trig_orders FOR EACH ROW SET NEW.id = NEW.id + 1");
        dbm->Disconnect();
    }
    TServerHost host(my, "qv_trigger_ddl_", L"select 1;\r\n  insert into qv_trig_orders values (1);\r\nselect 2;\r\n",
                     620, 420);
    TTargetManager* t = host.t;
    HWND main = host.main, edit = host.edit;
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->AssistMng() && t->AssistMng()->dbm && t->AssistMng()->dbm->connected);
    t->AssistMng()->pref->ddlUtility = L"*"; // the server's own SHOW CREATE

    std::vector<TTrigCheck> checks = {{L"INSERT", L"qv_trig_orders", 2, 1}};
    const uint64_t rejected = RejectedPtrCount();
    ::SendMessageW(edit, WM_COMMAND, cmdShowTriggerHints, reinterpret_cast<LPARAM>(&checks));
    EXPECT_EQ(t->TriggerHintCount(), 0) << "an address in place of a cookie is refused";
    EXPECT_EQ(RejectedPtrCount(), rejected + 1);
    const TCookie wrongKind = IssueCookie(&checks, TPtrKind::ExecMsgArr);
    ::SendMessageW(edit, WM_COMMAND, cmdShowTriggerHints, LPARAM(wrongKind));
    DropCookie(wrongKind);
    EXPECT_EQ(t->TriggerHintCount(), 0) << "a cookie of another kind is refused";
    {
        // As a check run sends them: its record with the run's list.
        const TTriggerCheckArr run = {{L"INSERT", L"qv_trig_orders", 2, 1}};
        TTriggerHintsReq req{&run};
        const TCookie c = IssueCookie(&req, TPtrKind::WorkerRecord);
        ::SendMessageW(edit, WM_COMMAND, cmdShowTriggerHints, LPARAM(c));
        DropCookie(c);
    }
    ASSERT_EQ(t->TriggerHintCount(), 1);
    HWND icon = t->TriggerIcon(0);
    ASSERT_NE(icon, nullptr);

    ::SendMessageW(icon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    ::SendMessageW(icon, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    PumpUntil([&] { return FindPane(IsPaneOf<TDdlView>, edit, L"", nullptr) != nullptr; });
    auto* view = static_cast<TDdlView*>(FindPane(IsPaneOf<TDdlView>, edit, L"", nullptr));
    ASSERT_NE(view, nullptr) << "a DDL pane at the editor";
    EXPECT_EQ(view->Caption(), L"qv_trig_ins");
    EXPECT_EQ(view->FTabHint, L"SQL code for qv_trig_ins");
    const std::wstring ddl = view->Text();
    EXPECT_NE(ddl.find(L"TRIGGER"), std::wstring::npos) << EncodeUtf8(ddl);
    EXPECT_NE(ddl.find(L"qv_trig_ins"), std::wstring::npos) << EncodeUtf8(ddl);
    EXPECT_NE(ddl.find(L"NEW.id + 1"), std::wstring::npos) << EncodeUtf8(ddl);
    EXPECT_TRUE(::IsWindowVisible(view->memo));
    EXPECT_EQ(::SendMessageW(view->memo, 2140 /* SCI_GETREADONLY */, 0, 0), 1) << "the code is read-only";
    RECT wr{};
    ::GetWindowRect(main, &wr);
    PumpUntil([&] { return ::GetUpdateRect(view->memo, nullptr, FALSE) == FALSE; });
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_trigger_ddl.png").wstring(), wr));

    // Without a compare program of the user's, "compare with the editor" shows the code beside
    // the editor's text in the product's own compare.
    class TFakeCompare final : public ITextCompare {
    public:
        std::wstring left, right, ltitle, rtitle;
        bool ShowTextDiff(const std::wstring&, const std::wstring&) override { return false; }
        void ShowFiles(const std::wstring& l, const std::wstring& r, const std::wstring& lt,
                       const std::wstring& rt) override {
            LoadFileText(l, left);
            LoadFileText(r, right);
            ltitle = lt;
            rtitle = rt;
        }
    } compare;
    SetTextCompare(&compare);
    view->ButtonClick(dbCompareEditor);
    SetTextCompare(nullptr);
    EXPECT_EQ(compare.left, ddl);
    EXPECT_EQ(compare.ltitle, L"qv_trig_ins");
    EXPECT_EQ(compare.rtitle, L"Editor");
    EXPECT_FALSE(compare.right.empty());
}

namespace {

// The word processor's spelling members as the engine calls them, over a list of good words.
class TWordFake : public IAutoObject {
public:
    std::function<TAutoValue(const std::wstring&, const TAutoArgs&)> get;
    explicit TWordFake(std::function<TAutoValue(const std::wstring&, const TAutoArgs&)> g) : get(std::move(g)) {}
    TAutoValue Get(const std::wstring& n, const TAutoArgs& a) override { return get(n, a); }
    void Put(const std::wstring&, const TAutoArgs&, const TAutoValue&) override {}
    TAutoValue Call(const std::wstring& n, const TAutoArgs& a) override { return get(n, a); }
    void PutBlock(const std::wstring&, int, int, std::vector<TVariant>&) override {}
};

PAutoObject MakeWordFake() {
    auto obj = [](auto f) { return PAutoObject(std::make_shared<TWordFake>(f)); };
    PAutoObject lang = obj([obj](const std::wstring& n, const TAutoArgs&) -> TAutoValue {
        if (n == L"ActiveSpellingDictionary")
            return obj([](const std::wstring&, const TAutoArgs&) { return TAutoValue(); });
        return std::wstring(L"English (United States)");
    });
    PAutoObject none = obj([obj](const std::wstring& n, const TAutoArgs&) -> TAutoValue { return TAutoValue(); });
    PAutoObject langs = obj([lang, none](const std::wstring&, const TAutoArgs& a) -> TAutoValue {
        return a.at(0).value.ToInt64() == 1033 ? lang : none;
    });
    PAutoObject doc = obj([](const std::wstring&, const TAutoArgs&) { return TAutoValue(); });
    PAutoObject docs = obj([doc](const std::wstring&, const TAutoArgs&) -> TAutoValue { return doc; });
    return obj([langs, docs](const std::wstring& n, const TAutoArgs& a) -> TAutoValue {
        if (n == L"Languages") return langs;
        if (n == L"Documents") return docs;
        if (n == L"CheckSpelling") {
            const std::wstring w = a.at(0).value.ToText();
            return w == L"the" || w == L"totals" || w == L"here";
        }
        return TAutoValue();
    });
}

// The fake word processor serves a test's spelling with English chosen; at the end the engine
// is closed and the factory given back.
struct TWordFakeInUse {
    TAutoObjectFactory saved = AutoObjectFactory();
    explicit TWordFakeInUse(TTargetManager& t) {
        AutoObjectFactory() = [](const std::wstring& progId) {
            return progId == L"Word.Application" ? MakeWordFake() : nullptr;
        };
        if (t.list && t.list->prefs && t.list->prefs->options)
            t.list->prefs->options->spell_lang = std::wstring{wchar_t(1033), L' '};
    }
    ~TWordFakeInUse() {
        SpellCloseDown();
        AutoObjectFactory() = saved;
    }
};

} // namespace

TEST_F(TargetMarks, CheckOpensTheSpellingDialogOverTheMisspeltWordsOfCommentsAndStrings) {
    ASSERT_TRUE(t->list && t->list->prefs && t->list->prefs->options);
    const TWordFakeInUse word(*t);
    static std::vector<std::wstring> told;
    told.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        told.push_back(text);
        return 1;
    };
    ::SetWindowTextW(edit, L"select wrod from t -- the totlas here\r\nwhere x = 'teh totals'\r\n");
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    PumpUntil([&] { return Painted(edit); });
    EXPECT_EQ(t->DoCmd(cmdCheckSpelling, 0), 2);
    EXPECT_TRUE(t->spellArr.empty()) << "the check's words are the dialog's";
    TfmSpell* f = SpellWindow();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(::IsWindowVisible(f->Handle()));
    EXPECT_EQ(f->edWord->GetText(), L"totlas");
    EXPECT_FALSE(::IsWindowEnabled(f->btnBack->Handle()));
    EXPECT_TRUE(::IsWindowEnabled(f->btnForward->Handle()));
    EXPECT_FALSE(::IsWindowEnabled(f->btnUndo->Handle()));
    ::InvalidateRect(edit, nullptr, TRUE);
    PumpUntil([&] { return Painted(edit); });
    const int lh = t->edit->ec->GetLineHeight();
    {
        const TPicture shot(edit);
        struct Word {
            const char* name;
            int line, col, len;
            bool wave;
        } words[] = {{"totlas in the comment", 0, 26, 6, true},
                     {"teh in the string", 1, 11, 3, true},
                     {"the name wrod is code", 0, 7, 4, false},
                     {"here is a word", 0, 33, 4, false}};
        for (const Word& w : words) {
            SCOPED_TRACE(w.name);
            const POINT a = CharPoint(edit, w.line, w.col), b = CharPoint(edit, w.line, w.col + w.len);
            const int cols = shot.WaveColumns(a.x, b.x, a.y + lh - 3, RGB(255, 0, 0));
            if (w.wave)
                EXPECT_GE(cols, (b.x - a.x) * 3 / 4);
            else
                EXPECT_EQ(cols, 0);
        }
        // The current word stands in its rectangle: its middle is no longer the white of the text.
        const POINT a = CharPoint(edit, 0, 26), b = CharPoint(edit, 0, 32);
        int marked = 0;
        for (int x = a.x + 1; x < b.x - 1; ++x) marked += shot.At(x, a.y + 1) != RGB(255, 255, 255);
        EXPECT_GT(marked, (b.x - a.x) / 2) << "the current word is marked";
    }
    RECT wr{}, fr{};
    ::GetWindowRect(main, &wr);
    ::GetWindowRect(f->Handle(), &fr);
    RECT both{};
    ::UnionRect(&both, &wr, &fr);
    PumpUntil([&] { return ::GetUpdateRect(f->Handle(), nullptr, FALSE) == FALSE; });
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_spell_dialog.png").wstring(), both));

    auto text = [&] {
        wchar_t buf[256] = L"";
        ::GetWindowTextW(edit, buf, 256);
        return std::wstring(buf);
    };
    auto click = [&](TButton* b) {
        ::SendMessageW(b->Handle(), BM_CLICK, 0, 0);
        PumpUntil([&] { return Painted(edit); });
    };
    // Change: the word in the editor becomes the text typed, and the dialog goes on to "teh".
    f->edChange->SetText(L"totals");
    click(f->btnChange);
    EXPECT_EQ(text(), L"select wrod from t -- the totals here\r\nwhere x = 'teh totals'\r\n");
    EXPECT_EQ(f->edWord->GetText(), L"teh");
    EXPECT_TRUE(::IsWindowEnabled(f->btnUndo->Handle()));
    // Undo: back to the word as found, which is current again.
    click(f->btnUndo);
    EXPECT_EQ(text(), L"select wrod from t -- the totlas here\r\nwhere x = 'teh totals'\r\n");
    EXPECT_EQ(f->edWord->GetText(), L"totlas");
    EXPECT_FALSE(::IsWindowEnabled(f->btnUndo->Handle()));
    // Ignore: the word stays, the next one is current.
    click(f->btnIgnore);
    EXPECT_EQ(f->edWord->GetText(), L"teh");
    // Change All on the last word: changed, and the dialog closes.
    f->edChange->SetText(L"the");
    click(f->btnChangeAll);
    EXPECT_EQ(text(), L"select wrod from t -- the totlas here\r\nwhere x = 'the totals'\r\n");
    EXPECT_FALSE(::IsWindowVisible(f->Handle()));
    {
        const TPicture after(edit);
        EXPECT_EQ(after.WaveColumns(0, after.w, CharPoint(edit, 0, 0).y + lh - 3, RGB(255, 0, 0)), 0);
        EXPECT_EQ(after.WaveColumns(0, after.w, CharPoint(edit, 1, 0).y + lh - 3, RGB(255, 0, 0)), 0);
    }
    // The ignored word is skipped by the next check: nothing is left, and that is told.
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    EXPECT_EQ(t->DoCmd(cmdCheckSpelling, 0), 1);
    EXPECT_FALSE(::IsWindowVisible(f->Handle()));
    EXPECT_EQ(told, (std::vector<std::wstring>{L"The spelling check is complete."}));

    // A new check, then typing before its first word: the words go and the dialog closes.
    ::SetWindowTextW(edit, L"select 1 -- teh totlas\r\n");
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    EXPECT_EQ(t->DoCmd(cmdCheckSpelling, 0), 2);
    ASSERT_TRUE(::IsWindowVisible(f->Handle()));
    EXPECT_EQ(SpellDialog().tokens.size(), 1u) << "totlas stays ignored";
    ::SendMessageW(edit, EM_SETSEL, 5, 5);
    ::SendMessageW(edit, WM_CHAR, L' ', 0);
    EXPECT_TRUE(SpellDialog().tokens.empty());
    EXPECT_FALSE(::IsWindowVisible(f->Handle()));
    SysSeams().msgBox = nullptr;
}

// The pane-state query answers what runs beside this editor: the bird's view while it shows (2),
// real-time spelling checking the editor (8), the automatic syntax check (16) and the task list
// (32). The code structure and reference contents panes are not made here, so 1 and 4 stay clear.
TEST_F(TargetMarks, ThePaneStateQueryAnswersTheBirdsViewSpellingAndTheAutomaticCheck) {
    ASSERT_TRUE(t->list && t->list->prefs && t->list->prefs->options);
    const TWordFakeInUse word(*t);
    ASSERT_NE(t->AssistMng(), nullptr);
    auto bits = [&] { return int(t->DoCmd(cmdPaneStates, 0)); };
    constexpr int kUnbuilt = psCodeStructure | psRefContents;

    t->DoCmd(CmdValue(cmdAutoCheck, 1), 0); // Off
    EXPECT_EQ(bits(), 0);
    t->DoCmd(CmdValue(cmdAutoCheck, 2), 0); // after 3 s of idle time
    EXPECT_EQ(bits(), psAutoSyntaxCheck);
    t->synOff = true; // the target's own switch
    EXPECT_EQ(bits(), 0);
    t->synOff = false;

    EXPECT_EQ(t->DoCmd(cmdSpellingActivate, 0), 0);
    EXPECT_EQ(bits() & psRealTimeSpelling, 0) << "active, not real-time";
    t->DoCmd(cmdSpellRealTime, 0);
    EXPECT_TRUE(t->pref->spell_real);
    EXPECT_EQ(bits(), psAutoSyntaxCheck | psRealTimeSpelling);
    t->DoCmd(cmdSpellingActivate, 0); // the engine off: no checking, whatever the option says
    EXPECT_EQ(bits() & psRealTimeSpelling, 0);
    t->DoCmd(cmdSpellingActivate, 0);
    EXPECT_EQ(bits() & psRealTimeSpelling, psRealTimeSpelling);
    t->DoCmd(cmdSpellRealTime, 0);
    EXPECT_EQ(bits() & psRealTimeSpelling, 0);

    EXPECT_EQ(t->DoCmd(cmdShowBirdView, 0), 1);
    PumpQueued();
    EXPECT_EQ(bits(), psAutoSyntaxCheck | psBirdView);
    // no scanner program beside this test: the pane opens and says so
    EXPECT_EQ(t->DoCmd(cmdTaskListShow, 0), 1);
    PumpQueued();
    EXPECT_EQ(bits(), psAutoSyntaxCheck | psBirdView | psTaskList);
    EXPECT_EQ(bits() & kUnbuilt, 0);
    EXPECT_EQ(ClosePanes(IsPaneOf<TTaskListPan>, t->wnd, L""), 1);
    EXPECT_TRUE(PumpUntil([&] { return (bits() & psTaskList) == 0; }, 3000));
}

// Real-time spelling: a misspelt word typed in a comment is underlined by the paint filter once
// the next word begins; a misspelt name in the code is not.
TEST_F(TargetMarks, RealTimeSpellingUnderlinesAMisspeltWordOfACommentAsTheNextBegins) {
    ASSERT_TRUE(t->list && t->list->prefs && t->list->prefs->options);
    const TWordFakeInUse word(*t);
    t->DoCmd(cmdSpellingActivate, 0);
    t->DoCmd(cmdSpellRealTime, 0);
    ::SetWindowTextW(edit, L"");
    for (wchar_t c : std::wstring(L"wrod -- teh here ")) ::SendMessageW(edit, WM_CHAR, c, 0);
    PumpUntil([&] { return !t->spellArr.empty(); });
    ASSERT_EQ(t->spellArr.size(), 1u);
    EXPECT_EQ(t->spellArr[0].sPos, 8);
    ::InvalidateRect(edit, nullptr, TRUE);
    PumpUntil([&] { return Painted(edit); });
    const int lh = t->edit->ec->GetLineHeight();
    const TPicture shot(edit);
    const POINT a = CharPoint(edit, 0, 8), b = CharPoint(edit, 0, 11);
    EXPECT_GE(shot.WaveColumns(a.x, b.x, a.y + lh - 3, RGB(255, 0, 0)), (b.x - a.x) * 3 / 4) << "teh";
    const POINT c = CharPoint(edit, 0, 0), d = CharPoint(edit, 0, 4);
    EXPECT_EQ(shot.WaveColumns(c.x, d.x, c.y + lh - 3, RGB(255, 0, 0)), 0) << "wrod is code";
    RECT wr{};
    ::GetWindowRect(main, &wr);
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_spell_realtime.png").wstring(), wr));
    t->DoCmd(cmdSpellRealTime, 0);
}

} // namespace qv
