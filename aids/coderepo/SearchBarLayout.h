// Where the controls of the context search pane's search bar go for a pane width, as plain
// geometry so that a narrow pane is proven without windows.
#pragma once
#include <array>

#include "foundation/Geometry.h"

namespace qv {

// The bar's controls from left to right.
enum TSearchBarItem { sbSearchLabel, sbSearchText, sbAuto, sbNext, sbPrior, sbTopLabel, sbTopEdit, sbTopUnit, sbItems };

struct TSearchBarLayout {
    std::array<TRect, sbItems> items;
    int height = 0; // of the whole bar, one or two rows
    int end = 0;    // the right edge of the last control of the bottom row
};

// One row while every control fits with the search text at its narrowest (80 pixels); else
// two, the search text and Auto above, the navigation and "Show Top" below, so nothing falls
// off a narrow pane. The search text narrows first, between 80 and 260 pixels.
TSearchBarLayout LayoutSearchBar(int width, int rowHeight);

} // namespace qv
