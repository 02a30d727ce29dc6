// Drawing on pictures held as pixels, shared by every folder that draws its pictures in code
// (the grid's, the plan's, the menus', the image lists'), so each shape has one home.
// Coordinates are the picture's pixels; whatever falls outside the picture is left out.
#pragma once
#include <array>
#include <cstddef>

#include "ui/PanCanvas.h"

namespace qv::pix {

// The outline ink of the pictures; paper that stays opaque where white is the transparent
// colour; the lines of text on it; the green of adding and the red of removing.
constexpr TColor kInk = RGBColor(0x30, 0x30, 0x30), kPaper = RGBColor(0xFC, 0xFC, 0xFC),
                 kTextLine = RGBColor(0x90, 0xA0, 0xC0), kAddGreen = RGBColor(0x20, 0xA0, 0x20),
                 kRemoveRed = RGBColor(0xD0, 0x20, 0x20);

// A w x h rectangle: its one-pixel outline in line, the inside in fill.
void Rect(TPixmap& p, int x, int y, int w, int h, TColor line, TColor fill);
void HLine(TPixmap& p, int x, int y, int w, TColor c);
void VLine(TPixmap& p, int x, int y, int h, TColor c);
// The straight line from (x0, y0) to (x1, y1), both ends included.
void Line(TPixmap& p, int x0, int y0, int x1, int y1, TColor c);
// A sheet of text: a dark outline on paper, ruled every second row.
void Page(TPixmap& p, int x, int y, int w, int h, TColor paper = clWhite);
// A pencil going up to the right from its dark tip, whose 2 x 2 block has (x, y) at its top left.
void Pencil(TPixmap& p, int x, int y, int length);
// A green plus filling the size x size box, its bars thick pixels wide (size - thick even
// centres them).
void Plus(TPixmap& p, int x, int y, int size, int thick);
// A red cross of two diagonals two pixels thick, rows pixels high and rows + 1 wide.
void Cross(TPixmap& p, int x, int y, int rows);
enum TArrowDir { adLeft, adRight, adUp, adDown };
// A solid arrow from its tail at (x, y), length pixels long in dir, its head a triangle
// 2 * half + 1 pixels across; the shaft is 1 pixel thick for half below 3, else 3.
void Arrow(TPixmap& p, int x, int y, int length, int half, TArrowDir dir, TColor c);
// A database drum filling the w x h box: the lid's ellipse (its face in lid) over the body and
// the bottom's curve, outlined in edge, the lid's front rim too.
void Drum(TPixmap& p, int x, int y, int w, int h, TColor body, TColor edge, TColor lid);
inline void Drum(TPixmap& p, int x, int y, int w, int h, TColor body, TColor edge) {
    Drum(p, x, y, w, h, body, edge, body);
}
// The disabled form of a picture: every pixel but the ground's becomes a light grey of its
// brightness (150..235), so the glyph keeps its shape but loses its colour.
TPixmap Greyed(const TPixmap& src, TColor ground = clWhite);

// Picture index of the set Draw(0) .. Draw(Count - 1), the whole set drawn once at the first
// call (thread-safe, as every static); null outside the set.
template <TPixmap (*Draw)(int), int Count>
const TPixmap* DrawnOnce(int index) {
    static const std::array<TPixmap, Count> pictures = [] {
        std::array<TPixmap, Count> a;
        for (int i = 0; i < Count; ++i) a[std::size_t(i)] = Draw(i);
        return a;
    }();
    return index >= 0 && index < Count ? &pictures[std::size_t(index)] : nullptr;
}

} // namespace qv::pix
