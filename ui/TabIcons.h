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

// The DDL and object-information panes' tabs by the kind they show, in the order of the panes'
// icon numbers: error, procedure, function, package, synonym, view, table, sequence, object
// information, plan ("bmpTabError", "bmpTabProc", "bmpTabFunc", "bmpTabPack", "bmpTabSyn",
// "bmpTabViewDDL", "bmpTabTableDDL", "bmpTabSequence", "bmpTabInfo", "bmpTabExecPlan").
extern TBmpRsrc ddlTabIcons[10];
// The entry of an icon number; the error picture for a number outside the table.
TBmpRsrc& DdlTabIcon(int icon);

// Adds the four pictures, the plan pane's two ("bmpTabExecPlan") and the DDL kinds' to a name
// table (ui/PanPictures.cpp's).
void AddTabIconPictures(std::map<std::wstring, TPixmap>& m);

} // namespace qv
