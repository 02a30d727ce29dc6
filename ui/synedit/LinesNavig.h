// The geometry of the changed-lines strip: a narrow column at the right of a memo showing its
// whole text, each marked line a coloured bar at its proportional height, a red rectangle over
// the part the memo shows now, and the line a press at a height stands for. Portable; the
// window is ui/synedit/win/LinesNavigator.h.
#pragma once
#include <cstdint>
#include <vector>

namespace qv {

struct TNavBar {
    int left, top, right, bottom; // right and bottom not included
    uint32_t colour;
};

struct TNavLayout {
    int chHeight = 0;          // the height the bars use
    std::vector<TNavBar> bars; // in line order: a later line's bar paints over an earlier one
};

// lines: one colour per memo line, 0 unmarked. Lines that fit at 15 pixels each get 15; else
// each bar is (usable height / lines) + 1 pixels high, at least 1.
TNavLayout NavBars(const std::vector<uint32_t>& lines, int width, int height);

// The visible-part rectangle for n lines, the memo's first visible line and client height
// (15 pixels a memo line), over the strip's height less 3; false when there are no lines or the
// whole text fits.
bool NavVisibleRect(int n, int height, int firstVisible, int clientHeight, int& top, int& bottom);

// The line a press at y stands for: y clamped to 0..chHeight, n * y / chHeight rounded to the
// nearest (halves to even); 0 when chHeight is 0 or less.
int NavLineAt(int y, int n, int chHeight);

} // namespace qv
