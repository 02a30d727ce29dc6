// The icons of result tabs and of an execution's Messages pane tab, 16 x 16, drawn in
// ui/TabIcons.cpp: a warning sign (messages without errors), an error sign, a table (the result
// of a table) and a framed query grid (any other result). In the order of TTabIcon.
#pragma once
#include <map>
#include <string>

#include "ui/PanBmp.h"

namespace qv {

enum TTabIcon : int { tiTabWarn = 0, tiTabError = 1, tiTabTable = 2, tiTabView = 3 };
// "bmpTabWarn", "bmpTabError", "bmpTabTable", "bmpTabView": one picture each.
extern TBmpRsrc resultTabIcons[4];
inline TBmpRsrc& ResultTabIcon(TTabIcon i) { return resultTabIcons[i]; }

// Adds the four pictures, and the plan pane's two ("bmpTabExecPlan"), to a name table (ui/PanPictures.cpp's).
void AddTabIconPictures(std::map<std::wstring, TPixmap>& m);

} // namespace qv
