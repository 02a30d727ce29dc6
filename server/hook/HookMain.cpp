// The hook library: mapped into every GUI process by the CBT hook of the resident server (or
// the 64-bit hook server). In each process it creates the hidden client window that hears the
// server's broadcasts; in host programs it loads the engine, takes its target list from
// PrefsInit and lets it attach the editor windows of the registered target kinds.
//
// Which processes are hosts: every process except the product's own server programs, those
// named in the user's ignore list and, when the user's allow list is not empty, those not
// named there (values "IgnoreTargets" and "AllowTargets" under the product's key in HKCU:
// executable file names separated by ";" or ",", "*" and "?" allowed).
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "foundation/Global.h"
#include "foundation/TextRules.h"

namespace qv {

// The engine's list as the hook library drives it: the slot order the engine keeps (no
// virtual destructor: CheckWnd is the first entry). The hook library never frees it. Outside
// the anonymous namespace on purpose: a class local to this file with no implementation in it
// lets the compiler treat its virtual calls as unreachable.
class TTargetListA {
public:
    virtual void* CheckWnd(HWND trgWnd, const std::wstring& trgName) = 0;
    virtual void PrefsLoad(HWND trgWnd, bool doEnum) = 0;
    virtual bool PrefsShowForm(void* trg, HWND trgWnd) = 0;
    virtual void SetSuspend(bool val, bool doFreeze) = 0;
    virtual int CloseQuery(HWND wnd, UINT_PTR wPar) = 0;
    virtual void CloseAll(INT_PTR lPar) = 0;
    virtual int GetStatistics() = 0;

protected:
    ~TTargetListA() = default;
};
struct TPrefsInitRec {
    int32_t* targetOptionsKey;
    bool* addinActive;
};
using TPrefsInitFn = TTargetListA*(WINAPI*)(const TPrefsInitRec*);

namespace {

using TAttachWindowFn = void*(WINAPI*)(HWND, const uint32_t*, const wchar_t*);

constexpr UINT WM_APP_QUERYENABLED = 0x810A, WM_APP_RELOADPREFS = 0x810C, WM_APP_ENABLED = 0x810D,
               WM_APP_SERVEREXIT = 0x810E, WM_APP_STATISTICS = 0x810F;
// Private to the client window: load the engine's options for a window / offer a focused window.
constexpr UINT WM_CLIENT_LOAD = WM_APP + 0x3F0, WM_CLIENT_CHECK = WM_APP + 0x3F1;

HINSTANCE hookModule = nullptr;
bool processInit = false, inInit = false, isHost = false;
HWND clientWnd = nullptr;
WNDPROC staticProc = nullptr;
HWND loadWnd = nullptr; // the top-level window the options were first loaded for
HMODULE engine = nullptr;
TTargetListA* targetList = nullptr; // valid while the engine is in hooked mode
int32_t targetOptionsKey = 0;
bool addinActive = false;
std::set<HWND> offered;

std::wstring ModuleDir(HMODULE m) {
    wchar_t buf[MAX_PATH * 2];
    DWORD n = ::GetModuleFileNameW(m, buf, static_cast<DWORD>(std::size(buf)));
    std::wstring p(buf, n);
    size_t s = p.find_last_of(L"\\/");
    return s == std::wstring::npos ? std::wstring() : p.substr(0, s + 1);
}

std::wstring ExeName() {
    wchar_t buf[MAX_PATH * 2];
    DWORD n = ::GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    std::wstring p(buf, n);
    size_t s = p.find_last_of(L"\\/");
    return s == std::wstring::npos ? p : p.substr(s + 1);
}

// A file-name mask with "*" and "?", ignoring ASCII case.
bool MaskMatch(const wchar_t* m, const wchar_t* s) {
    if (!*m) return !*s;
    if (*m == L'*') return MaskMatch(m + 1, s) || (*s && MaskMatch(m, s + 1));
    if (!*s) return false;
    return (*m == L'?' || AsciiLower(*m) == AsciiLower(*s)) && MaskMatch(m + 1, s + 1);
}

std::vector<std::wstring> RegList(const wchar_t* value) {
    std::vector<std::wstring> out;
    wchar_t buf[4096];
    DWORD size = sizeof(buf) - sizeof(wchar_t), type = 0;
    if (::RegGetValueW(HKEY_CURRENT_USER, ProductRegKey, value, RRF_RT_REG_SZ, &type, buf, &size) != ERROR_SUCCESS)
        return out;
    std::wstring all(buf);
    size_t b = 0;
    while (b <= all.size()) {
        size_t e = all.find_first_of(L";,", b);
        if (e == std::wstring::npos) e = all.size();
        std::wstring item = all.substr(b, e - b);
        while (!item.empty() && item.front() == L' ') item.erase(0, 1);
        while (!item.empty() && item.back() == L' ') item.pop_back();
        if (!item.empty()) out.push_back(item);
        b = e + 1;
    }
    return out;
}

bool IsHostProcess() {
    const std::wstring exe = ExeName();
    for (const wchar_t* own : {ServerExeName, CmdExeName, L"explorer.exe", L"services.exe", L"winedevice.exe",
                               L"plugplay.exe", L"rpcss.exe", L"svchost.exe", L"conhost.exe", L"tabtip.exe"})
        if (MaskMatch(own, exe.c_str())) return false;
    for (const std::wstring& m : RegList(RegIgnoreTargets))
        if (MaskMatch(m.c_str(), exe.c_str())) return false;
    std::vector<std::wstring> allow = RegList(RegAllowTargets);
    if (allow.empty()) return true;
    for (const std::wstring& m : allow)
        if (MaskMatch(m.c_str(), exe.c_str())) return true;
    return false;
}

bool LoadEngine() {
    if (engine) return true;
    engine = ::LoadLibraryW((ModuleDir(hookModule) + QV_ENGINE_FILE).c_str());
    return engine != nullptr;
}

// The hooked-mode list; nullptr once the process was switched to API mode (a later PrefsInit
// returns the API-mode list, which the hook library then leaves alone).
TTargetListA* HookedList() {
    if (!LoadEngine()) return nullptr;
    auto init = reinterpret_cast<TPrefsInitFn>(::GetProcAddress(engine, "PrefsInit"));
    if (!init) return nullptr;
    TPrefsInitRec rec{&targetOptionsKey, &addinActive};
    targetList = init(&rec);
    return targetList;
}

// The window the options are loaded again for: the first top-level window while it lives, else
// any top-level window of the client window's thread.
HWND ReloadWindow() {
    if (loadWnd && ::IsWindow(loadWnd)) return loadWnd;
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetWindowThreadProcessId(clientWnd, nullptr),
        [](HWND w, LPARAM l) CALLBACK -> BOOL {
            if (w == clientWnd) return TRUE;
            *reinterpret_cast<HWND*>(l) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return loadWnd = found;
}

LRESULT CALLBACK ClientProc(HWND wnd, UINT msg, WPARAM wParam,
                            LPARAM lParam) { // seam-check: allow unguarded-entry — links no guard
    try {
        switch (msg) {
            case WM_CLIENT_LOAD:
                if (TTargetListA* l = HookedList()) l->PrefsLoad(reinterpret_cast<HWND>(lParam), true);
                return 0;
            case WM_CLIENT_CHECK: {
                HWND w = reinterpret_cast<HWND>(lParam);
                if (::IsWindow(w) && ::GetWindowThreadProcessId(w, nullptr) == ::GetCurrentThreadId())
                    if (TTargetListA* l = HookedList()) l->CheckWnd(w, std::wstring());
                return 0;
            }
            case WM_APP_STATISTICS:
                return engine && targetList ? targetList->GetStatistics() : 0;
            case WM_APP_ENABLED:
                // lParam is the state: 1 suspended, 0 active (wParam is always 0).
                if (engine && targetList) targetList->SetSuspend(lParam != 0, false);
                return 1;
            case WM_APP_RELOADPREFS:
                // The targets go with the old options; the same editors are then attached again
                // under the new ones: the windows are offered anew and the options loaded again.
                if (engine && targetList) {
                    targetList->CloseQuery(nullptr, 0);
                    offered.clear();
                    ::PostMessageW(wnd, WM_CLIENT_LOAD, 0, reinterpret_cast<LPARAM>(ReloadWindow()));
                }
                return 1;
            case WM_APP_SERVEREXIT:
                if (engine && targetList) targetList->SetSuspend(true, false);
                return 1;
            default:
                break;
        }
    } catch (...) {
        return 0;
    }
    return ::CallWindowProcW(staticProc, wnd, msg, wParam, lParam);
}

// Once per process, on the first hook call of a GUI thread that is not creating a window.
void InitProcess() {
    if (processInit || inInit) return;
    inInit = true;
    processInit = true;
    clientWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, ClientWndClass, ClientWndTitle, WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, hookModule, nullptr);
    if (clientWnd)
        staticProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(clientWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ClientProc)));
    isHost = clientWnd && IsHostProcess();
    if (isHost && LoadEngine() && HookedList()) {
        // The server answers by posting WM_APP_ENABLED with its state to the window named in
        // lParam, so a host started during "Suspend All" starts suspended.
        if (HWND srv = ::FindWindowW(SrvWndClass, SrvWndTitle)) {
            DWORD_PTR r = 0;
            ::SendMessageTimeoutW(srv, WM_APP_QUERYENABLED, 0, reinterpret_cast<LPARAM>(clientWnd), SMTO_NORMAL, 1000,
                                  &r);
        }
    }
    inInit = false;
}

void SignalLaunch() {
    wchar_t name[64];
    swprintf(name, 64, L"Quorvane /launch:%08X", static_cast<unsigned>(::GetCurrentThreadId()));
    if (HANDLE ev = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, name)) {
        ::SetEvent(ev);
        ::CloseHandle(ev);
    }
}

} // namespace

extern "C" {

__declspec(dllexport) LRESULT CALLBACK CbtHookProc(int code, WPARAM wParam, LPARAM lParam) {
    try {
        if (code >= 0 && !inInit) {
            const bool first = !processInit;
            InitProcess(); // creating the client window here re-enters this hook: inInit skips that
            if (first) SignalLaunch();
            if (isHost && clientWnd) {
                HWND w = reinterpret_cast<HWND>(wParam);
                switch (code) {
                    case HCBT_CREATEWND: {
                        // The first top-level window: the options are loaded and the windows of the registered
                        // target kinds enumerated once the host's message loop runs (its children exist then).
                        // Every later window is offered once; windows of no registered kind are refused.
                        static bool loadPosted = false;
                        auto* cw = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
                        const bool topLevel = cw && cw->lpcs && !(cw->lpcs->style & WS_CHILD);
                        if (!loadPosted && topLevel) {
                            loadPosted = true;
                            loadWnd = w;
                            ::PostMessageW(clientWnd, WM_CLIENT_LOAD, 0, reinterpret_cast<LPARAM>(w));
                        } else if (loadPosted && w != clientWnd && offered.insert(w).second) {
                            ::PostMessageW(clientWnd, WM_CLIENT_CHECK, 0, reinterpret_cast<LPARAM>(w));
                        }
                        break;
                    }
                    case HCBT_SETFOCUS:
                        if (w && offered.insert(w).second)
                            ::PostMessageW(clientWnd, WM_CLIENT_CHECK, 0, reinterpret_cast<LPARAM>(w));
                        break;
                    case HCBT_DESTROYWND:
                        offered.erase(w);
                        break;
                    default:
                        break;
                }
            }
        }
    } catch (...) {
        // seam-check: allow empty-catch — the hook library has no logger (it links nothing of the engine) and runs
        // inside every GUI process: nothing may reach the host.
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Makes wnd an engine target under trgName. A null window is accepted (the tabbed editor
// calls it so at its close): the engine is loaded, nothing is attached.
__declspec(dllexport) void WINAPI AttachWindow(HWND wnd, const wchar_t* trgName) {
    try {
        if (!LoadEngine()) return;
        auto attach = reinterpret_cast<TAttachWindowFn>(::GetProcAddress(engine, "AttachWindow"));
        if (!attach) return;
        targetList = nullptr; // the engine frees its hooked-mode targets when it switches to API mode
        attach(wnd, nullptr, trgName);
    } catch (...) {
        // seam-check: allow empty-catch — the hook library has no logger (it links nothing of the engine) and runs
        // inside every GUI process: nothing may reach the host.
    }
}

// Characters typed by the user and added by the product in this process's session.
__declspec(dllexport) void WINAPI PrefsGetStat(int* typed, int* added) {
    int t = 0, a = 0;
    try {
        if (engine) {
            TTargetListA* l = targetList ? targetList : HookedList();
            if (l) {
                unsigned s = static_cast<unsigned>(l->GetStatistics());
                t = static_cast<int>(s & 0xFFFF);
                a = static_cast<int>(s >> 16);
            }
        }
    } catch (...) {
        // seam-check: allow empty-catch — the hook library has no logger (it links nothing of the engine) and runs
        // inside every GUI process: nothing may reach the host. The counts stay 0.
    }
    if (typed) *typed = t;
    if (added) *added = a;
}

} // extern "C"

} // namespace qv

using namespace qv;

BOOL WINAPI DllMain(HINSTANCE inst, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        hookModule = inst;
        ::DisableThreadLibraryCalls(inst);
    } else if (reason == DLL_PROCESS_DETACH) {
        // A global hook's library is unmapped from every process once the hook is removed: the
        // client window gets its own procedure back first, so that no later message to it jumps
        // into the unmapped code.
        if (clientWnd && ::IsWindow(clientWnd) &&
            ::GetWindowLongPtrW(clientWnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ClientProc))
            ::SetWindowLongPtrW(clientWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(staticProc));
        clientWnd = nullptr;
    }
    return TRUE;
}
