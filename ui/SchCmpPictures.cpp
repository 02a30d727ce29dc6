/*
 * Draws a 16 x 16 picture for each entry of a table of object types, in code and without image
 * files. SchCmpPicture goes through DrawnOnce to Draw, which looks up the entry's shape in kShapes
 * and paints it on white with the helpers here and those of PixelArt. Several entries share one
 * shape, so a change to a shape's case changes the picture of each of them. Later strokes cover
 * earlier ones, and a number of pictures rely on that order.
 */
#include "ui/SchCmpPictures.h"

#include "ui/PixelArt.h"

namespace qv {

namespace {

using namespace pix;

// Some colours serve several pictures and change them together: kGold is the primary key and the
// padlock of shPermission, kSilver the unique key and the rear person of shRole, kFolderFlap the
// folder's stripe and the lid of shSchema.
const TColor kFolderBody = RGBColor(0xF2, 0xC6, 0x50), kFolderFlap = RGBColor(0xF8, 0xDC, 0x88),
             kFolderEdge = RGBColor(0x9A, 0x70, 0x20), kGridHead = RGBColor(0x50, 0x80, 0xC0),
             kGridCell = RGBColor(0xF0, 0xF4, 0xFA), kGear = RGBColor(0x6A, 0x6A, 0x7A),
             kGold = RGBColor(0xD8, 0xA8, 0x20), kSilver = RGBColor(0xA0, 0xA8, 0xB0),
             kKeyBlue = RGBColor(0x30, 0x70, 0xD0), kBolt = RGBColor(0xF0, 0xB0, 0x10),
             kCard = RGBColor(0xE8, 0xF0, 0xE0), kCardEdge = RGBColor(0x50, 0x80, 0x40),
             kSkin = RGBColor(0xF0, 0xC0, 0x90), kShirt = RGBColor(0x40, 0x70, 0xB0), kBox = RGBColor(0xC0, 0x90, 0x60),
             kBoxEdge = RGBColor(0x70, 0x50, 0x30), kDb = RGBColor(0x40, 0x78, 0xC8),
             kDbLid = RGBColor(0x90, 0xBC, 0xF0), kDbEdge = RGBColor(0x20, 0x38, 0x70),
             kCheck = RGBColor(0x20, 0x90, 0x40), kPurple = RGBColor(0x80, 0x50, 0xB0),
             kTeal = RGBColor(0x20, 0x90, 0x90);

// shFolder is 0, so it is also what kShapes would give an entry whose initialiser was left out;
// too many initialisers would not compile.
enum TShape {
    shFolder,
    shAttribute,
    shColumn,
    shArgument,
    shTable,
    shView,
    shMView,
    shProcedure,
    shFunction,
    shPrimaryKey,
    shUniqueKey,
    shForeignKey,
    shIndex,
    shTrigger,
    shSequence,
    shUser,
    shRole,
    shSchema,
    shDatabase,
    shCheck,
    shDefault,
    shPermission,
    shPackage,
    shType,
    shSynonym,
    shStatistic,
    shJob,
    shOther
};

// The shape of each entry of the compare type table (see SchCmpUnit's table).
const TShape kShapes[kSchCmpPictureCount] = {
    shFolder,     shAttribute, shAttribute,  shColumn,   shArgument,   shArgument, shPackage,   shFunction,
    shPermission, shCheck,     shType,       shSynonym,  shPermission, shOther,    shFolder,    shOther,
    shOther,      shMView,     shTable,      shFunction, shSynonym,    shOther,    shRole,      shDatabase,
    shPermission, shColumn,    shOther,      shIndex,    shOther,      shOther,    shAttribute, shOther,
    shTable,      shAttribute, shJob,        shJob,      shJob,        shDefault,  shCheck,     shTrigger,
    shPrimaryKey, shUniqueKey, shForeignKey, shIndex,    shStatistic,  shDatabase, shSchema,    shRole,
    shUser,       shTable,     shView,       shMView,    shProcedure,  shFunction, shFunction,  shOther,
    shSynonym,    shSynonym,   shSequence,   shOther,    shColumn,     shTable,    shType,      shPackage,
    shAttribute,  shAttribute, shOther,      shType,     shType,       shType,     shArgument,  shTrigger,
};

void Folder(TPixmap& p) {
    Rect(p, 1, 2, 7, 3, kFolderEdge, kFolderBody);
    Rect(p, 1, 4, 14, 10, kFolderEdge, kFolderBody);
    HLine(p, 2, 6, 12, kFolderFlap);
}

// The lines stay inside the frame. With y = 2 and h = 12 the row lines fall at 6, 9 and 12 and the
// column line covers rows 5 to 12, just short of the frame's bottom row 13.
void Grid(TPixmap& p, int x, int y, int w, int h) {
    Rect(p, x, y, w, h, kInk, kGridCell);
    p.Fill(x + 1, y + 1, w - 2, 2, kGridHead);
    for (int r = y + 4; r < y + h - 1; r += 3) HLine(p, x + 1, r, w - 2, kTextLine);
    VLine(p, x + w / 2, y + 3, h - 4, kTextLine);
}

void Key(TPixmap& p, TColor c) {
    Rect(p, 1, 4, 6, 6, kInk, c);
    p.SetPixel(3, 6, clWhite);
    p.SetPixel(4, 7, clWhite);
    p.Fill(7, 6, 8, 2, c);
    HLine(p, 7, 5, 8, kInk);
    HLine(p, 7, 8, 8, kInk);
    VLine(p, 11, 9, 2, kInk);
    VLine(p, 14, 9, 3, kInk);
}

void Gear(TPixmap& p, int cx, int cy, TColor c) {
    for (int y = cy - 5; y <= cy + 5; ++y)
        for (int x = cx - 5; x <= cx + 5; ++x) {
            const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            // d is the squared distance from the centre. Up to 14 is the gear's body, and teeth go
            // on along the axes and diagonals up to 26: 5 pixels out on an axis (25), but 3 on a
            // diagonal (18), as 4 would give 32. Below 3, the middle 3 x 3 pixels stay unpainted
            // as the hole.
            const bool tooth = (x == cx || y == cy || x - cx == y - cy || x - cx == cy - y) && d <= 26;
            if ((d <= 14 || tooth) && d >= 3) p.SetPixel(x, y, c);
        }
}

void Person(TPixmap& p, int x, TColor shirt) {
    Rect(p, x + 2, 1, 5, 5, kInk, kSkin);
    Rect(p, x, 7, 9, 8, kInk, shirt);
}

// Only '#' paints, so other characters leave what is beneath. There must be five rows; each ends
// at its own terminator, so they may differ in length.
void Letter(TPixmap& p, int x, int y, const char* rows[5], TColor c) {
    for (int r = 0; r < 5; ++r)
        for (int k = 0; rows[r][k]; ++k)
            if (rows[r][k] == '#') p.SetPixel(x + k, y + r, c);
}

TPixmap Draw(int entry) {
    TPixmap p(16, 16, clWhite);
    // kShapes is read without a range check, so entry must already be within 0 to 71. There is no
    // default: a shape added without a case would give a blank white picture.
    switch (kShapes[entry]) {
        case shFolder:
            Folder(p);
            break;
        case shAttribute:
            Rect(p, 5, 5, 6, 6, kInk, kTeal);
            break;
        case shColumn:
            Rect(p, 5, 1, 6, 14, kInk, kGridCell);
            p.Fill(6, 2, 4, 2, kGridHead);
            break;
        case shArgument:
            Arrow(p, 1, 8, 13, 3, adRight, kPurple);
            break;
        case shTable:
            Grid(p, 1, 2, 14, 12);
            break;
        case shView:
            Grid(p, 1, 1, 14, 9);
            Rect(p, 2, 10, 5, 5, kInk, kPaper);
            Rect(p, 9, 10, 5, 5, kInk, kPaper);
            HLine(p, 7, 12, 2, kInk);
            break;
        case shMView:
            Grid(p, 1, 1, 14, 9);
            // The clock goes over the grid's lower right corner, so it must come after it. Its
            // hands meet at (11, 12), the middle of the 7 x 7 box.
            Rect(p, 8, 9, 7, 7, kInk, kPaper);
            VLine(p, 11, 10, 3, kInk);
            HLine(p, 11, 12, 3, kInk);
            break;
        case shProcedure:
            Gear(p, 8, 8, kGear);
            break;
        case shFunction: {
            Gear(p, 6, 9, kGear);
            static const char* f[5] = {" ##", "#  ", "###", "#  ", "#  "};
            Letter(p, 12, 1, f, kPurple);
            break;
        }
        case shPrimaryKey:
            Key(p, kGold);
            break;
        case shUniqueKey:
            Key(p, kSilver);
            break;
        case shForeignKey:
            Key(p, kKeyBlue);
            break;
        case shIndex:
            for (int r = 0; r < 4; ++r) {
                Rect(p, 1, 1 + r * 4, 3, 3, kInk, kGridHead);
                HLine(p, 5, 2 + r * 4, 10 - r * 2, kInk);
            }
            break;
        case shTrigger:
            Line(p, 10, 1, 5, 8, kBolt);
            Line(p, 11, 1, 6, 8, kBolt);
            HLine(p, 5, 8, 6, kBolt);
            Line(p, 10, 8, 5, 15, kBolt);
            Line(p, 11, 8, 6, 15, kBolt);
            break;
        case shSequence:
            // From the back card to the front one: k = 2 lies at (5, 1) and k = 0 at (1, 5), last,
            // so that it covers the others and carries the two lines of text.
            for (int k = 2; k >= 0; --k) Rect(p, 1 + k * 2, 5 - k * 2, 10, 10, kCardEdge, kCard);
            HLine(p, 3, 8, 5, kCardEdge);
            HLine(p, 3, 10, 3, kCardEdge);
            break;
        case shUser:
            Person(p, 3, kShirt);
            break;
        case shRole:
            // The second person starts at column 6 and overlaps this one, which ends at column 8,
            // so the order decides who stands in front.
            Person(p, 0, kSilver);
            Person(p, 6, kShirt);
            break;
        case shSchema:
            Rect(p, 1, 4, 14, 11, kBoxEdge, kBox);
            Rect(p, 1, 1, 14, 4, kBoxEdge, kFolderFlap);
            HLine(p, 6, 8, 4, kBoxEdge);
            break;
        case shDatabase:
            Drum(p, 2, 1, 12, 14, kDb, kDbEdge, kDbLid);
            break;
        case shCheck:
            Rect(p, 1, 1, 14, 14, kInk, kPaper);
            Line(p, 3, 8, 6, 11, kCheck);
            Line(p, 6, 11, 12, 4, kCheck);
            Line(p, 3, 9, 6, 12, kCheck);
            Line(p, 6, 12, 12, 5, kCheck);
            break;
        case shDefault: {
            Rect(p, 1, 1, 14, 14, kInk, kPaper);
            static const char* d[5] = {"## ", "# #", "# #", "# #", "## "};
            Letter(p, 5, 4, d, kPurple);
            Letter(p, 9, 4, d, kPurple);
            break;
        }
        case shPermission:
            Rect(p, 3, 7, 10, 8, kInk, kGold);
            Rect(p, 5, 2, 6, 6, kInk, clWhite);
            p.Fill(6, 3, 4, 4, clWhite);
            break;
        case shPackage:
            Rect(p, 1, 3, 14, 12, kBoxEdge, kBox);
            HLine(p, 1, 6, 14, kBoxEdge);
            VLine(p, 7, 3, 12, kBoxEdge);
            VLine(p, 8, 3, 12, kBoxEdge);
            break;
        case shType: {
            Rect(p, 1, 1, 14, 14, kInk, kPaper);
            static const char* t[5] = {"#####", "  #  ", "  #  ", "  #  ", "  #  "};
            Letter(p, 5, 5, t, kTeal);
            break;
        }
        case shSynonym:
            Page(p, 1, 1, 9, 12, kPaper);
            Arrow(p, 6, 12, 9, 2, adRight, kKeyBlue);
            break;
        case shStatistic:
            for (int k = 0; k < 4; ++k) p.Fill(2 + k * 3, 14 - (k + 1) * 3, 2, (k + 1) * 3, kGridHead);
            HLine(p, 1, 14, 14, kInk);
            break;
        case shJob:
            for (int y = 1; y <= 14; ++y)
                for (int x = 1; x <= 14; ++x) {
                    // Squared distances from 30 to 42 give the rim and smaller ones the face: 6
                    // pixels out on an axis is 36, on the rim, and 5 is 25, on the face.
                    const int d = (x - 8) * (x - 8) + (y - 8) * (y - 8);
                    if (d <= 42 && d >= 30)
                        p.SetPixel(x, y, kInk);
                    else if (d < 30)
                        p.SetPixel(x, y, kPaper);
                }
            VLine(p, 8, 4, 5, kInk);
            HLine(p, 8, 8, 4, kInk);
            break;
        case shOther:
            Page(p, 3, 1, 10, 14, kPaper);
            break;
    }
    return p;
}

// The unused index gives this the same signature as Draw, so that DrawnOnce can take either; the
// page is the one shOther draws.
TPixmap DrawOther(int) {
    TPixmap p(16, 16, clWhite);
    Page(p, 3, 1, 10, 14, kPaper);
    return p;
}

} // namespace

const TPixmap* SchCmpPicture(int entry) { return DrawnOnce<Draw, kSchCmpPictureCount>(entry); }
const TPixmap* SchCmpOtherPicture() { return DrawnOnce<DrawOther, 1>(0); }

} // namespace qv
