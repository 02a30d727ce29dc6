/*
 * Maps memo lines to pixels of the strip and pixels back to lines by plain proportion, keeping
 * nothing between calls.
 */
#include "ui/synedit/LinesNavig.h"

#include <algorithm>
#include <cmath>

namespace qv {

TNavLayout NavBars(const std::vector<uint32_t>& lines, int width, int height) {
    TNavLayout l;
    const int n = int(lines.size());
    l.chHeight = height - 3;
    int bar = 0;
    if (n < l.chHeight / 15) {
        l.chHeight = 15 * n;
        bar = 15;
    } else {
        // At height 200 and 100 lines this gives 197 / 100 + 1 = 2 pixels; the extra pixel makes
        // neighbouring bars touch or overlap.
        bar = n == 0 ? 1 : l.chHeight / n + 1;
    }
    for (int i = 0; i < n; ++i) {
        if (!lines[size_t(i)]) continue;
        const int y = int(int64_t(l.chHeight) * i / n);
        l.bars.push_back({1, y + 2, width - 1, y + bar + 2, lines[size_t(i)]});
    }
    return l;
}

bool NavVisibleRect(int n, int height, int firstVisible, int clientHeight, int& top, int& bottom) {
    if (n <= 0) return false;
    const int h = height - 3;
    top = int(int64_t(h) * firstVisible / n);
    int v = int(std::llround(double(int64_t(h) * clientHeight) / (15.0 * n)));
    // Keeps the rectangle visible for very long texts, though the cap at h can still shorten it.
    if (v < 3) v = 3;
    bottom = std::min(top + v, h);
    return !(top == 0 && bottom == h);
}

int NavLineAt(int y, int n, int chHeight) {
    if (chHeight <= 0) return 0;
    y = std::clamp(y, 0, chHeight);
    return int(std::nearbyint(double(n) * y / chHeight)); // the default rounding: halves to even
}

} // namespace qv
