// The selection of a results grid: a list of cell rectangles that the mouse and the keys
// build, the last one current. A rectangle keeps the corner where it started in left/top and
// the corner where it ends in right/bottom (not normalised). Cells are 1-based; the header
// row and the row-number column are never part of a rectangle.
#pragma once
#include <vector>

#include "foundation/Geometry.h"

namespace qv {

class TTableSel {
public:
    void SetSel(const TRect& r);    // the selection becomes r
    void SetCurSel(const TRect& r); // replaces the current rectangle (sets it when empty)
    TRect GetCurSel() const;        // all four -1 when empty
    void AddCurSel(const TRect& r); // appends r as the current rectangle
    void DelSel();
    bool IsEmpty() const { return arr.empty(); }
    // More than one rectangle, or one whose corners differ.
    bool IsRange() const;
    bool IsPointInSel(int x, int y) const; // corners ordered, edges included
    bool IsXInSel(int x) const;
    bool IsYInSel(int y) const;
    // The normalised bounding rectangle; all zero when empty.
    TRect GetRange() const;

    std::vector<TRect> arr;
    std::vector<int> cols; // column text widths of the last column-formatted output
};

} // namespace qv
