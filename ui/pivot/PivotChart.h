// The chart of a pivot slice as geometry: categories are the slice's row combinations, series
// its column combinations (or its measures when no field is on columns), values the first
// measure (every measure when there is no column field). The window side (win/PivotChartWnd)
// only draws these rectangles, lines and texts with GDI+.
#pragma once
#include <string>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/SysColors.h"
#include "ui/pivot/PivotSlice.h"

namespace qv {

enum TPivotChartKind : std::uint8_t { pckBars, pckLines };

struct TPivotChartData {
    std::vector<std::wstring> categories, series;
    std::vector<std::vector<double>> values; // [series][category]; NaN: no value
    bool Empty() const { return categories.empty() || series.empty(); }
};
// At most maxCategories categories (the first ones); total rows and columns are left out.
TPivotChartData PivotChartData(const TPivotSlice& slice, int maxCategories = 40);

// The 13 colours the series take in turn.
TColor PivotSeriesColor(int series);
// What is shown while the chart has nothing to show.
constexpr const wchar_t* kChartNotCorrect = L"Chart properties are not correct";

struct TPivotChartGeometry {
    std::wstring title;
    TRect plot{}; // the axes' area
    double axisMin = 0, axisMax = 1, step = 1;
    struct TBar {
        TRect r;
        int series;
    };
    std::vector<TBar> bars;                 // pckBars
    std::vector<std::vector<TPoint>> lines; // pckLines: one polyline per series
    struct TLabel {
        TPoint at;
        std::wstring text;
    };
    std::vector<TLabel> categoryLabels, axisLabels;
    std::vector<std::pair<TRect, int>> legend; // colour box, series
    TRect legendArea{};
    int Y(double v) const; // the plot's y of a value
};

// The chart laid out in area (pixels); textWidth measures a label.
TPivotChartGeometry LayoutPivotChart(const TPivotChartData& data, TPivotChartKind kind, const TRect& area,
                                     int (*textWidth)(const std::wstring&), bool legend = true);

} // namespace qv
