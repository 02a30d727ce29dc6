// The splitter of the product's forms with a grip of five dots in its middle, so users see
// where to drag: a thin child window between a control and the rest of its parent.
#pragma once
#include <windows.h>

#include "ui/PanSplit.h"
#include "ui/win/SmallWnd.h"

namespace qv {

class TSplitterEx : public TSmallWnd {
public:
    // A splitter aligned to the side of control (left/right: vertical, top/bottom: horizontal),
    // placed at r in the parent; dragging resizes control.
    TSplitterEx(HWND parent, HWND control, bool vertical, const RECT& r);
    ~TSplitterEx() override;
    TSplitterEx(const TSplitterEx&) = delete;
    TSplitterEx& operator=(const TSplitterEx&) = delete;
    HWND control;
    bool vertical;
    TColor color;

private:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;
    POINT dragStart{};
    int startSize = 0;
    bool dragging = false;
};

} // namespace qv
