// The resident server object: its hidden window "TQuorvaneServer" (the hub of the message
// protocol between the product's processes), the tray icon, the global CBT hook of the hook
// library of its own bitness and, for a 32-bit server on 64-bit Windows, the 64-bit hook
// server "qvcmd64.exe /srv". Options, merge, update check and error reports are the core
// library's, bound by name at each call.
//
// What other processes send is checked before it acts: a target reported with
// WM_APP_SETTARGET is kept only when it is a live window that answers as an engine target, and
// commands and balloon clicks reach it only after the same check at the moment they are sent,
// so a reused window handle never gets them.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "foundation/LogUnit.h"        // WM_APP_SETTARGET
#include "attach/win/TargetMessages.h" // WM_APP_GETTARGETINTF, asked of attached windows
#include "foundation/win/Subclass.h"
#include "foundation/win/WndHook.h"
#include "server/win/TrayItem.h"

namespace qv {

constexpr UINT WM_APP_TRAYICON = 0x8103, WM_APP_QUERYENABLED = 0x810A, WM_APP_RELOADPREFS = 0x810C,
               WM_APP_ENABLED = 0x810D, WM_APP_SERVEREXIT = 0x810E, WM_APP_STATISTICS = 0x810F, WM_APP_FREE = 0x8110;
constexpr UINT_PTR kUpdateTimer = 11;
constexpr const wchar_t* X64HookEventName = L"QUORVANE_X64_CBTHOOK";
constexpr const wchar_t* ServerMutexName = L"Quorvane";

struct TSrvOptions {
    bool showVersion = false;
    bool installHook = true; // tests of the window protocol alone leave the hook out
};

class TSrvManager final : public TSubclass {
public:
    explicit TSrvManager(const TSrvOptions& opts);
    ~TSrvManager() override;

    LRESULT WndProc(UINT msg, WPARAM wPar, LPARAM lPar) override;
    void Close();
    // SendMessageTimeout, 1000 ms; 0 when clientWnd is 0 or on time-out.
    static LRESULT PostClientMsg(HWND clientWnd, UINT msg, WPARAM wPar, LPARAM lPar);
    // To every top-level "STATIC" window titled "TQuorvaneClient".
    static void PostBroadcast(UINT msg, WPARAM wPar, LPARAM lPar);
    void ShowPopup();
    void ShowPrefsForm(int mode);
    // Merges oldCfg (empty: the options file + ".old") into the user's options file. The left-over
    // ".old" file is removed only after the core library reported a successful merge.
    static bool MergeOptions(const std::wstring& oldCfg);
    void CheckForUpdates(int stage);
    void ShowError();
    // A live window that answers WM_APP_GETTARGETINTF: an editor the engine attached.
    static bool IsHookedWindow(HWND w);

    std::unique_ptr<TTrayItem> tray;
    std::unique_ptr<TWndHook> hook_cbt;
    HWND curTarget = nullptr, curClient = nullptr;
    int curNotifyID = 0;
    std::wstring curErr;
    bool hookX64 = false;
    HANDLE hookX64Process = nullptr;
    TTrayInstalled installed; // what the tray menu may offer

private:
    void Notify(int kind, const std::wstring& text);
    void BalloonClicked();
    void PostToTarget(WPARAM cmd);
    // The Target item: the menu a target sent while the popup asked it (nullptr: none, greyed).
    void SetTargetMenu(HMENU sub);
    bool TakeTargetMenu(HWND from, const COPYDATASTRUCT* cds);
    HMENU targetMenu = nullptr;
    bool askingTarget = false;
};

// A 64-bit process, or a 32-bit one on 64-bit Windows.
bool Is64BitWindows();
// The taskbar's "TaskbarCreated" message, registered once.
UINT TaskbarCreatedMsg();
// The hook library of the server's bitness in the data folder.
std::wstring ServerHookDll();

} // namespace qv
