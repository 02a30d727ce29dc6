// Shell access: opening documents and addresses, the folder picker and the shell's special
// folders. Also installs the Win32 halves of MyFileIO and MySysUtils (file times with the
// creation time, every code page).
#pragma once
#include <windows.h>
#include <shlobj.h>
#include <string>

namespace qv {

// The shell verb "open" on a file or address, no owner, hidden; the outcome is not reported.
void ShellOpenHidden(const std::wstring& fileOrAddress);
// The file-system path of an item identifier list; "" when it has none (or pidl is null).
std::wstring PidlToPath(PCIDLIST_ABSOLUTE pidl);
// The folder picker opened at folder; on OK folder is the choice with a trailing backslash
// and the result true; on cancel (or no shell allocator) folder is emptied and false.
bool BrowseForFolder(HWND owner, const std::wstring& title, std::wstring& folder);
// The current path of a CSIDL folder with a trailing backslash; "" when the shell has none.
std::wstring GetSpecialFolder(HWND owner, int csidl);

// The picker call itself, replaceable so tests can answer it without a modal dialog.
using TBrowseForFolderProc = PIDLIST_ABSOLUTE (*)(BROWSEINFOW* info);
void SetBrowseForFolderProc(TBrowseForFolderProc proc); // nullptr: SHBrowseForFolderW

// Puts the Win32 file-time setter and code-page encoder in place (idempotent); InstallWin32Seams
// calls it.
void InstallMyFileIOWin32();

} // namespace qv
