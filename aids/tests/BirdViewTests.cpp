// The bird's view picture: pages reduced and stored in stripes, stripes moved when lines come
// or go, where a capture goes, which lines a rebuild visits, and the top line for the mouse;
// a 10,000-line script rendered page by page through the whole pipeline keeps its shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "aids/BirdView.h"

namespace qv {

namespace {
constexpr TColor kWhite = 0xFFFFFF, kInk = 0x000000;
}

TEST(BirdView, ShrinkAveragesEachBlockIncludingTheShortEdgeBlocks) {
    TPixmap b(5, 3, kWhite);
    b.SetPixel(0, 0, 0x000000);
    b.SetPixel(1, 1, 0x080808); // block (0,0) of 2x2: 0, 255, 255, 8 -> 129
    b.SetPixel(4, 2, 0x0000FF); // the 1x1 corner block keeps its colour
    int w = 0, h = 0;
    ShrinkPixels(b, 5, 3, 2, w, h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(b.Pixel(0, 0), TColor(0x818181));
    EXPECT_EQ(b.Pixel(1, 0), kWhite);
    EXPECT_EQ(b.Pixel(2, 1), TColor(0x0000FF));
}

// Every scale the pane offers and beyond (past 10 the sums no longer share a word), on sizes
// that leave short blocks at the right and bottom, against the plain average of each block.
TEST(BirdView, ShrinkMatchesTheBlockAverageAtEveryScale) {
    std::uint32_t seed = 12345;
    for (int scale = 1; scale <= 12; ++scale) {
        SCOPED_TRACE(scale);
        const int w = 37 + scale, h = 29 + 2 * scale;
        TPixmap b(w + 5, h + 3, kWhite); // wider and higher than the area: the rest stays out
        for (TColor& c : b.px) c = TColor((seed = seed * 1103515245u + 12345u) >> 8) & 0xFFFFFFu;
        const TPixmap orig = b;
        int ow = 0, oh = 0;
        ShrinkPixels(b, w, h, scale, ow, oh);
        ASSERT_EQ(ow, (w + scale - 1) / scale);
        ASSERT_EQ(oh, (h + scale - 1) / scale);
        for (int oy = 0; oy < oh; ++oy)
            for (int ox = 0; ox < ow; ++ox) {
                std::uint32_t sum[3] = {}, n = 0;
                for (int y = oy * scale; y < std::min(h, (oy + 1) * scale); ++y)
                    for (int x = ox * scale; x < std::min(w, (ox + 1) * scale); ++x, ++n)
                        for (int k = 0; k < 3; ++k) sum[k] += (orig.Pixel(x, y) >> (8 * k)) & 0xFF;
                const TColor want = TColor(sum[0] / n | (sum[1] / n) << 8 | (sum[2] / n) << 16);
                ASSERT_EQ(b.Pixel(ox, oy), want) << "block " << ox << "," << oy;
            }
    }
}

TEST(BirdView, StripesAreMadeOnUseAndScrollInsideThemselves) {
    TBirdPicture p(10, kWhite);
    p.Resize(4, 25); // stripes of 10, 10 and 5 rows
    EXPECT_EQ(p.StripeCount(), 3);
    EXPECT_FALSE(p.StripeMade(1));
    TPixmap page(4, 6, kInk);
    p.Save(page, 0, 7, 4, 6); // rows 7-12 touch stripes 0 and 1
    EXPECT_TRUE(p.StripeMade(0));
    EXPECT_TRUE(p.StripeMade(1));
    EXPECT_FALSE(p.StripeMade(2));
    EXPECT_EQ(p.Pixel(0, 6), kWhite);
    EXPECT_EQ(p.Pixel(3, 12), kInk);
    EXPECT_EQ(p.Pixel(0, 13), kWhite);
    // Two lines inserted at row 8: rows from 8 on move down by 2 inside each stripe.
    p.Scroll(8, 2);
    EXPECT_EQ(p.Pixel(0, 7), kInk);   // above the position: kept
    EXPECT_EQ(p.Pixel(0, 8), kWhite); // uncovered
    EXPECT_EQ(p.Pixel(0, 9), kWhite);
    EXPECT_EQ(p.Pixel(0, 10), kWhite); // stripe 1's own rows 0-1 uncovered, nothing crosses the border
    EXPECT_EQ(p.Pixel(0, 12), kInk);
    EXPECT_EQ(p.Pixel(0, 14), kInk);
    EXPECT_EQ(p.Pixel(0, 15), kWhite);
    // Growing keeps the content; the former last stripe becomes full height.
    p.Resize(4, 40);
    EXPECT_EQ(p.StripeCount(), 5);
    EXPECT_EQ(p.Pixel(0, 14), kInk);
    // Three lines deleted at row 11: stripe 1's rows from 11 on move up by 3, the rows freed at
    // its end get the brush; a colour keeps every channel.
    p.Save(TPixmap(4, 1, 0x123456), 0, 19, 4, 1);
    p.Scroll(11, -3);
    EXPECT_EQ(p.Pixel(0, 10), kWhite);           // above the position: kept
    EXPECT_EQ(p.Pixel(0, 11), kInk);             // was row 14
    EXPECT_EQ(p.Pixel(2, 16), TColor(0x123456)); // was row 19
    EXPECT_EQ(p.Pixel(0, 17), kWhite);
    EXPECT_EQ(p.Pixel(0, 19), kWhite);
}

// A rebuild clears the picture and draws it again into the memory the cleared stripes had:
// nothing of the former picture may show through where the new one has not drawn.
TEST(BirdView, AClearedPictureShowsNoneOfItsFormerPixels) {
    TBirdPicture p(10, kWhite);
    p.Resize(6, 30);
    p.Save(TPixmap(6, 30, kInk), 0, 0, 6, 30);
    p.Clear();
    EXPECT_EQ(p.StripeCount(), 0);
    EXPECT_EQ(p.Pixel(0, 0), kWhite);
    p.Resize(4, 25); // narrower stripes fit in the kept memory
    p.Save(TPixmap(4, 2, 0x102030), 0, 11, 4, 2);
    EXPECT_FALSE(p.StripeMade(0));
    ASSERT_TRUE(p.StripeMade(1));
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(p.Pixel(x, y), y == 11 || y == 12 ? TColor(0x102030) : kWhite) << x << "," << y;
}

// A new width moves every stripe in the shared memory: each keeps its rows, cut or widened with
// the brush, and a stripe made afterwards starts blank.
TEST(BirdView, ANewWidthKeepsEachStripesRows) {
    TBirdPicture p(10, kWhite);
    p.Resize(4, 25);
    p.Save(TPixmap(4, 1, kInk), 0, 3, 4, 1);
    p.Save(TPixmap(4, 1, 0x102030), 0, 21, 4, 1);
    for (int w : {7, 2}) {
        p.Resize(w, 25);
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(p.Pixel(x, 3), x < 4 ? kInk : kWhite) << w << " " << x;
            EXPECT_EQ(p.Pixel(x, 21), x < 4 ? TColor(0x102030) : kWhite) << w << " " << x;
            EXPECT_EQ(p.Pixel(x, 20), kWhite);
        }
        EXPECT_FALSE(p.StripeMade(1));
    }
    p.Save(TPixmap(2, 1, kInk), 0, 15, 2, 1);
    EXPECT_EQ(p.Pixel(1, 15), kInk);
    EXPECT_EQ(p.Pixel(1, 14), kWhite);
    EXPECT_EQ(p.Pixel(1, 3), kInk);
}

TEST(BirdView, CaptureLeavesOutGutterAndSyntaxBarAndHalvingTheScaleDoublesThePicture) {
    const TRect client{0, 0, 640, 480};
    // Scrolled 160 pixels down; the last line starts 3000 pixels below the first one's top.
    const TBirdCapture c4 = BirdCaptureAt(client, 40, 16, {44, -160}, {44, 2840}, 4);
    ASSERT_FALSE(c4.empty);
    EXPECT_EQ(c4.area, (TRect{40, 0, 624, 480}));
    EXPECT_EQ(c4.textH, 3480);
    EXPECT_EQ(c4.frame, (TBirdFrame{-1, 40, 146, 120}));
    const TBirdCapture c2 = BirdCaptureAt(client, 40, 16, {44, -160}, {44, 2840}, 2);
    EXPECT_EQ(c2.picH, 2 * c4.picH);
    EXPECT_EQ(c2.picW, 2 * c4.picW);
    // The buffer bounds the area; a text with no height is not captured.
    EXPECT_EQ(BirdCaptureAt({0, 0, 2000, 3000}, 0, 0, {0, 0}, {0, 0}, 4).area, (TRect{0, 0, 800, 1600}));
    EXPECT_TRUE(BirdCaptureAt(client, 0, 0, {0, 500}, {0, 0}, 4).empty);
}

TEST(BirdView, RebuildVisitsThePagesAroundTheViewUnlessForced) {
    struct Case {
        const char* what;
        bool force;
        int lines, perPage, top;
        TBirdRange want;
    };
    const Case cases[] = {
        {"fits in the window", false, 30, 40, 0, {true, 0, 0}},
        {"1000 lines: all", false, 1000, 40, 500, {false, 0, 1000}},
        {"1200 lines: around the view", false, 1200, 40, 600, {false, 440, 760}},
        {"near the start", false, 1200, 40, 50, {false, 0, 320}},
        {"near the end", false, 1200, 40, 1150, {false, 990, 1200}},
        {"F5: everything", true, 1200, 40, 600, {false, 0, 1200}},
    };
    for (const Case& c : cases) {
        const TBirdRange r = BirdRebuildRange(c.force, c.lines, c.perPage, c.top, 4);
        EXPECT_EQ(r.single, c.want.single) << c.what;
        EXPECT_EQ(r.first, c.want.first) << c.what;
        EXPECT_EQ(r.last, c.want.last) << c.what;
    }
    EXPECT_EQ(BirdAskText(5000),
              L"Current file has 5000 lines. Preparing Bird's View display for this file may take "
              L"a while.\n\nAre you sure you want to continue?");
}

TEST(BirdView, MouseLinesCentreThePressAndKeepTheGrabbedPoint) {
    // 1000 lines, 40 a page, a picture 4000 pixels high (about 3.85 pixels a line).
    EXPECT_EQ(BirdPressLine(2000, 1000, 41, 4000, false, false), 501); // 520.5 rounded, less half a page
    EXPECT_EQ(BirdPressLine(0, 1000, 41, 4000, false, false), 0);
    EXPECT_EQ(BirdPressLine(4000, 1000, 41, 4000, true, false), 999);
    EXPECT_EQ(BirdPressLine(2000, 1000, 41, 4000, true, true), 542); // this editor kind pages below
    // Grabbed at the frame's middle, dragging to y keeps the middle under the mouse.
    EXPECT_EQ(BirdDragLine(2000, 1000, 41, 4000, 0.5, true, false), 500);
    EXPECT_EQ(BirdDragLine(2000, 1000, 41, 4000, 0.0, true, false), 521);
    EXPECT_EQ(BirdPressLine(100, 0, 41, 4000, false, false), 0); // an empty editor
    TBirdFrame f{0, 500, 100, 120};
    EXPECT_EQ(BirdAutoScroll(600, 400, f), 490); // frame above the view
    EXPECT_EQ(BirdAutoScroll(0, 400, f), 240);   // below it
    EXPECT_EQ(BirdAutoScroll(400, 400, f), 400); // inside: kept
    EXPECT_EQ(BirdCentreOffset(400, f, 10000), 360);
    EXPECT_EQ(BirdCentreOffset(400, f, 100), 100);
}

namespace {

// An editor of 8 x 16 pixel cells drawing each line's text as ink: line i holds (i * 7) % 60 characters.
int LineLen(int line) { return (line * 7) % 60; }

void RenderPage(TPixmap& buf, int top, int lines, int rows, int cols) {
    for (int r = 0; r < rows; ++r)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < cols * 8; ++x) {
                const int line = top + r;
                const bool ink = line < lines && x < LineLen(line) * 8 && y >= 4 && y < 12;
                buf.px[size_t(r * 16 + y) * size_t(buf.width) + size_t(x)] = ink ? kInk : kWhite;
            }
}

} // namespace

TEST(BirdView, TenThousandLinesKeepTheirShapeInThePicture) {
    const int lines = 10000, rows = 40, cols = 80, scale = 4;
    const TRect client{0, 0, cols * 8, rows * 16};
    TBirdPicture pic(1200, kWhite);
    const TBirdRange range = BirdRebuildRange(true, lines, rows, 0, scale);
    TPixmap buf(kBirdBufW, kBirdBufH, kWhite);
    for (int top = range.first;; top = std::min(top + rows, range.last - rows)) {
        const TBirdCapture c = BirdCaptureAt(client, 0, 0, {0, -top * 16}, {0, (lines - 1 - top) * 16}, scale);
        ASSERT_FALSE(c.empty);
        if (pic.Width() != c.picW || pic.Height() != c.picH) pic.Resize(c.picW, c.picH);
        RenderPage(buf, top, lines, rows, cols);
        int w = 0, h = 0;
        ShrinkPixels(buf, c.area.right - c.area.left, c.area.bottom - c.area.top, scale, w, h);
        pic.Save(buf, c.frame.x, c.frame.y, w, h);
        if (top + rows >= range.last) break;
    }
    // The text's height and one page more, so that the last line can be scrolled to the top.
    ASSERT_EQ(pic.Height(), ((lines - 1) * 16 + rows * 16) / scale);
    // Each line is 4 picture rows; its text covers LineLen * 2 columns at the line's middle rows.
    for (int line = 0; line < lines; line += 97) {
        const int y = line * 4 + 2, len = LineLen(line) * 2;
        if (len > 0) EXPECT_LT(pic.Pixel(len / 2, y) & 0xFF, 0x80) << "ink of line " << line;
        EXPECT_EQ(pic.Pixel(len + 1, y), kWhite) << "after line " << line;
        EXPECT_EQ(pic.Pixel(len / 2, line * 4), kWhite) << "gap above line " << line;
    }
}

} // namespace qv
