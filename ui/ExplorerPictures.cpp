#include "ui/ExplorerPictures.h"

#include <cmath>

namespace qv {

namespace {

void Line(TPixmap& p, int x0, int y0, int x1, int y1, TColor c) {
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) p.SetPixel(x0 + (n ? (x1 - x0) * i / n : 0), y0 + (n ? (y1 - y0) * i / n : 0), c);
}

void Frame(TPixmap& p, int l, int t, int r, int b, TColor line, TColor fill) {
    p.Fill(l, t, r - l, b - t, fill);
    Line(p, l, t, r - 1, t, line);
    Line(p, l, b - 1, r - 1, b - 1, line);
    Line(p, l, t, l, b - 1, line);
    Line(p, r - 1, t, r - 1, b - 1, line);
}

// A database drum over a branch holding two objects: the object tree.
TPixmap ExplorerIcon(TColor ink, TColor body) {
    TPixmap p(16, 16, clWhite);
    p.Fill(2, 2, 8, 5, body);
    Line(p, 3, 1, 8, 1, ink);
    Line(p, 1, 2, 1, 6, ink);
    Line(p, 10, 2, 10, 6, ink);
    Line(p, 2, 7, 9, 7, ink);
    Line(p, 2, 3, 9, 3, ink);
    Line(p, 4, 8, 4, 13, ink);
    Line(p, 5, 10, 7, 10, ink);
    Line(p, 5, 13, 7, 13, ink);
    Frame(p, 8, 8, 15, 12, ink, body);
    Frame(p, 8, 12, 15, 15, ink, body);
    return p;
}

// Two arrows chasing round a circle (refresh), with a bolt in the middle when switched on.
TPixmap RefreshSwitch(TColor ink, TColor bolt, bool on) {
    TPixmap p(16, 16, clWhite);
    const double cx = 7.5, cy = 7.5;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const double d = std::hypot(x + 0.5 - cx - 0.5, y + 0.5 - cy - 0.5);
            const double a = std::atan2(y - cy, x - cx);
            // two arcs, each leaving a gap before the other's head
            const bool arc = d >= 5.0 && d <= 6.6 && !(a > -0.5 && a < 0.3) && !(a > 2.64 || a < -2.84);
            if (arc) p.SetPixel(x, y, ink);
        }
    // the arrow heads at the gaps
    for (int i = 0; i < 3; ++i) {
        Line(p, 12 - i, 4 + i, 15 - i, 4 + i, ink);
        Line(p, 0 + i, 11 - i, 3 + i, 11 - i, ink);
    }
    if (on) {
        Line(p, 8, 4, 6, 8, bolt);
        Line(p, 6, 8, 9, 8, bolt);
        Line(p, 9, 8, 7, 12, bolt);
        Line(p, 7, 4, 5, 8, bolt);
    } else {
        Line(p, 5, 5, 10, 10, bolt);
        Line(p, 10, 5, 5, 10, bolt);
    }
    return p;
}

// A small filled triangle pointing left (dir < 0) or right, 8 x 8.
TPixmap ScrollArrow(int dir, TColor c) {
    TPixmap p(8, 8, clWhite);
    for (int i = 0; i < 4; ++i) {
        const int x = dir < 0 ? 2 + i : 5 - i;
        Line(p, x, 4 - i, x, 3 + i, c);
    }
    return p;
}

// The corner buttons' looks: cream ground is the user's, so the ground here is white; the hot
// look is framed in blue, the disabled one drawn grey.
constexpr TColor kInk = RGBColor(0x20, 0x50, 0xA0), kHotInk = RGBColor(0x10, 0x30, 0x80),
                 kOffInk = RGBColor(0xB8, 0xB8, 0xB8), kHotFill = RGBColor(0xCC, 0xE4, 0xF7),
                 kHotFrame = RGBColor(0x33, 0x99, 0xFF);

TPixmap CornerBase(int look) {
    TPixmap p(16, 14, clWhite);
    if (look == 1) {
        Frame(p, 0, 0, 16, 14, kHotFrame, kHotFill);
        // the two left corners stay white: the ground colour is read there
        p.SetPixel(0, 0, clWhite);
        p.SetPixel(0, 13, clWhite);
    }
    return p;
}

TColor InkOf(int look) { return look == 1 ? kHotInk : look == 2 ? kOffInk : kInk; }

TPixmap HistoryButton(int dir, int look) {
    TPixmap p = CornerBase(look);
    const TColor c = InkOf(look);
    for (int i = 0; i <= 5; ++i) {
        const int x = dir < 0 ? 5 + i : 10 - i;
        Line(p, x, 7 - i, x, 7 + i, c);
    }
    return p;
}

TPixmap CopyButton(bool toEditor, int look) {
    TPixmap p = CornerBase(look);
    const TColor c = InkOf(look);
    if (!toEditor) {
        Frame(p, 2, 1, 10, 10, c, look == 1 ? kHotFill : clWhite);
        Frame(p, 6, 4, 14, 13, c, look == 1 ? kHotFill : clWhite);
        for (int y = 6; y <= 10; y += 2) Line(p, 8, y, 11, y, c);
    } else {
        Frame(p, 7, 1, 15, 13, c, look == 1 ? kHotFill : clWhite);
        for (int y = 4; y <= 10; y += 3) Line(p, 9, y, 12, y, c);
        Line(p, 1, 7, 5, 7, c);
        Line(p, 3, 5, 5, 7, c);
        Line(p, 5, 7, 3, 9, c);
    }
    return p;
}

TPixmap CompareButton(bool withFile, int look) {
    TPixmap p = CornerBase(look);
    const TColor c = InkOf(look);
    Frame(p, 1, 1, 7, 13, c, look == 1 ? kHotFill : clWhite);
    Frame(p, 9, 1, 15, 13, c, look == 1 ? kHotFill : clWhite);
    for (int y = 4; y <= 10; y += 3) {
        Line(p, 3, y, 4, y, c);
        Line(p, 11, y, withFile && y == 7 ? 13 : 12, y, c);
    }
    if (withFile) p.Fill(12, 2, 2, 2, c); // the file's folded corner
    return p;
}

} // namespace

void AddExplorerPictures(std::map<std::wstring, TPixmap>& m) {
    m[L"BMPOBJEXPLORER0"] = ExplorerIcon(RGBColor(0x2B, 0x57, 0x9A), RGBColor(0xC8, 0xDA, 0xF2));
    m[L"BMPOBJEXPLORER1"] = ExplorerIcon(RGBColor(0x10, 0x30, 0x80), RGBColor(0x9A, 0xB8, 0xDE));
    const TColor on = RGBColor(0x1E, 0x8A, 0x3C), onHot = RGBColor(0x10, 0x60, 0x28), bolt = RGBColor(0xE0, 0x9A, 0x00);
    const TColor off = RGBColor(0x90, 0x90, 0x90), offHot = RGBColor(0x50, 0x50, 0x50),
                 cross = RGBColor(0xC0, 0x30, 0x30);
    m[L"BMPAUTOREFRESH0"] = RefreshSwitch(on, bolt, true);
    m[L"BMPAUTOREFRESH1"] = RefreshSwitch(onHot, bolt, true);
    m[L"BMPAUTOREFRESH2"] = RefreshSwitch(off, cross, false);
    m[L"BMPAUTOREFRESH3"] = RefreshSwitch(offHot, cross, false);
    m[L"BMPSCROLLLEFT0"] = ScrollArrow(-1, RGBColor(0x40, 0x40, 0x40));
    m[L"BMPSCROLLRIGHT0"] = ScrollArrow(1, RGBColor(0x40, 0x40, 0x40));
    for (int look = 0; look < 3; ++look) {
        const std::wstring n = std::to_wstring(look);
        m[L"BMPBFB" + n] = HistoryButton(-1, look);
        m[L"BMPBFF" + n] = HistoryButton(1, look);
        if (look == 2) break;
        m[L"BMPSYSCOPY" + n] = CopyButton(false, look);
        m[L"BMPSYSCOPYED" + n] = CopyButton(true, look);
        m[L"BMPDIFFE" + n] = CompareButton(false, look);
        m[L"BMPDIFFF" + n] = CompareButton(true, look);
    }
}

} // namespace qv
