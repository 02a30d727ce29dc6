// Keeping a pane's control inside its parent window: the Win32 form of FitPaneBounds
// (ui/PanBmp.h), which decides the bounds.
#pragma once
#include <windows.h>

namespace qv {

// Places control at (x, y) of fromWnd's client area (converted to the control's parent's when
// the two differ; null: the parent's), w x h, kept inside the parent's client area as the
// portable FitPaneBounds decides; returns which way it flipped (1 left, 2 up), 0 for a control
// without parent (left where it is). The z-order stays.
int FitPaneBounds(int x, int y, int w, int h, HWND control, HWND fromWnd);

} // namespace qv
