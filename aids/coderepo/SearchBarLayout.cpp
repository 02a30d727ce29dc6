#include "aids/coderepo/SearchBarLayout.h"

#include <algorithm>

namespace qv {

namespace {
// The widths of the controls; the search text's is its narrowest and widest.
constexpr int kWidths[sbItems] = {70, 0, 50, 40, 40, 95, 40, 50};
constexpr int kTextMin = 80, kTextMax = 260;
} // namespace

TSearchBarLayout LayoutSearchBar(int width, int rowHeight) {
    int fixed = 0;
    for (int w : kWidths) fixed += w;
    const bool oneRow = width >= fixed + kTextMin;
    // The first row ends after Auto when the bar takes two.
    const int firstRowFixed = oneRow ? fixed : kWidths[sbSearchLabel] + kWidths[sbAuto];
    TSearchBarLayout l;
    int x = 0, y = 0;
    for (int i = 0; i < sbItems; ++i) {
        if (!oneRow && i == sbNext) {
            x = 0;
            y += rowHeight;
        }
        const int w = i == sbSearchText ? std::clamp(width - firstRowFixed, kTextMin, kTextMax) : kWidths[i];
        l.items[size_t(i)] = {x, y, x + w, y + rowHeight};
        x += w;
    }
    l.height = y + rowHeight;
    l.end = x;
    return l;
}

} // namespace qv
