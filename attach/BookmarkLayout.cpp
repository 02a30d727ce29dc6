#include "attach/BookmarkLayout.h"
#include "foundation/CommandTable.h"

#include <algorithm>

namespace qv {

namespace {

const TBookmarkColors kColors[11] = {
    {0xE6E6E6, 0x606060}, {0xFEECCD, 0x804F00}, {0xCDFEE6, 0x00800F}, {0xCDF2FE, 0x002F80},
    {0xFECDE6, 0x55002A}, {0xFEFECD, 0x808000}, {0xD9FECD, 0x4F8000}, {0xFECDF8, 0x800070},
    {0xCDFEF8, 0x008070}, {0xFED9CD, 0x700040}, {0xE6E6E6, 0x606060},
};

// 5x7 digits, one row a byte (bit 4 the leftmost column).
const uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

constexpr TColor kClear = 0xFF00FF; // the transparent colour of the pictures

TColor Mix(TColor a, TColor b, int percentB) {
    auto ch = [&](int shift) {
        const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
        return TColor((x * (100 - percentB) + y * percentB) / 100) << shift;
    };
    return ch(0) | ch(8) | ch(16);
}

// A filled rounded square from (x0, y0) to (x1, y1) inclusive with a one-pixel ring.
void RoundBody(TPixmap& p, int x0, int y0, int x1, int y1, TColor ring, TColor fill) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const bool cornerX = x == x0 || x == x1, cornerY = y == y0 || y == y1;
            if (cornerX && cornerY) continue; // the cut corners
            const bool edge = cornerX || cornerY || ((x == x0 + 1 || x == x1 - 1) && (y == y0 + 1 || y == y1 - 1));
            p.SetPixel(x, y, edge ? ring : fill);
        }
}

bool InView(const TBookmarksList::TItem& b) { return (b.flags & TBookmarksList::bfInView) != 0; }

} // namespace

TBookmarkColors BookmarkColors(int id) { return kColors[id >= 0 && id <= 9 ? id : 10]; }

TPixmap BookmarkImage(int id, bool hot) {
    const TBookmarkColors c = BookmarkColors(id);
    TPixmap p(kBmIconSize, kBmIconSize, kClear);
    p.transparent = true;
    // Normal: the line's tint with ink in the frame colour; hot: the frame colour with white ink.
    const TColor fill = hot ? c.frame : Mix(c.tint, c.frame, 15);
    const TColor ink = hot ? clWhite : c.frame;
    RoundBody(p, 1, 1, 14, 14, c.frame, fill);
    if (id >= 0 && id <= 9) {
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 5; ++col)
                if (kDigits[id][r] & (0x10 >> col)) p.SetPixel(5 + col, 4 + r, ink);
    } else {
        p.Fill(6, 6, 4, 4, ink); // an unnumbered bookmark: a dot
    }
    return p;
}

TPixmap BookmarkBadge(bool remove, bool hot) {
    TPixmap p(10, 10, kClear);
    p.transparent = true;
    const TColor fill = remove ? (hot ? 0x2020D0 : 0x4040E0) : (hot ? 0x109020 : 0x30B040);
    RoundBody(p, 3, 3, 9, 9, clWhite, fill);
    for (int k = 0; k < 3; ++k) {
        p.SetPixel(5 + k, 6, clWhite);              // a minus removes,
        if (!remove) p.SetPixel(6, 5 + k, clWhite); // a plus adds
    }
    return p;
}

TPixmap BookmarkIcon(int id, bool hot, int badge, TColor bg) {
    TPixmap p = BookmarkImage(id, hot);
    const TColor clear = p.Pixel(0, 15);
    for (TColor& c : p.px)
        if (c == clear) c = bg;
    p.transparent = false;
    if (badge) {
        const TPixmap b = BookmarkBadge(badge == 2, hot);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                if (b.Pixel(x, y) != kClear) p.SetPixel(6 + x, 6 + y, b.Pixel(x, y));
    }
    return p;
}

bool WavePixel(int x, int y) {
    static const char* const rows[3] = {"1000", "0101", "0010"};
    return y >= 0 && y < 3 && rows[y][((x % 4) + 4) % 4] == '1';
}

TBookmarkLayout LayoutBookmarks(TBookmarksList& list, TBookmarkView& v, uint32_t bmFlags) {
    TBookmarkLayout r;
    list.inViewCnt = 0;
    auto& items = list.items;
    const TRect c = v.Client();
    const int clientBottom = c.bottom;
    const int step = std::max(kBmIconSize, v.LineHeight());
    const int off = v.TopOffset();
    int top = c.top, bottom = c.bottom;
    const int topLine = v.LineAt(0, off + (off > 0 ? step - 1 : 0));
    const int bottomLine = v.LineAt(0, c.bottom - 1);
    constexpr uint32_t cleared =
        TBookmarksList::bfShown | TBookmarksList::bfInView | TBookmarksList::bfStackBottom | TBookmarksList::bfMarker;
    for (size_t i = 0; i < items.size(); ++i) {
        auto& b = items[i];
        b.flags &= ~cleared;
        bool above = b.line<topLine, below = b.line> bottomLine + 1;
        if (!above && !below) {
            b.coord.y = v.LineTop(b.line);
            above = b.coord.y < c.top;
            below = b.coord.y >= c.bottom;
        }
        if (above) {
            b.coord.y = off + top;
            top += step;
        } else if (below) {
            bottom = std::max(top, bottom - int(items.size() - i) * step);
            r.bottomMoved = true;
            for (size_t k = i; k < items.size(); ++k) {
                items[k].flags = (items[k].flags & ~cleared) | TBookmarksList::bfStackBottom;
                items[k].coord.y = bottom + int(k - i) * step;
            }
            break;
        } else {
            b.flags |= TBookmarksList::bfInView;
            ++list.inViewCnt;
        }
    }
    const int barLeft = v.BarLeft();
    r.x = barLeft >= 0 ? barLeft : c.right;
    for (auto& b : items) {
        if (b.coord.y >= clientBottom) continue; // beyond the last row: hidden
        b.coord.x = r.x - 1;
        if (InView(b) && (b.coord.y < off + top || (r.bottomMoved && bottom < b.coord.y + kBmIconSize)))
            b.coord.x = r.x - 1 - kBmIconSize;
        if (!InView(b) && !(bmFlags & bmfDockedIcons)) continue;
        b.flags |= TBookmarksList::bfShown;
    }
    r.inval = list.inViewCnt > 0 ? TRect{c.left, 0, r.x, clientBottom} : TRect{r.x - 40, 0, r.x, clientBottom};
    return r;
}

TMarkerMove MarkerMouseMove(TBookmarksList& list, TBookmarkView& v, int x, int y, bool ddlView, bool suspended) {
    TMarkerMove r;
    const TRect c = v.Client();
    const int barLeft = v.BarLeft();
    const int right = barLeft >= 0 ? barLeft + 1 : c.right;
    const bool inStrip = !suspended && y >= c.top + v.TopOffset() + (ddlView ? 16 : 0) && y < c.bottom &&
                         x > right - 22 && x < right - 2;
    const int line = v.LineAt(std::min(x, 50), y);
    if (list.ignoreLine == -2) list.ignoreLine = line;
    const int lineTop = line >= 0 ? v.LineTop(line) : 0;
    const bool qualifies = inStrip && line >= 0 && v.LineExists(line) && line != list.ignoreLine &&
                           !list.FindLine(line) && y >= lineTop && y < lineTop + v.LineHeight();
    if (!qualifies) {
        if (list.markerShown) {
            r.hide = r.invalidate = true;
            list.markerShown = false;
        }
        if (line != list.ignoreLine && list.ignoreLine >= 0) list.ignoreLine = -1;
        return r;
    }
    auto& m = list.marker;
    if (list.markerShown && m.line == line) return r;
    m.id = list.FindFreeId();
    m.line = line;
    m.coord = {right - 2, lineTop - 2};
    for (const auto& b : list.items) {
        if (!(b.flags & TBookmarksList::bfShown) || InView(b)) continue;
        const bool bottomStack = (b.flags & TBookmarksList::bfStackBottom) != 0;
        if ((!bottomStack && m.coord.y < b.coord.y + kBmIconSize) ||
            (bottomStack && b.coord.y < m.coord.y + kBmIconSize)) {
            m.coord.x -= kBmIconSize;
            break;
        }
    }
    list.markerShown = true;
    list.ignoreLine = -1;
    r.show = r.invalidate = true;
    return r;
}

TRect ScreenShotSource(int iconY, int lineH, int clientTop, int W, int H) {
    if (W <= 0 || H <= 0 || lineH <= 0) return {};
    const int top = std::max(clientTop, std::min(iconY - 5 * lineH, H - 11 * lineH));
    const int height = std::min(11 * lineH, H - top);
    const int width = std::min(W, std::max(W / 3, 200));
    if (height <= 0) return {};
    return {0, top, width, top + height};
}

TRect ScreenShotPane(const TRect& icon, int shotW, int shotH, bool stackedBottom, const TRect& parent) {
    const int w = shotW + 4, h = shotH + 4;
    TRect r{icon.left - 2 - w, icon.top + 1, icon.left - 2, icon.top + 1 + h};
    if (stackedBottom) r.top = icon.bottom - 1 - h, r.bottom = icon.bottom - 1;
    // Kept inside the parent: moved back in, and cut where it is larger.
    auto fit = [](int& lo, int& hi, int min, int max) {
        if (hi > max) lo -= hi - max, hi = max;
        if (lo < min) hi = std::min(max, hi + (min - lo)), lo = min;
    };
    fit(r.left, r.right, parent.left, parent.right);
    fit(r.top, r.bottom, parent.top, parent.bottom);
    return r;
}

std::vector<TBookmarkMenuItem> BookmarkMenu(uint32_t f, bool onMarker, bool hasBookmarks) {
    std::vector<TBookmarkMenuItem> m = {
        {21, L"Show Docked Icons", (f & bmfDockedIcons) != 0, true},
        {22, L"Show Screen Shots", (f & bmfDockedIcons) && (f & bmfScreenShots), (f & bmfDockedIcons) != 0},
        {23, L"Highlight Lines", (f & bmfHiliLines) != 0, true},
        {24, L"Allow One-click Create", (f & bmfOneClickCreate) != 0, true},
        {25, L"Allow One-click Remove", (f & bmfOneClickRemove) != 0, true},
        {0, L"", false, true},
        {28, onMarker ? L"Add Bookmark" : L"Remove Bookmark", false, true},
        {29, L"Clear Bookmarks", false, hasBookmarks},
    };
    return m;
}

uint32_t BookmarkMenuFlip(int item, uint32_t bmFlags) {
    if (item < 21 || item > 25) return bmFlags;
    return bmFlags ^ (1u << (item - 21));
}

TBookmarkCmd ParseBookmarkCmd(uint32_t cmd, intptr_t par) {
    TBookmarkCmd r;
    const uint32_t id = cmd & 0xFFFF, arg = cmd >> 16;
    auto digit = [](intptr_t p) -> int {
        if (p >= '0' && p <= '9') return int(p - '0');
        if (p >= 96 && p <= 105) return int(p - 96); // the numeric keypad's 0-9
        return -2;
    };
    switch (id) {
        case cmdAddBookmark:
            if (par == 0) {
                r.op = TBookmarkCmd::add;
            } else if (digit(par) >= 0) {
                r.op = TBookmarkCmd::add;
                r.id = digit(par);
            }
            return r;
        case cmdGotoBookmark:
            r.op = TBookmarkCmd::jump;
            r.id = par == 0 ? int(arg) : digit(par) >= 0 ? digit(par) : int(par - 48);
            return r;
        case cmdClearBookmarks:
            r.op = TBookmarkCmd::clear;
            return r;
        case cmdFreeBookmarkId:
            r.op = TBookmarkCmd::freeId;
            return r;
        default:
            return r;
    }
}

} // namespace qv
