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
// The pictures of the result panes' shared image list ilTablePan (made from them in
// win/TablePanImages for every grid's tool strip and popup), in this order: 0 Copy, 1 Save As, 2 Save As Script, 3 Open in Excel, 4 Report,
// 5 Pivot, 6 Search, 7 Search Again, 8 Edit, 9 Undo, 10 Add Row, 11 Delete Rows, 12 Paste,
// 13 Save Changes. TGridMenuItem::image indexes it.
constexpr int kTablePanImageCount = 14;
extern const int kTablePanImageCmds[kTablePanImageCount];
// The picture at that index (greyed when disabled); null outside the list.
const TPixmap* TablePanImage(int image, bool enabled);

} // namespace qv
