// The plain values of the diagram control: points and rectangles in diagram units (pixels at
// 100 %, fractional), and the enumerations its controls, lines and painting share.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/Geometry.h"
#include "ui/rtti/Rtti.h"

namespace qv {

struct TDPoint {
    double x = 0, y = 0;
};
inline bool operator==(TDPoint a, TDPoint b) { return a.x == b.x && a.y == b.y; }
inline TDPoint operator+(TDPoint a, TDPoint b) { return {a.x + b.x, a.y + b.y}; }
inline TDPoint operator-(TDPoint a, TDPoint b) { return {a.x - b.x, a.y - b.y}; }
inline double Dist(TDPoint a, TDPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct TDRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    TDPoint Center() const { return {(left + right) / 2, (top + bottom) / 2}; }
    bool Empty() const { return right <= left || bottom <= top; }
    // Edges included.
    bool Contains(TDPoint p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
    bool Intersects(const TDRect& r) const {
        return r.left <= right && left <= r.right && r.top <= bottom && top <= r.bottom;
    }
    TDRect Inflated(double d) const { return {left - d, top - d, right + d, bottom + d}; }
    TDRect Offset(double dx, double dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};
inline bool operator==(const TDRect& a, const TDRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// The smallest rectangle holding both; an empty a gives b.
TDRect UnionRect(const TDRect& a, const TDRect& b);
// The rectangle through two corners in any order.
TDRect RectOf(TDPoint a, TDPoint b);

// Rounding to the nearest integer, halves to even (the rounding every layout and sizing rule of
// the diagrams names).
inline int RoundEven(double v) { return int(std::nearbyint(v)); }

// The side a line leaves a block from.
enum TAnchorOrientation { aoNone, aoLeft, aoUp, aoRight, aoDown };
QV_ENUM(TAnchorOrientation, aoNone, aoLeft, aoUp, aoRight, aoDown);
// Which end of a line may anchor at a link point.
enum TLinkConstraint { lcNone, lcSourceOnly, lcTargetOnly };
QV_ENUM(TLinkConstraint, lcNone, lcSourceOnly, lcTargetOnly);
// What the user may not do with a control.
enum TRestriction {
    crNoMove,
    crNoResize,
    crNoRotation,
    crNoRotCenterMove,
    crNoDelete,
    crNoLink,
    crNoEdit,
    crKeepRatio,
    crNoSelect
};
QV_ENUM(TRestriction, crNoMove, crNoResize, crNoRotation, crNoRotCenterMove, crNoDelete, crNoLink, crNoEdit,
        crKeepRatio, crNoSelect);
using TRestrictions = TSet<TRestriction>;
// The five line shapes: straight, through its points, orthogonal, a curve, an arc.
enum TDiagramLineStyle { lsLine, lsPolyLine, lsSideLine, lsBezier, lsCircularArc };
QV_ENUM(TDiagramLineStyle, lsLine, lsPolyLine, lsSideLine, lsBezier, lsCircularArc);
enum TArrowShape { asNone, asSolidArrow, asLineArrow, asDiamond, asCircle, asSquare };
QV_ENUM(TArrowShape, asNone, asSolidArrow, asLineArrow, asDiamond, asCircle, asSquare);
// The pen styles by their stored ordinals 0 to 5.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
QV_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear);
// The fill gradients, from the start colour to the end colour.
enum TGradientDirection {
    gdTopBottom,
    gdBottomTop,
    gdLeftRight,
    gdRightLeft,
    gdLeftTop,
    gdRightTop,
    gdLeftBottom,
    gdRightBottom,
    gdInOut,
    gdOutIn,
    gdHorzInOut,
    gdHorzOutIn,
    gdVertInOut,
    gdVertOutIn
};
QV_ENUM(TGradientDirection, gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft, gdLeftTop, gdRightTop, gdLeftBottom,
        gdRightBottom, gdInOut, gdOutIn, gdHorzInOut, gdHorzOutIn, gdVertInOut, gdVertOutIn);
enum TBlockShape { bsRectangle, bsRoundRect, bsEllipse, bsNoShape };
QV_ENUM(TBlockShape, bsRectangle, bsRoundRect, bsEllipse, bsNoShape);
enum TTextAlign { taLeftJustify, taRightJustify, taCenter };
QV_ENUM(TTextAlign, taLeftJustify, taRightJustify, taCenter);
enum TTextVAlign { tvaTop, tvaCenter, tvaBottom };
QV_ENUM(TTextVAlign, tvaTop, tvaCenter, tvaBottom);
enum TGridStyle { gsDots, gsLines };
QV_ENUM(TGridStyle, gsDots, gsLines);

// What the control is doing with the mouse.
enum TMouseState { msBrowsing, msMoving, msSizing, msDraggingHandle, msRubberBand, msInserting, msPanning, msBusy };
// How moved or resized controls show while dragged: as they are, or as an outline.
enum TDragStyle { dsShape, dsOutline };
// Whether the selection is a set of controls, or a group moved as one (a layer with its blocks).
enum TSelectionMode { slmMultiple, slmGroup };
// Painting for the screen, or into a picture (exports, the clipboard): there a control may not
// rely on transparency of the target.
enum TPaintStyle { psScreen, psBitmap };
// Modifier keys and buttons held with a mouse or key event (the editor's key map has its own ks*).
enum : unsigned { dksShift = 1, dksCtrl = 2, dksAlt = 4 };

} // namespace qv
