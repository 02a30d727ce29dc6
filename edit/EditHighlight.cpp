// Line and rectangle highlighting over the adapter's coordinates.
#include "edit/EditHighlight.h"

#include <algorithm>

namespace qv {

namespace {
THiliSeam gHili;
bool gLineHilited = false; // one line mark per process, as there is one pointer
} // namespace

void SetHiliSeam(const THiliSeam& seam) { gHili = seam; }
bool EditLineHighlighted() { return gLineHilited; }
void* HiliBitmap(int slot, uint32_t color) { return gHili.solidBitmap ? gHili.solidBitmap(slot, color) : nullptr; }

void EditHighlight(TEditCtrl& ec, const TRect* rect, void* bmpDC) {
    if (bmpDC && rect) {
        if (gHili.invert) gHili.invert(ec.wnd, *rect, bmpDC);
    } else if (gHili.repaint) {
        gHili.repaint(ec.wnd, rect);
    }
}

void HiLiRange(TEditCtrl& ec, int hiliColor, const TEditPos& pos) {
    if (!hiliColor || pos.sLine < 0) return;
    if (ec.UseAdornments()) {
        const TPoint p = ec.GetCoord(pos.sLine, pos.sPos);
        const TRect c = ec.ClientRect();
        if (p.x >= c.left && p.x < c.right && p.y >= c.top && p.y < c.bottom)
            ec.AddAdornment(2, hiliColor, &pos, false);
        return;
    }
    const TRect r = ec.GetSelRect(&pos);
    if (void* bmp = HiliBitmap(0, uint32_t(hiliColor) ^ 0xFFFFFFu)) EditHighlight(ec, &r, bmp);
}

void EditHighlightLine(TEditCtrl& ec, int line, int bttmOffs, void* bmpDC, bool doHiLi, bool doScroll) {
    if (gLineHilited) {
        EditHighlight(ec, nullptr, nullptr);
        gLineHilited = false;
    }
    if (!doHiLi) return;
    TRect rect;
    bool scrolled = false;
    if (!ec.IsLineVisible(rect, line, bttmOffs)) {
        if (!doScroll) return;
        ec.ScrollTopLine(ec.code == ecDimEdit ? line : std::max(0, line - 3));
        scrolled = true;
    }
    if (bmpDC) {
        const uint32_t color = gHili.pixel ? gHili.pixel(bmpDC) : 0;
        if (!ec.AddAdornment(1, int(color ^ 0xFFFFFFu), line, 0, 0, true)) {
            if (scrolled) {
                TPoint p = ec.GetCoord(line, ec.GetLinePos(line));
                rect.left = p.x;
                rect.top = p.y;
            }
            rect.right = rect.left + 4096;
            rect.bottom = rect.top + ec.GetLineHeight();
            EditHighlight(ec, &rect, bmpDC);
        }
    }
    gLineHilited = true;
}

} // namespace qv
