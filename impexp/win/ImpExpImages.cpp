/*
 * Hands MakeDrawnImageList a callback, Draw, which paints one picture for each index. Draw picks
 * the painter by index: lettered tiles for structure nodes, coloured tiles for column classes, the
 * database tree's own glyphs for tables and keys, and corner marks meant to lie over another
 * picture. ImpExpImages builds the list on its first call and registers the tick as an overlay,
 * while ImpExpKeyImage maps a key letter to an index of the same list.
 */
#include "impexp/win/ImpExpImages.h"

#include "explorer/win/DbTreeImages.h"
#include "ui/vcl/win/ImgList.h"

namespace qv {

namespace {

void Fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = ::CreateSolidBrush(c);
    ::FillRect(dc, &r, b);
    ::DeleteObject(b);
}

// A letter or two in bold on a rounded tile in c (the structure's node kinds).
void Tile(HDC dc, COLORREF c, const wchar_t* text) {
    // Brush and pen share one colour, so the tile shows no separate outline. Both are selected out
    // again before they are deleted, because GDI objects must not be deleted while a device
    // context still holds them.
    HBRUSH b = ::CreateSolidBrush(c);
    HPEN pen = ::CreatePen(PS_SOLID, 1, c);
    HGDIOBJ ob = ::SelectObject(dc, b), op = ::SelectObject(dc, pen);
    ::RoundRect(dc, 1, 2, 15, 14, 4, 4);
    ::SelectObject(dc, ob);
    ::SelectObject(dc, op);
    ::DeleteObject(b);
    ::DeleteObject(pen);
    LOGFONTW lf{};
    // A negative height asks for the character height instead of the cell height. Without
    // antialiasing the letters keep hard edges, so no blended pixels appear at this size.
    lf.lfHeight = -10;
    lf.lfWeight = FW_BOLD;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    HFONT f = ::CreateFontIndirectW(&lf);
    HGDIOBJ of = ::SelectObject(dc, f);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    RECT r{1, 2, 15, 14};
    ::DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, of);
    ::DeleteObject(f);
}

// A column: a square tile in the type class's colour with the class's sign (12, ab, 01).
void ColumnTile(HDC dc, COLORREF c, const wchar_t* sign) {
    const RECT r{1, 3, 15, 13};
    Fill(dc, r, c);
    LOGFONTW lf{};
    lf.lfHeight = -9;
    lf.lfWeight = FW_BOLD;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    HFONT f = ::CreateFontIndirectW(&lf);
    HGDIOBJ of = ::SelectObject(dc, f);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    // DrawTextW takes a writable RECT, so the constant tile rectangle is copied first.
    RECT t = r;
    ::DrawTextW(dc, sign, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, of);
    ::DeleteObject(f);
}

// A small round mark in the lower right corner, drawn over another picture.
void Dot(HDC dc, COLORREF c, const wchar_t* sign) {
    HBRUSH b = ::CreateSolidBrush(c);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ ob = ::SelectObject(dc, b), op = ::SelectObject(dc, pen);
    ::Ellipse(dc, 7, 7, 16, 16);
    ::SelectObject(dc, ob);
    ::SelectObject(dc, op);
    ::DeleteObject(b);
    ::DeleteObject(pen);
    if (!sign) return;
    HPEN white = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    op = ::SelectObject(dc, white);
    // LineTo leaves out its end point: the stem of "!" covers rows 9 to 11 and its dot row 13
    // only, so row 12 stays open as the gap.
    if (sign[0] == L'!') {
        ::MoveToEx(dc, 11, 9, nullptr);
        ::LineTo(dc, 11, 12);
        ::MoveToEx(dc, 11, 13, nullptr);
        ::LineTo(dc, 11, 14);
    } else if (sign[0] == L'+') {
        ::MoveToEx(dc, 9, 11, nullptr);
        ::LineTo(dc, 14, 11);
        ::MoveToEx(dc, 11, 9, nullptr);
        ::LineTo(dc, 11, 14);
    } else {
        // Half: the right half filled white.
        RECT h{11, 9, 14, 14};
        Fill(dc, h, RGB(255, 255, 255));
    }
    ::SelectObject(dc, op);
    ::DeleteObject(white);
}

void Draw(HDC dc, int index) {
    const RECT all{0, 0, 16, 16};
    // Uses the database tree's painter, so tables and keys look the same here as they do in that
    // tree.
    auto tree = [&](TDbTreeGlyph g, TDbTreeMark m, TObjType kind) {
        TDbTreeImage im;
        im.glyph = g;
        im.mark = m;
        im.kind = kind;
        DrawDbTreeImage(dc, all, im);
    };
    switch (index) {
        case iiElement:
            Tile(dc, RGB(50, 100, 180), L"<>");
            break;
        case iiAttribute:
            Tile(dc, RGB(40, 140, 80), L"@");
            break;
        case iiValue:
            Tile(dc, RGB(130, 130, 130), L"v");
            break;
        case iiTable:
            tree(dgTable, dmNone, otTable);
            break;
        case iiNumberColumn:
            ColumnTile(dc, RGB(200, 110, 20), L"12");
            break;
        case iiTextColumn:
            ColumnTile(dc, RGB(30, 130, 120), L"ab");
            break;
        case iiOtherColumn:
            ColumnTile(dc, RGB(120, 120, 140), L"01");
            break;
        case iiMappedMark: {
            // A green tick in the lower right corner.
            HPEN pen = ::CreatePen(PS_SOLID, 2, RGB(20, 150, 40));
            HGDIOBJ op = ::SelectObject(dc, pen);
            ::MoveToEx(dc, 8, 11, nullptr);
            ::LineTo(dc, 10, 14);
            ::LineTo(dc, 15, 8);
            ::SelectObject(dc, op);
            ::DeleteObject(pen);
            break;
        }
        case iiPrimaryKey:
            tree(dgKey, dmPrimaryKey, otNone);
            break;
        case iiForeignKey:
            tree(dgKey, dmForeignKey, otNone);
            break;
        case iiUniqueKey:
            tree(dgKey, dmUniqueKey, otNone);
            break;
        case iiIndex:
            tree(dgIndex, dmNone, otNone);
            break;
        case iiTableError:
            Dot(dc, RGB(210, 40, 40), L"!");
            break;
        case iiTablePartly:
            Dot(dc, RGB(230, 150, 20), L"/");
            break;
        case iiTableNew:
            Dot(dc, RGB(40, 160, 60), L"+");
            break;
        default:
            break;
    }
}

} // namespace

HIMAGELIST ImpExpImages() {
    static HIMAGELIST list = [] {
        // iiImageCount stands last in the enum and so equals the number of pictures. A new picture
        // needs an entry before it and a case in Draw; without the case its cell gets no drawing.
        HIMAGELIST l = MakeDrawnImageList(iiImageCount, Draw);
        if (l) ImageList_SetOverlayImage(l, iiMappedMark, 1);
        return l;
    }();
    // If the list could not be made, the null is kept as well, and later calls do not try again.
    return list;
}

// F and R share one picture. Callers have to test for a result of 0 or more before drawing, since
// -1 is no index of the list.
int ImpExpKeyImage(wchar_t key) {
    switch (key) {
        case L'P':
            return iiPrimaryKey;
        case L'F':
        case L'R':
            return iiForeignKey;
        case L'U':
            return iiUniqueKey;
        case L'I':
            return iiIndex;
        default:
            return -1;
    }
}

} // namespace qv
