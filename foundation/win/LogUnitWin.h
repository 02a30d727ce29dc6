// The Win32-only parts of the log unit: the tray balloon of the resident server and
// starting documents through the shell with readable failure messages.
#pragma once
#include <windows.h>
#include <string>

namespace qv {

// The first visible "tooltips_class32" window whose parent is the taskbar; 0 when none.
HWND FindTrayTipWnd();
// Closes a balloon that the tray icon shows.
void HideTrayTip();
// Opens file with the default verb; on failure reports ShellExecErrorText through ShowError.
bool ShellExec(HWND wnd, const std::wstring& file, const std::wstring& params);

} // namespace qv
