// The completion popup's window: a pane popup owned by the top-level window of the editor that
// asks (in this or another process), placed at the editor's caret.
#pragma once
#include <windows.h>

#include "assist/list/AssistPan.h"

namespace qv {

// The popup owned by the top-level window that holds editor; the window owns the pane.
TAssistPan* CreateAssistPanWnd(HWND editor);
// The point 18 pixels below the caret of the pane's editor adapter, in screen coordinates.
POINT AssistPanCaretPoint(TAssistPan* pan, HWND editor);
// Builds and shows the list for the pane's request at the editor's caret (ShowList).
bool ShowAssistPanAtCaret(TAssistPan* pan, HWND editor);

} // namespace qv
