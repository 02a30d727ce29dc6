// What an object block shows: its outline, the title with the kind's icon and the expand
// glyph, the rows in aligned cells over their backgrounds, the count of hidden rows, its scroll
// bar, and the end marks of its typed relations; then the control's highlights. Positions are
// diagram units in the block's rectangle (L, T, R, B). Where a row stands less than
// kMiniatureRowPx high on the device, the rows are thin bars as long as their names, all in one
// path, without icons, grid or scroll bar: a zoomed-out diagram of a thousand tables paints in
// a fraction of the time and looks the same.
#include "assist/list/HintIcons.h"
#include "assist/list/ObjTypeBitmaps.h"
#include "foundation/TextRules.h"
#include "modeler/DBObjBlock.h"
#include "modeler/DgrDrawHelper.h"
#include "modeler/DiagramEx.h"
#include "modeler/DiagramThemes.h"
#include "modeler/LinkLine.h"

namespace qv {

namespace {

// A background with its edge drawn in its colour (crisp on the screen; left out in miniature).
void Fill(TDgrCanvas& c, const TDRect& r, TColor color, int alpha, bool edge = true) {
    TDgrBrush b{color};
    b.alpha = alpha;
    TDgrPen p;
    p.color = color;
    p.alpha = alpha;
    TDgrPath path;
    path.AddRect(r);
    c.FillPath(path, b);
    if (edge) c.StrokePath(path, p);
}

// Clears the drawer's canvas when painting ends, on every way out.
struct TCanvasLease {
    TqvDgrDrawHelper& h;
    // The helper may be shared by blocks of the same style, so it must not keep a pointer to a
    // canvas that lives only for one painting.
    TCanvasLease(TqvDgrDrawHelper& helper, TDgrCanvas& c) : h(helper) { h.Canvas = &c; }
    ~TCanvasLease() { h.Canvas = nullptr; }
};

} // namespace

// Draws from back to front: shape, title, row backgrounds, rows, scroll bar, relation marks,
// highlights. It also has a lasting effect: it gives the scroll bar the Bounds and MaxPos that
// mouse handling relies on until the next painting. Aligned cells use the widths AdjustRect last
// measured, so that must run after the object's rows or the style change.
void TqvDBObjBlock::Paint(TDgrDrawer& d) {
    PaintShape(d);
    TDgrCanvas& cv = d.canvas;
    const double L = d.dest.left, T = d.dest.top, R = d.dest.right, B = d.dest.bottom;
    const TqvDBObjectStyle* s = BlockStyle();
    TqvDgrDrawHelper& h = DrawHelper();
    TatDiagramEx* dex = DiagramEx();
    {
        TCanvasLease lease(h, cv);
        // A block recoloured away from its style gets translucent row backgrounds further down, so
        // that its own colour stays visible behind the rows.
        const bool tinted = FColor != (s ? s->ShapeColor : clCream);
        const TColor iconBg = d.style == psBitmap ? FColor : clNone;
        if (!FObj) {
            h.DrawString(0, FFont->FColor, ObjName(), {L + 4, T + 3, R - 2, T + 19});
            // Ends the whole painting, marks and highlights included; the lease still clears the
            // helper's canvas.
            return;
        }
        double iconW = 0;
        if (!s || s->TitleIcon) {
            h.DrawIcon(L + 3, T + 3, ObjTypePicture(FObj->OType), iconBg);
            iconW = 18;
        }
        const bool canExpand = CanExpand();
        // The same 11 units that AdjustRect adds to the title's width for the glyph.
        const double e = canExpand ? 11 : 0;
        h.DrawString(0, FFont->FColor, BlockTitle(), {L + iconW + 4, T + 3, R - e - 2, T + 19});
        if (canExpand) h.DrawIcon(R - 13, T + 3, ObjTypePicture(otNone, FExpanded ? 3 : 2), iconBg);

        const int rows = RowCount();
        if (!FExpanded || rows == 0) {
            // A range of 0 hides the bar and also returns its position to 0, so a block painted
            // while collapsed starts at its first row when expanded again.
            FScrollBar->SetMaxPos(0);
        } else {
            const int C = FObj->columns.Count(), X = FObj->keys.Count();
            TDgrPen silver;
            silver.color = clSilver;
            cv.Line({L, T + 20}, {R, T + 20}, silver);
            const int visible = std::min(VisibleCols(), rows);
            const bool hint = (!s || s->ShowHiddenInfo) && visible < rows;
            // The line counting hidden rows needs 13 units at the foot. With an inset of 8 the
            // body then ends at B - 13 instead of B - 8, clear of the text that starts at B - 11.
            const double bottom = B - std::max(BodyInset(), hint ? 13.0 : 0.0);
            int first = FirstShownItem();
            if (!s || s->ShowScoll) {
                // The order matters: SetMaxPos invalidates the area in Bounds, and it may pull the
                // position back, so Pos is read last. With 30 rows and 20 visible the range is 10,
                // and the last position shows rows 10 to 29.
                FScrollBar->Bounds = {RoundEven(L), RoundEven(T + 21), RoundEven(R), RoundEven(bottom)};
                FScrollBar->SetMaxPos(rows - visible);
                first += FScrollBar->Pos();
            } else {
                FScrollBar->SetMaxPos(0);
            }
            // Asked after the range and bounds are set, because both decide whether the bar takes
            // room from the rows.
            const double right = R - (FScrollBar->IsVisible() ? FScrollBar->Width() : 0);
            // At a scale of 0.3 a row is 5.1 pixels high and becomes a bar; at 0.4 it is 6.8 and
            // is written out.
            const bool miniature = 17 * cv.DeviceScale() < kMiniatureRowPx;
            const bool icons = !s || s->ColIcons;
            // With a style, aligning needs a measured type or nullability cell; names alone have
            // nothing to line up with.
            const bool aligned = !s || (s->AlignColumns && (FColWidths[1] != 0 || FColWidths[2] != 0));
            const int alpha = tinted ? 179 : 255; // 30 % transparent: the block's own colour shows
            // The top of item k, which lies above the body once k is scrolled out: with first = 3,
            // pos(0) is T + 21 - 51. The backgrounds below are therefore cut to the body at both
            // ends.
            auto pos = [&](int k) { return T + 21 + 17.0 * (k - first); };
            const TColor colBg = s ? s->ColBgColor : clWhite;
            if (colBg != clNone && ShowsColumns()) {
                const double top = std::max(T + 21, pos(0)), end = std::min(pos(C), bottom);
                if (top < end) {
                    Fill(cv, {L + 1, top, R - 1, end}, colBg, alpha, !miniature);
                    if (aligned && s && s->GridColor != clNone && !miniature) {
                        TDgrPen grid;
                        grid.color = s->GridColor;
                        // The right edge of the name cell, which starts 4 units after the icon
                        // space and is 2 wider than the names. With icons and a name width of 60
                        // the cell runs from L + 22 to L + 84, and the line stands at L + 84.
                        const double x1 = L + (icons ? 18 : 0) + FColWidths[0] + 6;
                        if (x1 < R) cv.Line({x1, T + 21}, {x1, end}, grid);
                        if (FColWidths[1] != 0 && FColWidths[2] != 0) {
                            const double x2 = x1 + FColWidths[1] + 2;
                            if (x2 < R) cv.Line({x2, T + 21}, {x2, end}, grid);
                        }
                    }
                }
            }
            const TColor idxBg = s ? s->IdxBgColor : clWhite;
            if (idxBg != clNone && ShowsIndexes() && X > 0) {
                // Item C is the first index, so this background starts where the columns end, or
                // at the top of the body when they are hidden or scrolled out.
                const double top = std::max(T + 21, pos(C)), end = std::min(pos(C) + 17.0 * X, bottom);
                if (top < end) Fill(cv, {L + 1, top, R - 1, end}, idxBg, alpha, !miniature);
            }
            const TColor nameColor = s ? s->ColFont.FColor : clWindowText;
            const TColor typeColor = s ? s->DataTypeColor : clWindowText;
            const TColor nullColor = s ? s->NullableColor : clWindowText;
            const TColor idxColor = s ? s->IndexesFont.FColor : clWindowText;
            TDgrPath bars;
            for (int v = 0; v < visible; ++v) {
                const int k = first + v;
                const double rowTop = T + 21 + 17.0 * v;
                const TDRect row{L + (icons ? 18 : 0) + 4, rowTop, right - 1, rowTop + 17};
                const double rowRight = right - 1;
                if (miniature) {
                    const std::wstring text = RowText(k, k < C ? 1 : 0);
                    // Aligned columns all get the width of the name cell; other rows are estimated
                    // at 6 units a character, so 8 characters make 48. No text is measured here,
                    // which keeps this path cheap.
                    const double w = k < C && aligned ? FColWidths[0] : 6.0 * double(text.size());
                    const double end = std::min(row.left + std::max(w, 6.0), rowRight);
                    // 3 units high in the middle of the 17-unit row. A row with no room left adds
                    // nothing to the path.
                    if (end > row.left) bars.AddRect({row.left, rowTop + 7, end, rowTop + 10});
                    continue;
                }
                if (icons) {
                    char key = 0;
                    if (k < C) {
                        h.DrawIcon(L + 3, rowTop, ObjTypePicture(FObj->columns[k]->DType()), clNone);
                        key = FObj->columns[k]->key;
                    } else if (k < C + X) {
                        key = FObj->keys[k - C]->key;
                    }
                    // Upper and lower case keys share one picture.
                    const char up = AsciiUpper(key);
                    // The key's picture sits in the lower right corner of the 16-unit icon square:
                    // one 8 wide starts at L + 11. A key without a picture leaves the icon bare.
                    if (const TPixmap* kb = GetKeyBitmap(up))
                        h.DrawIcon(L + 3 + 16 - kb->width, rowTop + 16 - kb->height, kb, clNone);
                }
                // Separates the columns from the indexes, so it appears only when the first index
                // is among the visible rows.
                if (k == C) cv.Line({L, rowTop}, {right, rowTop}, silver);
                if (k < C) {
                    TDRect cell = row;
                    const std::wstring name = RowText(k, 1);
                    const int wName = aligned ? FColWidths[0] : h.MeasureString(1, name);
                    // Each cell is cut at rowRight, which keeps text out of the scroll bar's strip
                    // when the block is narrower than its contents.
                    cell.right = std::min(cell.left + wName + 2, rowRight);
                    h.DrawString(1, nameColor, name, cell);
                    const std::wstring type = RowText(k, 2);
                    if (!type.empty()) {
                        cell.left = cell.right + 2;
                        const int wType = aligned ? FColWidths[1] : h.MeasureString(1, type);
                        cell.right = std::min(cell.left + wType + 2, rowRight);
                        h.DrawString(1, typeColor, type, cell);
                    } else if (aligned && FColWidths[1] != 0) {
                        // An empty type still takes up its cell, or the nullability of this row
                        // would slide left out of its column.
                        cell.left = cell.right + 2;
                        cell.right = std::min(cell.left + FColWidths[1] + 2, rowRight);
                    }
                    const std::wstring nul = RowText(k, 3);
                    cell.left = cell.right + 2;
                    const int wNull = aligned ? FColWidths[2] : h.MeasureString(1, nul);
                    cell.right = std::min(cell.left + wNull, rowRight);
                    h.DrawString(1, nullColor, nul, cell);
                } else {
                    h.DrawString(3, idxColor, RowText(k, 0), row);
                }
            }
            if (miniature) {
                // One fill covers all the bars, so index rows take the colour of column names
                // here.
                cv.FillPath(bars, TDgrBrush{nameColor});
            } else {
                if (hint)
                    h.DrawString(2, FFont->FColor, std::to_wstring(rows - visible) + L" more...",
                                 {L + 2, B - 11, right - 1, B - 1});
                FScrollBar->Paint(cv);
            }
        }

        // End marks of typed relations at the link points.
        if (dex) {
            TDgrPen pen;
            if (const TqvDiagramTheme* th = dex->ThemeObj()) {
                pen.color = th->LinkColor;
                pen.width = th->LinkWidth;
            }
            const TDRect f = LinkPointFrame();
            // Link points are stored in the block's link frame, independent of its size; this
            // scales them to the rectangle being painted.
            auto map = [&](TDPoint q) {
                return TDPoint{L + (q.x - f.left) * (R - L) / f.Width(), T + (q.y - f.top) * (B - T) / f.Height()};
            };
            TDgrPath marks; // one stroke for all: a block may carry dozens
            auto mark = [&](TDPoint a, TDPoint b) {
                marks.MoveTo(a);
                marks.LineTo(b);
            };
            for (int i = 0; i < FLinkPoints->Count(); ++i) {
                const TLinkPoint* lp = FLinkPoints->Point(i);
                const TqvLinkLine* line = dex->FindLinkDControl(lp);
                // Only a line that has a link of a definite type gets an end mark.
                if (!line || !line->Link() || line->Link()->linkType == lt_Any) continue;
                // A link point may lie outside the 0 to 100 frame, and q is its foot on the
                // block's edge: (-6, 50) gives (0, 50). For a point inside, q equals p and the
                // stub has no length.
                TDPoint p{lp->FOrX, lp->FOrY}, q = p;
                if (q.x < 0)
                    q.x = 0;
                else if (q.x > 100)
                    q.x = 100;
                else if (q.y < 0)
                    q.y = 0;
                else if (q.y > 100)
                    q.y = 100;
                p = map(p);
                q = map(q);
                mark(p, q);
                // The mark spreads across the stub: sideways for a vertical stub, up and down for
                // a horizontal one. Being added after the mapping, the 5 units do not stretch with
                // the block.
                const TDPoint dd = p.x == q.x ? TDPoint{5, 0} : TDPoint{0, 5};
                const TlmLinkType lt = line->Link()->linkType;
                // The lcSourceOnly end of a one-to-many relation gets a fan that starts at p and
                // opens towards the block; any other end gets a short bar across the line at p.
                if ((lt == lt_1toN_Ident || lt == lt_1toN_NonIdent) && lp->FLinkConstraint == lcSourceOnly) {
                    mark(p, q + dd);
                    mark(p, q - dd);
                } else {
                    mark(p, p + dd);
                    mark(p, p - dd);
                }
            }
            if (!marks.Empty()) cv.StrokePath(marks, pen);
        }
    }
    // Comes last so that highlights lie over the marks, and it gets the canvas directly since the
    // helper's lease has ended.
    if (dex) dex->PaintHighlight(this, cv);
}

} // namespace qv
