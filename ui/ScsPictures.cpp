/*
 * Paints the source-control pictures by index. ScsPicture goes through DrawnOnce to Draw, whose
 * switch maps an index to a composition: Move and Compare take two TThing values and place them
 * with Thing, while the remaining pictures put their parts together directly. Each thing is drawn
 * to fit a given box, so the same repository or folder can appear at more than one size. Parts
 * that overlap are painted from back to front.
 */
#include "ui/ScsPictures.h"

#include "ui/PixelArt.h"

namespace qv {

namespace {

using namespace pix;

const TColor kDbBody = RGBColor(0x40, 0x78, 0xC8), kDbLid = RGBColor(0x90, 0xBC, 0xF0),
             kDbEdge = RGBColor(0x20, 0x38, 0x70), kRepoBody = RGBColor(0x7A, 0x8C, 0x9A),
             kRepoLid = RGBColor(0x5A, 0x6C, 0x7A), kRepoEdge = RGBColor(0x30, 0x40, 0x4C),
             kBranch = RGBColor(0xF4, 0xA0, 0x30), kFolderBody = RGBColor(0xF2, 0xC6, 0x50),
             kFolderFlap = RGBColor(0xF8, 0xDC, 0x88), kFolderEdge = RGBColor(0x9A, 0x70, 0x20),
             kDiffBar = RGBColor(0xE8, 0x70, 0x20), kArrow = RGBColor(0x20, 0x90, 0x20),
             kClockFace = RGBColor(0xF4, 0xF8, 0xFC), kCalendarTop = RGBColor(0xC8, 0x38, 0x38);

// The things source control moves between, each filling a w x h box.
enum TThing { thDb, thRepository, thWorkspace, thFile };

void Repository(TPixmap& p, int x, int y, int w, int h) {
    Rect(p, x, y, w, h, kRepoEdge, kRepoBody);
    p.Fill(x + 1, y + 1, w - 2, 2, kRepoLid);
    HLine(p, x, y + 3, w, kRepoEdge);
    // the branch mark: a trunk and a branch leaving it up to the right
    const int bx = x + 2, low = y + h - 2, high = y + 4;
    // In the 10 x 12 box of spGetLatest the trunk is column 2, rows 4 to 10; the branch leaves it
    // at row 9, reaches column 7 at row 7 and goes up to row 4.
    VLine(p, bx, high, low - high + 1, kBranch);
    Line(p, bx, low - 1, x + w - 3, low - 3, kBranch);
    VLine(p, x + w - 3, high, low - 3 - high + 1, kBranch);
}

void Workspace(TPixmap& p, int x, int y, int w, int h) {
    Rect(p, x, y, w / 2 + 1, 3, kFolderEdge, kFolderBody);
    Rect(p, x, y + 2, w, h - 2, kFolderEdge, kFolderBody);
    HLine(p, x + 1, y + 4, w - 2, kFolderFlap);
    // rounded at the foot
    p.SetPixel(x, y + h - 1, clWhite);
    p.SetPixel(x + w - 1, y + h - 1, clWhite);
}

void Thing(TPixmap& p, TThing t, int x, int y, int w, int h) {
    switch (t) {
        case thDb:
            Drum(p, x, y, w, h, kDbBody, kDbEdge, kDbLid);
            break;
        case thRepository:
            Repository(p, x, y, w, h);
            break;
        case thWorkspace:
            Workspace(p, x, y, w, h);
            break;
        case thFile:
            Page(p, x, y, w, h, kPaper);
            break;
    }
}

// from, to and the arrow under them from left to right.
void Move(TPixmap& p, TThing from, TThing to) {
    // Boxes of 7 columns at 0 and 9 fill the 16 columns with a gap of two between them.
    Thing(p, from, 0, 0, 7, 8);
    Thing(p, to, 9, 0, 7, 8);
    Arrow(p, 0, 12, 16, 3, adRight, kArrow);
}

// Two panes joined by the difference bar, each with the thing it shows at its foot.
void Compare(TPixmap& p, TThing left, TThing right) {
    for (int x : {0, 9}) {
        Rect(p, x, 0, 7, 8, kInk, kPaper);
        HLine(p, x + 2, 2, 3, kTextLine);
    }
    // Runs from column 1 to 14 across the panes' inner edges and the gap, so it has to be painted
    // after them.
    p.Fill(1, 4, 14, 2, kDiffBar);
    Thing(p, left, 0, 9, 7, 7);
    Thing(p, right, 9, 9, 7, 7);
}

void Clock(TPixmap& p, int cx, int cy, int r) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            // r * r + r is close to (r + 0.5) squared, which rounds the disc. With r = 4, d up to
            // 20 belongs to the clock, and from 12 on it is the rim.
            if (d <= r * r + r) p.SetPixel(x, y, d >= (r - 1) * (r - 1) + (r - 1) ? kInk : kClockFace);
        }
    VLine(p, cx, cy - r + 2, r - 1, kInk);
    HLine(p, cx, cy, r - 1, kInk);
}

void Calendar(TPixmap& p, int x, int y, int w, int h) {
    Rect(p, x, y, w, h, kInk, kPaper);
    p.Fill(x + 1, y + 1, w - 2, 3, kCalendarTop);
    // A dot in every second column and row under the red band: a 12 x 12 box at 0 gets rows 5, 7
    // and 9 and columns 2 to 10.
    for (int j = y + 5; j < y + h - 1; j += 2)
        for (int i = x + 2; i < x + w - 1; i += 2) p.SetPixel(i, j, RGBColor(0x70, 0x80, 0x98));
}

void Browser(TPixmap& p) {
    Rect(p, 0, 1, 16, 14, kRepoEdge, kPaper);
    p.Fill(1, 2, 14, 2, kRepoLid);
    Rect(p, 2, 5, 3, 3, kRepoEdge, kRepoBody);
    HLine(p, 6, 6, 6, kTextLine);
    // The trunk stops at row 12, level with the last branch below.
    VLine(p, 3, 8, 5, kInk);
    for (int y : {9, 12}) {
        HLine(p, 4, y, 2, kInk);
        Rect(p, 6, y - 1, 3, 3, kFolderEdge, kFolderBody);
        HLine(p, 10, y, 4, kTextLine);
    }
}

TPixmap Draw(int index) {
    TPixmap p(kScsPictureSize, kScsPictureSize, clWhite);
    switch (index) {
        case spCompareDbToRepository:
            Compare(p, thDb, thRepository);
            break;
        case spCompareDbToWorkspace:
            Compare(p, thDb, thWorkspace);
            break;
        case spCompareWorkspaceToRepository:
            Compare(p, thWorkspace, thRepository);
            break;
        case spGetLatest:
            Repository(p, 0, 0, 10, 12);
            Arrow(p, 12, 3, 13, 3, adDown, kArrow);
            break;
        case spChangeHistory:
            Page(p, 0, 0, 11, 14, kPaper);
            Clock(p, 11, 11, 4);
            break;
        case spCheckIn:
            Move(p, thFile, thRepository);
            break;
        case spSchedule:
            Calendar(p, 0, 0, 12, 12);
            Clock(p, 11, 11, 4);
            break;
        case spCheckOut:
            Move(p, thRepository, thFile);
            break;
        case spUpdateDbFromRepository:
            Move(p, thRepository, thDb);
            break;
        case spCommitToDb:
            Move(p, thWorkspace, thDb);
            break;
        case spUpdateRepositoryFromDb:
            Move(p, thDb, thRepository);
            break;
        case spUpdateWorkspaceFromDb:
            Move(p, thDb, thWorkspace);
            break;
        case spRepositoryBrowser:
            Browser(p);
            break;
        default:
            // An index without a case gives a default-made pixmap rather than a white square.
            return TPixmap();
    }
    return p;
}

} // namespace

// The count comes from the last enumerator, so a picture added after spRepositoryBrowser is out of
// range until kScsImageCount names it.
const TPixmap* ScsPicture(int index) { return pix::DrawnOnce<Draw, kScsImageCount>(index); }

} // namespace qv
