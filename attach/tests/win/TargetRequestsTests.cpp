// What the product asks of an attached editor by private message: go to a task list item (the
// markers read again, the line brought to the middle), the colour of the connection, and
// whether the editor may close while tool windows work on it; messages of another thread are
// not taken for the product's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <thread>

#include "assist/cache/AssistUnit.h"
#include "attach/Markers.h"
#include "db/DbKinds.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/tests/TestFiles.h"
#include "foundation/win/Win32Seams.h"
#include "options/ConnSettings.h"
#include "options/win/PrefsForm.h"
#include "ui/win/BaseForm.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::vector<std::wstring> gBoxes;

class TargetRequests : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("qv_target_requests_" + std::to_string(::GetCurrentProcessId()));
    fs::path logFile = dir / "log.txt";
    HWND main = nullptr, edit = nullptr;
    TTargetManager* t = nullptr;

    void SetUp() override {
        InstallWin32Seams();
        gBoxes.clear();
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            gBoxes.push_back(text);
            return 1;
        };
        fs::create_directories(dir);
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe"));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName(logFile.wstring());
        main = ::CreateWindowExW(0, L"STATIC", L"requests host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 120, 520, 360,
                                 nullptr, nullptr, nullptr, nullptr);
        std::wstring text;
        for (int i = 0; i < 100; ++i)
            text += i == 30   ? L"-- [BOOKMARK:2] the totals\r\n"
                    : i == 60 ? L"-- TODO: check the totals\r\n"
                              : L"select " + std::to_wstring(i) + L" from dual;\r\n";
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
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::pair<int, int> Caret() {
        DWORD s = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), 0);
        const int line = int(::SendMessageW(edit, EM_LINEFROMCHAR, s, 0));
        return {line, int(s - ::SendMessageW(edit, EM_LINEINDEX, line, 0))};
    }
    int BookmarkLine(int id) {
        TBookmarksList* l = t->Bookmarks(false);
        const TBookmarksList::TItem* b = l ? l->Find(id) : nullptr;
        return b ? b->line : -1;
    }
};

} // namespace

TEST_F(TargetRequests, GoToTaskReadsTheMarkersAgainAndBringsTheLineToTheMiddle) {
    // Stale marks: a bookmark the text no longer has and a check message.
    t->DoCmd(cmdAddBookmark, '7');
    ASSERT_EQ(BookmarkLine(7), 0);
    TExecMessage stale;
    stale.errLine = 5;
    stale.errType = 1;
    t->SynArr() = {stale};

    ::PostMessageW(edit, WM_APP_GOTOTASK, 60, 3);
    PumpQueued();
    EXPECT_EQ(BookmarkLine(7), -1) << "the bookmarks are cleared first";
    EXPECT_EQ(BookmarkLine(2), 30) << "the text's bookmark comment";
    ASSERT_EQ(t->SynArr().size(), 1u) << "only the text's task marker";
    EXPECT_EQ(t->SynArr()[0].errLine, 60);
    EXPECT_EQ(t->SynArr()[0].errType, 3);
    EXPECT_EQ(Caret(), (std::pair<int, int>{60, 3}));
    const int top = int(::SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    const int lines = 320 / t->edit->ec->GetLineHeight();
    EXPECT_NEAR(60 - top, lines / 2, 1) << "the line in the middle";
    SaveWindowPng((dir.parent_path() / "target-gototask.png").wstring(), main);

    // A position the text no longer has stays inside it; no line leaves the caret alone.
    ::PostMessageW(edit, WM_APP_GOTOTASK, 500, 99);
    PumpQueued();
    const int last = int(::SendMessageW(edit, EM_GETLINECOUNT, 0, 0)) - 1;
    EXPECT_EQ(Caret(), (std::pair<int, int>{last, 0})) << "the last line is empty";
    ::SendMessageW(edit, EM_SETSEL, 10, 10);
    ::PostMessageW(edit, WM_APP_GOTOTASK, WPARAM(-1), 4);
    PumpQueued();
    EXPECT_EQ(Caret(), (std::pair<int, int>{0, 10}));
    EXPECT_EQ(t->SynArr().size(), 1u);
}

namespace {

// A tool window of the notification list that answers `answer` for one code and sender.
struct TToolWindow {
    HWND wnd = nullptr;
    static inline std::vector<std::pair<WPARAM, LPARAM>> asked;
    struct TRule {
        WPARAM code;
        LPARAM sender;
        LRESULT answer;
    };
    static inline std::vector<TRule> rules;
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m != WM_APP_TOOLNOTIFY) return ::DefWindowProcW(w, m, wp, lp);
        asked.emplace_back(wp, lp);
        for (const TRule& r : rules)
            if (r.code == wp && r.sender == lp) return r.answer;
        return 0;
    }
    TToolWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvTestToolWindow";
        ::RegisterClassW(&wc);
        wnd = ::CreateWindowExW(0, wc.lpszClassName, L"tool", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
        AddNotifyWnd(wnd);
        asked.clear();
        rules.clear();
    }
    ~TToolWindow() {
        RemoveNotifyWnd(wnd);
        ::DestroyWindow(wnd);
    }
};

} // namespace

TEST_F(TargetRequests, CanCloseAsksTheToolWindowsAboutTheEditorAndItsConnection) {
    TToolWindow tool;
    TAssistManager* am = t->AssistMng();
    ASSERT_NE(am, nullptr);
    const LPARAM byWnd = reinterpret_cast<LPARAM>(edit), byAm = reinterpret_cast<LPARAM>(am);
    struct Case {
        std::vector<TToolWindow::TRule> rules;
        LRESULT busy;
    };
    const Case cases[] = {
        {{}, 0},
        {{{1, byWnd, 1}}, 1}, // working on this editor
        {{{2, byAm, 2}}, 2},  // working on its connection
        {{{1, byWnd, 1}, {2, byAm, 2}}, 3},
        {{{1, byAm, 1}, {2, byWnd, 2}}, 0}, // another editor's business
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busy);
        TToolWindow::rules = c.rules;
        TToolWindow::asked.clear();
        EXPECT_EQ(::SendMessageW(edit, WM_APP_CANCLOSE, 0, 0), c.busy);
        EXPECT_EQ(TToolWindow::asked, (std::vector<std::pair<WPARAM, LPARAM>>{{1, byWnd}, {2, byAm}}));
    }

    // Sent by another thread (or process): not the product's editor; nobody is asked.
    TToolWindow::rules = {{1, byWnd, 1}};
    TToolWindow::asked.clear();
    LRESULT answer = -1;
    bool done = false;
    std::thread other([&] {
        answer = ::SendMessageW(edit, WM_APP_CANCLOSE, 0, 0);
        done = true;
    });
    PumpUntil([&] { return done; }, 5000);
    other.join();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(TToolWindow::asked.empty());
    EXPECT_NE(ReadFileBytes(logFile).find("message 0x8120 ignored: sent from another thread or process"),
              std::string::npos);
}

namespace {
// Sets the colour dialog's red, green and blue fields and presses OK once it shows.
void PickColourSoon(int r, int g, int b) {
    static int rgb[3];
    rgb[0] = r, rgb[1] = g, rgb[2] = b;
    ::SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) CALLBACK {
        HWND dlg = nullptr;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND w, LPARAM l) CALLBACK -> BOOL {
                wchar_t cls[16] = {};
                ::GetClassNameW(w, cls, 16);
                if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(w)) {
                    *reinterpret_cast<HWND*>(l) = w;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&dlg));
        if (!dlg) return;
        ::KillTimer(nullptr, id);
        for (int i = 0; i < 3; ++i) ::SetDlgItemInt(dlg, 706 + i, UINT(rgb[i]), FALSE); // Red, Green, Blue
        ::SendMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
}
} // namespace

TEST_F(TargetRequests, ConnectionColourIsPickedAndStoredAndATemporaryConnectionOnlyWarns) {
    TAssistManager* am = t->AssistMng();
    ASSERT_NE(am, nullptr);
    // Without a stored connection nothing happens.
    ::SendMessageW(edit, WM_APP_CONNPROPS, 1, 0);
    EXPECT_TRUE(gBoxes.empty());

    TConnectPref conn(nullptr);
    conn.FCaption = L"Colour test";
    conn.dbType = dbSqlite;
    conn.root = TargetList->prefs.get();
    conn.isTemporary = true;
    am->connPref = &conn;
    ::SendMessageW(edit, WM_APP_CONNPROPS, 1, 0);
    ::SendMessageW(edit, WM_APP_CONNPROPS, 0, 0);
    EXPECT_EQ(gBoxes, (std::vector<std::wstring>{
                          L"Cannot change colour of temporary connection.\r\nUse Quorvane Options dialog.",
                          L"Cannot change temporary connection.\r\nUse Quorvane Options dialog."}));

    conn.isTemporary = false;
    conn.hiliColor = 0x112233;
    PickColourSoon(200, 100, 50);
    ::SendMessageW(edit, WM_APP_CONNPROPS, 1, 0);
    EXPECT_EQ(conn.hiliColor, int32_t(RGB(200, 100, 50)));
    TPrefsRoot stored((dir / "Quorvane.qvs").wstring());
    ASSERT_TRUE(stored.Load());
    const TConnectPref* saved = stored.conns->FindConn(L"Colour test", dbSqlite);
    ASSERT_NE(saved, nullptr) << "the connection is saved with its colour";
    EXPECT_EQ(saved->hiliColor, int32_t(RGB(200, 100, 50)));
    am->connPref = nullptr;
}

// The settings branch opens the options dialog's connection settings on the target's stored
// connection beside the editor; what OK saved there reaches the target's own connection.
TEST_F(TargetRequests, ConnectionSettingsOpenAtTheConnectionAndTheTargetTakesWhatWasSaved) {
    TAssistManager* am = t->AssistMng();
    ASSERT_NE(am, nullptr);
    TConnectPref conn(nullptr);
    conn.FCaption = L"Settings test";
    conn.dbType = dbSqlite;
    conn.srvName = L"old-host";
    conn.userPswd = L"typed this session";
    conn.root = TargetList->prefs.get();
    ASSERT_TRUE(conn.PrefSaveConnect(2));
    conn.userPswd = L"typed this session";
    am->connPref = &conn;
    t->preferConnName = false;
    ::SendMessageW(edit, WM_APP_CONNPROPS, 0, 0);
    TfmPrefs* f = PrefsFormInstance();
    ASSERT_NE(f, nullptr) << "the dialog stays open beside the editor";
    EXPECT_TRUE(t->preferConnName);
    ASSERT_EQ(f->edConn.size(), size_t(TConnSettings::cfCount));
    EXPECT_EQ(f->edConn[TConnSettings::cfServer]->GetText(), L"old-host");
    f->edConn[TConnSettings::cfServer]->SetText(L"new-host");
    ::SendMessageW(f->btnOK->Handle(), BM_CLICK, 0, 0);
    PumpQueued();
    EXPECT_EQ(PrefsFormInstance(), nullptr);
    EXPECT_EQ(conn.srvName, L"new-host");
    EXPECT_EQ(conn.userPswd, L"typed this session") << "only the dialog's fields are taken";
    TPrefsRoot stored((dir / "Quorvane.qvs").wstring());
    ASSERT_TRUE(stored.Load());
    const TConnectPref* saved = stored.conns->FindConn(L"Settings test", dbSqlite);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->srvName, L"new-host");
    am->connPref = nullptr;
}

} // namespace qv
