#include "ui/win/DrawnImages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Kinds.h"
#include "foundation/LogUnit.h"
#include "ui/GridToolbarPictures.h"
#include "ui/DocPictures.h"
#include "ui/PixelArt.h"
#include "ui/SchCmpPictures.h"
#include "ui/ScsPictures.h"
#include "ui/win/GdiCanvas.h"

namespace qv {

bool AddPixmapImages(HIMAGELIST list, int count, const std::function<const TPixmap*(int index)>& picture, TColor mask) {
    if (!list) return false;
    const COLORREF key = RGB(mask & 0xFF, (mask >> 8) & 0xFF, (mask >> 16) & 0xFF);
    for (int i = 0; i < count; ++i) {
        const TPixmap* pm = picture(i);
        HBITMAP bmp = pm && !pm->Empty() ? PixmapToBitmap(*pm) : nullptr;
        const bool added = bmp && ::ImageList_AddMasked(list, bmp, key) >= 0;
        if (bmp) ::DeleteObject(bmp);
        if (!added) {
            ::ImageList_Remove(list, -1);
            return false;
        }
    }
    return true;
}

void LoadRsrcImages(const TBmpRsrc* table, int high, HIMAGELIST images, int first, int last) {
    if (!table || !images) return;
    if (last == -1 || last > high) last = high;
    int cx = 16, cy = 16;
    ImageList_GetIconSize(images, &cx, &cy);
    for (int i = std::max(first, 0); i <= last; ++i) {
        const TPixmap* pic = table[i].name ? FindBitmapResource(std::wstring(table[i].name) + L"0") : nullptr;
        // One image per entry whatever its picture: a missing one (empty, all white) or one
        // narrower than the list would otherwise add none and shift every later image, a wider
        // one several. The picture goes to the top left of a white image of the list's size.
        TPixmap image(cx, cy, clWhite);
        if (pic)
            for (int y = 0; y < std::min(cy, pic->height); ++y)
                for (int x = 0; x < std::min(cx, pic->width); ++x) image.SetPixel(x, y, pic->Pixel(x, y));
        // An image the system cannot make ends the run: the entries after it are missing at the
        // list's end instead of each showing its neighbour's picture.
        HBITMAP bmp = PixmapToBitmap(image);
        const int added = bmp ? ImageList_AddMasked(images, bmp, RGB(255, 255, 255)) : -1;
        if (bmp) ::DeleteObject(bmp);
        if (added < 0) {
            LogWrite(L"Pictures: no image for " + std::wstring(table[i].name ? table[i].name : L"an entry") + L"; " +
                     std::to_wstring(last - i + 1) + L" pictures left out");
            return;
        }
    }
}

void FillCheckStateImages(HIMAGELIST list) {
    AddDrawnImages(list, 6, [](HDC dc, int i) {
        if (i == 0) return;
        RECT b{2, 2, 15, 15};
        const COLORREF frame = i == 4 ? RGB(200, 30, 30) : i == 5 ? RGB(210, 150, 0) : RGB(90, 90, 90);
        HBRUSH white = ::CreateSolidBrush(i == 3 ? RGB(220, 220, 220) : RGB(255, 255, 255));
        ::FillRect(dc, &b, white);
        ::DeleteObject(white);
        HBRUSH fb = ::CreateSolidBrush(frame);
        ::FrameRect(dc, &b, fb);
        if (i == 4 || i == 5) {
            RECT in{3, 3, 14, 14};
            ::FrameRect(dc, &in, fb);
        }
        ::DeleteObject(fb);
        if (i == 2 || i == 3) {
            HPEN pen = ::CreatePen(PS_SOLID, 2, i == 2 ? RGB(20, 20, 20) : RGB(110, 110, 110));
            HGDIOBJ op = ::SelectObject(dc, pen);
            ::MoveToEx(dc, 5, 8, nullptr);
            ::LineTo(dc, 7, 11);
            ::LineTo(dc, 12, 5);
            ::SelectObject(dc, op);
            ::DeleteObject(pen);
        }
    });
}

COLORREF DbTypeColour(int dbType) {
    static const COLORREF colours[kDbTypeCount] = {
        RGB(200, 40, 40),  RGB(170, 30, 60),  RGB(0, 100, 140),  RGB(30, 90, 170),  RGB(40, 80, 150),
        RGB(40, 110, 160), RGB(160, 40, 60),  RGB(50, 100, 160), RGB(120, 40, 140), RGB(20, 80, 130),
        RGB(30, 130, 90),  RGB(220, 110, 30), RGB(30, 140, 110)};
    return dbType >= 0 && dbType < kDbTypeCount ? colours[dbType] : RGB(80, 80, 80);
}

void FillDbTypeImages(HIMAGELIST list) {
    std::vector<TPixmap> kinds;
    for (int t = 0; t < kDbTypeCount; ++t) {
        const COLORREF c = DbTypeColour(t);
        TPixmap& p = kinds.emplace_back(16, 16, clWhite);
        pix::Drum(p, 2, 1, 12, 14, RGBColor(GetRValue(c), GetGValue(c), GetBValue(c)), RGBColor(40, 40, 40));
    }
    // Then a connection group at 13 (a grey drum behind a blue one), a plain object for the
    // types the compare table does not know at 14, and the compare's type pictures from 15 on,
    // each at its type's entry + 15.
    static const TPixmap group = [] {
        TPixmap p(16, 16, clWhite);
        pix::Drum(p, 1, 0, 9, 11, RGBColor(170, 170, 170), RGBColor(70, 70, 70));
        pix::Drum(p, 6, 4, 9, 11, RGBColor(60, 120, 210), RGBColor(30, 50, 100));
        return p;
    }();
    AddPixmapImages(
        list, kSchCmpObjImageCount,
        [&](int t) -> const TPixmap* {
            if (t < kDbTypeCount) return &kinds[size_t(t)];
            if (t == kConnGroupImage) return &group;
            if (t == kSchCmpObjImageBase - 1) return SchCmpOtherPicture();
            return SchCmpPicture(t - kSchCmpObjImageBase);
        },
        clWhite);
}

void FillDocListImages(HIMAGELIST list) { AddPixmapImages(list, dpSaveButton + 1, DocPicture, clWhite); }

void FillTabManagerImages(HIMAGELIST list) {
    std::vector<TPixmap> kinds;
    for (int t = 0; t < kDbTypeCount; ++t) {
        const COLORREF c = DbTypeColour(t);
        TPixmap& p = kinds.emplace_back(16, 16, clWhite);
        pix::Drum(p, 2, 1, 12, 14, RGBColor(GetRValue(c), GetGValue(c), GetBValue(c)), RGBColor(40, 40, 40));
    }
    static const int docs[] = {dpSaved, dpUnsaved, dpRevision};
    AddPixmapImages(
        list, kDbTypeCount + 3,
        [&](int i) { return i < kDbTypeCount ? &kinds[size_t(i)] : DocPicture(docs[i - kDbTypeCount]); }, clWhite);
}

void FillTabToolImages(HIMAGELIST list) {
    static const int tools[] = {dpActivate, dpSave, dpRevisions, dpExecHistory, dpClose};
    AddPixmapImages(
        list, 5, [](int i) { return DocPicture(tools[i]); }, clWhite);
}

void FillScsImages(HIMAGELIST list) { AddPixmapImages(list, kScsImageCount, ScsPicture, clWhite); }

void FillGridToolbarImages(HIMAGELIST list) {
    AddPixmapImages(list, kGridToolbarImageCount, GridToolbarImage, clWhite);
}

} // namespace qv
