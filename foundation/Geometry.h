// The one point and rectangle of the system: pixels, or editor positions (column x, line y),
// layout-compatible with the Windows POINT and RECT; and the mouse buttons events name.
#pragma once
#include <cstdint>

namespace qv {

// The mouse's buttons, as its events name them.
enum TMouseButton { mbLeft, mbRight, mbMiddle };
struct TPoint {
    std::int32_t x = 0, y = 0;
};
inline bool operator==(TPoint a, TPoint b) { return a.x == b.x && a.y == b.y; }
struct TRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
inline bool operator==(const TRect& a, const TRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace qv
