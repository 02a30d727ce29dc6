// Inverting a rectangle or a whole line of a host editor with an 8 by 8 bitmap (bookmark and jump
// targets, the rows of the error list), and taking an inversion away again. Editors that draw
// marks themselves get the line as an adornment instead.
#pragma once
#include <cstdint>

#include "edit/EditCtrl.h"

namespace qv {

// Window calls of the highlighting; the Win32 adapter library installs the real ones. Without
// them nothing is painted.
struct THiliSeam {
    // XOR-paints the 8x8 bitmap selected into bmpDC, stretched over rect, on wnd's client area.
    void (*invert)(TWndHandle wnd, const TRect& rect, void* bmpDC) = nullptr;
    // Repaints rect (null: the whole window) at once, which removes an earlier inversion.
    void (*repaint)(TWndHandle wnd, const TRect* rect) = nullptr;
    // The colour (0x00BBGGRR) of the bitmap's pixel (0, 0).
    uint32_t (*pixel)(void* bmpDC) = nullptr;
    // A device context holding an 8x8 bitmap of one colour (0x00BBGGRR), kept for the process:
    // slot 0 the brackets' and token ranges', slot 1 the names', slot 2 the indicator bar's line
    // band; refilled when the colour changes.
    void* (*solidBitmap)(int slot, uint32_t color) = nullptr;
};
void SetHiliSeam(const THiliSeam& seam);

// The bitmap of a slot in a colour; null when nothing can be painted.
void* HiliBitmap(int slot, uint32_t color);
// With a bitmap: inverts rect with it. Without one: repaints rect (null: the whole window).
void EditHighlight(TEditCtrl& ec, const TRect* rect, void* bmpDC);
// Highlights a range in a colour: as an adornment (code 2) where the editor draws them and the
// range starts in view, else by inverting its rectangle with the colour's complement (slot 0),
// so that it shows in the colour over white.
void HiLiRange(TEditCtrl& ec, int hiliColor, const TEditPos& pos);
// Marks a whole line: an earlier line mark is taken away first; without doHiLi that is all. A
// line out of view is scrolled to (three lines below the top) only with doScroll.
void EditHighlightLine(TEditCtrl& ec, int line, int bttmOffs, void* bmpDC, bool doHiLi, bool doScroll);
// A line mark is on screen.
bool EditLineHighlighted();

} // namespace qv
