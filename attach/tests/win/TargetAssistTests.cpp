// Completion in an attached editor: an EDIT attached in this process, connected on attach to a
// SQLite database made here, typed into key by key as a user would.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "assist/cache/AssistUnit.h"
#include "assist/list/AssistPan.h"
#include "assist/list/HistoryUnit.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbUnit.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// The driver is the machine's own, reached through Wine's odbc32: it opens Unix paths, which
// this program sees under drive Z:. One folder per process: worktrees may run this at once.
const std::string kDriverDir = "/tmp/qv_target_assist_" + std::to_string(::GetCurrentProcessId());

std::wstring Text(HWND w) {
    wchar_t buf[512];
    const int n = ::GetWindowTextW(w, buf, 512);
    return std::wstring(buf, size_t(n));
}

// Types the text one character at a time as the keyboard would deliver it to the EDIT.
void Type(HWND w, const std::wstring& s) {
    for (wchar_t c : s) {
        ::SendMessageW(w, WM_CHAR, c, 0x00000001);
        PumpQueued(2);
    }
}

class TargetAssist : public testing::Test {
protected:
    fs::path dir = fs::path("Z:" + kDriverDir);
    HWND main = nullptr, edit = nullptr;

    void SetUp() override {
        ASSERT_NE(std::getenv("ODBCSYSINI"), nullptr) << "run scripts/servers.sh start and source build/servers/env.sh";
        InstallWin32Seams();
        SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
            ADD_FAILURE() << "message box: " << EncodeUtf8(text);
            return 1;
        };
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::wstring db = DecodeUtf8(kDriverDir + "/shop.db");
        {
            auto dbm = CreateDBManager(dbSqlite, dcOdbc);
            TDbConnInfo c;
            c.dbType = dbSqlite;
            c.dcType = dcOdbc;
            c.driver = L"SQLite3";
            c.dbName = db;
            ASSERT_TRUE(dbm->Connect(c)) << EncodeUtf8(dbm->lastError);
            for (const wchar_t* s :
                 {L"CREATE TABLE customer (id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
                  L"CREATE TABLE customer_address (customer_id INTEGER REFERENCES customer(id), city TEXT)",
                  L"CREATE TABLE invoice (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customer(id))",
                  L"CREATE VIEW cust_view AS SELECT id FROM customer", L"CREATE TABLE \"order\" (id INTEGER)"})
                ASSERT_TRUE(dbm->ExecNonQuery(s)) << EncodeUtf8(s) << ": " << EncodeUtf8(dbm->lastError);
            dbm->Disconnect();
        }
        ASSERT_TRUE(WriteTestOptions(dir / "Quorvane.qvs", L"attach_tests.exe", db));
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        SetLogFileName((dir / "log.txt").wstring());
        // A usage history of its own: rows that other tests chose must not join this list.
        FreeHistoryList();
        SetHistoryFileName((dir / "Quorvane.qvh").wstring());
        delete TargetList;
        TargetList = nullptr;
        InstallTargetAssist();
        main = ::CreateWindowExW(0, L"STATIC", L"completion host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 520, 360,
                                 nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 4, 4, 500, 320,
                                 main, nullptr, nullptr, nullptr);
        ::SendMessageW(edit, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
        ::SetFocus(edit);
        PumpQueued();
    }
    void TearDown() override {
        if (::IsWindow(main)) ::DestroyWindow(main);
        FreeTargetAssistPan();
        delete TargetList;
        TargetList = nullptr;
        AttachedMode = false;
        SetTargetCompletion(nullptr);
        FreeHistoryList();
        SysSeams().msgBox = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

} // namespace

TEST_F(TargetAssist, TypingAfterFromListsTheMatchingTablesAndEnterInsertsTheChoice) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    TAssistManager* am = t->AssistMng();
    ASSERT_NE(am, nullptr);
    ASSERT_TRUE(am->dbm && am->dbm->connected) << "the target connects on attach";

    Type(edit, L"SELECT * FROM cu");
    EXPECT_EQ(Text(edit), L"SELECT * FROM cu");
    TAssistPan* pan = TargetAssistPan();
    ASSERT_NE(pan, nullptr);
    HWND pw = PanWindow(pan);
    ASSERT_TRUE(::IsWindowVisible(pw));
    EXPECT_TRUE(t->isPopVis);
    EXPECT_EQ(PopupTarget, t);
    // Only the names that begin with the typed letters: both customer tables and the view.
    std::vector<std::wstring> rows;
    for (int r = 0; r < pan->model.dataLen; ++r)
        if (PCacheObject o = pan->model.RowObject(r)) rows.push_back(o->name());
    // Tables first, then views, each group by name.
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"customer", L"customer_address", L"cust_view"}));
    // The popup opens below the caret, inside the host's window.
    RECT pr{}, er{};
    ::GetWindowRect(pw, &pr);
    ::GetWindowRect(edit, &er);
    EXPECT_GT(pr.top, er.top);
    EXPECT_LT(pr.top, er.top + 60);

    RECT shot{er.left - 8, er.top - 8, std::max(er.right, pr.right) + 8, std::max(er.bottom, pr.bottom) + 8};
    SaveScreenPng(L"target_assist_list.png", shot);

    // Down to the second row, then Enter: its name replaces the typed letters and the list closes;
    // the host never sees the Enter.
    ::SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 0x01500001);
    ::SendMessageW(edit, WM_KEYUP, VK_DOWN, 0xC1500001);
    ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::SendMessageW(edit, WM_CHAR, L'\r', 0x001C0001);
    ::SendMessageW(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
    PumpUntil([&] { return !::IsWindowVisible(pw) && Text(edit).substr(0, 22) == L"SELECT * FROM customer"; });
    EXPECT_EQ(Text(edit).substr(0, 22), L"SELECT * FROM customer");
    EXPECT_EQ(Text(edit).find(L"\r"), std::wstring::npos);
    EXPECT_FALSE(::IsWindowVisible(pw));
    EXPECT_FALSE(t->isPopVis);
    EXPECT_EQ(PopupTarget, nullptr);

    // Destroying the editor unbinds the popup from its adapter; the hidden popup belongs to no
    // window, so it outlives the host's.
    ::DestroyWindow(main);
    ASSERT_EQ(TargetAssistPan(), pan);
    EXPECT_EQ(pan->ec, nullptr);
    EXPECT_EQ(am->trm, nullptr);
}

TEST_F(TargetAssist, EscClosesTheListAndAHostWindowDestroyedWhileItShowsTakesItAlong) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    Type(edit, L"SELECT * FROM in");
    TAssistPan* pan = TargetAssistPan();
    ASSERT_NE(pan, nullptr);
    ASSERT_TRUE(::IsWindowVisible(PanWindow(pan)));
    ::SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ::SendMessageW(edit, WM_CHAR, 27, 0x00010001);
    ::SendMessageW(edit, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    PumpUntil([&] { return !::IsWindowVisible(PanWindow(pan)); });
    EXPECT_FALSE(::IsWindowVisible(PanWindow(pan)));
    EXPECT_FALSE(t->isPopVis);
    EXPECT_EQ(Text(edit), L"SELECT * FROM in");

    // Open again and let the host destroy its window under the open list: the pane goes with its
    // owner, the manager forgets the target, and the next list gets a new pane.
    TAssistManager* am = t->AssistMng();
    Type(edit, L" JOIN ");
    ASSERT_NE(TargetAssistPan(), nullptr);
    ASSERT_TRUE(::IsWindowVisible(PanWindow(TargetAssistPan())));
    ::DestroyWindow(main);
    EXPECT_EQ(TargetAssistPan(), nullptr);
    EXPECT_FALSE(am->isPopVis);
    EXPECT_EQ(am->trm, nullptr);
    EXPECT_EQ(PopupTarget, nullptr);
}

// A table whose name is a keyword of the target's formatting style is written quoted: the list
// asks the style's format manager, which holds the keyword list.
TEST_F(TargetAssist, AChosenNameThatIsAKeywordOfTheStyleIsQuoted) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->pref->rules && t->pref->rules->data) << "the style has its format manager";
    Type(edit, L"SELECT * FROM ord");
    TAssistPan* pan = TargetAssistPan();
    ASSERT_NE(pan, nullptr);
    HWND pw = PanWindow(pan);
    ASSERT_TRUE(::IsWindowVisible(pw));
    ASSERT_EQ(pan->model.dataLen, 1);
    EXPECT_EQ(pan->model.RowObject(0)->name(), L"order");
    ::SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ::SendMessageW(edit, WM_CHAR, L'\r', 0x001C0001);
    ::SendMessageW(edit, WM_KEYUP, VK_RETURN, 0xC01C0001);
    PumpUntil([&] { return !::IsWindowVisible(pw); });
    EXPECT_EQ(EncodeUtf8(Text(edit)), "SELECT * FROM \"order\" AS o") << "quoted, with its alias";
}

// Binding without showing: the popup is made (or an open one hidden) and tied to the target's
// editor and manager; the list the next key opens is that same popup.
TEST_F(TargetAssist, BindingThePopupPreparesItWithoutShowingIt) {
    auto* t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
    ASSERT_NE(t, nullptr);
    TAssistManager* am = t->AssistMng();
    ASSERT_NE(am, nullptr);
    FreeTargetAssistPan();
    am->PopCback = nullptr;
    TAssistPan* pan = BindAssistPan(*t, *am);
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(TargetAssistPan(), pan);
    EXPECT_FALSE(::IsWindowVisible(PanWindow(pan)));
    EXPECT_EQ(pan->ec, t->edit->ec);
    EXPECT_EQ(pan->model.aPref, am->pref);
    EXPECT_EQ(pan->text.pref, am->pref);
    EXPECT_EQ(pan->model.aData.trm, TargetAssistOf(*t));
    EXPECT_EQ(pan->model.aData.dbType, dbSqlite);
    EXPECT_NE(am->PopCback, nullptr);
    Type(edit, L"SELECT * FROM cu");
    EXPECT_EQ(TargetAssistPan(), pan);
    ASSERT_TRUE(::IsWindowVisible(PanWindow(pan)));
    // Bound again while open: hidden, and its rows gone.
    EXPECT_EQ(BindAssistPan(*t, *am), pan);
    PumpQueued();
    EXPECT_FALSE(::IsWindowVisible(PanWindow(pan)));
    EXPECT_EQ(pan->model.dataLen, 0);
}

} // namespace qv

namespace qv {

// Keys typed while the editor decides to open the connection dialog are already in the queue
// when the dialog shows: they belong to the editor, and the dialog's first box stays empty.
TEST(TypedKeysHeld, KeysQueuedBeforeADialogGoToTheEditorAfterIt) {
    HWND top = ::CreateWindowExW(0, L"STATIC", L"held keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND editor =
        ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 280, 24, top, nullptr, nullptr, nullptr);
    ASSERT_NE(editor, nullptr);
    ::SetForegroundWindow(top);
    ::SetFocus(editor);
    PumpMessages(300);
    const auto queueKeys = [] {
        std::vector<INPUT> in;
        for (WORD vk : {WORD('A'), WORD('B'), WORD('C')})
            for (DWORD up : {DWORD(0), DWORD(KEYEVENTF_KEYUP)}) {
                INPUT i{};
                i.type = INPUT_KEYBOARD;
                i.ki.wVk = vk;
                i.ki.dwFlags = up;
                in.push_back(i);
            }
        ::SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
        ::Sleep(200); // the keys reach this thread's queue; nothing here takes them yet
    };
    // The dialog: a box of its own that takes the focus and runs its message loop.
    const auto dialog = [&](std::wstring& typedInto) {
        HWND box = ::CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 24, top, nullptr, nullptr,
                                     nullptr);
        ::SetFocus(box);
        PumpMessages(400);
        wchar_t buf[32] = {};
        ::GetWindowTextW(box, buf, 32);
        typedInto = buf;
        ::DestroyWindow(box);
        ::SetFocus(editor);
        return 1;
    };
    std::wstring inDialog;
    queueKeys();
    EXPECT_EQ(WithTypedKeysHeld([&] { return dialog(inDialog); }), 1);
    PumpMessages(400);
    wchar_t buf[32] = {};
    ::GetWindowTextW(editor, buf, 32);
    EXPECT_EQ(inDialog, L"");
    EXPECT_EQ(std::wstring(buf), L"abc");
    // Without holding them, the same keys would have gone to the dialog's box.
    ::SetWindowTextW(editor, L"");
    queueKeys();
    dialog(inDialog);
    EXPECT_EQ(inDialog, L"abc") << "the keys did not reach the queue as a user's do";
    ::DestroyWindow(top);
}

} // namespace qv
