/*
 * Paints the grid's small pictures in code and keeps them for the life of the program. Draw makes
 * a command's picture, GridToolPicture caches it with a greyed twin, and TablePanImage reaches the
 * same cache by image number. The cache is filled on demand without a lock, so calls must stay on
 * one thread. White pixels count as transparent, including the white insides of pages and frames.
 */
#include "exec/results/GridPictures.h"

#include <array>
#include <map>

#include "exec/results/GridLayout.h"
#include "ui/PixelArt.h"

namespace qv {
namespace {

// Triangles of the sort mark, centred in the 11 x 11 picture: up (apex at the top) or down.
void Triangle(TPixmap& p, int top, int rows, bool up, TColor c) {
    // Column 5 is the middle. Four rows pointing up have half widths 0 to 3, thus 1, 3, 5 and 7
    // pixels.
    const int cx = kSortMarkSize / 2;
    for (int i = 0; i < rows; ++i) {
        const int half = up ? i : rows - 1 - i;
        for (int x = cx - half; x <= cx + half; ++x) p.SetPixel(x, top + i, c);
    }
}

std::array<TPixmap, 4> MakeSortMarks() {
    std::array<TPixmap, 4> m;
    for (TPixmap& p : m) p = TPixmap(kSortMarkSize, kSortMarkSize, clWhite);
    const TColor idle = RGBColor(0xB4, 0xB4, 0xB4), hot = RGBColor(0x50, 0x50, 0x50), on = RGBColor(0x1E, 0x50, 0xA0);
    // The unsorted marks show both arrows, in rows 0 to 3 and 6 to 9. The sorted ones show a
    // single arrow of six rows, whose base is 11 pixels wide and just fills the picture; a seventh
    // row would run over the edge.
    Triangle(m[0], 0, 4, true, idle);
    Triangle(m[0], 6, 4, false, idle);
    Triangle(m[1], 0, 4, true, hot);
    Triangle(m[1], 6, 4, false, hot);
    Triangle(m[2], 2, 6, true, on);
    Triangle(m[3], 2, 6, false, on);
    return m;
}

using pix::HLine;
using pix::Page;
using pix::Rect;

// The body colour alone tells Save As from Save Changes. Later shapes cover earlier ones, so the
// order of the calls matters.
void Disk(TPixmap& p, TColor body) {
    Rect(p, 1, 1, 14, 14, RGBColor(0x20, 0x30, 0x60), body);
    Rect(p, 4, 1, 8, 5, RGBColor(0x20, 0x30, 0x60), RGBColor(0xF0, 0xF0, 0xF0));
    p.Fill(9, 2, 2, 3, RGBColor(0x20, 0x30, 0x60));
    Rect(p, 3, 8, 10, 6, RGBColor(0x20, 0x30, 0x60), clWhite);
}

void Magnifier(TPixmap& p) {
    const TColor rim = RGBColor(0x30, 0x30, 0x30), glass = RGBColor(0xC8, 0xE0, 0xF8);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            // Squared distance from the centre (5, 5) avoids roots: up to 13 is glass, 14 to 25 is
            // rim, and beyond that the background stays. The +1 shifts the lens to pixels 1 to 11.
            const int dx = x - 5, dy = y - 5, d = dx * dx + dy * dy;
            if (d <= 25 && d >= 14)
                p.SetPixel(x + 1, y + 1, rim);
            else if (d < 14)
                p.SetPixel(x + 1, y + 1, glass);
        }
    // The handle is two pixels wide, starts just outside the rim and ends at column 15, the last
    // one of the picture.
    for (int i = 0; i < 5; ++i) {
        p.SetPixel(10 + i, 10 + i, RGBColor(0x60, 0x40, 0x20));
        p.SetPixel(11 + i, 10 + i, RGBColor(0x60, 0x40, 0x20));
    }
}

TPixmap Draw(int cmd) {
    TPixmap p(kToolPicSize, kToolPicSize, clWhite);
    const TColor dark = pix::kInk;
    switch (cmd) {
        case gcCopy:
            Page(p, 1, 1, 9, 11);
            Page(p, 6, 4, 9, 11);
            break;
        case gcSaveAs:
            Disk(p, RGBColor(0x40, 0x70, 0xC0));
            break;
        case gcSaveChanges:
            Disk(p, RGBColor(0x30, 0xA0, 0x40));
            break;
        case gcSaveAsScript:
            Page(p, 2, 1, 12, 14);
            HLine(p, 4, 4, 5, RGBColor(0xC0, 0x30, 0x30));
            HLine(p, 4, 8, 7, RGBColor(0xC0, 0x30, 0x30));
            break;
        case gcOpenExcel:
            Rect(p, 1, 2, 14, 12, RGBColor(0x10, 0x70, 0x30), RGBColor(0xE8, 0xF6, 0xEA));
            for (int x = 5; x < 15; x += 4) p.Fill(x, 2, 1, 12, RGBColor(0x10, 0x70, 0x30));
            for (int y = 5; y < 14; y += 3) HLine(p, 1, y, 14, RGBColor(0x10, 0x70, 0x30));
            break;
        case gcReport:
            Rect(p, 4, 1, 8, 5, dark, clWhite);
            Rect(p, 1, 5, 14, 7, dark, RGBColor(0xA0, 0xA0, 0xA0));
            Rect(p, 4, 10, 8, 5, dark, clWhite);
            p.Fill(11, 7, 2, 1, RGBColor(0x20, 0xC0, 0x20));
            break;
        case gcPivot:
            Rect(p, 1, 1, 14, 14, dark, clWhite);
            p.Fill(2, 2, 12, 3, RGBColor(0xF0, 0xC0, 0x60));
            p.Fill(2, 2, 3, 12, RGBColor(0xF0, 0xC0, 0x60));
            break;
        case gcSearch:
            Magnifier(p);
            break;
        case gcSearchAgain:
            Magnifier(p);
            // An arrow pointing up, drawn over the upper right of the lens: its rows widen from 1
            // to 7 pixels, the last covering columns 9 to 15.
            for (int i = 0; i < 4; ++i) p.Fill(12 - i, 1 + i, 1 + 2 * i, 1, RGBColor(0x20, 0x80, 0x20));
            break;
        case gcEdit:
            pix::Pencil(p, 1, 13, 10);
            break;
        case gcUndo:
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    const int dx = x - 8, dy = y - 9, d = dx * dx + dy * dy;
                    // Keeps a ring around (8, 9) except its upper left quarter; the arrowhead
                    // drawn next points left at that gap, growing from 1 to 7 pixels in height
                    // over columns 1 to 4.
                    if (d >= 16 && d <= 30 && (y >= 9 || x >= 8)) p.SetPixel(x, y, RGBColor(0x20, 0x50, 0xB0));
                }
            for (int i = 0; i < 4; ++i) p.Fill(1 + i, 6 - i, 1, 1 + 2 * i, RGBColor(0x20, 0x50, 0xB0));
            break;
        case gcAddRow:
            Rect(p, 1, 4, 14, 5, dark, clWhite);
            p.Fill(9, 9, 2, 7, RGBColor(0x20, 0xA0, 0x20));
            p.Fill(6, 12, 8, 2, RGBColor(0x20, 0xA0, 0x20));
            break;
        case gcDeleteRows:
            Rect(p, 1, 4, 14, 5, dark, clWhite);
            pix::Cross(p, 7, 9, 6);
            break;
        case gcPaste:
            Rect(p, 2, 2, 11, 13, RGBColor(0x70, 0x50, 0x20), RGBColor(0xC8, 0x9A, 0x50));
            Rect(p, 5, 1, 5, 3, dark, RGBColor(0xC0, 0xC0, 0xC0));
            Page(p, 6, 6, 9, 9);
            break;
        default:
            // An empty picture marks a command without one; GridToolPicture turns it into null.
            return TPixmap();
    }
    return p;
}

} // namespace

const TPixmap& GridSortMark(int image) {
    static const std::array<TPixmap, 4> marks = MakeSortMarks();
    // Any number outside 0 to 3 falls back to the plain mark, so the reference is always valid.
    return marks[size_t(image < 0 || image > 3 ? 0 : image)];
}

const TPixmap* GridToolPicture(int cmd, bool enabled) {
    // Entries are never removed and map nodes do not move, so returned pointers stay valid as more
    // pictures are added.
    static std::map<int, std::pair<TPixmap, TPixmap>> cache;
    auto it = cache.find(cmd);
    if (it == cache.end()) {
        TPixmap p = Draw(cmd);
        // The greyed copy must be made before p is moved into the cache. Greyed also receives the
        // empty picture of an unknown command, which is cached too and so not tried again.
        TPixmap g = pix::Greyed(p);
        it = cache.emplace(cmd, std::make_pair(std::move(p), std::move(g))).first;
    }
    const TPixmap& pm = enabled ? it->second.first : it->second.second;
    return pm.Empty() ? nullptr : &pm;
}

// The position in this list is the image number used by GridMenuItems, so a new picture belongs at
// the end, with the count raised.
const int kTablePanImageCmds[kTablePanImageCount] = {gcCopy,   gcSaveAs,     gcSaveAsScript, gcOpenExcel,  gcReport,
                                                     gcPivot,  gcSearch,     gcSearchAgain,  gcEdit,       gcUndo,
                                                     gcAddRow, gcDeleteRows, gcPaste,        gcSaveChanges};

const TPixmap* TablePanImage(int image, bool enabled) {
    // The menu's -1 for "no image" ends here as null.
    if (image < 0 || image >= kTablePanImageCount) return nullptr;
    return GridToolPicture(kTablePanImageCmds[image], enabled);
}

} // namespace qv
