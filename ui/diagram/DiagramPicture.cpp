/*
 * Places the link point square on a box's right edge and finds the first box whose square holds a
 * point.
 */
#include "ui/diagram/DiagramPicture.h"

namespace qv {

TRect FoldMarkRect(const TRect& box) {
    const int cy = (box.top + box.bottom) / 2;
    // Right and bottom are exclusive: box.right 100 covers 96 to 104.
    return {box.right - 4, cy - 4, box.right + 5, cy + 5};
}

int FoldMarkAt(const TDiagramPicture& p, TPoint pt) {
    for (size_t i = 0; i < p.boxes.size(); ++i) {
        if (p.boxes[i].fold == TDiagramBox::fdNone) continue;
        const TRect r = FoldMarkRect(p.boxes[i].r);
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) return int(i);
    }
    return -1;
}

} // namespace qv
