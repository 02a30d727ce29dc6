/*
 * Turns a picture's pixels into window-shape rectangles, and remembers a control's place by the
 * nearer edges of its area so that AnchoredPos can restore it after a resize.
 */
#include "ui/ShapedControl.h"

#include <algorithm>

namespace qv {

std::vector<TRect> ShapeRuns(const TPixmap& img, TColor transp) {
    std::vector<TRect> runs;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width;) {
            if (img.Pixel(x, y) == transp) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < img.width && img.Pixel(x, y) != transp) ++x;
            runs.push_back({start, y, x, y + 1});
        }
    return runs;
}

TCornerPlace PlaceInArea(TPoint pt, int w, int h, const TRect& a) {
    TCornerPlace p{};
    // Lowered to the far edge first, then raised to 0, as the placement rule says.
    int x = std::max(pt.x, 0);
    if (x > a.right - w) x = a.right - w;
    int y = std::max(pt.y, 0);
    if (y > a.bottom - h) y = a.bottom - h;
    p.pos = {x, y};
    // A tie counts as left. The right anchor is measured to the control's left edge: in an area 0
    // to 100 with w = 20, x = 60 exceeds 40 and gives alignX = 40, so a right edge of 150 puts it
    // at 110.
    if (x > (a.right + a.left - w) / 2) {
        p.alignCorner |= 1;
        p.alignX = a.right - x;
    } else {
        p.alignX = x - a.left;
    }
    if (y > (a.bottom + a.top - h) / 2) {
        p.alignCorner |= 2;
        p.alignY = a.bottom - y;
    } else {
        p.alignY = y - a.top;
    }
    return p;
}

TPoint AnchoredPos(const TCornerPlace& p, const TRect& a) {
    return {(p.alignCorner & 1) ? a.right - p.alignX : a.left + p.alignX,
            (p.alignCorner & 2) ? a.bottom - p.alignY : a.top + p.alignY};
}

} // namespace qv
