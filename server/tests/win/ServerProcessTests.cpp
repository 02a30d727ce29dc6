// The resident server, the hook library and the 64-bit hook server run as a user runs them:
// the real programs of the build, host programs started after them (the test host and Wine's
// own notepad), and the window messages of the product's protocol between them.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "api/ScriptTask.h"
#include "schedule/Schedule.h"
#include "attach/tests/win/ServerDatabase.h"
#include "attach/tests/win/TestOptions.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/win/ComClient.h"
#include "foundation/win/LogUnitWin.h"
#include "foundation/win/MySysUtilsWin.h"
#include "foundation/win/Win32Seams.h"
#include "server/AddonReg.h"
#include "server/win/CheckInstall.h"
#include "foundation/MyFileIO.h"
#include "foundation/prefs/MyPrefFile.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr UINT WM_APP_TRAYICON = 0x8103, WM_APP_RELOADPREFS = 0x810C, WM_APP_STATISTICS = 0x810F,
               WM_APP_COMMANDSTATE = 0x8119, WM_APP_GETTARGETINTF = 0x811B;
// WM_APP_COMMANDSTATE answers the state + 1: 1 enabled, 2 alternate (suspended).
constexpr int kCsEnabled = 1, kCsAlternate = 2;

struct Proc {
    PROCESS_INFORMATION pi{};
    bool Start(const std::wstring& exe, const std::wstring& args) {
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        std::wstring cmd = L"\"" + exe + L"\" " + args;
        return ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
    }
    bool Alive() const { return pi.hProcess && ::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code once it ended within ms; 999 when it still runs.
    DWORD WaitExit(DWORD ms) {
        DWORD code = 999;
        if (!PumpUntil([&] { return !Alive(); }, ms)) return code;
        ::GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    ~Proc() {
        if (!pi.hProcess) return;
        if (Alive()) ::TerminateProcess(pi.hProcess, 997);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
};

// The first top-level window of process pid of that class (and title, when given).
HWND TopWindowOf(DWORD pid, const wchar_t* cls, const wchar_t* title) {
    struct Find {
        DWORD pid;
        const wchar_t *cls, *title;
        HWND found;
    } f{pid, cls, title, nullptr};
    ::EnumWindows(
        [](HWND w, LPARAM l) CALLBACK -> BOOL {
            auto* f = reinterpret_cast<Find*>(l);
            DWORD p = 0;
            ::GetWindowThreadProcessId(w, &p);
            wchar_t c[64] = {}, t[64] = {};
            ::GetClassNameW(w, c, 64);
            ::GetWindowTextW(w, t, 64);
            if (p == f->pid && _wcsicmp(c, f->cls) == 0 && (!f->title || wcscmp(t, f->title) == 0)) {
                f->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

HWND WaitTopWindow(DWORD pid, const wchar_t* cls, const wchar_t* title, DWORD ms = 10000) {
    HWND w = nullptr;
    PumpUntil([&] { return (w = TopWindowOf(pid, cls, title)) != nullptr; }, ms);
    return w;
}

HWND ClientOf(DWORD pid, DWORD ms = 10000) { return WaitTopWindow(pid, ClientWndClass, ClientWndTitle, ms); }

bool IsTarget(HWND w) {
    DWORD_PTR r = 0;
    return ::SendMessageTimeoutW(w, WM_APP_GETTARGETINTF, 0, 0, SMTO_ABORTIFHUNG, 1000, &r) && r;
}

// The "Suspend" command's state in a target: csAlternate while suspended.
int SuspendState(HWND w) {
    DWORD_PTR r = 99;
    ::SendMessageTimeoutW(w, WM_APP_COMMANDSTATE, cmdSuspend, 0, SMTO_ABORTIFHUNG, 1000, &r);
    return static_cast<int>(r);
}

bool Eventually(const std::function<bool()>& f, DWORD ms = 10000) { return PumpUntil(f, ms); }

// The per-user options of the engine's version with one target for the test host and notepad,
// and only those two programs allowed as hosts; put back as they were afterwards.
class UserOptions {
public:
    explicit UserOptions(const std::wstring& classes = L"", const std::wstring& sqliteDb = L"") : sqliteDb_(sqliteDb) {
        InstallWin32Seams();
        ResetFolderCaches();
        dir_ = fs::path(GetUserRootDir()) / "9.0";
        options_ = dir_ / "Quorvane.qvs";
        had_ = fs::exists(options_);
        fs::remove(dir_ / "Quorvane.qvs.saved");
        if (had_) fs::copy_file(options_, dir_ / "Quorvane.qvs.saved");
        ok = Write(classes);
        ::RegCreateKeyExW(HKEY_CURRENT_USER, ProductRegKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr,
                          &key_, nullptr);
        const wchar_t allow[] = L"qv_testhost.exe;notepad.exe;wordpad.exe";
        ok = ok && key_ &&
             ::RegSetValueExW(key_, RegAllowTargets, 0, REG_SZ, reinterpret_cast<const BYTE*>(allow), sizeof(allow)) ==
                 ERROR_SUCCESS;
    }
    // classes: the target's window classes, empty for the test host's EDIT, RichEdit and Scintilla.
    bool Write(const std::wstring& classes) {
        if (!WriteTestOptions(options_, L"qv_testhost.exe,notepad.exe,wordpad.exe", sqliteDb_)) return false;
        if (classes.empty()) return true;
        TPrefsRoot root(options_.wstring());
        if (!root.Load()) return false;
        for (TPref* p : root.targets->prefs->Items())
            if (p->FCaption == kTestTarget) static_cast<TTargetPref*>(p)->clsName = classes;
        return root.Save();
    }
    ~UserOptions() {
        if (key_) {
            ::RegDeleteValueW(key_, RegAllowTargets);
            ::RegCloseKey(key_);
        }
        if (had_)
            fs::rename(dir_ / "Quorvane.qvs.saved", options_);
        else
            fs::remove(options_);
    }
    bool ok = false;

private:
    std::wstring sqliteDb_;
    fs::path dir_, options_;
    bool had_ = false;
    HKEY key_ = nullptr;
};

// A window of this test program, which no engine attached: counts the commands it gets.
struct Stranger {
    HWND wnd = nullptr;
    int commands = 0;
    Stranger() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) CALLBACK -> LRESULT {
            if (m == WM_COMMAND)
                if (auto* self = reinterpret_cast<Stranger*>(::GetWindowLongPtrW(w, GWLP_USERDATA))) ++self->commands;
            return ::DefWindowProcW(w, m, wp, lp);
        };
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvSrvStranger";
        ::RegisterClassW(&wc);
        wnd = ::CreateWindowExW(0, wc.lpszClassName, L"Stranger", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                wc.hInstance, nullptr);
        ::SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Stranger() { ::DestroyWindow(wnd); }
};

HWND ServerWindow() { return ::FindWindowW(SrvWndClass, SrvWndTitle); }

struct TestHost : Proc {
    HWND main = nullptr;
    bool Run(const std::wstring& title) {
        if (!Start(WinPath(QV_TESTHOST_EXE), L"--title " + title)) return false;
        main = WaitTopWindow(pi.dwProcessId, L"QvTestHostMain", title.c_str());
        return main != nullptr;
    }
    HWND Child(int id) const { return ::GetDlgItem(main, id); }
    ~TestHost() {
        if (main && Alive()) {
            ::PostMessageW(main, WM_CLOSE, 0, 0);
            WaitExit(10000);
        }
    }
};

// The running server: started, waited for, and ended through its own "Exit" command.
struct Server : Proc {
    HWND wnd = nullptr;
    bool Run(const std::wstring& args = L"") {
        if (ServerWindow()) return false; // a server left by someone else
        if (!Start(WinPath(QV_SERVER_EXE), args)) return false;
        wnd = WaitTopWindow(pi.dwProcessId, SrvWndClass, SrvWndTitle);
        return wnd != nullptr;
    }
    ~Server() {
        if (wnd && Alive()) {
            ::PostMessageW(wnd, WM_COMMAND, 14, 0);
            WaitExit(10000);
        }
    }
};

// Whether the screen shows colour c anywhere in r.
bool AnyPixel(const RECT& r, COLORREF c) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (ScreenPixel(nullptr, x, y) == c) return true;
    return false;
}

// The popup menus showing now (the tray's and its open submenus).
std::vector<HWND> VisibleMenus() {
    std::vector<HWND> v;
    for (HWND w = ::FindWindowExW(nullptr, nullptr, L"#32768", nullptr); w;
         w = ::FindWindowExW(nullptr, w, L"#32768", nullptr))
        if (::IsWindowVisible(w)) v.push_back(w);
    return v;
}

// Keys pressed and released as the keyboard would, to whatever has the focus.
void PressKeys(std::initializer_list<WORD> keys) {
    for (WORD k : keys) {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = k;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ::SendInput(2, in, sizeof(INPUT));
        PumpMessages(150);
    }
}

fs::path PictureDir() {
    const fs::path d = fs::path(WinPath(QV_SERVER_EXE)).parent_path() / "pictures";
    fs::create_directories(d);
    return d;
}

} // namespace

// On Windows a global hook's library is unmapped from every process once the hook goes: the
// client window must have its own procedure back by then, or the next message to it jumps
// into unmapped code.
TEST(HookLibrary, GivesTheClientWindowItsProcedureBackWhenItIsUnloaded) {
    UserOptions opts; // this test program is not among the allowed hosts: no engine here
    ASSERT_TRUE(opts.ok);
    HMODULE hook = ::LoadLibraryW(WinPath(QV_HOOK_DLL).c_str());
    ASSERT_NE(hook, nullptr);
    auto proc = reinterpret_cast<HOOKPROC>(::GetProcAddress(hook, "CbtHookProc"));
    ASSERT_NE(proc, nullptr);
    proc(HCBT_ACTIVATE, 0, 0); // the first hook call of the process makes its client window
    HWND client = TopWindowOf(::GetCurrentProcessId(), ClientWndClass, ClientWndTitle);
    ASSERT_NE(client, nullptr);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(hook);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const BYTE*>(hook) + dos->e_lfanew);
    const uintptr_t lo = reinterpret_cast<uintptr_t>(hook), hi = lo + nt->OptionalHeader.SizeOfImage;
    const auto inHook = [&] {
        const auto p = static_cast<uintptr_t>(::GetWindowLongPtrW(client, GWLP_WNDPROC));
        return p >= lo && p < hi;
    };
    EXPECT_TRUE(inHook()) << "the client window runs the hook library's procedure while it is loaded";
    ASSERT_TRUE(::FreeLibrary(hook));
    EXPECT_FALSE(inHook()) << "the window still points into the unloaded library";
    DWORD_PTR r = 1;
    EXPECT_TRUE(::SendMessageTimeoutW(client, WM_APP_STATISTICS, 0, 0, SMTO_ABORTIFHUNG, 1000, &r));
    ::DestroyWindow(client);
}

// One server per session; host programs started after it get the engine; "Suspend All",
// "Resume All", reloading the options and "Exit" reach them through the server's messages.
TEST(ResidentServer, AttachesLaterHostsAndDrivesThemThroughItsMessages) {
    UserOptions opts;
    ASSERT_TRUE(opts.ok);
    // Options left by an upgrade: merged by the core library at the server's start, and removed
    // only after it merged them.
    const fs::path oldOptions = fs::path(GetUserRootDir()) / "9.0" / "Quorvane.qvs.old";
    { std::ofstream(oldOptions) << "[options]\n"; }
    struct TRemove {
        fs::path p;
        ~TRemove() { fs::remove(p); }
    } removeOld{oldOptions};
    Server srv;
    ASSERT_TRUE(srv.Run());

    // A second start hands over to the running server and ends; one server remains.
    Proc second;
    ASSERT_TRUE(second.Start(WinPath(QV_SERVER_EXE), L""));
    EXPECT_EQ(second.WaitExit(20000), 0u);
    EXPECT_TRUE(srv.Alive());
    EXPECT_EQ(ServerWindow(), srv.wnd);
    EXPECT_EQ(::FindWindowExW(nullptr, srv.wnd, SrvWndClass, SrvWndTitle), nullptr);

    // A host started after the server: its EDIT and RichEdit are targets.
    TestHost host;
    ASSERT_TRUE(host.Run(L"SrvHost"));
    HWND client = ClientOf(host.pi.dwProcessId);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(Eventually([&] { return IsTarget(host.Child(101)); }));
    EXPECT_TRUE(Eventually([&] { return IsTarget(host.Child(102)); }));
    EXPECT_EQ(SuspendState(host.Child(101)), kCsEnabled);

    // A program nobody here wrote, with an EDIT window: Wine's notepad.
    Proc notepad;
    ASSERT_TRUE(notepad.Start(L"C:\\windows\\system32\\notepad.exe", L""));
    HWND npMain = WaitTopWindow(notepad.pi.dwProcessId, L"Notepad", nullptr, 20000);
    ASSERT_NE(npMain, nullptr);
    // Its top window may show before it has made its EDIT child.
    HWND npEdit = nullptr;
    Eventually([&] { return (npEdit = ::FindWindowExW(npMain, nullptr, L"Edit", nullptr)) != nullptr; });
    ASSERT_NE(npEdit, nullptr);
    EXPECT_NE(ClientOf(notepad.pi.dwProcessId), nullptr);
    EXPECT_TRUE(Eventually([&] { return IsTarget(npEdit); })) << "notepad's EDIT is not attached";

    // Suspend All: every host's targets are suspended, and a host started meanwhile starts so.
    ::PostMessageW(srv.wnd, WM_COMMAND, 11, 0);
    EXPECT_TRUE(Eventually([&] { return SuspendState(host.Child(101)) == kCsAlternate; }));
    EXPECT_TRUE(Eventually([&] { return SuspendState(npEdit) == kCsAlternate; }));
    {
        TestHost late;
        ASSERT_TRUE(late.Run(L"LateHost"));
        EXPECT_TRUE(Eventually([&] { return IsTarget(late.Child(101)); }));
        EXPECT_TRUE(Eventually([&] { return SuspendState(late.Child(101)) == kCsAlternate; }))
            << "a host started during Suspend All is not suspended";
    }
    // Resume All.
    ::PostMessageW(srv.wnd, WM_COMMAND, 11, 0);
    EXPECT_TRUE(Eventually([&] { return SuspendState(host.Child(101)) == kCsEnabled; }));
    EXPECT_TRUE(Eventually([&] { return SuspendState(npEdit) == kCsEnabled; }));

    // Reload with new options (the target now takes only EDIT windows): the same EDITs are
    // attached again under them, and the RichEdit is let go.
    ASSERT_TRUE(opts.Write(L"Edit"));
    ::PostMessageW(srv.wnd, WM_APP_RELOADPREFS, 0, 0);
    EXPECT_TRUE(Eventually([&] { return !IsTarget(host.Child(102)); })) << "the RichEdit kept its old options";
    EXPECT_TRUE(Eventually([&] { return IsTarget(host.Child(101)); })) << "the EDIT was not attached again";
    EXPECT_TRUE(Eventually([&] { return IsTarget(npEdit); })) << "notepad's EDIT was not attached again";

    // Commands of the tray's target submenu go only to a reported target that the engine
    // attached: any other window (this program's, though the hook is in it too) is not taken.
    Stranger stranger;
    ASSERT_NE(stranger.wnd, nullptr);
    ::SendMessageW(srv.wnd, WM_APP_SETTARGET, reinterpret_cast<WPARAM>(stranger.wnd), 0);
    ::PostMessageW(srv.wnd, WM_COMMAND, cmdSuspend, 0);
    PumpMessages(800);
    EXPECT_EQ(stranger.commands, 0) << "a command reached a window that is no target";
    ::SendMessageW(srv.wnd, WM_APP_SETTARGET, reinterpret_cast<WPARAM>(host.Child(101)),
                   reinterpret_cast<LPARAM>(client));
    ::PostMessageW(srv.wnd, WM_COMMAND, cmdSuspend, 0);
    EXPECT_TRUE(Eventually([&] { return SuspendState(host.Child(101)) == kCsAlternate; }));
    ::PostMessageW(srv.wnd, WM_COMMAND, cmdSuspend, 0);
    EXPECT_TRUE(Eventually([&] { return SuspendState(host.Child(101)) == kCsEnabled; }));
    EXPECT_FALSE(fs::exists(oldOptions)) << "the left-over options were not merged";

    // The tray's Target item holds the reported target's product menu, built in the tray's own
    // process from what the target sent: the first row, then Right, opens it.
    ASSERT_TRUE(MovePointerTo({700, 500}));
    ::PostMessageW(srv.wnd, WM_APP_TRAYICON, 1, WM_RBUTTONUP);
    ASSERT_TRUE(Eventually([&] { return VisibleMenus().size() == 1; }));
    PumpMessages(300);
    PressKeys({VK_DOWN, VK_RIGHT});
    EXPECT_TRUE(Eventually([&] { return VisibleMenus().size() == 2; }, 5000)) << "the Target item did not open";
    if (const std::vector<HWND> menus = VisibleMenus(); menus.size() == 2) {
        PumpMessages(300);
        RECT a{}, b{};
        ::GetWindowRect(menus[0], &a);
        ::GetWindowRect(menus[1], &b);
        const RECT& sub = a.top == b.top ? (a.left > b.left ? a : b) : (a.bottom - a.top > b.bottom - b.top ? a : b);
        EXPECT_GT(sub.bottom - sub.top, 200) << "the product menu has its rows";
        EXPECT_TRUE(SaveScreenPng((PictureDir() / "server_tray_target.png").wstring(),
                                  RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                                       std::max(a.bottom, b.bottom)}));
    }
    PressKeys({VK_ESCAPE, VK_ESCAPE});
    EXPECT_TRUE(Eventually([&] { return VisibleMenus().empty(); }, 5000));

    // Exit: the server ends, its hosts hear it, and the hook is gone for programs started later.
    ::PostMessageW(srv.wnd, WM_COMMAND, 14, 0);
    EXPECT_EQ(srv.WaitExit(20000), 0u);
    EXPECT_EQ(ServerWindow(), nullptr);
    EXPECT_TRUE(Eventually([&] { return SuspendState(host.Child(101)) == kCsAlternate; }));
    TestHost after;
    ASSERT_TRUE(after.Run(L"AfterHost"));
    PumpMessages(1500);
    EXPECT_EQ(TopWindowOf(after.pi.dwProcessId, ClientWndClass, ClientWndTitle), nullptr)
        << "the CBT hook outlived the server";
    ::PostMessageW(npMain, WM_CLOSE, 0, 0);
    EXPECT_NE(notepad.WaitExit(10000), 999u);
}

// An editor's text, asked of its own process (GetWindowText answers another process's window
// with its caption only).
std::wstring WindowText(HWND w) {
    DWORD_PTR n = 0;
    if (!::SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &n)) return {};
    std::wstring s(size_t(n) + 1, L'\0');
    DWORD_PTR got = 0;
    ::SendMessageTimeoutW(w, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()), SMTO_NORMAL, 5000, &got);
    s.resize(std::min<size_t>(got, n));
    return s;
}

// The characters a user types, as the host's message loop hands them to its editor.
void TypeKeys(HWND edit, const std::wstring& s) {
    for (wchar_t c : s) {
        DWORD_PTR r = 0;
        ::SendMessageTimeoutW(edit, WM_CHAR, c, 1, SMTO_NORMAL, 10000, &r);
        PumpMessages(120); // a typist's pace
    }
}

// A visible window of the process that the top-level window owns (the completion list's popup).
HWND OwnedPopupOf(DWORD pid, HWND owner) {
    struct Find {
        DWORD pid;
        HWND owner, found;
    } f{pid, owner, nullptr};
    ::EnumWindows(
        [](HWND w, LPARAM l) CALLBACK -> BOOL {
            auto* f = reinterpret_cast<Find*>(l);
            DWORD p = 0;
            ::GetWindowThreadProcessId(w, &p);
            if (p == f->pid && ::IsWindowVisible(w) && ::GetWindow(w, GW_OWNER) == f->owner) {
                f->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// A key pressed and released in the editor, with the character it types.
void PressKey(HWND edit, WPARAM vk, wchar_t ch) {
    DWORD_PTR r = 0;
    const UINT scan = ::MapVirtualKeyW(UINT(vk), MAPVK_VK_TO_VSC);
    ::SendMessageTimeoutW(edit, WM_KEYDOWN, vk, LPARAM(1 | (scan << 16)), SMTO_NORMAL, 10000, &r);
    ::SendMessageTimeoutW(edit, WM_CHAR, ch, LPARAM(1 | (scan << 16)), SMTO_NORMAL, 10000, &r);
    ::SendMessageTimeoutW(edit, WM_KEYUP, vk, LPARAM(1 | (scan << 16) | 0xC0000000), SMTO_NORMAL, 10000, &r);
}

// A host that was typed in ends as soon as its window goes: the engine's threads and windows are
// gone by then, and nothing at the library's unload waits for another thread. On the way, the
// column Enter picks from the list an alias's dot opened follows the dot with no blank.
TEST(ResidentServer, AHostThatWasTypedInEndsWithItsWindow) {
    // The target connects on attach to a SQLite file, as a user's stored connection does.
    const fs::path dir = fs::path("Z:/tmp") / ("qv_host_exit_" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::wstring db = L"/tmp/qv_host_exit_" + std::to_wstring(::GetCurrentProcessId()) + L"/shop.db";
    {
        auto dbm = CreateDBManager(dbSqlite, dcOdbc);
        TDbConnInfo c;
        c.dbType = dbSqlite;
        c.dcType = dcOdbc;
        c.driver = L"SQLite3";
        c.dbName = db;
        ASSERT_TRUE(dbm->Connect(c)) << EncodeUtf8(dbm->lastError);
        ASSERT_TRUE(dbm->ExecNonQuery(L"CREATE TABLE products (product_id INTEGER PRIMARY KEY, name TEXT)"));
        dbm->Disconnect();
    }
    UserOptions opts(L"", db);
    ASSERT_TRUE(opts.ok);
    Server srv;
    ASSERT_TRUE(srv.Run());
    PumpMessages(1000); // the server sets its hook after its window shows
    const struct {
        const wchar_t *exe, *mainClass, *editClass;
    } hosts[] = {
        {L"C:\\windows\\system32\\notepad.exe", L"Notepad", L"Edit"},
        // The WordPad of the server's own bitness: a 32-bit server hooks 32-bit programs only
        // (system32 is redirected for it, "Program Files" is not).
        {sizeof(void*) == 8 ? L"C:\\Program Files\\Windows NT\\Accessories\\wordpad.exe"
                            : L"C:\\Program Files (x86)\\Windows NT\\Accessories\\wordpad.exe",
         L"WORDPADTOP", L"RichEdit20W"},
    };
    for (const auto& h : hosts) {
        SCOPED_TRACE(h.mainClass);
        Proc host;
        ASSERT_TRUE(host.Start(h.exe, L""));
        HWND main = WaitTopWindow(host.pi.dwProcessId, h.mainClass, nullptr, 20000);
        ASSERT_NE(main, nullptr);
        HWND edit = nullptr;
        Eventually([&] { return (edit = ::FindWindowExW(main, nullptr, h.editClass, nullptr)) != nullptr; });
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(Eventually([&] { return IsTarget(edit); }, 30000)) << "the editor is not attached";
        ::SetForegroundWindow(main);
        PumpMessages(500);
        TypeKeys(edit, L"select * from products p where p.");
        ASSERT_TRUE(Eventually([&] { return WindowText(edit).size() >= 30; }))
            << "the keys did not arrive: " << EncodeUtf8(WindowText(edit));
        // The list the dot opened: Enter takes its first column right after the dot.
        ASSERT_TRUE(Eventually([&] { return OwnedPopupOf(host.pi.dwProcessId, main) != nullptr; }, 20000))
            << "no list opened after the dot";
        const size_t typed = WindowText(edit).size();
        PressKey(edit, VK_RETURN, L'\r');
        ASSERT_TRUE(Eventually([&] { return WindowText(edit).size() > typed; })) << "Enter inserted nothing";
        const std::wstring after = WindowText(edit);
        const size_t dot = after.rfind(L"where p.");
        ASSERT_NE(dot, std::wstring::npos) << EncodeUtf8(after);
        const std::wstring picked = after.substr(dot + 8);
        EXPECT_TRUE(picked == L"product_id" || picked == L"name") << "after the dot: \"" << EncodeUtf8(picked) << "\"";
        PumpMessages(1500);                           // the idle work the keys started
        ::SendMessageW(edit, EM_SETMODIFY, FALSE, 0); // no question about saving
        ::PostMessageW(main, WM_CLOSE, 0, 0);
        // WordPad ends its message loop without destroying its window: the window goes with the
        // process then.
        DWORD gone = 0, ended = 0;
        const DWORD start = ::GetTickCount();
        PumpUntil(
            [&] {
                if (!gone && !::IsWindow(main)) gone = ::GetTickCount();
                if (!host.Alive()) ended = ::GetTickCount();
                return ended != 0;
            },
            20000);
        if (!ended) {
            const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
            SaveScreenPng((PictureDir() / "host_close_stayed.png").wstring(), screen);
        }
        ASSERT_NE(ended, 0u) << "the process did not end within 20 s of its window's close";
        EXPECT_LE(ended - (gone ? gone : ended), 2000u) << "the process outlived its window by more than 2 s";
        EXPECT_LE(ended - start, 5000u) << "closing took " << ended - start << " ms";
    }
    fs::remove_all(dir);
}

// "qvcmd64 /srv" holds the 64-bit CBT hook until the server's event is set.
TEST(HookServer, HoldsTheHookUntilTheEventIsSet) {
    UserOptions opts;
    ASSERT_TRUE(opts.ok);
    HANDLE ev = ::CreateEventW(nullptr, TRUE, FALSE, L"QUORVANE_X64_CBTHOOK");
    ASSERT_NE(ev, nullptr);
    ::ResetEvent(ev);
    Proc hookSrv;
    ASSERT_TRUE(hookSrv.Start(WinPath(QV_CMD_EXE), L"nologo /srv"));
    PumpMessages(1000);
    EXPECT_TRUE(hookSrv.Alive());
    {
        TestHost host;
        ASSERT_TRUE(host.Run(L"X64Host"));
        EXPECT_NE(ClientOf(host.pi.dwProcessId), nullptr);
        EXPECT_TRUE(Eventually([&] { return IsTarget(host.Child(101)); }));
    }
    ::SetEvent(ev);
    EXPECT_EQ(hookSrv.WaitExit(10000), 0u);
    ::CloseHandle(ev);
    TestHost after;
    ASSERT_TRUE(after.Run(L"X64After"));
    PumpMessages(1500);
    EXPECT_EQ(TopWindowOf(after.pi.dwProcessId, ClientWndClass, ClientWndTitle), nullptr);
}

} // namespace qv

namespace qv {

// The tray as the user sees it: the version balloon of "/showversion", the menu of a right
// click (eleven rows here: no 64-bit editor is installed beside the build), and the balloon
// a second start asks for.
TEST(ResidentServer, TrayMenuAndBalloonsAsTheUserSeesThem) {
    UserOptions opts;
    ASSERT_TRUE(opts.ok);
    Server srv;
    ASSERT_TRUE(srv.Run(L"/showversion"));
    HWND tip = nullptr;
    EXPECT_TRUE(Eventually([&] { return (tip = FindTrayTipWnd()) != nullptr; })) << "no version balloon";
    PumpMessages(500);
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(SaveScreenPng((PictureDir() / "server_desktop.png").wstring(), screen));
    if (tip) EXPECT_TRUE(SaveWindowPng((PictureDir() / "server_version_balloon.png").wstring(), tip));
    // A second start: the running server shows the notice in place of the first balloon; the
    // tray's corner as the user sees it.
    Proc second;
    ASSERT_TRUE(second.Start(WinPath(QV_SERVER_EXE), L""));
    EXPECT_EQ(second.WaitExit(20000), 0u);
    EXPECT_TRUE(Eventually([&] { return (tip = FindTrayTipWnd()) != nullptr; })) << "no balloon of the second start";
    PumpMessages(500);
    if (tip) {
        RECT tr{};
        ::GetWindowRect(tip, &tr);
        const RECT corner{std::max(0L, tr.left - 20), std::max(0L, tr.top - 20), screen.right, screen.bottom};
        EXPECT_TRUE(SaveScreenPng((PictureDir() / "server_running_balloon.png").wstring(), corner));
    }
    // The suspended picture of the icon after "Suspend All", and the active one again after "Resume All".
    const RECT tray{screen.right - 60, screen.bottom - 30, screen.right, screen.bottom};
    ::PostMessageW(srv.wnd, WM_COMMAND, 11, 0);
    PumpMessages(800);
    EXPECT_TRUE(SaveScreenPng((PictureDir() / "server_tray_suspended.png").wstring(), tray));
    EXPECT_TRUE(AnyPixel(tray, RGB(0x8C, 0x8C, 0x8C))) << "the icon is not grey while suspended";
    ::PostMessageW(srv.wnd, WM_COMMAND, 11, 0);
    PumpMessages(800);
    EXPECT_TRUE(SaveScreenPng((PictureDir() / "server_tray_active.png").wstring(), tray));
    EXPECT_TRUE(AnyPixel(tray, RGB(0x1F, 0x6F, 0xC5))) << "the icon is not blue while active";
    EXPECT_FALSE(AnyPixel(tray, RGB(0x8C, 0x8C, 0x8C)));

    ASSERT_TRUE(MovePointerTo({700, 500}));
    ::PostMessageW(srv.wnd, WM_APP_TRAYICON, 1, WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(Eventually([&] { return (menu = ::FindWindowW(L"#32768", nullptr)) && ::IsWindowVisible(menu); }));
    PumpMessages(500);
    EXPECT_TRUE(SaveWindowPng((PictureDir() / "server_tray_menu.png").wstring(), menu));
    RECT mr{};
    ::GetWindowRect(menu, &mr);
    EXPECT_EQ(mr.right, 700) << "the menu opens to the left of the pointer";
    EXPECT_EQ(mr.bottom, 500) << "and above it";
    INPUT esc[2] = {};
    esc[0].type = esc[1].type = INPUT_KEYBOARD;
    esc[0].ki.wVk = esc[1].ki.wVk = VK_ESCAPE;
    esc[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, esc, sizeof(INPUT));
    EXPECT_TRUE(Eventually([&] { return !::IsWindowVisible(menu); }, 5000));
    // "Exit" takes the icon away.
    ::PostMessageW(srv.wnd, WM_COMMAND, 14, 0);
    EXPECT_EQ(srv.WaitExit(20000), 0u);
    PumpMessages(800);
    EXPECT_FALSE(AnyPixel(tray, RGB(0x1F, 0x6F, 0xC5))) << "the icon outlived the server";
}

// The tray's "Check for Updates" opens the core library's update dialog in the server's process.
// The options name a proxy on a closed loopback port, so nothing leaves this machine: the check
// fails, says why in a box, and the dialog stays for another try.
TEST(ResidentServer, CheckForUpdatesInTheTrayOpensTheUpdateDialog) {
    UserOptions options;
    ASSERT_TRUE(options.ok);
    const std::wstring file = (fs::path(GetUserRootDir()) / "9.0" / "Quorvane.qvs").wstring();
    TMyPrefList raw;
    ASSERT_TRUE(raw.LoadFromFile(file));
    TMyPrefList* o = raw.GetList(L"[options]");
    ASSERT_TRUE(o);
    o->SetStr("proxySrv", L"127.0.0.1");
    o->SetStr("proxyPort", L"1");
    ASSERT_TRUE(raw.SaveToFile(file));
    Server srv;
    ASSERT_TRUE(srv.Run());
    ::PostMessageW(srv.wnd, WM_COMMAND, 15, 0);
    HWND box = nullptr;
    ASSERT_TRUE(Eventually([&] { return (box = ::FindWindowW(L"#32770", L"Quorvane - Error")) != nullptr; }, 30000));
    wchar_t text[2048] = {};
    ::GetWindowTextW(::GetDlgItem(box, 0xFFFF), text, 2048);
    EXPECT_NE(std::wstring(text).find(L"Unable to check for updates. Destination site is unreachable."),
              std::wstring::npos);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    const HWND dlg = WaitTopWindow(srv.pi.dwProcessId, L"TfmUpdate", nullptr);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(Eventually([&] {
        wchar_t s[256] = {};
        ::GetWindowTextW(::GetDlgItem(dlg, 301), s, 256);
        return std::wstring(s) == L"Checking for updates... failed.";
    }));
    ::PostMessageW(dlg, WM_CLOSE, 0, 0);
    EXPECT_TRUE(Eventually([&] { return !::IsWindow(dlg); }));
}

} // namespace qv

namespace qv {

namespace {
struct TRun {
    DWORD code = 999;
    std::string out; // standard output and standard error together
};
TRun RunProgram(const char* exe, const std::wstring& args) {
    TRun r;
    // A file of its own each run: Wine's console helpers inherit the handle and may outlive the program.
    static int run = 0;
    const fs::path outFile = fs::temp_directory_path() / ("qv_qvcmd_out" + std::to_string(::GetCurrentProcessId()) +
                                                          "_" + std::to_string(++run) + ".txt");
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE out = ::CreateFileW(outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) return r;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = out;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + WinPath(exe) + L"\" " + args;
    const std::wstring dir = fs::path(WinPath(exe)).parent_path().wstring(); // the program's folder
    if (::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, dir.c_str(), &si,
                         &pi)) {
        ::WaitForSingleObject(pi.hProcess, 60000);
        ::GetExitCodeProcess(pi.hProcess, &r.code);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
    ::CloseHandle(out);
    {
        std::ifstream in(outFile, std::ios::binary);
        r.out.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::error_code ec;
    fs::remove(outFile, ec);
    return r;
}
} // namespace

// The utility's exit codes are what a scheduled task reports: a job file that cannot be read
// and a password given as an argument are failures, never a silent success.
TEST(CommandLineUtility, ExitCodesBannerAndJobFiles) {
    const fs::path job = fs::temp_directory_path() / "qv_scrambled.qvc";
    { std::ofstream(job, std::ios::binary) << ScrambleStrA("dc\r\n"); }
    const fs::path zeroed = fs::temp_directory_path() / "qv_zeroed.qvc",
                   empty = fs::temp_directory_path() / "qv_empty.qvc";
    { std::ofstream(zeroed, std::ios::binary) << std::string(512, '\0'); }
    { std::ofstream(empty, std::ios::binary); }
    struct Case {
        std::wstring args;
        DWORD code;
        const char* says;
    } cases[] = {
        {L"/?", 0, "Command Line Format:"},
        {L"", 0, "qvcmd <command> <parameters>"},
        {L"nologo conn:x", 11, "Error 11: Undefined task"},
        {L"nologo Z:\\no\\such\\job.qvc", 2, "Failed to open \"Z:\\no\\such\\job.qvc\" file."},
        {L"nologo ex:a.sql smtppsw:secret", 101, "Error 101: Passwords are not accepted"},
        {L"nologo \"conn:prod\nsmtppsw=secret\" ex:a.sql", 101, "Error 101: Passwords are not accepted"},
        {L"nologo \"" + zeroed.wstring() + L"\"", 2, "holds NUL bytes"},
        {L"nologo \"" + empty.wstring() + L"\"", 2, "holds no command"},
        {L"nologo \"" + job.wstring() + L"\"", 12, "Error 12: Connection preferences not found"},
        {L"nologo ut:x.sql conn:c", 102, "The task \"ut\" is not part of this build."},
        {L"nologo STUT", 102, "The task \"stut\" is not part of this build."},
        {L"nologo \"fts:No such connection\"", 12, "Error 12: Connection preferences not found"},
        // The data tools' jobs look their connections up before they read the project.
        {L"nologo \"dg:Z:\\no\\such.datagen\" \"conn:No such connection\"", 12,
         "Error 12: Connection preferences not found"},
        {L"nologo \"td:Z:\\no\\such.transdata\" \"srcconn:No such connection\" \"dstconn:x\"", 12,
         "Error 12: Connection preferences not found"},
        {L"nologo \"xmlexp:Z:\\no\\such.xmlexp;Z:\\out.json\" \"conn:No such connection\"", 12,
         "Error 12: Connection preferences not found"},
        {L"nologo \"xmlimp:Z:\\no\\such.xmlimp;Z:\\in.xml\" \"conn:No such connection\"", 12,
         "Error 12: Connection preferences not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const TRun r = RunProgram(QV_CMD_EXE, c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("secret"), std::string::npos);
        EXPECT_EQ(r.out.find("Quorvane version") != std::string::npos, c.args.find(L"nologo") == std::wstring::npos)
            << r.out;
    }
    fs::remove(job);
    fs::remove(zeroed);
    fs::remove(empty);
}

// "dc" on two schemas of a PostgreSQL database through the saved connections of an options file:
// the result file written, and the codes a scheduled job reports: an unknown connection, a path
// without a part or matching nothing, and a table that cannot be compared are failures.
TEST(CommandLineUtility, DataCompareWritesItsResultAndFailsLoudly) {
    const std::wstring db = ServerAdminConn(dbPostgre).dbName;
    {
        TDbConnInfo a = ServerAdminConn(dbPostgre);
        auto dbm = CreateDBManager(a.dbType, a.dcType);
        ASSERT_TRUE(dbm->Connect(a)) << EncodeUtf8(dbm->lastError);
        for (const wchar_t* q :
             {L"DROP SCHEMA IF EXISTS qv_dcc_src CASCADE", L"DROP SCHEMA IF EXISTS qv_dcc_trg CASCADE",
              L"CREATE SCHEMA qv_dcc_src", L"CREATE SCHEMA qv_dcc_trg",
              L"CREATE TABLE qv_dcc_src.t (id integer PRIMARY KEY, note text)",
              L"CREATE TABLE qv_dcc_trg.t (id integer PRIMARY KEY, note text)",
              L"CREATE TABLE qv_dcc_src.nokey (id integer)", L"CREATE TABLE qv_dcc_trg.nokey (id integer)",
              L"INSERT INTO qv_dcc_src.t VALUES (1, 'a'), (2, 'b<&\"'), (3, 'c')",
              L"INSERT INTO qv_dcc_trg.t VALUES (1, 'a'), (2, 'x'), (4, 'd')"})
            ASSERT_TRUE(dbm->ExecNonQuery(q)) << EncodeUtf8(std::wstring(q) + L": " + dbm->lastError);
        dbm->Disconnect();
    }
    const fs::path dir = fs::temp_directory_path() / "qv_dc_cmd";
    fs::create_directories(dir);
    const fs::path qvs = dir / "dc.qvs", out = dir / "diff.xml";
    {
        TPrefsRoot root(FactoryFile().wstring());
        ASSERT_TRUE(root.Load());
        for (const wchar_t* name : {L"Dev", L"Prod"}) {
            auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
            FillServerConn(*c, dbPostgre, dcPgLib, db, L"");
            c->FCaption = name;
        }
        root.raw_file = qvs.wstring();
        ASSERT_TRUE(root.Save());
    }
    const std::wstring base = L"nologo dc \"qvs:" + qvs.wstring() + L"\" srcconn:Dev ";
    struct Case {
        std::wstring args;
        DWORD code;
        const char* says;
    } cases[] = {
        {L"dstconn:Prod srcname:" + db + L".qv_dcc_src dstname:" + db + L".qv_dcc_trg \"outfile:" + out.wstring() +
             L"\" dcflags:bt",
         0, "Comparison completed."},
        {L"dstconn:Nobody srcname:" + db + L".qv_dcc_src dstname:" + db + L".qv_dcc_trg", 12,
         "Error 12: Connection preferences not found"},
        {L"dstconn:Prod srcname: dstname:" + db + L".qv_dcc_trg", 50, "Error 50: Invalid name"},
        {L"dstconn:Prod srcname:" + db + L".no_such_schema dstname:" + db + L".qv_dcc_trg", 50, "matched nothing"},
        {L"dstconn:Prod srcname:" + db + L".qv_dcc_src.nokey dstname:" + db + L".qv_dcc_trg.nokey", 51,
         "Error 51: Some tables could not be compared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const TRun r = RunProgram(QV_CMD_EXE, base + c.args);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("password"), std::string::npos);
    }
    std::ifstream in(out, std::ios::binary);
    const std::string xml{std::istreambuf_iterator<char>(in), {}};
    in.close();
    // The job file the data compare window's "Schedule..." writes, run as the scheduled task
    // runs it; a misspelt one fails instead of succeeding every night.
    const fs::path job = dir / "DataCompare.qvc", jobOut = dir / "job.xml";
    for (const auto& [schema, code] : {std::pair{L"qv_dcc_src", 0u}, std::pair{L"qv_dcc_srx", 50u}}) {
        {
            std::ofstream f(job, std::ios::binary);
            f << "\xEF\xBB\xBF"
              << EncodeUtf8(ScheduleJobFileText(L"dc\r\nsrcconn=Dev\r\ndstconn=Prod\r\nsrcname=" + db + L"." + schema +
                                                    L"\r\ndstname=" + db + L".qv_dcc_trg\r\noutfile=" +
                                                    jobOut.wstring() + L"\r\ndcflags=bt",
                                                qvs.wstring()));
        }
        fs::remove(jobOut);
        const TRun r = RunProgram(QV_CMD_EXE, L"nologo \"" + job.wstring() + L"\"");
        EXPECT_EQ(r.code, code) << r.out;
        if (code == 0) {
            EXPECT_TRUE(fs::exists(jobOut)) << r.out;
        }
    }
    EXPECT_NE(xml.find("<src server=\"Dev\" database=\"" + EncodeUtf8(db) + "\" schema=\"qv_dcc_src\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<row src_id=\"2\" dst_id=\"2\" src_note=\"b&lt;&amp;&quot;\" dst_note=\"x\" />"),
              std::string::npos)
        << xml;
}

// "sc" on two schemas of a PostgreSQL database through the saved connections of an options file
// ("qvs"): the script printed, written to "outfile" and logged in "logfile"; the rules and the
// ignore list by name; every failure a message and exit code 1, a statement that fails under
// "exec" too; and "exec" of a clean script.
TEST(CommandLineUtility, SchemaCompareRunsEveryActionAndFailsLoudly) {
    const std::wstring db = ServerAdminConn(dbPostgre).dbName;
    {
        TDbConnInfo a = ServerAdminConn(dbPostgre);
        auto dbm = CreateDBManager(a.dbType, a.dcType);
        ASSERT_TRUE(dbm->Connect(a)) << EncodeUtf8(dbm->lastError);
        for (const wchar_t* q :
             {L"DROP SCHEMA IF EXISTS qv_scc_src CASCADE", L"DROP SCHEMA IF EXISTS qv_scc_trg CASCADE",
              L"CREATE SCHEMA qv_scc_src", L"CREATE SCHEMA qv_scc_trg",
              L"CREATE TABLE qv_scc_src.t (id integer PRIMARY KEY, note text)",
              L"CREATE TABLE qv_scc_trg.t (id integer PRIMARY KEY)", L"CREATE TABLE qv_scc_trg.gone (g integer)"})
            ASSERT_TRUE(dbm->ExecNonQuery(q)) << EncodeUtf8(std::wstring(q) + L": " + dbm->lastError);
        dbm->Disconnect();
    }
    const fs::path dir = fs::temp_directory_path() / "qv_sc_cmd";
    fs::create_directories(dir);
    const fs::path qvs = dir / "sc.qvs", out = dir / "sync.sql", log = dir / "sc.log";
    {
        TPrefsRoot root(FactoryFile().wstring());
        ASSERT_TRUE(root.Load());
        for (const wchar_t* name : {L"Dev", L"Prod"}) {
            auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
            FillServerConn(*c, dbPostgre, dcPgLib, db, L"");
            c->FCaption = name;
        }
        root.raw_file = qvs.wstring();
        ASSERT_TRUE(root.Save());
    }
    const std::wstring base = L"nologo sc \"qvs:" + qvs.wstring() + L"\" srcconn:Dev dstconn:Prod ";
    const std::wstring pair = L"srcname:" + db + L".qv_scc_src dstname:" + db + L".qv_scc_trg ";
    struct Case {
        std::wstring args;
        DWORD code;
        const char* says;
        const char* saysNot;
    } cases[] = {
        {pair, 0, "Schema synchronization script:", "DROP TABLE"}, // target-only tables are never dropped
        {pair + L"igntypes:Column", 0, "Schema synchronization script:", "note"},
        {L"srcname:" + db + L".qv_scc_src dstname:" + db + L".nope", 1, "Destination object", nullptr},
        {L"srcname:" + db + L".qv_scc_src dstname:" + db, 1, "Incompatible source and destination roots.", nullptr},
        {pair + L"srcrules:Bogus", 1, "Source schema compare rules \"Bogus\" not found.", nullptr},
        {pair + L"\"outfile:" + out.wstring() + L"\" \"logfile:" + log.wstring() + L"\"", 0, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const TRun r = RunProgram(QV_CMD_EXE, base + c.args);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        if (c.saysNot) EXPECT_EQ(r.out.find(c.saysNot), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("password"), std::string::npos);
    }
    {
        const TRun r = RunProgram(QV_CMD_EXE, L"nologo sc \"qvs:" + qvs.wstring() + L"\" srcconn:Nobody dstconn:Prod");
        EXPECT_EQ(r.code, 1u);
        EXPECT_NE(r.out.find("Source connection \"Nobody\" not found."), std::string::npos) << r.out;
    }
    {
        std::ifstream script(out);
        const std::string text{std::istreambuf_iterator<char>(script), {}};
        EXPECT_NE(text.find("ALTER TABLE"), std::string::npos) << text;
        std::ifstream logIn(log);
        const std::string logText{std::istreambuf_iterator<char>(logIn), {}};
        EXPECT_FALSE(logText.empty());
    } // closed: an open file cannot be removed here
    // "exec" of a clean script; then one whose statement fails on the target's rows (a column
    // that may not be null added to a table that has a row): exit 1 after it tried.
    {
        const std::wstring back = L"srcname:" + db + L".qv_scc_trg dstname:" + db + L".qv_scc_src action:exec";
        const TRun r = RunProgram(QV_CMD_EXE, base + back);
        EXPECT_EQ(r.code, 0u) << r.out;
        EXPECT_NE(r.out.find("Execution completed without errors."), std::string::npos) << r.out;
    }
    {
        TDbConnInfo a = ServerAdminConn(dbPostgre);
        auto dbm = CreateDBManager(a.dbType, a.dcType);
        ASSERT_TRUE(dbm->Connect(a));
        for (const wchar_t* q :
             {L"CREATE TABLE qv_scc_src.blocker (g integer, h integer NOT NULL)",
              L"CREATE TABLE qv_scc_trg.blocker (g integer)", L"INSERT INTO qv_scc_trg.blocker VALUES (1)"})
            ASSERT_TRUE(dbm->ExecNonQuery(q)) << EncodeUtf8(dbm->lastError);
        dbm->Disconnect();
    }
    {
        const TRun r = RunProgram(QV_CMD_EXE, base + pair + L"action:exec");
        EXPECT_EQ(r.code, 1u) << r.out;
        EXPECT_NE(r.out.find("Error: "), std::string::npos) << r.out;
    }
    fs::remove_all(dir);
}

// fmt as a user runs it: a factory style named by fpref formats the file in place (the hidden
// memo needs no editor of a host); a style that does not exist is named and the styles there are
// are listed; a file that is not there is said.
// "ex" as a scheduled job runs it: a job file (UTF-8) on saved connections to PostgreSQL,
// MariaDB and SQLite of an options file ("qvs"), in parallel and serially, its output files,
// its codes, and its result mail over STARTTLS with the login's password sealed in the job.
TEST(CommandLineUtility, ExecutesAScriptJobOnEveryKindOfServer) {
    const fs::path dir = fs::temp_directory_path() / ("qv_cmdex" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path qvs = dir / "ex.qvs", lite = dir / "lite.db";
    {
        TPrefsRoot root(FactoryFile().wstring());
        ASSERT_TRUE(root.Load());
        const struct {
            const wchar_t* caption;
            TDbType db;
            TDcType dc;
        } conns[] = {{L"Pg", dbPostgre, dcPgLib}, {L"Maria db", dbMySql, dcMySql}, {L"Lite;1", dbSqlite, dcOdbc}};
        for (const auto& k : conns) {
            auto* c = static_cast<TConnectPref*>(root.conns->AddKid());
            FillServerConn(*c, k.db, k.dc, ServerAdminConn(k.db == dbSqlite ? dbPostgre : k.db).dbName, lite.wstring());
            c->FCaption = k.caption;
        }
        root.raw_file = qvs.wstring();
        ASSERT_TRUE(root.Save());
    }
    const auto script = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << "\xEF\xBB\xBF" << text;
        return (dir / name).wstring();
    };
    const std::wstring good = script("nightly.sql", "select 'Grüße' as greeting;\nselect 6 * 7 as answer;\n");
    const std::wstring bad = script("broken.sql", "select * from qv_no_such_table;\nselect 1;\n");
    const fs::path out = dir / "out";
    const auto run = [&](const std::wstring& lines) {
        const fs::path job = dir / "job.qvc";
        {
            std::ofstream f(job, std::ios::binary);
            f << "\xEF\xBB\xBF" << EncodeUtf8(ScheduleJobFileText(lines, qvs.wstring()));
        }
        return RunProgram(QV_CMD_EXE, L"nologo \"" + job.wstring() + L"\"");
    };
    const std::wstring all = L"conn=Pg;\"Lite;1\";Maria db\r\n";
    const auto files = [&] {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(out, ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    {
        const TRun r = run(L"ex=" + good + L"\r\n" + all + L"parex=Y\r\noutf=2\r\noutdir=" + out.wstring());
        EXPECT_EQ(r.code, 0u) << r.out;
        for (const char* line : {"Connecting to \"Pg\" ... OK", "Connecting to \"Maria db\" ... OK",
                                 "Connecting to \"Lite;1\" ... OK", "SQL Script has been successfully executed."})
            EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
        const std::vector<std::string> names = files();
        ASSERT_EQ(names.size(), 3u) << r.out;
        EXPECT_EQ(names[0].rfind("Lite;1 ", 0), 0u) << names[0];
        for (const std::string& n : names) {
            std::ifstream in(out / n, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_NE(text.find("Grüße"), std::string::npos) << n << "\n" << text;
            EXPECT_NE(text.find("|42"), std::string::npos) << n << "\n" << text;
        }
    }
    fs::remove_all(out);
    struct Case {
        const char* what;
        std::wstring lines;
        DWORD code;
        const char* says;
        size_t files;
    } cases[] = {
        {"stopex ends the serial run at the first failure",
         L"ex=" + bad + L"\r\n" + all + L"stopex=y\r\noutf=1\r\n" + L"outdir=" + out.wstring(), 24,
         "Error 24: The SQL script had errors", 1},
        {"an unknown connection", L"ex=" + good + L"\r\nconn=Nobody", 13, "Connection \"Nobody\" has not been found.",
         0},
        {"an empty script", L"ex=" + script("empty.sql", "") + L"\r\nconn=Pg", 21, "Error 21: SQL file is empty", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TRun r = run(c.lines);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(files().size(), c.files) << r.out;
        if (c.files == 1) {
            std::ifstream in(out / files()[0], std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_NE(text.find("* Server connection \"Pg\""), std::string::npos) << text;
            EXPECT_EQ(text.find("* Server connection \"Maria db\""), std::string::npos) << "stopped after the first";
        }
        fs::remove_all(out);
    }
    // The result mail, its login over STARTTLS; the password reaches no output.
    const auto env = [](const char* n) {
        const char* v = std::getenv(n);
        return std::string(v ? v : "");
    };
    ASSERT_FALSE(env("QV_SMTP_PORT").empty()) << "the test mail server is not set up";
    const std::string marker = "qvex" + std::to_string(::GetTickCount());
    const std::wstring mailed = script((marker + ".sql").c_str(), "select 1 as one;\n");
    const TRun r =
        run(L"ex=" + mailed + L"\r\nconn=Pg;Nobody\r\nmailmode=1\r\nmailto=ops@example.test\r\n" +
            L"mailfrom=jobs@example.test\r\nsmtphost=" + DecodeUtf8(env("QV_SMTP_HOST")) + L"\r\nsmtpport=" +
            std::to_wstring(std::atoi(env("QV_SMTP_PORT").c_str()) + 1) + L"\r\nsmtpca=" +
            WinPath(env("QV_SMTP_CA").c_str()) + L"\r\nsmtpauth=Y\r\nsmtpuser=" + DecodeUtf8(env("QV_SMTP_USER")) +
            L"\r\nsmtppsw=" + SealedJobSecret(DecodeUtf8(env("QV_SMTP_PSWD"))));
    EXPECT_EQ(r.code, 13u) << r.out;
    EXPECT_EQ(r.out.find(env("QV_SMTP_PSWD")), std::string::npos);
    std::string eml;
    PumpUntil(
        [&] {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(fs::path(env("QV_SMTP_DIR")), ec)) {
                if (e.path().extension() != ".eml") continue;
                std::ifstream in(e.path(), std::ios::binary);
                const std::string t((std::istreambuf_iterator<char>(in)), {});
                if (t.find("Subject: Schedule Task " + marker) != std::string::npos) eml = t;
            }
            return !eml.empty();
        },
        10000);
    EXPECT_NE(eml.find("Status: Error 13: Cannot connect to database"), std::string::npos) << eml << r.out;
    fs::remove_all(dir);
}

TEST(CommandLineUtility, FormatsAFileWithAStyleOfTheOptions) {
    const fs::path dir = fs::temp_directory_path() / ("qv_cmdfmt" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(dir);
    const fs::path file = dir / "b.sql";
    struct Case {
        const wchar_t* style;
        DWORD code;
        const char* says; // in the output; nullptr: nothing
        bool formatted;
    } cases[] = {
        {L"PostgreSQL Default Style", 0, nullptr, true},
        {L"SQLite Default Style", 0, nullptr, true},
        {L"Default", 1, "There is no formatting style \"Default\" (fpref). The styles are: ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.style)));
        { std::ofstream(file, std::ios::binary) << "select a, b from t where a = 1"; }
        const TRun r = RunProgram(QV_CMD_EXE, L"nologo fmt:\"" + file.wstring() + L"\" fpref:\"" + c.style + L"\"");
        EXPECT_EQ(r.code, c.code) << r.out;
        if (c.says) {
            EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("\"PostgreSQL Default Style\""), std::string::npos) << r.out;
        }
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("SELECT") != std::string::npos, c.formatted) << text;
        EXPECT_EQ(r.out.find("Application exception"), std::string::npos) << r.out;
    }
    const TRun missing = RunProgram(
        QV_CMD_EXE, L"nologo fmt:\"" + (dir / "none.sql").wstring() + L"\" fpref:\"PostgreSQL Default Style\"");
    EXPECT_EQ(missing.code, 2u);
    EXPECT_NE(missing.out.find("none.sql\" cannot be read"), std::string::npos) << missing.out;
    fs::remove_all(dir);
}

namespace {
std::wstring ShellFolder(int csidl) {
    wchar_t buf[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, 0, buf);
    return std::wstring(buf) + L"\\";
}
bool HkcuValue(const std::wstring& key, const std::wstring& name, std::wstring* text = nullptr,
               DWORD* number = nullptr) {
    HKEY k = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    wchar_t buf[1024] = {};
    DWORD size = sizeof(buf) - sizeof(wchar_t), type = 0;
    const bool ok =
        ::RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS;
    ::RegCloseKey(k);
    if (ok && text) *text = buf;
    if (ok && number) std::memcpy(number, buf, sizeof(DWORD));
    return ok;
}
} // namespace

// "reg" and "unreg" write and remove the add-ons of the host number in the user's registry and
// folders, loading no options; a number that names no hosts is refused.
TEST(CommandLineUtility, RegistersAndRemovesTheAddons) {
    const std::wstring ssmsKey =
        L"Software\\Microsoft\\SQL Server Management Studio\\12.0\\ExtensionManager\\EnabledExtensions";
    const std::wstring access = L"Software\\Microsoft\\Office\\Access\\Addins\\Quorvane.Mso.Addin";
    const std::wstring folder = ShellFolder(CSIDL_LOCAL_APPDATA) +
                                L"Microsoft\\SQL Server Management Studio\\12.0\\Extensions\\Fenwarden Technologies\\"
                                L"Quorvane.vs\\1.0\\";
    const fs::path addin = ShellFolder(CSIDL_APPDATA) + L"Microsoft\\MSEnvShared\\Addins\\QuorvaneSSMS.AddIn";
    for (const wchar_t* bad : {L"reg:0", L"reg:32", L"unreg:x1", L"reg:"}) {
        const TRun r = RunProgram(QV_CMD_EXE, std::wstring(L"nologo ") + bad);
        EXPECT_EQ(r.code, 60u) << EncodeUtf8(bad) << r.out;
        EXPECT_NE(r.out.find("Error 60: Invalid add-on mask"), std::string::npos) << r.out;
    }
    EXPECT_FALSE(HkcuValue(ssmsKey, kAddonIdentity)) << "nothing registered by a refused number";

    TRun r = RunProgram(QV_CMD_EXE, L"nologo REG:5"); // Management Studio and Access
    EXPECT_EQ(r.code, 0u) << r.out;
    std::wstring value;
    EXPECT_TRUE(HkcuValue(ssmsKey, kAddonIdentity, &value));
    EXPECT_TRUE(EqualText(value, folder)) << EncodeUtf8(value);
    std::wstring manifest;
    EXPECT_TRUE(LoadFileText(folder + L"extension.vsixmanifest", manifest));
    EXPECT_NE(manifest.find(L"Quorvane.vs.dll</MefComponent>"), std::wstring::npos);
    EXPECT_TRUE(fs::exists(addin));
    DWORD behavior = 0;
    EXPECT_TRUE(HkcuValue(access, L"LoadBehavior", nullptr, &behavior));
    EXPECT_EQ(behavior, 3u);
    EXPECT_FALSE(
        HkcuValue(L"Software\\Microsoft\\VisualStudio\\14.0\\ExtensionManager\\EnabledExtensions", kAddonIdentity))
        << "Visual Studio was not asked for";

    r = RunProgram(QV_CMD_EXE, L"nologo unreg:5");
    EXPECT_EQ(r.code, 0u) << r.out;
    EXPECT_FALSE(HkcuValue(ssmsKey, kAddonIdentity));
    EXPECT_FALSE(fs::exists(folder + L"extension.vsixmanifest"));
    EXPECT_FALSE(fs::exists(addin));
    EXPECT_TRUE(HkcuValue(access, L"LoadBehavior", nullptr, &behavior));
    EXPECT_EQ(behavior, 0u);
    ::RegDeleteKeyW(HKEY_CURRENT_USER, access.c_str());
}

// The registration utility copies the Notepad++ plug-in into the folder of its own name that
// Notepad++ loads plug-ins from, and removes it again; a bad mask is refused.
TEST(RegistrationUtility, PutsTheNotepadPluginWhereNotepadLoadsIt) {
    const fs::path npp = fs::temp_directory_path() / ("qv_npp" + std::to_string(::GetCurrentProcessId()));
    fs::create_directories(npp);
    HKEY k = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Notepad++", 0, nullptr, 0,
                                KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    const std::wstring dir = npp.wstring();
    ::RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(dir.c_str()),
                     DWORD((dir.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(k);
    const fs::path plugin = fs::path(WinPath(QV_REG_EXE)).parent_path() / "data" / "QuorvaneNPP.dll";
    { std::ofstream(plugin, std::ios::binary) << "plug-in"; }

    EXPECT_EQ(RunProgram(QV_REG_EXE, L"nonsense").code, 1u);
    TRun r = RunProgram(QV_REG_EXE, std::to_wstring(0x400040));
    EXPECT_EQ(r.code, 0u) << r.out;
    const fs::path placed = npp / "plugins" / "QuorvaneNPP" / "QuorvaneNPP.dll";
    std::ifstream in(placed, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "plug-in");
    in.close();
    r = RunProgram(QV_REG_EXE, std::to_wstring(0x40));
    EXPECT_EQ(r.code, 0u) << r.out;
    EXPECT_FALSE(fs::exists(placed));
    EXPECT_FALSE(fs::exists(placed.parent_path()));

    fs::remove(plugin);
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Notepad++", KEY_WOW64_32KEY, 0);
    fs::remove_all(npp);
}

} // namespace qv

namespace qv {

// The diagnostic tool on the build's own folder: the modules the build makes are at the
// product's version, what the build does not make is listed as such and not counted, so a fresh
// build's report is clean and its exit code 0. "/c /i" appends its COM section to the log.
TEST(DiagnosticTool, ReportsTheBuildFolderAndCountsItsProblems) {
    const TRun r = RunProgram(QV_DIAG_EXE, L"");
    std::vector<const char*> lines = {"Quorvane.exe ... OK",
                                      "qvscan.exe ... OK",
                                      "Registration mode: Current User",
                                      "Delphi 2005 ... NOT INSTALLED",
                                      "Quorvane.Sms.dll ... NOT PART OF THIS BUILD",
                                      "Quorvane.pdf ... NOT PART OF THIS BUILD",
                                      "Loading Quorvane.CSqlClient... NOT PART OF THIS BUILD"};
    // The modules of the build's own bitness (the tabbed editor is built 64-bit only).
    if (sizeof(void*) == 8)
        lines.insert(lines.end(),
                     {"Quorvane64.dll ... OK", "QuorvanePrefs64.dll ... OK", "qvcmd64.exe ... OK",
                      "Scrivlet64.exe ... OK", "* COM Objects (x64)", "qvcmd.exe ... NOT PART OF THIS BUILD"});
    else
        lines.insert(lines.end(),
                     {"Quorvane.dll ... OK", "QuorvanePrefs.dll ... OK", "qvcmd.exe ... OK", "* COM Objects (x86)"});
    for (const char* line : lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    size_t problems = 0;
    for (const char* mark : {" ... NOT FOUND", " ... INCORRECT VERSION", "... FAILED", " is not correctly registered"})
        for (size_t p = r.out.find(mark); p != std::string::npos; p = r.out.find(mark, p + 1)) ++problems;
    EXPECT_EQ(problems, 0u) << r.out;
    EXPECT_EQ(r.code, 0u) << r.out;
    EXPECT_NE(r.out.find("Quorvane diagnostics completed ... NO ERRORS"), std::string::npos) << r.out;

    InstallWin32Seams();
    ResetFolderCaches();
    const fs::path log = fs::path(GetUserRootDir()) / "9.0" / "qvDiag.log";
    fs::remove(log);
    RunProgram(QV_DIAG_EXE, L"/c /i");
    RunProgram(QV_DIAG_EXE, L"/c /i");
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t headings = 0;
    for (size_t p = text.find("* COM Objects"); p != std::string::npos; p = text.find("* COM Objects", p + 1))
        ++headings;
    EXPECT_EQ(headings, 2u) << "the second run replaced the log";
    EXPECT_EQ(text.find("Quorvane files"), std::string::npos);
}

} // namespace qv

namespace qv {

// The self-check's repair of an add-in class: what it writes is what the check then accepts,
// in both runtimes' forms, and a repair for another folder makes the check fail again.
TEST(InstallCheck, ARegisteredAddinClassIsWhatTheCheckAccepts) {
    CLSID clsid{};
    ASSERT_EQ(::CLSIDFromString(L"{5B0F3E61-2C4A-4E9B-8D7A-93C1E0A4F7B2}", &clsid), S_OK);
    const std::wstring progId = L"Quorvane.TestCheckAddin", dll = L"C:\\qv-check\\Quorvane.Test.dll";
    EXPECT_FALSE(IsNetComServerRegistered(dll, progId, clsid, 0));
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(RegisterNetComServer(dll, progId, clsid, kind, true));
        EXPECT_TRUE(IsNetComServerRegistered(dll, progId, clsid, kind));
        EXPECT_FALSE(IsNetComServerRegistered(dll, progId, clsid, kind == 0 ? 1 : 0));
        EXPECT_FALSE(IsNetComServerRegistered(L"D:\\other\\Quorvane.Test.dll", progId, clsid, kind));
    }
    const std::wstring cls = L"CLSID\\" + GuidToText(clsid);
    for (const std::wstring& k : {cls + L"\\InprocServer32", cls + L"\\ProgId", cls, progId + L"\\CLSID", progId})
        ::RegDeleteKeyW(HKEY_CLASSES_ROOT, k.c_str());
    EXPECT_FALSE(IsNetComServerRegistered(dll, progId, clsid, 1));
}

} // namespace qv
