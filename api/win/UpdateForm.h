// The update dialog " Quorvane - Update" and the core library's "CheckForUpdates" export behind
// it (api/UpdateCheck.h decides the rules): the periodic check on a thread of its own that only
// talks to the resident server through its window messages, the interactive check in the
// dialog, and the download of the setup, which is started only when it is exactly the one the
// signed version file names; then the resident server is asked to exit.
//
// One dialog per process, modeless, on the thread that called the export (the server's window
// thread); while it exists the export does nothing.
#pragma once
#include <windows.h>

#include <string>

#include "api/UpdateCheck.h"

namespace qv {

constexpr const wchar_t* kUpdateFormClass = L"TfmUpdate";
// Control ids of the dialog (tests drive it through them).
enum : int {
    idUpdInfo = 301,
    idUpdNotes,
    idUpdBar,
    idUpdCancel,
    idUpdCheck,
    idUpdProxy,
    idUpdProxySrv,
    idUpdProxyPort
};

// Where the check asks: the version file's address (its path ends in "version.txt"), the release
// notes' base (ending in "whatsnew"), a PEM file of authorities to trust instead of the
// platform's (tests) and the installed version (all zero: the core library's file version).
struct TUpdateSettings {
    std::wstring versionUrl = L"https://www.fenwarden.com/quorvane/version.txt";
    std::wstring notesBase = L"https://www.fenwarden.com/quorvane/whatsnew/";
    std::wstring caFile;
    TVersion3 installed;
};
TUpdateSettings& UpdateSettings();

// The export "CheckForUpdates": items[0] the resident server's window, items[1] the stage (0 the
// periodic check, 1 the interactive check in the dialog, 2 the dialog on the version the last
// periodic check found). Always 0.
int CheckForUpdatesRun(const INT_PTR* items, int high);

// The dialog's window while it exists.
HWND UpdateFormWnd();
// The periodic check's thread, when one was started and has not been waited for: waits for it
// (tests); true when none is left.
bool WaitForUpdateThread(DWORD ms);

} // namespace qv
