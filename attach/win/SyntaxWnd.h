// The window thread's side of a target's message marks: trimming the marks while the user
// types, the notes scanned again after such a cut, the indicator bar following the editor, the
// mark hints over the text (through the shared hint's filter, attach/win/TargetHover) and the
// wavy underlines painted under the marked text after each paint.
#pragma once
#include <windows.h>

namespace qv {

class TTargetManager;

// Private message of a target window: the task markers from the start of line wParam to the
// end of the text are scanned again and the marks refreshed.
constexpr UINT WM_APP_RESCANBOOKMARKS = 0x8122;

// Before the host, for every message of the editor window: true when handled (res its result;
// the host never sees it). While the target has messages, a typed character, cut, paste, clear
// or Delete drops the messages from the caret on (not for Esc, targets without background
// analysis or the product's own memo, which keeps marks with its text).
bool SyntaxWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
// After the host and the other painters: on WM_PAINT the marks of the target's messages, as
// adornments where the editor draws them, else as wavy underlines in the message kind's colour.
void PaintSyntaxMarks(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam);

// The wave (3 rows from y down, its pattern repeating every 4 pixels from x0) from x0 to x1 on
// dc; the pixels between its dots keep what was painted.
void DrawWaveUnderline(HDC dc, int x0, int x1, int y, COLORREF color);

} // namespace qv
