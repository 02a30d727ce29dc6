/*
 * Builds paths, flattens them into polylines, and records drawing as entries in device units. The
 * shorthand calls of the canvas turn rectangles and lines into paths and pass them to the virtual
 * fill and stroke. The recording canvas flattens each path and sends its points through the
 * current matrix, so an entry depends on the transform calls made before it, and later ones don't
 * alter it. Text sizes come from one process-wide measurer with a built-in fallback.
 */
#include "ui/diagram/DgrCanvas.h"

#include <cmath>
#include <numbers>

namespace qv {

// An inverted first rectangle counts as empty and yields the second, so a loop can start from {1,
// 1, 0, 0}. Only the first argument is tested. A rectangle of zero size isn't empty, which lets
// single points be joined.
TDRect UnionRect(const TDRect& a, const TDRect& b) {
    if (a.right < a.left || a.bottom < a.top) return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Accepts the corners in any order and returns them sorted.
TDRect RectOf(TDPoint a, TDPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

QV_IMPLEMENT_CLASS(TDgrFont);
void TDgrFont::DefineProps(TClassBuilder<TDgrFont>& b) {
    b.Prop(L"Name", &TDgrFont::FName);
    b.Prop(L"Height", &TDgrFont::FHeight);
    b.Prop(L"Style", &TDgrFont::FStyle);
    b.Prop(L"Color", &TDgrFont::FColor);
}

// Copies the whole spec from another TDgrFont; any other source is left to the inherited Assign.
void TDgrFont::Assign(const TPersistent& source) {
    const auto* f = dynamic_cast<const TDgrFont*>(&source);
    if (!f) {
        TPersistent::Assign(source);
        return;
    }
    SetSpec(f->Spec());
}

void TDgrPath::ArcTo(const TDRect& ellipse, double startDeg, double sweepDeg) {
    TElem e;
    e.kind = pkArc;
    e.arcRect = ellipse;
    e.start = startDeg;
    e.sweep = sweepDeg;
    FElems.push_back(e);
}

void TDgrPath::AddRect(const TDRect& r) {
    MoveTo({r.left, r.top});
    LineTo({r.right, r.top});
    LineTo({r.right, r.bottom});
    LineTo({r.left, r.bottom});
    Close();
}

// Corner sizes are cut to the rectangle: with a width of 10 and ew 20, ew becomes 10, and the top
// and bottom edges shrink to nothing between two half ellipses. A zero or negative size gives a
// plain rectangle.
void TDgrPath::AddRoundRect(const TDRect& r, double ew, double eh) {
    ew = std::min(ew, r.Width());
    eh = std::min(eh, r.Height());
    if (ew <= 0 || eh <= 0) {
        AddRect(r);
        return;
    }
    MoveTo({r.left + ew / 2, r.top});
    LineTo({r.right - ew / 2, r.top});
    // Angles run clockwise with y pointing down, so 270 is the top of the ellipse and the sweep of
    // 90 ends at its right side, where the next line begins.
    ArcTo({r.right - ew, r.top, r.right, r.top + eh}, 270, 90);
    LineTo({r.right, r.bottom - eh / 2});
    ArcTo({r.right - ew, r.bottom - eh, r.right, r.bottom}, 0, 90);
    LineTo({r.left + ew / 2, r.bottom});
    ArcTo({r.left, r.bottom - eh, r.left + ew, r.bottom}, 90, 90);
    LineTo({r.left, r.top + eh / 2});
    ArcTo({r.left, r.top, r.left + ew, r.top + eh}, 180, 90);
    Close();
}

void TDgrPath::AddEllipse(const TDRect& r) {
    // This is the point at angle 0, where the arc starts, so no stray line leads into the ellipse.
    MoveTo({r.right, (r.top + r.bottom) / 2});
    ArcTo(r, 0, 360);
    Close();
}

void TDgrPath::AddPolygon(const std::vector<TDPoint>& pts) {
    AddPolyline(pts);
    // Without the test, an empty list would still add a close element and act on whatever figure
    // came before.
    if (!pts.empty()) Close();
}

void TDgrPath::AddPolyline(const std::vector<TDPoint>& pts) {
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (i == 0)
            MoveTo(pts[i]);
        else
            LineTo(pts[i]);
}

std::vector<std::vector<TDPoint>> TDgrPath::Flatten() const {
    std::vector<std::vector<TDPoint>> out;
    TDPoint cur{}, figureStart{};
    // Gives the figure being built. A path that doesn't begin with a move starts one at the
    // current point, at first (0, 0). The reference lasts only until out grows again, so each
    // element fetches it afresh.
    auto figure = [&]() -> std::vector<TDPoint>& {
        if (out.empty()) out.push_back({cur});
        return out.back();
    };
    for (const TElem& e : FElems) {
        switch (e.kind) {
            case pkMove:
                cur = figureStart = e.p[0];
                out.push_back({cur});
                break;
            case pkLine:
                figure().push_back(e.p[0]);
                cur = e.p[0];
                break;
            case pkBezier: {
                std::vector<TDPoint>& f = figure();
                const TDPoint p0 = cur;
                // Starts at 1 because the start point is already in the figure. At i = 6, t is 0.5
                // and the four points weigh 1/8, 3/8, 3/8 and 1/8.
                for (int i = 1; i <= 12; ++i) {
                    const double t = i / 12.0, u = 1 - t;
                    f.push_back(
                        {u * u * u * p0.x + 3 * u * u * t * e.p[0].x + 3 * u * t * t * e.p[1].x + t * t * t * e.p[2].x,
                         u * u * u * p0.y + 3 * u * u * t * e.p[0].y + 3 * u * t * t * e.p[1].y +
                             t * t * t * e.p[2].y});
                }
                cur = e.p[2];
                break;
            }
            case pkArc: {
                std::vector<TDPoint>& f = figure();
                const TDPoint c = e.arcRect.Center();
                const double rx = e.arcRect.Width() / 2, ry = e.arcRect.Height() / 2;
                // One step for every 10 degrees or part of it, and at least two: a sweep of 90
                // takes 9 steps, a sweep of 5 takes 2. The absolute value lets negative sweeps run
                // anticlockwise.
                const int steps = std::max(2, int(std::ceil(std::abs(e.sweep) / 10)));
                // Starts at 0 so the arc's own start point is added, which joins it by a straight
                // line to wherever the figure had got to.
                for (int i = 0; i <= steps; ++i) {
                    const double a = (e.start + e.sweep * i / steps) * std::numbers::pi / 180;
                    f.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
                }
                cur = f.back();
                break;
            }
            case pkClose:
                // Repeats the first point, so a closed figure reads as a polyline that ends where
                // it began.
                if (!out.empty() && !out.back().empty()) out.back().push_back(out.back().front());
                cur = figureStart;
                break;
        }
    }
    return out;
}

TDRect TDgrPath::Bounds() const {
    // Starts inverted so the first point replaces it. If no point follows it is still inverted,
    // and a default rectangle is returned.
    TDRect r{1, 1, 0, 0};
    for (const auto& f : Flatten())
        for (TDPoint p : f) r = UnionRect(r, {p.x, p.y, p.x, p.y});
    return r.right < r.left ? TDRect{} : r;
}

double TFixedTextMeasure::Width(const std::wstring& text, const TDgrFontSpec& font) {
    return double(text.size()) * std::ceil(0.6 * font.PixelSize());
}

double TFixedTextMeasure::Height(const std::wstring& text, const TDgrFontSpec& font, double layoutWidth, bool wrap) {
    const double line = std::ceil(1.25 * font.PixelSize()), cw = std::ceil(0.6 * font.PixelSize());
    int lines = 1;
    if (wrap && layoutWidth > 0 && cw > 0) {
        // Wraps by character count, not at words. At 11 pixels a character is 7 wide, so a layout
        // of 50 holds 7 per line, and 20 characters take 3 lines, 42 high. A very narrow layout
        // still holds one character per line, and empty text counts as one line.
        const int perLine = std::max(1, int(layoutWidth / cw));
        lines = std::max(1, int((text.size() + perLine - 1) / perLine));
    }
    return lines * line;
}

namespace {
// Not owned: whoever installs a measurer must keep it alive until another, or nullptr, takes its
// place.
TDgrTextMeasure* g_measure = nullptr;
} // namespace

TDgrTextMeasure& DgrTextMeasure() {
    static TFixedTextMeasure fake;
    return g_measure ? *g_measure : fake;
}

void SetDgrTextMeasure(TDgrTextMeasure* measure) { g_measure = measure; }

void TDgrCanvas::FillRect(const TDRect& r, const TDgrBrush& b) {
    TDgrPath p;
    p.AddRect(r);
    FillPath(p, b);
}

void TDgrCanvas::Line(TDPoint a, TDPoint b, const TDgrPen& pen) {
    TDgrPath p;
    p.MoveTo(a);
    p.LineTo(b);
    StrokePath(p, pen);
}

void TDgrCanvas::Rectangle(const TDRect& r, const TDgrPen& pen) {
    TDgrPath p;
    p.AddRect(r);
    StrokePath(p, pen);
}

// ---- the recording canvas ---------------------------------------------------------------

void TDgrRecordCanvas::Save() { FStack.push_back(FCur); }

// A Restore without a matching Save leaves the state as it is.
void TDgrRecordCanvas::Restore() {
    if (FStack.empty()) return;
    FCur = FStack.back();
    FStack.pop_back();
}

// The offset is in current units, so it passes through the matrix first: after Scale(2),
// Translate(10, 0) moves the origin by 20 device units.
void TDgrRecordCanvas::Translate(double dx, double dy) {
    FCur.e += FCur.a * dx + FCur.c * dy;
    FCur.f += FCur.b * dx + FCur.d * dy;
}

// The square root of the area factor: Scale(2) gives a determinant of 4 and a result of 2.
// Rotation doesn't change it.
double TDgrRecordCanvas::DeviceScale() const { return std::sqrt(std::abs(FCur.a * FCur.d - FCur.b * FCur.c)); }

// Leaves e and f alone, so the current origin stays where it is on the device.
void TDgrRecordCanvas::Scale(double s) {
    FCur.a *= s;
    FCur.b *= s;
    FCur.c *= s;
    FCur.d *= s;
}

// Moves the origin to the centre, turns, and moves back, so the centre stays fixed. From the
// identity, 90 degrees about (10, 10) takes (20, 10) to (10, 20), clockwise on the screen.
void TDgrRecordCanvas::Rotate(double degrees, TDPoint centre) {
    Translate(centre.x, centre.y);
    const double r = degrees * std::numbers::pi / 180, cs = std::cos(r), sn = std::sin(r);
    // A copy is needed because each new coefficient is built from two old ones.
    const TState m = FCur;
    FCur.a = m.a * cs + m.c * sn;
    FCur.b = m.b * cs + m.d * sn;
    FCur.c = -m.a * sn + m.c * cs;
    FCur.d = -m.b * sn + m.d * cs;
    Translate(-centre.x, -centre.y);
}

// Clips leave no trace here: later entries keep their full points and bounds.
void TDgrRecordCanvas::IntersectClip(const TDRect&) {}

TDPoint TDgrRecordCanvas::Map(TDPoint p) const {
    return {FCur.a * p.x + FCur.c * p.y + FCur.e, FCur.b * p.x + FCur.d * p.y + FCur.f};
}

namespace {
TDRect BoundsOf(const std::vector<TDPoint>& pts) {
    TDRect r{1, 1, 0, 0};
    for (TDPoint p : pts) r = UnionRect(r, {p.x, p.y, p.x, p.y});
    return r.right < r.left ? TDRect{} : r;
}
} // namespace

// Points of all figures go into one list, so an entry doesn't show where one figure ends and the
// next begins. Bounds are taken after mapping.
void TDgrRecordCanvas::FillPath(const TDgrPath& path, const TDgrBrush& brush) {
    TEntry e;
    e.op = opFill;
    for (const auto& f : path.Flatten())
        for (TDPoint p : f) e.points.push_back(Map(p));
    e.bounds = BoundsOf(e.points);
    e.brush = brush;
    entries.push_back(std::move(e));
}

void TDgrRecordCanvas::StrokePath(const TDgrPath& path, const TDgrPen& pen) {
    TEntry e;
    e.op = opStroke;
    for (const auto& f : path.Flatten())
        for (TDPoint p : f) e.points.push_back(Map(p));
    // Covers the path's points only; the pen's width isn't added.
    e.bounds = BoundsOf(e.points);
    e.pen = pen;
    entries.push_back(std::move(e));
}

void TDgrRecordCanvas::DrawTextRect(const std::wstring& text, const TDRect& layout, const TDgrFontSpec& font,
                                    TColor color, const TDgrTextFormat& format) {
    TEntry e;
    e.op = opText;
    const TDPoint a = Map({layout.left, layout.top}), b = Map({layout.right, layout.bottom});
    // A half turn swaps the mapped corners, and RectOf puts them back in order.
    e.bounds = RectOf(a, b);
    e.text = text;
    e.font = font;
    e.color = color;
    e.format = format;
    entries.push_back(std::move(e));
}

void TDgrRecordCanvas::DrawPixmap(const TPixmap& bmp, const TDRect& dest, int alpha) {
    TEntry e;
    e.op = opPixmap;
    e.bounds = RectOf(Map({dest.left, dest.top}), Map({dest.right, dest.bottom}));
    e.pixmapWidth = bmp.width;
    e.pixmapHeight = bmp.height;
    e.alpha = alpha;
    // Only the address is kept, so the picture must outlive any use of this pointer; the size
    // above is copied and stays readable.
    e.pixmap = &bmp;
    entries.push_back(std::move(e));
}

std::vector<std::wstring> TDgrRecordCanvas::Texts() const {
    std::vector<std::wstring> out;
    for (const TEntry& e : entries)
        if (e.op == opText) out.push_back(e.text);
    return out;
}

// The result points into entries, so more drawing or clearing the list can leave it dangling.
const TDgrRecordCanvas::TEntry* TDgrRecordCanvas::FindText(const std::wstring& text) const {
    for (const TEntry& e : entries)
        if (e.op == opText && e.text == text) return &e;
    return nullptr;
}

} // namespace qv
