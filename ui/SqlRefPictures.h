// The pictures of the SQL reference's panes, found by their resource names (ui/PanBmp.h
// FindBitmapResource): the dock tab icons "bmpTabSqlRef" (the table of contents: a book) and
// "bmpTabIdx" (the code structure: an outline), 16 x 16, 0 normal and 1 hot; the statement-kind
// marks of the code structure, 12 x 12, one picture each, drawn in the kind's colour: "bmpSelect",
// "bmpInsert", "bmpUpdate", "bmpDelete", "bmpAlter", "bmpCreate", "bmpDrop", "bmpTrunc",
// "bmpGrant", "bmpDeny", "bmpRevoke", "bmpProc", "bmpFunc", "bmpExec", "bmpIf", "bmpLoop"; and
// the expand box "bmpExp", 9 x 9 (0 collapsed: a plus, 1 expanded: a minus). Each on white,
// the transparent colour of its users.
#pragma once
#include <map>
#include <string>

#include "ui/PanCanvas.h"

namespace qv {

void AddSqlRefPictures(std::map<std::wstring, TPixmap>& m);

} // namespace qv
