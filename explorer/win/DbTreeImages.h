// The object tree's pictures, 16 x 16, drawn with GDI in code: one per kind of node (folder,
// database, schema, table, view, routine, column, key, file ...) in its kind's colour, and the
// marks over them (primary, foreign and unique keys, an index, a same-name group, an error).
#pragma once
#include <windows.h>

#include "explorer/DbTree.h"

namespace qv {

// Draws the picture centred in r (at least 16 pixels high and wide).
void DrawDbTreeImage(HDC dc, const RECT& r, const TDbTreeImage& im);

} // namespace qv
