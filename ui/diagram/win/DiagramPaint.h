// Paints a diagram picture over GDI+: boxes with a light gradient, a kind badge and their text;
// links as lines with an arrow at their target, arcs as the same route with rounded corners.
#pragma once
#include <windows.h>

#include "ui/diagram/DiagramPicture.h"

namespace qv {

// Draws p into dc with its top-left corner at (x0, y0), scaled by zoom (1.0: 100 %); the
// background is filled white first when background is true.
void PaintDiagram(HDC dc, const TDiagramPicture& p, int x0, int y0, double zoom, bool background = true);
// A bitmap of the whole picture at 100 %, for the clipboard and the files (the caller frees it).
HBITMAP DiagramBitmap(const TDiagramPicture& p);

} // namespace qv
