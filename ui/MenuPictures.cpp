#include "ui/MenuPictures.h"

#include "ui/PixelArt.h"

namespace qv {

namespace {

using namespace pix;

const TColor kHeader = RGBColor(0x40, 0x70, 0xC0), kStar = RGBColor(0xF0, 0xB8, 0x10),
             kStarEdge = RGBColor(0xB0, 0x70, 0x00), kField = RGBColor(0x30, 0x60, 0xB0);

// A table column: its header band over its cells.
void Column(TPixmap& p, int x, int y, int w, int h) {
    Rect(p, x, y, w, h, kInk, kPaper);
    p.Fill(x + 1, y + 1, w - 2, 3, kHeader);
    for (int j = y + 6; j < y + h - 1; j += 3) HLine(p, x + 1, j, w - 2, kTextLine);
}

// A five-pointed spark: a plus with its diagonal corners, around (cx, cy).
void Star(TPixmap& p, int cx, int cy) {
    for (int d = -3; d <= 3; ++d) {
        p.SetPixel(cx + d, cy, kStar);
        p.SetPixel(cx, cy + d, kStar);
    }
    for (int d = -1; d <= 1; ++d) {
        p.SetPixel(cx + d, cy + d, kStar);
        p.SetPixel(cx + d, cy - d, kStar);
    }
    for (const auto& [dx, dy] : {std::pair{-4, 0}, {4, 0}, {0, -4}, {0, 4}}) p.SetPixel(cx + dx, cy + dy, kStarEdge);
}

// The letters "ab" of a 3 x 5 font from (x, y).
void Ab(TPixmap& p, int x, int y) {
    // a
    HLine(p, x, y + 1, 3, kInk);
    VLine(p, x + 2, y + 1, 4, kInk);
    HLine(p, x, y + 3, 3, kInk);
    HLine(p, x, y + 4, 3, kInk);
    p.SetPixel(x, y + 3, kInk);
    // b
    VLine(p, x + 4, y - 1, 6, kInk);
    HLine(p, x + 4, y + 1, 3, kInk);
    VLine(p, x + 6, y + 1, 4, kInk);
    HLine(p, x + 4, y + 4, 3, kInk);
}

TPixmap Draw(int index) {
    TPixmap p(kCmdsPictureWidth, kCmdsPictureHeight, clWhite);
    switch (index) {
        case copInsert:
            Column(p, 0, 0, 7, 13);
            Plus(p, 8, 3, 8, 2);
            break;
        case copDelete:
            Cross(p, 2, 1, 12);
            break;
        case copEdit:
            Page(p, 1, 0, 10, 14, kPaper);
            Pencil(p, 4, 12, 9);
            break;
        case copProperties:
            Rect(p, 1, 0, 14, 14, kInk, kPaper);
            p.Fill(2, 1, 12, 2, kHeader);
            for (int y : {5, 8, 11}) {
                HLine(p, 3, y, 3, kInk);
                Rect(p, 7, y - 1, 6, 3, kField, kPaper);
            }
            break;
        case copNew:
            Page(p, 1, 2, 10, 12, kPaper);
            Star(p, 11, 4);
            break;
        case copRename:
            Rect(p, 0, 3, 16, 9, kField, kPaper);
            Ab(p, 2, 5);
            // the text cursor, an I-beam after the letters
            VLine(p, 11, 2, 11, kInk);
            HLine(p, 10, 1, 3, kInk);
            HLine(p, 10, 13, 3, kInk);
            break;
        default:
            return TPixmap();
    }
    return p;
}

} // namespace

const TPixmap* CmdsOwnPicture(int i) { return pix::DrawnOnce<Draw, kCmdsOwnCount>(i); }

} // namespace qv
