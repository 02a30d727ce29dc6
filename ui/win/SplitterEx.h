// The splitter of the product's forms with a grip of five dots in its middle, so users see
// where to drag: a thin child window between a control and the rest of its parent.
#pragma once
#include <windows.h>

#include "ui/PanSplit.h"

namespace qv {

class TSplitterEx {
public:
    // A splitter aligned to the side of control (left/right: vertical, top/bottom: horizontal),
    // placed at r in the parent; dragging resizes control.
    TSplitterEx(HWND parent, HWND control, bool vertical, const RECT& r);
    ~TSplitterEx();
    TSplitterEx(const TSplitterEx&) = delete;
    TSplitterEx& operator=(const TSplitterEx&) = delete;
    HWND wnd = nullptr;
    HWND control;
    bool vertical;
    TColor color;
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    void Paint(HDC dc);
    POINT dragStart{};
    int startSize = 0;
    bool dragging = false;
};

} // namespace qv
