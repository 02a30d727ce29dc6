// The pictures the panes and menus show, drawn here pixel by pixel and found by their
// resource names, so no image file of anyone else's is needed. Every picture has a white
// background at its top-left and bottom-left pixels: the panes recolour it to their own
// colour or leave it out as the transparent colour.
#include <algorithm>
#include <cmath>
#include <map>

#include "ui/ExplorerPictures.h"
#include "ui/MenuIcons.h"
#include "ui/PanBmp.h"
#include "ui/SqlRefPictures.h"
#include "ui/TabIcons.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

constexpr TColor track = RGBColor(0xE6, 0xE6, 0xE6), thumb = RGBColor(0xBC, 0xBC, 0xBC),
                 thumbHot = RGBColor(0x8C, 0x8C, 0x8C), arrow = RGBColor(0x70, 0x70, 0x70),
                 arrowHot = RGBColor(0x20, 0x20, 0x20);

TPixmap Thumb(int w, int h, TColor c) {
    TPixmap p(w, h, clWhite);
    const bool horz = w > h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // one pixel of white around, and the corners rounded off
            const int a = horz ? x : y, b = horz ? y : x, len = horz ? w : h, thick = horz ? h : w;
            if (b < 2 || b > thick - 2 || a < 1 || a > len - 2) continue;
            if ((a == 1 || a == len - 2) && (b == 2 || b == thick - 2)) continue;
            p.SetPixel(x, y, c);
        }
    return p;
}

// A filled triangle pointing left, right, up or down (0..3) in the middle of a w x h picture.
TPixmap Arrow(int w, int h, int dir, TColor c) {
    TPixmap p(w, h, clWhite);
    const int cx = (w - 1) / 2, cy = (h - 1) / 2;
    for (int i = 0; i < 4; ++i)
        for (int j = -i; j <= i; ++j) {
            switch (dir) {
                case 0:
                    p.SetPixel(cx - 2 + i, cy + j, c);
                    break;
                case 1:
                    p.SetPixel(cx + 1 - i, cy + j, c);
                    break;
                case 2:
                    p.SetPixel(cx + j, cy - 2 + i, c);
                    break;
                default:
                    p.SetPixel(cx + j, cy + 1 - i, c);
                    break;
            }
        }
    return p;
}

TPixmap Track(int w, int h, bool horz) {
    TPixmap p(w, h, clWhite);
    if (horz)
        p.Fill(0, 3, w, h - 6, track);
    else
        p.Fill(3, 0, w - 6, h, track);
    return p;
}

TPixmap Grip(TColor c) {
    TPixmap p(10, 10, clWhite);
    for (int d = 0; d < 3; ++d)
        for (int k = 0; k <= d; ++k) {
            const int x = 8 - 3 * k - 1, y = 8 - 3 * (d - k) - 1;
            p.Fill(x, y, 2, 2, c);
        }
    return p;
}

TPixmap Cross(TColor c, bool hot) {
    TPixmap p(9, 9, clWhite);
    if (hot) {
        p.Fill(0, 1, 9, 7, RGBColor(0xE8, 0x4C, 0x3D));
        p.Fill(1, 0, 7, 9, RGBColor(0xE8, 0x4C, 0x3D));
    }
    for (int i = 2; i <= 6; ++i) {
        p.SetPixel(i, i, c);
        p.SetPixel(8 - i, i, c);
    }
    p.SetPixel(0, 0, clWhite);
    p.SetPixel(0, 8, clWhite);
    return p;
}

// A push pin, 13 x 13, lying with its needle to the left (unpinned) or standing with its
// needle down (pinned): a cap, a body, a collar and the needle.
TPixmap Pin(bool upright, TColor ink, TColor body) {
    TPixmap p(13, 13, clWhite);
    auto put = [&](int x, int y, int w, int h, TColor c) {
        // Drawn lying; standing swaps the axes with the cap at the top.
        if (upright)
            p.Fill(y, 12 - x - w + 1, h, w, c);
        else
            p.Fill(x, y, w, h, c);
    };
    put(1, 6, 5, 1, ink);  // the needle
    put(6, 2, 1, 9, ink);  // the collar
    put(7, 4, 4, 5, ink);  // the body's outline
    put(8, 5, 2, 3, body); // ... and its inside
    put(11, 3, 1, 7, ink); // the cap
    p.SetPixel(0, 0, clWhite);
    p.SetPixel(0, 12, clWhite);
    return p;
}

// The bird's view tab: a page of text lines of several lengths with the frame of the visible
// part across it (state 0 grey, 1 in colour).
TPixmap BirdTab(TColor line, TColor frame) {
    TPixmap p(16, 16, clWhite);
    p.Fill(3, 0, 10, 16, RGBColor(0xA0, 0xA0, 0xA0));
    p.Fill(4, 1, 8, 14, clWhite);
    const int lens[] = {6, 4, 7, 3, 5, 6, 2};
    for (int i = 0; i < 7; ++i) p.Fill(5, 2 + 2 * i, lens[i], 1, line);
    p.Fill(1, 5, 14, 1, frame);
    p.Fill(1, 10, 14, 1, frame);
    p.Fill(1, 5, 1, 6, frame);
    p.Fill(14, 5, 1, 6, frame);
    return p;
}

void AddHintLinkPictures(std::map<std::wstring, TPixmap>& m);
void AddMdiTabPictures(std::map<std::wstring, TPixmap>& m);
void AddMenuButtonPictures(std::map<std::wstring, TPixmap>& m);

std::map<std::wstring, TPixmap> BuildPictures() {
    std::map<std::wstring, TPixmap> m;
    m[L"BMPRESIZE0"] = Grip(RGBColor(0xA0, 0xA0, 0xA0));
    m[L"BMPRESIZE1"] = Grip(RGBColor(0x60, 0x60, 0x60));
    m[L"BMPSCROLLBGH0"] = Track(8, 9, true);
    m[L"BMPSCROLLBGV0"] = Track(9, 8, false);
    m[L"BMPSCROLLPINH0"] = Thumb(25, 10, thumb);
    m[L"BMPSCROLLPINH1"] = Thumb(25, 10, thumbHot);
    m[L"BMPSCROLLPINV0"] = Thumb(10, 25, thumb);
    m[L"BMPSCROLLPINV1"] = Thumb(10, 25, thumbHot);
    const struct {
        const wchar_t* stem;
        int w, h, dir;
    } arrows[] = {
        {L"BMPSCROLLARROWL", 10, 9, 0},
        {L"BMPSCROLLARROWR", 9, 9, 1},
        {L"BMPSCROLLARROWU", 9, 10, 2},
        {L"BMPSCROLLARROWD", 9, 9, 3},
    };
    for (const auto& a : arrows) {
        m[std::wstring(a.stem) + L"0"] = Arrow(a.w, a.h, a.dir, arrow);
        m[std::wstring(a.stem) + L"1"] = Arrow(a.w, a.h, a.dir, arrowHot);
    }
    m[L"BMPTABCLOSE0"] = Cross(RGBColor(0x60, 0x60, 0x60), false);
    // The pin button: 0 unpinned, 1 unpinned and pressed, 2 pinned, 3 under the mouse.
    m[L"BMPPIN0"] = Pin(false, RGBColor(0x70, 0x70, 0x70), RGBColor(0xD8, 0xD8, 0xD8));
    m[L"BMPPIN1"] = Pin(false, RGBColor(0x20, 0x20, 0x20), RGBColor(0xA0, 0xA0, 0xA0));
    m[L"BMPPIN2"] = Pin(true, RGBColor(0x20, 0x20, 0x20), RGBColor(0x6A, 0x8C, 0xC0));
    m[L"BMPPIN3"] = Pin(true, RGBColor(0x2B, 0x57, 0x9A), RGBColor(0x9A, 0xB8, 0xDE));
    m[L"BMPTABBIRD0"] = BirdTab(RGBColor(0x80, 0x80, 0x80), RGBColor(0x90, 0x90, 0x60));
    m[L"BMPTABBIRD1"] = BirdTab(RGBColor(0x2B, 0x57, 0x9A), RGBColor(0x7F, 0x7F, 0x00));
    m[L"BMPTABCLOSE1"] = Cross(clWhite, true);
    AddMenuIconPictures(m);
    AddHintLinkPictures(m);
    AddMdiTabPictures(m);
    AddMenuButtonPictures(m);
    AddTabIconPictures(m);
    AddExplorerPictures(m);
    AddSqlRefPictures(m);
    return m;
}

// The four link icons of the rich hint, 16 x 16: a grid (data), a page of code, an "i" in a
// circle (information) and a pencil (edit).
void AddHintLinkPictures(std::map<std::wstring, TPixmap>& m) {
    const TColor blue = RGBColor(0x2B, 0x57, 0x9A), grid = RGBColor(0x9A, 0xB8, 0xDE),
                 head = RGBColor(0x4A, 0x7E, 0xC7);
    TPixmap data(16, 16, clWhite);
    data.Fill(1, 2, 14, 12, grid);
    data.Fill(2, 3, 12, 10, clWhite);
    data.Fill(1, 2, 14, 3, head);
    for (int y = 8; y < 14; y += 3) data.Fill(1, y, 14, 1, grid);
    data.Fill(6, 2, 1, 12, grid);
    data.Fill(10, 2, 1, 12, grid);
    m[L"BMPVIEWDATA0"] = data;
    TPixmap codePic(16, 16, clWhite);
    codePic.Fill(2, 1, 11, 14, RGBColor(0x80, 0x80, 0x80));
    codePic.Fill(3, 2, 9, 12, clWhite);
    for (int y = 4, i = 0; y < 13; y += 2, ++i) codePic.Fill(4 + (i % 2) * 2, y, 5 - (i % 3), 1, blue);
    m[L"BMPVIEWCODE0"] = codePic;
    TPixmap info(16, 16, clWhite);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            if (dx * dx + dy * dy <= 15 * 15) info.SetPixel(x, y, blue);
        }
    info.Fill(7, 3, 2, 2, clWhite);
    info.Fill(7, 6, 2, 6, clWhite);
    info.Fill(6, 11, 4, 1, clWhite);
    m[L"BMPVIEWINFO0"] = info;
    TPixmap pencil(16, 16, clWhite);
    for (int i = 0; i < 10; ++i) {
        pencil.Fill(4 + i, 11 - i, 2, 2, RGBColor(0xE8, 0xA0, 0x20));
        pencil.SetPixel(4 + i, 13 - i, RGBColor(0x90, 0x60, 0x10));
    }
    pencil.Fill(13, 1, 2, 2, RGBColor(0xD0, 0x50, 0x50));
    pencil.Fill(2, 13, 2, 2, RGBColor(0x30, 0x30, 0x30));
    m[L"BMPEDITCODE0"] = pencil;
}

// The document tabs, drawn for a strip above the documents (the strip flips them for the
// bottom): the left end with a slanted edge, the middle, the right end, the edge where a tab
// meets its neighbour, the close cross and the scroll arrows. Magenta is left out when drawn.
void AddMdiTabPictures(std::map<std::wstring, TPixmap>& m) {
    constexpr TColor key = RGBColor(0xFF, 0x00, 0xFF), border = RGBColor(0x8C, 0x9C, 0xB8);
    const TColor fills[8] = {
        RGBColor(0xD6, 0xDE, 0xEC),
        RGBColor(0xE8, 0xEE, 0xF7),
        clWhite,
        clWhite,
        RGBColor(0xEE, 0xDE, 0xC6),
        RGBColor(0xF6, 0xEA, 0xD8),
        RGBColor(0xFF, 0xF6, 0xE8),
        RGBColor(0xFF, 0xF6, 0xE8),
    };
    for (int st = 0; st < 8; ++st) {
        const bool active = (st & 2) != 0;
        const int h = active ? 20 : 18, lw = active ? 11 : 10;
        const TColor fill = fills[st], shade = RGBColor(0xC0, 0xC8, 0xD8);
        auto body = [&](TPixmap& p, int x, int y) {
            // a light top, the fill below, a little darker toward the bottom of inactive tabs
            p.SetPixel(x, y, y == 1 && !active ? shade : fill);
        };
        TPixmap l(lw, h, key);
        for (int y = 0; y < h; ++y) {
            const int edge = (h - 1 - y) * (lw - 3) / (h - 1); // slants up to the right
            for (int x = edge; x < lw; ++x) {
                if (y == 0 && x > edge)
                    l.SetPixel(x, y, border);
                else if (x == edge)
                    l.SetPixel(x, y, border);
                else
                    body(l, x, y);
            }
        }
        TPixmap mid(8, h, fill);
        for (int x = 0; x < 8; ++x) {
            mid.SetPixel(x, 0, border);
            for (int y = 1; y < h; ++y) body(mid, x, y);
        }
        TPixmap r(8, h, key);
        for (int y = 0; y < h; ++y) {
            const int edge = 7 - (h - 1 - y) * 5 / (h - 1); // slants up to the left
            for (int x = 0; x <= edge; ++x) {
                if (x == edge || y == 0)
                    r.SetPixel(x, y, border);
                else
                    body(r, x, y);
            }
        }
        TPixmap c(4, h, key);
        for (int y = 0; y < h; ++y)
            c.SetPixel(std::min(3, (h - 1 - y) * 4 / h), y, st & 4 ? RGBColor(0xC8, 0xA8, 0x80) : border);
        const std::wstring n = std::to_wstring(st);
        m[L"BMPTABSL" + n] = l;
        m[L"BMPTABSM" + n] = mid;
        m[L"BMPTABSR" + n] = r;
        m[L"BMPTABSC" + n] = c;
    }
    for (int st = 0; st < 2; ++st) {
        TPixmap x(9, 9, st ? RGBColor(0xD8, 0x4C, 0x3C) : key);
        const TColor ink = st ? clWhite : RGBColor(0x60, 0x60, 0x60);
        for (int i = 1; i < 8; ++i) {
            x.SetPixel(i, i, ink);
            x.SetPixel(8 - i, i, ink);
            if (i < 7) {
                x.SetPixel(i + 1, i, ink);
                x.SetPixel(7 - i, i, ink);
            }
        }
        if (st) x.SetPixel(0, 0, key), x.SetPixel(8, 0, key), x.SetPixel(0, 8, key), x.SetPixel(8, 8, key);
        m[L"BMPTABX" + std::to_wstring(st)] = x;
    }
    const TColor inks[3] = {RGBColor(0x50, 0x5A, 0x70), RGBColor(0x10, 0x40, 0xA0), RGBColor(0xB0, 0xB4, 0xBC)};
    for (int st = 0; st < 3; ++st)
        for (int dir = 0; dir < 2; ++dir) {
            TPixmap a(14, 15, key);
            if (st == 1) a.Fill(1, 1, 12, 13, RGBColor(0xE4, 0xEC, 0xF8));
            for (int i = 0; i < 5; ++i) {
                const int x = dir == 0 ? 5 + i : 8 - i;
                for (int y = 7 - i; y <= 7 + i; ++y) a.SetPixel(x, y, inks[st]);
            }
            m[(dir == 0 ? L"BMPSCROLLL" : L"BMPSCROLLR") + std::to_wstring(st)] = a;
        }
}

// The product's menu button over an editor, 30 x 18: a rounded badge with a "Q" and the arrow
// of a drop-down menu, blue while lit ("labelQV1") and slate otherwise ("labelQV0"). The
// corners outside the badge are white, the colour the control leaves out of its shape; the
// letter is a shade off white so it stays part of the shape.
TPixmap MenuButtonPicture(TColor fill, TColor edge) {
    constexpr int w = 30, h = 18, radius = 5;
    constexpr TColor ink = RGBColor(0xFE, 0xFE, 0xFE);
    TPixmap p(w, h, clWhite);
    auto blend = [](TColor a, TColor b, double t) {
        auto ch = [&](int s) {
            const double v = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
            return TColor(int(v + 0.5)) << s;
        };
        return ch(0) | ch(8) | ch(16);
    };
    // How far (x, y) lies inside the rounded rectangle inset by d, < 0 outside.
    auto inside = [&](double x, double y, double d) {
        const double r = radius - d, l = d + r, t = d + r, rr = w - d - r, b = h - d - r;
        const double cx = x < l ? l : x > rr ? rr : x, cy = y < t ? t : y > b ? b : y;
        const double dx = x - cx, dy = y - cy;
        if (dx == 0 && dy == 0) return std::min({x - d, y - d, w - d - x, h - d - y});
        return r - std::sqrt(dx * dx + dy * dy);
    };
    // The letter's coverage of a point: a ring with a tail to the lower right.
    auto letter = [](double x, double y) {
        const double dx = x - 10.0, dy = y - 8.5, dist = std::sqrt(dx * dx + dy * dy);
        if (dist >= 3.4 && dist <= 5.6) return true;
        const double u = (x - 11.0) - (y - 11.0); // across the tail's diagonal
        const double v = (x - 11.0) + (y - 11.0); // along it
        return std::abs(u) <= 1.5 && v >= 0.5 && v <= 7.5;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            if (inside(cx, cy, 0) < 0) continue;
            TColor c = inside(cx, cy, 1) < 0 ? edge : fill;
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += letter(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
            if (hits) c = blend(c, ink, hits / 16.0);
            p.SetPixel(x, y, c);
        }
    // The drop-down arrow, 7 wide and 4 high, right of the letter.
    for (int i = 0; i < 4; ++i) p.Fill(19 + i, 8 + i, 7 - 2 * i, 1, ink);
    return p;
}

void AddMenuButtonPictures(std::map<std::wstring, TPixmap>& m) {
    m[L"LABELQV1"] = MenuButtonPicture(RGBColor(0x1E, 0x6F, 0xD0), RGBColor(0x10, 0x4A, 0x96));
    m[L"LABELQV0"] = MenuButtonPicture(RGBColor(0x7D, 0x90, 0xA8), RGBColor(0x5A, 0x6B, 0x80));
}

} // namespace

const TPixmap* FindBitmapResource(const std::wstring& name) {
    static const std::map<std::wstring, TPixmap> pictures = BuildPictures();
    auto it = pictures.find(AsciiUpperStr(name));
    return it == pictures.end() ? nullptr : &it->second;
}

} // namespace qv
