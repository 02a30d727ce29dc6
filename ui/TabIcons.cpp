// Our own pictures of the result tabs, drawn pixel by pixel like the rest of ui/PanPictures:
// white at the corners, which the tabs leave out as the transparent colour.
#include "ui/TabIcons.h"

#include <cmath>

namespace qv {

TBmpRsrc resultTabIcons[4] = {
    {1, false, L"bmpTabWarn", nullptr, nullptr},
    {1, false, L"bmpTabError", nullptr, nullptr},
    {1, false, L"bmpTabTable", nullptr, nullptr},
    {1, false, L"bmpTabView", nullptr, nullptr},
};

TBmpRsrc ddlTabIcons[10] = {
    {1, false, L"bmpTabError", nullptr, nullptr},    {1, false, L"bmpTabProc", nullptr, nullptr},
    {1, false, L"bmpTabFunc", nullptr, nullptr},     {1, false, L"bmpTabPack", nullptr, nullptr},
    {1, false, L"bmpTabSyn", nullptr, nullptr},      {1, false, L"bmpTabViewDDL", nullptr, nullptr},
    {1, false, L"bmpTabTableDDL", nullptr, nullptr}, {1, false, L"bmpTabSequence", nullptr, nullptr},
    {1, false, L"bmpTabInfo", nullptr, nullptr},     {1, false, L"bmpTabExecPlan", nullptr, nullptr},
};

TBmpRsrc& DdlTabIcon(int icon) { return ddlTabIcons[icon >= 0 && icon < 10 ? icon : 0]; }

namespace {

constexpr int kSize = 16;

// A code page: a framed sheet with lines of text, its corner folded, in the kind's colour.
TPixmap CodeSheet(TColor frame, TColor ink) {
    TPixmap p(kSize, kSize, clWhite);
    p.Fill(2, 1, 11, 14, frame);
    p.Fill(3, 2, 9, 12, RGBColor(0xFF, 0xFF, 0xFF));
    p.Fill(10, 1, 3, 3, clWhite);
    p.Fill(10, 3, 2, 1, frame);
    p.Fill(11, 2, 1, 1, frame);
    for (int r = 0; r < 4; ++r) p.Fill(4, 5 + r * 2, r % 2 ? 5 : 7, 1, ink);
    return p;
}

// A yellow triangle with a dark exclamation mark.
TPixmap WarnSign() {
    const TColor edge = RGBColor(0xB0, 0x80, 0x00), fill = RGBColor(0xFF, 0xD0, 0x30), ink = RGBColor(0x30, 0x20, 0x00);
    TPixmap p(kSize, kSize, clWhite);
    for (int y = 1; y <= 14; ++y) {
        const int half = (y - 1) / 2; // the triangle widens one pixel every two rows
        for (int x = 7 - half; x <= 8 + half; ++x) {
            const bool border = y == 14 || x == 7 - half || x == 8 + half;
            p.SetPixel(x, y, border ? edge : fill);
        }
    }
    p.Fill(7, 5, 2, 5, ink);
    p.Fill(7, 11, 2, 2, ink);
    return p;
}

// A red disc with a white cross.
TPixmap ErrorSign() {
    const TColor edge = RGBColor(0x9A, 0x10, 0x10), fill = RGBColor(0xE0, 0x30, 0x30);
    TPixmap p(kSize, kSize, clWhite);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double d = std::hypot(x + 0.5 - 8.0, y + 0.5 - 8.0);
            if (d <= 6.2)
                p.SetPixel(x, y, fill);
            else if (d <= 7.0)
                p.SetPixel(x, y, edge);
        }
    for (int i = 0; i < 6; ++i) {
        p.Fill(5 + i, 5 + i, 1, 1, clWhite);
        p.Fill(6 + i, 5 + i, 1, 1, clWhite);
        p.Fill(10 - i, 5 + i, 1, 1, clWhite);
        p.Fill(11 - i, 5 + i, 1, 1, clWhite);
    }
    return p;
}

// A grid of three columns and four rows under a coloured header band.
TPixmap Grid(TColor head, TColor line, TColor cell) {
    TPixmap p(kSize, kSize, clWhite);
    p.Fill(1, 2, 14, 12, line);
    p.Fill(2, 3, 12, 2, head);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.Fill(2 + c * 4, 6 + r * 3, 3, 2, cell);
    return p;
}

// The plan pane's tab ("bmpTabExecPlan", two pictures: normal and active): three operator boxes
// joined as a small tree, the active one in stronger colours.
TPixmap PlanTree(TColor box, TColor line) {
    TPixmap p(kSize, kSize, clWhite);
    p.Fill(1, 1, 6, 5, box);
    p.Fill(9, 5, 6, 4, box);
    p.Fill(9, 11, 6, 4, box);
    p.Fill(3, 6, 1, 7, line);
    p.Fill(3, 7, 6, 1, line);
    p.Fill(3, 13, 6, 1, line);
    return p;
}

} // namespace

void AddTabIconPictures(std::map<std::wstring, TPixmap>& m) {
    m[L"BMPTABEXECPLAN0"] = PlanTree(RGBColor(0x8C, 0xA8, 0xD0), RGBColor(0x60, 0x60, 0x60));
    m[L"BMPTABEXECPLAN1"] = PlanTree(RGBColor(0x2B, 0x57, 0x9A), RGBColor(0x20, 0x20, 0x20));
    m[L"BMPTABWARN0"] = WarnSign();
    m[L"BMPTABERROR0"] = ErrorSign();
    m[L"BMPTABTABLE0"] = Grid(RGBColor(0x2B, 0x57, 0x9A), RGBColor(0x6A, 0x8C, 0xC0), RGBColor(0xF4, 0xF8, 0xFF));
    // A query result: the same grid with a green header and a lens over its corner.
    TPixmap view = Grid(RGBColor(0x2E, 0x8B, 0x57), RGBColor(0x7A, 0xB8, 0x90), RGBColor(0xF4, 0xFF, 0xF6));
    const TColor lens = RGBColor(0x40, 0x40, 0x40);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const double d = std::hypot(x + 0.5 - 10.5, y + 0.5 - 9.5);
            if (d >= 2.2 && d <= 3.3) view.SetPixel(x, y, lens);
        }
    view.Fill(13, 12, 2, 2, lens);
    view.SetPixel(14, 14, lens);
    m[L"BMPTABVIEW0"] = view;
    // The DDL kinds: a table's and a view's code as their grids with a code line, routines,
    // packages and synonyms as code sheets of their colour, a sequence as rising bars.
    TPixmap tableDdl = Grid(RGBColor(0x8B, 0x5A, 0x2B), RGBColor(0xC0, 0x9A, 0x70), RGBColor(0xFF, 0xF8, 0xF0));
    tableDdl.Fill(2, 13, 12, 1, RGBColor(0x40, 0x40, 0x40));
    m[L"BMPTABTABLEDDL0"] = tableDdl;
    TPixmap viewDdl = Grid(RGBColor(0x2E, 0x8B, 0x57), RGBColor(0x7A, 0xB8, 0x90), RGBColor(0xF4, 0xFF, 0xF6));
    viewDdl.Fill(2, 13, 12, 1, RGBColor(0x40, 0x40, 0x40));
    m[L"BMPTABVIEWDDL0"] = viewDdl;
    m[L"BMPTABPROC0"] = CodeSheet(RGBColor(0x80, 0x40, 0xA0), RGBColor(0x60, 0x30, 0x80));
    m[L"BMPTABFUNC0"] = CodeSheet(RGBColor(0xC0, 0x60, 0x10), RGBColor(0x90, 0x48, 0x10));
    TPixmap pack = CodeSheet(RGBColor(0x70, 0x50, 0x30), RGBColor(0x70, 0x50, 0x30));
    pack.Fill(3, 8, 9, 2, RGBColor(0xD0, 0xA0, 0x40)); // the package's band
    m[L"BMPTABPACK0"] = pack;
    TPixmap syn = CodeSheet(RGBColor(0x30, 0x70, 0x90), RGBColor(0x30, 0x70, 0x90));
    for (int i = 0; i < 4; ++i) syn.Fill(7 + i, 10 - i, 1, 1, RGBColor(0xC0, 0x20, 0x20)); // the pointer
    syn.Fill(9, 7, 2, 1, RGBColor(0xC0, 0x20, 0x20));
    m[L"BMPTABSYN0"] = syn;
    TPixmap seq(kSize, kSize, clWhite);
    for (int i = 0; i < 4; ++i) seq.Fill(2 + i * 3, 12 - i * 3, 2, 2 + i * 3, RGBColor(0x2B, 0x57, 0x9A));
    m[L"BMPTABSEQUENCE0"] = seq;
    m[L"BMPTABINFO0"] = CodeSheet(RGBColor(0x8C, 0xA8, 0xD0), RGBColor(0x8C, 0xA8, 0xD0));
    m[L"BMPTABINFO1"] = CodeSheet(RGBColor(0x2B, 0x57, 0x9A), RGBColor(0x2B, 0x57, 0x9A)); // the active tab's
}

} // namespace qv
