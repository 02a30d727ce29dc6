#include "explorer/win/DbTreeImages.h"

#include "assist/list/AssistPan.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/win/DrawnImages.h"

#include <algorithm>

namespace qv {

namespace {

// Pens and brushes selected for one shape and given back.
class TShape {
public:
    TShape(HDC dc, COLORREF line, COLORREF fill, bool hollow = false)
        : dc_(dc), pen_(::CreatePen(PS_SOLID, 1, line)), brush_(hollow ? nullptr : ::CreateSolidBrush(fill)) {
        oldPen_ = ::SelectObject(dc, pen_);
        oldBrush_ = ::SelectObject(dc, brush_ ? static_cast<HGDIOBJ>(brush_) : ::GetStockObject(NULL_BRUSH));
    }
    ~TShape() {
        ::SelectObject(dc_, oldPen_);
        ::SelectObject(dc_, oldBrush_);
        ::DeleteObject(pen_);
        if (brush_) ::DeleteObject(brush_);
    }
    TShape(const TShape&) = delete;
    TShape& operator=(const TShape&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ oldPen_, oldBrush_;
};

COLORREF Mix(COLORREF a, COLORREF b, int percentA) {
    auto m = [&](int x, int y) { return (x * percentA + y * (100 - percentA)) / 100; };
    return RGB(m(GetRValue(a), GetRValue(b)), m(GetGValue(a), GetGValue(b)), m(GetBValue(a), GetBValue(b)));
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
}

void Box(HDC dc, int l, int t, int r, int b, COLORREF line, COLORREF fill) {
    TShape s(dc, line, fill);
    ::Rectangle(dc, l, t, r, b);
}

// A grid: a header band and cells (tables and views).
void Grid(HDC dc, int x, int y, COLORREF c, COLORREF head) {
    Box(dc, x + 1, y + 2, x + 15, y + 14, c, RGB(255, 255, 255));
    Box(dc, x + 1, y + 2, x + 15, y + 6, c, head);
    TShape s(dc, Mix(c, RGB(255, 255, 255), 60), 0, true);
    Line(dc, x + 2, y + 9, x + 14, y + 9);
    Line(dc, x + 6, y + 6, x + 6, y + 13);
    Line(dc, x + 10, y + 6, x + 10, y + 13);
}

// A letter on a rounded badge in the kind's colour (routines, types, packages ...).
void Badge(HDC dc, int x, int y, COLORREF c, const wchar_t* letter) {
    {
        TShape s(dc, c, c);
        ::RoundRect(dc, x + 1, y + 1, x + 15, y + 15, 5, 5);
    }
    LOGFONTW lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_BOLD;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    HFONT f = ::CreateFontIndirectW(&lf);
    HGDIOBJ old = ::SelectObject(dc, f);
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = ::SetTextColor(dc, RGB(255, 255, 255));
    RECT tr{x + 1, y + 1, x + 15, y + 15};
    ::DrawTextW(dc, letter, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, old);
    ::DeleteObject(f);
}

void Folder(HDC dc, int x, int y) {
    const COLORREF edge = RGB(176, 128, 32), fill = RGB(246, 208, 104);
    TShape s(dc, edge, fill);
    POINT tab[] = {{x + 1, y + 4}, {x + 1, y + 2}, {x + 6, y + 2}, {x + 8, y + 4}};
    ::Polygon(dc, tab, 4);
    ::Rectangle(dc, x + 1, y + 4, x + 15, y + 14);
}

void Database(HDC dc, int x, int y, COLORREF c) {
    const COLORREF fill = Mix(c, RGB(255, 255, 255), 45);
    TShape s(dc, c, fill);
    ::Rectangle(dc, x + 2, y + 4, x + 14, y + 13);
    ::Ellipse(dc, x + 2, y + 10, x + 14, y + 15);
    ::Ellipse(dc, x + 2, y + 1, x + 14, y + 7);
    TShape cover(dc, fill, fill);
    ::Rectangle(dc, x + 3, y + 7, x + 13, y + 12);
}

void Schema(HDC dc, int x, int y, COLORREF c) {
    Box(dc, x + 1, y + 2, x + 15, y + 14, c, Mix(c, RGB(255, 255, 255), 20));
    Box(dc, x + 3, y + 4, x + 8, y + 8, c, c);
    Box(dc, x + 9, y + 4, x + 13, y + 8, c, Mix(c, RGB(255, 255, 255), 55));
    Box(dc, x + 3, y + 9, x + 13, y + 12, c, Mix(c, RGB(255, 255, 255), 55));
}

void Column(HDC dc, int x, int y, COLORREF c, bool argument) {
    const COLORREF fill = Mix(c, RGB(255, 255, 255), argument ? 25 : 55);
    Box(dc, x + 2, y + 5, x + 14, y + 11, c, fill);
    if (argument) {
        TShape s(dc, c, c);
        POINT arrow[] = {{x + 6, y + 6}, {x + 10, y + 8}, {x + 6, y + 10}};
        ::Polygon(dc, arrow, 3);
    }
}

void Key(HDC dc, int x, int y, COLORREF c) {
    TShape s(dc, c, Mix(c, RGB(255, 255, 255), 40));
    ::Ellipse(dc, x + 1, y + 4, x + 8, y + 11);
    Line(dc, x + 7, y + 7, x + 15, y + 7);
    Line(dc, x + 12, y + 7, x + 12, y + 11);
    Line(dc, x + 14, y + 7, x + 14, y + 10);
}

void Index(HDC dc, int x, int y, COLORREF c) {
    TShape s(dc, c, c);
    for (int i = 0; i < 3; ++i) Line(dc, x + 2, y + 4 + i * 4, x + 9 - i * 2, y + 4 + i * 4);
    POINT arrow[] = {{x + 11, y + 3},  {x + 14, y + 8}, {x + 12, y + 8}, {x + 12, y + 13},
                     {x + 10, y + 13}, {x + 10, y + 8}, {x + 8, y + 8}};
    ::Polygon(dc, arrow, 7);
}

void Trigger(HDC dc, int x, int y, COLORREF c) {
    TShape s(dc, c, Mix(c, RGB(255, 200, 0), 30));
    POINT bolt[] = {{x + 9, y + 1}, {x + 3, y + 9}, {x + 8, y + 9}, {x + 6, y + 15}, {x + 13, y + 6}, {x + 8, y + 6}};
    ::Polygon(dc, bolt, 6);
}

void Check(HDC dc, int x, int y, COLORREF c) {
    HPEN pen = ::CreatePen(PS_SOLID, 2, c);
    HGDIOBJ old = ::SelectObject(dc, pen);
    Line(dc, x + 3, y + 8, x + 6, y + 12);
    Line(dc, x + 6, y + 12, x + 13, y + 3);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void Statistic(HDC dc, int x, int y, COLORREF c) {
    Box(dc, x + 2, y + 9, x + 5, y + 14, c, c);
    Box(dc, x + 6, y + 5, x + 9, y + 14, c, c);
    Box(dc, x + 10, y + 2, x + 13, y + 14, c, c);
}

void File(HDC dc, int x, int y) {
    const COLORREF c = RGB(96, 96, 96);
    TShape s(dc, c, RGB(255, 255, 255));
    POINT page[] = {{x + 3, y + 1}, {x + 10, y + 1}, {x + 13, y + 4}, {x + 13, y + 15}, {x + 3, y + 15}};
    ::Polygon(dc, page, 5);
    Line(dc, x + 10, y + 1, x + 10, y + 4);
    Line(dc, x + 10, y + 4, x + 13, y + 4);
    TShape t(dc, RGB(64, 96, 192), 0, true);
    for (int i = 0; i < 3; ++i) Line(dc, x + 5, y + 7 + i * 2, x + 11, y + 7 + i * 2);
}

void User(HDC dc, int x, int y, COLORREF c) {
    TShape s(dc, c, Mix(c, RGB(255, 255, 255), 45));
    ::Ellipse(dc, x + 5, y + 1, x + 11, y + 7);
    ::Chord(dc, x + 2, y + 8, x + 14, y + 20, x + 14, y + 14, x + 2, y + 14);
}

void Mark(HDC dc, int x, int y, TDbTreeMark m) {
    // Marks sit in the picture's lower corner, over a white rim so they read on any picture.
    switch (m) {
        case dmPrimaryKey:
        case dmForeignKey:
        case dmUniqueKey: {
            const COLORREF c = m == dmPrimaryKey   ? RGB(200, 150, 0)
                               : m == dmForeignKey ? RGB(80, 110, 170)
                                                   : RGB(40, 150, 60);
            TShape rim(dc, RGB(255, 255, 255), RGB(255, 255, 255));
            ::Rectangle(dc, x + 6, y + 9, x + 16, y + 16);
            TShape s(dc, c, c);
            ::Ellipse(dc, x + 7, y + 10, x + 11, y + 15);
            Line(dc, x + 10, y + 12, x + 15, y + 12);
            Line(dc, x + 14, y + 12, x + 14, y + 15);
            return;
        }
        case dmIndex: {
            TShape s(dc, RGB(40, 90, 200), RGB(40, 90, 200));
            POINT tri[] = {{x + 10, y + 9}, {x + 15, y + 15}, {x + 10, y + 15}};
            ::Polygon(dc, tri, 3);
            return;
        }
        case dmGroup: {
            Box(dc, x + 9, y + 9, x + 16, y + 16, RGB(96, 96, 96), RGB(255, 255, 255));
            TShape s(dc, RGB(96, 96, 96), 0, true);
            Line(dc, x + 11, y + 12, x + 15, y + 12);
            Line(dc, x + 12, y + 10, x + 12, y + 15);
            return;
        }
        case dmError: {
            TShape s(dc, RGB(255, 255, 255), RGB(210, 30, 30));
            ::Ellipse(dc, x + 7, y + 7, x + 16, y + 16);
            HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
            HGDIOBJ old = ::SelectObject(dc, pen);
            Line(dc, x + 9, y + 9, x + 14, y + 14);
            Line(dc, x + 13, y + 9, x + 8, y + 14);
            ::SelectObject(dc, old);
            ::DeleteObject(pen);
            return;
        }
        case dmScsModified:
        case dmScsNew:
        case dmScsDelDB: {
            // Source control: an orange dot with a stroke (edited), a green one with a plus (a
            // file of its own), a grey one with a minus (gone from the database).
            const COLORREF c = m == dmScsModified ? RGB(230, 120, 0)
                               : m == dmScsNew    ? RGB(30, 150, 50)
                                                  : RGB(120, 120, 120);
            TShape s(dc, RGB(255, 255, 255), c);
            ::Ellipse(dc, x + 7, y + 7, x + 16, y + 16);
            HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
            HGDIOBJ old = ::SelectObject(dc, pen);
            if (m == dmScsModified) {
                Line(dc, x + 11, y + 9, x + 11, y + 14);
            } else {
                Line(dc, x + 9, y + 11, x + 14, y + 11);
                if (m == dmScsNew) Line(dc, x + 11, y + 9, x + 11, y + 14);
            }
            ::SelectObject(dc, old);
            ::DeleteObject(pen);
            return;
        }
        case dmNone:
            return;
    }
}

} // namespace

void DrawDbTreeImage(HDC dc, const RECT& r, const TDbTreeImage& im) {
    const int x = r.left + std::max<int>(0, (r.right - r.left - 16) / 2);
    const int y = r.top + std::max<int>(0, (r.bottom - r.top - 16) / 2);
    // An extended object shows its schema-compare type's picture.
    if (im.exImage > 0) {
        SharedRes().ilSchCmpObj.Register(FillDbTypeImages);
        if (HIMAGELIST l = SharedRes().ilSchCmpObj.Handle(); l && im.exImage < ImageList_GetImageCount(l)) {
            ImageList_Draw(l, im.exImage, dc, x, y, ILD_TRANSPARENT);
            Mark(dc, x, y, im.mark);
            return;
        }
    }
    const COLORREF c = KindColor(im.kind);
    switch (im.glyph) {
        case dgNone:
            break;
        case dgFolder:
            Folder(dc, x, y);
            break;
        case dgDatabase:
            Database(dc, x, y, c);
            break;
        case dgSchema:
            Schema(dc, x, y, c);
            break;
        case dgUser:
            User(dc, x, y, c);
            break;
        case dgTable:
            Grid(dc, x, y, c, Mix(c, RGB(255, 255, 255), 70));
            break;
        case dgView:
            Grid(dc, x, y, RGB(40, 120, 150), RGB(120, 190, 210));
            break;
        case dgMView:
            Grid(dc, x, y, RGB(40, 120, 150), RGB(120, 190, 210));
            Box(dc, x + 9, y + 9, x + 15, y + 15, RGB(40, 120, 150), RGB(40, 120, 150));
            break;
        case dgProc:
            Badge(dc, x, y, c, L"P");
            break;
        case dgFunc:
            Badge(dc, x, y, c, L"F");
            break;
        case dgSynonym:
            Badge(dc, x, y, c, L"Y");
            break;
        case dgSequence:
            Badge(dc, x, y, c, L"#");
            break;
        case dgType:
            Badge(dc, x, y, RGB(120, 70, 150), L"T");
            break;
        case dgPackage:
            Badge(dc, x, y, c, L"K");
            break;
        case dgTrigger:
            Trigger(dc, x, y, RGB(190, 110, 0));
            break;
        case dgColumn:
            Column(dc, x, y, c, false);
            break;
        case dgArgument:
            Column(dc, x, y, c, true);
            break;
        case dgKey:
            Key(dc, x, y, RGB(200, 150, 0));
            break;
        case dgIndex:
            Index(dc, x, y, RGB(40, 90, 200));
            break;
        case dgCheck:
            Check(dc, x, y, RGB(40, 150, 60));
            break;
        case dgDefault:
            Badge(dc, x, y, RGB(110, 110, 110), L"D");
            break;
        case dgStatistic:
            Statistic(dc, x, y, RGB(90, 110, 160));
            break;
        case dgFile:
            File(dc, x, y);
            break;
        case dgConnection:
            Database(dc, x, y, RGB(60, 60, 140));
            break;
        case dgOther:
            Badge(dc, x, y, RGB(128, 128, 128), L"?");
            break;
    }
    Mark(dc, x, y, im.mark);
}

namespace {

// One picture added to the list, drawn over a key colour.
int AddImage(HIMAGELIST il, const TDbTreeImage& im) {
    const COLORREF key = RGB(255, 0, 255);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    const RECT r{0, 0, 16, 16};
    HBRUSH back = ::CreateSolidBrush(key);
    ::FillRect(dc, &r, back);
    ::DeleteObject(back);
    DrawDbTreeImage(dc, r, im);
    ::SelectObject(dc, old);
    const int at = ImageList_AddMasked(il, bmp, key);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return at;
}

} // namespace

namespace {

// The explorer's own pictures: the error mark.
void FillExplImages(HIMAGELIST list) {
    ImageList_SetOverlayImage(list, AddImage(list, {dgNone, dmError, otNone}), kDbTreeErrorOverlay);
}

// The extension list: its first picture, the same-name group mark, joins the explorer's list.
void FillExplExtImages(HIMAGELIST list) { AddImage(list, {dgNone, dmGroup, otNone}); }

// After the shared module's step (the extension's picture, then the count): the group mark's
// overlay, then the object pictures from the base on.
void FillObjectImages(HIMAGELIST list) {
    ImageList_SetOverlayImage(list, ImageList_GetImageCount(list) - 1, kDbTreeGroupOverlay);
    AddImage(list, {dgFolder, dmNone, otNone});
    for (int t = otNone; t <= otLast; ++t) AddImage(list, {DbTreeKindGlyph(TObjType(t)), dmNone, TObjType(t)});
}

TSharedRes& ExplRes() {
    TSharedRes& res = SharedRes();
    RegisterDbTreeImages(res);
    return res;
}

} // namespace

void RegisterDbTreeImages(TSharedRes& res) {
    res.ilDBExpl.Register(FillExplImages, FillObjectImages);
    res.ilDBExplExt.Register(FillExplExtImages);
}

HIMAGELIST DbTreeImageList() { return ExplRes().ilDBExpl.Handle(); }

int DbExplImageCount() { return ExplRes().DbExplImageCount(); }

int DbTreeFolderImage() { return DbTreeImageList() ? DbExplImageCount() : -1; }

int DbTreeKindImage(TObjType kind) {
    if (!DbTreeImageList()) return -1;
    return DbExplImageCount() + 1 + int(kind <= otLast ? kind : otLast);
}

} // namespace qv
