// The editor options dialog: the memo settings of the editors (editing options, tabs and
// indentation, margin, ruler, gutter, fonts, colours, line numbers) with a live preview memo,
// and their application to a memo window.
#pragma once
#include <windows.h>

#include "editors/textproc/MemoOptions.h"

namespace qv {

class TForm;

// Shows the dialog on the settings; on OK they take the dialog's values and true is returned.
// The caller stores them and spreads them to its memos with ApplyMemoSettings.
bool ExecuteEditorOptionsDialog(TMemoSettings& settings);
// The dialog's form on the settings, not shown (for tests and pictures; the caller owns it).
// `result` receives the settings when OK ends the dialog.
TForm* CreateEditorOptionsDialog(const TMemoSettings& settings, TMemoSettings* result);
// Gives a memo the settings (what the memo can show of them).
void ApplyMemoSettings(HWND memo, const TMemoSettings& s);

} // namespace qv
