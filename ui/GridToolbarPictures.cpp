#include "ui/GridToolbarPictures.h"

#include "ui/PixelArt.h"

namespace qv {

namespace {

using namespace pix;

const TColor kMove = RGBColor(0x20, 0x50, 0xB0);

TPixmap Glyph(int index) {
    TPixmap p(kGridToolbarGlyph, kGridToolbarGlyph, clWhite);
    switch (index) {
        case gtpAdd:
            Plus(p, 1, 1, 12, 2);
            break;
        case gtpDelete:
            Cross(p, 1, 1, 12);
            break;
        case gtpEdit:
            Pencil(p, 1, 11, 9);
            break;
        case gtpCopy:
            Page(p, 0, 0, 8, 10, kPaper);
            Page(p, 5, 3, 8, 10, kPaper);
            break;
        case gtpMoveUp:
            Arrow(p, 7, 12, 12, 5, adUp, kMove);
            break;
        case gtpMoveDown:
            Arrow(p, 7, 1, 12, 5, adDown, kMove);
            break;
        default:
            return TPixmap();
    }
    return p;
}

TPixmap Image(int index) {
    const TPixmap on = Glyph(index), off = Greyed(on);
    if (on.Empty()) return on;
    TPixmap p(2 * kGridToolbarGlyph, kGridToolbarGlyph, clWhite);
    for (int y = 0; y < kGridToolbarGlyph; ++y)
        for (int x = 0; x < kGridToolbarGlyph; ++x) {
            p.SetPixel(x, y, on.Pixel(x, y));
            p.SetPixel(kGridToolbarGlyph + x, y, off.Pixel(x, y));
        }
    return p;
}

} // namespace

const TPixmap* GridToolbarImage(int index) { return pix::DrawnOnce<Image, kGridToolbarImageCount>(index); }

} // namespace qv
