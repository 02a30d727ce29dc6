// The memo's own editor commands (TEditorCommand numbers of ui/synedit/KeyMap.h) run on a memo
// window, and whether each can run now.
#pragma once
#include <windows.h>

#include <string>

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
// The caret to the start of line (1-based, kept inside the text), scrolled into view.
void GotoMemoLine(HWND memo, int line);
// Whether the selection covers more than one line.
bool MemoSelectionSpansLines(HWND memo);
// The lines the selection touches aligned at their first occurrence of token: blanks go in
// before it so that it starts in one column on every line that holds it, in one undo step.
// False (nothing changed) when the token is empty or the memo is read-only.
bool AlignMemoLines(HWND memo, const std::wstring& token);
// The tabs of the selected text (a stream or line selection), else of the whole text, become
// blanks up to the next tab stop, in one undo step.
void ReplaceMemoTabs(HWND memo);

} // namespace qv
