// Which cells a grid search visits and in which order: from a start cell, row by row, left to
// right (backwards: bottom to top, right to left), inside a scope and optionally only inside
// the selection. The match test is the process-wide search object's; the pane shows results.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "foundation/Geometry.h"

namespace qv {

struct TGridSearchScope {
    TRect scope; // 0-based cells, normalised, inclusive
    bool backward = false;
    bool fromEntire = false; // origin: the scope's first (backwards: last) cell
    bool skipStart = false;  // the start is the last match: it is not tested again
    TPoint start{0, 0};      // 0-based start cell when not fromEntire
    bool findAll = false;
};
// A match: 1-based column and row, 1-based start of the match in the cell text and its length
// (the pane's fndRes rectangle: left, top, right, bottom).
using TGridMatchFn = std::function<bool(int col0, int row0, int& sPos, int& sLen)>;
using TGridCellFilter = std::function<bool(int col0, int row0)>; // empty: every cell counts
// The matches in visiting order: every one with findAll, else at most the first.
std::vector<TRect> GridSearchCells(const TGridSearchScope& s, const TGridMatchFn& match,
                                   const TGridCellFilter& inSel = {});
// The "No more cells with text ... found" information.
std::wstring GridSearchNotFound(const std::wstring& text, bool earlierMatch, bool inSelection);

} // namespace qv
