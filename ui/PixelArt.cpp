#include "ui/PixelArt.h"

#include <algorithm>
#include <cstdlib>

namespace qv::pix {

void Rect(TPixmap& p, int x, int y, int w, int h, TColor line, TColor fill) {
    p.Fill(x, y, w, h, fill);
    HLine(p, x, y, w, line);
    HLine(p, x, y + h - 1, w, line);
    VLine(p, x, y, h, line);
    VLine(p, x + w - 1, y, h, line);
}

void HLine(TPixmap& p, int x, int y, int w, TColor c) { p.Fill(x, y, w, 1, c); }

void VLine(TPixmap& p, int x, int y, int h, TColor c) { p.Fill(x, y, 1, h, c); }

void Line(TPixmap& p, int x0, int y0, int x1, int y1, TColor c) {
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) p.SetPixel(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0), c);
}

void Page(TPixmap& p, int x, int y, int w, int h, TColor paper) {
    Rect(p, x, y, w, h, RGBColor(0x50, 0x50, 0x50), paper);
    for (int j = y + 3; j < y + h - 2; j += 2) HLine(p, x + 2, j, w - 4, kTextLine);
}

void Pencil(TPixmap& p, int x, int y, int length) {
    const TColor wood = RGBColor(0xE0, 0xA0, 0x20);
    for (int i = 0; i < length; ++i) {
        p.Fill(x + 2 + i, y - 1 - i, 3, 1, wood);
        p.SetPixel(x + 2 + i, y - 2 - i, kInk);
        p.SetPixel(x + 4 + i, y - i, kInk);
    }
    p.Fill(x, y, 2, 2, kInk);
}

void Plus(TPixmap& p, int x, int y, int size, int thick) {
    p.Fill(x + (size - thick) / 2, y, thick, size, kAddGreen);
    p.Fill(x, y + (size - thick) / 2, size, thick, kAddGreen);
}

void Cross(TPixmap& p, int x, int y, int rows) {
    for (int i = 0; i < rows; ++i) {
        p.Fill(x + i, y + i, 2, 1, kRemoveRed);
        p.Fill(x + rows - 1 - i, y + i, 2, 1, kRemoveRed);
    }
}

void Arrow(TPixmap& p, int x, int y, int length, int half, TArrowDir dir, TColor c) {
    // Drawn along the axis: `along` counts from the tail, `across` from the axis.
    auto dot = [&](int along, int across) {
        switch (dir) {
            case adLeft:
                p.SetPixel(x - along, y + across, c);
                break;
            case adRight:
                p.SetPixel(x + along, y + across, c);
                break;
            case adUp:
                p.SetPixel(x + across, y - along, c);
                break;
            case adDown:
                p.SetPixel(x + across, y + along, c);
                break;
        }
    };
    const int shaft = half < 3 ? 0 : 1, head = length - 1 - half;
    for (int a = 0; a < head; ++a)
        for (int s = -shaft; s <= shaft; ++s) dot(a, s);
    for (int k = 0; k <= half; ++k)
        for (int s = -(half - k); s <= half - k; ++s) dot(head + k, s);
}

void Drum(TPixmap& p, int x, int y, int w, int h, TColor body, TColor edge, TColor lid) {
    // Pixel art rather than a true ellipse, which at these sizes is flat but for its corners.
    // The corner columns are cut off at the top and the bottom (two rows in a wide drum, where
    // the columns between them and the middle half are cut by one); the lid's front rim bends
    // down by a row in the middle half.
    const int depth = std::clamp(h * 4 / 9, 3, 5);
    const bool wide = w >= 10;
    for (int i = 0; i < w; ++i) {
        const bool corner = i == 0 || i == w - 1, middle = 2 * std::abs(2 * i + 1 - w) <= w;
        const int off = corner ? (wide ? 2 : 1) : wide && !middle ? 1 : 0;
        const int top = off, rim = depth - (middle ? 0 : wide ? off : 1), foot = h - 1 - off;
        if (corner || rim <= top) {
            VLine(p, x + i, y + top, foot - top + 1, edge);
            continue;
        }
        p.SetPixel(x + i, y + top, edge);
        VLine(p, x + i, y + top + 1, rim - top - 1, lid);
        p.SetPixel(x + i, y + rim, edge);
        VLine(p, x + i, y + rim + 1, foot - rim - 1, body);
        p.SetPixel(x + i, y + foot, edge);
    }
}

TPixmap Greyed(const TPixmap& src, TColor ground) {
    TPixmap p = src;
    for (TColor& c : p.px) {
        if (c == ground) continue;
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        const int l = 150 + (r * 30 + g * 59 + b * 11) / 100 / 3;
        c = RGBColor(l, l, l);
    }
    return p;
}

} // namespace qv::pix
