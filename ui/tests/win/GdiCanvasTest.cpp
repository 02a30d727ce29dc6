// The GDI canvas on a memory bitmap: transparent pictures leave exactly their transparent
// pixels alone and copy the others unchanged, follow a changed picture or another transparent
// colour, and lines of several colours keep their own colour each.
#include <gtest/gtest.h>
#include <windows.h>

#include "ui/tests/win/MemoryDib.h"
#include "ui/win/GdiCanvas.h"

namespace qv {

TEST(GdiCanvas, TransparentPicturesKeepTheBackgroundUnderTheirTransparentPixelsOnly) {
    TMemoryDib d;
    TGdiCanvas cv;
    cv.SetDC(d.dc);
    const TColor back = RGBColor(0x12, 0x34, 0x56), ink = RGBColor(0xC8, 0x10, 0x7F), half = RGBColor(0x80, 0x80, 0x80);
    cv.brushColor = back;
    cv.FillRect({0, 0, 16, 16});
    TPixmap pm(4, 4, clWhite);
    pm.SetPixel(1, 1, ink);
    pm.SetPixel(2, 2, half);
    pm.SetPixel(3, 0, clBlack);
    cv.DrawTransparent(5, 5, pm, clWhite);
    EXPECT_EQ(d.At(6, 6), ink);
    EXPECT_EQ(d.At(7, 7), half);
    EXPECT_EQ(d.At(8, 5), clBlack);
    EXPECT_EQ(d.At(5, 5), back) << "a transparent pixel leaves what was there";
    EXPECT_EQ(d.At(8, 8), back);
    EXPECT_EQ(d.At(4, 5), back) << "nothing beside the picture";

    // A changed picture and another transparent colour are drawn as they are now.
    pm.SetPixel(1, 1, clWhite);
    ++pm.version;
    cv.brushColor = back;
    cv.FillRect({0, 0, 16, 16});
    cv.DrawTransparent(5, 5, pm, clBlack);
    EXPECT_EQ(d.At(6, 6), clWhite) << "white is no longer the transparent colour";
    EXPECT_EQ(d.At(8, 5), back) << "black is";
    EXPECT_EQ(d.At(7, 7), half);
}

TEST(GdiCanvas, LinesOfSeveralColoursEachKeepTheirColour) {
    TMemoryDib d;
    TGdiCanvas cv;
    cv.SetDC(d.dc);
    cv.brushColor = clWhite;
    cv.FillRect({0, 0, 16, 16});
    const TColor a = RGBColor(0xFF, 0, 0), b = RGBColor(0, 0x80, 0);
    for (int round = 0; round < 2; ++round) {
        cv.penColor = a;
        cv.Line(0, 2, 16, 2);
        cv.penColor = b;
        cv.Line(0, 4 + round, 16, 4 + round);
    }
    EXPECT_EQ(d.At(8, 2), a);
    EXPECT_EQ(d.At(8, 4), b);
    EXPECT_EQ(d.At(8, 5), b);
    EXPECT_EQ(d.At(8, 3), clWhite);
}

} // namespace qv
