// The pictures of the results grid, drawn here pixel by pixel: the sort-mark strip of header
// cells and the tool strip's and popup's command pictures. White is their transparent colour.
#pragma once
#include "ui/PanCanvas.h"

namespace qv {

constexpr int kSortMarkSize = 11, kToolPicSize = 16;
// The sort-mark strip "bmpSort": 0 plain, 1 the mouse over the mark, 2 ascending, 3 descending.
const TPixmap& GridSortMark(int image);
// The picture of a grid command (exec/results/GridLayout.h ids), greyed when disabled; null
// for commands without one.
const TPixmap* GridToolPicture(int cmd, bool enabled);

} // namespace qv
