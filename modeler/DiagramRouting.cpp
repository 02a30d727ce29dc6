// Routing: both ends of every relation line placed at the rows of the related columns (column
// anchoring), around the block's corners for self-references, straight across blocks that
// overlap in one direction, or where the line between the centres leaves each block; then ends
// that crowd a side are spread. Lines placed by hand keep their ends, and ends around them are
// spread in the room between them instead of moving them.
#include <algorithm>

#include "modeler/DiagramEx.h"
#include "modeler/LinkLine.h"

namespace qv {

namespace {

// Gives the distance e that an end keeps from its block and an extra margin m for the one-to-many
// types. A 1toN link gets 10 and 10, the other typed ones 10 and 0; lt_Any or no link gets 0 and
// 0, so its line touches the block.
void EndParams(const TlmLink* link, double& e, double& m) {
    const TlmLinkType t = link ? link->linkType : lt_Any;
    e = t == lt_Any ? 0 : 10;
    m = t == lt_1toN_Ident || t == lt_1toN_NonIdent ? 10 : 0;
}

// Takes link frame coordinates, not diagram ones; callers map a diagram point with MapToLinkFrame
// first.
void SetPoint(TLinkPoint& lp, TDPoint frame, TAnchorOrientation side) {
    lp.FOrX = frame.x;
    lp.FOrY = frame.y;
    lp.FOrientation = side;
}

} // namespace

// Tries column anchoring first and falls back to the other placements when it does not apply. The
// caller has checked that both blocks have objects and both ends have anchors, as none of these is
// tested here. selfCount lasts for one UpdateLinks pass.
void TatDiagramEx::RouteLine(TqvLinkLine* l, TConnPointStyle style,
                             std::vector<std::pair<const TDiagramBlock*, int>>& selfCount) {
    TqvDBObjBlock *src = l->SrcObj(), *dst = l->DstObj();
    TLinkPoint *sp = l->SourceLinkPoint()->Anchor(), *tp = l->TargetLinkPoint()->Anchor();
    const TlmLink* link = l->Link();
    const TDRect S = src->CursorRect(), T = dst->CursorRect(), SF = src->LinkPointFrame(), TF = dst->LinkPointFrame();
    double e, m;
    EndParams(link, e, m);

    // Anchoring needs visible rows at both ends, so one collapsed block, or a theme that hides the
    // columns of either type, rules it out for the whole line.
    bool cols = style == cpsColumns && link && !link->srcColumns.empty() && !link->refColumns.empty() &&
                src->Expanded() && dst->Expanded();
    if (cols && ThemeObj())
        cols =
            ThemeObj()->GetStyle(src->DBObj()->OType)->ShowCols && ThemeObj()->GetStyle(dst->DBObj()->OType)->ShowCols;
    if (cols) {
        // Only the first column pair places the line. If either name is not found among its
        // object's columns, the line is placed as if it had none.
        const int i = src->DBObj()->columns.FindItemIdx(link->srcColumns.front());
        const int j = dst->DBObj()->columns.FindItemIdx(link->refColumns.front());
        cols = i >= 0 && j >= 0;
        if (cols) {
            TAnchorOrientation os, ot;
            if (S.left > T.right) {
                os = aoLeft;
                ot = aoRight;
            } else if (T.left > S.right) {
                os = aoRight;
                ot = aoLeft;
            } else {
                // The blocks overlap horizontally, so both ends leave on the same side, the one
                // where the edges lie closer. With S from 0 to 100 and T from 20 to 200 the left
                // edges differ by 20 and the right ones by 100, which gives the left side. A
                // self-reference ties and goes left too.
                os = ot = std::abs(S.left - T.left) > std::abs(S.right - T.right) ? aoRight : aoLeft;
            }
            auto rowY = [&](const TDRect& R, int col, const TqvDBObjBlock* b) {
                int r = col - b->ScrollBar().Pos();
                if (r < 0) r = -1; // scrolled out above: at the title's height
                // 29 is about the middle of the first row, and each row adds 17: row 2 is at top +
                // 63, a row scrolled out above at top + 12. Rows past the lower edge are held at
                // the bottom less m.
                return std::min(R.top + r * 17 + 29, R.bottom - m);
            };
            const TDPoint ps{os == aoLeft ? S.left - e : S.right + e, rowY(S, i, src)};
            const TDPoint pt{ot == aoLeft ? T.left - e : T.right + e, rowY(T, j, dst)};
            SetPoint(*sp, MapToLinkFrame(S, SF, ps), os);
            SetPoint(*tp, MapToLinkFrame(T, TF, pt), ot);
        }
    }
    // SpreadSidePoints reads this flag and, unless the style is cpsSpread, leaves such ends at
    // their rows.
    l->SetLinkColumns(cols);
    if (!cols) {
        if (src == dst) {
            auto it = std::find_if(selfCount.begin(), selfCount.end(), [&](const auto& p) { return p.first == src; });
            if (it == selfCount.end()) it = selfCount.insert(selfCount.end(), {src, 0});
            // A block's self-references take its corners in turn: top right, bottom right, bottom
            // left, top left, and the fifth starts again. With e = 10 and a block from (0, 0) to
            // (100, 60), the first runs from (90, -10) to (110, 10).
            const int k = it->second++ % 4;
            TDPoint ps, pt;
            TAnchorOrientation os, ot;
            switch (k) {
                case 0:
                    ps = {S.right - e, S.top - 10}, os = aoUp, pt = {S.right + 10, S.top + e}, ot = aoRight;
                    break;
                case 1:
                    ps = {S.right - e, S.bottom + 10}, os = aoDown, pt = {S.right + 10, S.bottom - e}, ot = aoRight;
                    break;
                case 2:
                    ps = {S.left + e, S.bottom + 10}, os = aoDown, pt = {S.left - 10, S.bottom - e}, ot = aoLeft;
                    break;
                default:
                    ps = {S.left + e, S.top - 10}, os = aoUp, pt = {S.left - 10, S.top + e}, ot = aoLeft;
                    break;
            }
            SetPoint(*sp, MapToLinkFrame(S, SF, ps), os);
            SetPoint(*tp, MapToLinkFrame(S, SF, pt), ot);
        } else if (!PlaceFacingEnds(S, SF, T, TF, *sp, *tp, e, m)) {
            const TDPoint cs = S.Center(), ct = T.Center();
            TDPoint out;
            TAnchorOrientation side;
            // Both ends are cut from the same line between the centres. The margin m is passed for
            // the source end only, and an end for which the call returns false keeps its former
            // place.
            if (PlaceCentreLineEnd(cs, ct, S, SF, e, m, out, side)) SetPoint(*sp, out, side);
            if (PlaceCentreLineEnd(cs, ct, T, TF, e, 0, out, side)) SetPoint(*tp, out, side);
        }
    }
    l->UpdatePath();
}

// All lines are routed before any side is spread, because spreading compares the ends of different
// lines and also looks at where their far ends lie.
void TatDiagramEx::UpdateLinks() {
    const TConnPointStyle style = EffectiveConnStyle();
    std::vector<std::pair<const TDiagramBlock*, int>> selfCount;
    for (TDiagramLine* line : Lines()) {
        auto* l = AsLinkLine(line);
        if (!l || l->NoAutoUpdate()) continue;
        TqvDBObjBlock *src = l->SrcObj(), *dst = l->DstObj();
        if (!src || !dst || !src->DBObj() || !dst->DBObj()) continue;
        if (!l->SourceLinkPoint()->Anchor() || !l->TargetLinkPoint()->Anchor()) continue;
        RouteLine(l, style, selfCount);
    }
    // Only the lines whose ends the spreading moved need their paths again.
    std::vector<TDiagramLine*> moved;
    for (TqvDBObjBlock* b : ObjBlocks())
        for (TAnchorOrientation side : {aoUp, aoDown, aoLeft, aoRight}) SpreadSidePoints(b, side, style, moved);
    // A line can be moved at both ends and so be listed twice; sorting brings the repeats together
    // for unique, and each path is rebuilt once.
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    for (TDiagramLine* line : moved) line->UpdatePath();
}

void TatDiagramEx::SpreadSidePoints(TqvDBObjBlock* b, TAnchorOrientation side, TConnPointStyle style,
                                    std::vector<TDiagramLine*>& moved) {
    const bool horz = side == aoUp || side == aoDown;
    const TDRect r = b->CursorRect(), f = b->LinkPointFrame();
    const double fStart = horz ? f.left : f.top, fExtent = horz ? f.Width() : f.Height();
    if (fExtent <= 0) return;
    const double scale = (horz ? r.Width() : r.Height()) / fExtent;
    if (scale <= 0) return;
    // The gap of 10 is in diagram units while the points are in frame units. A side 200 long with
    // a frame extent of 100 has a scale of 2, so the gap becomes 5.
    const double minGap = 10 / scale;

    struct TEntry {
        TLinkPoint* lp;
        TDiagramLine* line;
        double key, other; // along the side (frame units), the other end's same coordinate
        bool pinned;       // a hand-placed line's end: it stays where the user put it
    };
    std::vector<TEntry> pts;
    TLinkPoints* lps = b->LinkPoints();
    for (int i = 0; i < lps->Count(); ++i) {
        TLinkPoint* lp = lps->Point(i);
        if (lp->FOrientation != side) continue;
        TDiagramLine* line = LineAt(lp);
        auto* rel = AsLinkLine(line);
        const bool relation = rel && rel->Obj; // what FindLinkDControl finds
        // Outside cpsSpread only relation ends without column anchoring take part; cpsSpread takes
        // every point on the side, even one without a line.
        if (style != cpsSpread && (!relation || rel->LinkColumns())) continue;
        double other = 0;
        if (line) {
            const TLinePoint* far =
                line->SourceLinkPoint()->Anchor() == lp ? line->TargetLinkPoint() : line->SourceLinkPoint();
            const TDPoint p = far->Pos();
            other = horz ? p.x : p.y;
        }
        TEntry e{lp, line, horz ? lp->FOrX : lp->FOrY, other, rel && rel->NoAutoUpdate()};
        // Insertion: after every entry it ties with completely.
        auto at = std::find_if(pts.begin(), pts.end(),
                               [&](const TEntry& x) { return x.key > e.key || (x.key == e.key && x.other > e.other); });
        pts.insert(at, e);
    }
    if (pts.empty()) return;
    bool crowded = style == cpsSpread;
    for (std::size_t i = 1; i < pts.size() && !crowded; ++i)
        if (pts[i].key - pts[i - 1].key < minGap && !(pts[i].pinned && pts[i - 1].pinned)) crowded = true;
    if (!crowded) return;
    // Each run of free ends between two pinned ones (or a side's ends) spreads evenly in its room.
    std::size_t i = 0;
    double roomStart = fStart;
    while (i < pts.size()) {
        std::size_t j = i;
        while (j < pts.size() && !pts[j].pinned) ++j;
        const double roomEnd = j < pts.size() ? pts[j].key : fStart + fExtent;
        const std::size_t n = j - i;
        for (std::size_t k = 0; k < n; ++k) {
            // n ends divide their room into n + 1 equal parts. On a side from 0 to 100 with two
            // free ends, one pinned at 60 and one more free, the free ones go to 20, 40 and 80.
            const double v = roomStart + (k + 1) * (roomEnd - roomStart) / double(n + 1);
            double& coord = horz ? pts[i + k].lp->FOrX : pts[i + k].lp->FOrY;
            if (coord == v) continue;
            coord = v;
            if (pts[i + k].line) moved.push_back(pts[i + k].line);
        }
        if (j < pts.size()) roomStart = pts[j].key;
        // Steps over the pinned end, whose place now starts the next room.
        i = j + 1;
    }
}

} // namespace qv
