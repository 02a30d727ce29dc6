// The light bulb, the repository reminder and the hint timer's hot item on a real EDIT target.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/win/ContextSearchForm.h"
#include "attach/win/LightBulb.h"
#include "attach/win/TargetHover.h"
#include "explorer/win/ExecHistPan.h"
#include "foundation/CommandTable.h"
#include "attach/win/TargetManager.h"
#include "foundation/TextCodec.h"
#include "ui/win/HyperHintWnd.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/win/Win32Seams.h"
#include "ui/IniFile.h"
#include "tools/pngshot/PngShot.h"
#include "foundation/tests/TestFiles.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

struct Host {
    HWND main = nullptr, edit = nullptr;
    Host() {
        main = ::CreateWindowExW(0, L"STATIC", L"light bulb test host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"select 1\r\nfrom dual", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 300,
                                 200, main, nullptr, nullptr, nullptr);
    }
    ~Host() {
        if (::IsWindow(main)) ::DestroyWindow(main);
    }
};

class LightBulbTarget : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / "qv_lightbulb_tests";
    fs::path logFile;

    void SetUp() override {
        static const bool seams = (InstallWin32Seams(), true);
        (void)seams;
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe"));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        logFile = dir / ("log" + std::to_string(::GetTickCount()) + ".txt");
        SetLogFileName(logFile.wstring());
        Fresh();
    }
    void TearDown() override { Fresh(); }
    static void Fresh() {
        delete TargetList;
        TargetList = nullptr;
        AttachedMode = false;
    }
    TTargetManager* AttachEdit(Host& h) {
        return static_cast<TTargetManager*>(AttachAttachWindow(h.edit, nullptr, kTestTarget));
    }
    std::string Log() { return ReadFileBytes(logFile); }
};

} // namespace

TEST_F(LightBulbTarget, EveryTargetHasAHiddenLightBulbThatShowsHeldSuggestionsBesideItsLine) {
    Host h;
    std::wstring text = L"select o.id\r\nfrom orders o\r\nwhere o.total > 10";
    for (int i = 0; i < 40; ++i) text += L"\r\n  and o.id <> " + std::to_wstring(i);
    ::SetWindowTextW(h.edit, text.c_str());
    ::ShowWindow(h.main, SW_SHOWNOACTIVATE);
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    auto* bulb = static_cast<TLightBulb*>(t->lightBubble.get());
    ASSERT_NE(bulb, nullptr);
    ASSERT_TRUE(::IsWindow(bulb->wnd));
    EXPECT_EQ(::GetParent(bulb->wnd), h.edit);
    EXPECT_FALSE(::IsWindowVisible(bulb->wnd));
    EXPECT_EQ(bulb->FPos.sLine, -1);
    // Typing without a code repository leaves it hidden; the missing store is said once.
    ::SendMessageW(h.edit, WM_CHAR, L'x', 1);
    ::SendMessageW(h.edit, WM_CHAR, L'y', 1);
    EXPECT_FALSE(::IsWindowVisible(bulb->wnd));
    // The missing store is said once per process (an earlier target may have said it).
    const std::string log = Log();
    const size_t said = log.find("code repository: not available");
    if (said != std::string::npos)
        EXPECT_EQ(log.find("code repository: not available", said + 1), std::string::npos) << "said once";

    // Suggestions answer a key collection: another one's are refused, the current one's (in
    // any case) are held, and the bulb appears at the left edge of its line and blinks.
    bulb->FKeys = L"\"orders\" OR \"total\"";
    bulb->FPos = {15, 1, 15, 1};
    auto three = [] {
        TFoundList l;
        for (int i = 0; i < 3; ++i) l.push_back(std::make_unique<TFoundObjInfo>());
        return l;
    };
    TFoundList other = three(), ours = three();
    EXPECT_FALSE(bulb->TakeSuggestions(L"\"customers\"", other));
    EXPECT_FALSE(::IsWindowVisible(bulb->wnd));
    ASSERT_TRUE(bulb->TakeSuggestions(L"\"ORDERS\" OR \"TOTAL\"", ours));
    EXPECT_EQ(bulb->FList.size(), 3u);
    EXPECT_TRUE(::IsWindowVisible(bulb->wnd));
    const LRESULT at = ::SendMessageW(h.edit, EM_POSFROMCHAR, ::SendMessageW(h.edit, EM_LINEINDEX, 1, 0), 0);
    RECT r{};
    ::GetWindowRect(bulb->wnd, &r);
    ::MapWindowPoints(nullptr, h.edit, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, std::max(0, short(LOWORD(at)) - 2 - int(r.right - r.left)))
        << "left of the line, inside the editor";
    EXPECT_EQ(r.top, short(HIWORD(at)));
    PumpUntil([&] { return bulb->FBlink.animState >= 1; });
    EXPECT_GE(bulb->FBlink.animState, 1) << "the blink timer ticks";
    // Scrolled out of view it hides; the next typed character drops the suggestions.
    bulb->FPos = {0, 38, 0, 38}; // far below the 200 pixels in view
    bulb->UpdatePos();
    EXPECT_FALSE(::IsWindowVisible(bulb->wnd));
    ::SendMessageW(h.edit, WM_CHAR, L'z', 1);
    EXPECT_TRUE(bulb->FList.empty());
    bulb->Hide();
    EXPECT_EQ(bulb->FPos.sLine, -1);
    EXPECT_FALSE(::IsWindowVisible(bulb->wnd));
}

TEST_F(LightBulbTarget, AnOldCodeRepositoryGetsOneReminderWhoseItemsFreeIt) {
    Host h;
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    // The folders as the attached process sees them.
    const fs::path repo = fs::path(GetCodeRepoDir()) / "qvCodeRepo.db", ini = GetIniFile();
    const bool hadIni = fs::exists(ini);
    fs::remove(dir / "ini.saved");
    if (hadIni) fs::copy_file(ini, dir / "ini.saved");
    fs::remove(ini);
    { std::ofstream(repo) << "repository"; }
    // Last written 31 days ago.
    FILETIME ft{};
    ::GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER u{{ft.dwLowDateTime, ft.dwHighDateTime}};
    u.QuadPart -= 31ull * 86400ull * 10000000ull;
    ft = {u.LowPart, u.HighPart};
    HANDLE f = ::CreateFileW(repo.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    ::SetFileTime(f, nullptr, nullptr, &ft);
    ::CloseHandle(f);
    TUpdateCodeRepoIcon::ResetProcessCheck();

    ASSERT_NE(t->AssistMng(), nullptr) << "the syntax timer serves targets with a completion manager";
    // A minute of rest on the syntax timer.
    t->idleSec = 58;
    ::SendMessageW(h.edit, WM_TIMER, 60896, 0);
    EXPECT_EQ(t->ftsUpdInfo, nullptr);
    ::SendMessageW(h.edit, WM_TIMER, 60896, 0);
    ASSERT_NE(t->ftsUpdInfo, nullptr);
    auto* icon = static_cast<TUpdateCodeRepoIcon*>(t->ftsUpdInfo.get());
    EXPECT_EQ(::GetParent(icon->wnd), h.edit);
    RECT c{}, r{};
    ::GetClientRect(h.edit, &c);
    ::GetWindowRect(icon->wnd, &r);
    ::MapWindowPoints(nullptr, h.edit, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.right - 20);
    EXPECT_EQ(r.top, c.bottom - 20);
    EXPECT_NE(icon->hint.find(L"has not been updated for a while"), std::wstring::npos);
    EXPECT_EQ(TIniFile(ini.wstring()).ReadInteger(L"CodeRepo", L"LastCheck", 0),
              static_cast<int32_t>(SysSeams().nowLocal()));
    // Anchored to the corner when the editor grows.
    ::MoveWindow(h.edit, 0, 0, 360, 240, TRUE);
    ::GetClientRect(h.edit, &c);
    ::GetWindowRect(icon->wnd, &r);
    ::MapWindowPoints(nullptr, h.edit, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, c.right - 20);
    EXPECT_EQ(r.top, c.bottom - 20);
    // One check per process.
    EXPECT_EQ(TUpdateCodeRepoIcon::CheckCodeRepo(*t), nullptr);
    // "Update Now" sends the repository update command to the editor and frees the icon.
    const HWND iconWnd = icon->wnd;
    icon->ReminderMenuClick(2);
    EXPECT_EQ(t->ftsUpdInfo, nullptr);
    EXPECT_FALSE(::IsWindow(iconWnd));
    // It reaches the repository, whose engine library this test program does not carry.
    EXPECT_NE(Log().find("SQLite3.DLL not found."), std::string::npos) << Log();
    // Another process the same day: "LastCheck" says it was shown today.
    TUpdateCodeRepoIcon::ResetProcessCheck();
    EXPECT_EQ(TUpdateCodeRepoIcon::CheckCodeRepo(*t), nullptr);
    // A repository refreshed lately gets none.
    TIniFile cleared(ini.wstring());
    cleared.DeleteKey(L"CodeRepo", L"LastCheck");
    cleared.UpdateFile();
    { std::ofstream(repo) << "refreshed"; }
    TUpdateCodeRepoIcon::ResetProcessCheck();
    EXPECT_EQ(TUpdateCodeRepoIcon::CheckCodeRepo(*t), nullptr);

    fs::remove(repo);
    fs::remove(ini);
    if (hadIni) fs::rename(dir / "ini.saved", ini);
}

TEST_F(LightBulbTarget, TheHintTimerOffersStatementHelpForADdlStatementAtTheCaretLine) {
    Host h;
    ::SetWindowTextW(h.edit, L"  create or replace view v1 as\r\nselect 1\r\ncreatex table t\r\ndrop");
    ::ShowWindow(h.main, SW_SHOWNOACTIVATE);
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    ::UpdateWindow(h.main);
    PumpQueued();
    ::SendMessageW(h.edit, EM_SETSEL, 27, 27); // after "v1"
    ::SendMessageW(h.edit, WM_TIMER, 60894, 0);
    const THotItem* item = ActiveHotItem();
    ASSERT_NE(item, nullptr) << "statement help is hot";
    EXPECT_EQ(item->kind, hotStmtHelp);
    EXPECT_EQ(item->mode, 2) << "hint only";
    EXPECT_EQ(item->target.pos.sPos, 24) << "right after the head read";
    const std::wstring text = item->target.Text();
    EXPECT_NE(text.find(L"CREATE OR REPLACE VIEW"), std::wstring::npos) << EncodeUtf8(text);
    ASSERT_NE(HotHint(), nullptr);
    EXPECT_TRUE(HotHint()->IsShown());
    // The hint's corner is the caret's bottom right.
    RECT hr{};
    ::GetWindowRect(HotHint()->wnd, &hr);
    POINT caret{item->hotRect.right, item->hotRect.bottom};
    ::ClientToScreen(h.edit, &caret);
    EXPECT_EQ(hr.left, caret.x);
    EXPECT_EQ(hr.top, caret.y);
    PumpQueued();
    RECT shot{};
    ::GetWindowRect(h.main, &shot);
    shot.right = std::max(shot.right, hr.right) + 4;
    shot.bottom = std::max(shot.bottom, hr.bottom) + 4;
    SaveScreenPng((fs::temp_directory_path() / "qv_statement_help.png").wstring(), shot);
    // A key resets it; the other lines offer nothing; nothing while suspended.
    ::SendMessageW(h.edit, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(ActiveHotItem(), nullptr);
    EXPECT_FALSE(HotHint()->IsShown());
    for (int at : {33 /* select 1 */, 54 /* createx table */}) {
        ::SendMessageW(h.edit, EM_SETSEL, at, at);
        ::SendMessageW(h.edit, WM_TIMER, 60894, 0);
        EXPECT_EQ(ActiveHotItem(), nullptr) << at;
    }
    ::SendMessageW(h.edit, EM_SETSEL, 63, 63); // after "drop": one part, no words
    EXPECT_TRUE(CheckDdlHotItem(*t));
    ASSERT_NE(ActiveHotItem(), nullptr);
    EXPECT_EQ(ActiveHotItem()->target.Text().rfind(L"If you need help with DROP\r\nclick here or press ", 0), 0u);
    HotReset(*t);
    t->trg_suspend = true;
    ::SendMessageW(h.edit, WM_TIMER, 60894, 0);
    EXPECT_EQ(ActiveHotItem(), nullptr) << "nothing while suspended";
    t->trg_suspend = false;
    t->code = tmDdlView;
    EXPECT_FALSE(CheckDdlHotItem(*t)) << "nothing in a DDL view";
}

// Hosts that reset the cursor themselves still show the hand: the host's SetCursor import sets
// the hand while it is wanted, and only then.
TEST_F(LightBulbTarget, TheHandCursorHoldsInHostsThatSetTheCursorThemselves) {
    Host h;
    ::ShowWindow(h.main, SW_SHOWNOACTIVATE);
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    const TTargetType was = t->code;
    const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND), arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    for (TTargetType kind : {tmDimEdit, tmPBuilder}) {
        t->code = kind;
        THotItem item;
        item.mode = 1;
        item.kind = 1;
        item.hotRect = {0, 0, 20, 14};
        SetHotItem(*t, item);
        SetHotCursor(*t, true);
        ::SetCursor(arrow); // what such a host does on every move
        EXPECT_EQ(::GetCursor(), hand) << int(kind);
        SetHotCursor(*t, false);
        ::SetCursor(arrow);
        EXPECT_EQ(::GetCursor(), arrow) << "the interception is off again";
        HotReset(*t);
    }
    t->code = was;
    THotItem item;
    item.mode = 1;
    item.kind = 1;
    SetHotItem(*t, item);
    SetHotCursor(*t, true);
    ::SetCursor(arrow);
    EXPECT_EQ(::GetCursor(), arrow) << "other kinds are not intercepted";
    HotReset(*t);
}

} // namespace qv

namespace qv {

// "Show SQL History" docks the target's History pane, which follows the target's executions.
TEST_F(LightBulbTarget, TheHistoryPaneFollowsTheTargetsExecutions) {
    Host h;
    ::SetWindowTextW(h.edit, L"select 1\r\nfrom dual");
    ::ShowWindow(h.main, SW_SHOWNOACTIVATE);
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    t->AddExecItem(true); // the host's own execute key: the whole text, no result
    ::SendMessageW(h.edit, WM_COMMAND, cmdSqlHistory, 0);
    auto* p = static_cast<TExecHistPan*>(FindPane(IsPaneOf<TExecHistPan>, h.edit, L"", nullptr));
    ASSERT_NE(p, nullptr) << Log();
    EXPECT_EQ(t->execHistPan, p);
    EXPECT_EQ(p->Cards().size(), 1u);
    ::SendMessageW(h.edit, EM_SETSEL, 0, 8);
    t->AddExecItem(false); // the selection only
    ASSERT_EQ(p->Cards().size(), 2u) << "the pane is told at once";
    EXPECT_EQ(t->execHistBuf.items.back().text, L"select 1");
    t->SetExecStatus(ehWithErrors, 12);
    EXPECT_EQ(t->execHistBuf.items.back().status, ehWithErrors);
    p->CopyToEditor(1); // the older, whole text
    wchar_t buf[64] = {};
    ::GetWindowTextW(h.edit, buf, 64);
    EXPECT_STREQ(buf, L"select 1\r\nfrom dual");
    DestroyPaneWindow(p);
    PumpQueued();
    EXPECT_EQ(t->execHistPan, nullptr);
}

} // namespace qv

namespace qv {

TEST_F(LightBulbTarget, TypingAWordSearchesItInTheContextSearchPaneOfTheEditor) {
    LoadSqliteLibrary(DecodeUtf8(QV_SQLITE_ENGINE));
    CloseCodeRepository();
    const fs::path repo = dir / "repo";
    fs::remove_all(repo);
    fs::create_directories(repo);
    ASSERT_TRUE(OpenCodeRepositoryAt(DecodeUtf8(QV_SQLITE_ENGINE), (repo / "qvCodeRepo.db").wstring(), false));
    for (int i = 0; i < 3; ++i)
        CodeRepository()->ExecSQL("INSERT INTO QV_CODE_DUMP(OBJNAME, OBJTIME, OBJCODE) VALUES(?, '20260301 102030', ?)",
                                  {"7.\"srv\".\"sales\".\"app\".10.\"f" + std::to_string(i) + "\"",
                                   "select sum(amount) from orders where id = " + std::to_string(i)});
    Host h;
    ::SetWindowTextW(h.edit, L"select amoun");
    ::MoveWindow(h.main, 0, 0, 760, 420, TRUE);
    ::ShowWindow(h.main, SW_SHOWNOACTIVATE);
    TTargetManager* t = AttachEdit(h);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->DoCmd(cmdContextSearchPane, 0), 1);
    TfrmContextSearch* form = FindContextSearchForm(t->wnd);
    ASSERT_NE(form, nullptr);
    form->SetAutoMode(true);
    ::SendMessageW(h.edit, EM_SETSEL, 12, 12);
    ::SendMessageW(h.edit, WM_CHAR, L't', 1);
    EXPECT_EQ(form->SearchText(), L"amount") << "the word being typed";
    ASSERT_TRUE(PumpUntil([&] { return form->RowCount() == 3; }));
    PumpMessages(200);
    EXPECT_TRUE(SaveWindowPng((fs::temp_directory_path() / "qv_context_search_docked.png").wstring(), h.main));
    // The pane follows a click and the caret keys while "Auto" is checked.
    ::SetWindowTextW(h.edit, L"select amount from orders");
    ::SendMessageW(h.edit, EM_SETSEL, 22, 22);
    ::SendMessageW(h.edit, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(form->SearchText(), L"orders") << "after a click";
    ::SendMessageW(h.edit, EM_SETSEL, 9, 9);
    ::SendMessageW(h.edit, WM_KEYUP, VK_LEFT, 0);
    EXPECT_EQ(form->SearchText(), L"amount") << "after a caret key";
    ::SendMessageW(h.edit, EM_SETSEL, 0, 2);
    ::SendMessageW(h.edit, WM_KEYUP, VK_RIGHT, 0);
    EXPECT_EQ(form->SearchText(), L"amount") << "a selection of two characters starts no search";
    // At the end of a long script the word is read at the caret's column of its own line.
    std::wstring script;
    for (int i = 0; i < 3000; ++i) script += L"select id from orders where id = " + std::to_wstring(i) + L";\r\n";
    script += L"select quantit";
    ::SendMessageW(h.edit, EM_SETLIMITTEXT, 0, 0);
    ::SetWindowTextW(h.edit, script.c_str());
    ::SendMessageW(h.edit, EM_SETSEL, script.size(), script.size());
    ::SendMessageW(h.edit, WM_CHAR, L'y', 1);
    EXPECT_EQ(form->SearchText(), L"quantity") << "the word typed on the script's last line";
    form->SetAutoMode(false);
    ::SetWindowTextW(h.edit, L"select amount from orders");
    ::SendMessageW(h.edit, EM_SETSEL, 22, 22);
    ::SendMessageW(h.edit, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(form->SearchText(), L"quantity") << "not in explicit mode";
    delete TargetList;
    TargetList = nullptr;
    CloseCodeRepository();
}

} // namespace qv
