/*
 * Draws the laid-out objects of one page in their stored order, so later ones cover earlier ones.
 * For each object the fill comes first, then the text, then the frame, which therefore stays
 * visible on top. Positions come from the layout, while text is measured again with the canvas's
 * own font and made smaller where it is too wide.
 */
#include "ui/report/ReportPaint.h"

#include <cmath>

#include "ui/report/RepFonts.h"

namespace qv {

void PaintReportPage(TPaintCanvas& cv, const TPrepPage& page, double zoom, int ox, int oy) {
    // Edges are rounded, not widths, so two cells sharing an edge get the same pixel for it at any
    // zoom.
    auto X = [&](double x) { return ox + int(std::lround(x * zoom)); };
    auto Y = [&](double y) { return oy + int(std::lround(y * zoom)); };
    cv.brushClear = false;
    cv.brushColor = clWhite;
    cv.FillRect({X(0), Y(0), X(page.width), Y(page.height)});
    for (const TPrepObject& o : page.objects) {
        if (o.kind == okLine) {
            cv.penColor = o.lineColor;
            cv.Line(X(o.x), Y(o.y), X(o.x + o.w), Y(o.y));
            continue;
        }
        const TRect r{X(o.x), Y(o.y), X(o.x + o.w), Y(o.y + o.h)};
        if (o.fill != clRepNone) {
            cv.brushColor = o.fill;
            cv.FillRect(r);
        }
        if (!o.lines.empty()) {
            cv.fontName = RepScreenFace(o.font);
            cv.fontSize = std::max(1, int(std::lround(o.font.size * zoom)));
            cv.fontBold = o.font.bold;
            cv.fontUnderline = false;
            cv.fontColor = o.font.color;
            // On only while text is drawn, so that the fill stays visible behind it; it is
            // switched off again below for the next fill.
            cv.brushClear = true;
            const double lh = RepLineHeight(o.font), block = lh * double(o.lines.size());
            double top = o.y + o.gapY;
            // One 15.33 unit line in a box 40 high starts 12.33 below its top.
            if (o.vAlign == vaCenter)
                top = o.y + (o.h - block) / 2;
            else if (o.vAlign == vaBottom)
                top = o.y + o.h - o.gapY - block;
            const int baseSize = cv.fontSize;
            for (size_t i = 0; i < o.lines.size(); ++i) {
                // The screen's face is not the PDF's: placed by its own width, and a size
                // smaller where it would not fit the width the layout gave the line.
                const int avail = X(o.x + o.w - o.gapX) - X(o.x + o.gapX);
                // Each line starts again from the full size, so one long line does not shrink the
                // others.
                cv.fontSize = baseSize;
                int tw = cv.TextExtent(o.lines[i]).x;
                while (tw > avail && cv.fontSize > 4) {
                    --cv.fontSize;
                    tw = cv.TextExtent(o.lines[i]).x;
                }
                int x = X(o.x + o.gapX);
                if (o.hAlign == haRight)
                    x = X(o.x + o.w - o.gapX) - tw;
                else if (o.hAlign == haCenter)
                    x = X(o.x + o.w / 2) - tw / 2;
                // Half of the line's spare height goes above the text: 1 unit at 10 points.
                const double lineTop = top + lh * double(i) + (lh - RepFontPx(o.font)) / 2;
                cv.TextOut(x, Y(lineTop), o.lines[i], &r);
            }
            cv.fontSize = baseSize;
            cv.brushClear = false;
        }
        if (o.frame) {
            cv.penColor = o.frameColor;
            if (o.frame & frLeft) cv.Line(r.left, r.top, r.left, r.bottom);
            if (o.frame & frTop) cv.Line(r.left, r.top, r.right, r.top);
            if (o.frame & frRight) cv.Line(r.right, r.top, r.right, r.bottom + 1);
            if (o.frame & frBottom) cv.Line(r.left, r.bottom, r.right, r.bottom);
        }
    }
}

} // namespace qv
