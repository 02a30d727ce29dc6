// Paints a diagram picture over GDI+: boxes with a light gradient, a kind badge and their text;
// links as lines with an arrow at their target, arcs as the same route with rounded corners.
#pragma once
#include <windows.h>

#include <string>

#include "ui/diagram/DiagramPicture.h"

namespace qv {

// Draws p into dc with its top-left corner at (x0, y0), scaled by zoom (1.0: 100 %); the
// background is filled white first when background is true.
void PaintDiagram(HDC dc, const TDiagramPicture& p, int x0, int y0, double zoom, bool background = true);
// A bitmap of the whole picture at 100 %, for the clipboard and the files (the caller frees it).
HBITMAP DiagramBitmap(const TDiagramPicture& p);
// The whole picture on the clipboard as a bitmap; false when the clipboard could not be had.
bool CopyDiagramToClipboard(const TDiagramPicture& p, HWND owner);
// The whole picture written to path by its extension: ".pdf" a page showing it, ".emf" a
// metafile, ".png", ".jpg" (".jpeg"), ".gif" through GDI+'s encoders, any other a bitmap. False
// with error set for a failed write (no file is left behind then).
bool SaveDiagramFile(const TDiagramPicture& p, const std::wstring& path, std::wstring& error);

} // namespace qv
