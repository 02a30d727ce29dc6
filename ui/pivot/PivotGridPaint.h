// The pivot grid as painted cells: column widths from the texts, rows of one height, the
// header and total cells tinted, and the status area below with a one-pixel line in the
// button-shadow colour along its top, the area itself starting one pixel lower.
#pragma once
#include <vector>

#include "ui/PanCanvas.h"
#include "ui/pivot/PivotSlice.h"

namespace qv {

struct TPivotGridStyle {
    TColor headerFill = RGBColor(0xF0, 0xF0, 0xF0); // the header area: the form's colour
    TColor statusFill = RGBColor(0xF0, 0xF0, 0xF0); // the status area, no gradient
    TColor totalFill = RGBColor(0xF7, 0xF7, 0xF7);
    TColor lineColor = RGBColor(0xD0, 0xD7, 0xE5);
    TColor shadowColor = RGBColor(0xA0, 0xA0, 0xA0); // the button-shadow colour
    std::wstring fontName = L"Tahoma";
    int fontSize = 8;
    int rowHeight = 18, statusHeight = 20;
};

class TPivotGridPainter {
public:
    // Widths of every column of the layout from its texts (header cells bold).
    void Measure(TPaintCanvas& cv, const TPivotLayout& layout, const TPivotGridStyle& st);
    // The cells from the scroll position (first column and row after the headers), the fixed
    // headers kept, and the status area along the bottom of client.
    void Paint(TPaintCanvas& cv, const TPivotLayout& layout, const TPivotGridStyle& st, const TRect& client,
               const std::wstring& status);
    // The cell rectangle of (col, row) as last painted; empty when it was not shown.
    TRect CellRect(int col, int row) const;
    int scrollCol = 0, scrollRow = 0;
    std::vector<int> widths;
    TRect statusRect{};

private:
    std::vector<std::pair<std::pair<int, int>, TRect>> shown_;
};

} // namespace qv
