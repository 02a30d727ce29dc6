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
#include "attach/win/SyntaxBarWin.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbUnit.h"
#include "db/tests/DbTestEnv.h"
#include "foundation/LogUnit.h"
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

void Pump(DWORD ms) {
    const DWORD end = ::GetTickCount() + ms;
    MSG m;
    do {
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        ::Sleep(10);
    } while (int(end - ::GetTickCount()) > 0);
}

std::wstring Text(HWND w) {
    wchar_t buf[512];
    const int n = ::GetWindowTextW(w, buf, 512);
    return std::wstring(buf, size_t(n));
}

COLORREF ScreenPixel(HWND w, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(w, &p);
    HDC dc = ::GetDC(nullptr);
    const COLORREF c = ::GetPixel(dc, p.x, p.y);
    ::ReleaseDC(nullptr, dc);
    return c;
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
        Pump(50);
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
    Pump(100);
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
    Pump(50);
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
        Pump(10);
    }
    EXPECT_EQ(Text(edit), L"slect ") << "an offer changes nothing yet";
    THyperHint* hint = t->AutoCorrHint();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->IsShown());
    EXPECT_EQ(hint->m.code, hkAutoCorrect);
    Pump(300);
    RECT wr{};
    ::GetWindowRect(main, &wr);
    RECT hr{};
    ::GetWindowRect(hint->wnd, &hr);
    const RECT shot{std::min(wr.left, hr.left), std::min(wr.top, hr.top), std::max(wr.right, hr.right),
                    std::max(wr.bottom, hr.bottom)};
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_autocorrect_offer.png").wstring(), shot));

    // A real click on the balloon.
    ::SetCursorPos((hr.left + hr.right) / 2, (hr.top + hr.bottom) / 2);
    Pump(50);
    ::mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    ::mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Pump(300);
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
        Pump(10);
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
    TConnectPref server(nullptr);
    server.dbType = dbPostgre;
    server.dcType = dcPgLib;
    server.srvName = pg.srvName;
    server.srvPort = std::to_wstring(pg.srvPort);
    server.dbName = pg.dbName;
    server.userName = pg.userName;
    server.userPswd = pg.userPswd;
    const fs::path dir = fs::temp_directory_path() / ("qv_trigger_hints_" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe", {}, &server));
    PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
    SetLogFileName((dir / "log.txt").wstring());
    delete TargetList;
    TargetList = nullptr;
    HWND main = ::CreateWindowExW(0, L"STATIC", L"trigger host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 520, 300,
                                  nullptr, nullptr, nullptr, nullptr);
    std::wstring text =
        L"select 1;\r\n  insert into qv_trig_orders values (1);\r\n  update qv_trig_orders set id = 2;\r\n";
    for (int i = 0; i < 60; ++i) text += L"select " + std::to_wstring(i) + L";\r\n";
    HWND edit = ::CreateWindowExW(0, L"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE, 0, 0,
                                  500, 260, main, nullptr, nullptr, nullptr);
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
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
    Pump(100);
    RECT wr{};
    ::GetWindowRect(main, &wr);
    EXPECT_TRUE(SaveScreenPng((fs::temp_directory_path() / "qv_trigger_hint.png").wstring(), wr));

    // Scrolled out of sight the icon goes; back in sight it comes again.
    ::SendMessageW(edit, EM_LINESCROLL, 0, 20);
    Pump(50);
    EXPECT_EQ(t->TriggerIcon(0), nullptr);
    ::SendMessageW(edit, EM_LINESCROLL, 0, -20);
    Pump(50);
    EXPECT_NE(t->TriggerIcon(0), nullptr);
    // Statements from the caret line on are dropped when asked.
    ::SendMessageW(edit, EM_SETSEL, 0, 0);
    t->UpdateTriggerHintPos(true);
    EXPECT_EQ(t->TriggerHintCount(), 0);

    AttachDetachWindow(edit);
    ::DestroyWindow(main);
    delete TargetList;
    TargetList = nullptr;
    SysSeams().msgBox = nullptr;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace qv
