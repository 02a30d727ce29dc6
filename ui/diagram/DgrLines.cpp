// Lines: their ends, the handles of the five styles, the drawn path, arrows and dragging a
// handle.
#include <cmath>
#include <numbers>

#include "ui/diagram/DgrScene.h"

namespace qv {

namespace {

// Unit vectors with y growing downwards, so up is -1. A point without a side gives (0, 0), which
// callers replace with DirTowards before they use a direction.
TDPoint DirOf(TAnchorOrientation o) {
    switch (o) {
        case aoLeft:
            return {-1, 0};
        case aoRight:
            return {1, 0};
        case aoUp:
            return {0, -1};
        case aoDown:
            return {0, 1};
        default:
            return {0, 0};
    }
}

// A direction for an end that names no side: towards the other end along the longer axis.
TDPoint DirTowards(TDPoint from, TDPoint to) {
    // From (0, 0) to (30, -40) the vertical part is longer, so the result is (0, -1). A tie goes
    // to the horizontal, and two equal points give (1, 0), so the result is never a zero vector.
    const double dx = to.x - from.x, dy = to.y - from.y;
    if (std::abs(dx) >= std::abs(dy)) return {dx >= 0 ? 1.0 : -1.0, 0};
    return {0, dy >= 0 ? 1.0 : -1.0};
}

// Drops repeated points and the middle one of three on the same horizontal or vertical: (0, 0),
// (10, 0), (20, 0) becomes (0, 0), (20, 0). The equality test is exact, which suits side lines
// since their corners copy coordinates from one another. Points on a slanted straight run are
// kept.
std::vector<TDPoint> Tidy(std::vector<TDPoint> pts) {
    std::vector<TDPoint> out;
    for (TDPoint p : pts) {
        if (!out.empty() && Dist(out.back(), p) < 1e-9) continue;
        // A point on the straight run of its neighbours adds nothing.
        if (out.size() >= 2) {
            const TDPoint a = out[out.size() - 2], b = out.back();
            const bool straight = (a.x == b.x && b.x == p.x) || (a.y == b.y && b.y == p.y);
            if (straight) out.pop_back();
        }
        out.push_back(p);
    }
    return out;
}

double SegDist(TDPoint p, TDPoint a, TDPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // t is the place of the nearest point along the segment, 0 at a and 1 at b. Clamping it makes
    // a point beyond an end measure to that end. A segment without length uses t = 0 and so
    // measures to a.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Dist(p, {a.x + t * dx, a.y + t * dy});
}

// The circle through three points: false when they lie on one line.
bool CircleOf(TDPoint a, TDPoint b, TDPoint c, TDPoint& centre, double& radius) {
    // d is four times the signed area of the triangle, so it approaches zero as the points near
    // one line. In that case centre and radius are left unset and must not be read.
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (std::abs(d) < 1e-9) return false;
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    centre = {(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
              (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
    radius = Dist(centre, a);
    return true;
}

// The arc from a through m to c as points.
std::vector<TDPoint> ArcPoints(TDPoint a, TDPoint m, TDPoint c) {
    TDPoint o;
    double r;
    // Without a circle the arc becomes the straight piece from a to c.
    if (!CircleOf(a, m, c, o, r)) return {a, c};
    auto ang = [&](TDPoint p) { return std::atan2(p.y - o.y, p.x - o.x); };
    const double a0 = ang(a), am = ang(m), a1 = ang(c), two = 2 * std::numbers::pi;
    // Brings an angle into the range from 0 up to, but not including, a full turn, so that angles
    // measured from a can be compared.
    auto norm = [&](double v) {
        while (v < 0) v += two;
        while (v >= two) v -= two;
        return v;
    };
    // The sweep from a to c that passes m.
    double sweep = norm(a1 - a0);
    // If m is not met on the way from a to c, the arc goes round the other side. With a at 0, c at
    // 90 and m at 180 degrees, the sweep of 90 misses m and becomes -270.
    if (norm(am - a0) > sweep) sweep -= two;
    // One step for about every 4 units of arc, at least 4 and, through the limit below, at most
    // 400. Half a circle of radius 100 is 314 long and gives 78 steps, so 79 points.
    const int steps = std::max(4, int(std::abs(sweep) * r / 4));
    std::vector<TDPoint> pts;
    for (int i = 0; i <= std::min(steps, 400); ++i) {
        const double t = a0 + sweep * i / std::min(steps, 400);
        pts.push_back({o.x + r * std::cos(t), o.y + r * std::sin(t)});
    }
    return pts;
}

// Only the direction from "from" to the tip matters, not the distance. Height is measured back
// along the line and width across it: with the tip at (100, 0), from at (0, 0), height 10 and
// width 8, back is (90, 0) and the corners are (90, 4) and (90, -4).
void DrawArrow(TDgrCanvas& c, const TDgrArrow& a, TDPoint tip, TDPoint from, const TDgrPen& pen) {
    if (a.FShape == asNone) return;
    // The lower limit on the length avoids a division by zero when both points coincide.
    const double dx = tip.x - from.x, dy = tip.y - from.y, len = std::max(1e-9, std::hypot(dx, dy));
    const double ux = dx / len, uy = dy / len, h = a.FHeight, w = a.FWidth / 2.0;
    const TDPoint back{tip.x - ux * h, tip.y - uy * h};
    const TDPoint l{back.x - uy * w, back.y + ux * w}, r{back.x + uy * w, back.y - ux * w};
    // The arrow's own outline is drawn solid even on a dashed line.
    TDgrPen solid = pen;
    solid.style = psSolid;
    solid.dashPattern.clear();
    TDgrBrush fill{pen.color};
    TDgrPath path;
    switch (a.FShape) {
        case asSolidArrow:
            path.AddPolygon({tip, l, r});
            c.FillPath(path, fill);
            c.StrokePath(path, solid);
            break;
        case asLineArrow:
            path.AddPolyline({l, tip, r});
            c.StrokePath(path, solid);
            break;
        case asDiamond: {
            // The diamond reaches two heights back from the tip. Its white fill hides the line
            // beneath, which works because Paint strokes the path before the arrows.
            const TDPoint far{tip.x - ux * 2 * h, tip.y - uy * 2 * h};
            path.AddPolygon({tip, l, far, r});
            c.FillPath(path, TDgrBrush{clWhite});
            c.StrokePath(path, solid);
            break;
        }
        case asCircle:
            path.AddEllipse({back.x - w, back.y - w, back.x + w, back.y + w});
            c.FillPath(path, TDgrBrush{clWhite});
            c.StrokePath(path, solid);
            break;
        case asSquare:
            path.AddPolygon({{tip.x - uy * w, tip.y + ux * w}, l, r, {tip.x + uy * w, tip.y - ux * w}});
            c.FillPath(path, fill);
            break;
        case asNone:
            break;
    }
}

} // namespace

QV_IMPLEMENT_CLASS(TLinePoint);
void TLinePoint::DefineProps(TClassBuilder<TLinePoint>& b) {
    b.Prop(L"AnchorLink", &TLinePoint::AnchorLink, &TLinePoint::SetAnchorLink);
    b.Prop(L"AnchorIndex", &TLinePoint::AnchorIndex, &TLinePoint::SetAnchorIndex).Default(-1);
    b.Prop(L"X", &TLinePoint::FX);
    b.Prop(L"Y", &TLinePoint::FY);
    b.Prop(L"Fixed", &TLinePoint::FFixed).Default(false);
}

// Line stays null until TDiagramLine's constructor sets it, so a point on its own just stores the
// value.
void TLinePoint::SetAnchorLink(TDiagramBlock* b) {
    FAnchorLink = b;
    if (Line && Line->Diagram()) Line->Diagram()->AnchorsChanged();
}

void TLinePoint::SetAnchorIndex(int i) {
    FAnchorIndex = i;
    if (Line && Line->Diagram()) Line->Diagram()->AnchorsChanged();
}

// Sets both values before the one notification, so the diagram does not see the new block paired
// with the old index.
void TLinePoint::AnchorTo(TDiagramBlock* b, int index) {
    FAnchorLink = b;
    FAnchorIndex = index;
    if (Line && Line->Diagram()) Line->Diagram()->AnchorsChanged();
}

// An index outside the block's present link points counts as not anchored. Shortening a block's
// list is thus tolerated: Pos then falls back to the point's own coordinates.
TLinkPoint* TLinePoint::Anchor() const {
    if (!FAnchorLink || FAnchorIndex < 0 || FAnchorIndex >= FAnchorLink->LinkPoints()->Count()) return nullptr;
    return FAnchorLink->LinkPoints()->Point(FAnchorIndex);
}

// Worked out afresh on each call, so a block's new position shows up here without any update of
// the line point.
TDPoint TLinePoint::Pos() const {
    if (const TLinkPoint* lp = Anchor()) return lp->DiagramPos();
    return {FX, FY};
}

TAnchorOrientation TLinePoint::Orientation() const {
    const TLinkPoint* lp = Anchor();
    return lp ? lp->FOrientation : aoNone;
}

QV_IMPLEMENT_CLASS(THandlePoint);
void THandlePoint::DefineProps(TClassBuilder<THandlePoint>& b) {
    b.Prop(L"X", &THandlePoint::FX);
    b.Prop(L"Y", &THandlePoint::FY);
}

void THandlePoint::Assign(const TPersistent& source) {
    const auto& s = dynamic_cast<const THandlePoint&>(source);
    FX = s.FX;
    FY = s.FY;
}

QV_IMPLEMENT_CLASS(TDiagramLine);
void TDiagramLine::DefineProps(TClassBuilder<TDiagramLine>& b) {
    b.Prop(L"LineStyle", &TDiagramLine::LineStyle, &TDiagramLine::SetLineStyle).Default(lsLine);
    b.Prop(L"SourceLinkPoint", &TDiagramLine::SourceLinkPoint);
    b.Prop(L"TargetLinkPoint", &TDiagramLine::TargetLinkPoint);
    b.Prop(L"Pen", &TDiagramLine::Pen);
    // An arrow without a shape is left out of the text, and its width and height with it.
    b.Prop(L"SourceArrow", &TDiagramLine::SourceArrow).Stored([](const TDiagramLine& l) {
        return l.SourceArrow()->FShape != asNone;
    });
    b.Prop(L"TargetArrow", &TDiagramLine::TargetArrow).Stored([](const TDiagramLine& l) {
        return l.TargetArrow()->FShape != asNone;
    });
    // Publishes only the stored inner points of a polyline; FHandles, the full list with both
    // ends, is derived from them and is not written.
    b.Prop(L"Handles", &TDiagramLine::FStoredHandles);
}

TDiagramLine::TDiagramLine(TComponent* owner)
    : TDiagramControl(owner),
      FSource(std::make_unique<TLinePoint>()),
      FTarget(std::make_unique<TLinePoint>()),
      FPen(std::make_unique<TDgrPenProp>()),
      FSourceArrow(std::make_unique<TDgrArrow>()),
      FTargetArrow(std::make_unique<TDgrArrow>()),
      FStoredHandles(std::make_unique<TCollection>(THandlePoint::StaticClass(), this)) {
    KindBits |= kKindLine;
    FSource->Line = this;
    FTarget->Line = this;
    // Starts with two points so that a first and a last handle exist even before the first
    // calculation.
    FHandles = {{0, 0}, {0, 0}};
}

TDiagramLine::~TDiagramLine() = default;

// The properties arrive one by one, so the handles are worked out here, once the ends, the style
// and the stored points are all in.
void TDiagramLine::Loaded() {
    TDiagramControl::Loaded();
    FMadeFrom.valid = false;
    CalcHandles();
}

void TDiagramLine::SetLineStyle(TDiagramLineStyle s) {
    if (s == FLineStyle) return;
    FLineStyle = s;
    // The remembered key holds the ends but not the style. Without this reset UpdatePath would
    // find the ends unchanged and keep the old style's handles.
    FMadeFrom.valid = false;
    UpdatePath();
}

void TDiagramLine::SetHandles(std::vector<TDPoint> h) {
    // Called before and after the change, to cover both the old course of the line and the new
    // one.
    Redraw();
    FHandles = std::move(h);
    FMadeFrom.valid = false;
    // Only a polyline has inner points that cannot be derived from its ends, so only there are
    // they copied for writing. The ends are skipped because the line points hold them. The loop
    // test is written as i + 1 so that an empty list does not wrap the unsigned size.
    if (FLineStyle == lsPolyLine) {
        FStoredHandles->Clear();
        for (std::size_t i = 1; i + 1 < FHandles.size(); ++i) {
            auto* hp = FStoredHandles->AddItem<THandlePoint>();
            hp->FX = FHandles[i].x;
            hp->FY = FHandles[i].y;
        }
    }
    Redraw();
}

void TDiagramLine::UpdatePath() {
    const TDPoint s = FSource->Pos(), t = FTarget->Pos();
    const TAnchorOrientation os = FSource->Orientation(), ot = FTarget->Orientation();
    // Ends where they were: the handles stand (routing visits every line on every move step).
    if (FMadeFrom.valid && FMadeFrom.s == s && FMadeFrom.t == t && FMadeFrom.os == os && FMadeFrom.ot == ot) return;
    Redraw();
    // Recomputed between two redraws, then the inputs are remembered so that the next call with
    // the same ends returns early.
    FHandles = HandlesFor(s, os, t, ot);
    FMadeFrom = {s, t, os, ot, true};
    Redraw();
}

// Builds a route of horizontal and vertical pieces from the side each end faces. The cases are
// both ends horizontal, both vertical, and one of each; s1 and t1 lie 20 units out from the ends
// and serve where the route must first clear a block.
std::vector<TDPoint> TDiagramLine::SideLineHandles(TDPoint s, TAnchorOrientation os, TDPoint t, TAnchorOrientation ot) {
    const TDPoint ds = os == aoNone ? DirTowards(s, t) : DirOf(os);
    const TDPoint dt = ot == aoNone ? DirTowards(t, s) : DirOf(ot);
    constexpr double m = 20;
    const TDPoint s1{s.x + ds.x * m, s.y + ds.y * m}, t1{t.x + dt.x * m, t.y + dt.y * m};
    const bool sh = ds.y == 0, th = dt.y == 0;
    std::vector<TDPoint> pts{s};
    if (sh && th) {
        // Facing means opposite directions with the target ahead of the source; one step halfway
        // is then enough. From (0, 0) going right to (100, 40) facing left, the corners are (50,
        // 0) and (50, 40).
        const bool facing = ds.x == -dt.x && (t.x - s.x) * ds.x > 0;
        if (facing) {
            const double mx = (s.x + t.x) / 2;
            pts.insert(pts.end(), {{mx, s.y}, {mx, t.y}});
        } else if (ds.x == dt.x) {
            // Both ends leave by the same side, so the route runs past the one further out. For
            // (0, 0) and (100, 40), both facing right, x is the larger of 20 and 120.
            const double x = ds.x > 0 ? std::max(s1.x, t1.x) : std::min(s1.x, t1.x);
            pts.insert(pts.end(), {{x, s.y}, {x, t.y}});
        } else {
            // The ends face away from each other: each goes 20 out first, and the two are joined
            // by a run at half height.
            const double my = (s.y + t.y) / 2;
            pts.insert(pts.end(), {s1, {s1.x, my}, {t1.x, my}, t1});
        }
    } else if (!sh && !th) {
        // The same three cases as above with x and y exchanged; keep the two branches in step.
        const bool facing = ds.y == -dt.y && (t.y - s.y) * ds.y > 0;
        if (facing) {
            const double my = (s.y + t.y) / 2;
            pts.insert(pts.end(), {{s.x, my}, {t.x, my}});
        } else if (ds.y == dt.y) {
            const double y = ds.y > 0 ? std::max(s1.y, t1.y) : std::min(s1.y, t1.y);
            pts.insert(pts.end(), {{s.x, y}, {t.x, y}});
        } else {
            const double mx = (s.x + t.x) / 2;
            pts.insert(pts.end(), {s1, {mx, s1.y}, {mx, t1.y}, t1});
        }
    } else if (sh) {
        // Leaving sideways, entering from above or below: one corner when both go forward.
        if ((t.x - s.x) * ds.x > 0 && (s.y - t.y) * dt.y > 0)
            pts.push_back({t.x, s.y});
        else
            pts.insert(pts.end(), {s1, {s1.x, t1.y}, t1});
    } else {
        // Leaving up or down and entering from the side. From (0, 0) going down to (100, 60)
        // facing left, both tests hold and the single corner is (0, 60). Otherwise the route goes
        // by way of both 20-unit stubs.
        if ((t.y - s.y) * ds.y > 0 && (s.x - t.x) * dt.x > 0)
            pts.push_back({s.x, t.y});
        else
            pts.insert(pts.end(), {s1, {t1.x, s1.y}, t1});
    }
    pts.push_back(t);
    return Tidy(std::move(pts));
}

// Unlike UpdatePath it always recalculates and asks for no redraw.
void TDiagramLine::CalcHandles() {
    const TDPoint s = FSource->Pos(), t = FTarget->Pos();
    const TAnchorOrientation os = FSource->Orientation(), ot = FTarget->Orientation();
    FHandles = HandlesFor(s, os, t, ot);
    FMadeFrom = {s, t, os, ot, true};
}

std::vector<TDPoint> TDiagramLine::HandlesFor(TDPoint s, TAnchorOrientation os, TDPoint t,
                                              TAnchorOrientation ot) const {
    switch (FLineStyle) {
        case lsLine:
            return {s, t};
        case lsPolyLine: {
            // The ends are the live positions while the inner points are fixed, so moving a block
            // bends only the outer segments.
            std::vector<TDPoint> h{s};
            for (int i = 0; i < FStoredHandles->Count(); ++i) {
                const auto* hp = static_cast<const THandlePoint*>(FStoredHandles->Items(i));
                h.push_back({hp->FX, hp->FY});
            }
            h.push_back(t);
            return h;
        }
        case lsSideLine:
            return SideLineHandles(s, os, t, ot);
        case lsBezier: {
            // The control points lie a third of the distance out from the ends, but at least 30:
            // ends 300 apart give 100, ends 60 apart give 30.
            const double d = std::max(30.0, Dist(s, t) / 3);
            const TDPoint ds = os == aoNone ? DirTowards(s, t) : DirOf(os);
            const TDPoint dt = ot == aoNone ? DirTowards(t, s) : DirOf(ot);
            return {s, {s.x + ds.x * d, s.y + ds.y * d}, {t.x + dt.x * d, t.y + dt.y * d}, t};
        }
        case lsCircularArc: {
            // The middle handle sits a quarter of the chord's length off its midpoint, at a right
            // angle to it. From (0, 0) to (100, 0) it is (50, 25).
            const TDPoint mid{(s.x + t.x) / 2, (s.y + t.y) / 2};
            const double dx = t.x - s.x, dy = t.y - s.y;
            return {s, {mid.x - dy / 4, mid.y + dx / 4}, t};
        }
    }
    return {s, t};
}

std::vector<TDPoint> TDiagramLine::PathPoints() const {
    // During a drag the working copy takes precedence, so painting, hit testing and the
    // surrounding rectangle all follow the dragged shape while FHandles keeps the old one.
    const std::vector<TDPoint>& h = FDragHandles.empty() ? FHandles : FDragHandles;
    if (h.size() < 2) return h;
    // The count is checked because SetHandles accepts a list of any length; one that does not fit
    // the style is drawn as straight segments.
    if (FLineStyle == lsBezier && h.size() == 4) {
        TDgrPath p;
        p.MoveTo(h[0]);
        p.BezierTo(h[1], h[2], h[3]);
        auto f = p.Flatten();
        return f.empty() ? h : f.front();
    }
    if (FLineStyle == lsCircularArc && h.size() == 3) return ArcPoints(h[0], h[1], h[2]);
    return h;
}

void TDiagramLine::Paint(TDgrDrawer& d) {
    const std::vector<TDPoint> pts = PathPoints();
    if (pts.size() < 2) return;
    TDgrPen pen = FPen->Pen();
    if (pen.style == psDash && !DashPattern.empty()) pen.dashPattern = DashPattern;
    TDgrPath path;
    path.AddPolyline(pts);
    if (pen.style != psClear) d.canvas.StrokePath(path, pen);
    // Each arrow is aimed along the path segment next to its end. On a curve these are the short
    // pieces of the flattened path, so the arrow follows the curve at that end.
    DrawArrow(d.canvas, *FSourceArrow, pts.front(), pts[1], pen);
    DrawArrow(d.canvas, *FTargetArrow, pts.back(), pts[pts.size() - 2], pen);
    PaintCells(d);
}

TDRect TDiagramLine::SurroundRect() const {
    // Starts inverted to stand for an empty rectangle; if it is still inverted after the loop,
    // there were no points.
    TDRect r{1, 1, 0, 0};
    for (TDPoint p : PathPoints()) r = UnionRect(r, {p.x, p.y, p.x, p.y});
    if (r.right < r.left) return {};
    // The margin makes room for the arrows and the pen: heights of 10 and 6 with a pen width of 1
    // give 11.
    const double a = std::max({double(FSourceArrow->FHeight), double(FTargetArrow->FHeight), 2.0}) + FPen->FWidth;
    return r.Inflated(a);
}

bool TDiagramLine::PointInControl(TDPoint p, double tolerance) const {
    const std::vector<TDPoint> pts = PathPoints();
    // Half the pen's width is added, so a thick line is hit up to its visible edge.
    const double tol = tolerance + FPen->FWidth / 2.0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        if (SegDist(p, pts[i], pts[i + 1]) <= tol) return true;
    return false;
}

// Every cell gets the same 100 x 20 rectangle, centred halfway along the path's length. For (0,
// 0), (100, 0), (100, 40) the length is 140, and 70 falls in the first segment, so the centre is
// (70, 0).
TDRect TDiagramLine::TextCellRect(int) const {
    const std::vector<TDPoint> pts = PathPoints();
    if (pts.empty()) return {};
    double total = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) total += Dist(pts[i], pts[i + 1]);
    double half = total / 2;
    TDPoint mid = pts.front();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const double seg = Dist(pts[i], pts[i + 1]);
        // The second test prevents a division by zero when all points coincide; the centre then
        // stays at the first point.
        if (seg >= half && seg > 0) {
            mid = {pts[i].x + (pts[i + 1].x - pts[i].x) * half / seg,
                   pts[i].y + (pts[i + 1].y - pts[i].y) * half / seg};
            break;
        }
        half -= seg;
    }
    return {mid.x - 50, mid.y - 10, mid.x + 50, mid.y + 10};
}

// From here on PathPoints reads the working copy.
void TDiagramLine::HandleDragStart(int handle) { FDragHandles = FHandles; }

void TDiagramLine::HandleDragMove(int handle, TDPoint offset) {
    if (handle < 0 || handle >= int(FHandles.size())) return;
    Redraw();
    // The offset counts from the start of the drag, not from the last move, so each move begins
    // again from the untouched handles.
    FDragHandles = FHandles;
    FDragHandles[std::size_t(handle)] = FHandles[std::size_t(handle)] + offset;
    Redraw();
}

void TDiagramLine::HandleDragDrop(int handle, TDPoint offset) {
    if (handle < 0 || handle >= int(FHandles.size())) return;
    const TDPoint p = FHandles[std::size_t(handle)] + offset;
    // Cleared before the new shape is worked out, so that PathPoints goes back to reading
    // FHandles.
    FDragHandles.clear();
    const bool end = handle == 0 || handle + 1 == int(FHandles.size());
    if (!end) {
        std::vector<TDPoint> h = FHandles;
        h[std::size_t(handle)] = p;
        SetHandles(std::move(h));
        UpdatePath();
        return;
    }
    TLinePoint* lp = handle == 0 ? FSource.get() : FTarget.get();
    // A fixed end, or a line outside a diagram, keeps its anchor and coordinates.
    if (!lp->FFixed && FDiagram) {
        // Onto a link point of a block that takes lines, else a free end where it was dropped.
        TDiagramBlock* onto = nullptr;
        int index = -1;
        // The search goes on after a hit, so among several link points within 6 units the last one
        // visited is taken.
        for (TDiagramBlock* b : FDiagram->Blocks()) {
            if (b->Has(crNoLink)) continue;
            for (int i = 0; i < b->LinkPoints()->Count(); ++i)
                if (Dist(b->LinkPoints()->Point(i)->DiagramPos(), p) <= 6) {
                    onto = b;
                    index = i;
                }
        }
        if (onto)
            lp->AnchorTo(onto, index);
        else {
            // The anchor has to be released, since Pos ignores FX and FY for as long as a valid
            // one is set.
            lp->AnchorTo(nullptr, -1);
            lp->FX = p.x;
            lp->FY = p.y;
        }
    }
    UpdatePath();
}

} // namespace qv
