// The indicator bar beside an attached editor (marks from the target's messages, re-placed
// with the editor, a click brings the caret to the message), the auto-correct offer that is
// applied by clicking its hint while the editor keeps the focus and the foreground, and the
// trigger icons beside statements on a PostgreSQL table with a trigger.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "assist/cache/AssistUnit.h"
#include "attach/TriggerHints.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/DdlView.h"
#include "attach/win/SyntaxBarWin.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/Win32Seams.h"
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

// The bar's own painting (PrintWindow), read back pixel by pixel.
struct TBarPicture {
    std::vector<COLORREF> px;
    int w = 0, h = 0;
    explicit TBarPicture(HWND wnd) {
        RECT rc{};
        ::GetClientRect(wnd, &rc);
        w = rc.right, h = rc.bottom;
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
        ::ReleaseDC(nullptr, screen);
        HGDIOBJ old = ::SelectObject(dc, bmp);
        ::PrintWindow(wnd, dc, PW_CLIENTONLY);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px.push_back(::GetPixel(dc, x, y));
        ::SelectObject(dc, old);
        ::DeleteObject(bmp);
        ::DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return px[size_t(y * w + x)]; }
};

// The checking icon's filled quarter, 0 top right, then clockwise; -1 when none is filled.
int FilledQuarter(const TBarPicture& p) {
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
    EXPECT_EQ(TBarPicture(bar->wnd).At(7, 4), RGB(40, 160, 60)) << "no errors: the green icon";
    RECT wr{};
    ::GetWindowRect(main, &wr);
    PumpUntil([&] { return ::GetUpdateRect(bar->wnd, nullptr, FALSE) == FALSE; });
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_syntax_bar_noerrors.png").wstring(), wr));
    TExecMessage err;
    err.errLine = 20, err.errMsg = L"syntax error at or near \"form\"";
    t->SynArr() = {err};
    t->ResetSynArr(false, true);
    EXPECT_EQ(TBarPicture(bar->wnd).At(7, 4), RGB(220, 40, 40)) << "errors: the red icon";

    bar->OnSynStart(true);
    EXPECT_EQ(bar->model.StatusHint(), L"Syntax check status: in process");
    // The timer turns the filled quarter clockwise, one step each 300 ms; the picture follows.
    std::vector<int> turns;
    const DWORD end = ::GetTickCount() + 1400;
    int last = -1;
    while (int(end - ::GetTickCount()) > 0) {
        PumpMessages(20);
        const int q = FilledQuarter(TBarPicture(bar->wnd));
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
    EXPECT_EQ(TBarPicture(bar->wnd).At(7, 4), RGB(220, 40, 40));
    EXPECT_EQ(FilledQuarter(TBarPicture(bar->wnd)), -1);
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

    const std::vector<TTrigCheck> checks = {{L"INSERT", L"qv_trig_orders", 2, 1}};
    const uint64_t rejected = RejectedPtrCount();
    ::SendMessageW(edit, WM_COMMAND, cmdShowTriggerHints, reinterpret_cast<LPARAM>(&checks));
    EXPECT_EQ(t->TriggerHintCount(), 0) << "a pointer nobody handed out is refused";
    EXPECT_EQ(RejectedPtrCount(), rejected + 1);
    {
        TPtrGrant grant(&checks, TPtrKind::CommandArg);
        ::SendMessageW(edit, WM_COMMAND, cmdShowTriggerHints, reinterpret_cast<LPARAM>(&checks));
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
}

} // namespace qv
