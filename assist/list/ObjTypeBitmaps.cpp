#include "assist/list/ObjTypeBitmaps.h"

#include <memory>

#include "assist/list/HintIcons.h"

namespace qv {

TBmpRsrc ObjTypeBitmaps[odtLast + 1] = {};

namespace {

const wchar_t* EntryName(int t) {
    switch (t) {
        case otNone:
            return L"bmpExpand";
        case otTable:
            return L"bmpDbTable";
        case otView:
            return L"bmpDbView";
        case otMView:
            return L"bmpDbMatView";
        case odtStr:
            return L"bmpDbtStr";
        case odtNum:
            return L"bmpDbtNum";
        case odtDate:
        case odtRaw:
        case odtRecord:
        case odtLast:
            return L"bmpDbtField";
        default:
            return L"bmpDbObject";
    }
}

// A 9 x 9 box on a transparent white ground with a minus, and a plus unless open; hot boxes
// are drawn blue.
TPixmap ExpandBox(bool open, bool hot) {
    TPixmap p(9, 9, clWhite);
    const TColor edge = hot ? RGBColor(0x33, 0x66, 0xCC) : RGBColor(0x80, 0x80, 0x80);
    const TColor ink = hot ? RGBColor(0x10, 0x40, 0xA0) : RGBColor(0x20, 0x20, 0x20);
    p.Fill(0, 0, 9, 1, edge);
    p.Fill(0, 8, 9, 1, edge);
    p.Fill(0, 0, 1, 9, edge);
    p.Fill(8, 0, 1, 9, edge);
    p.Fill(1, 1, 7, 7, RGBColor(0xFE, 0xFE, 0xFE));
    p.Fill(2, 4, 5, 1, ink);
    if (!open) p.Fill(4, 2, 1, 5, ink);
    p.transparent = true;
    return p;
}

// The glyph a block's title shows: a chevron down when collapsed, up when expanded.
TPixmap Chevron(bool up, bool hot) {
    TPixmap p(9, 9, clWhite);
    const TColor ink = hot ? RGBColor(0x10, 0x40, 0xA0) : RGBColor(0x40, 0x40, 0x40);
    for (int i = 0; i < 4; ++i) {
        const int y = up ? 5 - i : 3 + i;
        p.Fill(1 + i, y, 2, 1, ink);
        p.Fill(6 - i, y, 2, 1, ink);
    }
    p.transparent = true;
    return p;
}

// A 16 x 16 picture of a data-type class on a transparent white ground.
TPixmap TypePicture(int t) {
    TPixmap p(16, 16, clWhite);
    const TColor frame = RGBColor(0x90, 0x90, 0x90), body = RGBColor(0xF2, 0xF2, 0xEA);
    p.Fill(2, 4, 12, 9, frame);
    p.Fill(3, 5, 10, 7, body);
    const TColor ink = t == odtStr ? RGBColor(0xB0, 0x30, 0x30) : t == odtNum ? RGBColor(0x20, 0x50, 0xB0) : frame;
    if (t == odtStr) { // "ab"
        p.Fill(5, 7, 2, 1, ink);
        p.Fill(4, 8, 1, 3, ink);
        p.Fill(5, 10, 2, 1, ink);
        p.Fill(7, 8, 1, 3, ink);
        p.Fill(9, 6, 1, 5, ink);
        p.Fill(10, 8, 2, 1, ink);
        p.Fill(10, 10, 2, 1, ink);
        p.Fill(12, 8, 1, 3, ink);
    } else if (t == odtNum) { // "12"
        p.Fill(6, 6, 1, 5, ink);
        p.Fill(5, 7, 1, 1, ink);
        p.Fill(9, 6, 3, 1, ink);
        p.Fill(11, 7, 1, 1, ink);
        p.Fill(10, 8, 1, 1, ink);
        p.Fill(9, 9, 1, 1, ink);
        p.Fill(9, 10, 3, 1, ink);
    } else {
        p.Fill(5, 8, 6, 1, ink);
    }
    p.transparent = true;
    return p;
}

std::unique_ptr<TPNBmp> Entry(int t) {
    auto bmp = std::make_unique<TPNBmp>(nullptr);
    bmp->items.clear();
    auto add = [&](TPixmap pm) { bmp->items.push_back(std::make_unique<TPixmap>(std::move(pm))); };
    if (t == otNone) {
        add(ExpandBox(false, false));
        add(ExpandBox(true, false));
        add(Chevron(false, false));
        add(Chevron(true, false));
        add(ExpandBox(false, true));
        add(ExpandBox(true, true));
        add(Chevron(false, true));
        add(Chevron(true, true));
    } else if (t > otLast) {
        add(TypePicture(t));
    } else if (const TPixmap* icon = ObjKindIcon(TObjType(t))) {
        TPixmap pm = *icon;
        pm.transparent = true;
        add(std::move(pm));
    } else {
        return nullptr;
    }
    return bmp;
}

} // namespace

void InitObjTypeBitmaps(TColor bg) {
    if (ObjTypeBitmaps[odtLast].name) return;
    for (int t = 0; t <= odtLast; ++t) {
        TBmpRsrc& e = ObjTypeBitmaps[t];
        e.name = EntryName(t);
        e.opaque = false;
        std::unique_ptr<TPNBmp> bmp = Entry(t);
        e.cnt = bmp ? std::uint8_t(bmp->Count()) : 0;
        if (bmp && bg != 0) bmp->SetBgColor(bg);
        e.bmp = bmp.release();
    }
}

void FreeObjTypeBitmaps() {
    for (TBmpRsrc& e : ObjTypeBitmaps) {
        delete e.bmp;
        e = {};
    }
}

const TPixmap* ObjTypePicture(int objType, int state) {
    if (objType < 0 || objType > odtLast) return nullptr;
    TBmpRsrc& e = ObjTypeBitmaps[objType];
    return e.bmp ? e.bmp->GetItem(state) : nullptr;
}

} // namespace qv
