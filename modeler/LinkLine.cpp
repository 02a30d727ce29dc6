/*
 * Implements the relation line, the picture, text and layer blocks, and the geometry that places
 * relation ends. A line computes its handles from its two ends; dragging an end previews new
 * handles, and dropping it writes the position back into the block's link point as percentages of
 * the block's size. The free functions at the end work on plain rectangles: they choose the sides
 * a line leaves and enters by, then convert the points from a block's rectangle R into a second
 * frame F, in which link points are expressed.
 */
#include "modeler/LinkLine.h"

#include <typeinfo>

#include "modeler/DgrDrawHelper.h"
#include "modeler/DiagramEx.h"
#include "modeler/FlowImages.h"
#include "modeler/dbModelObjs.h"
#include "foundation/MyFileIO.h"

namespace qv {

// ---- the relation line ---------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TqvLinkLine);
// SrcLinkIndex is read through a getter that prefers the live position in the source object's
// links, so a stored value follows the current order.
void TqvLinkLine::DefineProps(TClassBuilder<TqvLinkLine>& b) {
    b.Prop(L"SrcLinkIndex", &TqvLinkLine::SrcLinkIndex, &TqvLinkLine::SetSrcLinkIndex).Default(-1);
    b.Prop(L"NoAutoUpdate", &TqvLinkLine::NoAutoUpdate, &TqvLinkLine::SetNoAutoUpdate).Default(false);
}

TqvLinkLine::TqvLinkLine(TComponent* owner) : TDiagramLine(owner) {
    KindBits |= kKindLinkLine;
    FShowHint = true;
    FRestrictions = TRestrictions{crNoMove, crNoRotation, crNoDelete, crNoLink};
    DashPattern = {5, 3};
}

// The FLink comparison spares the cast when Obj is the known link. An Obj of another class raises
// std::bad_cast, while a missing Obj gives nullptr, which callers must check.
TlmLink* TqvLinkLine::Link() const {
    if (!Obj) return nullptr;
    if (Obj == FLink) return FLink;
    auto* l = dynamic_cast<TlmLink*>(Obj);
    if (!l) throw std::bad_cast();
    return l;
}

TqvDBObjBlock* TqvLinkLine::SrcObj() const { return AsObjBlock(SourceBlock()); }
TqvDBObjBlock* TqvLinkLine::DstObj() const { return AsObjBlock(TargetBlock()); }

int TqvLinkLine::SrcLinkIndex() const {
    const TqvDBObjBlock* s = SrcObj();
    if (s && s->DBObj() && Obj) {
        const int i = s->DBObj()->links.IndexOf(Obj);
        if (i >= 0) return i;
    }
    // Reached while the source block, its object or Obj is not there yet, or when the object does
    // not list this link.
    return FStreamIndex;
}

std::vector<TDPoint> TqvLinkLine::HandlesFor(TDPoint s, TAnchorOrientation os, TDPoint t, TAnchorOrientation ot) const {
    std::vector<TDPoint> h = TDiagramLine::HandlesFor(s, os, t, ot);
    // Replaces the arc's middle handle. Ends on one vertical get it 10 units to the side: (100,20)
    // and (100,60) with aoLeft give (90,40). Otherwise it lies beyond the ends: (0,0) and (40,30)
    // give (80,-30).
    if (FLineStyle == lsCircularArc && h.size() == 3) {
        const TDPoint H0 = h[0], H2 = h[2];
        if (H0.x == H2.x)
            h[1] = {!FSource->Anchor() || os == aoLeft ? H0.x - 10 : H0.x + 10, (H0.y + H2.y) / 2};
        else
            h[1] = {2 * H2.x - H0.x, 2 * H0.y - H2.y};
    }
    return h;
}

// Works out the handles a drag would give without changing the line. Only an end handle follows
// the offset; for a middle one both ends stay and the route is merely recomputed. FHandles must
// not be empty, which the drag methods ensure by requiring two handles. The ends keep their
// present orientations, even after snapping.
std::vector<TDPoint> TqvLinkLine::ProspectiveHandles(int handle, TDPoint offset) {
    TDPoint s = FHandles.front(), t = FHandles.back();
    const bool last = handle + 1 == int(FHandles.size());
    if (handle == 0 || last) {
        TDPoint p = FHandles[std::size_t(handle)] + offset;
        // Snapped to the link point under the pointer when there is one.
        if (FDiagram)
            for (TDiagramBlock* b : FDiagram->Blocks())
                for (int i = 0; i < b->LinkPoints()->Count(); ++i)
                    if (Dist(b->LinkPoints()->Point(i)->DiagramPos(), p) <= 4)
                        p = b->LinkPoints()->Point(i)->DiagramPos();
        (handle == 0 ? s : t) = p;
    }
    return HandlesFor(s, FSource->Orientation(), t, FTarget->Orientation());
}

// A line lacking an anchor at either end is dragged the inherited way, here and on the drop, so
// both methods must test the same condition.
void TqvLinkLine::HandleDragMove(int handle, TDPoint offset) {
    if (!FSource->Anchor() || !FTarget->Anchor() || FHandles.size() < 2) {
        TDiagramLine::HandleDragMove(handle, offset);
        return;
    }
    Redraw();
    FDragHandles = ProspectiveHandles(handle, offset);
    Redraw();
}

void TqvLinkLine::HandleDragDrop(int handle, TDPoint offset) {
    if (!FSource->Anchor() || !FTarget->Anchor() || FHandles.size() < 2) {
        TDiagramLine::HandleDragDrop(handle, offset);
        return;
    }
    // Computed before the link point is edited below, since ProspectiveHandles reads the present
    // handles and the orientations of the ends.
    std::vector<TDPoint> temp = ProspectiveHandles(handle, offset);
    const bool last = handle + 1 == int(FHandles.size());
    TLinePoint* end = handle == 0 ? FSource.get() : last ? FTarget.get() : nullptr;
    auto* block = end ? dynamic_cast<TqvDBObjBlock*>(end->AnchorLink()) : nullptr;
    TLinkPoint* lp = end ? end->Anchor() : nullptr;
    if (block && lp) {
        const TDRect r = block->BoundsRect();
        const double L = r.left, T = r.top, R = r.right, B = r.bottom;
        TDPoint P = FHandles[std::size_t(handle)] + offset;
        TAnchorOrientation side = lp->FOrientation;
        // Above and below are tested first, so a drop beyond a corner goes to the top or bottom
        // side. A drop inside the block keeps the side it had.
        if (P.y < T)
            side = aoUp;
        else if (P.y > B)
            side = aoDown;
        else if (P.x < L)
            side = aoLeft;
        else if (P.x > R)
            side = aoRight;
        const TlmLink* link = Link();
        const bool typed = link && link->linkType != lt_Any;
        if ((side == aoUp || side == aoDown) && R > L) {
            P.x = std::clamp(P.x, L, R);
            // Position along the side in percent: with L = 100 and R = 300, a drop at x = 150
            // gives 25. For a typed link the other coordinate puts the point 10 units outside the
            // edge: at height 200, -1000 / 200 = -5 percent, or 105 below.
            lp->FOrX = (P.x - L) * 100 / (R - L);
            if (typed && B > T) lp->FOrY = side == aoUp ? -1000 / (B - T) : 100 + 1000 / (B - T);
        } else if ((side == aoLeft || side == aoRight) && B > T) {
            P.y = std::clamp(P.y, T, B);
            lp->FOrY = (P.y - T) * 100 / (B - T);
            if (typed && R > L) lp->FOrX = side == aoLeft ? -1000 / (R - L) : 100 + 1000 / (R - L);
        }
        lp->FOrientation = side;
        // Set only when an end on an object block was really placed by hand; dragging a middle
        // handle leaves the flag alone.
        FNoAutoUpdate = true;
    }
    FDragHandles.clear();
    Redraw();
    FHandles = std::move(temp);
    FMadeFrom.valid = false;
    UpdatePath();
}

void TqvLinkLine::Paint(TDgrDrawer& d) {
    TDiagramLine::Paint(d);
    // Painted after the line itself so that the highlight lies on top.
    if (auto* dex = dynamic_cast<TatDiagramEx*>(FDiagram)) dex->PaintHighlight(this, d.canvas);
}

// ---- plain blocks --------------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TqvPictureBlock);
void TqvPictureBlock::DefineProps(TClassBuilder<TqvPictureBlock>& b) {
    b.Prop(L"Picture", &TqvPictureBlock::PictureData, &TqvPictureBlock::SetPictureData);
}

TqvPictureBlock::TqvPictureBlock(TComponent* owner) : TqvBaseBlock(owner) {
    // Paint stretches the picture over the whole block, so resizing has to keep the ratio or the
    // picture would be distorted.
    FRestrictions.Include(crNoEdit).Include(crKeepRatio).Include(crNoLink);
    FPen->FStyle = psClear;
}

// Bytes that cannot be read as a picture leave the old data and picture in place; empty bytes
// clear both. FData and FPicture change together, so the stored bytes match what is drawn.
void TqvPictureBlock::SetPictureData(const std::vector<std::uint8_t>& bytes) {
    TPixmap p;
    if (!bytes.empty() && !ReadPicture(std::string(bytes.begin(), bytes.end()), p)) return;
    FData = bytes;
    FPicture = std::move(p);
    Redraw();
}

bool TqvPictureBlock::LoadPicture(const std::wstring& file) {
    std::string bytes;
    TPixmap p;
    // Decoded into locals first, so a failure keeps the current picture.
    if (!LoadFileBytes(file, bytes) || !ReadPicture(bytes, p)) return false;
    FData.assign(bytes.begin(), bytes.end());
    FPicture = std::move(p);
    Redraw();
    return true;
}

void TqvPictureBlock::Paint(TDgrDrawer& d) {
    TqvBaseBlock::Paint(d);
    if (!FPicture.Empty()) d.canvas.DrawPixmap(FPicture, d.dest);
}

QV_IMPLEMENT_CLASS(TqvTextBlock);
void TqvTextBlock::DefineProps(TClassBuilder<TqvTextBlock>&) {}

TqvTextBlock::TqvTextBlock(TComponent* owner) : TqvBaseBlock(owner) { FRestrictions.Include(crNoLink); }

QV_IMPLEMENT_CLASS(TqvLayerBlock);
void TqvLayerBlock::DefineProps(TClassBuilder<TqvLayerBlock>&) {}

TqvLayerBlock::TqvLayerBlock(TComponent* owner) : TqvBaseBlock(owner) {
    KindBits |= kKindLayer;
    FWidth = 200;
    FHeight = 200;
    FColor = FSelColor = clSkyBlue;
    FRestrictions.Include(crNoRotation).Include(crNoRotCenterMove).Include(crNoLink);
    FFont->FStyle.Include(fsBold);
    TTextCell* cell = DefaultCell();
    cell->FText = L"Layer";
    cell->FAlignment = taCenter;
    cell->FVertAlign = tvaCenter;
    cell->FFrameVisible = true;
    cell->FFrameColor = clSilver;
    cell->FTransparent = false;
    cell->FBrushColor = clBtnFace;
    cell->FPenColor = clGray;
    cell->FPenWidth = 2;
    cell->FWordWrap = false;
    cell->FClip = true;
}

bool TqvLayerBlock::CanSelect() const {
    if (!TqvBaseBlock::CanSelect()) return false;
    const auto* d = dynamic_cast<const TatDiagramEx*>(FDiagram);
    // While the diagram is selecting, a layer can be picked only with the left button down.
    if (d && d->Selecting()) return d->LeftPressed();
    return true;
}

// The caption's hit area, not the cell's layout: a strip 20 high at the block's top left, 30 wider
// than the measured text. An index past the last cell measures empty text.
TDRect TqvLayerBlock::TextCellRect(int i) const {
    const std::wstring text = i < FTextCells->Count() ? FTextCells->Cell(i)->FText : std::wstring();
    const double w = GlobalDrawHelper().MeasureString(1, text);
    return {FLeft, FTop, FLeft + w + 30, FTop + 20};
}

// An unselected layer is hit only on its caption strip, widened by a fixed 5 instead of the
// tolerance, so its body does not catch the pointer. Once selected, or outside a diagram, the
// inherited test applies.
bool TqvLayerBlock::PointInControl(TDPoint p, double tolerance) const {
    if (!FDiagram || FSelected) return TqvBaseBlock::PointInControl(p, tolerance);
    for (int i = 0; i < FTextCells->Count(); ++i)
        if (TextCellRect(i).Inflated(5).Contains(p)) return true;
    return false;
}

// ---- geometry of the routing ---------------------------------------------------------------

TDPoint MapToLinkFrame(const TDRect& R, const TDRect& F, TDPoint P) {
    // Linear per axis and not clamped, so a point outside R stays outside F: with R 0 to 200 wide
    // and F 0 to 100, x = -10 becomes -5. A side of zero length maps to F's middle, avoiding a
    // division by zero.
    TDPoint out;
    out.x = R.Width() != 0 ? F.left + (P.x - R.left) * F.Width() / R.Width() : (F.left + F.right) / 2;
    out.y = R.Height() != 0 ? F.top + (P.y - R.top) * F.Height() / R.Height() : (F.top + F.bottom) / 2;
    return out;
}

bool PlaceFacingEnds(const TDRect& S, const TDRect& SF, const TDRect& T, const TDRect& TF, TLinkPoint& src,
                     TLinkPoint& dst, double e, double m) {
    // Only S is inset by m, which keeps the line off its corners. An S too small for that
    // collapses to its centre line.
    TDRect s{S.left + m, S.top + m, S.right - m, S.bottom - m};
    if (s.left > s.right) s.left = s.right = (S.left + S.right) / 2;
    if (s.top > s.bottom) s.top = s.bottom = (S.top + S.bottom) / 2;
    TDPoint ps, pt;
    TAnchorOrientation os, ot;
    // Shared height is tried first, so overlapping blocks get a horizontal line. It runs midway
    // through the shared range: S from 0 to 100 with m = 10 and T from 60 to 200 give y = (90 +
    // 60) / 2 = 75.
    if (s.bottom >= T.top && T.bottom >= s.top) {
        const double y = (std::min(s.bottom, T.bottom) + std::max(s.top, T.top)) / 2;
        if (s.left > T.left) {
            ps = {S.left - e, y}, os = aoLeft;
            pt = {T.right + e, y}, ot = aoRight;
        } else {
            ps = {S.right + e, y}, os = aoRight;
            pt = {T.left - e, y}, ot = aoLeft;
        }
    } else if (s.right >= T.left && T.right >= s.left) {
        const double x = (std::min(s.right, T.right) + std::max(s.left, T.left)) / 2;
        if (s.top > T.top) {
            ps = {x, S.top - e}, os = aoUp;
            pt = {x, T.bottom + e}, ot = aoDown;
        } else {
            ps = {x, S.bottom + e}, os = aoDown;
            pt = {x, T.top - e}, ot = aoUp;
        }
    } else {
        // Neither range is shared, as with diagonal blocks; src and dst are still untouched,
        // leaving the caller to place them another way.
        return false;
    }
    const TDPoint fs = MapToLinkFrame(S, SF, ps), ft = MapToLinkFrame(T, TF, pt);
    src.FOrX = fs.x;
    src.FOrY = fs.y;
    src.FOrientation = os;
    dst.FOrX = ft.x;
    dst.FOrY = ft.y;
    dst.FOrientation = ot;
    return true;
}

// Finds where the segment from Cs to Ct crosses R, trying top, bottom, left, then right, so a
// corner counts as top or bottom. With R 100 by 50 at the origin, F 100 by 100, e = 5 and m = 10,
// the line from (50,25) to (90,-75) crosses the top at x = 60 and gives (60,-10). False means that
// R has no area and nothing was written.
bool PlaceCentreLineEnd(TDPoint Cs, TDPoint Ct, const TDRect& R, const TDRect& F, double e, double m, TDPoint& out,
                        TAnchorOrientation& side) {
    const double W = R.Width(), H = R.Height();
    if (W <= 0 || H <= 0) return false;
    const double dx = Ct.x - Cs.x, dy = Ct.y - Cs.y;
    // The crossing with a horizontal side at y (a vertical one at x), when within the side.
    auto crossH = [&](double y, double& x) {
        if (dy == 0) return false;
        const double t = (y - Cs.y) / dy;
        if (t < 0 || t > 1) return false;
        x = Cs.x + t * dx;
        return x >= R.left && x <= R.right;
    };
    auto crossV = [&](double x, double& y) {
        if (dx == 0) return false;
        const double t = (x - Cs.x) / dx;
        if (t < 0 || t > 1) return false;
        y = Cs.y + t * dy;
        return y >= R.top && y <= R.bottom;
    };
    auto along = [&](double dist, double len) {
        // Capped at half the side, because std::clamp needs its lower bound not to exceed the
        // upper.
        const double c = std::min(m, len / 2);
        return std::clamp(dist, c, len - c);
    };
    double v = 0;
    if (crossH(R.top, v)) {
        side = aoUp;
        out = {F.left + along(v - R.left, W) * F.Width() / W, F.top - e * F.Height() / H};
    } else if (crossH(R.bottom, v)) {
        side = aoDown;
        out = {F.left + along(v - R.left, W) * F.Width() / W, F.bottom + e * F.Height() / H};
    } else if (crossV(R.left, v)) {
        side = aoLeft;
        out = {F.left - e * F.Width() / W, F.top + along(v - R.top, H) * F.Height() / H};
    } else if (crossV(R.right, v)) {
        side = aoRight;
        out = {F.right + e * F.Width() / W, F.top + along(v - R.top, H) * F.Height() / H};
    } else {
        // No side is crossed when the centres coincide or the whole segment lies inside R; the end
        // then goes above F's middle without a direction, and the call still succeeds.
        side = aoNone;
        out = {(F.left + F.right) / 2, F.top - e};
    }
    return true;
}

} // namespace qv
