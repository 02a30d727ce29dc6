/*
 * Paints each editing action's picture with GDI shapes instead of loading bitmaps.
 * DrawEditorActionPicture chooses the drawing by action number and composes it from the stroke
 * helpers, and FillEditorImages passes that function on to fill an image list. The helpers share
 * the device context's state through TStrokePen, which selects a pen and brush and puts the
 * earlier ones back when its scope ends; nested ones must therefore end in reverse order. Later
 * shapes cover earlier ones, so the order of the calls is part of each picture.
 */
#include "ui/synedit/win/EditorPictures.h"

#include "ui/vcl/win/ImgList.h"

namespace qv {

TStrokePen::TStrokePen(HDC d, COLORREF line, COLORREF fill) : dc(d) {
    oldPen = ::SelectObject(dc, ::CreatePen(PS_SOLID, 1, line));
    oldBrush = ::SelectObject(dc, fill == CLR_NONE ? ::GetStockObject(NULL_BRUSH) : ::CreateSolidBrush(fill));
    // A stock brush belongs to the system; only a brush created here is deleted later.
    brushOwned = fill != CLR_NONE;
}

// Selecting the old object back returns the one made here, which GDI can delete only once it is
// out of the device context.
TStrokePen::~TStrokePen() {
    ::DeleteObject(::SelectObject(dc, oldPen));
    HGDIOBJ b = ::SelectObject(dc, oldBrush);
    if (brushOwned) ::DeleteObject(b);
}

// LineTo leaves out the end pixel and moves the current position there; StrokePage continues from
// that point.
void StrokeLine(HDC dc, int x1, int y1, int x2, int y2) {
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
}

void StrokePage(HDC dc, int l, int t, int r, int b, COLORREF fill) {
    TStrokePen p(dc, RGB(70, 80, 110), fill);
    // The top right corner is cut by 4 pixels: for (1, 1) to (10, 11) the outline runs through (6,
    // 1) and (10, 5).
    POINT pts[] = {{l, t}, {r - 4, t}, {r, t + 4}, {r, b}, {l, b}};
    ::Polygon(dc, pts, 5);
    StrokeLine(dc, r - 4, t, r - 4, t + 4);
    ::LineTo(dc, r, t + 4);
}

void StrokeTextLines(HDC dc, int l, int t, int r, int n, COLORREF c) {
    TStrokePen p(dc, c, CLR_NONE);
    // With t = 9 and n = 3 the lines lie at y = 9, 11 and 13.
    for (int i = 0; i < n; ++i) StrokeLine(dc, l, t + i * 2, r, t + i * 2);
}

void StrokeLens(HDC dc, int x, int y) {
    TStrokePen p(dc, RGB(40, 50, 80), RGB(200, 225, 250));
    ::Ellipse(dc, x, y, x + 9, y + 9);
    TStrokePen h(dc, RGB(120, 80, 30), CLR_NONE);
    // Two parallel strokes one pixel apart make the handle look thicker than the rim.
    for (int d = 0; d < 2; ++d) StrokeLine(dc, x + 7 + d, y + 8, x + 11 + d, y + 12);
}

namespace {

// A bent arrow back (undo, pointing left) or forward (redo).
void Arrow(HDC dc, bool left, int y, COLORREF c) {
    // Pen and brush share one colour, so the head and the two bars merge into a single silhouette.
    TStrokePen p(dc, c, c);
    if (left) {
        // For y = 6 the tip is at (1, 6) and the base runs from (6, 1) to (6, 11); the bars then
        // form the shaft and the tail bent downwards.
        POINT pts[] = {{1, y}, {6, y - 5}, {6, y + 5}};
        ::Polygon(dc, pts, 3);
        ::Rectangle(dc, 6, y - 2, 12, y + 3);
        ::Rectangle(dc, 10, y - 2, 13, y + 8);
    } else {
        POINT pts[] = {{14, y}, {9, y - 5}, {9, y + 5}};
        ::Polygon(dc, pts, 3);
        ::Rectangle(dc, 3, y - 2, 10, y + 3);
        ::Rectangle(dc, 2, y - 2, 5, y + 8);
    }
}

} // namespace

void DrawEditorActionPicture(HDC dc, int action) {
    const COLORREF blue = RGB(40, 90, 190), red = RGB(200, 40, 40);
    switch (action) {
        case eaUndo:
            Arrow(dc, true, 6, blue);
            break;
        case eaRedo:
            Arrow(dc, false, 6, blue);
            break;
        case eaCopy:
            StrokePage(dc, 1, 1, 10, 11);
            // The front page's white fill hides the part of the back page it overlaps.
            StrokePage(dc, 6, 5, 15, 15);
            StrokeTextLines(dc, 8, 9, 13, 3);
            break;
        case eaCut: {
            TStrokePen p(dc, RGB(60, 60, 60), CLR_NONE);
            StrokeLine(dc, 4, 1, 10, 10);
            StrokeLine(dc, 11, 1, 5, 10);
            // Selected over the grey pen, for the two rings; it ends first and gives the grey one
            // back before that restores the original.
            TStrokePen h(dc, red, CLR_NONE);
            ::Ellipse(dc, 1, 9, 7, 15);
            ::Ellipse(dc, 9, 9, 15, 15);
            break;
        }
        case eaPaste: {
            TStrokePen p(dc, RGB(120, 80, 30), RGB(200, 150, 80));
            ::Rectangle(dc, 1, 2, 12, 15);
            TStrokePen c(dc, RGB(80, 80, 80), RGB(190, 190, 190));
            ::Rectangle(dc, 4, 1, 9, 4);
            // Drawn last, so the page covers the lower right of the board.
            StrokePage(dc, 7, 6, 15, 15);
            break;
        }
        case eaDelete: {
            TStrokePen p(dc, red, CLR_NONE);
            // Each diagonal is drawn twice, one pixel apart, for a bolder cross.
            for (int d = 0; d < 2; ++d) {
                StrokeLine(dc, 3 + d, 3, 13 + d, 13);
                StrokeLine(dc, 12 + d, 3, 2 + d, 13);
            }
            break;
        }
        case eaSelectAll: { // a page whose lines are all selected
            StrokePage(dc, 2, 1, 14, 15);
            // The filled block must precede the white lines, which would not show on the white
            // page.
            TStrokePen s(dc, RGB(60, 110, 210), RGB(60, 110, 210));
            ::Rectangle(dc, 4, 4, 12, 13);
            StrokeTextLines(dc, 5, 5, 11, 4, RGB(255, 255, 255));
            break;
        }
        case eaUnindent:
        case eaIndent: {
            StrokeTextLines(dc, 7, 2, 15, 1);
            StrokeTextLines(dc, 7, 6, 15, 1);
            StrokeTextLines(dc, 7, 10, 15, 1);
            StrokeTextLines(dc, 1, 14, 15, 1);
            TStrokePen p(dc, blue, blue);
            // Both triangles fit the space left of the three short lines, which start at x = 7; r
            // has its tip at (5, 7) for indent, l at (1, 7) for unindent.
            POINT r[] = {{1, 4}, {5, 7}, {1, 10}};
            POINT l[] = {{5, 4}, {1, 7}, {5, 10}};
            ::Polygon(dc, action == eaIndent ? r : l, 3);
            break;
        }
        case eaWordWrap: {
            StrokeTextLines(dc, 1, 3, 14, 1);
            StrokeTextLines(dc, 1, 12, 8, 1);
            TStrokePen p(dc, blue, CLR_NONE);
            StrokeLine(dc, 1, 7, 12, 7);
            ::Arc(dc, 9, 7, 15, 13, 12, 7, 12, 13);
            StrokeLine(dc, 12, 12, 9, 12);
            StrokeLine(dc, 10, 10, 8, 12);
            StrokeLine(dc, 8, 12, 11, 14);
            break;
        }
        case eaControlChars: {
            // A negative height asks for the character height, without the font's internal
            // leading.
            HFONT f = ::CreateFontW(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                                    L"Arial");
            HGDIOBJ old = ::SelectObject(dc, f);
            ::SetBkMode(dc, TRANSPARENT);
            ::SetTextColor(dc, blue);
            ::TextOutW(dc, 3, 0, L"\u00B6", 1);
            ::DeleteObject(::SelectObject(dc, old));
            break;
        }
        case eaFind:
            StrokeLens(dc, 1, 1);
            break;
        case eaReplace:
            // Starts one pixel further up and left than in Find, leaving the lower right to the
            // two red lines.
            StrokeLens(dc, 0, 0);
            {
                TStrokePen p(dc, red, CLR_NONE);
                StrokeLine(dc, 9, 12, 15, 12);
                StrokeLine(dc, 9, 14, 15, 14);
            }
            break;
        default:
            break;
    }
}

// eaCount closes the enumeration and so equals the number of pictures; a new action goes before it
// and needs a case above, or its picture stays blank.
void FillEditorImages(HIMAGELIST list) { AddDrawnImages(list, eaCount, DrawEditorActionPicture); }

} // namespace qv
