/*
 * Walks the cells of a scope one by one from a start cell and collects those the match callback
 * accepts. Direction, origin and stopping at the first hit come from TGridSearchScope; the
 * selection filter runs before the match test.
 */
#include "exec/results/GridSearch.h"

#include <algorithm>

namespace qv {

std::vector<TRect> GridSearchCells(const TGridSearchScope& s, const TGridMatchFn& match, const TGridCellFilter& inSel) {
    std::vector<TRect> found;
    const TRect& sc = s.scope;
    if (sc.right < sc.left || sc.bottom < sc.top) return found;
    int col, row;
    if (s.fromEntire) {
        col = s.backward ? sc.right : sc.left;
        row = s.backward ? sc.bottom : sc.top;
    } else {
        // A start outside the scope is pulled to its nearest cell, and skipStart then skips that
        // cell.
        col = std::clamp(s.start.x, sc.left, sc.right);
        row = std::clamp(s.start.y, sc.top, sc.bottom);
    }
    bool skip = s.skipStart && !s.fromEntire;
    const int step = s.backward ? -1 : 1;
    for (int r = row; s.backward ? r >= sc.top : r <= sc.bottom; r += step) {
        // The start column holds for the first row alone; later rows begin at the scope's edge.
        const int c0 = r == row ? col : s.backward ? sc.right : sc.left;
        for (int c = c0; s.backward ? c >= sc.left : c <= sc.right; c += step) {
            if (skip) {
                skip = false;
                continue;
            }
            if (inSel && !inSel(c, r)) continue;
            int pos = 0, len = 0;
            if (!match(c, r, pos, len)) continue;
            found.push_back({c + 1, r + 1, pos, len});
            if (!s.findAll) return found;
        }
    }
    return found;
}

std::wstring GridSearchNotFound(const std::wstring& text, bool earlierMatch, bool inSelection) {
    return std::wstring(L"No ") + (earlierMatch ? L"more " : L"") + L"cells with text \"" + text + L"\" found" +
           (inSelection ? L" in selected range" : L"") + L".";
}

} // namespace qv
