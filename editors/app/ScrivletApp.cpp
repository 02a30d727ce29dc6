// The tabbed SQL editor program (Scrivlet64.exe, beside the data folder). Its command line:
//   Scrivlet64 [-tn:TITLE] [-r] [-c:CONNECTION] FILE...
// "-tn:" names the window and the engine target, "-r" makes later documents read-only, "-c:"
// connects the files named after it: a stored connection by its caption (never a password).
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "editors/win/EditorHooks.h"
#include "editors/win/ScrivletMain.h"
#include "editors/win/qvPrefIntf.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/win/CrashHook.h"
#include "foundation/prefs/PrefsLog.h"
#include "foundation/win/Win32Seams.h"
#include "server/win/CheckInstall.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"

using namespace qv;

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, LPWSTR, int showCmd) {
    InstallWin32Seams();
    // What the program's own readers report (a damaged rule file) reaches the user and the log.
    UseProductPrefsMessages();
    // An exception nothing handles is logged and goes to the engine's error report; the
    // process then ends without a crash dialog of its own.
    InstallCrashHook();
    // The installation self-check (asking once before it repairs anything); a failed check has
    // told the user why and ends the program before any window.
    if (!CheckInstallation(0)) {
        RemoveCrashHook();
        return 1;
    }
    ::OleInitialize(nullptr);
    if (!RegisterSynMemoClasses() || !TSyntEditMain::RegisterClasses(inst)) return 2;
    // Loaded for the program's life, so that the engine it brings stays mapped.
    HMODULE hook = ::LoadLibraryW((EditorDataDir() + HookLibName).c_str());
    SharedRes().LoadResources();
    std::vector<std::wstring> params;
    int argc = 0;
    if (LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc)) {
        for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
        ::LocalFree(argv);
    }
    int code = 0;
    {
        TSyntEditMain main(GetUserVerDir() + L"Scrivlet.ini");
        if (main.Show(params, showCmd)) {
            std::vector<ACCEL> keys = TSyntEditMain::Accelerators();
            HACCEL accel = ::CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
            MSG msg;
            while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
                if (main.Handle() && EditorHookTextProcessorKey(msg, main.CurrentEditor())) continue;
                if (main.Handle() && ::TranslateAcceleratorW(main.Handle(), accel, &msg)) continue;
                if (main.MdiClient() && ::TranslateMDISysAccel(main.MdiClient(), &msg)) continue;
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            ::DestroyAcceleratorTable(accel);
            code = static_cast<int>(msg.wParam);
        }
    }
    if (hook) ::FreeLibrary(hook);
    ::OleUninitialize();
    RemoveCrashHook();
    return code;
}
