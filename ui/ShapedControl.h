// The geometry of a picture-shaped control that floats over a host editor: the window shape
// from the picture's pixels, and the placement that keeps it inside its parent and anchored
// to the corner it lies closest to.
#pragma once
#include <vector>

#include "ui/PanCanvas.h"

namespace qv {

// Each maximal run of pixels in a row whose colour is not transp, as a one-pixel-high
// rectangle; a picture without a transparent pixel gives one rectangle per row.
std::vector<TRect> ShapeRuns(const TPixmap& img, TColor transp);

// bit 1: anchored to the right edge, bit 2: to the bottom edge.
struct TCornerPlace {
    TPoint pos;
    int alignCorner;
    int alignX, alignY;
};
// The control of size w x h moved to pt, kept inside area, and its anchor from where it lies.
TCornerPlace PlaceInArea(TPoint pt, int w, int h, const TRect& area);
// The position the anchor gives in a (possibly resized) area.
TPoint AnchoredPos(const TCornerPlace& p, const TRect& area);
// A press becomes a drag once the pointer is this far from the press in either direction.
constexpr int shapedDragDistance = 10;

} // namespace qv
