// Drawn pixel by pixel on white, so no image file of anyone else's is needed.
#include "ui/SqlRefPictures.h"

#include "ui/PixelArt.h"

namespace qv {

namespace {

using namespace pix;

// A small grid of a table: its frame and header row in c, the cells' lines lighter.
void Grid(TPixmap& p, int x, int y, int w, int h, TColor c) {
    // The header fill covers the frame's top rows. With y = 1 and h = 8 the row line is at 6 and
    // the column line covers rows 4 to 7, inside the frame that ends at row 8.
    Rect(p, x, y, w, h, c, clWhite);
    p.Fill(x, y, w, 3, c);
    HLine(p, x + 1, y + h / 2 + 1, w - 2, kTextLine);
    VLine(p, x + w / 2, y + 3, h - 4, kTextLine);
}

// A stem that matches no branch returns the blank white square without any error, so a new kind
// needs both a branch here and a row in AddSqlRefPictures. Over a table or page the sign is
// painted last, to lie on top.
TPixmap Kind(const std::wstring& stem, TColor c) {
    TPixmap p(12, 12, clWhite);
    if (stem == L"Select") {
        Grid(p, 1, 1, 9, 8, c);
        Line(p, 6, 6, 10, 10, c); // a loupe's handle over the table
        Line(p, 7, 6, 11, 10, c);
    } else if (stem == L"Insert") {
        Grid(p, 1, 1, 9, 8, c);
        Plus(p, 6, 6, 6, 2);
    } else if (stem == L"Update") {
        Grid(p, 1, 1, 9, 8, c);
        Pencil(p, 4, 10, 7);
    } else if (stem == L"Delete") {
        Grid(p, 1, 1, 9, 8, c);
        Cross(p, 6, 6, 5);
    } else if (stem == L"Trunc") {
        Grid(p, 1, 1, 9, 8, c);
        p.Fill(1, 10, 11, 2, kRemoveRed); // cut at the bottom
    } else if (stem == L"Alter") {
        Page(p, 1, 0, 8, 11);
        Pencil(p, 5, 10, 6);
    } else if (stem == L"Create") {
        Page(p, 1, 0, 8, 11);
        Plus(p, 6, 6, 6, 2);
    } else if (stem == L"Drop") {
        Page(p, 1, 0, 8, 11);
        Cross(p, 6, 6, 5);
    } else if (stem == L"Grant") { // a key
        Rect(p, 0, 3, 5, 5, c, clWhite);
        HLine(p, 5, 5, 7, c);
        VLine(p, 9, 6, 3, c);
        VLine(p, 11, 6, 2, c);
    } else if (stem == L"Deny") { // a barred circle
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) {
                // d is the squared distance from (5, 5): 20 to 34 gives a ring that reaches
                // columns 0 and 10 (25) and leaves out 11 (36). The kind's colour c is not used
                // here.
                const int d = (i - 5) * (i - 5) + (j - 5) * (j - 5);
                if (d >= 20 && d <= 34) p.SetPixel(i, j, kRemoveRed);
            }
        Line(p, 2, 2, 9, 9, kRemoveRed);
    } else if (stem == L"Revoke") { // a key given back
        Rect(p, 7, 3, 5, 5, c, clWhite);
        HLine(p, 2, 5, 5, c);
        Arrow(p, 5, 10, 5, 2, adLeft, kRemoveRed);
    } else if (stem == L"Proc") { // braces round a body
        VLine(p, 1, 1, 10, c);
        HLine(p, 1, 1, 3, c);
        HLine(p, 1, 10, 3, c);
        VLine(p, 10, 1, 10, c);
        HLine(p, 8, 1, 3, c);
        HLine(p, 8, 10, 3, c);
        for (int y = 3; y <= 8; y += 2) HLine(p, 3, y, 6, kTextLine);
    } else if (stem == L"Func") { // f(x)
        VLine(p, 2, 2, 9, c);
        HLine(p, 2, 1, 3, c);
        HLine(p, 0, 5, 5, c);
        VLine(p, 6, 3, 6, c);
        Line(p, 7, 4, 10, 8, c);
        Line(p, 10, 4, 7, 8, c);
        VLine(p, 11, 3, 6, c);
    } else if (stem == L"Exec") { // run
        for (int i = 0; i < 5; ++i) VLine(p, 2 + i, 1 + i, 10 - 2 * i, kAddGreen);
        // A second triangle right behind the first, with heights 6, 4 and 2; for i = 8 the formula
        // gives 0, which the condition turns into 1 so that the tip still shows.
        for (int i = 5; i < 9; ++i) VLine(p, 2 + i, i - 3, 2 * (9 - i) - 2 > 0 ? 2 * (9 - i) - 2 : 1, kAddGreen);
    } else if (stem == L"If") { // a fork's diamond
        for (int i = 0; i <= 5; ++i) {
            // The four points start at the top and bottom tips, (5, 0) and (5, 10), and meet in
            // row 5 at columns 0 and 10.
            p.SetPixel(5 - i, i, c), p.SetPixel(5 + i, i, c);
            p.SetPixel(5 - i, 10 - i, c), p.SetPixel(5 + i, 10 - i, c);
        }
    } else if (stem == L"Loop") { // a circling arrow
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) {
                const int d = (i - 5) * (i - 5) + (j - 6) * (j - 6);
                // On the axes the ring lies 4 pixels from (5, 6), where d is 16. Its upper right
                // part is left open to make room for the arrowhead.
                if (d >= 14 && d <= 24 && !(i > 6 && j < 6)) p.SetPixel(i, j, c);
            }
        Arrow(p, 5, 2, 4, 2, adRight, c);
    }
    return p;
}

TPixmap Expand(bool expanded) {
    TPixmap p(9, 9, clWhite);
    Rect(p, 0, 0, 9, 9, RGBColor(0xC0, 0xC0, 0xC0), clWhite);
    HLine(p, 2, 4, 5, clBlack);
    if (!expanded) VLine(p, 4, 2, 5, clBlack);
    return p;
}

// A closed book, its pages at the bottom and a bookmark.
TPixmap Book(TColor cover, TColor mark) {
    TPixmap p(16, 16, clWhite);
    Rect(p, 2, 1, 12, 13, kInk, cover);
    p.Fill(3, 12, 11, 2, kPaper);
    HLine(p, 3, 12, 11, kInk);
    VLine(p, 4, 1, 11, kInk);
    p.Fill(10, 1, 2, 7, mark);
    // Row 8 keeps just the left pixel of the ribbon, which gives its end a slant.
    p.SetPixel(10, 8, mark);
    p.SetPixel(11, 8, cover);
    return p;
}

// Rows of an outline, indented under each other.
TPixmap Outline(TColor row, TColor mark) {
    TPixmap p(16, 16, clWhite);
    // len counts from the indent and includes the marker: {4, 6, 10} puts the marker on columns 4
    // to 6 and the line on columns 8 to 13.
    const struct { int indent, y, len; } rows[] = {{1, 2, 11}, {4, 6, 10}, {4, 10, 8}, {1, 14, 12}};
    for (const auto& r : rows) {
        p.Fill(r.indent, r.y - 1, 3, 3, mark);
        HLine(p, r.indent + 4, r.y, r.len - 4, row);
    }
    VLine(p, 2, 4, 8, RGBColor(0xA0, 0xA0, 0xA0));
    return p;
}

} // namespace

// Writes into the caller's map; a key already there gets the new picture and other entries stay.
void AddSqlRefPictures(std::map<std::wstring, TPixmap>& m) {
    const struct {
        const wchar_t* stem;
        const wchar_t* key;
        TColor color;
    } kinds[] = {
        {L"Select", L"BMPSELECT0", 0x36451D}, {L"Insert", L"BMPINSERT0", 0x194C1F},
        {L"Update", L"BMPUPDATE0", 0x1D4540}, {L"Delete", L"BMPDELETE0", 0x192C4C},
        {L"Alter", L"BMPALTER0", 0x401B3B},   {L"Create", L"BMPCREATE0", 0x40241B},
        {L"Drop", L"BMPDROP0", 0x1B1B40},     {L"Trunc", L"BMPTRUNC0", 0x404040},
        {L"Grant", L"BMPGRANT0", 0x207020},   {L"Deny", L"BMPDENY0", 0x404040},
        {L"Revoke", L"BMPREVOKE0", 0x404040}, {L"Proc", L"BMPPROC0", 0x401B2E},
        {L"Func", L"BMPFUNC0", 0x401B2E},     {L"Exec", L"BMPEXEC0", 0x404040},
        {L"If", L"BMPIF0", 0x804000},         {L"Loop", L"BMPLOOP0", 0x804000},
    };
    // Stem and key are paired by hand in each row: the stem picks the branch in Kind, the key is
    // the name the picture is stored under.
    for (const auto& k : kinds) m[k.key] = Kind(k.stem, k.color);
    m[L"BMPEXP0"] = Expand(false);
    m[L"BMPEXP1"] = Expand(true);
    m[L"BMPTABSQLREF0"] = Book(RGBColor(0x90, 0x90, 0x90), RGBColor(0xC0, 0x40, 0x40));
    m[L"BMPTABSQLREF1"] = Book(RGBColor(0x4A, 0x78, 0xB8), RGBColor(0xD0, 0x30, 0x30));
    m[L"BMPTABIDX0"] = Outline(RGBColor(0x80, 0x80, 0x80), RGBColor(0xA0, 0xA0, 0xA0));
    m[L"BMPTABIDX1"] = Outline(RGBColor(0x2B, 0x57, 0x9A), RGBColor(0x36, 0x45, 0x1D));
}

} // namespace qv
