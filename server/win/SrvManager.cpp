#include "server/win/SrvManager.h"

#include <shellapi.h>

#include <filesystem>

#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/win/LogUnitWin.h"
#include "foundation/win/MySysUtilsWin.h"
#include "attach/win/ProductPopup.h"
#include "server/TrayTexts.h"
#include "ui/win/MenuIconsWin.h"

namespace qv {

namespace {

// The target submenu's commands, the product's whole range: cmdBase to cmdLast. Below it, the
// target's switch that turns the slow-server warning off (the click on a warning balloon).
constexpr WPARAM kSlowServerWarningOff = 30977;

// More than any product menu's text: a bigger one is refused unread.
constexpr DWORD kMaxTargetMenuBytes = 1 << 20;

void SrvTrace(const std::wstring& text) { TraceTitled(L"Server", text); }

HWND CreateServerWnd() {
    return ::CreateWindowExW(0, SrvWndClass, SrvWndTitle, WS_POPUP | WS_DISABLED, 0, 0, 0, 0, nullptr, nullptr,
                             ::GetModuleHandleW(nullptr), nullptr);
}

// Open-array exports of the core library: a pointer to the first element and the index of the last.
using TOpenArrayFn = int(WINAPI*)(const INT_PTR* args, int high);

FARPROC CoreProc(const char* name) { return GetDllProc(CoreLibName, GetDataDir(), name); }

// Whether the core library has the export, asked without starting the library in this process.
bool CoreHasProc(const char* name) {
    if (::GetModuleHandleW(CoreLibName)) return CoreProc(name) != nullptr;
    HMODULE m =
        ::LoadLibraryExW((GetDataDir() + std::wstring(CoreLibName)).c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    if (!m) return false;
    const bool has = ::GetProcAddress(m, name) != nullptr;
    ::FreeLibrary(m);
    return has;
}

} // namespace

bool Is64BitWindows() {
    if (sizeof(void*) == 8) return true;
    BOOL wow = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow) && wow;
}

UINT TaskbarCreatedMsg() {
    static const UINT msg = ::RegisterWindowMessageW(L"TaskbarCreated");
    return msg;
}

std::wstring ServerHookDll() { return GetDataDir() + HookLibName; }

TSrvManager::TSrvManager(const TSrvOptions& opts) : TSubclass(CreateServerWnd(), false) {
    SrvTrace(L"Create");
    SetSubclassed(true);
    // Every process of the product reads its trace levels from these properties when its command
    // line has none: while the server runs, every process logs at level 1 or more.
    if (TraceLogLevel < 1) TraceLogLevel = 1;
    ::SetPropW(wnd, TraceLogLevelKey, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(TraceLogLevel)));
    if (TraceMsgLevel > 0)
        ::SetPropW(wnd, TraceMsgLevelKey, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(TraceMsgLevel)));
    installed.editor32 = std::filesystem::exists(GetAppDir() + L"Scrivlet.exe");
    installed.editor64 = Is64BitWindows() && std::filesystem::exists(GetAppDir() + L"scrivlet64.exe");
    installed.help = std::filesystem::exists(GetAppDir() + L"Quorvane.pdf");
    tray = std::make_unique<TTrayItem>(wnd, WM_APP_TRAYICON, installed);
    if (opts.showVersion) {
        const std::wstring ver = ModuleVerStr(nullptr);
        tray->ShowInfo(L"Quorvane " + ver + L" is running.", L" ", false);
    }
    MergeOptions(L"");
    if (opts.installHook) {
        hook_cbt = std::make_unique<TWndHook>(ServerHookDll(), "CbtHookProc", WH_CBT);
        hook_cbt->SetHook(0);
        const std::wstring x64 = GetAppDir() + L"qvcmd64.exe";
        hookX64 = sizeof(void*) == 4 && Is64BitWindows() && std::filesystem::exists(x64);
        if (hookX64) {
            SHELLEXECUTEINFOW si{sizeof(si)};
            si.fMask = SEE_MASK_NOCLOSEPROCESS;
            si.lpVerb = L"open";
            si.lpFile = x64.c_str();
            si.lpParameters = L"/srv";
            si.lpDirectory = L"";
            si.nShow = SW_HIDE;
            if (::ShellExecuteExW(&si)) hookX64Process = si.hProcess;
        }
    }
    // Asked once the hook is set: programs started from now on get the engine without waiting
    // for this look into the core library.
    installed.updates = CoreHasProc("CheckForUpdates");
    if (installed.updates)
        ::SetTimer(wnd, kUpdateTimer, 1200000, nullptr);
    else
        ::DeleteMenu(tray->popup, trUpdates, MF_BYCOMMAND);
    ErrHandling = ehNormal;
}

TSrvManager::~TSrvManager() {
    SrvTrace(L"Destroy");
    tray.reset();
    ::KillTimer(wnd, kUpdateTimer);
    PostBroadcast(WM_APP_SERVEREXIT, 0, 0);
    hook_cbt.reset();
    if (hookX64) {
        if (HANDLE ev = ::CreateEventW(nullptr, TRUE, FALSE, X64HookEventName)) {
            ::SetEvent(ev);
            ::CloseHandle(ev);
        }
    }
    if (hookX64Process) ::CloseHandle(hookX64Process);
    ::RemovePropW(wnd, TraceLogLevelKey);
    ::RemovePropW(wnd, TraceMsgLevelKey);
    SetSubclassed(false);
    ::DestroyWindow(wnd);
}

void TSrvManager::Close() {
    SrvTrace(L"Close");
    ::PostQuitMessage(0);
}

LRESULT TSrvManager::PostClientMsg(HWND clientWnd, UINT msg, WPARAM wPar, LPARAM lPar) {
    if (!clientWnd) return 0;
    DWORD_PTR r = 0;
    if (!::SendMessageTimeoutW(clientWnd, msg, wPar, lPar, SMTO_NORMAL, 1000, &r)) return 0;
    return static_cast<LRESULT>(r);
}

void TSrvManager::PostBroadcast(UINT msg, WPARAM wPar, LPARAM lPar) {
    for (HWND w = ::FindWindowExW(nullptr, nullptr, ClientWndClass, ClientWndTitle); w;
         w = ::FindWindowExW(nullptr, w, ClientWndClass, ClientWndTitle))
        PostClientMsg(w, msg, wPar, lPar);
}

bool TSrvManager::IsHookedWindow(HWND w) {
    if (!w || !::IsWindow(w)) return false;
    // Every GUI process has the hook library's client window while the hook is set, so that
    // proves nothing: the window must answer as an engine target. A busy host (attaching its
    // editors again after the options changed) may take a few seconds to answer; one that hangs
    // is not waited for.
    DWORD_PTR r = 0;
    return ::SendMessageTimeoutW(w, WM_APP_GETTARGETINTF, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, 5000, &r) && r;
}

void TSrvManager::PostToTarget(WPARAM cmd) {
    if (IsHookedWindow(curTarget))
        ::PostMessageW(curTarget, WM_COMMAND, cmd, 0);
    else
        SrvTrace(L"command " + std::to_wstring(LOWORD(cmd)) + L" dropped: the target window is gone");
}

void TSrvManager::ShowPopup() {
    static bool popupOpen = false;
    if (popupOpen) return;
    SrvTrace(L"ShowPopup");
    SetTargetMenu(nullptr);
    ::EnableMenuItem(tray->popup, trEditor64, MF_BYCOMMAND | MF_ENABLED);
    if (IsHookedWindow(curTarget) && ::IsWindowVisible(curTarget)) {
        // The target answers with its menu as text (WM_COPYDATA, cdTargetMenu) before this returns.
        DWORD_PTR r = 0;
        askingTarget = true;
        ::SendMessageTimeoutW(curTarget, WM_COMMAND, cmdFillTargetMenu, reinterpret_cast<LPARAM>(wnd),
                              SMTO_NORMAL | SMTO_ABORTIFHUNG, 2000, &r);
        askingTarget = false;
    }
    popupOpen = true;
    tray->ShowPopup();
    popupOpen = false;
}

void TSrvManager::SetTargetMenu(HMENU sub) {
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof(mi);
    mi.fMask = MIIM_SUBMENU | MIIM_STATE;
    mi.hSubMenu = sub;
    mi.fState = sub ? MFS_ENABLED : MFS_GRAYED;
    ::SetMenuItemInfoW(tray->popup, trTarget, FALSE, &mi);
    if (targetMenu) ::DestroyMenu(targetMenu);
    targetMenu = sub;
}

bool TSrvManager::TakeTargetMenu(HWND from, const COPYDATASTRUCT* cds) {
    // Only the target the popup is asking, while it asks; the text is checked whole before any
    // row is made (it comes from another program).
    if (!askingTarget || from != curTarget || !cds->lpData || cds->cbData % sizeof(wchar_t) != 0 ||
        cds->cbData > kMaxTargetMenuBytes)
        return false;
    std::wstring text(static_cast<const wchar_t*>(cds->lpData), cds->cbData / sizeof(wchar_t));
    while (!text.empty() && text.back() == 0) text.pop_back();
    TProductMenu items;
    if (!DecodeProductMenu(text, items) || items.empty()) {
        SrvTrace(L"the target's menu could not be read; the Target item stays greyed");
        return false;
    }
    SetTargetMenu(CreateProductPopup(items, true));
    return true;
}

void TSrvManager::ShowPrefsForm(int mode) {
    SrvTrace(L"ShowPrefsForm");
    auto show = reinterpret_cast<TOpenArrayFn>(CoreProc("PrefsShow"));
    if (!show) {
        ShowLastError(L"Server: ShowPrefsForm", false);
        return;
    }
    const INT_PTR args[3] = {0, reinterpret_cast<INT_PTR>(wnd), mode};
    show(args, 2);
}

bool TSrvManager::MergeOptions(const std::wstring& oldCfg) {
    const std::wstring options = GetUserVerDir() + OptionsFileName;
    const std::wstring file = oldCfg.empty() ? options + L".old" : oldCfg;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    SrvTrace(L"MergeOptions");
    auto merge = reinterpret_cast<TOpenArrayFn>(CoreProc("PrefsMerge"));
    if (!merge) {
        SrvTrace(L"MergeOptions: the core library has no PrefsMerge; " + file + L" is kept");
        return false;
    }
    const INT_PTR args[2] = {reinterpret_cast<INT_PTR>(options.c_str()), reinterpret_cast<INT_PTR>(file.c_str())};
    const int r = merge(args, 1);
    if (r != 0) {
        // The upgrade's options stay where they are: a failed merge loses nothing.
        SrvTrace(L"MergeOptions: merging " + file + L" failed (" + std::to_wstring(r) + L"); the file is kept");
        return false;
    }
    if (oldCfg.empty()) std::filesystem::remove(file, ec);
    return true;
}

void TSrvManager::CheckForUpdates(int stage) {
    SrvTrace(L"CheckForUpdates");
    ::KillTimer(wnd, kUpdateTimer);
    auto check = reinterpret_cast<TOpenArrayFn>(CoreProc("CheckForUpdates"));
    if (!check) {
        ShowLastError(L"Server: CheckForUpdates", false);
        return;
    }
    const INT_PTR args[2] = {reinterpret_cast<INT_PTR>(wnd), stage};
    check(args, 1);
}

void TSrvManager::ShowError() {
    SrvTrace(L"ShowError");
    auto log = reinterpret_cast<TOpenArrayFn>(CoreProc("LogError"));
    if (!log) {
        ShowLastError(L"Server: ShowError", false);
        return;
    }
    const std::vector<std::wstring> f = ErrorReportFields(curErr);
    const INT_PTR args[7] = {reinterpret_cast<INT_PTR>(f[0].c_str()), reinterpret_cast<INT_PTR>(f[1].c_str()),
                             reinterpret_cast<INT_PTR>(&ErrHandling), reinterpret_cast<INT_PTR>(f[2].c_str()),
                             reinterpret_cast<INT_PTR>(f[3].c_str()), reinterpret_cast<INT_PTR>(f[4].c_str()),
                             reinterpret_cast<INT_PTR>(f[5].c_str())};
    log(args, 6);
}

void TSrvManager::Notify(int kind, const std::wstring& text) {
    curNotifyID = kind;
    if (kind == 10) {
        curErr = text;
        if (ErrHandling == ehSilent) {
            ShowError();
            curNotifyID = 0;
            return;
        }
        tray->ShowError(ErrorBalloonText(text));
        return;
    }
    const TBalloon b = NotifyBalloon(kind, text, IsWin10());
    if (!b.show) return;
    if (b.timed)
        tray->ShowTimed(b.title, b.text, b.timeout);
    else
        tray->ShowInfo(b.title, b.text, b.icon == biWarning);
}

void TSrvManager::BalloonClicked() {
    switch (BalloonClickOf(curNotifyID)) {
        case TBalloonClick::UpdateDownload:
            CheckForUpdates(2);
            break;
        case TBalloonClick::PrefsMode15:
            ShowPrefsForm(15);
            break;
        case TBalloonClick::PrefsMode16:
            ShowPrefsForm(16);
            break;
        case TBalloonClick::TargetConnect:
            PostToTarget(cmdConnect);
            break;
        case TBalloonClick::ShowError:
            ShowError();
            break;
        case TBalloonClick::TargetSlowWarningOff:
            PostToTarget(kSlowServerWarningOff);
            break;
        case TBalloonClick::None:
            break;
    }
    curNotifyID = 0;
}

LRESULT TSrvManager::WndProc(UINT msg, WPARAM wPar, LPARAM lPar) {
    if (msg == TaskbarCreatedMsg() && msg) {
        targetMenu = nullptr; // went with the old popup
        tray = std::make_unique<TTrayItem>(wnd, WM_APP_TRAYICON, installed);
        return 1;
    }
    switch (msg) {
        case WM_DESTROY:
        case WM_CLOSE:
        case WM_ENDSESSION:
            Close();
            return 1;
        case WM_SETTEXT:
            if (wPar == 0 || lPar == 0) return 1;
            if (wPar == 10 && curNotifyID == 10) return 1; // one error report at a time
            Notify(static_cast<int>(wPar), reinterpret_cast<const wchar_t*>(lPar));
            return 1;
        case WM_DRAWITEM:
            if (lPar) DrawMenuIconItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lPar));
            return 1;
        case WM_MEASUREITEM:
            if (lPar) MeasureMenuIconItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lPar), wnd);
            return 1;
        case WM_COMMAND: {
            const uint32_t cmd = LOWORD(wPar);
            switch (cmd) {
                case trSuspend:
                    tray->Reverse();
                    PostBroadcast(WM_APP_ENABLED, 0, tray->Suspended() ? 1 : 0);
                    return 1;
                case trOptions:
                    ShowPrefsForm(0);
                    return 1;
                case trAbout:
                    ShowPrefsForm(1);
                    return 1;
                case trExit:
                    Close();
                    return 1;
                case trUpdates:
                    CheckForUpdates(1);
                    return 1;
                case trHelp:
                    ShellExec(wnd, GetAppDir() + ManualFileName, L"");
                    return 1;
                case trEditor32:
                    ShellExec(wnd, GetAppDir() + L"Scrivlet.exe", L"");
                    return 1;
                case trEditor64:
                    ShellExec(wnd, GetAppDir() + L"scrivlet64.exe", L"");
                    return 1;
                default:
                    if (cmd >= cmdBase && cmd <= cmdLast) PostToTarget(wPar);
                    return 1;
            }
        }
        case WM_TIMER:
            if (wPar == kUpdateTimer) {
                CheckForUpdates(0);
                return 0;
            }
            if (tray && (wPar == TTrayItem::kHintTimer || wPar == TTrayItem::kBalloonTimer)) tray->OnTimer(wPar);
            return 1;
        case WM_APP_TRAYICON:
            switch (static_cast<UINT>(lPar)) {
                case WM_MOUSEMOVE:
                    tray->StartHint();
                    break;
                case WM_LBUTTONDOWN:
                case WM_RBUTTONDOWN:
                    tray->isTimer = false;
                    break;
                case WM_LBUTTONDBLCLK:
                    ShowPrefsForm(0);
                    break;
                case WM_RBUTTONUP:
                    ShowPopup();
                    break;
                case NIN_BALLOONHIDE:
                case NIN_BALLOONTIMEOUT:
                    if (curNotifyID != 3) curNotifyID = 0;
                    break;
                case NIN_BALLOONUSERCLICK:
                    BalloonClicked();
                    break;
                default:
                    break;
            }
            return 1;
        case WM_APP_QUERYENABLED: {
            // Answered only to the hook library's client windows: the state goes nowhere else.
            HWND client = reinterpret_cast<HWND>(lPar);
            wchar_t title[32] = {};
            if (client && ::IsWindow(client) && ::GetWindowTextW(client, title, 32) &&
                std::wstring(title) == ClientWndTitle)
                ::PostMessageW(client, WM_APP_ENABLED, 0, tray && tray->Suspended() ? 1 : 0);
            return 1;
        }
        case WM_COPYDATA: {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lPar);
            if (!cds || cds->dwData != cdTargetMenu) return TSubclass::WndProc(msg, wPar, lPar);
            return TakeTargetMenu(reinterpret_cast<HWND>(wPar), cds) ? 1 : 0;
        }
        case WM_APP_SETTARGET: {
            HWND target = reinterpret_cast<HWND>(wPar);
            if (IsHookedWindow(target)) {
                curTarget = target;
                curClient = reinterpret_cast<HWND>(lPar);
            } else {
                SrvTrace(L"WM_APP_SETTARGET: not a window of a hooked process; ignored");
            }
            return 1;
        }
        case WM_APP_RELOADPREFS:
            PostBroadcast(WM_APP_RELOADPREFS, 0, 0);
            return 1;
        case WM_APP_FREE:
            SrvTrace(L"WM_APP_FREE");
            if (hook_cbt) {
                hook_cbt->UnHook();
                ::Sleep(1000);
                hook_cbt->SetHook(0);
            }
            return 1;
        default:
            return TSubclass::WndProc(msg, wPar, lPar);
    }
}

} // namespace qv
