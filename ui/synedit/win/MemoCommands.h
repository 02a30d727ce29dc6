// The memo's own editor commands (TEditorCommand numbers of ui/synedit/KeyMap.h) run on a memo
// window, and whether each can run now.
#pragma once
#include <windows.h>

namespace qv {

// Runs the command on the memo, after the line-end and Tab rules of PreHandleEditorCommand;
// false for a number that is no command or a command that cannot run now.
bool ExecMemoCommand(HWND memo, int command);
// The command exists and can run (a selection to copy, something to undo, not read-only ...).
bool IsMemoCommandEnabled(HWND memo, int command);
// A character typed into a memo, for the keyboard macro while it records.
void RecordMemoChar(wchar_t ch);
// Indents (or unindents) every line the selection touches by one indentation step.
void IndentMemoSelection(HWND memo, bool indent);

} // namespace qv
