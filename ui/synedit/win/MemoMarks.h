// Where a range of a syntax memo's text stands in its window, for the marks a popup menu opens
// over.
#pragma once
#include <windows.h>

namespace qv {

// The client rectangle of the text from pos for len UTF-16 units, on the line where it starts
// (to the end of that line when it goes on).
RECT MemoTextRect(HWND memo, int pos, int len);
// The index of the first rectangle holding the point (edges included); -1 when none.
template <class Rects>
int RectIndexAt(const Rects& rects, POINT p) {
    int i = 0;
    for (const RECT& r : rects) {
        if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return i;
        ++i;
    }
    return -1;
}

} // namespace qv
