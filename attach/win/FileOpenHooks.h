// What the document manager's module lends the targets' file opening
// (TTargetManager::OpenFileInCurrentTarget, OpenNewFile), set at the module's start and cleared at its stop;
// null: nothing of it.
#pragma once
#include <windows.h>

#include <string>

namespace qv {

// The process's document manager opens the file in its host and shows it; false when there is no
// manager (a manager whose host fails to open it reports that and answers true).
using TDocOpenFileHook = bool (*)(const std::wstring& fileName);
extern TDocOpenFileHook DocOpenFileHook;
// A new document of the manager's host with text, named name when that is not empty, and shown;
// false when there is no manager or the host made none.
using TDocNewFileHook = bool (*)(const std::wstring& text, const std::wstring& name);
extern TDocNewFileHook DocNewFileHook;
// The file dropped onto wnd as the shell drops one: onto the nearest window of its ancestry that
// accepts dropped files, else through its OLE drop target; false when neither exists.
using TFileDropHook = bool (*)(HWND wnd, const std::wstring& fileName);
extern TFileDropHook FileDropHook;

} // namespace qv
