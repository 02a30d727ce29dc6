// The object tree's pictures, 16 x 16, drawn with GDI in code: one per kind of node (folder,
// database, schema, table, view, routine, column, key, file ...) in its kind's colour, and the
// marks over them (primary, foreign and unique keys, an index, a same-name group, an error).
#pragma once
#include <windows.h>

#include "explorer/DbTree.h"

namespace qv {

#include <commctrl.h>

// Draws the picture centred in r (at least 16 pixels high and wide); dgNone draws the mark alone.
void DrawDbTreeImage(HDC dc, const RECT& r, const TDbTreeImage& im);

// The pictures as one image list for the controls that show objects (one a process): two overlay
// images, 1 the error mark and 2 the same-name group mark, and the picture of each kind of
// object, added when first asked for.
HIMAGELIST DbTreeImageList();
int DbTreeKindImage(TObjType kind);
constexpr int kDbTreeErrorOverlay = 1, kDbTreeGroupOverlay = 2;

} // namespace qv
