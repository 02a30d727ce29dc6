// The pictures of the explorer's pane and of the DDL pane's corner, found by their resource
// names (ui/PanBmp.h FindBitmapResource): the pane icon "bmpObjExplorer" (0 normal, 1 hot), the
// automatic-refresh switch "bmpAutoRefresh" (0 and 1 on, 2 and 3 off, the odd one under the
// mouse), the header's scroll arrows "bmpScrollLeft" and "bmpScrollRight", and the six corner
// buttons of a DDL pane, 16 x 14: "bmpBfB" and "bmpBfF" (back, forward: 0 normal, 1 hot,
// 2 disabled), "bmpSysCopy", "bmpSysCopyEd", "bmpDiffE", "bmpDiffF" (0 normal, 1 hot). Each on
// white, which its user recolours to its own background.
#pragma once
#include <map>
#include <string>

#include "ui/PanCanvas.h"

namespace qv {

void AddExplorerPictures(std::map<std::wstring, TPixmap>& m);

} // namespace qv
