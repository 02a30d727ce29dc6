// Painting the scene: the ground, the snap grid, page lines, the controls in z-order, then the
// selection's handles and the feedback of the mouse.
#include <cmath>

#include "ui/diagram/DgrScene.h"

namespace qv {

// FControls is walked from back to front, so later controls cover earlier ones. FPaintStyle holds
// the requested style while the controls paint and gets its former value back afterwards.
void TatDiagram::PaintControls(TDgrCanvas& canvas, const TDRect& clip, TPaintStyle style) {
    const TPaintStyle was = FPaintStyle;
    FPaintStyle = style;
    for (TDiagramControl* c : FControls) {
        if (!c->FVisible) continue;
        const TDRect r = c->SurroundRect();
        // Touching edges count as intersecting, so a control that only borders on the clip is
        // painted too.
        if (!r.Intersects(clip)) continue;
        TDgrDrawer d{canvas, r, style, FZoom / 100.0};
        if (const auto* b = dynamic_cast<const TDiagramBlock*>(c)) d.dest = b->CursorRect();
        c->Paint(d);
    }
    FPaintStyle = was;
}

void TatDiagram::PaintWindow(TDgrCanvas& canvas, const TDRect& clip, TPaintStyle style) {
    canvas.FillRect(clip, TDgrBrush{Color});
    const double z = FZoom / 100.0;
    // Both doubling loops below need sizes above 0, since doubling 0 would never reach 4. A step
    // of 8 at 25 % gives 2 pixels and is doubled to 16, which gives 4.
    if (style == psScreen && SnapGrid.Visible && SnapGrid.SizeX > 0 && SnapGrid.SizeY > 0) {
        // Dots only where they stand at least 4 pixels apart on the screen.
        double gx = SnapGrid.SizeX, gy = SnapGrid.SizeY;
        while (gx * z < 4) gx *= 2;
        while (gy * z < 4) gy *= 2;
        // Starting from a multiple of the step keeps the grid fixed to the diagram's origin
        // whatever part is repainted: clip.left 13 with step 8 starts at 8, and -3 starts at -8.
        const double x0 = std::floor(clip.left / gx) * gx, y0 = std::floor(clip.top / gy) * gy;
        const double dot = 1 / z;
        TDgrBrush b{SnapGrid.PenColor};
        TDgrPen pen;
        pen.color = SnapGrid.PenColor;
        pen.width = dot;
        if (SnapGrid.Style == gsLines) {
            for (double x = x0; x <= clip.right; x += gx) canvas.Line({x, clip.top}, {x, clip.bottom}, pen);
            for (double y = y0; y <= clip.bottom; y += gy) canvas.Line({clip.left, y}, {clip.right, y}, pen);
        } else {
            TDgrPath dots;
            for (double y = y0; y <= clip.bottom; y += gy)
                for (double x = x0; x <= clip.right; x += gx) dots.AddRect({x, y, x + dot, y + dot});
            canvas.FillPath(dots, b);
        }
    }
    if (style == psScreen && PageLines.Visible && PageLines.PageWidth > 0 && PageLines.PageHeight > 0) {
        TDgrPen pen;
        pen.color = PageLines.PenColor;
        pen.width = 1 / z;
        pen.style = psDash;
        // Counting starts one page in from the origin, so no line is drawn at 0 or at negative
        // positions.
        for (double x = PageLines.PageWidth; x <= clip.right; x += PageLines.PageWidth)
            if (x >= clip.left) canvas.Line({x, clip.top}, {x, clip.bottom}, pen);
        for (double y = PageLines.PageHeight; y <= clip.bottom; y += PageLines.PageHeight)
            if (y >= clip.top) canvas.Line({clip.left, y}, {clip.right, y}, pen);
    }
    PaintControls(canvas, clip, style);
    // Handles come last to lie over the controls, and pictures get none.
    if (style == psScreen) PaintSelection(canvas);
}

void TatDiagram::PaintSelection(TDgrCanvas& c) {
    // Dividing by z turns screen pixels into diagram units, so handles stay 6 pixels wide at any
    // zoom: at 200 % hs is 1.5 units.
    const double z = FZoom / 100.0, hs = 3 / z;
    TDgrPen pen;
    pen.width = 1 / z;
    auto handle = [&](TDPoint p, TColor fill) {
        const TDRect r{p.x - hs, p.y - hs, p.x + hs, p.y + hs};
        c.FillRect(r, TDgrBrush{fill});
        c.Rectangle(r, pen);
    };
    for (TDiagramControl* s : FSelection) {
        if (auto* b = dynamic_cast<TDiagramBlock*>(s)) {
            TDgrPen frame;
            frame.color = clGray;
            frame.width = 1 / z;
            frame.style = psDot;
            c.Rectangle(b->BoundsRect(), frame);
            // Such a block keeps its dotted frame as the sign of selection but shows no handles.
            if (b->Has(crNoResize)) continue;
            const TDRect r = b->BoundsRect();
            const TDPoint m = r.Center();
            for (TDPoint p :
                 {TDPoint{r.left, r.top}, TDPoint{m.x, r.top}, TDPoint{r.right, r.top}, TDPoint{r.right, m.y},
                  TDPoint{r.right, r.bottom}, TDPoint{m.x, r.bottom}, TDPoint{r.left, r.bottom}, TDPoint{r.left, m.y}})
                handle(p, clWhite);
        } else if (auto* l = dynamic_cast<TDiagramLine*>(s)) {
            // Drag handles, while there are some, replace the line's own.
            const auto& h = l->DragHandles().empty() ? l->Handles() : l->DragHandles();
            for (std::size_t i = 0; i < h.size(); ++i)
                handle(h[i], i == 0 || i + 1 == h.size() ? RGBColor(0, 0xC0, 0) : clWhite);
        }
    }
    TDgrPen band;
    band.width = 1 / z;
    band.style = psDot;
    // RectOf orders the corners, so dragging up or left works as well.
    if (FMouseState == msRubberBand || FMouseState == msInserting) c.Rectangle(RectOf(FPress, FLast), band);
    for (TDiagramBlock* b : Blocks())
        if (b->FOutlineSizing) c.Rectangle(b->FOutlineRect, band);
}

} // namespace qv
