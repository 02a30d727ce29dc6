#include "ui/DocPictures.h"

#include "ui/PixelArt.h"

namespace qv {

namespace {

using namespace pix;

const TColor kDiskBody = RGBColor(0x30, 0x50, 0xA0), kDiskLabel = RGBColor(0xE8, 0xEC, 0xF4),
             kLockBody = RGBColor(0xE0, 0xB0, 0x30), kLockEdge = RGBColor(0x80, 0x60, 0x10),
             kOrange = RGBColor(0xF0, 0x80, 0x20), kClockFace = RGBColor(0xF4, 0xF8, 0xFC);

// A plain sheet with a folded corner.
void Sheet(TPixmap& p, int x, int y, int w, int h) {
    Rect(p, x, y, w, h, kInk, kPaper);
    for (int i = 0; i < 4; ++i) HLine(p, x + w - 4 + i, y + i, 4 - i, clWhite);
    Line(p, x + w - 4, y, x + w - 1, y + 3, kInk);
    VLine(p, x + w - 4, y, 4, kInk);
    HLine(p, x + w - 4, y + 3, 4, kInk);
}

void Disk(TPixmap& p, int x, int y, int s) {
    Rect(p, x, y, s, s, kInk, kDiskBody);
    p.Fill(x + 2, y + 1, s - 4, s / 2 - 1, kDiskLabel);
    p.Fill(x + 3, y + s - 3, s - 6, 2, kDiskLabel);
}

void OrangeCross(TPixmap& p, int x, int y, int rows) {
    for (int i = 0; i < rows; ++i) {
        p.SetPixel(x + i, y + i, kOrange), p.SetPixel(x + i + 1, y + i, kOrange);
        p.SetPixel(x + rows - i, y + i, kOrange), p.SetPixel(x + rows - i - 1, y + i, kOrange);
    }
}

void Padlock(TPixmap& p, int x, int y) {
    Rect(p, x + 2, y, 5, 5, kInk, clWhite);
    p.Fill(x + 3, y + 1, 3, 4, clWhite);
    Rect(p, x, y + 4, 9, 6, kLockEdge, kLockBody);
    p.SetPixel(x + 4, y + 6, kInk), p.SetPixel(x + 4, y + 7, kInk);
}

TPixmap Draw(int i) {
    TPixmap p(16, 16, clWhite);
    p.transparent = true;
    switch (i) {
        case dpSaved:
            Sheet(p, 2, 0, 12, 16);
            break;
        case dpUnsaved:
            Sheet(p, 1, 0, 11, 14);
            Disk(p, 7, 7, 9);
            break;
        case dpNew:
            Sheet(p, 1, 0, 11, 14);
            Plus(p, 8, 8, 8, 2);
            break;
        case dpDeleted:
            Sheet(p, 1, 0, 11, 14);
            Cross(p, 8, 9, 7);
            break;
        case dpRevision:
            Page(p, 2, 0, 12, 16, kPaper);
            break;
        case dpLocked:
            Padlock(p, 0, 6);
            break;
        case dpAddedLine:
            Plus(p, 3, 3, 10, 2);
            break;
        case dpDeletedLine:
            OrangeCross(p, 3, 4, 8);
            break;
        case dpSaveButton:
        case dpSave:
            Disk(p, 1, 1, 14);
            break;
        case dpActivate:
            Sheet(p, 1, 0, 11, 14);
            Arrow(p, 4, 11, 10, 3, adRight, kAddGreen);
            break;
        case dpRevisions:
            Page(p, 5, 0, 10, 12, kPaper);
            Page(p, 1, 4, 10, 12, kPaper);
            break;
        case dpClose:
            Cross(p, 3, 4, 8);
            break;
        case dpExecHistory: {
            Rect(p, 1, 1, 14, 14, kInk, kClockFace);
            VLine(p, 8, 4, 5, kInk);
            HLine(p, 8, 8, 4, kInk);
            break;
        }
        default:
            break;
    }
    return p;
}

} // namespace

const TPixmap* DocPicture(int index) { return DrawnOnce<Draw, kDocPictureCount>(index); }

} // namespace qv
