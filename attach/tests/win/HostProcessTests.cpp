// The engine and the hook library in a host program of their own: the test host attaches its
// windows through the engine (API mode), or gets the hook library through a CBT hook that this
// test installs for all threads (hooked mode).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "attach/tests/win/TestOptions.h"
#include "attach/win/TargetManager.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

constexpr UINT msgStatus = WM_APP + 0x300, msgUnload = WM_APP + 0x301, msgEditMenu = WM_APP + 0x304;
constexpr UINT WM_APP_STATISTICS = 0x810F;

struct HostProcess {
    PROCESS_INFORMATION pi{};
    HWND main = nullptr;
    bool Start(const std::wstring& args, bool suspended) {
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        std::wstring cmd = L"\"" + WinPath(QV_TESTHOST_EXE) + L"\" " + args;
        return ::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, suspended ? CREATE_SUSPENDED : 0, nullptr,
                                nullptr, &si, &pi) != 0;
    }
    bool WaitMain(const std::wstring& title) {
        PumpUntil([&] { return (main = ::FindWindowW(L"QvTestHostMain", title.c_str())) != nullptr; });
        return main != nullptr;
    }
    HWND Child(int id) const { return ::GetDlgItem(main, id); }
    bool Alive() const { return ::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD Close() {
        DWORD code = 999;
        if (main) ::PostMessageW(main, WM_CLOSE, 0, 0);
        if (::WaitForSingleObject(pi.hProcess, 10000 * TestWaitScale()) != WAIT_OBJECT_0)
            ::TerminateProcess(pi.hProcess, 998);
        ::GetExitCodeProcess(pi.hProcess, &code);
        return code;
    }
    ~HostProcess() {
        if (pi.hProcess) {
            if (Alive()) Close();
            ::CloseHandle(pi.hProcess);
            ::CloseHandle(pi.hThread);
        }
    }
};

// Polls a window's target message until it answers non-zero.
bool AnswersAsTarget(HWND w, int ms) {
    return PumpUntil(
        [&] {
            DWORD_PTR r = 0;
            return ::SendMessageTimeoutW(w, WM_APP_GETTARGETINTF, 0, 0, SMTO_ABORTIFHUNG, 1000, &r) && r;
        },
        DWORD(ms));
}

HWND ClientWindowOf(DWORD pid) {
    struct Find {
        DWORD pid;
        HWND found;
    } f{pid, nullptr};
    PumpUntil(
        [&] {
            ::EnumWindows(
                [](HWND w, LPARAM l) CALLBACK -> BOOL {
                    auto* f = reinterpret_cast<Find*>(l);
                    DWORD p = 0;
                    ::GetWindowThreadProcessId(w, &p);
                    wchar_t cls[32], title[64];
                    ::GetClassNameW(w, cls, 32);
                    ::GetWindowTextW(w, title, 64);
                    if (p == f->pid && _wcsicmp(cls, ClientWndClass) == 0 && std::wstring(title) == ClientWndTitle) {
                        f->found = w;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&f));
            return f.found != nullptr;
        },
        5000);
    return f.found;
}

// The host's EDIT context menu round (testhost: WM_APP+0x304); -1 when the host did not answer.
LRESULT EditMenu(HWND ctl) {
    DWORD_PTR r = 0;
    if (!::SendMessageTimeoutW(ctl, msgEditMenu, 0, 0, SMTO_ABORTIFHUNG, 20000, &r)) return -1;
    return static_cast<LRESULT>(r);
}

TEST(HostProcess, ApiModeAttachesTheHostsEditorsAndUnloadingGivesThemBack) {
    const fs::path dataDir = fs::path(WinPath(QV_ENGINE_DLL)).parent_path();
    ASSERT_TRUE(WriteTestOptions(dataDir / "Quorvane.qvs", L"qv_testhost.exe"));
    HostProcess host;
    ASSERT_TRUE(host.Start(
        L"--title ApiHost --engine \"" + WinPath(QV_ENGINE_DLL) + L"\" --api \"" + kTestTarget + L"\"", false));
    ASSERT_TRUE(host.WaitMain(L"ApiHost"));
    const LRESULT attached = ::SendMessageW(host.main, msgStatus, 0, 0);
    EXPECT_EQ(attached & 3, 3); // the EDIT and the RichEdit
    EXPECT_EQ(attached & 0x100, 0x100) << "the host's main window carries the engine's subclass";
    if (host.Child(104)) EXPECT_EQ(attached & 4, 4); // the Scintilla window, when the stock DLL loaded
    for (int id : {101, 102, 104}) {
        if (!host.Child(id)) continue;
        SCOPED_TRACE(id);
        EXPECT_TRUE(AnswersAsTarget(host.Child(id), 1000));
        EXPECT_NE(::SendMessageW(host.Child(id), WM_APP_COMMANDSTATE, cmdBase, 0), 0);
    }
    // The EDIT's own context menu, shown through the engine's menu interception: the product
    // leads it, and the EDIT's own command still works.
    const HWND ctl = ::FindWindowW(L"QvTestHostCtl", L"ApiHost");
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(EditMenu(ctl) & 3, 1 | 2);
    // A window of the engine's own first: a task marker gives the EDIT the indicator bar, whose
    // class the engine registers (the task list's "go to" reads the markers again).
    const wchar_t marked[] = L"-- TODO: unload\r\nselect 1 from dual";
    ::SendMessageW(host.Child(101), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(marked));
    ::PostMessageW(host.Child(101), WM_APP_GOTOTASK, WPARAM(-1), 0);
    EXPECT_TRUE(
        PumpUntil([&] { return ::FindWindowExW(host.Child(101), nullptr, L"TQvSyntaxBar", nullptr) != nullptr; },
                  5000 * TestWaitScale()))
        << "the indicator bar over the marker";
    // The host's windows run on after the engine is gone, with their own procedures (asked of the
    // host's control window, so no engine code is on the stack while it unloads).
    const LRESULT unload = ::SendMessageW(ctl, msgUnload, 0, 0);
    EXPECT_EQ(unload & 0xFF, 1);
    EXPECT_GT((unload >> 8) & 0xFF, 0) << "the engine's classes were registered before the unload";
    EXPECT_EQ((unload >> 16) & 0xFF, 0) << "window classes of the engine left registered in the host: "
                                        << ((unload >> 8) & 0xFF) << " were before the unload";
    // The intercepted menu slot is the host's again: user32's entries as they were, the menu
    // without the product, its own command still working.
    EXPECT_EQ(EditMenu(ctl), 2 | 4);
    EXPECT_EQ(::SendMessageW(host.Child(101), WM_APP_GETTARGETINTF, 0, 0), 0);
    EXPECT_TRUE(host.Alive());
    EXPECT_EQ(host.Close(), 0u);
    fs::remove(dataDir / "Quorvane.qvs");
}

namespace {
struct TFindBox {
    DWORD pid;
    HWND found;
};
BOOL CALLBACK FindWarningBox(HWND w, LPARAM l) {
    auto* f = reinterpret_cast<TFindBox*>(l);
    DWORD p = 0;
    ::GetWindowThreadProcessId(w, &p);
    wchar_t t[64] = {};
    ::GetWindowTextW(w, t, 64);
    if (p == f->pid && ::IsWindowVisible(w) && wcscmp(t, L"Quorvane - Warning") == 0) {
        f->found = w;
        return FALSE;
    }
    return TRUE;
}
BOOL CALLBACK AddText(HWND c, LPARAM l) {
    wchar_t t[2048] = {};
    ::GetWindowTextW(c, t, 2048);
    *reinterpret_cast<std::wstring*>(l) += std::wstring(t) + L"\n";
    return TRUE;
}
HWND WarningBoxOf(DWORD pid) {
    TFindBox f{pid, nullptr};
    ::EnumWindows(&FindWarningBox, reinterpret_cast<LPARAM>(&f));
    return f.found;
}
} // namespace

// An options file cut inside its snippets, handed to a real host: the engine tells the user
// once, attaches with what it could read, keeps a copy beside the file, and at the host's exit
// the file is byte for byte what it was (no exit save writes the cut tree back).
TEST(HostProcess, ADamagedOptionsFileIsToldOnceAndLeftAsItWas) {
    const fs::path dataDir = fs::path(WinPath(QV_ENGINE_DLL)).parent_path();
    const fs::path options = dataDir / "Quorvane.qvs", bad = dataDir / "Quorvane.qvs.bad";
    ASSERT_TRUE(WriteTestOptions(options, L"qv_testhost.exe"));
    std::string bytes;
    {
        std::ifstream in(options, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t cut = bytes.find("[snips.3]");
    ASSERT_NE(cut, std::string::npos);
    bytes.resize(cut + 12);
    {
        std::ofstream out(options, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    fs::remove(bad);
    HostProcess host;
    ASSERT_TRUE(host.Start(
        L"--title DamagedHost --engine \"" + WinPath(QV_ENGINE_DLL) + L"\" --api \"" + kTestTarget + L"\"", false));
    HWND box = nullptr;
    ASSERT_TRUE(
        PumpUntil([&] { return (box = WarningBoxOf(host.pi.dwProcessId)) != nullptr; }, 20000 * TestWaitScale()))
        << "the user is told";
    std::wstring text;
    ::EnumChildWindows(box, &AddText, reinterpret_cast<LPARAM>(&text));
    EXPECT_NE(text.find(L"is damaged"), std::wstring::npos) << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(L"Quorvane.qvs.bad"), std::wstring::npos);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(host.WaitMain(L"DamagedHost"));
    EXPECT_TRUE(AnswersAsTarget(host.Child(101), 10000)) << "attached with what was read";
    PumpMessages(1500);
    EXPECT_EQ(WarningBoxOf(host.pi.dwProcessId), nullptr) << "told once";
    EXPECT_EQ(host.Close(), 0u);
    std::string after, kept;
    {
        std::ifstream in(options, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), {});
        std::ifstream k(bad, std::ios::binary);
        kept.assign(std::istreambuf_iterator<char>(k), {});
    }
    EXPECT_TRUE(after == bytes) << "the file is as it was";
    EXPECT_TRUE(kept == bytes) << "the copy beside it";
    fs::remove(options);
    fs::remove(bad);
}

TEST(HostProcess, HookedModeBringsTheEngineIntoAHostStartedAfterTheHook) {
    // The per-user options of the engine's version, and only the test host allowed as a host.
    InstallWin32Seams();
    ResetFolderCaches();
    const fs::path userDir = fs::path(GetUserRootDir()) / "9.0";
    const fs::path options = userDir / "Quorvane.qvs";
    const bool hadOptions = fs::exists(options);
    fs::remove(userDir / "Quorvane.qvs.saved");
    if (hadOptions) fs::copy_file(options, userDir / "Quorvane.qvs.saved");
    ASSERT_TRUE(WriteTestOptions(options, L"qv_testhost.exe"));
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, ProductRegKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t allow[] = L"qv_testhost.exe";
    ::RegSetValueExW(key, RegAllowTargets, 0, REG_SZ, reinterpret_cast<const BYTE*>(allow), sizeof(allow));

    HMODULE hookDll = ::LoadLibraryW(WinPath(QV_HOOK_DLL).c_str());
    ASSERT_NE(hookDll, nullptr);
    auto proc = reinterpret_cast<HOOKPROC>(::GetProcAddress(hookDll, "CbtHookProc"));
    ASSERT_NE(proc, nullptr);
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, proc, hookDll, 0);
    ASSERT_NE(hook, nullptr);

    HostProcess host;
    ASSERT_TRUE(host.Start(L"--title HookedHost", true));
    wchar_t evName[64];
    swprintf(evName, 64, L"Quorvane /launch:%08X", static_cast<unsigned>(host.pi.dwThreadId));
    HANDLE launched = ::CreateEventW(nullptr, TRUE, FALSE, evName);
    ::ResumeThread(host.pi.hThread);
    EXPECT_EQ(::WaitForSingleObject(launched, 5000 * TestWaitScale()), WAIT_OBJECT_0);
    ::CloseHandle(launched);
    ASSERT_TRUE(host.WaitMain(L"HookedHost"));

    HWND client = ClientWindowOf(host.pi.dwProcessId);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(AnswersAsTarget(host.Child(101), 5000)); // the EDIT, found from the registered target
    DWORD_PTR stat = 1;
    EXPECT_TRUE(::SendMessageTimeoutW(client, WM_APP_STATISTICS, 0, 0, SMTO_ABORTIFHUNG, 2000, &stat));
    EXPECT_EQ(stat, 0u); // nothing typed yet

    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(host.Close(), 0u);
    ::RegDeleteValueW(key, RegAllowTargets);
    ::RegCloseKey(key);
    if (hadOptions)
        fs::rename(userDir / "Quorvane.qvs.saved", options);
    else
        fs::remove(options);
}

} // namespace

// The entries host programs, the hook library and the product's add-ins look up by name, read
// from the engine's export table without running its entry.
TEST(HostProcess, TheEngineExportsEveryEntryByItsPlainName) {
    HMODULE engine = ::LoadLibraryExW(WinPath(QV_ENGINE_DLL).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(engine, nullptr);
    for (const char* name : {"PrefsInit", "AttachWindow", "DetachWindow", "WPFFrameEvent", "GetAppIntf", "LogErrorW",
                             "LogError", "SetASE", "qvCreateEditor", "ShowMdiTabs"})
        EXPECT_NE(::GetProcAddress(engine, name), nullptr) << name;
    ::FreeLibrary(engine);
}

// The foundation's error report looks the engine's export up by the name the engine gives it.
TEST(HostProcess, TheErrorReportLookupFindsTheEnginesOwnExport) {
    HMODULE engine = ::LoadLibraryExW(WinPath(QV_ENGINE_DLL).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(engine, nullptr);
    // A copy the process loaded before from another folder would be the one found: the same file.
    HMODULE loaded = ::GetModuleHandleW(CoreLibName);
    ASSERT_NE(loaded, nullptr) << "the engine's file is the core library's name";
    const TLogErrorProc found = Win32SysSeams().findLogErrorProc(L"Z:\\nowhere-qv\\");
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(found), reinterpret_cast<void*>(::GetProcAddress(loaded, "LogError")));
    ::FreeLibrary(engine);
}

} // namespace qv
