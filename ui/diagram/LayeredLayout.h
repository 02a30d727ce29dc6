// A left-to-right layered layout of boxes joined by directed links, for diagrams of references
// and of models: boxes are put into layers (columns), ordered within each layer to keep links
// from crossing, and given positions that never overlap; every link gets a route. A link that
// closes a cycle (it points back to its own layer or an earlier one) is routed as an arc that
// leaves its box at the bottom-right corner, runs below every box and enters its target from
// below, so it never crosses a box. Pure geometry in pixels: no window, no text measuring.
#pragma once
#include "foundation/Geometry.h"

#include <vector>

namespace qv {

struct TLayoutBox {
    int width = 0, height = 0;
    int layer = -1; // the column to put it in; -1: the layout chooses (longest path from a source)
};

struct TLayoutLink {
    int from = 0, to = 0; // box indexes
};

struct TLayoutOptions {
    int margin = 10;   // around the whole drawing
    int layerGap = 50; // between the right edge of one column and the left edge of the next
    int boxGap = 20;   // between boxes of one column
    int laneGap = 8;   // between the arcs' lanes below the boxes
    int sweeps = 4;    // ordering passes (each one down and one up)
};

struct TLinkRoute {
    // The points from the source box's edge to the target box's edge; straight segments between
    // them. The last point lies on the target's edge, where the arrow head goes.
    std::vector<TPoint> points;
    bool cycle = false; // an arc back to this layer or an earlier one (or to the box itself)
};

struct TLayoutResult {
    std::vector<TRect> boxes;       // by box index
    std::vector<int> layerOf;       // by box index
    std::vector<int> orderInLayer;  // by box index: its place from the top of its column
    std::vector<TLinkRoute> routes; // by link index
    int width = 0, height = 0;      // of the whole drawing, margins included
};

// Lays the boxes and links out. Links with an index out of range are given an empty route.
// Never throws for any sizes (a negative size counts as 0).
TLayoutResult LayOut(const std::vector<TLayoutBox>& boxes, const std::vector<TLayoutLink>& links,
                     const TLayoutOptions& options = {});

// Whether the segment a-b runs through the inside of r (its border excluded); for the tests and
// for hit checks of callers that add their own routes.
bool SegmentCrossesRect(TPoint a, TPoint b, const TRect& r);

} // namespace qv
